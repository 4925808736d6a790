// The folder-sound lookup over any "picrova.ini": whatever the file says, the
// result is nothing, a missing full path, or an existing file given as a
// full path.
#include "app/logic/folder_sound.h"
#include "fuzz/fuzz_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  static QTemporaryDir folder;
  static const bool prepared = [] {
    QFile sound(QDir(folder.path()).filePath("song.mp3"));
    return sound.open(QIODevice::WriteOnly) && sound.write("ID3") == 3;
  }();
  if (!prepared)
    std::abort();
  TIniFile ini;
  ini.LoadFromBytes(bytes);
  const TFolderSound sound = FolderSoundFromIni(ini, folder.path());
  if (!sound.FileName.isEmpty() && !sound.Missing.isEmpty())
    std::abort();
  if (!sound.FileName.isEmpty() &&
      (!QDir::isAbsolutePath(sound.FileName) || !QFileInfo(sound.FileName).isFile()))
    std::abort();
  if (!sound.Missing.isEmpty() && !QDir::isAbsolutePath(sound.Missing))
    std::abort();
}
