// The launch of the uninstall helper carried in the program: the private
// folder with the helper and its list, the start with the list's path as
// one argument (also in a temporary folder whose path holds blanks), the
// helper waiting until the starter lets go, and the quiet end of a launch
// that has no helper to copy.
#include "app/tools/uninstall_launch.h"

#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// $TMPDIR for one test.
class TTempDirEnv {
 public:
  // The old value is read in the initializer, before the body overwrites it.
  explicit TTempDirEnv(const QString& dir) : FSaved(qgetenv("TMPDIR"))
  {
    qputenv("TMPDIR", QFile::encodeName(dir));
  }
  ~TTempDirEnv() { qputenv("TMPDIR", FSaved); }
  // A copy would put the saved value back a second time, perhaps in the middle of another test.
  TTempDirEnv(const TTempDirEnv&) = delete;
  TTempDirEnv& operator=(const TTempDirEnv&) = delete;

 private:
  QByteArray FSaved;
};

QStringList Entries(const QString& dir)
{
  // Hidden entries are listed as well, so that a leftover of that kind does not pass for an empty
  // folder.
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Blocks until the child ends. Gives its exit code, or -1 when waiting fails or a signal ended it;
// exit codes are not negative, so the two cannot be confused.
int WaitForExit(pid_t pid)
{
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunUninstaller, TheHelperWaitsForTheStarterThenRemovesTheListedFilesAndItself)
{
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString temp = root.filePath("temp with blanks");
  ASSERT_TRUE(QDir().mkpath(temp));
  const QString program = root.filePath("Program Files/Picrova");
  testenv::WriteFile(program + "/picrova", "program");
  testenv::WriteFile(program + "/images/sample1.jpg", "jpeg");
  testenv::WriteFile(program + "/notes of mine.txt", "kept");
  // Has to be set before the launch, which makes its private folder under $TMPDIR.
  TTempDirEnv env(temp);

  TUninstallerProcess started =
      RunUninstallerWith({program, ":/stub_uninstall"}, {"picrova", "images/sample1.jpg"},
                         {"images"});
  ASSERT_GT(started.Pid, 0);
  ASSERT_TRUE(started.Hold.IsValid());

  const QStringList made = Entries(temp);
  ASSERT_EQ(made.size(), 1);
  EXPECT_TRUE(made.front().startsWith("picrova-uninstall-"));
  const QString folder = temp + "/" + made.front();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  // The mask leaves the permission bits only; 0700 gives access to the owner and to nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(folder + "/picrova-uninstall").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const QString list = folder + "/uninstall-list.txt";
  // The order matters: the list itself, the files, the folders passed in, and last the program
  // folder, which can only go once it is empty. The names passed in are relative and appear here
  // with the program folder in front.
  EXPECT_EQ(testenv::ReadFile(list),
            ("File=" + list + "\r\nFile=" + program + "/picrova\r\nFile=" + program +
             "/images/sample1.jpg\r\nFolder=" + program + "/images\r\nFolder=" + program + "/\r\n")
                .toUtf8());

  // While the starter lives the helper only waits.
  QThread::msleep(300);
  int status = 0;
  // With WNOHANG, 0 means that the child is still running, so the helper has not ended early.
  EXPECT_EQ(::waitpid(started.Pid, &status, WNOHANG), 0);
  EXPECT_TRUE(QFileInfo::exists(program + "/picrova"));

  // Letting go of the hold is what sets the helper to work; without it the wait below would not
  // return.
  started.Hold.Reset();
  EXPECT_EQ(WaitForExit(started.Pid), 0);
  EXPECT_FALSE(QFileInfo::exists(program + "/picrova"));
  EXPECT_FALSE(QFileInfo::exists(program + "/images"));
  // This file was not on the list, so it stays, and its folder with it.
  EXPECT_TRUE(QFileInfo::exists(program + "/notes of mine.txt"));
  // The list, the helper's copy and their folder are gone.
  EXPECT_TRUE(Entries(temp).isEmpty());
}

// The list is written before the helper is copied, so a helper that cannot be found leaves the
// private folder with the list in it, while the program's own file is untouched.
TEST(RunUninstaller, AMissingHelperEndsQuietlyAndLeavesWhatWasWritten)
{
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  testenv::WriteFile(root.filePath("prog/picrova"), "program");
  TTempDirEnv env(root.filePath("tmp"));
  ASSERT_TRUE(QDir().mkpath(root.filePath("tmp")));

  const TUninstallerProcess started =
      RunUninstallerWith({root.filePath("prog"), ":/no_such_helper"}, {"picrova"}, {});
  EXPECT_EQ(started.Pid, -1);
  EXPECT_FALSE(started.Hold.IsValid());
  EXPECT_TRUE(QFileInfo::exists(root.filePath("prog/picrova")));
  const QStringList made = Entries(root.filePath("tmp"));
  ASSERT_EQ(made.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(root.filePath("tmp/" + made.front() + "/uninstall-list.txt")));
}

// $TMPDIR names a folder that does not exist, so no private folder can be made; the launch reports
// Pid -1 and does not throw.
TEST(RunUninstaller, AnUnwritableTemporaryFolderEndsQuietly)
{
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  TTempDirEnv env(root.filePath("missing/deeper"));
  EXPECT_EQ(RunUninstallerWith({root.path(), ":/stub_uninstall"}, {}, {}).Pid, -1);
}

TEST(StartUninstallerProcess, AProgramThatCannotStartRaisesTheError)
{
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  testenv::WriteFile(root.filePath("not-a-program"), "plain text");
  // An absent file and one that is no program have to raise the same error, with the same text.
  for (const QString& program : {root.filePath("absent"), root.filePath("not-a-program")}) {
    try {
      StartUninstallerProcess(program, "/tmp/list");
      // Reached only when the start did not throw.
      ADD_FAILURE() << "started " << program.toStdString();
    } catch (const EUninstallerStartError& error) {
      EXPECT_STREQ(error.what(), "Can't execute temporary uninstaller.");
    }
  }
}

}  // namespace
