// Other programs' icons in the user's icon folder, through the set-up and
// the uninstall as a user goes through them: what a GTK program and a Qt
// program of the user's find by name (each a process of its own, on the
// system's real "hicolor" theme) is compared, at every step, with a twin
// user who has the same icons and never ran the set-up, whose desktop
// remakes a cache of his own wherever the set-up remade it. The program's
// own lookups, through its view of the folders, find what a plain Qt
// program finds.
#include "app/logic/icon_theme_cache.h"
#include "app/logic/setup_sequence.h"
#include "app/logic/shell_integration.h"
#include "app/logic/shutdown.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/logic/theme_loader.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QStringList kOthersIcons{"viewer", "editor", "dotapp", "latecomer"};
constexpr char kTool[] = "/usr/bin/gtk-update-icon-cache";

struct TOthersIconsCase {
  const char* Name;
  bool OthersIcons;     // icons of other programs before the set-up
  bool TheirCache;      // and a cache of them, made by the desktop's tool
  bool LinkedFolder;    // 64x64 is a link into the user's dotfiles
  bool CopiedInLater;   // another program copies an icon in after the set-up
  bool WithoutTheTool;  // the desktop's tool is not installed
};

// One user's data folder ($XDG_DATA_HOME) and what lies beside it.
class TUserIcons {
 public:
  TUserIcons(const QString& AData, const QString& AHome) : FData(AData), FHome(AHome) {}
  [[nodiscard]] QString Theme() const { return FData + "/icons/hicolor"; }
  [[nodiscard]] QString Cache() const { return Theme() + "/" + kIconThemeCacheName; }

  void PutOthersIcons(const TOthersIconsCase& ACase) const
  {
    if (ACase.OthersIcons) {
      testenv::WriteFile(Theme() + "/16x16/apps/viewer.png", IconPng(16));
      testenv::WriteFile(Theme() + "/48x48/apps/viewer.png", IconPng(48));
      testenv::WriteFile(Theme() + "/32x32/apps/editor.png", IconPng(32));
    }
    if (ACase.LinkedFolder) {
      testenv::WriteFile(FHome + "/dotfiles/icons64/apps/dotapp.png", IconPng(64));
      ASSERT_TRUE(QFile::link(FHome + "/dotfiles/icons64", Theme() + "/64x64"));
    }
    if (ACase.TheirCache)
      RunDesktopsTool();
  }

  // What the user's desktop runs to make or remake the cache.
  void RunDesktopsTool() const
  {
    EXPECT_EQ(QProcess::execute(kTool, {"--force", "--ignore-theme-index", "--quiet", Theme()}), 0);
  }

  // Another program copies its icon into a folder that is there, and
  // updates no cache; the folder's time is then later than any cache's.
  void CopyInLatecomer() const
  {
    const QString apps = Theme() + "/48x48/apps";
    testenv::WriteFile(apps + "/latecomer.png", IconPng(48));
    struct stat cache {};
    if (::stat(QFile::encodeName(Cache()).constData(), &cache) != 0)
      return;
    struct timespec later[2] = {cache.st_mtim, cache.st_mtim};
    later[0].tv_sec += 1;
    later[1].tv_sec += 1;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(apps).constData(), later, 0), 0);
  }

  // Each name's answer, per lookup ("gtk", "qt", "view": the program's own).
  [[nodiscard]] std::map<QString, QString> Answers(const QString& ALookup) const
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", FHome);
    env.insert("XDG_DATA_HOME", FData);
    env.insert("XDG_DATA_DIRS", "/usr/share");
    QProcess child;
    child.setProcessEnvironment(env);
    QStringList names = kOthersIcons;
    names << ProgramIconName();
    if (ALookup == "gtk") {
      child.start("/usr/bin/python3", QStringList{PICROVA_GTK_ICON_LOOKUPS} + names);
    } else {
      if (ALookup == "view")
        names.prepend("--through-view");
      child.start(PICROVA_QT_ICON_LOOKUPS, names);
    }
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    std::map<QString, QString> answers;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      answers[line.section(':', 0, 0)] = line.section(':', 1).trimmed();
    EXPECT_EQ(answers.size(), size_t(kOthersIcons.size() + 1)) << ALookup.toStdString();
    return answers;
  }

  // The names the cache lists; none without a cache.
  [[nodiscard]] std::set<QByteArray> CacheNames() const
  {
    std::set<QByteArray> names;
    if (const auto content = ReadIconThemeCache(testenv::ReadFile(Cache())))
      for (const auto& [name, folders] : content->Icons)
        names.insert(name);
    return names;
  }

 private:
  QString FData;
  QString FHome;
};

// The PATH of a machine without the desktop's tool, while the object lives.
class TWithoutTheTool {
 public:
  explicit TWithoutTheTool(bool AActive) : FSaved(qgetenv("PATH")), FActive(AActive)
  {
    if (FActive)
      qputenv("PATH", QFile::encodeName(FEmpty.path()));
  }
  ~TWithoutTheTool()
  {
    if (FActive)
      qputenv("PATH", FSaved);
  }
  TWithoutTheTool(const TWithoutTheTool&) = delete;
  TWithoutTheTool& operator=(const TWithoutTheTool&) = delete;

 private:
  QTemporaryDir FEmpty;
  QByteArray FSaved;
  bool FActive;
};

// Every lookup's answers at one step, the user's and his twin's.
struct TStep {
  std::map<QString, QString> Gtk, Qt, View, TwinsGtk, TwinsQt;
};

class OthersIcons : public ::testing::TestWithParam<TOthersIconsCase> {
 protected:
  [[nodiscard]] TStep Look() const
  {
    return {User.Answers("gtk"), User.Answers("qt"), User.Answers("view"), Twin.Answers("gtk"),
            Twin.Answers("qt")};
  }

  // Other programs' icons are found as the twin finds them, and the
  // program's own lookups find what a plain Qt program finds.
  static void ExpectTheTwinsAnswers(const TStep& AStep, const char* AName)
  {
    for (const QString& name : kOthersIcons) {
      EXPECT_EQ(AStep.Gtk.at(name), AStep.TwinsGtk.at(name)) << AName << ", GTK: " << name.toStdString();
      EXPECT_EQ(AStep.Qt.at(name), AStep.TwinsQt.at(name)) << AName << ", Qt: " << name.toStdString();
    }
    EXPECT_EQ(AStep.View, AStep.Qt) << AName << ": the program's own lookups";
  }

  static void ExpectTheProgramsIcon(const TStep& AStep, bool AFound, const char* AName)
  {
    const QString gtk = AStep.Gtk.at(ProgramIconName());
    const QString qt = AStep.Qt.at(ProgramIconName());
    if (AFound) {
      EXPECT_TRUE(gtk.contains("16=icons/hicolor/16x16/apps/picrova.png") &&
                  gtk.contains("48=icons/hicolor/48x48/apps/picrova.png"))
          << AName << ": " << gtk.toStdString();
      EXPECT_EQ(qt, "16x16 24x24 32x32 48x48") << AName;
    } else {
      EXPECT_EQ(gtk, "16=- 24=- 32=- 48=- 64=-") << AName;
      EXPECT_EQ(qt, "-") << AName;
    }
  }

  // A cache where the user had one, valid for the desktop's tool and
  // trusted by the loaders; none where he had none.
  void ExpectTheUsersCache(const char* AName) const
  {
    if (!GetParam().TheirCache) {
      EXPECT_FALSE(QFileInfo::exists(User.Cache())) << AName;
      return;
    }
    EXPECT_EQ(QProcess::execute(kTool, {"--validate", "--ignore-theme-index", User.Theme()}), 0) << AName;
    EXPECT_TRUE(IsIconThemeCacheCurrent(User.Theme())) << AName;
  }

  TPrivateStore Store;
  TPrivateHome Home;
  TPrivateData Data;
  QTemporaryDir TwinFolder;
  const TUserIcons User{Data.Folder(), Home.Folder()};
  const TUserIcons Twin{TwinFolder.path() + "/share", TwinFolder.path()};
};

TEST_P(OthersIcons, AreFoundAsTheyWereThroughTheSetUpAndTheUninstall)
{
  const TOthersIconsCase& row = GetParam();
  ASSERT_TRUE(TwinFolder.isValid());
  User.PutOthersIcons(row);
  Twin.PutOthersIcons(row);
  const std::set<QByteArray> listedBefore = User.CacheNames();
  const TStep before = Look();
  ExpectTheTwinsAnswers(before, "before");

  {
    const TWithoutTheTool machine(row.WithoutTheTool);
    // The shortcut page's Next with both boxes checked.
    EXPECT_EQ(CreateShortcuts(kShortcutDesktop | kShortcutPrograms,
                              QCoreApplication::applicationFilePath(), kTestApp),
              kShortcutDesktop | kShortcutPrograms);
  }
  if (row.TheirCache)
    Twin.RunDesktopsTool();
  const TStep setUp = Look();
  ExpectTheTwinsAnswers(setUp, "after the set-up");
  for (const QString& name : kOthersIcons) {
    EXPECT_EQ(setUp.Gtk.at(name), before.Gtk.at(name)) << "GTK: " << name.toStdString();
    EXPECT_EQ(setUp.Qt.at(name), before.Qt.at(name)) << "Qt: " << name.toStdString();
  }
  ExpectTheProgramsIcon(setUp, true, "after the set-up");
  ExpectTheUsersCache("after the set-up");
  std::set<QByteArray> listed = listedBefore;
  if (row.TheirCache)
    listed.insert(ProgramIconName().toUtf8());
  EXPECT_EQ(User.CacheNames(), listed);

  if (row.CopiedInLater) {
    User.CopyInLatecomer();
    Twin.CopyInLatecomer();
    const TStep copied = Look();
    ExpectTheTwinsAnswers(copied, "after another program's copy");
    EXPECT_EQ(copied.Qt.at("latecomer"), "48x48");
  }

  {
    const TWithoutTheTool machine(row.WithoutTheTool);
    RemoveProgramTraces(ProgramTraces("{00000000-0000-0000-0000-000000000000}"));
  }
  if (row.TheirCache)
    Twin.RunDesktopsTool();
  const TStep uninstalled = Look();
  ExpectTheTwinsAnswers(uninstalled, "after the uninstall");
  ExpectTheProgramsIcon(uninstalled, false, "after the uninstall");
  ExpectTheUsersCache("after the uninstall");
  EXPECT_EQ(User.CacheNames(), Twin.CacheNames());
  if (!row.OthersIcons && !row.LinkedFolder) {
    EXPECT_FALSE(QFileInfo::exists(User.Theme()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    , OthersIcons,
    ::testing::Values(
        TOthersIconsCase{"NoIconsBefore", false, false, false, false, false},
        TOthersIconsCase{"OthersIconsAndTheirCache", true, true, false, false, false},
        TOthersIconsCase{"TheirCacheWithoutTheDesktopsTool", true, true, false, false, true},
        TOthersIconsCase{"ALinkedSizeFolder", true, false, true, false, false},
        TOthersIconsCase{"ALinkedSizeFolderInTheirCache", true, true, true, false, false},
        TOthersIconsCase{"ALinkedSizeFolderInTheirCacheWithoutTheTool", true, true, true, false, true},
        TOthersIconsCase{"AnIconCopiedInAfterTheSetUp", true, false, false, true, false},
        TOthersIconsCase{"AnIconCopiedInAfterTheSetUpUnderTheirCache", true, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
