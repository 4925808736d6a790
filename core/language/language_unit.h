#pragma once
// A language unit: the translatable items of one program unit, each with
// one caption per language, loaded from and saved to a language file (an
// XML document), or loaded from the unit's compressed resource. Lookups
// resolve references to other items; editing keeps the translation
// counters and the placeholder states of the captions.
#include "core/language/language_ids.h"
#include "core/xml/xml_persist.h"
#include "core/xml/xml_serializer.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>

class TLanguage;

class ELanguageError : public std::runtime_error {
public:
  explicit ELanguageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

enum TItemOption { ioHotKey, ioInvalidName, ioReference };
using TItemOptions = TEnumSet<TItemOption>;

enum TItemCaptionState { icValid, icEmpty, icFormatChanged, icFormatError, icLinkTagError };

inline constexpr QStringView kLanguageFileTitle = u"Orvane Language File";
inline constexpr std::uint16_t kLanguageFileVersion = 512;
inline constexpr QStringView kLanguageUnitPath = u"Content/LanguageUnits/LanguageUnit";
// The caption of a new item in every language: not translated yet.
inline constexpr QStringView kEmptyCaption = u"_empty_";
inline constexpr QStringView kReferencePrefix = u"!$!";

// What a unit needs of the program-wide language manager. The manager
// installs itself with SetLanguageHost; until then TBasicLanguageHost, which
// only keeps the state, serves.
class TLanguageHost {
public:
  virtual ~TLanguageHost() = default;
  [[nodiscard]] virtual QStringList ValidLanguages() const = 0;
  virtual void SetValidLanguages(const QStringList& ALanguages) = 0;
  [[nodiscard]] virtual QString ActiveLanguage() const = 0;
  // The unit "general" (the manager loads it here on first use), or
  // nullptr.
  virtual TLanguage* GeneralLanguage() = 0;
  [[nodiscard]] virtual bool HasGeneralLanguage() const = 0;
  virtual void SetGeneralLanguage(TLanguage* ALanguage) = 0;
  // Every live unit registers itself; the general unit is forgotten when it
  // leaves.
  virtual void RegisterLanguage(TLanguage* ALanguage) = 0;
  virtual void UnregisterLanguage(TLanguage* ALanguage) = 0;
};

class TBasicLanguageHost : public TLanguageHost {
public:
  [[nodiscard]] QStringList ValidLanguages() const override { return FValid; }
  // Also puts the languages of every live unit in that order.
  void SetValidLanguages(const QStringList& ALanguages) override;
  [[nodiscard]] QString ActiveLanguage() const override { return FActive; }
  void SetActiveLanguage(const QString& ALanguage) { FActive = ALanguage; }
  TLanguage* GeneralLanguage() override { return FGeneral; }
  [[nodiscard]] bool HasGeneralLanguage() const override { return FGeneral != nullptr; }
  void SetGeneralLanguage(TLanguage* ALanguage) override { FGeneral = ALanguage; }
  void RegisterLanguage(TLanguage* ALanguage) override;
  void UnregisterLanguage(TLanguage* ALanguage) override;
  [[nodiscard]] const std::vector<TLanguage*>& Languages() const { return FLanguages; }

private:
  QStringList FValid;
  QString FActive;
  TLanguage* FGeneral = nullptr;
  std::vector<TLanguage*> FLanguages;
};

// The host in use: the one installed, else a program-wide basic one.
TLanguageHost& LanguageHost();
// Installs a host (not owned; nullptr brings back the basic one) and returns
// the one it replaces (nullptr for the basic one).
TLanguageHost* SetLanguageHost(TLanguageHost* AHost);

// One language's caption of an item.
class TCaptionRecord : public TObjNoRefCount, public IXMLPersistNotify {
  PICROVA_XML_OBJECT(TCaptionRecord);

  QString FID;
  std::uint32_t Counter = 0;
  QString Caption;
  TItemCaptionState State = icEmpty;

  // Caption, counter and state; not the ID.
  void Assign(const TCaptionRecord& ASource);
  // After reading, line breaks become CR LF and the state is set.
  void XMLLoadNotify(TXMLSerializer& ASerializer, const TXMLNodeAccess& ANode, bool& AGoOn,
                     TXMLLoadStage AStage) override;
};

// The captions of an item by language ID (compared exactly), sorted by ID.
class TCaptionList {
public:
  // The record of an ID, created empty when there is none.
  TCaptionRecord& Value(const QString& LngID);
  [[nodiscard]] TCaptionRecord* Find(const QString& LngID) const;
  [[nodiscard]] TCaptionRecord* FindIgnoringCase(const QString& LngID) const;
  [[nodiscard]] bool Contains(const QString& LngID) const { return Find(LngID) != nullptr; }
  void Add(std::unique_ptr<TCaptionRecord> ARecord);
  void Remove(const QString& LngID);
  void Clear() { FRecords.clear(); }
  [[nodiscard]] int Count() const { return static_cast<int>(FRecords.size()); }
  [[nodiscard]] const std::map<QString, std::unique_ptr<TCaptionRecord>>& Records() const
  {
    return FRecords;
  }

private:
  std::map<QString, std::unique_ptr<TCaptionRecord>> FRecords;
};

// One translatable item: a text variable ("*slng...") or a dotted
// component path, with its captions.
class TLangItem : public TObjNoRefCount, public IXMLPersistNotify {
  PICROVA_XML_OBJECT(TLangItem);

  explicit TLangItem(TLanguage* ALanguage = nullptr);

  [[nodiscard]] TLanguage* Language() const { return FLanguage; }
  void SetLanguage(TLanguage* ALanguage) { FLanguage = ALanguage; }
  [[nodiscard]] const QString& Name() const { return FName; }
  void SetName(const QString& AName);
  [[nodiscard]] bool IsComment() const { return FIsComment; }
  void SetIsComment(bool AValue) { FIsComment = AValue; }
  [[nodiscard]] TItemOptions Options() const { return FOptions; }
  [[nodiscard]] bool AutoModified() const { return FAutoModified; }
  [[nodiscard]] bool Used() const { return FUsed; }
  void SetUsed(bool AValue) { FUsed = AValue; }
  [[nodiscard]] bool ChangedVal() const { return FChangedVal; }
  void SetChangedVal(bool AValue) { FChangedVal = AValue; }
  [[nodiscard]] std::uint32_t MaxTranslatedCounter() const { return FMaxTranslatedCounter; }
  [[nodiscard]] const TCaptionList& Captions() const { return FCapList; }

  // Name, comment flag and, for each language of the owner, the source's
  // caption through SetCaption.
  void Assign(const TLangItem& ASource);

  // The caption of a language (empty: "ENU"), references resolved with
  // SolveRef; empty for a comment. Raises ELanguageError "Recursion
  // detected: <name>" on a reference loop.
  QString GetCaption(const QString& LngID = QString(), bool SolveRef = true);
  // References are followed this many items deep at most; a longer chain
  // is refused like a loop.
  static constexpr int kMaxReferenceDepth = 64;
  QString DoGetCaption(const QString& LngID) { return GetCaption(LngID, false); }
  // The active language's caption, resolved; the English one where the
  // item has none for the active language.
  QString ActiveCaption();
  QString ReferenceCaption() { return GetCaption(kReferenceLanguage.toString(), true); }
  TCaptionRecord& CapItem(const QString& LngID) { return FCapList.Value(LngID); }
  TCaptionRecord& RefItem() { return FCapList.Value(kReferenceLanguage.toString()); }

  void SetCaption(const QString& LngID, const QString& ACaption);
  // SetCaption with every "\n" (backslash, n) made a CR LF.
  void SetCaptionAsOneLine(const QString& LngID, const QString& Value);
  // "$" and two hexadecimal digits in front give the counter.
  void SetCaptionEncoded(const QString& LngID, const QString& Value);

  [[nodiscard]] std::uint32_t GetCounter(const QString& LngID);
  void SetCounter(const QString& LngID, std::uint32_t Value);
  [[nodiscard]] bool GetCaptionConfirmed(const QString& LngID);
  void SetCaptionConfirmed(const QString& LngID, bool Value);
  [[nodiscard]] bool GetCaptionValid(const QString& LngID);
  [[nodiscard]] TItemCaptionState GetCaptionState(const QString& LngID);
  [[nodiscard]] bool GetCaptionIsRef(const QString& LngID);
  [[nodiscard]] bool IsConstant() const { return FName.startsWith(u'*'); }

  // Before reading or writing a fresh save list; after reading the
  // captions are taken from it.
  void XMLLoadNotify(TXMLSerializer& ASerializer, const TXMLNodeAccess& ANode, bool& AGoOn,
                     TXMLLoadStage AStage) override;

private:
  friend class TLanguage;
  using TSaveList = TXMLPersistentList<TCaptionRecord>;
  void UpdateOptions();
  void UpdateState(TCaptionRecord& ARecord, const QString& AReference) const;
  void TakeSaveList(TXMLSerializer& ASerializer);
  QString ResolveCaption(const QString& LngID, int ADepth);

  TLanguage* FLanguage;
  QString FName;
  bool FIsComment = false;
  std::unique_ptr<TSaveList> FSaveList;
  TCaptionList FCapList;
  std::uint32_t FMaxTranslatedCounter = 0;
  bool FUsed = false;
  bool FChangedVal = false;
  TItemOptions FOptions;
  bool FAutoModified = false;
  bool FInGetCaption = false;
};

class TLanguage : public TObjNoRefCount, public IXMLPersistNotify {
  PICROVA_XML_OBJECT(TLanguage);

  // The items, ordered by name ignoring case once sorted; looked up by a
  // binary search while sorted, by a linear one otherwise.
  class TItemList : public TXMLPersistentList<TLangItem> {
  public:
    explicit TItemList(TLanguage* ALanguage) : FLanguage(ALanguage) {}
    // An item added gets the list's language as its owner.
    void Add(std::unique_ptr<TLangItem> AItem);
    void Insert(int AIndex, std::unique_ptr<TLangItem> AItem);
    void SortByName();
    [[nodiscard]] bool Sorted() const { return FSorted; }
    [[nodiscard]] int IndexOfName(const QString& AName) const;
    TXMLObjectRef XMLListAdd(TXMLNode* ANode, TXMLSerializer& ASerializer) override;

  private:
    TLanguage* FLanguage;
    bool FSorted = false;
  };

  explicit TLanguage(const QString& AUnitID = QString());
  ~TLanguage() override;
  TLanguage(const TLanguage&) = delete;
  TLanguage& operator=(const TLanguage&) = delete;

  [[nodiscard]] const QStringList& Languages() const { return FLanguages; }
  [[nodiscard]] int LangCount() const { return static_cast<int>(FLanguages.size()); }
  [[nodiscard]] const QString& LngFileID() const { return FLoadID; }
  void SetLngFileID(const QString& AID) { FLoadID = AID; }
  [[nodiscard]] bool OptimizeExport() const { return FOptimizeExport; }
  void SetOptimizeExport(bool AValue) { FOptimizeExport = AValue; }
  [[nodiscard]] bool OptimizeRunLng() const { return FOptimizeRunLng; }
  void SetOptimizeRunLng(bool AValue) { FOptimizeRunLng = AValue; }
  [[nodiscard]] bool MainCaptionUpdate() const { return FMainCaptionUpdate; }
  void SetMainCaptionUpdate(bool AValue) { FMainCaptionUpdate = AValue; }
  QStringList& Header() { return FHeader; }
  [[nodiscard]] const TItemList& Items() const { return FList; }

  // Loading answers false on any failure, never raises.
  bool LoadFromFile(const QString& AFileName);
  bool LoadFromStream(QIODevice& AStream, bool ADecompress);
  // The resource named like "lng_general" (the name's case does not
  // matter); a missing one is shown as an error message.
  bool LoadFromResource(const QString& AResourceID);
  // The unit of an ID: its language file beside the program in the
  // language-editing mode (then the resource when the fallback is on),
  // else its resource; the items are sorted by name afterwards.
  bool LoadUnit(const QString& ID);
  bool SaveToStream(QIODevice& AStream);
  bool SaveToFile(const QString& AFileName);
  // The unit's text variables as a source-code unit of constants.
  bool ExportAsPascal(const QString& AFileName);

  TLangItem* Add(const QString& AName, bool IsComment = false);
  TLangItem* Insert(int AIndex, const QString& AName, bool IsComment = false);
  TLangItem* AddCopy(const TLangItem& ASourceItem);
  [[nodiscard]] TLangItem* FindItem(const QString& AName) const;
  [[nodiscard]] bool HasItem(const QString& AName) const { return FindItem(AName) != nullptr; }
  [[nodiscard]] int IndexOf(const QString& AName) const { return FList.IndexOfName(AName); }
  void RemoveItem(int AIndex);
  [[nodiscard]] int ItemCount() const { return FList.Count(); }
  [[nodiscard]] TLangItem* Item(int AIndex) const { return FList[AIndex]; }
  // Items, languages and header.
  void Clear();
  void SortItems() { FList.SortByName(); }

  // Adds "ENU" first when the list is empty, then the ID when absent.
  void AddLanguage(const QString& ALanguage);
  void DeleteLanguage(const QString& ALanguage);
  void DeleteLanguage(int AIndex);
  [[nodiscard]] int LanguageToIndex(const QString& ALanguage) const;
  [[nodiscard]] QString GetLanguage(int AIndex) const;
  // The unit's languages in their order in AList; the others follow.
  void SetLangOrder(const QStringList& AList);
  void GetLanguagesDisplay(QStringList& AList, bool IncludeExt) const;
  [[nodiscard]] QStringList GetLanguagesDisplayArray(bool IncludeExt) const;

  // Sets Variable from the item ID's active caption while the language
  // system is on (the general unit's item when this unit lacks it, with a
  // warning).
  void SetCodeConst(const QString& ID, QString& Variable);
  QString CodeConst(const QString& ID);

  // The manager the unit registered with when it was made.
  [[nodiscard]] TLanguageHost& Host() const { return *FHost; }

  void XMLLoadNotify(TXMLSerializer& ASerializer, const TXMLNodeAccess& ANode, bool& AGoOn,
                     TXMLLoadStage AStage) override;

private:
  friend class TLangItem;
  void AddLanguage(const QString& ALanguage, bool AReferenceFirst);

  QStringList FLanguages;
  QString FLoadID;
  bool FOptimizeExport = false;
  bool FOptimizeRunLng = false;
  bool FMainCaptionUpdate = false;
  QStringList FHeader;
  TItemList FList;
  TLanguageHost* FHost;
};
