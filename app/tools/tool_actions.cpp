#include "app/tools/tool_actions.h"

#include "app/logic/mainstate.h"
#include "app/tools/exif_date_wizard.h"
#include "imaging/bmp_file_list.h"

#include <QFileInfo>

QString OverviewHelpTopic(bool musicPage)
{
  return QString::fromLatin1(musicPage ? kMusicHelpTopic : kOverviewHelpTopic);
}

std::vector<TDuplicateEntry> DuplicateEntries(const TBmpFileList& AList)
{
  std::vector<TDuplicateEntry> entries;
  entries.reserve(std::size_t(AList.Count()));
  for (int i = 0; i < AList.Count(); ++i)
    if (const PBmpFileEntry e = AList[i])
      entries.push_back({e->FileName, e->FileSize});
  return entries;
}

QString SendToMailBody(const QString& title)
{
  return QStringLiteral("The files have been attached to the message by ") + title;
}

QString ScanExtension(int formatIndex)
{
  switch (formatIndex) {
  case 1: return QStringLiteral(".jpg");
  case 2: return QStringLiteral(".png");
  default: return QStringLiteral(".bmp");
  }
}

QString ScanTargetName(const QString& AFolder, const QString& ACurrentFolder, const QDate& ADate,
                       int& ALastIndex, const QString& AExtension,
                       const std::function<bool(const QString&)>& AExists)
{
  // An empty folder would put the scan wherever the process happens to run.
  QString folder = AFolder.isEmpty() ? ACurrentFolder : AFolder;
  if (!folder.isEmpty() && !folder.endsWith(u'/'))
    folder += u'/';
  const QString stem = folder + ADate.toString(QStringLiteral("yyyy-MMdd_"));
  QString name;
  do {
    ++ALastIndex;
    name = stem + QStringLiteral("%1").arg(ALastIndex, 3, 10, QChar(u'0')) + AExtension;
  } while (AExists(name) && ALastIndex < 100000);
  return name;
}

void ActImgAutoDateExifExecute(QWidget* AOwner, const QStringList& AFiles,
                               TBmpFileImageList* ABmpList, const QString& ACurrentFile,
                               bool& FileOperation, const std::function<void()>& FilesChanged)
{
  {
    const TFlagGuard running(FileOperation);
    ExecuteExifDateWizard(AOwner, AFiles, ABmpList, ACurrentFile);
  }
  if (FilesChanged)
    FilesChanged();
}
