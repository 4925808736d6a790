/*
 * Checks how temporary files beside a target are made, marked and swept up, and how links to a
 * target are resolved. Most tests create a real sibling with CreateSiblingTemp, close it as a
 * killed process would, then change one property and look at what RemoveStaleSiblings deletes. A
 * leftover goes only if its name has the right shape, its extended attribute names the target,
 * nobody holds it open as its writer, and it is a regular file of the same user. The link tests
 * stand apart and share no state with these.
 */
#include "platform/temp_siblings.h"

#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QStringList Entries(const QString& folder)
{
  // Siblings begin with a dot, so without the Hidden flag a leftover would be missed and the
  // folder would look empty.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot, QDir::Name);
}

// A sibling of `target` as a write made it and left it when it was killed:
// marked, filled, and no longer held.
QString KilledWrite(const QString& target, TSiblingMark mark = TSiblingMark::Marked)
{
  QString path;
  // The descriptor is what tells a live write from a dead one: closing it below turns the file
  // into a leftover, while the row that keeps it open expects the file to stay.
  const int fd = CreateSiblingTemp(target, mark, &path);
  EXPECT_GE(fd, 0);
  if (fd >= 0) {
    EXPECT_EQ(::write(fd, "half written", 12), 12);
    ::close(fd);
  }
  return path;
}

void RenameTo(const QString& from, const QString& to)
{
  ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

QByteArray MarkOf(const QString& path)
{
  char value[512];
  // A missing attribute, a missing file and a value of more than 512 bytes all give a negative
  // result and so an empty array. The length is passed on because the value has no closing zero.
  const ssize_t got =
      ::getxattr(QFile::encodeName(path).constData(), kSiblingMarkAttribute, value, sizeof value);
  return got < 0 ? QByteArray() : QByteArray(value, got);
}

// One entry beside "photo.jpg" and whether a sweep for that file takes it.
struct TLeftoverRow {
  // Also the test's name in gtest, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Makes the entry in the folder beside `target`; returns its path, and a
  // descriptor to hold during the sweep in `held`.
  std::function<QString(const QString& target, int& held)> make;
  bool removed;
  bool needsRoot = false;  // only root can give a file away
};
PICROVA_PRINT_ROW_BY_NAME(TLeftoverRow)

QString Named(const QString& target, const char* name)
{
  return QFileInfo(target).absolutePath() + u'/' + QLatin1String(name);
}

// What a killed write left, under another name.
QString Renamed(const QString& target, const char* name)
{
  // The attribute belongs to the file and not to its name, so it survives the rename. A row built
  // this way has a valid mark, and only the new name can decide whether the sweep takes it.
  const QString to = Named(target, name);
  RenameTo(KilledWrite(target), to);
  return to;
}

QString Written(const QString& target, const char* name)
{
  // The file has the wanted name but no mark, so the sweep must take it for somebody else's.
  const QString path = Named(target, name);
  testenv::WriteFile(path, "the user's own");
  return path;
}

class StaleSiblings : public testing::TestWithParam<TLeftoverRow> {};

TEST_P(StaleSiblings, OnlyTheMarkedLeftoversOfAGoneWriterGo)
{
  if (GetParam().needsRoot && ::geteuid() != 0)
    GTEST_SKIP() << "only root can give a file away";
  QTemporaryDir dir;
  const QString target = dir.filePath("photo.jpg");
  testenv::WriteFile(target, "photo");
  testenv::WriteFile(dir.filePath("elsewhere.txt"), "kept");
  // Stays -1 unless the row keeps a writer's descriptor open across the sweep.
  int held = -1;
  const QString entry = GetParam().make(target, held);
  ASSERT_FALSE(entry.isEmpty());

  EXPECT_EQ(RemoveStaleSiblings(target), GetParam().removed ? 1 : 0);
  // QFileInfo::exists follows links and is false for a dangling one, so isSymLink is asked as well
  // to see the entry itself.
  EXPECT_EQ(QFileInfo(entry).exists() || QFileInfo(entry).isSymLink(), !GetParam().removed);
  EXPECT_EQ(testenv::ReadFile(target), "photo");
  EXPECT_EQ(testenv::ReadFile(dir.filePath("elsewhere.txt")), "kept");
  // Closed only after the sweep and its checks; earlier, the file would count as left behind.
  if (held >= 0)
    ::close(held);
}

// The rows from the third on each break one condition. The full shape ends in six letters or
// digits, as in aZ09xY; aZ09x has five, aZ09xYz seven, and aZ-9xY a character that is neither.
// Only the first row, which breaks nothing, is removed.
INSTANTIATE_TEST_SUITE_P(
  Rows, StaleSiblings,
  testing::Values(
    TLeftoverRow{"left_by_a_killed_write", [](const QString& t, int&) { return KilledWrite(t); },
                 true},
    TLeftoverRow{"still_being_written",
                 [](const QString& t, int& held) {
                   QString path;
                   // The descriptor goes out through held instead of being closed, which plays a
                   // write still under way.
                   held = CreateSiblingTemp(t, TSiblingMark::Marked, &path);
                   return path;
                 },
                 false},
    TLeftoverRow{"never_marked",
                 [](const QString& t, int&) { return KilledWrite(t, TSiblingMark::Unmarked); },
                 false},
    TLeftoverRow{"our_shape_from_another_program",
                 [](const QString& t, int&) { return Written(t, ".photo.jpg.picrova-aZ09xY"); },
                 false},
    TLeftoverRow{"the_old_shape_from_another_program",
                 [](const QString& t, int&) { return Written(t, ".photo.jpg.aZ09xY"); }, false},
    TLeftoverRow{"the_mark_of_another_file",
                 [](const QString& t, int&) {
                   // The name fits photo.jpg, but the mark written at creation still says
                   // other.jpg.
                   return Renamed(Named(t, "other.jpg"), ".photo.jpg.picrova-aZ09xY");
                 },
                 false},
    TLeftoverRow{"one_letter_short",
                 [](const QString& t, int&) { return Renamed(t, ".photo.jpg.picrova-aZ09x"); },
                 false},
    TLeftoverRow{"one_letter_more",
                 [](const QString& t, int&) { return Renamed(t, ".photo.jpg.picrova-aZ09xYz"); },
                 false},
    TLeftoverRow{"not_a_letter_or_digit",
                 [](const QString& t, int&) { return Renamed(t, ".photo.jpg.picrova-aZ-9xY"); },
                 false},
    TLeftoverRow{"not_hidden",
                 [](const QString& t, int&) { return Renamed(t, "photo.jpg.picrova-aZ09xY"); },
                 false},
    TLeftoverRow{"a_link",
                 [](const QString& t, int&) {
                   const QString link = Named(t, ".photo.jpg.picrova-aZ09xY");
                   // The link points at the target itself, so a sweep that followed it would be
                   // judging the photo and not the entry.
                   EXPECT_EQ(::symlink("photo.jpg", QFile::encodeName(link).constData()), 0);
                   return link;
                 },
                 false},
    TLeftoverRow{"a_folder",
                 [](const QString& t, int&) {
                   const QString folder = Named(t, ".photo.jpg.picrova-aZ09xY");
                   EXPECT_TRUE(QDir().mkdir(folder));
                   return folder;
                 },
                 false},
    TLeftoverRow{"another_users",
                 [](const QString& t, int&) {
                   const QString path = KilledWrite(t);
                   // This row runs as root, whose rights would allow the removal; the file stays
                   // because its owner differs.
                   EXPECT_TRUE(testenv::GiveToAnotherUser(path));
                   return path;
                 },
                 false, true}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(StaleSiblings, AWriteMarksItsFileWithItsTargetUntilItIsUnmarked)
{
  QTemporaryDir dir;
  const QString target = dir.filePath("Fotos vom Mai.jpg");
  QString path;
  const int fd = CreateSiblingTemp(target, TSiblingMark::Marked, &path);
  ASSERT_GE(fd, 0);
  // The random tail differs from run to run and is cut off before comparing; the rest is a dot,
  // the target's name and the fixed ending.
  EXPECT_EQ(QFileInfo(path).fileName().chopped(kSiblingTempRandomChars),
            ".Fotos vom Mai.jpg.picrova-");
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  // Only the owner may read or write the unfinished file; the mask also shows that no special bits
  // are set.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // The mark holds the bare file name without its folder, spaces included.
  EXPECT_EQ(MarkOf(path), "Fotos vom Mai.jpg");
  UnmarkSiblingTemp(fd);
  EXPECT_EQ(MarkOf(path), QByteArray());
  ::close(fd);
  // The name still has the shape of a sibling and the descriptor is closed, so the missing mark
  // alone keeps the file.
  EXPECT_EQ(RemoveStaleSiblings(target), 0) << "no longer a leftover";
  EXPECT_EQ(MarkOf(KilledWrite(target, TSiblingMark::Unmarked)), QByteArray());
}

// Two long names that start alike share the cut prefix of their siblings;
// the mark still tells them apart.
TEST(StaleSiblings, LongNamesSharingTheCutPrefixAreToldApartByTheMark)
{
  QTemporaryDir dir;
  // Both names have 235 characters and differ only in the 231st, which the cut drops.
  const QString first = dir.filePath(QString(230, u'n') + "1.jpg");
  const QString second = dir.filePath(QString(230, u'n') + "2.jpg");
  EXPECT_EQ(SiblingTempPrefix(first), SiblingTempPrefix(second));
  EXPECT_LE(QFile::encodeName(SiblingTempPrefix(first)).size(), kSiblingTempPrefixMaxBytes);
  // The cut shortens the name part and leaves the ending whole, so the sweep can still recognise
  // the shape.
  EXPECT_TRUE(SiblingTempPrefix(first).endsWith(".picrova-"));
  const QString leftover = KilledWrite(first);
  EXPECT_EQ(RemoveStaleSiblings(second), 0);
  EXPECT_TRUE(QFile::exists(leftover));
  EXPECT_EQ(RemoveStaleSiblings(first), 1);
  EXPECT_FALSE(QFile::exists(leftover));
}

TEST(StaleSiblings, TheFolderSweepTakesTheLeftoversOfTheTargetsItIsGiven)
{
  QTemporaryDir dir;
  for (const char* name : {"a.mp3", "b.MP3", "c.jpg"})
    KilledWrite(dir.filePath(name));
  // A second leftover of the same target gets its own random tail. Two for a.mp3 and one for b.MP3
  // make the three removed; c.jpg is refused by the filter. None of the targets exists, so the
  // sweep needs only the leftovers.
  KilledWrite(dir.filePath("a.mp3"));
  EXPECT_EQ(RemoveStaleSiblingsIn(dir.path(),
                                  [](const QString& name) {
                                    // The filter is given the target's name; a sibling's own name
                                    // ends in random characters and would never match.
                                    return name.endsWith(".mp3", Qt::CaseInsensitive);
                                  }),
            3);
  const QStringList left = Entries(dir.path());
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(left.front().startsWith(".c.jpg.picrova-")) << left.front().toStdString();
}

// ---------------------------------------------------------------- links

TEST(ResolveLinkedFile, FollowsLinksToAnAbsolutePathAndRefusesBrokenOnes)
{
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.filePath("real")));
  const QString real = dir.filePath("real/file");
  testenv::WriteFile(real, "x");
  // The link text is stored as given and read relative to the link's folder. It need not exist
  // yet, which is what allows the dangling link and the loop.
  const auto link = [&](const char* to, const char* at) {
    ASSERT_EQ(::symlink(to, QFile::encodeName(dir.filePath(at)).constData()), 0);
  };
  link("real/file", "relative");
  link("relative", "chain");
  link("nothing", "dangling");
  link("loop_b", "loop_a");
  link("loop_a", "loop_b");
  // The temporary folder may itself lie behind a link, so the expected path is made canonical too.
  const QString canonical = QFileInfo(real).canonicalFilePath();

  EXPECT_EQ(ResolveLinkedFile(dir.filePath("relative")), canonical);
  EXPECT_EQ(ResolveLinkedFile(dir.filePath("chain")), canonical);
  // No link: the name as given, also for a file still to be made.
  EXPECT_EQ(ResolveLinkedFile(real), real);
  EXPECT_EQ(ResolveLinkedFile(dir.filePath("new")), dir.filePath("new"));
  QString error;
  // Failure is an empty path with the reason in error; the two kinds of broken link get different
  // texts.
  EXPECT_EQ(ResolveLinkedFile(dir.filePath("dangling"), &error), QString());
  EXPECT_TRUE(error.contains("leads to nothing")) << error.toStdString();
  EXPECT_EQ(ResolveLinkedFile(dir.filePath("loop_a"), &error), QString());
  EXPECT_TRUE(error.contains("loop")) << error.toStdString();
}

}  // namespace
