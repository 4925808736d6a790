#pragma once
// The sound a folder asks for when it is listed: "FileNameMP3" (else
// "FileNameMid") of "SoundSetup" in the folder's "picrova.ini". The folder
// is whatever the user opened, so its file is outside input: the name is
// resolved against the folder (the process's current directory is shared
// with the workers and never changed), each "\" in it separates folders,
// and only an existing local regular file is accepted; anything else, a URL
// included, is a file not found.
#include "core/ini_file.h"

#include <QString>

inline constexpr char kFolderSoundIni[] = "picrova.ini";
// Larger settings files are not read: a sound name needs a few lines.
inline constexpr qint64 kMaxFolderSoundIniBytes = 1 << 20;

struct TFolderSound {
  QString FileName;  // the sound to play, a full path; empty for none
  QString Missing;   // the full path asked for but not found; empty when none
};

// The name read from the settings, resolved against AFolder.
TFolderSound FolderSoundFromIni(const TIniFile& AIni, const QString& AFolder);
// Reads AFolder's "picrova.ini" when it is a regular file of a sane size.
TFolderSound FindFolderSound(const QString& AFolder);

// What PlayFolderSound needs of the window.
class TFolderSoundHost {
public:
  virtual ~TFolderSoundHost() = default;
  virtual void Repaint() = 0;
  // The check dialog; true when closed with the check box checked.
  virtual bool ShowCheckMessage(const QString& ACaption, const QString& AText,
                                const QString& ACheckText) = 0;
  virtual void PlaySoundFile(const QString& AFileName, bool AByFolder) = 0;
};

// At the end of every listing of a folder. AShowSoundErrors is the run's
// flag, turned off when the user checks "Do not show this message again".
void PlayFolderSound(const QString& AFolder, bool& AShowSoundErrors, TFolderSoundHost& AHost);
