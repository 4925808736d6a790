// The main window's status bar: the note a listing leaves.
#include "app/mainform.h"

#include "app/ui/led.h"

#include <QLabel>
#include <QStatusBar>

void TMainForm::ShowListingNote(const QString& ANote)
{
  // Long enough to be read, then the panels are back; an image load that
  // follows the listing at once does not take it away before.
  constexpr int kListingNoteMs = 10000;
  FListingNote = ANote;
  FListingNoteEnd.setRemainingTime(ANote.isEmpty() ? 0 : kListingNoteMs);
  ClearStatusMessage();
}

// The status bar hides its panels under a message only until something
// shows them again, and the panels' texts change while a long note stands:
// so they are shown here, and only while no message is.
void TMainForm::ShowStatusPanels()
{
  if (!StatusBarImg || !FBusyLed)
    return;
  const bool uncovered = StatusBarImg->currentMessage().isEmpty();
  FBusyLed->setVisible(uncovered && FBusyLampShown);
  for (int i = 1; i < kImageStatusPanels; ++i)
    if (FImgPanels[i])
      FImgPanels[i]->setVisible(uncovered && (i == 1 || !FImgPanels[i]->text().isEmpty()));
}

void TMainForm::ClearStatusMessage()
{
  const qint64 left = FListingNoteEnd.remainingTime();
  if (FListingNote.isEmpty() || left <= 0) {
    StatusBarImg->clearMessage();
    return;
  }
  StatusBarImg->showMessage(FListingNote, int(left));
}
