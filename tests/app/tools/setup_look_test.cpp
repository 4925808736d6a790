// Pictures to look at: with PICROVA_SHOT_DIR set, the wizard frame, the
// installer frame and the four pages of the setup, the language page before
// and after switching to German (the later pages then in German), written
// there as PNG files. Run on a real display (xvfb-run with
// QT_QPA_PLATFORM=xcb) to see them as a person does.
#include "app/tools/first_run_setup.h"

#include "core/language/language_ids.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/tools/setup_languages.h"
#include "tests/app/tools/wizard_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using wizarddriver::Click;

void Shoot(QWidget& AWindow, const QString& AName)
{
  // Let the window manager map it and the last paint arrive.
  QTest::qWait(150);
  const QString path = qEnvironmentVariable("PICROVA_SHOT_DIR") + "/" + AName + ".png";
  EXPECT_TRUE(AWindow.grab().save(path)) << path.toStdString();
}

TEST(SetupLook, WritesTheFramesAndThePages)
{
  if (qEnvironmentVariableIsEmpty("PICROVA_SHOT_DIR"))
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("PICROVA_SHOT_DIR")));
  TPrivateStore store;
  TPrivateData data;
  TPrivateHome home;
  TSetupLanguages languages;

  {
    TfmW2KWizard wizard;
    wizard.LbTitle()->setText("A wizard of its own");
    wizard.LbHeader()->setText("With Info and Help at the left and a text in the line");
    wizard.SetLineText("Engraved text");
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    Shoot(wizard, "wizard_frame");
  }
  {
    TfmMSISetup wizard;
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    Shoot(wizard, "installer_frame");
  }

  wizarddriver::DriveSteps({
      [](TfmMSISetupSeq& wizard) {
        Shoot(wizard, "setup_1_language");
        const QList<QRadioButton*> radios = wizard.Client()->findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), 2);
        Click(radios[1]);
        Shoot(wizard, "setup_1_language_deu");
        Click(wizard.BtnNext());
      },
      [](TfmMSISetupSeq& wizard) {
        Shoot(wizard, "setup_2_layout");
        auto& frame = *dynamic_cast<TfmPVSetupLayout&>(*wizard.Client()).Frame();
        Click(frame.Rad0);
        QTest::mouseClick(frame.PageControl->currentWidget()->findChild<QLabel*>("setupLayout0A"),
                          Qt::LeftButton, {}, QPoint(10, 10));
        Shoot(wizard, "setup_2_layout_default");
        Click(frame.Rad2);
        Shoot(wizard, "setup_2_layout_music");
        Click(wizard.BtnNext());
      },
      [](TfmMSISetupSeq& wizard) {
        Shoot(wizard, "setup_3_file_types");
        Click(wizard.BtnNext());
      },
      [](TfmMSISetupSeq& wizard) {
        Shoot(wizard, "setup_4_shortcuts");
        Click(wizard.BtnCancel());
      },
  });
  EXPECT_FALSE(RunFirstRunSetup());

  // All the program's languages on the page, in German.
  QStringList all;
  for (const QStringView id : kLanguageIds)
    all << id.toString();
  languages.Manager().SetValidLanguages(all);
  wizarddriver::DriveSteps({[](TfmMSISetupSeq& wizard) {
    Shoot(wizard, "setup_1_language_all");
    Click(wizard.BtnCancel());
  }});
  TfmPVSetup wizard;
  EXPECT_EQ(wizard.Execute([](TfmMSISetupSeq& w) {
    TfmPVSetupLanguage::ExecuteLanguageSelect(dynamic_cast<TfmPVSetup&>(w));
  }), usCancel);
}

}  // namespace
