/*
 * Keeps the program's texts and forms in the active language. Callers register variables and root
 * objects with the list of a unit ID; the list loads its unit when first needed and pushes the
 * captions into what it holds. EnableMultiLanguage picks the language and TranslateTo switches it:
 * old units are freed, missing ones are read on a worker, then all variables are set before any
 * root is handled. The lists belong to the main thread, while FLangList and FGeneralLanguage are
 * guarded by FLangLock. Managers stack, the newest being current, so they must end in reverse
 * order of making.
 */
#include "core/language/language_manager.h"

#include "core/system/command_line.h"
#include "core/language/common_texts.h"
#include "core/language/component_translator.h"
#include "core/controls/input_dialogs.h"
#include "core/language/language_ids.h"
#include "core/language/language_options.h"
#include "core/controls/message_dlg.h"
#include "core/system/user_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

TLanguagesManager* gCurrent = nullptr;

const QString kDefaultHelpJump = QStringLiteral("common/Language/Language-1");
const QString kChoosePrompt =
    QStringLiteral("Please select your preferred language.\rBitte Sprache w\u00e4hlen.");

QString GeneralID()
{
  return kGeneralUnitId.toString();
}

bool IsGeneral(const QString& id)
{
  return id.compare(kGeneralUnitId, Qt::CaseInsensitive) == 0;
}

// The entry of the list equal to the text ignoring case; -1 when none is.
int IndexIgnoringCase(const QStringList& list, const QString& text)
{
  // An empty text stands for "nothing given" and must not match an empty entry.
  if (text.isEmpty())
    return -1;
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].compare(text, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

// Works on its own copy, so the caller's list stays as it was; a list without the entry comes back
// unchanged.
QStringList ReplacedIgnoringCase(QStringList list, const QString& from, const QString& to)
{
  const int index = IndexIgnoringCase(list, from);
  if (index >= 0)
    list[index] = to;
  return list;
}

// Whether the program's own load of a unit finds something to read; a unit
// without one is left to the main thread, which shows the error.
bool UnitSourceExists(const QString& id)
{
  // The whole name is upper case: the ID "main" is looked up as ":/LNG_MAIN".
  const bool resource = QFile::exists(QStringLiteral(":/") + (QStringLiteral("lng_") + id).toUpper());
  if (!LanguageEditingMode())
    return resource;
  // In the editing mode the file in the language folder counts, and the built-in unit only when
  // the fallback is on.
  return QFileInfo(QDir(LanguageFilesFolder()).filePath(id + QStringLiteral(".lng"))).isFile() ||
         (LanguageResourceFallback() && resource);
}

// The hourglass for as long as it lives.
class TWaitCursor {
public:
  TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  // Qt stacks override cursors, so a copy would restore once more than was set.
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

QString ChooseStartLanguage(const QStringList& AValid, const QString& ASwitchValue,
                            const QString& AStored, const QString& ADetected)
{
  // A switch value that names no valid language falls through like the
  // others: taken as it stands it would empty every text of the program.
  for (const QString& candidate : {ASwitchValue, AStored, ADetected}) {
    // The list's own spelling is returned: with ENU and DEU valid, a stored " deu " gives "DEU".
    const int index = IndexIgnoringCase(AValid, candidate.trimmed());
    if (index >= 0)
      return AValid[index];
  }
  // Also the result while the valid list is empty, as no source can match then.
  return kReferenceLanguage.toString();
}

// ---- TTranslateList

TLanguagesManager::TTranslateList::TTranslateList(TLanguagesManager& AManager,
                                                  const QString& AFileID)
    : FManager(AManager), FFileID(AFileID)
{
}

TLanguagesManager::TTranslateList::~TTranslateList() = default;

// Only the variable's address is kept, so it must stay in place for as long as translations run.
void TLanguagesManager::TTranslateList::RegVar(const QString& ID, QString& Variable)
{
  // Both parts must match, so one item may feed several variables, and registering a table again
  // adds nothing.
  for (const TTranslateItem& item : FVarList)
    if (item.varStr == &Variable && item.ID.compare(ID, Qt::CaseInsensitive) == 0)
      return;
  FVarList.push_back(TTranslateItem{ID, &Variable});
}

void TLanguagesManager::TTranslateList::RegVars(std::span<const TTextVariable> ATexts)
{
  for (const TTextVariable& text : ATexts)
    RegVar(text.itemName.toString(), *text.variable);
}

void TLanguagesManager::TTranslateList::TranslateVars()
{
  // The empty list is tested before Lang, so a unit without variables is not loaded, and cannot
  // fail, for nothing.
  if (!LanguageOptionsLoaded() || FVarList.empty())
    return;
  TLanguage& language = Lang();
  for (const TTranslateItem& item : FVarList)
    language.SetCodeConst(item.ID, *item.varStr);
}

void TLanguagesManager::TTranslateList::TranslateVarsToLang(const QString& LngId,
                                                            TLanguagesManager& Manager)
{
  Manager.FActiveLng = LngId;
  TranslateVars();
}

TLanguage* TLanguagesManager::TTranslateList::TranslateComponent(QObject* ARoot,
                                                                 TTranslationProc ACallback)
{
  return TranslateComponents(QList<QObject*>{ARoot}, std::move(ACallback));
}

TLanguage* TLanguagesManager::TTranslateList::TranslateComponents(const QList<QObject*>& AList,
                                                                  TTranslationProc ACallback)
{
  TranslateVars();
  // Roots are registered also while the language system is off, so that
  // the first language applied at start-up reaches them.
  for (QObject* root : AList)
    if (root)
      Register(root, ACallback);
  // With no active language yet the roots are only remembered; a later TranslateTo reaches them
  // through ApplyToComponents.
  if (!LanguageOptionsLoaded() || FManager.FActiveLng.isEmpty())
    return nullptr;
  TLanguage& language = Lang();
  for (QObject* root : AList)
    if (root)
      Apply(root, ACallback);
  return &language;
}

// The reference holds until FreeLang, which runs on a language switch and when the last registered
// root is destroyed, so do not keep it across either. The load is not quiet: a failure here is
// meant to reach the caller.
TLanguage& TLanguagesManager::TTranslateList::Lang()
{
  if (!FLang) {
    FLang = FManager.LoadUnit(FFileID, false);
    if (!FLang)
      throw ELanguageError(QStringLiteral("Language unit %1 not found!").arg(FFileID));
  }
  return *FLang;
}

void TLanguagesManager::TTranslateList::ApplyToComponents()
{
  if (!LanguageOptionsLoaded() || FManager.FActiveLng.isEmpty() || FCmpList.empty())
    return;
  // Loaded ahead of the walk, so a unit that cannot be loaded raises before any root is touched.
  Lang();
  // A callback may destroy a root (and so shorten the list): walk a copy.
  const std::vector<TTranslateComp> roots = FCmpList;
  // The QPointer in the copy turns null when an earlier callback destroys this root, which is then
  // skipped.
  for (const TTranslateComp& root : roots)
    if (root.Comp)
      Apply(root.Comp, root.Callback);
}

void TLanguagesManager::TTranslateList::Register(QObject* ARoot, const TTranslationProc& ACallback)
{
  // A root registered again only gets the new callback; a second entry would apply the unit twice
  // and connect to destroyed twice.
  for (TTranslateComp& comp : FCmpList) {
    if (comp.Key == ARoot) {
      comp.Callback = ACallback;
      return;
    }
  }
  FCmpList.push_back(TTranslateComp{ARoot, ARoot, ACallback});
  // With the list as context the connection ends along with the list, so a root may outlive it.
  connect(ARoot, &QObject::destroyed, this, [this](QObject* gone) { ComponentDestroyed(gone); });
}

void TLanguagesManager::TTranslateList::Apply(QObject* ARoot, const TTranslationProc& ACallback)
{
  // Asked for anew with each root, because a callback that destroys the last registered root frees
  // the unit. The general unit is handed along to other units, but not to itself.
  TLanguage& language = Lang();
  ::TranslateToDefault(language, ARoot, IsGeneral(FFileID) ? nullptr : FManager.GeneralLanguage());
  if (ACallback)
    ACallback(language);
}

void TLanguagesManager::TTranslateList::ComponentDestroyed(const QObject* AObject)
{
  // Qt clears QPointers before it emits destroyed, so Comp is already null here and only the plain
  // address in Key still finds the entry.
  const auto count = std::erase_if(FCmpList, [AObject](const TTranslateComp& comp) {
    return comp.Key == AObject;
  });
  // No form needs the unit any more; the variables keep their texts.
  if (count > 0 && FCmpList.empty())
    FreeLang();
}

// ---- TLanguagesManager

TLanguagesManager::TLanguagesManager()
    : FPrevious(gCurrent), FPreviousHost(SetLanguageHost(this))
{
  // The initialisers have saved the old manager and host by now. FPreviousHost is the last member,
  // so the lock and the lists already exist when this object is announced as host.
  gCurrent = this;
}

TLanguagesManager::~TLanguagesManager()
{
  // The units leave the host list while it still exists.
  FLangUnits.clear();
  SetLanguageHost(FPreviousHost);
  gCurrent = FPrevious;
}

TLanguagesManager& LanguagesManager()
{
  // The constructor of the static below sets gCurrent itself, so later calls return here.
  if (gCurrent)
    return *gCurrent;
  static TLanguagesManager program;
  return program;
}

bool SwitchLanguageTo(int AIndex)
{
  TLanguagesManager& manager = LanguagesManager();
  // Picking the language already active counts as no change and loads nothing.
  if (AIndex < 0 || AIndex == manager.ActiveLanguageIdx())
    return false;
  try {
    manager.SetActiveLanguageIdx(AIndex);
    return true;
  } catch (const ELanguageError& e) {
    // The worker swallows its own failures and Lang raises them again, so the message appears on
    // the caller's thread.
    ShowMessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, 0);
    return false;
  }
}

std::unique_ptr<TLanguage> TLanguagesManager::LoadUnit(const QString& AUnitID, bool AQuiet) const
{
  // Quiet is the worker's way of loading: a unit with no source gives null at once. A loader that
  // was handed in decides for itself, so no source is looked for.
  if (AQuiet && !FLoader && !UnitSourceExists(AUnitID))
    return nullptr;
  auto language = std::make_unique<TLanguage>(AUnitID);
  language->SetOptimizeRunLng(true);
  const bool loaded = FLoader ? FLoader(*language, AUnitID) : language->LoadUnit(AUnitID);
  if (!loaded)
    return nullptr;
  language->SortItems();
  return language;
}

void TLanguagesManager::RegisterGeneralVars()
{
  // Runs from both EnableMultiLanguage and GeneralLanguage; RegVar drops the repeats.
  TTranslateList& general = UnitTranslation(GeneralID());
  general.RegVars(CommonTexts());
  general.RegVars(FminfoTexts());
}

void TLanguagesManager::EnableMultiLanguage(const QString& AAppTitle, bool DetectLang, bool Delay,
                                            const QStringList& AArguments, const QLocale& ALocale)
{
  const QStringList arguments = AArguments.isEmpty() ? QCoreApplication::arguments() : AArguments;
  if (HasCmdSwitch(QStringLiteral("lng"), arguments))
    EnableLanguageEditing(QString(), false, false);
  if (!LanguageOptionsLoaded())
    ReadLanguageOptions();

  QString switchValue;
  GetCmdSwitchValue(QStringLiteral("setlng:"), switchValue, arguments);
  const QString detected = DetectLang ? FindDefaultLangID(ALocale) : QString();
  // Set directly, not through TranslateTo: the call at the end then sees no change of language and
  // keeps the units loaded in between. The valid list must be filled by now, or the choice falls
  // to ENU.
  FActiveLng = ChooseStartLanguage(FValidLanguagesDisplay, switchValue,
                                   ReadAppRegLanguage(AAppTitle), detected);

  // This also creates the general list, without which LoadMissingUnits would have no entry to load
  // the general unit for.
  RegisterGeneralVars();
  // The general unit is read on the worker with the window's others, while
  // the main thread serves its events; one that fails there is read again
  // here, where its failure is raised.
  if (!Delay && LanguageOptionsLoaded())
    LoadMissingUnits();
  GeneralLanguage();
  // With Delay, roots registered so far wait for the next TranslateTo.
  if (Delay)
    UnitTranslation(GeneralID()).TranslateVars();
  else
    TranslateTo(FActiveLng);
}

TTranslateList& TLanguagesManager::UnitTranslation(const QString& AFileResID)
{
  const QString id = AFileResID.isEmpty() ? GeneralID() : AFileResID;
  // A new ID gets a null entry, filled just below. Entries are held by pointer and stay until the
  // manager ends, so the returned reference remains good. Unlike IsGeneral, the key minds case, so
  // an ID needs one spelling throughout.
  auto& unit = FLangUnits[id];
  if (!unit)
    unit = std::make_unique<TTranslateList>(*this, id);
  return *unit;
}

TLanguage* TLanguagesManager::TranslateComponent(QObject* ARoot, const QString& AFileID,
                                                 TTranslationProc ACallback)
{
  return UnitTranslation(AFileID).TranslateComponent(ARoot, std::move(ACallback));
}

TLanguage* TLanguagesManager::TranslateComponent(QObject* ARoot, TTranslationProc ACallback)
{
  return TranslateComponent(ARoot, GeneralID(), std::move(ACallback));
}

TLanguage* TLanguagesManager::TranslateComponents(const QList<QObject*>& AList,
                                                  const QString& AFileID,
                                                  TTranslationProc ACallback)
{
  return UnitTranslation(AFileID).TranslateComponents(AList, std::move(ACallback));
}

void TLanguagesManager::TranslateTo(const QString& ALanguage)
{
  if (!LanguageOptionsLoaded())
    return;
  // For the same language nothing is freed: Retranslate only loads what is missing and applies
  // everything again.
  if (ALanguage.compare(FActiveLng, Qt::CaseInsensitive) != 0) {
    FActiveLng = ALanguage;
    // Loaded units hold only the old language's captions.
    for (auto& [id, unit] : FLangUnits)
      unit->FreeLang();
  }
  // Units that fail on the worker stay empty; Lang tries them again below if they have variables
  // or roots, and raises there.
  LoadMissingUnits();
  // The order of the units among themselves is of no account.
  for (auto& [id, unit] : FLangUnits)
    unit->TranslateVars();
  // A second pass, so that callbacks find the variables of every unit already translated. A
  // callback may also add a unit, since inserting into a std::map leaves the walk valid.
  for (auto& [id, unit] : FLangUnits)
    unit->ApplyToComponents();
}

void TLanguagesManager::LoadMissingUnits()
{
  std::vector<TTranslateList*> missing;
  for (auto& [id, unit] : FLangUnits)
    if (!unit->LoadedLang())
      missing.push_back(unit.get());
  if (missing.empty())
    return;
  // The worker gets copies of the IDs and writes only to its own slots in loaded, which keeps it
  // away from the lists.
  std::vector<QString> ids;
  for (const TTranslateList* unit : missing)
    ids.push_back(unit->FileID());
  std::vector<std::unique_ptr<TLanguage>> loaded(missing.size());
  // The worker reads and parses; the main thread keeps serving its events
  // (painting) meanwhile and touches no unit until the worker is done.
  QFutureWatcher<void> watcher;
  QEventLoop loop;
  // Connected before setFuture, so that the finish cannot be missed.
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(QtConcurrent::run([this, &ids, &loaded] {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Caught for each unit, so that one failure does not stop the rest from loading.
      try {
        loaded[i] = LoadUnit(ids[i], true);
      } catch (const std::exception&) {
        // Loaded again on the main thread, where the failure is raised.
        loaded[i].reset();
      }
    }
  }));
  // A future that ends before the loop runs still posts its finish to the
  // watcher, which the loop then delivers.
  if (!watcher.isFinished())
    loop.exec();
  // The lambda refers to locals of this function, so the worker must be done before they go, even
  // if the loop was left early.
  watcher.waitForFinished();
  // An event served meanwhile may have loaded the unit through Lang. That one stays, as references
  // to it may be in use, and the worker's copy is dropped.
  for (std::size_t i = 0; i < missing.size(); ++i)
    if (loaded[i] && !missing[i]->FLang)
      missing[i]->FLang = std::move(loaded[i]);
}

void TLanguagesManager::SetActiveLanguageIdx(int AIndex)
{
  const QStringList valid = GetValidLanguages();
  // An index outside the list leaves the language as it is.
  if (AIndex >= 0 && AIndex < valid.size())
    TranslateTo(valid[AIndex]);
}

QString TLanguagesManager::FindDefaultLangID(const QLocale& ALocale) const
{
  QStringList candidates;
  // The ID of the locale's language; where a language has several IDs
  // (Serbian in Latin and Cyrillic letters), the script decides.
  int sameLanguage = 0;
  // The optional is read without a test here and below, because every ID of the table has a
  // locale.
  for (const QStringView id : kLanguageIds)
    if (LanguageIdToLocale(id.toString())->language() == ALocale.language())
      ++sameLanguage;
  // Portuguese has one ID, so pt_BR proposes PTG whatever its script; Chinese has two, so a locale
  // in Traditional Han proposes CHT.
  for (const QStringView id : kLanguageIds) {
    const std::optional<QLocale> locale = LanguageIdToLocale(id.toString());
    if (locale->language() == ALocale.language() &&
        (sameLanguage < 2 || locale->script() == ALocale.script())) {
      candidates.append(id.toString());
      break;
    }
  }
  // The name in the user's own interface language has no source here apart
  // from the English one, which comes last.
  candidates << ALocale.nativeLanguageName() << QLocale::languageToString(ALocale.language());
  const QStringList valid = GetValidLanguages();
  // The ID comes first, but a valid list may also hold language names, which the later candidates
  // match.
  for (const QString& candidate : candidates) {
    const int index = IndexIgnoringCase(valid, candidate);
    if (index >= 0)
      return valid[index];
  }
  return QString();
}

bool TLanguagesManager::ChooseLanguageDlg(const QString& HelpJmp)
{
  const QStringList valid = GetValidLanguages();
  // ValidIndex gives -1 for an active language outside the list; the dialog then starts on the
  // first entry.
  int index = std::max(0, ValidIndex(FActiveLng));
  if (!SelectOptionDlgEx(ApplicationTitle(), kChoosePrompt, GetLanguagesDisplayArray(false), index,
                         HelpJmp.isEmpty() ? kDefaultHelpJump : HelpJmp))
    return false;
  if (index >= 0 && index < valid.size()) {
    TWaitCursor wait;
    SetActiveLng(valid[index]);
  }
  return true;
}

void TLanguagesManager::SetValidLanguageList(const QString& ACommaText)
{
  // "ENU, DEU,,enu" ends as ENU, DEU: the split drops the empty part, and SetValidLanguages the
  // repeat.
  QStringList list;
  for (const QString& part : ACommaText.split(u',', Qt::SkipEmptyParts))
    list.append(part.trimmed());
  SetValidLanguages(list);
}

void TLanguagesManager::AddValidLanguage(const QString& ALanguage)
{
  // Looks at the explicit list only. While that is empty, the first addition makes a list of one,
  // which then replaces the general unit's languages in GetValidLanguages.
  if (!ALanguage.isEmpty() && IndexIgnoringCase(FValidLanguagesDisplay, ALanguage) < 0)
    SetValidLanguages(FValidLanguagesDisplay + QStringList{ALanguage});
}

QStringList TLanguagesManager::GetValidLanguages() const
{
  if (!FValidLanguagesDisplay.isEmpty())
    return FValidLanguagesDisplay;
  // Held until Languages() returns, so the pointer cannot be cleared between test and use. QMutex
  // is not recursive: nothing called under it may come back for the same lock.
  QMutexLocker locker(&FLangLock);
  return FGeneralLanguage ? FGeneralLanguage->Languages() : QStringList();
}

int TLanguagesManager::ValidIndex(const QString& LngID) const
{
  return IndexIgnoringCase(GetValidLanguages(), LngID);
}

void TLanguagesManager::GetLanguagesDisplay(QStringList& AList, bool IncludeExt) const
{
  AList = GetLanguagesDisplayArray(IncludeExt);
}

// Keeps the order and length of GetValidLanguages, so an index into the names is also an index
// into the IDs; ChooseLanguageDlg relies on this.
QStringList TLanguagesManager::GetLanguagesDisplayArray(bool IncludeExt) const
{
  QStringList names;
  for (const QString& id : GetValidLanguages())
    names.append(GetLanguageDisplayName(id, IncludeExt));
  return names;
}

void TLanguagesManager::ChangeLanguageID(const QString& SrcLng, const QString& NewLng)
{
  if (SrcLng.isEmpty() || NewLng.isEmpty())
    return;
  struct TMoved {
    TLangItem* item;
    QString caption;
    std::uint32_t counter;
  };
  for (TLanguage* language : LiveLanguages()) {
    const int index = language->LanguageToIndex(SrcLng);
    // A unit that lacks the old ID has no captions to move and just gains the new one.
    if (index < 0) {
      language->AddLanguage(NewLng);
      continue;
    }
    const QString own = language->GetLanguage(index);
    // Worked out while the old ID still has its place, for SetLangOrder at the end: ENU, DEU, ITA
    // with DEU renamed to GER gives ENU, GER, ITA.
    const QStringList order = ReplacedIgnoringCase(language->Languages(), own, NewLng);
    std::vector<TMoved> moved;
    // The captions are copied out before DeleteLanguage removes the language they belong to; items
    // without a record for it are passed over.
    for (int i = 0; i < language->ItemCount(); ++i) {
      TLangItem* item = language->Item(i);
      if (const TCaptionRecord* record = item->Captions().Find(own))
        moved.push_back(TMoved{item, record->Caption, record->Counter});
    }
    language->DeleteLanguage(index);
    language->AddLanguage(NewLng);
    for (const TMoved& entry : moved) {
      TCaptionRecord& record = entry.item->CapItem(NewLng);
      record.Caption = entry.caption;
      record.Counter = entry.counter;
      // The counter moves along, but the state is set afresh from the text alone.
      record.State = entry.caption.isEmpty() ? icEmpty : icValid;
    }
    language->SetLangOrder(order);
  }
  // Comes after the units, because SetValidLanguages passes them an order that already names the
  // new ID.
  if (IndexIgnoringCase(FValidLanguagesDisplay, SrcLng) >= 0)
    SetValidLanguages(ReplacedIgnoringCase(FValidLanguagesDisplay, SrcLng, NewLng));
  if (LanguageEditingMode())
    WriteLanguageOptions(ReplacedIgnoringCase(ReadLanguageOptionsList(false), SrcLng, NewLng),
                         ReplacedIgnoringCase(ReadLanguageOptionsList(true), SrcLng, NewLng));
}

std::vector<TLanguage*> TLanguagesManager::LiveLanguages() const
{
  // Returns a copy, so callers walk it without the lock and the units may call back into this
  // host. The pointers are not owned and hold only while their units live.
  QMutexLocker locker(&FLangLock);
  return FLangList;
}

QStringList TLanguagesManager::ValidLanguages() const
{
  return FValidLanguagesDisplay;
}

void TLanguagesManager::SetValidLanguages(const QStringList& ALanguages)
{
  // The first spelling wins and later ones are dropped: ENU, DEU, enu becomes ENU, DEU.
  QStringList list;
  for (const QString& id : ALanguages)
    if (!id.isEmpty() && IndexIgnoringCase(list, id) < 0)
      list.append(id);
  FValidLanguagesDisplay = list;
  for (TLanguage* language : LiveLanguages())
    language->SetLangOrder(FValidLanguagesDisplay);
}

QString TLanguagesManager::ActiveLanguage() const
{
  return FActiveLng;
}

TLanguage* TLanguagesManager::GeneralLanguage()
{
  if (!LanguageOptionsLoaded())
    return nullptr;
  {
    // The lock covers only this test. Loading below creates a unit that registers with this host,
    // which takes the same lock and would block for good if it were still held.
    QMutexLocker locker(&FLangLock);
    if (FGeneralLanguage)
      return FGeneralLanguage;
  }
  RegisterGeneralVars();
  TLanguage& language = UnitTranslation(GeneralID()).Lang();
  QMutexLocker locker(&FLangLock);
  // The load may have named the general unit through SetGeneralLanguage; if it did not, the unit
  // just loaded is returned.
  return FGeneralLanguage ? FGeneralLanguage : &language;
}

bool TLanguagesManager::HasGeneralLanguage() const
{
  // Unlike GeneralLanguage, this only looks and never starts a load.
  QMutexLocker locker(&FLangLock);
  return FGeneralLanguage != nullptr;
}

void TLanguagesManager::SetGeneralLanguage(TLanguage* ALanguage)
{
  QMutexLocker locker(&FLangLock);
  FGeneralLanguage = ALanguage;
}

void TLanguagesManager::RegisterLanguage(TLanguage* ALanguage)
{
  QMutexLocker locker(&FLangLock);
  // Kept once however often it is registered, so walks over the live units meet it a single time.
  if (std::find(FLangList.begin(), FLangList.end(), ALanguage) == FLangList.end())
    FLangList.push_back(ALanguage);
}

void TLanguagesManager::UnregisterLanguage(TLanguage* ALanguage)
{
  QMutexLocker locker(&FLangLock);
  std::erase(FLangList, ALanguage);
  // Cleared under the same lock as the list, so no thread sees a general unit that has left it;
  // the next GeneralLanguage call then goes through Lang again.
  if (FGeneralLanguage == ALanguage)
    FGeneralLanguage = nullptr;
}
