#pragma once
// What the launcher reads from its "tollwick.ini": the program to start with
// its parameters and the captions of the two buttons, each with its default.
#include "core/ini_file.h"

#include <QString>

inline constexpr char kLauncherIni[] = "tollwick.ini";
inline constexpr char kLauncherSection[] = "tollwick";
inline constexpr char kLauncherTitleImage[] = "tollwick.jpg";

inline constexpr char kDefaultPicrovaPath[] = "picrova";
inline constexpr char kDefaultBtnStart[] = "&Start Picrova";
inline constexpr char kDefaultBtnClose[] = "&Close";

struct TLauncherSettings {
  QString PicrovaPath;    // as written, a "\" read as "/"
  QString PicrovaParams;  // as written: quotes group an argument
  QString BtnStart;
  QString BtnClose;
};

TLauncherSettings ReadLauncherSettings(const TIniFile& AIni);

// The program's full path: a relative path counts from AFolder, the
// launcher's own folder.
QString ResolvePicrovaPath(const QString& APicrovaPath, const QString& AFolder);
