/*
 * Runs the file replacement functions against real files in a fresh temporary folder and checks
 * what is left on disk: bytes, mode, date, links and the folder's full listing. The usual course
 * is to set up a target with a known mode and old date, replace it in one call, through a sibling
 * handle or by a temporary name, then look at the disk again. A listing that holds just the
 * expected names proves that no temporary file stayed behind. Tests that need a process without
 * root's rights run their steps in a child and report back by exit status. Limits, signal handlers
 * and hooks set in the test process are put back before the results are judged.
 */
#include "core/file_replace.h"

#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <tuple>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Uses lstat, so a symbolic link is reported as the link itself and not as the file it leads to.
// On failure the expectation is recorded and a zeroed struct comes back, so the caller goes on
// with a mode that is neither a regular file nor a link.
struct stat LStat(const QString& path)
{
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

// Sets access and modification time to the same moment. The ASSERT returns from this helper alone:
// a caller goes on after a failure, though the test is already marked as failed.
void SetMTime(const QString& path, time_t seconds, long nanoseconds)
{
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Hidden is needed because temporary siblings have names starting with a dot, and System because
// QDir leaves out broken links without it. Without these two, a leftover or a dangling link would
// go unseen and the listing checks would prove nothing. QDir sorts by name by default, so two
// listings can be compared directly.
QStringList Entries(const QString& folder)
{
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

class FileReplaceTest : public ::testing::Test {
protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  // googletest builds a new fixture for each test, so each one starts with an empty folder, which
  // is deleted with the fixture.
  QTemporaryDir dir;
};

TEST_F(FileReplaceTest, CreatesAMissingTargetWithTheUsualMode)
{
  const QString target = Path("new.bin");
  QString error;
  ASSERT_TRUE(ReplaceFileContents(target, "fresh", true, &error)) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(target), "fresh");
  // The umask can be read only by setting it, so it is changed for a moment and put back at once.
  // With a mask of 022 the expected mode below is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(LStat(target).st_mode & 07777, 0666 & ~mask);
  EXPECT_EQ(Entries(dir.path()), QStringList{"new.bin"});
}

TEST_F(FileReplaceTest, KeepsModeAndDateOfTheOriginal)
{
  const QString target = Path("photo.jpg");
  testenv::WriteFile(target, "old contents");
  // Set by chmod and not left to the umask, so the mode is known exactly and differs from the 0644
  // that a new file gets under a mask of 022.
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
  // The nanoseconds are not zero on purpose: a replacement that carried over whole seconds only
  // would pass the tv_sec check and fail the tv_nsec one.
  SetMTime(target, 1'000'000'000, 123'456'789);

  QString error;
  ASSERT_TRUE(ReplaceFileContents(target, "new", true, &error)) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(target), "new");
  const struct stat st = LStat(target);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123'456'789);
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
}

TEST_F(FileReplaceTest, WithoutKeepDateTheFileShowsTheTimeOfTheRewrite)
{
  const QString target = Path("tags.mp3");
  testenv::WriteFile(target, "old");
  // This second lies in 2001, so any time taken from the clock during the rewrite is later, and
  // the comparison below needs no tolerance.
  SetMTime(target, 1'000'000'000, 0);
  ASSERT_TRUE(ReplaceFileContents(target, "new", false));
  EXPECT_GT(LStat(target).st_mtim.tv_sec, 1'000'000'000);
}

TEST_F(FileReplaceTest, APlantedLinkIsReplacedNotWrittenThroughWhenNotFollowed)
{
  const QString victim = Path("victim.txt");
  const QString target = Path("picrovai.dat");
  testenv::WriteFile(victim, "precious");
  ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(target).constData()),
            0);

  // The last argument turns off the following of links. The name itself then gets the new file,
  // and LStat below sees a regular file where the link was, while the file it pointed to keeps its
  // bytes.
  ASSERT_TRUE(ReplaceFileContents(target, "settings", true, nullptr, false));
  EXPECT_EQ(testenv::ReadFile(victim), "precious");
  EXPECT_TRUE(S_ISREG(LStat(target).st_mode));
  EXPECT_EQ(testenv::ReadFile(target), "settings");
}

TEST_F(FileReplaceTest, AFailedWriteLeavesTheOriginalAndNoTemporaryFile)
{
  const QString target = Path("big.tif");
  testenv::WriteFile(target, "original");
  // A file size limit makes write(2) fail part way, as a full disk would.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
  // write(2) returns an error instead, and that is the path under test.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process can
  // raise the soft one again afterwards. The 8192 bytes written below cannot fit in 1024.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  QString error;
  // The result is kept and judged only after limit and handler are restored, since a failure
  // message written to a log file would otherwise run into the same limit.
  const bool ok = ReplaceFileContents(target, QByteArray(8192, 'x'), true, &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(testenv::ReadFile(target), "original");
  EXPECT_EQ(Entries(dir.path()), QStringList{"big.tif"});
}

TEST_F(FileReplaceTest, RefusesToPutBytesInPlaceOfAFolder)
{
  const QString target = Path("folder");
  ASSERT_TRUE(QDir().mkdir(target));
  // A file inside shows that the folder was neither emptied nor swapped for another one of the
  // same name.
  testenv::WriteFile(target + "/inside", "kept");
  QString error;
  EXPECT_FALSE(ReplaceFileContents(target, "x", true, &error));
  EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(target + "/inside"), "kept");
  EXPECT_EQ(Entries(dir.path()), QStringList{"folder"});
}

TEST_F(FileReplaceTest, AMissingFolderIsAnError)
{
  QString error;
  EXPECT_FALSE(ReplaceFileContents(Path("no/such/file"), "x", true, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileReplaceTest, ReplaceWithTempMovesTheFinishedFile)
{
  const QString target = Path("a.jpg");
  testenv::WriteFile(target, "before");
  SetMTime(target, 1'200'000'000, 0);
  // The two-step way: this call makes an empty file and returns its name, the caller fills it by
  // that name, and ReplaceFileWithTemp moves it over the target.
  const QString temp = CreateSiblingTempFile(target);
  ASSERT_FALSE(temp.isEmpty());
  testenv::WriteFile(temp, "after");

  ASSERT_TRUE(ReplaceFileWithTemp(temp, target, true));
  EXPECT_EQ(testenv::ReadFile(target), "after");
  EXPECT_FALSE(QFile::exists(temp));
  // The date is the one the target had before, not that of the temporary file, which was written a
  // moment ago.
  EXPECT_EQ(LStat(target).st_mtim.tv_sec, 1'200'000'000);
}

TEST_F(FileReplaceTest, AMissingTempFileLeavesTheTargetAlone)
{
  const QString target = Path("a.jpg");
  testenv::WriteFile(target, "before");
  QString error;
  // The temporary file is missing while the target exists, so the call must find this out before
  // it touches the target.
  EXPECT_FALSE(ReplaceFileWithTemp(Path("gone.tmp"), target, true, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(testenv::ReadFile(target), "before");
}

// rename(2) cannot move a file between file systems, so the bytes have to be copied into the
// target's folder first. The temporary file is gone afterwards, just as after a plain move, and
// the copy leaves no extra name beside the target.
TEST_F(FileReplaceTest, ATempFileOnAnotherFileSystemIsCopiedBesideTheTarget)
{
  QTemporaryDir other("/dev/shm/picrova-replace-XXXXXX");
  if (!other.isValid())
    GTEST_SKIP() << "no /dev/shm";
  struct stat a {}, b {};
  ::stat(QFile::encodeName(dir.path()).constData(), &a);
  ::stat(QFile::encodeName(other.path()).constData(), &b);
  // On one file system a plain rename would succeed and the copying would never run, so the test
  // is skipped and does not pass for the wrong reason.
  if (a.st_dev == b.st_dev)
    GTEST_SKIP() << "/dev/shm is on the same file system";

  const QString target = Path("a.jpg");
  const QString temp = other.filePath("work.tmp");
  testenv::WriteFile(target, "before");
  testenv::WriteFile(temp, "after");
  QString error;
  ASSERT_TRUE(ReplaceFileWithTemp(temp, target, true, &error)) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(target), "after");
  EXPECT_FALSE(QFile::exists(temp));
  EXPECT_EQ(Entries(dir.path()), QStringList{"a.jpg"});
}

TEST_F(FileReplaceTest, SiblingTempFilesArePrivateHiddenAndDistinct)
{
  const QString target = Path("image.png");
  const QString first = CreateSiblingTempFile(target);
  const QString second = CreateSiblingTempFile(target);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  // The same folder means the later rename stays within one directory. The checks below pin the
  // name to a dot, the target's name and another dot, followed by a part that differs between
  // calls.
  EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(target).absolutePath());
  EXPECT_TRUE(QFileInfo(first).fileName().startsWith(".image.png."));
  const struct stat st = LStat(first);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Only the owner can read or write it, although the target does not exist and so offers no mode
  // to copy.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(FileReplaceTest, SiblingTempFileOfAVeryLongNameStillFits)
{
  // Common Linux file systems allow 255 bytes in a name. A dot on either side of these 250 letters
  // makes 252, which leaves three for the part that makes the name unique. The target is not
  // created, so a sibling can be made for a missing file too.
  const QString target = Path(QString(250, u'n'));
  const QString temp = CreateSiblingTempFile(target);
  ASSERT_FALSE(temp.isEmpty());
  EXPECT_TRUE(QFile::exists(temp));
}

TEST_F(FileReplaceTest, RenameNoReplaceMovesToAFreeName)
{
  testenv::WriteFile(Path("a"), "A");
  ASSERT_TRUE(RenameNoReplace(Path("a"), Path("b")));
  EXPECT_FALSE(QFile::exists(Path("a")));
  EXPECT_EQ(testenv::ReadFile(Path("b")), "A");
}

// One pair of kinds for source and target. No field holds an expected result, because each row
// must be refused with the same message.
struct ClashRow {
  const char* name;
  bool sourceIsFolder;
  bool targetIsFolder;
};
PICROVA_PRINT_ROW_BY_NAME(ClashRow)

class RenameClashTest : public FileReplaceTest, public ::testing::WithParamInterface<ClashRow> {};

// A plain rename(2) would silently replace a file by a file and an empty folder by a folder, and
// would refuse the mixed pairs for reasons of its own. Here the four cases must give the same
// "already exists" and leave both names in place.
TEST_P(RenameClashTest, NeverOverwritesAndSaysWhy)
{
  const ClashRow& row = GetParam();
  // A file gets its own name as content, so "to" still holding "to" proves that it was not
  // overwritten by "from".
  const auto make = [&](const QString& name, bool folder) {
    if (folder)
      ASSERT_TRUE(QDir().mkdir(Path(name)));
    else
      testenv::WriteFile(Path(name), name.toUtf8());
  };
  make("from", row.sourceIsFolder);
  make("to", row.targetIsFolder);
  QString error;
  EXPECT_FALSE(RenameNoReplace(Path("from"), Path("to"), &error));
  EXPECT_TRUE(error.contains("already exists")) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(Path("from")));
  if (!row.targetIsFolder)
    EXPECT_EQ(testenv::ReadFile(Path("to")), "to");
  else
    EXPECT_TRUE(QFileInfo(Path("to")).isDir());
}

INSTANTIATE_TEST_SUITE_P(Clashes, RenameClashTest,
                         ::testing::Values(ClashRow{"file_onto_file", false, false},
                                           ClashRow{"folder_onto_empty_folder", true, true},
                                           ClashRow{"file_onto_folder", false, true},
                                           ClashRow{"folder_onto_file", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReplaceTest, RenameNoReplaceOfAMissingSourceIsAnError)
{
  QString error;
  EXPECT_FALSE(RenameNoReplace(Path("missing"), Path("b"), &error));
  EXPECT_FALSE(error.isEmpty());
  // A failed move must not leave an empty file behind under the new name, for instance one made to
  // reserve it.
  EXPECT_FALSE(QFile::exists(Path("b")));
}


// ---------------------------------------------------------------- links

void Link(const QString& to, const QString& at)
{
  // The first argument is stored in the link as it stands and is not checked. That lets the tests
  // make relative, dangling and looping links.
  ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()), 0)
    << at.toStdString();
}

// Reads the link's own text without following it. readlink does not end the text with a zero, so
// the length has to come from its return value. A path that is no link, or is missing, gives an
// empty string.
QString LinkText(const QString& link)
{
  char buffer[4096];
  const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer);
  return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}

// The user's files are rewritten where a link leads; the link stays.
struct TLinkRow {
  const char* name;
  const char* linkTo;  // as stored in the link, relative to the link's folder
  bool chain;          // a second link in between
};
PICROVA_PRINT_ROW_BY_NAME(TLinkRow)

class FollowedLink : public FileReplaceTest, public ::testing::WithParamInterface<TLinkRow> {
protected:
  // Builds music/song.mp3 as a link to disk/songs/song.mp3. The two lie in different folders, so a
  // temporary file made beside the link and one made beside the real file can be told apart.
  void SetUp() override
  {
    ASSERT_TRUE(QDir().mkpath(Path("music")));
    ASSERT_TRUE(QDir().mkpath(Path("disk/songs")));
    real = Path("disk/songs/song.mp3");
    testenv::WriteFile(real, "old tags and audio");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    SetMTime(real, 1'100'000'000, 0);
    link = Path("music/song.mp3");
    // The temporary folder is not known when the rows are built, so "@" stands for it: with a
    // folder /tmp/t, "@/disk/songs/song.mp3" becomes "/tmp/t/disk/songs/song.mp3".
    QString to = QString::fromLatin1(GetParam().linkTo);
    if (to.startsWith("@"))
      to = dir.path() + to.mid(1);
    // With a chain, middle.mp3 takes the row's link text and song.mp3 then points to middle.mp3.
    // Both links lie in music, so the relative text stays right.
    if (GetParam().chain) {
      Link(to, Path("music/middle.mp3"));
      to = "middle.mp3";
    }
    Link(to, link);
    // Recorded after the last link is made, so that the listing also holds middle.mp3 when there
    // is a chain.
    linkBefore = LinkText(link);
    musicBefore = Entries(Path("music"));
  }

  // Shared by the ways of replacing through a link. It expects a replacement that keeps the date.
  // The link must have its old text, neither folder may hold an extra name, and the mode and date
  // must be those SetUp gave the real file.
  void ExpectRewrittenThroughTheLink(const QByteArray& bytes)
  {
    EXPECT_EQ(testenv::ReadFile(real), bytes);
    EXPECT_TRUE(S_ISLNK(LStat(link).st_mode));
    EXPECT_EQ(LinkText(link), linkBefore);
    EXPECT_EQ(Entries(Path("music")), musicBefore);
    EXPECT_EQ(Entries(Path("disk/songs")), QStringList{"song.mp3"});
    const struct stat st = LStat(real);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'100'000'000);
  }

  QString real, link, linkBefore;
  QStringList musicBefore;
};

TEST_P(FollowedLink, ReplaceFileContentsRewritesTheLinkedFile)
{
  QString error;
  ASSERT_TRUE(ReplaceFileContents(link, "new tags and audio", true, &error)) << error.toStdString();
  ExpectRewrittenThroughTheLink("new tags and audio");
}

TEST_P(FollowedLink, ASiblingIsMadeBesideTheLinkedFile)
{
  TSiblingFile sibling = TSiblingFile::Create(link);
  ASSERT_TRUE(sibling.IsOpen());
  // Compared in canonical form because the temporary folder's own path may contain links, which
  // the followed path no longer has.
  EXPECT_EQ(sibling.Target(), QFileInfo(real).canonicalFilePath());
  EXPECT_EQ(QFileInfo(sibling.Path()).absolutePath(), QFileInfo(real).canonicalPath());
  ASSERT_TRUE(sibling.Write("turned"));
  QString error;
  ASSERT_TRUE(sibling.Commit(true, &error)) << error.toStdString();
  ExpectRewrittenThroughTheLink("turned");
}

TEST_P(FollowedLink, TheTwoStepReplacementFollowsItToo)
{
  const QString temp = CreateSiblingTempFile(link);
  // Given the link, the call must put the temporary file in the real file's folder. Beside the
  // link it would show up in music, and the real file could lie on another file system.
  ASSERT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(real).canonicalPath());
  testenv::WriteFile(temp, "written by name");
  ASSERT_TRUE(ReplaceFileWithTemp(temp, link, true));
  ExpectRewrittenThroughTheLink("written by name");
}

INSTANTIATE_TEST_SUITE_P(Links, FollowedLink,
                         ::testing::Values(TLinkRow{"relative", "../disk/songs/song.mp3", false},
                                           TLinkRow{"absolute", "@/disk/songs/song.mp3", false},
                                           TLinkRow{"through_a_second_link",
                                                    "../disk/songs/song.mp3", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A link that leads nowhere is refused; nothing is made where it points.
struct TBadLinkRow {
  const char* name;
  std::function<void(const QString& folder)> make;  // makes "bad" in the folder
  // Text expected in the error of ReplaceFileContents. The other calls are checked for failure
  // without regard to this wording.
  const char* reason;
};
PICROVA_PRINT_ROW_BY_NAME(TBadLinkRow)

class RefusedLink : public FileReplaceTest, public ::testing::WithParamInterface<TBadLinkRow> {};

TEST_P(RefusedLink, IsAnErrorAndChangesNothing)
{
  // The row makes its links first; text and listing are recorded next, so that they can be
  // compared after four refused attempts.
  GetParam().make(dir.path());
  const QString bad = Path("bad");
  const QString before = LinkText(bad);
  const QStringList entries = Entries(dir.path());
  QString error;
  EXPECT_FALSE(ReplaceFileContents(bad, "x", true, &error));
  EXPECT_TRUE(error.contains(GetParam().reason)) << error.toStdString();
  QString siblingError;
  EXPECT_FALSE(TSiblingFile::Create(bad, true, &siblingError).IsOpen());
  EXPECT_FALSE(siblingError.isEmpty());
  EXPECT_TRUE(CreateSiblingTempFile(bad).isEmpty());
  // "kept" is a real file, so a missing source cannot be the cause of the refusal. The final
  // listing shows that it was not used up either.
  EXPECT_FALSE(ReplaceFileWithTemp(Path("kept"), bad, true));
  EXPECT_EQ(LinkText(bad), before);
  EXPECT_EQ(Entries(dir.path()), entries);
}

INSTANTIATE_TEST_SUITE_P(
  Links, RefusedLink,
  ::testing::Values(
    TBadLinkRow{"dangling",
                [](const QString& d) {
                  // Not even the folder "gone" exists, so following this link could succeed only
                  // by creating something, and the listing would show that.
                  Link("gone/missing.mp3", d + "/bad");
                  testenv::WriteFile(d + "/kept", "k");
                },
                "leads to nothing"},
    TBadLinkRow{"loop",
                [](const QString& d) {
                  // The two links point at each other: bad leads to other, and other back to bad,
                  // so resolving the path never reaches a file.
                  Link("other", d + "/bad");
                  Link("bad", d + "/other");
                  testenv::WriteFile(d + "/kept", "k");
                },
                "loop"},
    TBadLinkRow{"to_itself",
                [](const QString& d) {
                  Link("bad", d + "/bad");
                  testenv::WriteFile(d + "/kept", "k");
                },
                "loop"}),
  [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- TSiblingFile

class SiblingFileTest : public FileReplaceTest {
protected:
  // The date is set last because writing the file would move it to the present. The 500
  // nanoseconds let a test notice a date cut to whole seconds.
  void SetUp() override
  {
    target = Path("photo.jpg");
    testenv::WriteFile(target, "the original");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    SetMTime(target, 1'300'000'000, 500);
  }
  QString target;
};

TEST_F(SiblingFileTest, CommitPutsTheBytesInPlaceWithTheOriginalsModeAndDate)
{
  TSiblingFile sibling = TSiblingFile::Create(target);
  ASSERT_TRUE(sibling.IsOpen());
  const QString temp = sibling.Path();
  EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(".photo.jpg."));
  // Made with the original's mode, before a byte is in it.
  EXPECT_EQ(LStat(temp).st_mode & 07777, 0640u);
  // Two writes append to one another. Reading the temporary file before the commit shows that the
  // bytes are already there, while the target still has its old content.
  ASSERT_TRUE(sibling.Write("the new "));
  ASSERT_TRUE(sibling.Write(QByteArray("bytes")));
  EXPECT_EQ(testenv::ReadFile(temp), "the new bytes");
  EXPECT_EQ(testenv::ReadFile(target), "the original");

  QString error;
  ASSERT_TRUE(sibling.Commit(true, &error)) << error.toStdString();
  EXPECT_FALSE(sibling.IsOpen());
  EXPECT_EQ(testenv::ReadFile(target), "the new bytes");
  const struct stat st = LStat(target);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1'300'000'000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500);
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
  // A second commit has nothing to put in place.
  EXPECT_FALSE(sibling.Commit(true));
  EXPECT_EQ(testenv::ReadFile(target), "the new bytes");
}

// A failure after the rename is told apart from one before it: the new
// bytes are in place then, and the caller must not do the work again.
TEST_F(SiblingFileTest, ACommitTellsNotReplacedFromReplacedButNotFlushed)
{
  // A handle made without Create has no file, so its commit must report that nothing was replaced
  // and leave the target alone.
  TSiblingFile closed;
  EXPECT_EQ(closed.Commit(false).Outcome, TCommitResult::crNotReplaced);
  EXPECT_EQ(testenv::ReadFile(target), "the original");

  TSiblingFile sibling = TSiblingFile::Create(target);
  ASSERT_TRUE(sibling.Write("turned"));
  QStringList flushed;
  // Takes the place of the folder flush, records which folder is flushed and reports EIO as the
  // error. The lambda refers to the local list, so it has to be unset before the test returns.
  SetFolderFlush([&](const QString& folder) {
    flushed << folder;
    return EIO;
  });
  QString error;
  const TCommitResult result = sibling.Commit(true, &error);
  SetFolderFlush({});
  EXPECT_EQ(result.Outcome, TCommitResult::crReplacedUnsynced);
  EXPECT_TRUE(result.Replaced());
  // The result converts to false although the bytes are in place. A caller that tests only for
  // success would take this for a plain failure, so Replaced() has to be asked before the work is
  // repeated.
  EXPECT_FALSE(bool(result));
  EXPECT_TRUE(error.startsWith("Replaced, but cannot flush the folder")) << error.toStdString();
  EXPECT_EQ(flushed, QStringList{dir.path()});
  EXPECT_EQ(testenv::ReadFile(target), "turned");
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
}

TEST_F(SiblingFileTest, DropAndAnUncommittedHandleLeaveTheOriginal)
{
  {
    TSiblingFile dropped = TSiblingFile::Create(target);
    ASSERT_TRUE(dropped.Write("never"));
    dropped.Drop();
    EXPECT_FALSE(dropped.IsOpen());
    // After Drop there is no temporary file to move, so a commit fails just as on a handle that
    // was never opened.
    EXPECT_FALSE(dropped.Commit(false));
  }
  {
    TSiblingFile forgotten = TSiblingFile::Create(target);
    ASSERT_TRUE(forgotten.Write("never either"));
    // Moved around as callers do: only the last owner drops it, once.
    TSiblingFile moved = std::move(forgotten);
    TSiblingFile assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.IsOpen());
    EXPECT_FALSE(moved.IsOpen());
    // The two names are the target and one temporary file: neither move removed it or made a
    // second. When the block ends, the handle called assigned still owns it and removes it.
    EXPECT_EQ(Entries(dir.path()).size(), 2);
  }
  EXPECT_EQ(testenv::ReadFile(target), "the original");
  EXPECT_EQ(LStat(target).st_mtim.tv_sec, 1'300'000'000);
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
}

// The name alone must not decide what Drop deletes. The sibling's file is unlinked and another one
// made under the same name, and that one has to survive.
TEST_F(SiblingFileTest, DropRemovesOnlyTheFileItMade)
{
  TSiblingFile sibling = TSiblingFile::Create(target);
  const QString temp = sibling.Path();
  // Someone else's file took the temporary name meanwhile.
  ASSERT_EQ(::unlink(QFile::encodeName(temp).constData()), 0);
  testenv::WriteFile(temp, "not ours");
  sibling.Drop();
  EXPECT_EQ(testenv::ReadFile(temp), "not ours");
}

TEST_F(SiblingFileTest, AReadOnlyFolderRefusesTheSiblingAndKeepsTheOriginal)
{
  // Without write permission on the folder no name can be added to it. Root would pass this check,
  // so the attempt is made in a child that gives up that right. The mode is restored afterwards,
  // before the fixture has to delete the folder.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
  // Expectations recorded in the child would not reach this process, so each step that goes wrong
  // has its own status: 98 for rights that could not be given up, 1 and 2 for a call that wrongly
  // succeeded, 3 for the wrong message.
  const int status = testenv::RunInChild([&] {
    if (!testenv::DropPermissionOverride())
      return 98;
    QString error;
    if (TSiblingFile::Create(target, true, &error).IsOpen())
      return 1;
    if (ReplaceFileContents(target, "x", true, &error))
      return 2;
    return error.contains("Cannot create a temporary file") ? 0 : 3;
  });
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testenv::ReadFile(target), "the original");
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
}

TEST_F(SiblingFileTest, AWriteBeyondTheFileSizeLimitFailsAndRemovesTheSibling)
{
  const int status = testenv::RunWithFileSizeLimit(4096, [&] {
    TSiblingFile sibling = TSiblingFile::Create(target);
    if (!sibling.IsOpen())
      return 1;
    QString error;
    // The first 3000 bytes fit under 4096 and the second 3000 would reach 6000, so the second
    // write has to fail. Leaving the lambda destroys the handle, which removes the partly written
    // file.
    if (sibling.Write(QByteArray(3000, 'a'), &error) && sibling.Write(QByteArray(3000, 'b'), &error))
      return 2;  // the limit did not bite
    return error.isEmpty() ? 3 : 0;  // destroyed uncommitted
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testenv::ReadFile(target), "the original");
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
}

TEST_F(SiblingFileTest, ATargetThatBecameAFolderIsNotReplaced)
{
  TSiblingFile sibling = TSiblingFile::Create(target);
  ASSERT_TRUE(sibling.Write("new"));
  // The target was a regular file when the sibling was made and is a folder by the time of the
  // commit, so the check has to be repeated there.
  ASSERT_EQ(::unlink(QFile::encodeName(target).constData()), 0);
  ASSERT_TRUE(QDir().mkdir(target));
  QString error;
  EXPECT_FALSE(sibling.Commit(true, &error));
  EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
  EXPECT_TRUE(QFileInfo(target).isDir());
  // The handle is still alive here, so it is the failed commit itself that removed the temporary
  // file, not the destructor.
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
}

// ---------------------------------------------------------------- write permission

// Every way of putting new bytes in a file's place asks whether the user may
// write the file, although the folder would let the rename through: a
// read-only file and another user's file are refused with the system's
// reason, naming the file; a file the program keeps for itself is replaced
// whatever its mode. Run in a child without root's override of file modes.
enum class TReplaceWay { Contents, SiblingCommit, WithTemp };

struct TReplaceWayRow {
  const char* name;
  TReplaceWay way;
};
PICROVA_PRINT_ROW_BY_NAME(TReplaceWayRow)

struct TPermissionRow {
  const char* name;
  mode_t mode;
  // Hands the file to another user before the attempt, which needs root; the row is skipped
  // otherwise.
  bool foreign;
  TReplaceCheck check;
  // The expected outcome: it decides both the child's status and the bytes that must be in the
  // file afterwards.
  bool replaced;
};
PICROVA_PRINT_ROW_BY_NAME(TPermissionRow)

bool Replace(TReplaceWay way, const QString& target, TReplaceCheck check, QString* error)
{
  // Each way passes the same bytes, does not keep the date and follows links, so that within a row
  // of the table only the way itself differs.
  switch (way) {
    case TReplaceWay::Contents:
      return ReplaceFileContents(target, "new", false, error, true, check);
    case TReplaceWay::SiblingCommit: {
      TSiblingFile sibling = TSiblingFile::Create(target, true, error, check);
      // Stops at the first step that fails, so the error text is that of the step which refused.
      return sibling.IsOpen() && sibling.Write("new", error) && bool(sibling.Commit(false, error));
    }
    case TReplaceWay::WithTemp: {
      // Making the temporary file takes no check argument, so in this way the permission is asked
      // by ReplaceFileWithTemp. On a refusal the file is removed here, or the listing at the end
      // of the test would show it.
      const QString temp = CreateSiblingTempFile(target, error);
      testenv::WriteFile(temp, "new");
      const bool done = ReplaceFileWithTemp(temp, target, false, error, true, check);
      if (!done)
        QFile::remove(temp);
      return done;
    }
  }
  return false;
}

class ReplacePermission
    : public FileReplaceTest,
      public ::testing::WithParamInterface<std::tuple<TReplaceWayRow, TPermissionRow>> {};

TEST_P(ReplacePermission, OnlyAFileTheUserMayWriteIsReplaced)
{
  const auto& [way, row] = GetParam();
  const QString target = Path("photo.jpg");
  testenv::WriteFile(target, "the original");
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), row.mode), 0);
  if (row.foreign && !testenv::GiveToAnotherUser(target))
    GTEST_SKIP() << "only root can make a file another user's";
  const int status = testenv::RunInChild([&] {
    if (!testenv::DropPermissionOverride())
      return 98;
    QString error;
    // Status 0 means replaced, 1 refused with a message that has both the path and the system's
    // text for EACCES, and 2 refused in some other way. The parent accepts 2 for no row.
    if (Replace(way.way, target, row.check, &error))
      return 0;
    return error.contains(target) && error.contains(QString::fromLocal8Bit(std::strerror(EACCES)))
               ? 1
               : 2;
  });
  EXPECT_EQ(status, row.replaced ? 0 : 1);
  EXPECT_EQ(testenv::ReadFile(target), row.replaced ? "new" : "the original");
  // Holds in either case: a refused file is untouched, and a replaced one passes its mode on, so
  // 0444 stays 0444 even after new bytes were put in place.
  EXPECT_EQ(LStat(target).st_mode & 07777, row.mode);
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
}

const TReplaceWayRow kReplaceWays[] = {
    {"contents", TReplaceWay::Contents},
    {"sibling_commit", TReplaceWay::SiblingCommit},
    {"with_temp", TReplaceWay::WithTemp},
};
// The folder is writable throughout, so the outcome rests on the file and the check. The second
// and fourth rows have the same mode 0444 and differ only in the check: the first of them is
// refused, the other replaced.
const TPermissionRow kPermissionRows[] = {
    {"writable", 0644, false, TReplaceCheck::WritableFile, true},
    {"read_only", 0444, false, TReplaceCheck::WritableFile, false},
    {"another_users", 0644, true, TReplaceCheck::WritableFile, false},
    {"programs_own_read_only", 0444, false, TReplaceCheck::FolderOnly, true},
};
// Three ways times four rows give twelve tests, with names such as contents_read_only.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplacePermission,
    ::testing::Combine(::testing::ValuesIn(kReplaceWays), ::testing::ValuesIn(kPermissionRows)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The mode can change between the sibling's making and the commit: the
// commit asks again.
TEST_F(SiblingFileTest, AFileMadeReadOnlyBeforeTheCommitIsNotReplaced)
{
  const int status = testenv::RunInChild([&] {
    if (!testenv::DropPermissionOverride())
      return 98;
    TSiblingFile sibling = TSiblingFile::Create(target);
    if (!sibling.IsOpen() || !sibling.Write("new"))
      return 2;
    // SetUp left the file at 0640, so making the sibling was allowed. Now 0440 takes the owner's
    // write permission away, and the commit must refuse although the new bytes are already
    // written.
    if (::chmod(QFile::encodeName(target).constData(), 0440) != 0)
      return 3;
    QString error;
    const TCommitResult committed = sibling.Commit(true, &error);
    return committed.Outcome == TCommitResult::crNotReplaced && error.contains(target) ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testenv::ReadFile(target), "the original");
  EXPECT_EQ(Entries(dir.path()), QStringList{"photo.jpg"});
}

// ---------------------------------------------------------------- leftovers

TEST_F(FileReplaceTest, OnlyTheMarkedSiblingsOfAGoneWriterAreSwept)
{
  const QString target = Path("picrovai.dat");
  testenv::WriteFile(target, "cache");
  // What a write killed before its rename leaves: its sibling, marked and
  // no longer held.
  QString leftover;
  ::close(CreateSiblingTemp(target, TSiblingMark::Marked, &leftover));
  // A sibling made for a writer that closes it and writes it by name.
  const QString byName = CreateSiblingTempFile(target);
  // The handle is a temporary object that is destroyed at the end of this statement, so the name
  // is all that remains and its file is already gone.
  const QString fresh = TSiblingFile::Create(target).Path();  // dropped at once
  ASSERT_FALSE(QFile::exists(fresh));
  TSiblingFile live = TSiblingFile::Create(target);
  ASSERT_TRUE(live.Write("being written"));

  // Three siblings are on disk now. The sweep takes only the one that is marked and no longer
  // held: byName must survive although nobody holds it open, and live because its writer still
  // does.
  EXPECT_EQ(RemoveStaleSiblings(target), 1);
  EXPECT_FALSE(QFile::exists(leftover));
  EXPECT_TRUE(QFile::exists(byName));
  EXPECT_TRUE(QFile::exists(live.Path()));
  EXPECT_EQ(testenv::ReadFile(target), "cache");
  ASSERT_TRUE(live.Commit(false));
  char mark[256];
  // A negative result means that the attribute is absent. The commit renames the sibling over the
  // target, so a mark left on it would stay on the user's file.
  EXPECT_LT(::getxattr(QFile::encodeName(target).constData(), kSiblingMarkAttribute, mark,
                       sizeof mark),
            0)
      << "the new file carries no mark under the target's name";
  EXPECT_EQ(RemoveStaleSiblings(target), 0);
  ASSERT_TRUE(QFile::remove(byName));
  EXPECT_EQ(Entries(dir.path()), QStringList{"picrovai.dat"});
}

}  // namespace
