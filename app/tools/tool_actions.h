#pragma once
// The main window's tool actions that run a tool window over the folder.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TBmpFileImageList;

// "EXIF Time Stamp Wizard...": the scan of the folder's files and the
// wizard, as a file operation (FileOperation is set meanwhile); the folder
// is relisted afterwards.
void ActImgAutoDateExifExecute(QWidget* AOwner, const QStringList& AFiles,
                               TBmpFileImageList* ABmpList, const QString& ACurrentFile,
                               bool& FileOperation, const std::function<void()>& FilesChanged);
