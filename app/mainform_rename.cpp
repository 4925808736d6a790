// The files' rename from the main window. Until the image actions bring the
// one rename hub, this is its stand-in: one file gets the name dialog,
// several get the batch rename.
#include "mainform.h"

#include "app/tools/batch_rename_dialog.h"
#include "core/file_replace.h"
#include "core/message_dlg.h"

#include <QFileInfo>
#include <QInputDialog>

namespace {

// A new name for one file in its own folder; an existing name is reported
// and nothing is asked or replaced.
bool RenameOneFile(QWidget* AOwner, const QString& AFileName)
{
  const QFileInfo info(AFileName);
  bool ok = false;
  const QString name = QInputDialog::getText(AOwner, QStringLiteral("Rename"), QStringLiteral("New name:"),
                                             QLineEdit::Normal, info.fileName(), &ok)
                           .trimmed();
  if (!ok || name.isEmpty() || name == info.fileName())
    return false;
  // A new name, not a path: it stays in the file's folder.
  if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || name == QLatin1String(".") ||
      name == QLatin1String("..")) {
    ShowMessageDlg(QStringLiteral("Invalid file name: %1").arg(name), mtError, mbOK, 0);
    return false;
  }
  const QString target = info.absolutePath() + QLatin1Char('/') + name;
  QString error;
  if (!RenameNoReplace(AFileName, target, &error)) {
    ShowMessageDlg(QStringLiteral("Cannot rename \"%1\" to \"%2\": %3").arg(AFileName, target, error),
                   mtError, mbOK, 0);
    return false;
  }
  return true;
}

}  // namespace

bool TMainForm::RenameFile(const QStringList& AFiles)
{
  if (AFiles.isEmpty() || FState.FClosing)
    return false;
  bool done = false;
  {
    const TFlagGuard running(FState.FFileOperation);
    done = AFiles.size() > 1 ? TfmBatchRename::Execute(AFiles, this) : RenameOneFile(this, AFiles.first());
  }
  FilesChanged();
  return done;
}
