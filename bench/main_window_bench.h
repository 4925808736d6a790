#pragma once
// What a benchmark of the program's own main window needs around it: the
// home of a user who has finished the first start's set-up, and the
// program's arguments, for as long as the window lives.
#include "bench/bench_work.h"
#include "core/system/command_line.h"
#include "core/system/user_registry.h"
#include "picrova_config.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

#include <array>

// The program's own title and version while the window lives, as its
// main sets them: the settings are kept under the title, so that a window
// of the benchmark program reads and writes those of the program.
class TProgramTitle {
public:
  TProgramTitle()
      : FName(QCoreApplication::applicationName()), FVersion(QCoreApplication::applicationVersion())
  {
    QCoreApplication::setApplicationName(QStringLiteral(PICROVA_TITLE));
    QCoreApplication::setApplicationVersion(QStringLiteral(PICROVA_VERSION));
  }
  ~TProgramTitle()
  {
    QCoreApplication::setApplicationName(FName);
    QCoreApplication::setApplicationVersion(FVersion);
  }
  TProgramTitle(const TProgramTitle&) = delete;
  TProgramTitle& operator=(const TProgramTitle&) = delete;

private:
  QString FName;
  QString FVersion;
};

// HOME and the XDG folders while the window lives. The comparison scripts
// hand over a copy of the set-up profile (PICROVA_BENCH_HOME, laid out as
// the XDG defaults, its runtime folder beside it), so that the window runs
// as a user who has been through the set-up with its defaults; without one
// (the benchmark program run on its own) a private home in the work folder
// stands for a user who has started the program before, without the set-up.
class TPrivateHome {
public:
  TPrivateHome()
  {
    const QByteArray profile = qgetenv("PICROVA_BENCH_HOME");
    const QString home = profile.isEmpty()
                           ? BenchWorkFolder() + QStringLiteral("/mainwindow-home")
                           : QFile::decodeName(profile);
    const QString runtime =
      profile.isEmpty() ? home + QStringLiteral("/runtime") : home + QStringLiteral(".runtime");
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      FSaved[i] = qgetenv(kNames[i]);
      const QString path = i == 0 ? home
                           : i == kNames.size() - 1 ? runtime
                                                    : home + u'/' + QLatin1String(kFolders[i]);
      QDir().mkpath(path);
      qputenv(kNames[i], QFile::encodeName(path));
    }
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    if (profile.isEmpty())
      WriteAppRegInteger(ApplicationTitle(), QStringLiteral("FirstStart"), 0);
  }
  ~TPrivateHome()
  {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (FSaved[i].isNull())
        qunsetenv(kNames[i]);
      else
        qputenv(kNames[i], FSaved[i]);
    }
  }
  TPrivateHome(const TPrivateHome&) = delete;
  TPrivateHome& operator=(const TPrivateHome&) = delete;

private:
  static constexpr std::array<const char*, 5> kNames = {
    "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
  static constexpr std::array<const char*, 5> kFolders = {"", ".config", ".local/share",
                                                          ".cache", ""};
  std::array<QByteArray, 5> FSaved;
};

// The program's arguments for as long as the window lives.
class TStartArguments {
public:
  explicit TStartArguments(const QString& AFolder)
      : FArgs{QByteArray("picrova"), QFile::encodeName(AFolder)},
        FArgv{FArgs[0].constData(), FArgs[1].constData()}
  {
    SetProgramArgumentBytes(int(FArgv.size()), FArgv.data());
  }
  ~TStartArguments()
  {
    FreeCommandLine();
    SetProgramArgumentBytes(0, nullptr);
  }
  TStartArguments(const TStartArguments&) = delete;
  TStartArguments& operator=(const TStartArguments&) = delete;

private:
  std::array<QByteArray, 2> FArgs;
  std::array<const char*, 2> FArgv;
};
