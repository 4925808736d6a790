// The handlers of actions whose commands come with other changes: each
// slot here does nothing yet and goes when its command's own slot arrives.
#include "app/mainform.h"

// ---- capture, scanning and the date wizard
void TMainForm::ActImgAutoDateExifExecute() {}
