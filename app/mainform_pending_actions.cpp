// The handlers of actions whose commands come with other changes: each
// slot here does nothing yet and goes when its command's own slot arrives.
#include "app/mainform.h"

// ---- the printing and tool actions
void TMainForm::ActHelpOverviewExecute() {}
void TMainForm::ActHelpAboutExecute() {}
void TMainForm::ActHelpSoundExecute() {}
void TMainForm::ActToolsDuplicatesExecute() {}
void TMainForm::ActScreenshotExecute() {}
void TMainForm::ActHelpUpdateExecute() {}
void TMainForm::ActHelpContactExecute() {}
void TMainForm::ActTwainSourceExecute() {}
void TMainForm::ActTwainAcquireExecute() {}
void TMainForm::ActFileClearMRUExecute() {}
void TMainForm::ActHelpSetupExecute() {}
void TMainForm::ActFileSendtoExecute() {}
void TMainForm::ActImgAutoDateExifExecute() {}
