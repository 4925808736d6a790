/*
 * Takes a language manager through its working life: choosing the start language, filling the
 * common texts and registered variables, translating widget trees, switching languages and running
 * the language dialog. A test usually writes language files into its own temporary folder, turns
 * on the editing mode so that these are read in place of the built-in units, and then starts the
 * manager. That order matters, because the start already loads the general unit and sets the
 * common texts. Those texts and the language options are process-wide, so the fixture resets them
 * before and after a test. Units load on a worker thread while the main thread serves events,
 * which a replaced unit loader makes visible.
 */
#include "core/language/language_manager.h"

#include "core/language/common_texts.h"
#include "core/language/language_ids.h"
#include "core/language/language_options.h"
#include "core/message_sink.h"
#include "core/system/user_registry.h"
#include "tests/core/dialog_driver.h"
#include "tests/core/private_settings.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>

namespace {

const QString ENU = QStringLiteral("ENU");
const QString DEU = QStringLiteral("DEU");
const QString FRA = QStringLiteral("FRA");

using TCaptions = std::map<QString, QString>;

// Every test has a manager, message sink, settings store and folder of
// language files of its own; the common texts go back to English.
class LanguageManagerTest : public ::testing::Test {
protected:
  // The options and texts outlive a single manager, so they are put back first; otherwise a new
  // manager would start in the editing mode, or with the captions, that an earlier test left
  // behind.
  void SetUp() override
  {
    ResetLanguageOptions();
    RestoreEnglishTexts();
    FManager = std::make_unique<TLanguagesManager>();
    SetLanguageFilesFolder(FFiles.path());
  }
  // Releases the manager before the options and the folder it works with are reset. A second run
  // does no harm, as resetting an empty pointer does nothing; one test relies on this by calling
  // it in its own body.
  void TearDown() override
  {
    FManager.reset();
    ResetLanguageOptions();
    RestoreEnglishTexts();
    SetLanguageFilesFolder(QString());
  }

  // The language-editing mode over the test's files, with three languages.
  void UseLanguageFiles(const QString& valid = "ENU,DEU,FRA")
  {
    // The options file sits in the same folder as the units. Its ValidLanguagesEdit line decides
    // which languages the manager offers after the start, and their order.
    const QString options = FFiles.filePath("picrova.langedit");
    testenv::WriteFile(options, "[Options]\nVersion=2.00\nValidLanguagesEdit=" + valid.toUtf8() + "\n");
    // The first flag asks for the version check. The second leaves the fallback to the built-in
    // units off, so a unit that has no file in the folder fails to load instead of quietly coming
    // from the resources.
    ASSERT_TRUE(EnableLanguageEditing(options, true, false));
  }
  // A language file "<id>.lng" with the items and their captions.
  void WriteUnit(const QString& id, const std::vector<std::pair<QString, TCaptions>>& items)
  {
    // The id goes both into the document and into the file name. The two have to agree, because
    // the manager looks the file up by id while a loaded unit takes its id from the document.
    TLanguage unit(id);
    for (const auto& [name, captions] : items) {
      TLangItem* item = unit.Add(name);
      for (const auto& [language, caption] : captions)
        item->SetCaption(language, caption);
    }
    ASSERT_TRUE(unit.SaveToFile(FFiles.filePath(id + ".lng")));
  }
  // A general unit with two common texts in three languages.
  void WriteGeneral()
  {
    // BtnCancel.Caption holds a reference: the marker "!$!Ref!" followed by an item name stands
    // for that item's caption in the same language, so DEU gives "&Abbrechen". Cancel has no
    // French caption, which leaves room to test the fallback, and BtnOk.Caption also appears in
    // the demo unit, which is to override it.
    WriteUnit("general", {{"*slngDefOkCap", {{ENU, "&OK"}, {DEU, "&OK (de)"}, {FRA, "&OK (fr)"}}},
                          {"*slngDefCancelCap", {{ENU, "&Cancel"}, {DEU, "&Abbrechen"}}},
                          {"BtnCancel.Caption", {{ENU, "!$!Ref!*slngDefCancelCap"},
                                                 {DEU, "!$!Ref!*slngDefCancelCap"}}},
                          {"BtnOk.Caption", {{ENU, "General OK"}, {DEU, "Allgemein OK"}}}});
  }
  void WriteDemo()
  {
    // The name before the dot is matched with a widget's object name, and the nameless ".Caption"
    // belongs to the root itself. The last two items lead nowhere: the form has no GrpMissing, and
    // a button has no property called NoSuchProperty.
    WriteUnit("fmdemo", {{"*slngDemoText", {{ENU, "Hello"}, {DEU, "Hallo"}}},
                         {".Caption", {{ENU, "Demo"}, {DEU, "Vorführung"}}},
                         {"BtnOk.Caption", {{ENU, "Demo OK"}, {DEU, "Vorführung OK"}}},
                         {"GrpMissing.Caption", {{ENU, "Nowhere"}}},
                         {"BtnOk.NoSuchProperty", {{ENU, "x"}}}});
  }
  // A window with the two buttons the units name.
  static std::unique_ptr<QWidget> MakeForm()
  {
    // The object names are what ties the widgets to the items, so they must match the names in the
    // units. The buttons are children of the form and are deleted with it.
    auto form = std::make_unique<QWidget>();
    form->setObjectName("FmDemo");
    auto* ok = new QPushButton("ok", form.get());
    ok->setObjectName("BtnOk");
    auto* cancel = new QPushButton("cancel", form.get());
    cancel->setObjectName("BtnCancel");
    return form;
  }
  static QString Text(QWidget& form, const char* name)
  {
    // Expects the name of a button that exists in the form, as the search result is used directly.
    return form.findChild<QPushButton*>(name)->text();
  }
  void Start(const QStringList& arguments = {"picrova"})
  {
    // Locale detection is off here, so a start without a valid switch or stored language ends at
    // ENU whatever locale the machine has.
    FManager->EnableMultiLanguage("Picrova", false, false, arguments);
  }

  QTemporaryDir FFiles;
  TPrivateSettings FSettings;
  TRecordingMessageSink FSink;
  // Declared after the sink it points to: members are destroyed in reverse order, so the guard is
  // gone before the sink is.
  TScopedMessageSink FSinkGuard{&FSink};
  std::unique_ptr<TLanguagesManager> FManager;
};

// ---- start-up

struct StartRow {
  const char* name;
  QStringList arguments;
  QString stored;  // the stored "Language", none when empty
  // Whether the locale may be asked once the switch and the stored language have given nothing
  // valid.
  bool detect;
  QString locale;
  QString expected;
};
PICROVA_PRINT_ROW_BY_NAME(StartRow)

class StartLanguageTest : public LanguageManagerTest,
                          public ::testing::WithParamInterface<StartRow> {};

// The sources are tried in a fixed order: the command-line switch, the stored language, the locale
// if detection is on, and finally ENU. A source naming an unknown language is passed over without
// a message.
TEST_P(StartLanguageTest, PicksTheFirstValidSource)
{
  const StartRow& row = GetParam();
  if (!row.stored.isEmpty()) {
    // Has to be stored before the start, which reads the setting once while it picks the language.
    ASSERT_TRUE(WriteAppRegString("Picrova", "Language", row.stored));
  }
  FManager->EnableMultiLanguage("Picrova", row.detect, false, row.arguments, QLocale(row.locale));
  EXPECT_EQ(FManager->ActiveLng(), row.expected);
  EXPECT_TRUE(LanguageOptionsLoaded());
  EXPECT_TRUE(LanguageSupportEnabled());
  // No options file is in use here, so the built-in options apply and they allow the full list of
  // ids.
  EXPECT_EQ(FManager->GetValidLanguages(), LanguageIdList());
  EXPECT_NE(FManager->GeneralLanguage(), nullptr);
  EXPECT_TRUE(FSink.Messages().empty());
}

// In stored_invalid_locale_decides, for example, there is no switch, "XYZ" is not a valid id, and
// so de_DE yields DEU. With sw_KE the locale has no matching id either, and ENU remains. In
// no_detection the same de_DE is ignored and the result is ENU.
INSTANTIATE_TEST_SUITE_P(
    Sources, StartLanguageTest,
    ::testing::Values(
        StartRow{"switch_wins", {"picrova", "-setlng:DEU"}, "FRA", true, "it_IT", "DEU"},
        StartRow{"switch_case_ignored", {"picrova", "/setlng:deu"}, "FRA", true, "it_IT", "DEU"},
        StartRow{"invalid_switch_falls_through", {"picrova", "-setlng:XYZ"}, "FRA", true, "it_IT",
                 "FRA"},
        StartRow{"stored_valid", {"picrova"}, "FRA", true, "it_IT", "FRA"},
        StartRow{"stored_invalid_locale_decides", {"picrova"}, "XYZ", true, "de_DE", "DEU"},
        StartRow{"nothing_stored_locale_decides", {"picrova"}, "", true, "sr_Latn_RS", "SRL"},
        StartRow{"unmatched_locale", {"picrova"}, "XYZ", true, "sw_KE", "ENU"},
        StartRow{"no_detection", {"picrova"}, "", false, "de_DE", "ENU"}));

TEST_F(LanguageManagerTest, TheLngSwitchReadsTheLanguageFiles)
{
  // The caption differs from the built-in "&OK", so the text alone tells which source was read.
  WriteUnit("general", {{"*slngDefOkCap", {{ENU, "&OK from the file"}}}});
  Start({"picrova", "-lng"});
  EXPECT_TRUE(LanguageEditingMode());
  EXPECT_FALSE(LanguageResourceFallback());
  EXPECT_EQ(slngDefOkCap, "&OK from the file");
  // Without the switch the built-in unit serves.
  TearDown();
  // The folder is set again and still holds general.lng with its other caption. Getting "&OK"
  // below therefore shows that the file is passed over without the switch, not that it is absent.
  SetUp();
  Start();
  EXPECT_FALSE(LanguageEditingMode());
  EXPECT_EQ(slngDefOkCap, "&OK");
}

TEST_F(LanguageManagerTest, StartingTranslatesTheCommonTexts)
{
  UseLanguageFiles();
  WriteGeneral();
  // Called directly rather than through Start, which passes false for the third argument.
  FManager->EnableMultiLanguage("Picrova", false, true, {"picrova", "-setlng:DEU"});
  EXPECT_EQ(slngDefOkCap, "&OK (de)");
  EXPECT_EQ(slngDefCancelCap, "&Abbrechen");
  // Texts the unit lacks keep their English; no warning for the general unit.
  EXPECT_EQ(slngDefYes, "Yes");
  EXPECT_TRUE(FSink.Messages().empty());
  EXPECT_EQ(FManager->UnitTranslation("").Vars().size(),
            CommonTexts().size() + FminfoTexts().size());
  EXPECT_EQ(FManager->UnitTranslation("general").Vars().front().ID, "*slngDefAboutCap");
}

// The start reads the general unit on the worker with the window's own,
// each once, while the main thread serves its events.
TEST_F(LanguageManagerTest, StartingReadsTheGeneralUnitWithTheOthersOffTheMainThread)
{
  UseLanguageFiles();
  WriteGeneral();
  WriteDemo();
  (void)FManager->UnitTranslation("fmdemo");
  // Filled on the worker and read here only after Start has returned, so it needs no lock of its
  // own.
  std::vector<QString> loadedUnits;
  bool offMainThread = true;
  // The replacement takes over the whole loading step. It still has to call LoadUnit and hand back
  // its result, or the unit would stay without items.
  FManager->SetUnitLoader([&](TLanguage& unit, const QString& id) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
      offMainThread = false;
    loadedUnits.push_back(id);
    return unit.LoadUnit(id);
  });
  Start({"picrova", "-setlng:DEU"});
  EXPECT_TRUE(offMainThread);
  // The demo unit is in the list because its translate list was requested before the start; the
  // start loads the units already known to the manager, not just the general one.
  EXPECT_EQ(loadedUnits, (std::vector<QString>{"fmdemo", "general"}));
  EXPECT_EQ(slngDefOkCap, "&OK (de)");
  auto form = MakeForm();
  FManager->TranslateComponent(form.get(), "fmdemo");
  EXPECT_EQ(Text(*form, "BtnOk"), "Vorführung OK");
  EXPECT_EQ(loadedUnits.size(), 2u) << "a unit read twice";
}

// Country variants share an id, as de_AT gives DEU and en_GB gives ENU. Serbian and Chinese need
// more than the language: the script separates SRL from SRB, and the territory separates CHT from
// CHS.
TEST(FindDefaultLangIDTest, TheLocalesLanguageWhenItIsValid)
{
  TLanguagesManager manager;
  manager.SetValidLanguages(LanguageIdList());
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("de_AT")), DEU);
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("en_GB")), ENU);
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("sr_Latn_RS")), "SRL");
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("sr_Cyrl_RS")), "SRB");
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("zh_TW")), "CHT");
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("zh_CN")), "CHS");
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("sw_KE")), "");
  // A valid list of language names is matched by the locale's names.
  manager.SetValidLanguageList("Deutsch,Italian");
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("de_DE")), "Deutsch");
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("it_IT")), "Italian");
  // German is known as a language but not in the valid list, so the answer is empty and the choice
  // is left to the caller.
  manager.SetValidLanguageList("ENU,FRA");
  EXPECT_EQ(manager.FindDefaultLangID(QLocale("de_DE")), "");
}

// The candidates follow the valid list in order of rank: switch, stored language, detected
// language. The result uses the list's spelling, so "fra" comes back as FRA, and with no valid
// languages even three equal candidates give ENU.
TEST(ChooseStartLanguageTest, InvalidSourcesFallThrough)
{
  const QStringList valid{ENU, DEU, FRA};
  EXPECT_EQ(ChooseStartLanguage(valid, "fra", "DEU", ""), FRA);
  EXPECT_EQ(ChooseStartLanguage(valid, "XYZ", "", DEU), DEU);
  EXPECT_EQ(ChooseStartLanguage(valid, "", "XYZ", ""), ENU);
  EXPECT_EQ(ChooseStartLanguage({}, "DEU", "DEU", "DEU"), ENU);
}

// ---- translating forms

TEST_F(LanguageManagerTest, AFormTakesItsUnitAfterTheGeneralOne)
{
  UseLanguageFiles();
  WriteGeneral();
  WriteDemo();
  Start({"picrova", "-setlng:DEU"});
  QString demoText = "Hello";
  TTranslateList& demo = FManager->UnitTranslation("fmdemo");
  demo.RegVar("*slngDemoText", demoText);
  // Variable names are compared without regard to case, so the second registration adds no entry.
  demo.RegVar("*SLNGDEMOTEXT", demoText);
  EXPECT_EQ(demo.Vars().size(), 1u);

  auto form = MakeForm();
  int callbacks = 0;
  TLanguage* unit = FManager->TranslateComponent(form.get(), "fmdemo", [&](TLanguage& applied) {
    EXPECT_EQ(applied.LngFileID(), "fmdemo");
    ++callbacks;
  });
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(demoText, "Hallo");
  EXPECT_EQ(form->windowTitle(), "Vorführung");
  // The unit's own item wins over the general one applied before it; the
  // general unit's reference reaches the other button.
  EXPECT_EQ(Text(*form, "BtnOk"), "Vorführung OK");
  EXPECT_EQ(Text(*form, "BtnCancel"), "&Abbrechen");
  // Applying a unit marks the items that reached a property. That mark is the only trace of an
  // item that found no target, since no message is sent.
  EXPECT_TRUE(unit->FindItem("BtnOk.Caption")->Used());
  EXPECT_FALSE(unit->FindItem("GrpMissing.Caption")->Used());
  EXPECT_FALSE(unit->FindItem("BtnOk.NoSuchProperty")->Used());
  // Paths that lead nowhere say nothing.
  EXPECT_TRUE(FSink.Messages().empty());
  // Only the active language's captions were loaded.
  EXPECT_FALSE(unit->FindItem("BtnOk.Caption")->Captions().Contains(ENU));
}

TEST_F(LanguageManagerTest, AFormWithoutAUnitOfItsOwnTakesTheGeneralOne)
{
  UseLanguageFiles();
  WriteGeneral();
  Start({"picrova", "-setlng:DEU"});
  auto form = MakeForm();
  ASSERT_NE(FManager->TranslateComponent(form.get()), nullptr);
  EXPECT_EQ(Text(*form, "BtnOk"), "Allgemein OK");
  // Without a unit id the root is entered in the general unit's own list, so later switches reach
  // it there.
  EXPECT_EQ(FManager->UnitTranslation("general").Comps().size(), 1u);
}

TEST_F(LanguageManagerTest, AMissingUnitRaisesWithItsID)
{
  UseLanguageFiles();
  WriteGeneral();
  Start();
  auto form = MakeForm();
  try {
    FManager->TranslateComponent(form.get(), "fmnothing");
    FAIL() << "no error";
  } catch (const ELanguageError& error) {
    EXPECT_STREQ(error.what(), "Language unit fmnothing not found!");
  }
}

TEST_F(LanguageManagerTest, NothingHappensWhileTheLanguageSystemIsOff)
{
  // The manager was created but not started. A unit that does not exist raises no error in this
  // state, because nothing is loaded yet.
  auto form = MakeForm();
  EXPECT_EQ(FManager->TranslateComponent(form.get(), "fmnothing"), nullptr);
  EXPECT_EQ(FManager->GeneralLanguage(), nullptr);
  FManager->TranslateTo(DEU);
  EXPECT_EQ(FManager->ActiveLng(), "");
  EXPECT_EQ(Text(*form, "BtnOk"), "ok");
  // The root waits for the language system.
  EXPECT_EQ(FManager->UnitTranslation("fmnothing").Comps().size(), 1u);
}

// ---- switching

TEST_F(LanguageManagerTest, SwitchingReloadsOnAWorkerWhileTheWindowPaints)
{
  UseLanguageFiles();
  WriteGeneral();
  WriteDemo();
  Start({"picrova", "-setlng:DEU"});
  auto form = MakeForm();
  FManager->TranslateComponent(form.get(), "fmdemo");
  ASSERT_EQ(Text(*form, "BtnOk"), "Vorführung OK");

  // A window that counts its paints; each load waits until it was painted
  // again, which happens only while the main thread serves its events.
  struct TPainted : QWidget {
    // Atomic because the main thread counts while the loader reads the value on the worker.
    std::atomic<int> paints{0};
    void paintEvent(QPaintEvent*) override
    {
      QPainter(this).fillRect(rect(), Qt::white);
      ++paints;
    }
  } window;
  window.show();
  QApplication::processEvents();
  std::vector<QString> loadedUnits;
  std::atomic<bool> offMainThread{true};
  FManager->SetUnitLoader([&](TLanguage& unit, const QString& id) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
      offMainThread = false;
    const int before = window.paints;
    // Widgets may only be touched on the main thread, so the repaint request is queued to the
    // window's thread. It runs only if that thread is processing events during the load.
    QMetaObject::invokeMethod(&window, [&window] { window.update(); }, Qt::QueuedConnection);
    QElapsedTimer waited;
    waited.start();
    // The limit of 30 seconds turns a blocked main thread into a failed expectation instead of a
    // test that hangs.
    while (window.paints == before && waited.elapsed() < 30000)
      QThread::msleep(5);
    EXPECT_GT(window.paints, before) << id.toStdString();
    loadedUnits.push_back(id);
    return unit.LoadUnit(id);
  });
  FManager->TranslateTo(ENU);
  EXPECT_TRUE(offMainThread);
  EXPECT_EQ(loadedUnits, (std::vector<QString>{"fmdemo", "general"}));
  EXPECT_EQ(FManager->ActiveLng(), ENU);
  EXPECT_EQ(Text(*form, "BtnOk"), "Demo OK");
  EXPECT_EQ(Text(*form, "BtnCancel"), "&Cancel");
  EXPECT_EQ(slngDefOkCap, "&OK");
}

TEST_F(LanguageManagerTest, TheSameLanguageInAnotherCaseReloadsNothingButReapplies)
{
  UseLanguageFiles();
  WriteGeneral();
  WriteDemo();
  Start({"picrova", "-setlng:DEU"});
  auto form = MakeForm();
  FManager->TranslateComponent(form.get(), "fmdemo");
  int loads = 0;
  FManager->SetUnitLoader([&](TLanguage& unit, const QString& id) {
    ++loads;
    return unit.LoadUnit(id);
  });
  // Both texts are spoiled by hand, so finding the German captions again proves that they were
  // applied anew and not merely left alone.
  form->findChild<QPushButton*>("BtnOk")->setText("touched");
  slngDefOkCap = "touched";
  // "deu" equals the active DEU when case is ignored, so the loaded units are kept and just
  // applied again.
  FManager->TranslateTo("deu");
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(Text(*form, "BtnOk"), "Vorführung OK");
  EXPECT_EQ(slngDefOkCap, "&OK (de)");
  FManager->Retranslate();
  EXPECT_EQ(loads, 0);
}

TEST_F(LanguageManagerTest, ADestroyedFormLeavesAndTheLastOneFreesItsUnit)
{
  UseLanguageFiles();
  WriteGeneral();
  WriteDemo();
  Start({"picrova", "-setlng:DEU"});
  QString demoText;
  // This reference is used throughout the test: the list itself survives when its last form goes,
  // and only the loaded unit is released.
  TTranslateList& demo = FManager->UnitTranslation("fmdemo");
  demo.RegVar("*slngDemoText", demoText);
  auto first = MakeForm();
  auto second = MakeForm();
  FManager->TranslateComponent(first.get(), "fmdemo");
  FManager->TranslateComponents({second.get()}, "fmdemo");
  ASSERT_EQ(demo.Comps().size(), 2u);

  // Deleting the form is enough to take it off the list; no call to the manager is needed. With
  // one form left, the unit stays loaded.
  first.reset();
  EXPECT_EQ(demo.Comps().size(), 1u);
  EXPECT_NE(demo.LoadedLang(), nullptr);
  second.reset();
  EXPECT_TRUE(demo.Comps().empty());
  EXPECT_EQ(demo.LoadedLang(), nullptr);

  // The variable stays registered and follows the next switch.
  EXPECT_EQ(demo.Vars().size(), 1u);
  // The unit was freed together with the last form, so the switch has to load it again for the
  // sake of the registered variable alone.
  FManager->TranslateTo(ENU);
  EXPECT_EQ(demoText, "Hello");
  FManager->TranslateTo(DEU);
  EXPECT_EQ(demoText, "Hallo");
}

TEST_F(LanguageManagerTest, ALanguageWithoutCaptionsShowsTheEnglishOnes)
{
  UseLanguageFiles();
  WriteGeneral();
  WriteDemo();
  Start();
  auto form = MakeForm();
  FManager->TranslateComponent(form.get(), "fmdemo");
  // The demo unit has no French at all and the general unit has it only for OK. The fallback works
  // item by item, so "&OK (fr)" stands next to the English "&Cancel".
  FManager->TranslateTo(FRA);
  EXPECT_EQ(form->windowTitle(), "Demo");
  EXPECT_EQ(Text(*form, "BtnOk"), "Demo OK");
  EXPECT_EQ(slngDefOkCap, "&OK (fr)");
  EXPECT_EQ(slngDefCancelCap, "&Cancel");
}

TEST_F(LanguageManagerTest, ARootRegisteredTwiceIsAppliedOnce)
{
  UseLanguageFiles();
  WriteGeneral();
  WriteDemo();
  Start();
  auto form = MakeForm();
  int first = 0;
  int second = 0;
  FManager->TranslateComponent(form.get(), "fmdemo", [&](TLanguage&) { ++first; });
  // The second registration replaces the callback of the first. The first is therefore called
  // once, on registration, and the second twice: on registration and on the switch to DEU.
  FManager->TranslateComponent(form.get(), "fmdemo", [&](TLanguage&) { ++second; });
  EXPECT_EQ(FManager->UnitTranslation("fmdemo").Comps().size(), 1u);
  FManager->TranslateTo(DEU);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

// ---- valid languages and language editing

TEST_F(LanguageManagerTest, ValidLanguagesIgnoreDuplicatesAndReorderTheUnits)
{
  UseLanguageFiles("ENU,DEU");
  WriteGeneral();
  Start();
  // Blanks around an id are dropped and "fra" counts as a repeat of FRA. Three languages remain,
  // which puts DEU at index 2.
  FManager->SetValidLanguageList("FRA, ENU,fra,DEU");
  EXPECT_EQ(FManager->GetValidLanguages(), (QStringList{FRA, ENU, DEU}));
  EXPECT_EQ(FManager->ValidIndex("deu"), 2);
  EXPECT_EQ(FManager->ValidIndex("XYZ"), -1);
  // The file was read as ENU, DEU, FRA; units that are already loaded follow the new order without
  // being read again.
  EXPECT_EQ(FManager->GeneralLanguage()->Languages(), (QStringList{FRA, ENU, DEU}));
  FManager->AddValidLanguage("deu");
  FManager->AddValidLanguage("ITA");
  EXPECT_EQ(FManager->ValidLanguageList(), "FRA,ENU,DEU,ITA");
  EXPECT_EQ(FManager->ValidLanguagesDisplayCount(), 4);
  EXPECT_EQ(FManager->GetLanguagesDisplayArray(false).at(1), GetLanguageDisplayName(ENU, false));

  // An empty valid list offers the general unit's languages.
  FManager->SetValidLanguages({});
  EXPECT_EQ(FManager->GetValidLanguages(), FManager->GeneralLanguage()->Languages());
  // The index counts within the list that GetValidLanguages gives, here the one taken from the
  // general unit.
  FManager->SetActiveLanguageIdx(0);
  EXPECT_EQ(FManager->ActiveLng(), FManager->GeneralLanguage()->Languages().at(0));
}

TEST_F(LanguageManagerTest, ChangeLanguageIDMovesCaptionsAndRewritesTheOptions)
{
  UseLanguageFiles();
  WriteGeneral();
  WriteDemo();
  Start();
  // Loaded by the test itself and not held in one of the manager's translate lists. The id change
  // below reaches it all the same, so a living unit can change under its owner.
  auto unit = std::make_unique<TLanguage>("edited");
  ASSERT_TRUE(unit->LoadFromFile(FFiles.filePath("fmdemo.lng")));
  FManager->ChangeLanguageID("deu", "GER");
  EXPECT_EQ(unit->Languages(), (QStringList{ENU, "GER", FRA}));
  EXPECT_EQ(unit->FindItem("BtnOk.Caption")->GetCaption("GER", false), "Vorführung OK");
  EXPECT_FALSE(unit->FindItem("BtnOk.Caption")->Captions().Contains(DEU));
  EXPECT_EQ(FManager->GetValidLanguages(), (QStringList{ENU, "GER", FRA}));
  // Reads the options file again, with false asking for the editing list, to show that the new id
  // was written out and not just kept in memory.
  EXPECT_EQ(ReadLanguageOptionsList(false), (QStringList{ENU, "GER", FRA}));
}

// ---- the language dialog

TEST_F(LanguageManagerTest, TheDialogSwitchesToTheChosenLanguage)
{
  UseLanguageFiles();
  WriteGeneral();
  Start();
  QStringList choices;
  // Has to be set up before the dialog opens, since ChooseLanguageDlg does not return until the
  // dialog is closed.
  dialogdriver::WhenModal([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), ApplicationTitle());
    const auto radios = dialog->findChildren<QRadioButton*>();
    for (QRadioButton* radio : radios)
      choices.append(radio->text());
    ASSERT_EQ(radios.size(), 3);
    EXPECT_TRUE(radios.at(0)->isChecked());
    radios.at(1)->setChecked(true);
    dialogdriver::ClickButton(dialog, "OK");
  });
  EXPECT_TRUE(FManager->ChooseLanguageDlg());
  EXPECT_EQ(choices, FManager->GetLanguagesDisplayArray(false));
  EXPECT_EQ(FManager->ActiveLng(), DEU);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  dialogdriver::WhenModal([&](QWidget* dialog) {
    const auto radios = dialog->findChildren<QRadioButton*>();
    EXPECT_TRUE(radios.at(1)->isChecked());
    radios.at(2)->setChecked(true);
    // The dialog now runs in German, so its cancel button carries the general unit's "&Abbrechen".
    // Cancelling drops the newly chosen third language and leaves DEU active.
    dialogdriver::ClickButton(dialog, "Abbrechen");
  });
  EXPECT_FALSE(FManager->ChooseLanguageDlg());
  EXPECT_EQ(FManager->ActiveLng(), DEU);
}

}  // namespace
