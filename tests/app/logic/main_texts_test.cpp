/*
 * Checks the table of the program's texts from three sides: against the variables it points to,
 * against the built-in "main" unit, and through a switch to a second language. Each table entry
 * ties an item name to a variable and its English text. RegVars hands the table to the language
 * manager, and TranslateTo then changes the variables from which the dialogs and questions take
 * their words. These variables outlive a single test, so the language fixture puts the English
 * back afterwards.
 */
#include "app/logic/main_texts.h"

#include "app/logic/file_actions.h"
#include "app/logic/full_screen.h"
#include "core/language/language_manager.h"
#include "core/language/language_options.h"
#include "core/language/language_unit.h"
#include "core/message_sink.h"
#include "core/controls/mru_folders.h"
#include "tests/app/logic/fake_full_screen_host.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

TEST(MainTexts, EachVariableOnceStartingWithItsEnglishText)
{
  std::set<QString> names;
  // Compares addresses, not texts: two items sharing one variable would overwrite each other's
  // translation.
  std::set<const QString*> variables;
  for (const TTextVariable& text : MainTexts()) {
    const QString name = text.itemName.toString();
    EXPECT_TRUE(name.startsWith(u"*slng")) << name.toStdString();
    // Lower case makes two names that differ only in case count as a duplicate.
    EXPECT_TRUE(names.insert(name.toLower()).second) << name.toStdString();
    // Stops the test here, since the variable is dereferenced below.
    ASSERT_NE(text.variable, nullptr) << name.toStdString();
    EXPECT_TRUE(variables.insert(text.variable).second) << name.toStdString();
    // The table's English and the variable's start may not drift apart: a
    // language without the item puts the table's text back.
    EXPECT_EQ(*text.variable, text.englishText.toString()) << name.toStdString();
  }
  // The program's own texts that others fill in with a value.
  EXPECT_EQ(SubstText(slngLoadingImage, "a.jpg"), "Loading a.jpg, please wait ...");
  // Five parts mean exactly four line breaks in the filter text.
  EXPECT_EQ(slngFileFilter.split(u'\n').size(), 5);
  // Values are passed as finished text, so the thousands separator in "1,024" is the caller's
  // work.
  EXPECT_EQ(FormatMainText(slngDupResults, {"2", "1,024"}),
            "2 identical file pairs have been found out of a 1,024 files.");
  EXPECT_EQ(FormatMainText(slngPrintJob, {"3"}),
            "Are you sure you want to start a print job with 3 pages?");
}

// The language file the program carries holds every registered text with
// the program's English, so that a translator sees each one.
TEST(MainTexts, TheBuiltInUnitHoldsEveryTextWithItsEnglish)
{
  TLanguage unit;
  ASSERT_TRUE(unit.LoadUnit(QStringLiteral("main")));
  for (const TTextVariable& text : MainTexts()) {
    const QString name = text.itemName.toString();
    TLangItem* item = unit.FindItem(name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    // The unit keeps its line breaks as carriage return and line feed.
    const auto lines = [](QString caption) {
      // The pair must be replaced first. Taking single carriage returns first would turn one
      // "\r\n" into two line feeds, and the captions would no longer match.
      return caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    };
    EXPECT_EQ(lines(item->GetCaption(QStringLiteral("ENU"))), lines(text.englishText.toString()))
        << name.toStdString();
  }
}

// A rename that records what its input dialog was asked with.
struct TRenameHost : TFileActionsHost {
  QString Caption, Prompt;
  QStringList GetSelectedFiles() override { return {}; }
  void StopSlideShow() override {}
  QWidget* OwnerWindow() override { return nullptr; }
  void TerminateThumbThreads() override {}
  void ShellChange() override {}
  // Returns false after noting the texts and leaves the name argument alone, so no new file name
  // comes back and the file asked about need not exist.
  bool InputQuery(const QString& ACaption, const QString& APrompt, QString&, int) override
  {
    Caption = ACaption;
    Prompt = APrompt;
    return false;
  }
  void ShowError(const QString&) override {}
  int PickItem(const QStringList&) override { return -1; }
  QString SelectFolder(const QString&, const QString&, const QString&) override { return {}; }
  void RefreshShellTree() override {}
  void RefreshTreeAfterNewFolder() override {}
  void EnsureImageLoaded() override {}
  const TBitmapRes* ViewBitmap() const override { return nullptr; }
  bool SetDesktopWallpaper(const QString&, int) override { return false; }
};

const QString kGerman = QStringLiteral("DEU");

// The program's own "main" unit with a second language made here.
class MainLanguage : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetLanguageOptions();
    FManager = std::make_unique<TLanguagesManager>();
    // Lays the German captions over the real unit while it is being loaded. Names the unit does
    // not know are skipped, and texts outside FGerman get no German caption here. The loader
    // captures the fixture, which therefore has to outlive the manager.
    FManager->SetUnitLoader([this](TLanguage& unit, const QString& id) {
      if (!unit.LoadUnit(id))
        return false;
      unit.AddLanguage(kGerman);
      for (const auto& [name, caption] : FGerman)
        if (TLangItem* item = unit.FindItem(name))
          item->SetCaption(kGerman, caption);
      return true;
    });
    ReadLanguageOptions(QStringLiteral("ENU,DEU"));
    FManager->SetValidLanguages({QStringLiteral("ENU"), kGerman});
    // Comes last, when loader and valid languages are already set, and ties the variables to the
    // unit that the loader has extended.
    FManager->UnitTranslation(QStringLiteral("main")).RegVars(MainTexts());
  }
  void TearDown() override
  {
    // The manager goes before the variables are rewritten. The rewrite is needed even though the
    // test ends in English, because a failed assertion can leave it halfway with German texts in
    // place.
    FManager.reset();
    ResetLanguageOptions();
    for (const TTextVariable& text : MainTexts())
      *text.variable = text.englishText.toString();
  }

  std::map<QString, QString> FGerman = {
      {"*slngRenameFile", "Datei umbenennen"},
      {"*slngEnterFileName", "Bitte neuen Dateinamen eingeben:"},
      {"*slngConfirmCancelMP3",
       "Orvane Picrova sammelt MP3-Dateien. Wollen Sie den Vorgang abbrechen?"},
  };
  std::unique_ptr<TLanguagesManager> FManager;
};

TEST_F(MainLanguage, ASecondLanguageSwitchesTheRenameDialogAndTheScanQuestion)
{
  TMainState state;
  TRenameHost host;
  TMRUFolders targets(nullptr, nullptr, QStringLiteral("TargetFolders"));
  TFileActions actions(state, host, targets);
  FakeFullScreenHost screen;
  // Makes the Escape key below raise the question about cancelling the scan.
  screen.musicScanning = true;
  TFullScreenControl control(state, screen);
  TRecordingMessageSink sink;
  const TScopedMessageSink scoped(&sink);
  // Reaches the translated texts by both routes: the rename dialog reports to the host, the scan
  // question to the message sink.
  const auto ask = [&] {
    actions.ActFileRenameExecute({QStringLiteral("/photos/a.jpg")});
    int esc = Qt::Key_Escape;
    control.FormKeyDown(esc, Qt::NoModifier);
  };

  // German comes first, so the English round proves that a switch back restores the texts and does
  // not just find them untouched.
  for (const QString& language : {kGerman, QStringLiteral("ENU")}) {
    sink.Clear();
    FManager->TranslateTo(language);
    ask();
    const bool german = language == kGerman;
    EXPECT_EQ(host.Caption, german ? FGerman["*slngRenameFile"] : "Rename file");
    EXPECT_EQ(host.Prompt, german ? FGerman["*slngEnterFileName"] : "Please enter new filename:");
    // The sink is cleared in each round, so exactly one message belongs to this language. The
    // check also guards the index below.
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].msg,
              german ? FGerman["*slngConfirmCancelMP3"]
                     : "Orvane Picrova is collecting MP3 files. Do you want to cancel this "
                       "operation?");
  }
}

}  // namespace
