#pragma once
// TLanguagesManager, the program-wide translation service: it picks the
// active language at start-up, loads the language units on demand (only the
// active language's captions), and applies them to what the program
// registers, text variables and root objects (forms, frames, panels) whose
// descendants and properties the units address by dotted paths. Switching
// the language loads the units again on a worker thread and re-applies
// everything registered.
#include "core/language/common_texts.h"
#include "core/language/language_unit.h"

#include <QLocale>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

class TLanguagesManager;

// A registered text variable: the item name and the variable that receives
// the text.
struct TTranslateItem {
  QString ID;
  QString* varStr = nullptr;
};

class TLanguagesManager : public TLanguageHost {
public:
  // Called after a root was translated, with the unit applied.
  using TTranslationProc = std::function<void(TLanguage& ALanguage)>;
  // Loads a unit by its ID into an empty unit; true on success. The
  // program's loads the language file or the built-in unit; tests hand in
  // their own. Runs on the worker thread of a language switch.
  using TUnitLoader = std::function<bool(TLanguage& ALanguage, const QString& AUnitID)>;

  struct TTranslateComp {
    QPointer<QObject> Comp;
    const QObject* Key = nullptr;  // still comparable while the object is destroyed
    TTranslationProc Callback;
  };

  // One translation unit: its registered variables and roots, and the unit
  // loaded for them (nothing until first needed).
  class TTranslateList : public QObject {
  public:
    TTranslateList(TLanguagesManager& AManager, const QString& AFileID);
    ~TTranslateList() override;

    [[nodiscard]] const QString& FileID() const { return FFileID; }
    // A pair already registered (the same name ignoring case, the same
    // variable) is not added again.
    void RegVar(const QString& ID, QString& Variable);
    // RegVar of every text of a table, in its order.
    void RegVars(std::span<const TTextVariable> ATexts);
    // Sets every registered variable from the unit, while the language
    // system is on.
    void TranslateVars();
    // Sets the active language without translating anything else, then the
    // variables.
    void TranslateVarsToLang(const QString& LngId, TLanguagesManager& Manager);
    // The variables; then each root is registered (watched until it is
    // destroyed), the unit applied to it and the callback called. The unit,
    // or nullptr while the language system is off.
    TLanguage* TranslateComponent(QObject* ARoot, TTranslationProc ACallback = {});
    TLanguage* TranslateComponents(const QList<QObject*>& AList, TTranslationProc ACallback = {});

    // The unit, loaded on first need; raises ELanguageError "Language unit
    // <ID> not found!" when it cannot be loaded.
    TLanguage& Lang();
    [[nodiscard]] TLanguage* LoadedLang() const { return FLang.get(); }
    void FreeLang() { FLang.reset(); }
    // Applies the unit to every registered root in registration order and
    // calls their callbacks.
    void ApplyToComponents();

    [[nodiscard]] const std::vector<TTranslateItem>& Vars() const { return FVarList; }
    [[nodiscard]] const std::vector<TTranslateComp>& Comps() const { return FCmpList; }

  private:
    friend class TLanguagesManager;
    void Register(QObject* ARoot, const TTranslationProc& ACallback);
    void Apply(QObject* ARoot, const TTranslationProc& ACallback);
    void ComponentDestroyed(const QObject* AObject);

    TLanguagesManager& FManager;
    QString FFileID;
    std::vector<TTranslateItem> FVarList;
    std::vector<TTranslateComp> FCmpList;
    std::unique_ptr<TLanguage> FLang;
  };

  // Becomes the program's manager (and the units' host) while it lives; the
  // one it replaced comes back afterwards. Tests make their own.
  TLanguagesManager();
  ~TLanguagesManager() override;
  TLanguagesManager(const TLanguagesManager&) = delete;
  TLanguagesManager& operator=(const TLanguagesManager&) = delete;

  // Start-up: the switch "lng" turns the language-editing mode on; the
  // language options are read unless that was done; the language is the
  // value of the switch "setlng:", else the stored "Language" of the
  // application AAppTitle, else (DetectLang) the locale's, else "ENU", each
  // only when it is a valid language. The general unit is loaded with the
  // common texts registered; with Delay only its variables are translated,
  // otherwise everything is (TranslateTo). Empty arguments: the program's.
  void EnableMultiLanguage(const QString& AAppTitle, bool DetectLang, bool Delay,
                           const QStringList& AArguments = QStringList(),
                           const QLocale& ALocale = QLocale::system());

  // The unit of an ID, made on first use; an empty ID means "general".
  TTranslateList& UnitTranslation(const QString& AFileResID);
  TLanguage* TranslateComponent(QObject* ARoot, const QString& AFileID,
                                TTranslationProc ACallback = {});
  // A root without its own unit: "general".
  TLanguage* TranslateComponent(QObject* ARoot, TTranslationProc ACallback = {});
  TLanguage* TranslateComponents(const QList<QObject*>& AList, const QString& AFileID,
                                 TTranslationProc ACallback = {});

  // Switches the language (another ID, case ignored, frees every loaded
  // unit), loads the missing units on a worker while the window keeps
  // painting, translates every unit's variables and applies every unit to
  // its roots. Only while the language system is on.
  void TranslateTo(const QString& ALanguage);
  void SetActiveLng(const QString& LngID) { TranslateTo(LngID); }
  void Retranslate() { TranslateTo(FActiveLng); }
  void TranslateToDefault() { TranslateTo(FindDefaultLangID()); }
  [[nodiscard]] int ActiveLanguageIdx() const { return ValidIndex(FActiveLng); }
  void SetActiveLanguageIdx(int AIndex);

  // The valid language of the locale: its ID, else its native, localized or
  // English language name, as the valid list has it; empty when none is.
  [[nodiscard]] QString FindDefaultLangID(const QLocale& ALocale = QLocale::system()) const;

  // Lets the user pick one of the valid languages and switches to it; true
  // when the user confirmed.
  bool ChooseLanguageDlg(const QString& HelpJmp = QString());

  void SetValidLanguageList(const QString& ACommaText);
  void AddValidLanguage(const QString& ALanguage);
  // The valid list, or the general unit's own languages while it is empty.
  [[nodiscard]] QStringList GetValidLanguages() const;
  [[nodiscard]] QString ValidLanguageList() const { return FValidLanguagesDisplay.join(u','); }
  // The index in GetValidLanguages (case ignored), -1 when absent.
  [[nodiscard]] int ValidIndex(const QString& LngID) const;
  [[nodiscard]] int ValidLanguagesDisplayCount() const
  {
    return static_cast<int>(GetValidLanguages().size());
  }
  void GetLanguagesDisplay(QStringList& AList, bool IncludeExt) const;
  [[nodiscard]] QStringList GetLanguagesDisplayArray(bool IncludeExt) const;

  // Language editing: the ID NewLng takes the place of SrcLng in every live
  // unit (captions included), in the valid list and, in the language-editing
  // mode, in both lists of the options file.
  void ChangeLanguageID(const QString& SrcLng, const QString& NewLng);

  [[nodiscard]] const QString& ActiveLng() const { return FActiveLng; }
  // The loader of units; the default is TLanguage::LoadUnit.
  void SetUnitLoader(TUnitLoader ALoader) { FLoader = std::move(ALoader); }
  [[nodiscard]] const std::map<QString, std::unique_ptr<TTranslateList>>& Units() const
  {
    return FLangUnits;
  }
  [[nodiscard]] std::vector<TLanguage*> LiveLanguages() const;

  // The units' host.
  [[nodiscard]] QStringList ValidLanguages() const override;
  // Replaces the valid list and puts every live unit's languages in its order.
  void SetValidLanguages(const QStringList& ALanguages) override;
  [[nodiscard]] QString ActiveLanguage() const override;
  // The general unit, loaded on first use after the common texts were
  // registered; nullptr while the language system is off.
  TLanguage* GeneralLanguage() override;
  [[nodiscard]] bool HasGeneralLanguage() const override;
  void SetGeneralLanguage(TLanguage* ALanguage) override;
  void RegisterLanguage(TLanguage* ALanguage) override;
  void UnregisterLanguage(TLanguage* ALanguage) override;

private:
  void RegisterGeneralVars();
  // Loads the unit of every translation unit that has none, on a worker
  // thread; units that fail are left for the main thread.
  void LoadMissingUnits();
  std::unique_ptr<TLanguage> LoadUnit(const QString& AUnitID, bool AQuiet) const;

  QStringList FValidLanguagesDisplay;
  QString FActiveLng;
  // Units are made and freed on the worker of a language switch too.
  mutable QMutex FLangLock;
  std::vector<TLanguage*> FLangList;
  TLanguage* FGeneralLanguage = nullptr;
  std::map<QString, std::unique_ptr<TTranslateList>> FLangUnits;
  TUnitLoader FLoader;
  TLanguagesManager* FPrevious;
  TLanguageHost* FPreviousHost;
};

using TTranslateList = TLanguagesManager::TTranslateList;
using TTranslateComp = TLanguagesManager::TTranslateComp;

// The program's manager: the one that lives last made, else one made on
// first use that lasts until the program ends.
TLanguagesManager& LanguagesManager();
// Makes the program's valid language at the index the active one; a
// language that cannot be loaded is reported and changes nothing. True when
// the language changed.
bool SwitchLanguageTo(int AIndex);

// The text of the start-up choice, for the given sources in the order
// EnableMultiLanguage tries them: the first that is valid, as the valid list
// spells it, else "ENU".
QString ChooseStartLanguage(const QStringList& AValid, const QString& ASwitchValue,
                            const QString& AStored, const QString& ADetected);
