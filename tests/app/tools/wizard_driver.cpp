/*
 * Operates modal dialogs from timers while the test itself is blocked inside them. DriveSteps and
 * WhenShown queue a poll and return at once, so they have to be called before the dialog opens;
 * its event loop then runs the poll, which queues itself again until there is something to act on.
 * Polls stop when their test is over or the time is up.
 */
#include "tests/app/tools/wizard_driver.h"

#include "app/tools/wizard_frame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace wizarddriver {

namespace {

constexpr int kPollMs = 5;
// Counted in poll intervals, not by the clock: 30000 / 5 makes 6000 polls.
constexpr int kGiveUpMs = 30000;

// Closing the dialog lets the blocked test go on, so a failure does not hang the run.
void GiveUp(const char* what)
{
  ADD_FAILURE() << what;
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
    dialog->done(QDialog::Rejected);
}

// Whether the test that queued a poll still runs: a poll left over from a
// failed test never acts in the next one.
bool SameTest(const ::testing::TestInfo* AQueuedBy)
{
  return ::testing::UnitTest::GetInstance()->current_test_info() == AQueuedBy;
}

struct TScript {
  // Taken when the script is made, so it names the test that queued it.
  const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<TStepAction> Actions;
  std::size_t Next = 0;
  int LastStep = 0;
};

void PollSteps(std::shared_ptr<TScript> script, int waited)
{
  if (script->Next >= script->Actions.size() || !SameTest(script->Test))
    return;
  auto* wizard = qobject_cast<TfmMSISetupSeq*>(QApplication::activeModalWidget());
  // A changed step count keeps one step from being acted on twice over several polls.
  if (wizard && wizard->StepRunning() && wizard->StepCount() != script->LastStep) {
    script->LastStep = wizard->StepCount();
    // Next is advanced before the action runs. Setting waited to 0 afterwards gives each step its
    // full time.
    script->Actions[script->Next++](*wizard);
    waited = 0;
  } else if (waited >= kGiveUpMs) {
    GiveUp("the wizard did not wait for the next step");
    return;
  }
  // The captured pointer keeps the script alive between polls.
  QTimer::singleShot(kPollMs, [=] { PollSteps(script, waited + kPollMs); });
}

void PollShown(std::shared_ptr<std::function<void(QDialog&)>> action, const ::testing::TestInfo* test,
               int waited)
{
  if (!SameTest(test))
    return;
  // The action runs for one dialog only, as no new poll follows it.
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
    (*action)(*dialog);
    return;
  }
  if (waited >= kGiveUpMs) {
    GiveUp("no dialog was shown");
    return;
  }
  QTimer::singleShot(kPollMs, [=] { PollShown(action, test, waited + kPollMs); });
}

}  // namespace

void DriveSteps(std::vector<TStepAction> AActions)
{
  auto script = std::make_shared<TScript>();
  script->Actions = std::move(AActions);
  QTimer::singleShot(0, [=] { PollSteps(script, 0); });
}

void WhenShown(std::function<void(QDialog& ADialog)> AAction)
{
  auto action = std::make_shared<std::function<void(QDialog&)>>(std::move(AAction));
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  QTimer::singleShot(0, [action, test] { PollShown(action, test, 0); });
}

void Click(QAbstractButton* AButton)
{
  ASSERT_TRUE(AButton->isVisible()) << AButton->objectName().toStdString();
  // Check boxes and radio buttons take a click on their mark and text
  // only, which need not reach the middle of a wide button.
  const bool marked = qobject_cast<QCheckBox*>(AButton) || qobject_cast<QRadioButton*>(AButton);
  QTest::mouseClick(AButton, Qt::LeftButton, {},
                    marked ? QPoint(6, AButton->height() / 2) : AButton->rect().center());
}

}  // namespace wizarddriver
