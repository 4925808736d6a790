#include "app/logic/folder_sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

// Regular files only: a FIFO or a device under that name would block the
// open or feed the reader without end.
bool IsRegularFile(const QString& APath)
{
  if (APath.isEmpty())
    return false;
  std::error_code error;
  const std::filesystem::path path(QFile::encodeName(APath).toStdString());
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

TFolderSound FolderSoundFromIni(const TIniFile& AIni, const QString& AFolder)
{
  const QString section = QStringLiteral("SoundSetup");
  QString name = AIni.ReadString(section, QStringLiteral("FileNameMP3"), QString());
  if (name.isEmpty())
    name = AIni.ReadString(section, QStringLiteral("FileNameMid"), QString());
  TFolderSound sound;
  if (name.isEmpty())
    return sound;
  // Folders set up on Windows separate their names with backslashes.
  name.replace(u'\\', u'/');
  // A NUL cannot be part of a path; the name would be cut where it stands.
  const QString path = QDir::cleanPath(QDir(AFolder).absoluteFilePath(name));
  if (!name.contains(QChar(0)) && IsRegularFile(path))
    sound.FileName = path;
  else
    sound.Missing = path;
  return sound;
}

TFolderSound FindFolderSound(const QString& AFolder)
{
  if (AFolder.isEmpty())
    return {};
  const QString iniName = QDir(AFolder).filePath(QLatin1String(kFolderSoundIni));
  if (!IsRegularFile(iniName) || QFileInfo(iniName).size() > kMaxFolderSoundIniBytes)
    return {};
  QFile file(iniName);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  TIniFile ini;
  ini.LoadFromBytes(file.read(kMaxFolderSoundIniBytes));
  return FolderSoundFromIni(ini, AFolder);
}

void PlayFolderSound(const QString& AFolder, bool& AShowSoundErrors, TFolderSoundHost& AHost)
{
  AHost.Repaint();
  const TFolderSound sound = FindFolderSound(AFolder);
  if (!sound.Missing.isEmpty() && AShowSoundErrors &&
      AHost.ShowCheckMessage(QStringLiteral("Sound interface error"),
                             QStringLiteral("Sound file not found: '%1'").arg(sound.Missing),
                             QStringLiteral("Do not show this message again")))
    AShowSoundErrors = false;
  if (!sound.FileName.isEmpty())
    AHost.PlaySoundFile(sound.FileName, true);
}
