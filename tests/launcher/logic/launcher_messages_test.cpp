// The launcher's messages stand in front of its window, which stays on top
// of the others: on top themselves, over the window once it shows, and
// brought forward with it by a second start.
#include "launcher/logic/launcher_messages.h"

#include "core/controls/message_dlg.h"
#include "launcher/logic/launcher_form.h"
#include "tests/launcher/logic/launcher_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using launcherfix::TLauncherFolder;

TEST(LauncherMessages, ABoxStaysOnTopAndOnceTheWindowShowsStandsOverIt)
{
  TLauncherFolder folder;
  folder.WriteTitlePicture();
  folder.WriteIni("[tollwick]\n");
  TMainFormTollw form(folder.Path());

  // Before the window shows (its making may report): on top, alone.
  QMessageBox early;
  PlaceLauncherMessage(early, &form);
  EXPECT_TRUE(early.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(early.parentWidget(), nullptr);

  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* later = new QMessageBox;
  PlaceLauncherMessage(*later, &form);
  EXPECT_TRUE(later->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(later->parentWidget(), &form);
  EXPECT_TRUE(later->isWindow());
  later->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(later));
  ASSERT_NE(later->windowHandle(), nullptr);
  EXPECT_EQ(later->windowHandle()->transientParent(), form.windowHandle());
  delete later;
}

TEST(LauncherMessages, ASecondStartBringsTheWindowAndItsOpenMessageForward)
{
  TLauncherFolder folder;
  folder.WriteTitlePicture();
  folder.WriteIni("[tollwick]\n");
  TLauncherMessageSink sink;
  const TScopedMessageSink sinkInUse(&sink);
  TMainFormTollw form(folder.Path());
  sink.SetWindow(&form);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.showMinimized();

  bool inFront = false;
  bool overWindow = false;
  QTimer::singleShot(0, [&] {
    QPointer<QWidget> box = QApplication::activeModalWidget();
    if (!box)
      return;
    overWindow = box->parentWidget() == &form &&
                 box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // Another window took the focus meanwhile; the second start's request.
    form.RestoreAndBringToFront();
    inFront = QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }, 30000) &&
              !form.isMinimized();
    if (box)
      box->close();
  });
  ShowMessageDlg(QStringLiteral("Couldn't start"), mtError, mbOK, 0);
  EXPECT_TRUE(overWindow);
  EXPECT_TRUE(inFront);
}

}  // namespace
