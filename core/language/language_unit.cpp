/*
 * Holds the texts of a language unit as named items, each with one caption record per language,
 * and loads, edits and saves them as XML. A TLanguage owns its items and registers with the host
 * it found at construction, which supplies the valid languages, the active one and the general
 * unit. While loading, the serializer's notifications clear the unit, take over the records and
 * complete the language list. Lookups go through FindItem to ActiveCaption, which falls back to
 * the reference language and follows references to other items. Counters tell whether a
 * translation is up to date with its reference text.
 */
#include "core/language/language_unit.h"

#include "core/language/common_texts.h"
#include "core/file_replace.h"
#include "core/text/gen_utils.h"
#include "core/language/language_ids.h"
#include "core/language/language_options.h"
#include "core/controls/message_dlg.h"
#include "core/text/text_lines.h"
#include "core/xml/xml_stream.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

TBasicLanguageHost& BasicHost()
{
  static TBasicLanguageHost host;
  return host;
}

// Not owned: an installed host has to outlive its use here and every TLanguage created under it,
// since each keeps a pointer to it.
TLanguageHost* gInstalledHost = nullptr;

QString Reference()
{
  return kReferenceLanguage.toString();
}

bool IsEmptyCaption(const QString& caption)
{
  return caption.isEmpty() || caption.compare(kEmptyCaption, Qt::CaseInsensitive) == 0;
}

bool IsGeneralID(const QString& id)
{
  return id.compare(kGeneralUnitId, Qt::CaseInsensitive) == 0;
}

QString WithCrLf(const QString& text)
{
  // Line breaks are brought to a single form first; replacing "\n" directly would turn an existing
  // "\r\n" into "\r\r\n".
  return NormalizeLineBreaks(text).replace(u'\n', QStringLiteral("\r\n"));
}

// The hot-key markers taken out: "&&" leaves one "&".
QString StripHotKey(const QString& text)
{
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      // The character after "&" is copied without being examined, which is what makes "&&" yield
      // one "&": "Save && E&xit" becomes "Save & Exit". A lone "&" at the end is dropped.
      if (i + 1 < text.size())
        result += text[++i];
      continue;
    }
    result += text[i];
  }
  return result;
}

// A placeholder of a format text, or the closing count of link tags.
struct TPlaceholder {
  QString Text;
  int Index = -1;  // the explicit index of "%1:s", else -1
};

// Lists the placeholders in text order, in lower case so that "%S" and "%s" match. "%1:s <link>"
// gives "%1:s" with index 1, then the closing entry "<link>=1". That entry is always added, so the
// list is never empty.
std::vector<TPlaceholder> Placeholders(const QString& text)
{
  static constexpr QStringView kBetween = u"0123456789.:;-";
  static constexpr QStringView kTypes = u"duefgnmpsx";
  const QString lower = text.toLower();
  std::vector<TPlaceholder> list;
  for (qsizetype i = 0; i < lower.size(); ++i) {
    if (lower[i] != u'%')
      continue;
    qsizetype end = i + 1;
    while (end < lower.size() && kBetween.contains(lower[end]))
      ++end;
    if (end >= lower.size() || !kTypes.contains(lower[end])) {
      i = end - 1;  // the character that cancelled it may start the next one
      continue;
    }
    TPlaceholder placeholder;
    placeholder.Text = lower.mid(i, end - i + 1);
    qsizetype digits = i + 1;
    while (digits < end && lower[digits].isDigit())
      ++digits;
    if (digits > i + 1 && digits < end && lower[digits] == u':') {
      bool ok = false;
      const int index = lower.mid(i + 1, digits - i - 1).toInt(&ok);
      if (ok)
        placeholder.Index = index;
    }
    list.push_back(placeholder);
    i = end;
  }
  list.push_back({QStringLiteral("%1=%2").arg(QStringLiteral("<link>")).arg(lower.count(QStringLiteral("<link>"))), -1});
  return list;
}

// Compares both lists position by position; the first entry that cannot be matched decides the
// error. With "%0:s %1:d" as reference, "%1:d %0:s" gives icFormatChanged: the entries differ by
// position, but each explicit index, counted from 0, leads to the same text in the reference. The
// translation "%s" for "%s %d" gives icFormatError.
TItemCaptionState TranslationState(const QString& reference, const QString& translation)
{
  if (IsEmptyCaption(translation))
    return icEmpty;
  const std::vector<TPlaceholder> wanted = Placeholders(reference);
  const std::vector<TPlaceholder> given = Placeholders(translation);
  TItemCaptionState state = icValid;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (k < given.size() && wanted[k].Text == given[k].Text)
      continue;
    if (k + 1 == wanted.size())
      return icLinkTagError;  // the link count is the last entry
    if (k >= given.size())
      return icFormatError;
    const TPlaceholder& moved = given[k];
    if (moved.Index >= 0 && static_cast<std::size_t>(moved.Index) < wanted.size() &&
        wanted[static_cast<std::size_t>(moved.Index)].Text == moved.Text) {
      state = icFormatChanged;
      continue;
    }
    return icFormatError;
  }
  return state;
}

}  // namespace

// --- the host -----------------------------------------------------------------

TLanguageHost& LanguageHost()
{
  return gInstalledHost ? *gInstalledHost : BasicHost();
}

TLanguageHost* SetLanguageHost(TLanguageHost* AHost)
{
  TLanguageHost* previous = gInstalledHost;
  gInstalledHost = AHost;
  return previous;
}

void TBasicLanguageHost::SetValidLanguages(const QStringList& ALanguages)
{
  FValid = ALanguages;
  for (TLanguage* language : FLanguages)
    language->SetLangOrder(FValid);
}

void TBasicLanguageHost::RegisterLanguage(TLanguage* ALanguage)
{
  if (std::find(FLanguages.begin(), FLanguages.end(), ALanguage) == FLanguages.end())
    FLanguages.push_back(ALanguage);
}

void TBasicLanguageHost::UnregisterLanguage(TLanguage* ALanguage)
{
  std::erase(FLanguages, ALanguage);
  // A general unit being destroyed must not stay reachable, as ResolveCaption and SetCodeConst
  // look items up in it.
  if (FGeneral == ALanguage)
    FGeneral = nullptr;
}

// --- TCaptionRecord -------------------------------------------------------------

const TXMLTypeInfo& TCaptionRecord::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TCaptionRecord>(QStringLiteral("TCaptionRecord"),
                                       TXMLPersistAttribute(QStringLiteral("Val")))
          .Field(QStringLiteral("FID"), &TCaptionRecord::FID, {QStringLiteral("@Lng")})
          .Field(QStringLiteral("Counter"), &TCaptionRecord::Counter,
                 TXMLPersistAttribute(QStringLiteral("@Cnt"), TXMLPersistOptions{xoSkip0}))
          .Field(QStringLiteral("Caption"), &TCaptionRecord::Caption, {QStringLiteral("@Cap")})
          .Build();
  return info;
}

void TCaptionRecord::Assign(const TCaptionRecord& ASource)
{
  Caption = ASource.Caption;
  Counter = ASource.Counter;
  State = ASource.State;
}

void TCaptionRecord::XMLLoadNotify(TXMLSerializer& /*ASerializer*/, const TXMLNodeAccess& /*ANode*/,
                                   bool& /*AGoOn*/, TXMLLoadStage AStage)
{
  if (AStage != xsAfterRead)
    return;
  // The state set here only tells empty from filled; placeholders are compared with the reference
  // in SetCaption.
  Caption = WithCrLf(Caption);
  State = Caption.isEmpty() ? icEmpty : icValid;
}

// --- TCaptionList -----------------------------------------------------------------

TCaptionRecord& TCaptionList::Value(const QString& LngID)
{
  // Creates a missing record, so even a read through Value adds an empty one for that language;
  // Find does not. Records sit behind unique_ptr, so references to them stay valid while others
  // are added, which SetCaption relies on.
  std::unique_ptr<TCaptionRecord>& record = FRecords[LngID];
  if (!record) {
    record = std::make_unique<TCaptionRecord>();
    record->FID = LngID;
  }
  return *record;
}

TCaptionRecord* TCaptionList::Find(const QString& LngID) const
{
  const auto found = FRecords.find(LngID);
  return found == FRecords.end() ? nullptr : found->second.get();
}

TCaptionRecord* TCaptionList::FindIgnoringCase(const QString& LngID) const
{
  if (TCaptionRecord* exact = Find(LngID))
    return exact;
  for (const auto& [id, record] : FRecords)
    if (id.compare(LngID, Qt::CaseInsensitive) == 0)
      return record.get();
  return nullptr;
}

void TCaptionList::Add(std::unique_ptr<TCaptionRecord> ARecord)
{
  const QString id = ARecord->FID;
  FRecords[id] = std::move(ARecord);
}

void TCaptionList::Remove(const QString& LngID)
{
  FRecords.erase(LngID);
}

// --- TLangItem ------------------------------------------------------------------------

const TXMLTypeInfo& TLangItem::XMLStaticType()
{
  // Captions pass through FSaveList and not through the map itself: XMLLoadNotify fills the list
  // before writing and has it emptied into the map after reading.
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TLangItem>(QStringLiteral("TLangItem"), TXMLPersistAttribute(QStringLiteral("Item")))
          .Field(QStringLiteral("FName"), &TLangItem::FName, {QStringLiteral("@Name")})
          .Field(QStringLiteral("FSaveList"), &TLangItem::FSaveList,
                 TXMLPersistAttribute(QStringLiteral("Values"), "Val"))
          .Build();
  return info;
}

TLangItem::TLangItem(TLanguage* ALanguage) : FLanguage(ALanguage) {}

void TLangItem::SetName(const QString& AName)
{
  FName = AName;
  UpdateOptions();
}

void TLangItem::UpdateOptions()
{
  FOptions = {};
  const bool dot = FName.contains(u'.');
  const bool star = FName.contains(u'*');
  // A valid name has either a dot or a star, not both and not neither: "Edit.Caption" and "*Yes"
  // pass, "Caption" does not.
  if (dot == star)
    FOptions.Include(ioInvalidName);
  if (!FName.contains(QStringLiteral("hint"), Qt::CaseInsensitive))
    FOptions.Include(ioHotKey);
  const TCaptionRecord* reference = FCapList.Find(Reference());
  if (reference && reference->Caption.startsWith(kReferencePrefix))
    FOptions.Include(ioReference);
}

void TLangItem::Assign(const TLangItem& ASource)
{
  SetName(ASource.FName);
  FIsComment = ASource.FIsComment;
  // Only the languages of this item's unit are copied, and one the source lacks is set to empty.
  // An item without a unit takes just the name and the comment flag.
  if (!FLanguage)
    return;
  for (const QString& id : FLanguage->Languages()) {
    const TCaptionRecord* source = ASource.FCapList.Find(id);
    SetCaption(id, source ? source->Caption : QString());
  }
}

QString TLangItem::GetCaption(const QString& LngID, bool SolveRef)
{
  if (FIsComment)
    return {};
  const QString id = LngID.isEmpty() ? Reference() : LngID;
  if (!SolveRef)
    return FCapList.Value(id).Caption;
  return ResolveCaption(id, 0);
}

// A reference caption is the prefix, a kind, "!" and the name of the target item; the same
// language is then read from the target. The raw caption is returned when "!" or the target is
// missing. The target may itself be a reference, and ADepth counts those steps.
QString TLangItem::ResolveCaption(const QString& LngID, int ADepth)
{
  if (FIsComment)
    return {};
  const QString& id = LngID;
  const QString caption = FCapList.Value(id).Caption;
  // Only a caption that is itself a reference is resolved: stripping the
  // prefix from a plain translation of a reference item would cut its text.
  if (!caption.startsWith(kReferencePrefix))
    return caption;
  const QString rest = caption.mid(kReferencePrefix.size());
  const qsizetype bang = rest.indexOf(u'!');
  if (bang < 0)
    return caption;
  const QString kind = rest.left(bang);
  const QString target = rest.mid(bang + 1);
  // A chain through many items of a hostile file would otherwise take the
  // stack with it.
  if (FInGetCaption || ADepth >= kMaxReferenceDepth)
    throw ELanguageError(QStringLiteral("Recursion detected: %1").arg(FName));
  // Marks this item as being resolved, so a chain that comes back to it is stopped at once. The
  // guard lowers the flag on every way out, also when a deeper item throws; otherwise later reads
  // of this reference would fail too.
  FInGetCaption = true;
  struct TGuard {
    bool& flag;
    ~TGuard() { flag = false; }
  } guard{FInGetCaption};

  // The unit's own items come first; the general unit is searched only when nothing is found there
  // and it is another unit.
  TLangItem* item = FLanguage ? FLanguage->FindItem(target) : nullptr;
  if (!item && FLanguage) {
    TLanguage* general = FLanguage->Host().GeneralLanguage();
    if (general && general != FLanguage)
      item = general->FindItem(target);
  }
  if (!item)
    return caption;
  const QString resolved = item->ResolveCaption(id, ADepth + 1);
  // With SHRef the target's hot-key marker is removed, so "&Open" is shown as "Open"; other kinds
  // take the text as it is.
  return kind.compare(QStringLiteral("SHRef"), Qt::CaseInsensitive) == 0 ? StripHotKey(resolved)
                                                                          : resolved;
}

QString TLangItem::ActiveCaption()
{
  if (FIsComment)
    return {};
  const QString active = FLanguage ? FLanguage->Host().ActiveLanguage() : LanguageHost().ActiveLanguage();
  // The active language may be spelled differently from the record's, so the record's own FID goes
  // on to GetCaption; an exact lookup with the other spelling would add a second, empty record.
  const TCaptionRecord* record = active.isEmpty() ? nullptr : FCapList.FindIgnoringCase(active);
  if (!record || record->Caption.isEmpty())
    return ReferenceCaption();
  return GetCaption(record->FID, true);
}

void TLangItem::UpdateState(TCaptionRecord& ARecord, const QString& AReference) const
{
  ARecord.State = TranslationState(AReference, ARecord.Caption);
}

// Changing a translation stamps it with the reference's counter, which means confirmed. Changing
// the reference raises its own counter, but only if the highest translated one has caught up: with
// both at 3 it goes to 4, and a second edit leaves it at 4 because the highest translated counter
// is still 3.
void TLangItem::SetCaption(const QString& LngID, const QString& ACaption)
{
  FAutoModified = false;
  TCaptionRecord& record = FCapList.Value(LngID);
  TCaptionRecord& reference = FCapList.Value(Reference());
  // The old text is needed below to find translations that are still plain copies of the
  // reference; with MainCaptionUpdate these follow the change, and FAutoModified reports it.
  const QString old = record.Caption;
  record.Caption = ACaption;
  const bool isReference = &record == &reference;
  if (isReference) {
    // A new reference text makes every translation outdated.
    if (FMaxTranslatedCounter >= record.Counter)
      ++record.Counter;
  } else {
    record.Counter = reference.Counter;
    FMaxTranslatedCounter = reference.Counter;
  }
  if (!isReference) {
    UpdateState(record, reference.Caption);
    return;
  }
  if (FLanguage && FLanguage->MainCaptionUpdate()) {
    for (const auto& [id, other] : FCapList.Records()) {
      if (other.get() != &reference && other->Caption == old) {
        other->Caption = ACaption;
        FAutoModified = true;
      }
    }
  }
  // The reference text decides ioReference and the expected placeholders, so the options and the
  // state of every translation are worked out again.
  UpdateOptions();
  reference.State = IsEmptyCaption(ACaption) ? icEmpty : icValid;
  for (const auto& [id, other] : FCapList.Records())
    if (other.get() != &reference)
      UpdateState(*other, reference.Caption);
}

void TLangItem::SetCaptionAsOneLine(const QString& LngID, const QString& Value)
{
  SetCaption(LngID, QString(Value).replace(QStringLiteral("\\n"), QStringLiteral("\r\n")));
}

void TLangItem::SetCaptionEncoded(const QString& LngID, const QString& Value)
{
  // A leading "$" with two hexadecimal digits carries the counter: "$0AOpen" gives counter 10 and
  // the text "Open". If the digits cannot be read, the whole value is text and the counter becomes
  // 0.
  QString rest = Value;
  std::uint32_t counter = 0;
  if (Value.size() > 1 && Value.startsWith(u'$')) {
    bool ok = false;
    const uint number = Value.mid(1, 2).toUInt(&ok, 16);
    if (ok) {
      counter = number;
      rest = Value.mid(3);
    }
  }
  SetCaptionAsOneLine(LngID, rest);
  // Has to follow the caption, because SetCaption overwrites the counter of a translation and may
  // raise that of the reference.
  SetCounter(LngID, counter);
}

std::uint32_t TLangItem::GetCounter(const QString& LngID)
{
  return FIsComment ? 0 : FCapList.Value(LngID).Counter;
}

void TLangItem::SetCounter(const QString& LngID, std::uint32_t Value)
{
  FCapList.Value(LngID).Counter = Value;
  FMaxTranslatedCounter = std::max(FMaxTranslatedCounter, Value);
}

bool TLangItem::GetCaptionConfirmed(const QString& LngID)
{
  return FIsComment || GetCounter(LngID) == GetCounter(Reference());
}

void TLangItem::SetCaptionConfirmed(const QString& LngID, bool Value)
{
  const std::uint32_t reference = FCapList.Value(Reference()).Counter;
  // Any differing number means unconfirmed. With a reference counter of 0 the unsigned subtraction
  // wraps to the largest value, which still differs.
  FCapList.Value(LngID).Counter = Value ? reference : reference - 1;
}

bool TLangItem::GetCaptionValid(const QString& LngID)
{
  const TItemCaptionState state = GetCaptionState(LngID);
  // icFormatChanged is accepted because the placeholders are merely reordered under explicit
  // indexes.
  return state == icValid || state == icFormatChanged;
}

TItemCaptionState TLangItem::GetCaptionState(const QString& LngID)
{
  return FCapList.Value(LngID).State;
}

bool TLangItem::GetCaptionIsRef(const QString& LngID)
{
  return DoGetCaption(LngID).startsWith(kReferencePrefix);
}

void TLangItem::XMLLoadNotify(TXMLSerializer& ASerializer, const TXMLNodeAccess& /*ANode*/,
                              bool& /*AGoOn*/, TXMLLoadStage AStage)
{
  switch (AStage) {
  case xsBeforeRead:
    FSaveList = std::make_unique<TSaveList>(true);
    break;
  case xsBeforeWrite:
    // The save list only shows the captions to the serializer.
    FSaveList = std::make_unique<TSaveList>(false);
    if (!FIsComment) {
      const bool optimize = FLanguage && FLanguage->OptimizeExport();
      for (const auto& [id, record] : FCapList.Records()) {
        // The live records are zeroed, not copies, so after such a save the counters in memory are
        // gone too.
        if (optimize)
          record->Counter = 0;
        FSaveList->Add(record.get());
      }
    }
    break;
  case xsAfterRead:
    TakeSaveList(ASerializer);
    FSaveList.reset();
    break;
  case xsAfterWrite:
    FSaveList.reset();
    break;
  }
}

// Moves the loaded records into the item. With OptimizeRunLng at most one is kept, that of the
// active language or else the reference one, yet each language met is still reported to the unit,
// so its language list does not depend on what is kept.
void TLangItem::TakeSaveList(TXMLSerializer& ASerializer)
{
  FCapList.Clear();
  FMaxTranslatedCounter = 0;
  const bool activeOnly = FLanguage && FLanguage->OptimizeRunLng();
  const QString active = activeOnly ? FLanguage->Host().ActiveLanguage() : QString();
  std::unique_ptr<TCaptionRecord> english;
  std::unique_ptr<TCaptionRecord> activeRecord;
  QSet<QString> seen;
  // Walking backwards keeps the remaining indexes valid while Extract takes records out.
  for (int i = FSaveList->Count() - 1; i >= 0; --i) {
    std::unique_ptr<TCaptionRecord> record = FSaveList->Extract(i);
    if (seen.contains(record->FID)) {
      // One record per language; the first met here (the last in the
      // document) stands, and the item's other captions are still read.
      ASerializer.Messages.append(QStringLiteral("Language \"%1\" appears more than once in item \"%2\".")
                                      .arg(record->FID, FName));
      continue;
    }
    seen.insert(record->FID);
    if (FLanguage)
      FLanguage->AddLanguage(record->FID, false);
    FMaxTranslatedCounter = std::max(FMaxTranslatedCounter, record->Counter);
    if (!activeOnly)
      FCapList.Add(std::move(record));
    else if (!activeRecord && record->FID.compare(active, Qt::CaseInsensitive) == 0)
      activeRecord = std::move(record);
    else if (record->FID == kReferenceLanguage)
      english = std::move(record);
  }
  // Without a caption in the active language the English one is kept, as
  // that is the text shown then.
  if (activeRecord && (!activeRecord->Caption.isEmpty() || !english))
    FCapList.Add(std::move(activeRecord));
  else if (english)
    FCapList.Add(std::move(english));
  // An item left without any record counts as a comment, and its captions then read as empty.
  // UpdateOptions comes last because it looks at the reference caption.
  FIsComment = FCapList.Count() == 0;
  UpdateOptions();
}

// --- TLanguage ------------------------------------------------------------------------------

const TXMLTypeInfo& TLanguage::XMLStaticType()
{
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TLanguage>(QStringLiteral("TLanguage"))
          .Field(QStringLiteral("FLoadID"), &TLanguage::FLoadID, {QStringLiteral("UnitID")})
          .Field(QStringLiteral("FHeader"), &TLanguage::FHeader, {QStringLiteral("Header"), xfStrings})
          .Field(QStringLiteral("FList"), &TLanguage::FList,
                 TXMLPersistAttribute(QStringLiteral("LanguageItems"), "Item"))
          .Build();
  return info;
}

void TLanguage::TItemList::Add(std::unique_ptr<TLangItem> AItem)
{
  // The item needs its unit to resolve references and reach the host. A new item may break the
  // order, so lookups go back to the linear search until SortByName runs again.
  AItem->SetLanguage(FLanguage);
  TXObjectList<TLangItem>::Add(std::move(AItem));
  FSorted = false;
}

void TLanguage::TItemList::Insert(int AIndex, std::unique_ptr<TLangItem> AItem)
{
  AItem->SetLanguage(FLanguage);
  TXObjectList<TLangItem>::Insert(std::clamp(AIndex, 0, Count()), AItem.release());
  FSorted = false;
}

void TLanguage::TItemList::SortByName()
{
  Sort([](const TLangItem* a, const TLangItem* b) {
    return a->Name().compare(b->Name(), Qt::CaseInsensitive);
  });
  FSorted = true;
}

int TLanguage::TItemList::IndexOfName(const QString& AName) const
{
  // The binary search has to use the same case-insensitive comparison as SortByName, or it would
  // miss existing items.
  if (FSorted) {
    int index = -1;
    const bool found = BinarySearchIndex(Count(), index, [&](int i) {
      return Items(i)->Name().compare(AName, Qt::CaseInsensitive);
    });
    return found ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name().compare(AName, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

TXMLObjectRef TLanguage::TItemList::XMLListAdd(TXMLNode* /*ANode*/, TXMLSerializer& /*ASerializer*/)
{
  auto item = std::make_unique<TLangItem>(FLanguage);
  TLangItem& added = *item;
  Add(std::move(item));
  return XMLRef(added);
}

TLanguage::TLanguage(const QString& AUnitID)
    : FLoadID(AUnitID), FList(this), FHost(&LanguageHost())
{
  // FHost is fixed at construction, so a host installed later does not affect this unit. The
  // destructor has to unregister from that same host, which keeps plain pointers.
  FLanguages = FHost->ValidLanguages();
  FHost->RegisterLanguage(this);
}

TLanguage::~TLanguage()
{
  FHost->UnregisterLanguage(this);
}

bool TLanguage::LoadFromFile(const QString& AFileName)
{
  if (FLoadID.isEmpty())
    FLoadID = QFileInfo(AFileName).completeBaseName();
  QFile file(AFileName);
  if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
    return false;
  return LoadFromStream(file, false);
}

bool TLanguage::LoadFromStream(QIODevice& AStream, bool ADecompress)
{
  TXMLFileDocProp document;
  if (!document.QuickLoadAndCheck(AStream, kLanguageFileVersion, kLanguageFileTitle.toString(),
                                  ADecompress))
    return false;
  // Clear runs at the start of reading, so a failure partway returns false without bringing back
  // the former items.
  try {
    document.XMLIn(*this, kLanguageUnitPath.toString());
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TLanguage::LoadFromResource(const QString& AResourceID)
{
  if (FLoadID.isEmpty()) {
    // "lng_Main" gives the ID "Main" and the resource ":/LNG_MAIN"; unlike a language file, it is
    // loaded with decompression.
    FLoadID = AResourceID;
    if (FLoadID.startsWith(QStringLiteral("lng_"), Qt::CaseInsensitive))
      FLoadID.remove(0, 4);
  }
  // Qt resource names are case-sensitive; the program's are upper case.
  const QString name = AResourceID.toUpper();
  QFile resource(QStringLiteral(":/") + name);
  if (!resource.open(QIODevice::ReadOnly)) {
    ShowMessageDlg(QStringLiteral("Language resource \"%1\" not found!").arg(name), mtError, mbOK, 0);
    return false;
  }
  return LoadFromStream(resource, true);
}

bool TLanguage::LoadUnit(const QString& ID)
{
  FLoadID = ID;
  const QString resource = QStringLiteral("lng_") + ID;
  bool loaded = false;
  if (LanguageEditingMode()) {
    loaded = LoadFromFile(QDir(LanguageFilesFolder()).filePath(ID + QStringLiteral(".lng")));
    if (!loaded && LanguageResourceFallback())
      loaded = LoadFromResource(resource);
  } else {
    loaded = LoadFromResource(resource);
  }
  // Each item read resets FSorted; without sorting again, FindItem would search linearly.
  FList.SortByName();
  return loaded;
}

bool TLanguage::SaveToStream(QIODevice& AStream)
{
  TXMLFileDocProp document;
  document.SetFormatOptions(true, QString());
  document.DocumentProperties.Setup(kLanguageFileTitle.toString(), kLanguageFileVersion);
  try {
    document.XMLOut(*this, kLanguageUnitPath.toString());
  } catch (const std::exception&) {
    return false;
  }
  return document.SaveToStream(AStream, false);
}

bool TLanguage::SaveToFile(const QString& AFileName)
{
  // The document is built in memory first, so a failure while producing the XML leaves the file on
  // disk untouched.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  return SaveToStream(buffer) && ReplaceFileContents(AFileName, bytes, false);
}

TLangItem* TLanguage::Add(const QString& AName, bool IsComment)
{
  return Insert(ItemCount(), AName, IsComment);
}

TLangItem* TLanguage::Insert(int AIndex, const QString& AName, bool IsComment)
{
  auto item = std::make_unique<TLangItem>(this);
  item->SetIsComment(IsComment);
  if (!IsComment) {
    // The marker is written straight into the records, since SetCaption would raise the
    // reference's counter for a text not yet entered. SetName follows because its UpdateOptions
    // reads the reference caption.
    for (const QString& id : FLanguages) {
      TCaptionRecord& record = item->CapItem(id);
      record.Caption = kEmptyCaption.toString();
      record.State = icEmpty;
    }
  }
  item->SetName(AName);
  TLangItem* added = item.get();
  FList.Insert(AIndex, std::move(item));
  return added;
}

TLangItem* TLanguage::AddCopy(const TLangItem& ASourceItem)
{
  TLangItem* item = Add(ASourceItem.Name(), ASourceItem.IsComment());
  for (const QString& id : FLanguages) {
    if (const TCaptionRecord* source = ASourceItem.Captions().Find(id)) {
      // Assign already copies the counter; SetCounter repeats it to bring the item's highest
      // translated counter up to date. As SetCaption is bypassed, the source's states are kept and
      // UpdateOptions has to be called afterwards.
      item->CapItem(id).Assign(*source);
      item->SetCounter(id, source->Counter);
    }
  }
  item->UpdateOptions();
  return item;
}

TLangItem* TLanguage::FindItem(const QString& AName) const
{
  const int index = FList.IndexOfName(AName);
  return index < 0 ? nullptr : FList[index];
}

void TLanguage::RemoveItem(int AIndex)
{
  FList.Delete(AIndex);
}

void TLanguage::Clear()
{
  FList.Clear();
  FLanguages.clear();
  FHeader.clear();
}

void TLanguage::AddLanguage(const QString& ALanguage)
{
  AddLanguage(ALanguage, true);
}

void TLanguage::AddLanguage(const QString& ALanguage, bool AReferenceFirst)
{
  // The first language added to an empty unit brings the reference language in ahead of it.
  // Loading passes false and leaves the order to SetLangOrder at the end.
  if (AReferenceFirst && FLanguages.isEmpty() && ALanguage != kReferenceLanguage)
    FLanguages.append(Reference());
  if (LanguageToIndex(ALanguage) < 0)
    FLanguages.append(ALanguage);
}

void TLanguage::DeleteLanguage(const QString& ALanguage)
{
  DeleteLanguage(LanguageToIndex(ALanguage));
}

void TLanguage::DeleteLanguage(int AIndex)
{
  // Also catches the -1 that LanguageToIndex gives for an unknown language.
  if (AIndex < 0 || AIndex >= FLanguages.size())
    return;
  const QString id = FLanguages.takeAt(AIndex);
  for (TLangItem* item : FList)
    item->FCapList.Remove(id);
}

int TLanguage::LanguageToIndex(const QString& ALanguage) const
{
  for (qsizetype i = 0; i < FLanguages.size(); ++i)
    if (FLanguages[i].compare(ALanguage, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

QString TLanguage::GetLanguage(int AIndex) const
{
  return AIndex >= 0 && AIndex < FLanguages.size() ? FLanguages[AIndex] : QString();
}

void TLanguage::SetLangOrder(const QStringList& AList)
{
  QStringList ordered;
  // Languages named in AList come first, in its order, and the rest keep theirs: with DE, EN, FR
  // here and "en, de, it" given, the result is EN, DE, FR. The unit's spelling stays, and "it" is
  // not added.
  QStringList rest = FLanguages;
  for (const QString& id : AList) {
    for (qsizetype i = 0; i < rest.size(); ++i) {
      if (rest[i].compare(id, Qt::CaseInsensitive) == 0) {
        ordered.append(rest.takeAt(i));
        break;
      }
    }
  }
  FLanguages = ordered + rest;
}

void TLanguage::GetLanguagesDisplay(QStringList& AList, bool IncludeExt) const
{
  AList = GetLanguagesDisplayArray(IncludeExt);
}

QStringList TLanguage::GetLanguagesDisplayArray(bool IncludeExt) const
{
  QStringList names;
  for (const QString& id : FLanguages)
    names.append(GetLanguageDisplayName(id, IncludeExt));
  return names;
}

void TLanguage::SetCodeConst(const QString& ID, QString& Variable)
{
  // With the language system off, Variable keeps the text it came with.
  if (!LanguageSupportEnabled())
    return;
  if (TLangItem* item = FindItem(ID)) {
    Variable = item->ActiveCaption();
    item->SetUsed(true);
    return;
  }
  TLanguage* general = FHost->GeneralLanguage();
  // The general unit stops here, which also keeps it from calling itself through the host.
  if (IsGeneralID(FLoadID) || general == this)
    return;
  if (general)
    general->SetCodeConst(ID, Variable);
  ShowMessageDlg(QStringLiteral("%1 not found in %2").arg(ID, FLoadID), mtWarning, mbOK, 0);
}

QString TLanguage::CodeConst(const QString& ID)
{
  QString text;
  SetCodeConst(ID, text);
  return text;
}

void TLanguage::XMLLoadNotify(TXMLSerializer& /*ASerializer*/, const TXMLNodeAccess& /*ANode*/,
                              bool& /*AGoOn*/, TXMLLoadStage AStage)
{
  switch (AStage) {
  case xsBeforeRead:
    Clear();
    break;
  case xsAfterRead: {
    // Every valid language is one of the unit's, also those it holds no
    // caption for yet.
    const QStringList valid = FHost->ValidLanguages();
    for (const QString& id : valid)
      AddLanguage(id, false);
    // Comes after the additions, because both the items read and the loop above append languages
    // without regard to the valid order.
    SetLangOrder(valid);
    // The first unit with the general ID becomes the host's general unit; a later one leaves it in
    // place.
    if (IsGeneralID(FLoadID) && !FHost->HasGeneralLanguage())
      FHost->SetGeneralLanguage(this);
    break;
  }
  case xsBeforeWrite:
    if (FOptimizeExport) {
      // Header and comment items are removed from the unit itself, not only from the output. Going
      // backwards keeps the indexes of the items still to be checked valid.
      FHeader.clear();
      for (int i = FList.Count() - 1; i >= 0; --i)
        if (FList[i]->IsComment())
          FList.Delete(i);
    }
    break;
  case xsAfterWrite:
    break;
  }
}
