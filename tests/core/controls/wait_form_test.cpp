/*
 * Tests the waiting helpers and the modal window shown during a long operation. Clock, sleep and
 * message processing can be replaced, so timing is checked without real delays where possible. A
 * caller opens the window with Show, feeds it with ProgressStatus, polls TimeOut and Cancelled in
 * its own loop and ends with Close. Cancelling goes through a question, which a recording message
 * sink answers from a queue; the last test runs the real question dialog instead.
 */
#include "core/controls/wait_form.h"

#include <gtest/gtest.h>

#include "core/language/common_texts.h"
#include "core/message_sink.h"
#include "tests/core/dialog_driver.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

using dialogdriver::ClickButton;
using dialogdriver::WhenModal;

// ---- waits

TEST(WaitMilliseconds, StepsGrowToAtMost100Ms)
{
  // A start other than 0 exposes code that takes the tick count itself for the elapsed time.
  TManualTickClock clock(1000);
  std::vector<int> sleeps;
  std::vector<std::uint32_t> elapsedAtSleep;
  int processed = 0;
  TWaitServices services;
  services.clock = &clock;
  services.processMessages = [&] { ++processed; };
  // The fake sleep must move the clock, or the wait would never end. In the first rounds the step
  // is 0, and the extra millisecond alone brings time forward.
  services.sleep = [&](int ms) {
    sleeps.push_back(ms);
    elapsedAtSleep.push_back(clock.Now() - 1000);
    // Processing and the sleep itself take a millisecond beyond the step.
    clock.Advance(static_cast<std::uint32_t>(ms) + 1);
  };
  WaitMilliseconds(1000, true, services);

  EXPECT_GE(clock.Now() - 1000, 1000u);
  ASSERT_FALSE(sleeps.empty());
  EXPECT_EQ(sleeps.front(), 0);  // the first rounds only yield
  EXPECT_EQ(static_cast<int>(sleeps.size()), processed);
  EXPECT_EQ(*std::max_element(sleeps.begin(), sleeps.end()), 100);
  for (std::size_t i = 0; i < sleeps.size(); ++i) {
    const std::uint32_t elapsed = elapsedAtSleep[i];
    // Each step is a quarter of the time elapsed so far, cut to whole milliseconds and capped at
    // 100: after 3 ms it is 0, after 10 ms 2, after 399 ms 99 and from 400 ms on 100.
    EXPECT_EQ(sleeps[i], elapsed >= 400 ? 100 : static_cast<int>(elapsed / 4)) << i;
  }
  // It does not overshoot by more than one step.
  EXPECT_LE(clock.Now() - 1000, 1000u + 101u);
}

TEST(WaitMilliseconds, WithoutMessagesOneSleep)
{
  std::vector<int> sleeps;
  TWaitServices services;
  services.sleep = [&](int ms) { sleeps.push_back(ms); };
  services.processMessages = [] { ADD_FAILURE() << "no messages without processing"; };
  WaitMilliseconds(250, false, services);
  EXPECT_EQ(sleeps, std::vector<int>({250}));
}

TEST(WaitMilliseconds, RealWaitLastsAtLeastItsTime)
{
  QElapsedTimer measured;
  measured.start();
  WaitMilliseconds(60, true);
  // The wait counts whole millisecond ticks, as does the measurement, so the
  // two may start in different ticks: one tick short is still a full wait.
  EXPECT_GE(measured.elapsed(), 59);
}

TEST(TimeOutWithMessages, ProcessesMessagesOnlyBeforeTheTimeOut)
{
  TManualTickClock clock;
  TBdTimer timer(250, &clock);
  timer.SetTime(250);
  bool delivered = false;
  // A zero timer fires only when events are processed, so delivered tells whether the call did
  // that.
  QTimer::singleShot(0, [&] { delivered = true; });
  EXPECT_FALSE(TimeOutWithMessages(timer));
  EXPECT_TRUE(delivered);

  // Exactly 250 ms after SetTime(250) already counts as timed out.
  clock.Advance(250);
  delivered = false;
  QTimer::singleShot(0, [&] { delivered = true; });
  EXPECT_TRUE(TimeOutWithMessages(timer));
  EXPECT_FALSE(delivered);
  // The second timer is still pending and refers to the local variable delivered, so it is run
  // here, before that variable goes out of scope.
  QCoreApplication::processEvents();
}

// ---- the window

class WaitFormTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    main.setCentralWidget(&button);
    QObject::connect(&button, &QPushButton::clicked, [this] { ++mainClicks; });
    main.show();
    main.activateWindow();
    QApplication::processEvents();
  }
  // The caption of the Cancel button is a global text that a test here changes; restoring it keeps
  // later tests independent.
  void TearDown() override { RestoreEnglishTexts(); }

  // Through the window system, where a modal window blocks the others.
  void ClickMain()
  {
    const QPoint at = button.mapTo(&main, button.rect().center());
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }

  QMainWindow main;
  // Declared after main and so destroyed first. setCentralWidget makes main its owner, and main
  // would otherwise try to delete a member that was not created with new.
  QPushButton button{"Main"};
  int mainClicks = 0;
};

TEST_F(WaitFormTest, BlocksTheOtherWindowsUntilClose)
{
  TfmWait wait(&main);
  wait.Show("Copying", "/home/me/Pictures");
  QApplication::processEvents();
  EXPECT_TRUE(wait.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), &wait);
  // The click must be swallowed while the window is modal; the same click after Close counts,
  // which shows that ClickMain itself works.
  ClickMain();
  EXPECT_EQ(mainClicks, 0);

  wait.Close();
  QApplication::processEvents();
  EXPECT_FALSE(wait.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ClickMain();
  EXPECT_EQ(mainClicks, 1);
}

TEST_F(WaitFormTest, ShowStartsANewOperation)
{
  TRecordingMessageSink recorder;
  TScopedMessageSink guard(&recorder);
  slngDefCancelCap = "&Abbrechen";
  TfmWait wait;
  // These two calls leave the state of an earlier operation behind. Show must clear the cancelled
  // flag, enable the button again and take the caption now in force.
  wait.Cancel();
  wait.DisableCancel();
  wait.Show("Rotating", "Header & more");
  EXPECT_FALSE(wait.Cancelled());
  EXPECT_EQ(wait.windowTitle(), "Rotating");
  EXPECT_EQ(wait.HeaderLabel()->text(), "Header & more");
  // Plain text keeps a header that looks like markup from being rendered as rich text.
  EXPECT_EQ(wait.HeaderLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(wait.ProgressBar()->isHidden());
  EXPECT_TRUE(wait.StatusLabel()->text().isEmpty());
  EXPECT_EQ(wait.CancelButton()->text(), "&Abbrechen");
  EXPECT_TRUE(wait.CancelButton()->isEnabled());
  wait.Close();
}

TEST_F(WaitFormTest, MinusOneHidesTheBarButUpdatesTheTexts)
{
  TfmWait wait;
  wait.Show("Work", "");
  wait.ProgressStatus(40, "file 4 of 10", "Time left: 1 minute");
  EXPECT_FALSE(wait.ProgressBar()->isHidden());
  EXPECT_EQ(wait.ProgressBar()->value(), 40);
  wait.ProgressStatus(-1, "scanning", "Time left: 5 seconds");
  EXPECT_TRUE(wait.ProgressBar()->isHidden());
  EXPECT_EQ(wait.StatusLabel()->text(), "scanning");
  EXPECT_EQ(wait.TimeLeftLabel()->text(), "Time left: 5 seconds");
  wait.ProgressStatus(60, "file 6 of 10", "");
  EXPECT_FALSE(wait.ProgressBar()->isHidden());
  EXPECT_EQ(wait.ProgressBar()->value(), 60);
  wait.Close();
}

TEST_F(WaitFormTest, YesToTheAbortQuestionCancelsAndIsAskedOnce)
{
  TRecordingMessageSink recorder;
  TScopedMessageSink guard(&recorder);
  TfmWait wait;
  wait.Show("Work", "");
  recorder.QueueAnswer(mrNo);
  wait.CancelButton()->click();
  EXPECT_FALSE(wait.Cancelled());
  recorder.QueueAnswer(mrYes);
  wait.CancelButton()->click();
  EXPECT_TRUE(wait.Cancelled());
  // No answer is queued for this third click: once cancelled, the window asks no more, and the
  // count of questions stays at two.
  wait.CancelButton()->click();
  ASSERT_EQ(recorder.Messages().size(), 2u);
  const TMessageRequest& question = recorder.Messages()[0];
  EXPECT_EQ(question.msg, "Are you sure you want to abort current operation?");
  EXPECT_EQ(question.dlgType, mtConfirmation);
  EXPECT_EQ(question.buttons, mbYes | mbNo);
  EXPECT_EQ(question.helpCtx, 0);
  // Yes only sets the flag; the window stays up until the caller notices and calls Close.
  EXPECT_TRUE(wait.isVisible());
  wait.Close();
}

TEST_F(WaitFormTest, EscAndTheCloseBoxAskTooAndKeepTheWindow)
{
  TRecordingMessageSink recorder;
  TScopedMessageSink guard(&recorder);
  TfmWait wait;
  wait.Show("Work", "");
  recorder.QueueAnswer(mrNo);
  QTest::keyClick(&wait, Qt::Key_Escape);
  recorder.QueueAnswer(mrNo);
  // The lower case close is QWidget's own, the way of the close box: it asks and returns false
  // because the window refuses. The upper case Close below is the caller's way out and ends the
  // window without a question.
  EXPECT_FALSE(wait.close());
  EXPECT_TRUE(wait.isVisible());
  EXPECT_EQ(recorder.Messages().size(), 2u);
  EXPECT_FALSE(wait.Cancelled());
  wait.Close();
  EXPECT_FALSE(wait.isVisible());
  EXPECT_EQ(recorder.Messages().size(), 2u);
}

TEST_F(WaitFormTest, CloseOfAWindowNeverShownIsHarmless)
{
  TfmWait wait(&main);
  // Close without Show must leave no modal block behind, which the counted click on the main
  // window confirms.
  wait.Close();
  EXPECT_FALSE(wait.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ClickMain();
  EXPECT_EQ(mainClicks, 1);
}

TEST_F(WaitFormTest, TheCallersLoopRunsWhileTheWindowStaysResponsive)
{
  TManualTickClock clock;
  // Installed before the window is created, so that SetTime and TimeOut follow clock.Advance
  // instead of real time.
  TScopedTickClock useClock(clock);
  TRecordingMessageSink recorder;
  TScopedMessageSink guard(&recorder);
  TfmWait wait;
  wait.Show("Work", "");
  wait.SetTime(250);
  recorder.QueueAnswer(mrYes);
  // A click queued while the caller works is handled inside TimeOut.
  QTimer::singleShot(0, wait.CancelButton(), &QPushButton::click);
  int items = 0;
  // The limit of 1000 items ends the loop if the click is never handled, so the test fails instead
  // of hanging.
  while (!wait.Cancelled() && items < 1000) {
    ++items;
    // At 10 ms an item the 250 ms would be up at the 25th item; the queued click gets its turn in
    // an earlier TimeOut and ends the loop.
    clock.Advance(10);
    if (wait.TimeOut()) {
      wait.ProgressStatus(items / 10, "", "");
      wait.SetTime(250);
    }
  }
  EXPECT_TRUE(wait.Cancelled());
  EXPECT_LT(items, 1000);
  wait.Close();
}

TEST_F(WaitFormTest, ReleaseDuringTheQuestionClosesItWithoutCancelling)
{
  // The real dialog: the question runs its own loop inside the window's
  // Cancel handler, and the release arrives inside that loop.
  auto* wait = new TfmWait(&main);
  // Becomes null when the window is destroyed, which lets the test see when the release takes
  // effect.
  QPointer<TfmWait> alive(wait);
  wait->Show("Work", "");
  QString questionText;
  // The wait window is modal too, so it is passed as the exception; otherwise the action could run
  // on it before the question appears.
  WhenModal(
      [&](QWidget* question) {
        questionText = question->findChild<QLabel*>("qt_msgbox_label")
                           ? question->findChild<QLabel*>("qt_msgbox_label")->text()
                           : QString();
        // The release may only close the question and put off the deletion, because control still
        // has to return through the Cancel handler of this very window.
        wait->Release();
        // Should the release not close the question, fail instead of hanging.
        QTimer::singleShot(3000, question, [question] {
          ADD_FAILURE() << "the question stayed open";
          qobject_cast<QDialog*>(question)->reject();
        });
      },
      wait);
  wait->CancelButton()->click();
  ASSERT_FALSE(alive.isNull());  // still there: the release waited for the question
  EXPECT_FALSE(alive->Cancelled());
  EXPECT_FALSE(alive->InDialog());
  EXPECT_EQ(questionText, "Are you sure you want to abort current operation?");
  // Back in an event loop, as the program's main loop, the release is done.
  QEventLoop loop;
  QTimer::singleShot(200, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
