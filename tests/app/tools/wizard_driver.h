#pragma once
// Drives the wizard windows from inside their own modal loops: actions
// queued before Execute run once the window is up or waits in a step.
#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QDialog;
class TfmMSISetupSeq;

namespace wizarddriver {

using TStepAction = std::function<void(TfmMSISetupSeq& AWizard)>;

// Runs each action once the modal wizard waits in its next step. Gives up
// after a few seconds: fails the test and closes the wizard, so that a
// broken sequence cannot hang the suite.
void DriveSteps(std::vector<TStepAction> AActions);

// Runs the action once the next modal dialog is shown.
void WhenShown(std::function<void(QDialog& ADialog)> AAction);

// A click with the mouse on a shown button.
void Click(QAbstractButton* AButton);

}  // namespace wizarddriver
