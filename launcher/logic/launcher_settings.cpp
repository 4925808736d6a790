#include "launcher/logic/launcher_settings.h"

#include <QDir>

TLauncherSettings ReadLauncherSettings(const TIniFile& AIni)
{
  const QString section = QLatin1String(kLauncherSection);
  const auto read = [&](const char* key, const char* fallback) {
    return AIni.ReadString(section, QLatin1String(key), QString::fromUtf8(fallback));
  };
  TLauncherSettings settings;
  // A launcher set up on Windows names the program with backslashes; the
  // parameters stay as written, they are the program's to read.
  settings.PicrovaPath = read("Picrova_Path", kDefaultPicrovaPath).replace(u'\\', u'/');
  settings.PicrovaParams = read("Picrova_Params", "");
  settings.BtnStart = read("BtnStart", kDefaultBtnStart);
  settings.BtnClose = read("BtnClose", kDefaultBtnClose);
  return settings;
}

QString ResolvePicrovaPath(const QString& APicrovaPath, const QString& AFolder)
{
  return QDir::cleanPath(QDir(AFolder).absoluteFilePath(APicrovaPath));
}
