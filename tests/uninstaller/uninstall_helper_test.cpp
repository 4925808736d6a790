// The uninstall helper in a sandbox that stands in for the program's
// folder: it waits while its starter holds its standard input, then removes
// exactly the listed files (a link as itself) and the listed folders that
// are empty, keeps everything else, and last removes its list, its own copy
// and their folder.
#include "uninstaller/uninstall_run.h"

#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool Exists(const QString& path)
{
  return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

class UninstallHelper : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(FRoot.isValid());
    FProgram = FRoot.filePath("Picrova");
    FTemp = FRoot.filePath("picrova-uninstall-abc");
    ASSERT_TRUE(QDir().mkpath(FTemp));
    FHelper = FTemp + "/picrova-uninstall";
    FList = FTemp + "/uninstall-list.txt";
    ASSERT_TRUE(QFile::copy(PICROVA_UNINSTALL_HELPER, FHelper));
    ASSERT_TRUE(QFile::setPermissions(FHelper, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
  }

  void WriteList(const QStringList& files, const QStringList& folders)
  {
    testenv::WriteFile(FList, UninstallListText(FList, UninstallListLines(FProgram, files, folders)));
  }

  // Runs the helper on `list` with its standard input closed at once, as
  // when its starter has ended; its exit code, -1 when it does not end.
  int RunToEnd(const QString& list)
  {
    QProcess helper;
    helper.start(FHelper, {list});
    if (!helper.waitForStarted())
      return -1;
    helper.closeWriteChannel();
    if (!helper.waitForFinished(30000))
      return -1;
    return helper.exitCode();
  }

  QTemporaryDir FRoot;
  QString FProgram, FTemp, FHelper, FList;
};

TEST_F(UninstallHelper, RemovesExactlyTheListedFilesAndEmptyFoldersOnceTheStarterHasEnded)
{
  testenv::WriteFile(FProgram + "/picrova", "program");
  testenv::WriteFile(FProgram + "/cd_start/tollwick", "launcher");
  testenv::WriteFile(FProgram + "/cd_start/tollwick.ini", "ini");
  testenv::WriteFile(FProgram + "/images/sample1.jpg", "jpeg");
  testenv::WriteFile(FProgram + "/images/holiday.jpg", "the user's");
  testenv::WriteFile(FProgram + "/unlisted.txt", "the user's");
  testenv::WriteFile(FRoot.filePath("target.txt"), "pointed at");
  ASSERT_TRUE(QFile::link(FRoot.filePath("target.txt"), FProgram + "/README.TXT"));
  ASSERT_TRUE(QDir().mkpath(FProgram + "/AUTORUN.INF"));  // a folder under a file's name
  WriteList({"picrova", "README.TXT", "AUTORUN.INF", "cd_start/tollwick", "cd_start/tollwick.ini",
             "images/sample1.jpg", "absent.txt"},
            {"cd_start", "images"});

  QProcess helper;
  helper.start(FHelper, {FList});
  ASSERT_TRUE(helper.waitForStarted());
  // Its standard input stays open: the helper waits.
  EXPECT_FALSE(helper.waitForFinished(300));
  EXPECT_TRUE(Exists(FProgram + "/picrova"));

  helper.closeWriteChannel();
  ASSERT_TRUE(helper.waitForFinished(30000));
  EXPECT_EQ(helper.exitCode(), 0);

  for (const char* gone : {"/picrova", "/README.TXT", "/cd_start/tollwick", "/cd_start/tollwick.ini",
                           "/images/sample1.jpg", "/cd_start"})
    EXPECT_FALSE(Exists(FProgram + gone)) << gone;
  EXPECT_TRUE(Exists(FRoot.filePath("target.txt")));
  EXPECT_TRUE(QFileInfo(FProgram + "/AUTORUN.INF").isDir());
  EXPECT_TRUE(Exists(FProgram + "/images/holiday.jpg"));
  EXPECT_TRUE(Exists(FProgram + "/unlisted.txt"));
  EXPECT_FALSE(Exists(FTemp));
  const QString errors = QString::fromLocal8Bit(helper.readAllStandardError());
  EXPECT_TRUE(errors.contains("AUTORUN.INF")) << errors.toStdString();
  EXPECT_TRUE(errors.contains(FProgram + "/images")) << errors.toStdString();
}

// The list the program writes, run by the real helper over a program
// folder where the user keeps a note among the help pages: the pages go,
// the note and its folder stay.
TEST_F(UninstallHelper, TheProgramsListKeepsAUsersFileAmongTheHelpPages)
{
  testenv::WriteFile(FProgram + "/picrova", "program");
  testenv::WriteFile(FProgram + "/images/sample1.jpg", "jpeg");
  testenv::WriteFile(FProgram + "/help/picrova/MainOverview.html", "page");
  testenv::WriteFile(FProgram + "/help/picrova/wizards/wiz_Rotate.html", "page");
  testenv::WriteFile(FProgram + "/help/my_notes.txt", "the user's");
  WriteList(ProgramUninstallFiles(FProgram), ProgramUninstallFolders(FProgram));
  EXPECT_EQ(RunToEnd(FList), 0);
  EXPECT_EQ(testenv::ReadFile(FProgram + "/help/my_notes.txt"), "the user's");
  for (const char* gone : {"/picrova", "/images", "/help/picrova"})
    EXPECT_FALSE(Exists(FProgram + gone)) << gone;
  EXPECT_FALSE(Exists(FTemp));
}

TEST_F(UninstallHelper, AnEmptyProgramFolderGoesLast)
{
  testenv::WriteFile(FProgram + "/picrova", "program");
  testenv::WriteFile(FProgram + "/images/sample2.jpg", "jpeg");
  WriteList({"picrova", "images/sample2.jpg"}, {"images"});
  EXPECT_EQ(RunToEnd(FList), 0);
  EXPECT_FALSE(Exists(FProgram));
  EXPECT_FALSE(Exists(FTemp));
}

// An installed copy, as the build installs it (the program and its sound
// module in one folder), uninstalled with the program's own list: every
// installed file goes, and the folder with them unless the user keeps
// something of his own there, which stays as it was.
struct TInstalledCopy {
  const char* Name;
  std::vector<std::pair<const char*, const char*>> UsersFiles;
};

class InstalledCopyUninstall : public UninstallHelper,
                               public ::testing::WithParamInterface<TInstalledCopy> {};

TEST_P(InstalledCopyUninstall, RemovesEveryInstalledFileAndTheFolderWhenNothingElseIsThere)
{
  const QStringList installed{PICROVA_INSTALLED_PROGRAM, PICROVA_INSTALLED_MODULE};
  for (const QString& file : installed)
    testenv::WriteFile(FProgram + "/" + file, "installed");
  for (const auto& [name, bytes] : GetParam().UsersFiles)
    testenv::WriteFile(FProgram + "/" + name, bytes);
  WriteList(ProgramUninstallFiles(FProgram), ProgramUninstallFolders(FProgram));
  EXPECT_EQ(RunToEnd(FList), 0);
  for (const QString& file : installed)
    EXPECT_FALSE(Exists(FProgram + "/" + file)) << file.toStdString();
  EXPECT_EQ(Exists(FProgram), !GetParam().UsersFiles.empty());
  for (const auto& [name, bytes] : GetParam().UsersFiles)
    EXPECT_EQ(testenv::ReadFile(FProgram + "/" + name), QByteArray(bytes)) << name;
  EXPECT_FALSE(Exists(FTemp));
}

INSTANTIATE_TEST_SUITE_P(
    , InstalledCopyUninstall,
    ::testing::Values(TInstalledCopy{"NothingElse", {}},
                      TInstalledCopy{"AUsersFileBeside", {{"notes.txt", "the user's"}}},
                      TInstalledCopy{"AUsersFolderBeside", {{"my photos/beach.jpg", "the user's"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(UninstallHelper, AMissingListChangesNothing)
{
  testenv::WriteFile(FProgram + "/picrova", "program");
  EXPECT_EQ(RunToEnd(FTemp + "/absent.txt"), 1);
  EXPECT_TRUE(Exists(FProgram + "/picrova"));
  EXPECT_TRUE(Exists(FHelper));
}

}  // namespace
