// Pictures to look at: with PICROVA_SHOT_DIR set, the preferences dialog's
// five pages, its file type question, the warning before an external
// program, and the folder browser while its tree fills and after, written
// there as PNG files. Run on a real display (xvfb-run with
// QT_QPA_PLATFORM=xcb) to see them as a person does.
#include "app/logic/main_texts.h"
#include "app/tools/folder_browser.h"
#include "app/tools/options_dialog.h"

#include "core/controls/message_dlg.h"
#include "core/controls/wait_form.h"
#include "imaging/thumbs/folder_scan.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/tools/setup_languages.h"
#include "tests/app/tools/wizard_driver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes pictures of the preferences dialog, its questions and the folder browser for a person to
// judge, and checks little beyond that they could be made and saved. One test sets up the
// settings, languages and file filter that the windows read, then goes through them one after
// another. Windows shown without blocking are photographed directly; the external program warning
// blocks, so its picture is taken from a callback registered beforehand.
void Shoot(QWidget& AWindow, const QString& AName)
{
  // Let the window manager map it and the last paint arrive.
  QTest::qWait(150);
  const QString path = qEnvironmentVariable("PICROVA_SHOT_DIR") + "/" + AName + ".png";
  EXPECT_TRUE(AWindow.grab().save(path)) << path.toStdString();
}

TEST(PreferencesLook, WritesThePagesTheQuestionsAndTheBrowser)
{
  // Skipped unless the folder is named, so an ordinary test run writes no pictures.
  if (qEnvironmentVariableIsEmpty("PICROVA_SHOT_DIR"))
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("PICROVA_SHOT_DIR")));
  TPrivateStore store;
  TPrivateData data;
  TSetupLanguages languages;
  SetGraphicFilterSource([] {
    return QStringLiteral("All|*.bmp;*.gif;*.jpg;*.png;*.tif"
                          "|Windows Bitmap (*.bmp)|*.bmp|CompuServe GIF (*.gif)|*.gif"
                          "|JPEG Image (*.jpg)|*.jpg|Portable Network Graphics (*.png)|*.png"
                          "|Tagged Image File Format (*.tif)|*.tif");
  });

  // Registered before the form is made, so that the file type page has a registered type to show
  // among the others.
  ASSERT_TRUE(TDesktopAssociations().RegisterExtension(".png"));
  {
    TPicrovaOptions options;
    options.HideCursor = options.DeleteConfirm = options.SlideShowFullScreen = true;
    options.SlideShowAutoRestart = options.ThumbsSave = options.ThumbsHide = true;
    options.PrnFileInfo = {true, true, false};
    options.MP3CrossFadeMS = 5000;
    options.SlideShowDelayMS = 3000;
    options.ThumbNailSize = 100;
    options.ThumbNailPrnSize = 360;
    options.ThumbNailPrnOffset = 20;
    options.BkColorWindow = 8421504;
    options.CropFactor = 5.0f;
    options.ImageEditor = "/usr/bin/gimp";
    TfmOptions form;
    form.Prepare(options);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // One name for each tab page, in tab order; a new page needs a name here, since the loop runs
    // to the page count. Page 0 gives preferences_1_general.png.
    const char* names[] = {"general", "display", "more", "thumbnails", "associations"};
    for (int page = 0; page < form.PageControl->count(); ++page) {
      form.PageControl->setCurrentIndex(page);
      Shoot(form, QString("preferences_%1_%2").arg(page + 1).arg(names[page]));
    }
  }
  {
    // Built directly instead of through the Register button, so it can be shown without blocking
    // and photographed here.
    std::unique_ptr<QMessageBox> question = CreateMessageDialog(
        {AssociationConfirmText({"png", "Portable Network Graphics", true}), mtConfirmation,
         mbYes | mbNo | mbCancel | mbYesToAll});
    question->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question.get()));
    Shoot(*question, "preferences_register_question");
  }
  wizarddriver::WhenShown([](QDialog& dialog) {
    Shoot(dialog, "external_program_warning");
    // Rejecting ends the blocking call below; without it the test would wait there.
    dialog.reject();
  });
  ConfirmExternalApp(false);

  QTemporaryDir tree;
  ASSERT_TRUE(tree.isValid());
  for (const char* folder : {"Pictures/2024/Summer holidays", "Pictures/2025", "Music"})
    ASSERT_TRUE(QDir(tree.path()).mkpath(folder));
  {
    TfmBrowseForFolder form;
    form.setWindowTitle("Browse for Folder");
    form.LbHeader->setText("Please select image folder:");
    form.CheckBox->setText(slngBrowseRecurse);
    // Set before show(), which starts filling the tree towards this folder.
    form.FInitialDir = tree.filePath("Pictures/2024/Summer holidays");
    form.show();
    // The fill's start alone: the listings of the model's thread wait.
    QCoreApplication::sendPostedEvents(&form, QEvent::MetaCall);
    ASSERT_NE(form.findChild<TBusyAnimation*>(), nullptr);
    const QString path = qEnvironmentVariable("PICROVA_SHOT_DIR") + "/folder_browser_filling.png";
    // Grabbed here and not through Shoot, whose 150 ms wait runs the event loop and would let the
    // tree go on filling.
    EXPECT_TRUE(form.grab().save(path));
    // Waits for the fill to finish, ten seconds at most, so that the second picture shows the
    // complete tree.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.Filling(); }, 10000));
    Shoot(form, "folder_browser_filled");
  }
  // The filter source is shared by the whole process and would otherwise stay set for later tests.
  SetGraphicFilterSource({});
}

}  // namespace
