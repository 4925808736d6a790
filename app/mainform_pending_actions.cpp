// The handlers of actions whose commands come with other changes: each
// slot here does nothing yet and goes when its command's own slot arrives.
#include "app/mainform.h"

// ---- the image and file actions
void TMainForm::ActFileCopyClick() {}
void TMainForm::ActFileDeleteClick() {}
void TMainForm::ActFileMoveClick() {}
void TMainForm::ActImgRotLeftExecute() {}
void TMainForm::ActImgRotRightExecute() {}
void TMainForm::ActImgRot180Execute() {}
void TMainForm::ActImgRotAutoExecute() {}
void TMainForm::ActFileRenameExecute() {}
void TMainForm::ActFileOpenExecute() {}
void TMainForm::ActEditCopyExecute() {}
void TMainForm::ActEditPasteExecute() {}
void TMainForm::ActWPCenterExecute() {}
void TMainForm::ActWPTileExecute() {}
void TMainForm::ActWPStretchExecute() {}
void TMainForm::ActWPClearExecute() {}
void TMainForm::ActFileSaveAsExecute() {}
void TMainForm::ActImgFlipHorzExecute() {}
void TMainForm::ActImgFlipVertExecute() {}
void TMainForm::ActImgResampleExecute() {}
void TMainForm::ActEditEditExecute() {}
void TMainForm::ActImgExifInfoExecute() {}
void TMainForm::ActFileDeleteNoRecycleExecute() {}
void TMainForm::ActFileNewFolderExecute() {}
void TMainForm::ActImgDownSizeExecute() {}

// ---- the printing and tool actions
void TMainForm::ActFilePrintImgNoPrevExecute() {}
void TMainForm::ActFilePrintCardsExecute() {}
void TMainForm::ActFilePrintThumbExecute() {}
void TMainForm::ActFilePrintImageExecute() {}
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

// ---- the music actions
void TMainForm::ActFileMP3ExcelExportExecute() {}
void TMainForm::ActFileMP3ExcelAllExecute() {}
void TMainForm::ActFileMP3ExcelListExecute() {}
void TMainForm::ActFileMP3ExcelPlayListExecute() {}
void TMainForm::ActMP3FindExecute() {}
void TMainForm::ActFileSyncBMPExecute() {}
