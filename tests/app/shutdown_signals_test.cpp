// The end of a session inside one process: a signal raised here ends what
// waits for the user as its Cancel would, then closes the window once it is
// ready, as the program's main window is closed.
#include "app/shutdown_signals.h"

#include "app/tools/wizard_frame.h"
#include "core/controls/message_dlg.h"
#include "core/controls/wait_form.h"
#include "tests/platform/signal_dispositions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;

// Runs `action` from the event loop (inside whatever nested loop runs then)
// once `ready` holds. Should it never hold, the test fails and the modal
// windows are rejected, so that a broken case cannot hang the suite.
void WhenReady(std::function<bool()> ready, std::function<void()> action)
{
  auto* poll = new QTimer(qApp);
  poll->setInterval(5);
  const QDeadlineTimer deadline(kWaitMs);
  QObject::connect(poll, &QTimer::timeout, poll, [=] {
    if (ready()) {
      poll->deleteLater();
      poll->stop();
      action();
    } else if (deadline.hasExpired()) {
      poll->deleteLater();
      poll->stop();
      ADD_FAILURE() << "the state to act in never came";
      while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->done(QDialog::Rejected);
    }
  });
  poll->start();
}

// Ends every loop still running once the bound has passed, and fails the
// test: a loop that the code under test does not end cannot hang the suite.
class TLoopGuard {
public:
  TLoopGuard()
  {
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [] {
      ADD_FAILURE() << "the loop did not end";
      for (int left = 10; left > 0 && QApplication::activePopupWidget(); --left)
        QApplication::activePopupWidget()->close();
      for (int left = 10; left > 0 && QApplication::activeModalWidget(); --left) {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
          dialog->done(QDialog::Rejected);
      }
    });
    FTimer.start(2 * kWaitMs);
  }

private:
  QTimer FTimer;
};

bool ModalUp(const QWidget* widget)
{
  return widget && widget->isVisible() && QApplication::activeModalWidget() == widget;
}

// What the caller of each kind of loop sees when the loop is ended from
// outside while it waits.
struct TLoopCase {
  const char* name;
  std::function<std::string()> run;
  std::string seen;
};

void PrintTo(const TLoopCase& c, std::ostream* os)
{
  *os << c.name;
}

std::string PlainDialog()
{
  QDialog dialog;
  WhenReady([&] { return ModalUp(&dialog); }, [] { CancelModalLoops(); });
  return dialog.exec() == QDialog::Rejected ? "rejected" : "accepted";
}

std::string Question()
{
  WhenReady([] { return QApplication::activeModalWidget() != nullptr; },
            [] { CancelModalLoops(); });
  const int answer = ShowMessageDlg(QStringLiteral("Delete the file?"), mtConfirmation,
                                    mbYes | mbNo, 0);
  return answer == mrYes ? "yes" : answer == mrNo ? "no" : "cancel";
}

std::string WizardStep()
{
  TfmMSISetupSeq wizard;
  TW2KUserSelection step = usNext;
  WhenReady([&] { return wizard.StepRunning(); }, [] { CancelModalLoops(); });
  wizard.Execute([&](TfmMSISetupSeq& w) { step = w.ExecuteStep(); });
  return step == usCancel ? "cancel" : "went on";
}

std::string PopupMenu()
{
  QMenu menu;
  menu.addAction(QStringLiteral("Open"));
  WhenReady([&] { return QApplication::activePopupWidget() == &menu; },
            [] { CancelModalLoops(); });
  return menu.exec(QPoint(10, 10)) ? "chosen" : "closed";
}

// The user has pressed the wait window's Cancel and its abort question is
// open when the session ends.
std::string AbortQuestionOfAWait()
{
  TfmWait wait;
  wait.Show(QStringLiteral("Copying"), QStringLiteral("Copying files"));
  WhenReady([&] { return wait.InDialog() && QApplication::activeModalWidget() != &wait; },
            [] { CancelModalLoops(); });
  wait.CancelButton()->click();
  const bool leftOver = QApplication::activeModalWidget() != &wait;
  return std::string(wait.Cancelled() ? "cancelled" : "goes on") +
         (leftOver ? ", a window left" : "");
}

class CancelModalLoopsCase : public ::testing::TestWithParam<TLoopCase> {};

TEST_P(CancelModalLoopsCase, EndsTheLoopAsItsCancel)
{
  const TLoopGuard guard;
  EXPECT_EQ(GetParam().run(), GetParam().seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Loops, CancelModalLoopsCase,
                         ::testing::Values(TLoopCase{"PlainDialog", PlainDialog, "rejected"},
                                           TLoopCase{"Question", Question, "cancel"},
                                           TLoopCase{"WizardStep", WizardStep, "cancel"},
                                           TLoopCase{"PopupMenu", PopupMenu, "closed"},
                                           TLoopCase{"AbortQuestionOfAWait",
                                                     AbortQuestionOfAWait, "cancelled"}),
                         [](const ::testing::TestParamInfo<TLoopCase>& info) {
                           return std::string(info.param.name);
                         });

// A wait window has no loop of its own: its caller polls Cancelled().
struct TWaitCase {
  const char* name;
  bool cancelEnabled;
  bool kept;
  bool cancelled;
};

void PrintTo(const TWaitCase& c, std::ostream* os)
{
  *os << c.name;
}

class CancelModalLoopsWait : public ::testing::TestWithParam<TWaitCase> {};

TEST_P(CancelModalLoopsWait, CancelsOnlyWhatItsCancelWould)
{
  const TWaitCase& c = GetParam();
  TfmWait wait;
  wait.Show(QStringLiteral("Working"), QStringLiteral("Working"));
  if (!c.cancelEnabled)
    wait.DisableCancel();
  if (c.kept)
    KeepThroughSessionEnd(wait);
  // It is still up either way: the close waits for its caller to end it.
  EXPECT_TRUE(CancelModalLoops());
  EXPECT_EQ(wait.Cancelled(), c.cancelled);
  // No abort question was asked.
  EXPECT_EQ(QApplication::activeModalWidget(), &wait);
  wait.Close();
  EXPECT_FALSE(CancelModalLoops());
}

INSTANTIATE_TEST_SUITE_P(Waits, CancelModalLoopsWait,
                         ::testing::Values(TWaitCase{"CancelEnabled", true, false, true},
                                           TWaitCase{"CancelDisabled", false, false, false},
                                           TWaitCase{"KeptThroughTheEnd", true, true, false}),
                         [](const ::testing::TestParamInfo<TWaitCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- the close

// As the main window, its close sets the state its close has begun.
class TWindow : public QWidget {
public:
  int Closes = 0;
  bool Closing = false;

protected:
  void closeEvent(QCloseEvent* event) override
  {
    ++Closes;
    Closing = true;
    event->accept();
  }
};

// The window's side of the close, shown and given to a session's end; each
// question is counted, so that a test can wait until the session's end has
// looked at it again.
struct TWindowState {
  TWindow Window;
  bool Ready = true;
  int Looked = 0;

  TSessionWindow Session()
  {
    return {&Window,
            [this] {
              ++Looked;
              return Ready;
            },
            [this] {
              ++Looked;
              return Window.Closing;
            }};
  }
  void ShowTo(TSessionEnd& end)
  {
    Window.show();
    end.Attach(Session());
  }
  // Waits until the session's end has looked at the window `times` more.
  bool LookedAgain(int times)
  {
    const int target = Looked + times;
    return QTest::qWaitFor([&] { return Looked >= target; }, kWaitMs);
  }
  bool Closed()
  {
    return QTest::qWaitFor([&] { return Window.Closes > 0; }, kWaitMs);
  }
};

TEST(SessionEnd, SignalClosesTheReadyWindowOnce)
{
  for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sigabbrev_np(number));
    const testsig::TEndSignalsAtStart defaults;
    TWindowState state;
    TSessionEnd end;
    state.ShowTo(end);
    ASSERT_EQ(raise(number), 0);
    ASSERT_TRUE(state.Closed());
    EXPECT_TRUE(end.Begun());
    // The window repeats a refused close itself; the session's end does not.
    ASSERT_TRUE(state.LookedAgain(2));
    EXPECT_EQ(state.Window.Closes, 1);
  }
}

// How the program was started: with SIGHUP ignored (nohup), SIGINT ignored
// (a shell's background job), or neither. The ignored signal stays ignored
// for the program's whole life; the first one taken closes the window.
struct TStartCase {
  const char* name;
  int ignoredAtStart;  // 0: none
  std::vector<int> sent;
};

void PrintTo(const TStartCase& c, std::ostream* os)
{
  *os << c.name;
}

class SessionEndStart : public ::testing::TestWithParam<TStartCase> {};

TEST_P(SessionEndStart, TheIgnoredSignalLeavesTheWindowToTheOthers)
{
  const TStartCase& c = GetParam();
  const testsig::TEndSignalsAtStart start(c.ignoredAtStart);
  TWindowState state;
  {
    TSessionEnd end;
    // Were the ignored one taken, the next signal would end this process.
    for (const int number : testsig::kEndSignals)
      ASSERT_EQ(testsig::HandlerOf(number) == SIG_IGN, number == c.ignoredAtStart)
          << sigabbrev_np(number);
    state.ShowTo(end);
    for (const int number : c.sent)
      ASSERT_EQ(raise(number), 0);
    ASSERT_TRUE(state.Closed());
    EXPECT_TRUE(end.Begun());
    ASSERT_TRUE(state.LookedAgain(2));
    EXPECT_EQ(state.Window.Closes, 1);
    end.Detach();
  }
  if (c.ignoredAtStart != 0) {
    EXPECT_EQ(testsig::HandlerOf(c.ignoredAtStart), SIG_IGN);
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, SessionEndStart,
                         ::testing::Values(TStartCase{"HupIgnoredAtStart", SIGHUP, {SIGHUP, SIGTERM}},
                                           TStartCase{"IntIgnoredAtStart", SIGINT, {SIGINT, SIGHUP}},
                                           TStartCase{"NeitherIgnored", 0, {SIGHUP}}),
                         [](const ::testing::TestParamInfo<TStartCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(SessionEnd, DialogEndsBeforeTheClose)
{
  const TLoopGuard guard;
  const testsig::TEndSignalsAtStart defaults;
  TWindowState state;
  TSessionEnd end;
  state.ShowTo(end);
  QDialog dialog(&state.Window);
  int closesWhileUp = -1;
  WhenReady([&] { return ModalUp(&dialog); }, [] { raise(SIGTERM); });
  QObject::connect(&dialog, &QDialog::finished, [&] { closesWhileUp = state.Window.Closes; });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(closesWhileUp, 0);
  ASSERT_TRUE(state.Closed());
}

// Neither a start-up or a listing under way nor a close the user began (the
// window repeats that one itself) is closed over; a window that was not
// ready is closed once it is.
TEST(SessionEnd, CloseWaitsForTheWindow)
{
  struct TCase {
    const char* name;
    bool ready;
    bool closing;
  };
  for (const TCase& c : {TCase{"not ready", false, false}, TCase{"closing", true, true}}) {
    SCOPED_TRACE(c.name);
    const testsig::TEndSignalsAtStart defaults;
    TWindowState state;
    state.Ready = c.ready;
    state.Window.Closing = c.closing;
    TSessionEnd end;
    state.ShowTo(end);
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(state.LookedAgain(4));
    EXPECT_EQ(state.Window.Closes, 0);
    if (!c.ready) {
      state.Ready = true;
      ASSERT_TRUE(state.Closed());
    }
  }
}

// The first-start wizard runs while the window is being built: the signal
// ends it there, and the close follows once the window is given.
TEST(SessionEnd, SignalBeforeTheWindowEndsItsDialogsThenClosesIt)
{
  const TLoopGuard guard;
  const testsig::TEndSignalsAtStart defaults;
  TSessionEnd end;
  TfmMSISetupSeq wizard;
  TW2KUserSelection step = usNext;
  WhenReady([&] { return wizard.StepRunning(); }, [] { raise(SIGTERM); });
  wizard.Execute([&](TfmMSISetupSeq& w) { step = w.ExecuteStep(); });
  EXPECT_EQ(step, usCancel);
  EXPECT_TRUE(end.Begun());

  TWindowState state;
  state.ShowTo(end);
  ASSERT_TRUE(state.Closed());
}

}  // namespace
