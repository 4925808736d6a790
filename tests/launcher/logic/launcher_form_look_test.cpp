// Pictures to look at: with PICROVA_SHOT_DIR set, the launcher's window
// with the title picture the build puts beside the program, written there
// as PNG files: the window, the screen around it (no frame), and the two
// messages of a start that fails. Run on a
// real display (xvfb-run with QT_QPA_PLATFORM=xcb); there the window's
// state as the window system holds it (on top, no decorations) is read
// back with xprop where that is installed and written beside them.
#include "launcher/logic/launcher_form.h"

#include "core/controls/message_dlg.h"
#include "core/message_sink.h"
#include "tests/launcher/logic/launcher_fixture.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(LauncherFormLook, WritesTheWindowOnTheScreen)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));
  launcherfix::TLauncherFolder folder;
  const QString picture =
      QFileInfo(QStringLiteral(PICROVA_TOLLWICK_PROGRAM)).dir().filePath(QStringLiteral("tollwick.jpg"));
  ASSERT_TRUE(QFile::copy(picture, folder.In("tollwick.jpg"))) << picture.toStdString();
  folder.WriteIni("[tollwick]\nPicrova_Path=picrova\n");
  TRecordingMessageSink sink;
  const TScopedMessageSink sinkInUse(&sink);

  TMainFormTollw form(folder.Path());
  ASSERT_TRUE(form.TitleImageLoaded());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::qWait(300);
  ASSERT_TRUE(form.grab().save(target + "/launcher_window.png"));
  const QRect around = form.frameGeometry().adjusted(-30, -30, 30, 30);
  ASSERT_TRUE(form.screen()
                  ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                  .save(target + "/launcher_on_screen.png"));

  const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
  if (QGuiApplication::platformName() != QLatin1String("xcb") || xprop.isEmpty())
    return;
  QProcess query;
  query.start(xprop, {QStringLiteral("-id"), QString::number(form.winId())});
  ASSERT_TRUE(query.waitForFinished(10000));
  const QByteArray properties = query.readAllStandardOutput();
  testenv::WriteFile(target + "/launcher_xprop.txt", properties);
  EXPECT_TRUE(properties.contains("_NET_WM_STATE_ABOVE")) << properties.toStdString();
  // The Motif hints: their flags say the decorations field counts, and it
  // asks for none.
  const QRegularExpressionMatch hints =
      QRegularExpression(QStringLiteral("_MOTIF_WM_HINTS\\(_MOTIF_WM_HINTS\\) = (0x[0-9a-f]+), "
                                        "0x[0-9a-f]+, (0x[0-9a-f]+)"))
          .match(QString::fromLatin1(properties));
  ASSERT_TRUE(hints.hasMatch()) << properties.toStdString();
  EXPECT_TRUE(hints.captured(1).toUInt(nullptr, 16) & 0x2);
  EXPECT_EQ(hints.captured(2).toUInt(nullptr, 16), 0u);
}

TEST(LauncherFormLook, WritesTheMessagesOfAStartThatFails)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));
  launcherfix::TLauncherFolder folder;
  folder.WriteTitlePicture();
  folder.WriteIni("[tollwick]\nPicrova_Path=gone\\picrova\nPicrova_Params=-ss:5 \"My Photos\"\n");
  TRecordingMessageSink sink;
  const TScopedMessageSink sinkInUse(&sink);
  TMainFormTollw form(folder.Path());
  form.show();
  form.BtnStart->click();
  ASSERT_EQ(sink.Messages().size(), 2u);
  for (std::size_t i = 0; i < sink.Messages().size(); ++i) {
    const std::unique_ptr<QMessageBox> box = CreateMessageDialog(sink.Messages()[i]);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    ASSERT_TRUE(box->grab().save(target + QStringLiteral("/launcher_message_%1.png").arg(i + 1)));
  }
}

}  // namespace
