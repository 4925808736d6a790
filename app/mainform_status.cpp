// The main window's status bar: the note a listing leaves.
#include "app/mainform.h"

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

void TMainForm::ClearStatusMessage()
{
  const qint64 left = FListingNoteEnd.remainingTime();
  if (FListingNote.isEmpty() || left <= 0) {
    StatusBarImg->clearMessage();
    return;
  }
  StatusBarImg->showMessage(FListingNote, int(left));
}
