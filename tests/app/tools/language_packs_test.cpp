// The program's dialogs and forms with a language active, as every start
// after the first-run setup has one: each finds its language unit among the
// built-in ones, and opening it shows no message but those its own rules
// name (a missing printer or scanner).
#include "app/tools/batch_rename_dialog.h"
#include "app/tools/card_layouts_dialog.h"
#include "app/tools/down_size_dialog.h"
#include "app/tools/duplicates_dialog.h"
#include "app/tools/exif_date_wizard.h"
#include "app/tools/first_run_setup.h"
#include "app/tools/folder_browser.h"
#include "app/tools/options_dialog.h"
#include "app/tools/resample_dialog.h"
#include "app/tools/rotate_wizard.h"
#include "app/tools/scan_acquire.h"
#include "app/tools/scan_target_dialog.h"
#include "app/tools/screen_capture.h"
#include "app/tools/tool_actions.h"
#include "app/ui/full_screen_form.h"
#include "core/controls/about_box.h"
#include "core/language/common_texts.h"
#include "core/language/component_translator.h"
#include "core/controls/input_dialogs.h"
#include "core/language/language_manager.h"
#include "core/language/language_options.h"
#include "core/language/language_unit.h"
#include "core/message_sink.h"
#include "core/controls/wait_form.h"
#include "imaging/ui/exif_window.h"
#include "imaging/ui/options_image_dialog.h"
#include "music/ui/mp3_finder.h"
#include "music/ui/mp3_tag_editor.h"
#include "music/ui/music_explorer.h"
#include "music/ui/player_panel.h"
#include "printing/print_preview_form.h"
#include "printing/printer_backend.h"
#include "printing/text_lister_window.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/tools/tool_fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const QString kEnglish = QStringLiteral("ENU");

// What the printer's and the scanner's own rules say when there is none.
const std::set<QString> kPrinterMessages = {
    QStringLiteral("Invalid Printer. No Printer defined or network resource not accessible."),
    QStringLiteral("Printer page size mismatch."),
};
const std::set<QString> kScannerMessages = {QString::fromLatin1(kNoScannerText),
                                            QString::fromLatin1(kNoSaneText)};

struct TFormRow {
  const char* name;
  // Makes the window; a parent given is the window it belongs to.
  std::function<std::unique_ptr<QWidget>(QWidget* owner)> make;
  std::set<QString> allowed;
};

void PrintTo(const TFormRow& row, std::ostream* os)
{
  *os << row.name;
}

template <class T>
std::function<std::unique_ptr<QWidget>(QWidget*)> Make()
{
  return [](QWidget* owner) { return std::make_unique<T>(owner); };
}

// The language system as the program sets it up at start-up, English
// chosen: a manager of its own, so that every unit is loaded afresh.
class EnglishForms : public ::testing::TestWithParam<TFormRow> {
protected:
  void SetUp() override
  {
    toolfix::EnsureFormats();
    ResetLanguageOptions();
    FManager = std::make_unique<TLanguagesManager>();
    FManager->EnableMultiLanguage(QStringLiteral("Picrova"), false, false,
                                  {QStringLiteral("picrova"), QStringLiteral("-setlng:ENU")});
    ASSERT_TRUE(LanguageOptionsLoaded());
    ASSERT_EQ(FManager->ActiveLng(), kEnglish);
    FSavedFolderDialog = ScanTargetFolderDialog();
    // The scanner's folder question on its first show is a dialog of its own.
    ScanTargetFolderDialog() = [](const QString&, const QString&, const QString&, QString&) {
      return false;
    };
  }
  void TearDown() override
  {
    ScanTargetFolderDialog() = FSavedFolderDialog;
    FManager.reset();
    ResetLanguageOptions();
    RestoreEnglishTexts();
  }

  TPrivateStore FStore;
  TPrivateData FData;
  TRecordingMessageSink FSink;
  TScopedMessageSink FScoped{&FSink};
  std::unique_ptr<TLanguagesManager> FManager;
  TSelectFolderFunc FSavedFolderDialog;
};

TEST_P(EnglishForms, OpenWithTheirUnitsAndNoMessage)
{
  QWidget owner;
  std::unique_ptr<QWidget> form = GetParam().make(&owner);
  ASSERT_NE(form, nullptr);
  // A modal window other than the form (a message box beside the seam, a
  // question) is noted and closed, so that it can neither pass unseen nor
  // hold the test.
  QStringList otherWindows;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != form.get()) {
      otherWindows << modal->windowTitle();
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
    }
  });
  guard.start(20);
  form->show();
  for (int i = 0; i < 5; ++i)
    QApplication::processEvents();
  form->close();
  QApplication::processEvents();
  guard.stop();

  EXPECT_TRUE(otherWindows.isEmpty()) << otherWindows.join(" | ").toStdString();
  for (const TMessageRequest& message : FSink.Messages()) {
    EXPECT_FALSE(message.msg.startsWith(QStringLiteral("Language resource")))
        << message.msg.toStdString();
    EXPECT_TRUE(GetParam().allowed.count(message.msg)) << message.msg.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Program, EnglishForms,
    ::testing::Values(
        TFormRow{"BatchRename", Make<TfmBatchRename>(), {}},
        TFormRow{"CardLayouts", Make<TfmCardLayouts>(), {}},
        TFormRow{"DownSize", Make<TfmDownSize>(), {}},
        TFormRow{"Duplicates", Make<TfmDuplicates>(), {}},
        TFormRow{"ExifDateWizard", Make<TfmExifDateWizard>(), {}},
        TFormRow{"FirstRunSetup", Make<TfmPVSetup>(), {}},
        TFormRow{"BrowseForFolder", Make<TfmBrowseForFolder>(), {}},
        TFormRow{"Preferences", Make<TfmOptions>(), {}},
        TFormRow{"ResampleImage", Make<TfmResampleImage>(), {}},
        TFormRow{"RotationWizard", Make<TfmRotWizard>(), {}},
        TFormRow{"ScanTarget", Make<TfmScanner>(), kScannerMessages},
        TFormRow{"ScreenCapture", Make<TfmScreenCapture>(), {}},
        TFormRow{"FullScreen", Make<TfmFullScreen>(), {}},
        TFormRow{"ProgramInformation", Make<TfmInfo2>(), {}},
        // Closing it is its Cancel, which asks first.
        TFormRow{"Wait", Make<TfmWait>(), {slngDefConfirmCancel}},
        TFormRow{"Input",
                 [](QWidget* owner) {
                   return std::make_unique<TGenericInputForm>(owner, QStringLiteral("Rename"),
                                                              QStringLiteral("New name:"),
                                                              QStringLiteral("a.jpg"), nullptr);
                 },
                 {}},
        TFormRow{"ExifInformation", Make<TfmExifInfo>(), {}},
        TFormRow{"ImageFormatOptions", Make<TfmOptionsImage>(), {}},
        TFormRow{"PrintPreview",
                 [](QWidget* owner) -> std::unique_ptr<QWidget> {
                   static TFakePrinterBackend printer;
                   return std::make_unique<TfmPrintPreview>(printer, owner);
                 },
                 kPrinterMessages},
        TFormRow{"TextLister", Make<TFmTextLister>(), kPrinterMessages},
        TFormRow{"FindMP3", Make<TfmFindMP3>(), {}},
        TFormRow{"MP3TagEditor", Make<TfmMP3Editor>(), {}},
        TFormRow{"MusicExplorer", Make<TPnMP3Explorer>(), {}},
        TFormRow{"Player", Make<TPnPlayerMP3>(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The card layouts register no texts: their pack holds the captions of
// their window, as the window has them in English.
TEST(LanguagePacks, TheCardLayoutsPackHoldsItsWindowsCaptions)
{
  TPrivateStore store;
  TfmCardLayouts cards;
  TLanguage unit;
  ASSERT_TRUE(unit.LoadUnit(QStringLiteral("fmcards")));
  ASSERT_GT(unit.ItemCount(), 0);
  for (int i = 0; i < unit.ItemCount(); ++i) {
    TLangItem* item = unit.Item(i);
    bool changed = true;
    EXPECT_TRUE(ApplyTranslationItem(&cards, item->Name(), item->ReferenceCaption(), &changed))
        << item->Name().toStdString();
    EXPECT_FALSE(changed) << item->Name().toStdString() << " is the window's own text";
  }
}

}  // namespace
