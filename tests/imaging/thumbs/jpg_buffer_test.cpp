/*
 * Runs the thumbnail buffer through the life of a grid and checks what remains on disk. Open scans
 * the folders, merges their cache files into one buffer file and delivers pictures for files that
 * have no usable thumbnail; Close splits the buffer back into one cache file per folder. Many
 * tests compare the caches before and after, using the count Cycle returns, the inode and the
 * bytes to tell a read from a rewrite. Later tests call the merge, split and drawing steps
 * directly, some with cache files built by hand.
 */
#include "imaging/thumbs/jpg_buffer.h"

#include "core/text/bd_timer.h"
#include "core/message_sink.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "imaging/thumbs/folder_scan.h"
#include "platform/temp_siblings.h"
#include "tests/imaging/thumb_cache_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

#include <fcntl.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

namespace {

using cachefix::ParseCacheFile;
using cachefix::RunInChild;
using cachefix::StoredName;

constexpr char kCache[] = "picrovai.dat";

// A save that puts a new file in place by rename gives the path another inode, so comparing inodes
// shows whether a cache was rewritten even when its bytes are equal.
struct TStat {
  ino_t inode = 0;
  bool exists = false;
  bool link = false;
  mode_t mode = 0;
};

TStat StatOf(const QString& path)
{
  struct stat st {};
  TStat result;
  // lstat reports a symbolic link itself and not its target, and if it fails the result keeps
  // exists false.
  if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
    result.exists = true;
    result.inode = st.st_ino;
    result.link = S_ISLNK(st.st_mode);
    result.mode = st.st_mode & 07777;
  }
  return result;
}

void Chmod(const QString& path, mode_t mode)
{
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// The grid's use of the buffer: open a folder set (scan, merge, link,
// build what is missing), then close it (split back, clear).
class ThumbBuffer : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    SetGraphicFilterSource([] { return QStringLiteral("All (*.jpg)|*.jpg|JPEG Image (*.jpg)|*.jpg"); });
    // Reachable for an unprivileged child.
    Chmod(dir.path(), 0755);
  }
  void TearDown() override { SetGraphicFilterSource({}); }

  QString Folder(const QString& name)
  {
    const QString path = dir.path() + u'/' + name + u'/';
    QDir().mkpath(path);
    return path;
  }
  QString Cache(const QString& folder) const { return folder + kCache; }

  // The sizes differ from image to image, 100 + i bytes, and the contents are not pictures, since
  // Deliver makes up the thumbnails. A second call with a larger count writes the first files
  // again, but at the same size and within seconds, so their thumbnails still match.
  void MakeImages(const QString& folder, int count, const char* prefix = "Img")
  {
    for (int i = 0; i < count; ++i)
      testenv::WriteFile(folder + QStringLiteral("%1%2.JPG").arg(prefix).arg(i, 2, 10, QChar(u'0')),
                         QByteArray(100 + i, 'i'));
  }

  // Opens the folders in a new grid list; returns how many thumbnails had
  // to be built.
  int Open(TBmpFileImageList& grid, const QStringList& folders)
  {
    TBmpFileList files;
    for (const QString& folder : folders) {
      TBmpFileList one;
      // ScanFolderFiles empties the list it is given, so each folder needs its own list before the
      // entries are gathered.
      ScanFolderFiles(folder, ffImages, one, {}, false);
      for (int i = 0; i < one.Count(); ++i)
        files.AddCopy(*one.Items(i), false);
    }
    grid.Assign(files, false);
    grid.LoadThumbnails({});
    // Must come before AssignMissingImages, which picks the entries that have no thumbnail or have
    // the rebuild flag set.
    grid.UpdateRebuildFlag(false);
    TBmpFileList work;
    work.AssignMissingImages(grid);
    for (int i = 0; i < work.Count(); ++i)
      Deliver(grid, *work.Items(i));
    return work.Count();
  }

  // Plays the part of the thumbnail builder: a red 100 x 75 picture is stored for an image said to
  // be 400 x 300, the numbers the cache checks look for later.
  static void Deliver(TBmpFileImageList& grid, const TBmpFileEntry& file)
  {
    TJPGEntry thumbnail(file.FileName, file.FileDateUTC, file.FileSize, 400, 300, false);
    QImage picture(100, 75, QImage::Format_RGB888);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(thumbnail.SetBitmap(picture));
    // The lock spans the lookup and the update, because the index found by name is only good while
    // the list stays as it is.
    const std::lock_guard<QRecursiveMutex> guard(grid.ListLock());
    ASSERT_NE(grid.UpdateJPGEntry(grid.FastFindIndexByFileName(file.FileName), &thumbnail), nullptr);
  }

  // Saving takes the thumbnails from the open buffer, so it has to come before CloseFile and
  // Clear.
  static void Close(TBmpFileImageList& grid)
  {
    if (grid.Count() > 0)
      grid.Buffer().SaveFolderFiles({});
    grid.Buffer().CloseFile();
    grid.Clear();
  }

  // One whole session. A return of 0 means that the caches supplied every thumbnail.
  int Cycle(const QStringList& folders)
  {
    TBmpFileImageList grid(100, 100);
    const int built = Open(grid, folders);
    Close(grid);
    return built;
  }

  static QStringList StoredNames(const QString& cache)
  {
    const cachefix::TParsed parsed = ParseCacheFile(testenv::ReadFile(cache));
    QStringList names;
    for (const cachefix::TRecord& r : parsed.records)
      names.append(QString::fromUtf8(StoredName(r)));
    return names;
  }

  QTemporaryDir dir;
};

// ---------------------------------------------------------------- merge and split

TEST_F(ThumbBuffer, AFolderKeepsItsThumbnailsInItsCacheFile)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 10);
  EXPECT_EQ(Cycle({folder}), 10);

  const QByteArray bytes = testenv::ReadFile(Cache(folder));
  const cachefix::TParsed parsed = ParseCacheFile(bytes);
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.header.count, 10u);
  ASSERT_EQ(parsed.records.size(), 10u);
  for (std::size_t i = 0; i < parsed.records.size(); ++i) {
    const cachefix::TRecord& r = parsed.records[i];
    // Bare names, lower-cased as the format holds them; new IDs from 1.
    EXPECT_EQ(StoredName(r), QStringLiteral("img%1.jpg").arg(i, 2, 10, QChar(u'0')).toUtf8());
    EXPECT_EQ(r.id, i + 1);
    EXPECT_EQ(r.size, std::int64_t(100 + i));
    EXPECT_EQ(r.width, 100u);
    EXPECT_EQ(r.height, 75u);
    EXPECT_EQ(r.orgWidth, 400u);
    EXPECT_FALSE(cachefix::DataAt(bytes, r.dataPos).isEmpty());
  }
  // The umask can only be read by setting it, so the lambda sets 0 and puts the old value back.
  // The cache gets the mode of an ordinarily created file, such as 0644 under a mask of 022.
  EXPECT_EQ(StatOf(Cache(folder)).mode, 0666 & ~[] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }());
}

TEST_F(ThumbBuffer, AnUnchangedFolderIsNotRewritten)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 10);
  Cycle({folder});
  const TStat before = StatOf(Cache(folder));
  const QByteArray bytes = testenv::ReadFile(Cache(folder));

  EXPECT_EQ(Cycle({folder}), 0);
  EXPECT_EQ(StatOf(Cache(folder)).inode, before.inode);
  EXPECT_EQ(testenv::ReadFile(Cache(folder)), bytes);
}

TEST_F(ThumbBuffer, ADeletedImageLeavesTheFileWithTheOthers)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 10);
  Cycle({folder});
  const TStat before = StatOf(Cache(folder));
  ASSERT_TRUE(QFile::remove(folder + "Img03.JPG"));

  // Nothing is built, yet the file is replaced: a stored name without a file is enough to make the
  // cache out of date.
  EXPECT_EQ(Cycle({folder}), 0);
  EXPECT_NE(StatOf(Cache(folder)).inode, before.inode);
  const QStringList names = StoredNames(Cache(folder));
  EXPECT_EQ(names.size(), 9);
  EXPECT_FALSE(names.contains("img03.jpg"));
}

TEST_F(ThumbBuffer, AChangedImageIsBuiltAgainAndStored)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 3);
  Cycle({folder});
  // The size goes from 101 to 5000 bytes. The date is too close to the stored one to give the
  // change away, so the size has to.
  testenv::WriteFile(folder + "Img01.JPG", QByteArray(5000, 'c'));

  EXPECT_EQ(Cycle({folder}), 1);
  const cachefix::TParsed parsed = ParseCacheFile(testenv::ReadFile(Cache(folder)));
  ASSERT_EQ(parsed.records.size(), 3u);
  bool found = false;
  for (const cachefix::TRecord& r : parsed.records)
    if (StoredName(r) == "img01.jpg") {
      found = true;
      EXPECT_EQ(r.size, 5000);
    }
  EXPECT_TRUE(found);
}

TEST_F(ThumbBuffer, AFileWithAWrongMagicIsReplaced)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 4);
  Cycle({folder});
  QByteArray bytes = testenv::ReadFile(Cache(folder));
  // One wrong byte at the start makes the whole cache unusable: four thumbnails are built anew,
  // and the second session finds all four in the file that replaced it.
  bytes[0] = 'X';
  testenv::WriteFile(Cache(folder), bytes);

  EXPECT_EQ(Cycle({folder}), 4);
  EXPECT_EQ(ParseCacheFile(testenv::ReadFile(Cache(folder))).header.magic.left(6), "Orvane");
  EXPECT_EQ(StoredNames(Cache(folder)).size(), 4);
  EXPECT_EQ(Cycle({folder}), 0);
}

struct TMidwayRow {
  const char* name;
  std::function<void(const QString& cache)> damage;
};
PICROVA_PRINT_ROW_BY_NAME(TMidwayRow)

class ThumbBufferMidway : public ThumbBuffer, public testing::WithParamInterface<TMidwayRow> {};

// No thumbnail changes during the session, so the modified flags alone would leave the folder
// alone at Close. The save has to look at the file on disk as well.
TEST_P(ThumbBufferMidway, ACacheFileLostWhileOpenIsWrittenAgain)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 5);
  Cycle({folder});
  TBmpFileImageList grid(100, 100);
  EXPECT_EQ(Open(grid, {folder}), 0);  // all from the cache: nothing marks the folder changed
  GetParam().damage(Cache(folder));
  Close(grid);
  const cachefix::TParsed parsed = ParseCacheFile(testenv::ReadFile(Cache(folder)));
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.header.count, 5u);
  EXPECT_EQ(parsed.records.size(), 5u);
}

// The last row leaves the rest of the file in shape but writes a count of 4 into its header, which
// no longer agrees with the five thumbnails in the buffer.
INSTANTIATE_TEST_SUITE_P(
  Rows, ThumbBufferMidway,
  testing::Values(TMidwayRow{"vanished", [](const QString& c) { QFile::remove(c); }},
                  TMidwayRow{"invalid", [](const QString& c) { testenv::WriteFile(c, "garbage"); }},
                  TMidwayRow{"other_count",
                             [](const QString& c) {
                               QByteArray b = testenv::ReadFile(c);
                               b.replace(48, 4, cachefix::U32(4));
                               testenv::WriteFile(c, b);
                             }}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbBuffer, FoldersDifferingOnlyInCaseStayApart)
{
  // File names are matched without regard to case, but these are two folders on a file system that
  // tells them apart. Joining them would put five thumbnails into one cache and leave the other
  // folder without.
  const QString upper = Folder("Pics");
  const QString lower = Folder("pics");
  MakeImages(upper, 3, "Up");
  MakeImages(lower, 2, "low");
  EXPECT_EQ(Cycle({upper, lower}), 5);
  EXPECT_EQ(StoredNames(Cache(upper)), QStringList({"up00.jpg", "up01.jpg", "up02.jpg"}));
  EXPECT_EQ(StoredNames(Cache(lower)), QStringList({"low00.jpg", "low01.jpg"}));
  EXPECT_EQ(Cycle({upper, lower}), 0);
}

TEST_F(ThumbBuffer, AFolderWithoutThumbnailDataLosesItsFile)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 3);
  Cycle({folder});
  TBmpFileImageList grid(100, 100);
  Open(grid, {folder});
  for (int i = 0; i < grid.Count(); ++i) {
    // An entry that never got a bitmap has no data, and putting it over the good one takes the
    // data away. With nothing left to store, the save removes the cache.
    const TJPGEntry empty(grid.Items(i)->FileName, 0, 0, 0, 0, false);
    ASSERT_NE(grid.UpdateJPGEntry(i, &empty), nullptr);
  }
  Close(grid);
  EXPECT_FALSE(StatOf(Cache(folder)).exists);
}

TEST_F(ThumbBuffer, WithSavingOffNothingIsWrittenOrDeleted)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 2);
  TBmpFileImageList grid(100, 100);
  Open(grid, {folder});
  grid.Buffer().SetThumbsSave(false);
  // The refused save leaves the buffer as it was, which is why turning saving on again is enough
  // for the next call to write both thumbnails.
  EXPECT_FALSE(grid.Buffer().SaveFolderFiles({}));
  EXPECT_FALSE(StatOf(Cache(folder)).exists);
  grid.Buffer().SetThumbsSave(true);
  EXPECT_TRUE(grid.Buffer().SaveFolderFiles({}));
  EXPECT_TRUE(StatOf(Cache(folder)).exists);
  grid.Clear();

  TBmpFileImageList none(100, 100);
  EXPECT_FALSE(none.Buffer().SaveFolderFiles({}));  // no buffer file open
}

TEST_F(ThumbBuffer, HidingChangesNothingOnThisPlatform)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 2);
  Cycle({folder});
  const TStat before = StatOf(Cache(folder));
  TBmpFileImageList grid(100, 100);
  Open(grid, {folder});
  grid.Buffer().SetThumbsHide(true);
  EXPECT_TRUE(grid.Buffer().ThumbsHide());
  Close(grid);
  const TStat after = StatOf(Cache(folder));
  EXPECT_EQ(after.inode, before.inode);
  EXPECT_EQ(after.mode, before.mode);
}

// ---------------------------------------------------------------- files we must not touch

struct TPermissionRow {
  const char* name;
  mode_t folderMode;
  mode_t fileMode;
  bool kept;
};
PICROVA_PRINT_ROW_BY_NAME(TPermissionRow)

class ThumbBufferPermissions : public ThumbBuffer,
                               public testing::WithParamInterface<TPermissionRow> {};

TEST_P(ThumbBufferPermissions, AFileTheUserMayNotReplaceIsKept)
{
  const TPermissionRow& row = GetParam();
  const QString folder = Folder("fotos");
  MakeImages(folder, 3);
  Cycle({folder});
  const QByteArray bytes = testenv::ReadFile(Cache(folder));
  // Images 0 to 2 are written again with the same sizes and close dates, so only the fourth has to
  // be built.
  MakeImages(folder, 4);  // one more image: the folder's file is out of date
  TBmpFileImageList grid(100, 100);
  ASSERT_EQ(Open(grid, {folder}), 1);
  Chmod(Cache(folder), row.fileMode);
  Chmod(folder, row.folderMode);
  // Saved by a user that permissions bind.
  const int status = RunInChild([&] { return grid.Buffer().SaveFolderFiles({}) ? 0 : 1; }, true);
  Chmod(folder, 0755);
  // A status of 0 means that the save returns true in all three rows, also where it keeps the old
  // file, so the contents below have to tell the cases apart.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testenv::ReadFile(Cache(folder)) == bytes, row.kept);
  EXPECT_EQ(StoredNames(Cache(folder)).size(), row.kept ? 3 : 4);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 5);  // no temporary left
  grid.Clear();
}

// In the read_only_file row the folder would let anyone rename a new file over the cache, so the
// file's own mode has to be checked; the rename by itself would not fail.
INSTANTIATE_TEST_SUITE_P(Rows, ThumbBufferPermissions,
                         testing::Values(TPermissionRow{"read_only_folder", 0555, 0644, true},
                                         TPermissionRow{"read_only_file", 0777, 0444, true},
                                         TPermissionRow{"writable", 0777, 0666, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbBuffer, AFailedWriteLeavesTheOldFileByteForByte)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 3);
  Cycle({folder});
  const QByteArray bytes = testenv::ReadFile(Cache(folder));
  const TStat before = StatOf(Cache(folder));
  MakeImages(folder, 30);
  TBmpFileImageList grid(100, 100);
  ASSERT_EQ(Open(grid, {folder}), 27);
  // The new file would be far larger than the child may write.
  const int status = RunInChild(
    [&] {
      // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
      // ignored the write fails with an error instead, and the save has to cope with it.
      std::signal(SIGXFSZ, SIG_IGN);
      // Lowering the hard limit cannot be undone without privileges, so it is done in a child.
      const rlimit limit{4096, 4096};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
      return grid.Buffer().SaveFolderFiles({}) ? 0 : 1;
    },
    false);
  // The save still returns true after a failed write; only the unchanged file shows what happened.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testenv::ReadFile(Cache(folder)), bytes);
  EXPECT_EQ(StatOf(Cache(folder)).inode, before.inode);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 31);  // no temporary left
  grid.Clear();
}

TEST_F(ThumbBuffer, APlantedLinkIsNeverFollowed)
{
  const QString folder = Folder("fotos");
  const QString elsewhere = Folder("elsewhere");
  MakeImages(elsewhere, 2);
  Cycle({elsewhere});
  const QByteArray victim = testenv::ReadFile(Cache(elsewhere));
  ASSERT_EQ(::symlink(QFile::encodeName(Cache(elsewhere)).constData(),
                      QFile::encodeName(Cache(folder)).constData()),
            0);
  MakeImages(folder, 3, "own");

  // The linked file is not read as this folder's cache, and the save puts a
  // file of its own in the link's place.
  EXPECT_EQ(Cycle({folder}), 3);
  EXPECT_EQ(testenv::ReadFile(Cache(elsewhere)), victim);
  EXPECT_FALSE(StatOf(Cache(folder)).link);
  EXPECT_EQ(StoredNames(Cache(folder)), QStringList({"own00.jpg", "own01.jpg", "own02.jpg"}));
}

TEST_F(ThumbBuffer, AWriteClearsTheLeftoversOfAKilledWriteOnly)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 2);
  // A write killed before its rename, one still going on, and files of the
  // user's that only look alike.
  QString stale;
  ::close(CreateSiblingTemp(Cache(folder), TSiblingMark::Marked, &stale));
  QString young;
  // This descriptor stays open until the end, as for a write in progress, while the stale one is
  // closed at once, as if its process had died.
  const int going = CreateSiblingTemp(Cache(folder), TSiblingMark::Marked, &young);
  ASSERT_GE(going, 0);
  const QString users = folder + ".picrovai.dat.old";
  const QString alike = folder + ".picrovai.dat.k1LL3d";
  for (const QString& path : {users, alike})
    testenv::WriteFile(path, "half a cache");
  // The two look-alikes are made 300 seconds old, so they cannot survive merely for being fresh;
  // their names have to keep them.
  const time_t then = ::time(nullptr) - 300;
  const struct timespec times[2] = {{then, 0}, {then, 0}};
  for (const QString& path : {users, alike})
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

  EXPECT_EQ(Cycle({folder}), 2);
  EXPECT_FALSE(QFile::exists(stale));
  EXPECT_TRUE(QFile::exists(young));
  EXPECT_TRUE(QFile::exists(users));
  EXPECT_TRUE(QFile::exists(alike));
  ::close(going);
  EXPECT_EQ(StoredNames(Cache(folder)).size(), 2);
}

// ---------------------------------------------------------------- merging

TEST_F(ThumbBuffer, MergingSkipsUnreadableEntriesWithABeep)
{
  const QString folder = Folder("fotos");
  const QByteArray jpeg = cachefix::SolidJpeg(8, 8, Qt::red);
  cachefix::TRecord good;
  good.name = "good.jpg";
  // Any number other than 1 would do, to show that merging gives out new IDs.
  good.id = 40;
  good.size = 77;
  cachefix::TRecord bad;
  bad.name = "bad.jpg";
  // Not a position where a picture starts, so this record cannot be read. It costs one beep and
  // its neighbours are still merged.
  bad.dataPos = 9;
  cachefix::TRecord other;
  other.name = "other.jpg";
  testenv::WriteFile(Cache(folder), cachefix::BuildCacheFile({good, bad, other}, {jpeg, {}, jpeg}).bytes);

  TRecordingMessageSink sink;
  const TScopedMessageSink useSink(&sink);
  TJPGBuffer buffer(100, 100);
  buffer.OpenCreate(dir.path() + "/buffer.tmp");
  ASSERT_TRUE(buffer.StreamValid());
  // A folder with no cache file and one that does not exist are ordinary cases: they add nothing,
  // and the single beep belongs to bad.jpg.
  EXPECT_TRUE(buffer.LoadFolderFiles({folder, Folder("no-cache"), dir.path() + "/missing"}, {}));
  EXPECT_EQ(sink.Beeps(), 1);
  TJPGEntryList& directory = buffer.Streamer()->Directory();
  ASSERT_EQ(directory.Count(), 2);
  EXPECT_EQ(directory[0]->FileName(), folder + "good.jpg");
  EXPECT_EQ(directory[0]->ID(), 1);  // a new ID in the buffer
  EXPECT_EQ(directory[0]->FileSize(), 77);
  EXPECT_FALSE(directory[0]->Modified());
  EXPECT_EQ(directory[1]->FileName(), folder + "other.jpg");
  {
    // JPGData reads through the position of the shared buffer file, so the lock must be held
    // around it.
    const std::lock_guard<QRecursiveMutex> guard(buffer.Streamer()->SeekLock());
    EXPECT_EQ(directory[1]->JPGData(), jpeg);  // read from the buffer file
  }
  EXPECT_EQ(buffer.FastFindEntryByName(folder + "OTHER.JPG"), directory[1]);
  buffer.CloseFileDelete();
  EXPECT_FALSE(QFile::exists(dir.path() + "/buffer.tmp"));
}

// ---------------------------------------------------------------- a save during the read

// How far the thumbnails' data has come when the grid is closed.
struct TReadStage {
  const char* name;
  int decoded;  // on screen, decoded before anything is stored
  int stored;   // copied into the buffer after that; -1 for all
};

class ThumbBufferReadStage : public ThumbBuffer, public testing::WithParamInterface<TReadStage> {};

// The closing write depends on what the files and the cache are, never on
// how much of the data the fill has read: the file it writes is byte for
// byte the one the format makes of the thumbnails that are left.
TEST_P(ThumbBufferReadStage, ASaveWritesTheSameFileWhereverTheReadIs)
{
  const QString folder = Folder("fotos");
  MakeImages(folder, 30);
  std::vector<cachefix::TRecord> records;
  std::vector<QByteArray> data;
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  for (int i = 0; i < 30; ++i) {
    struct stat st {};
    const QString name = QStringLiteral("Img%1.JPG").arg(i, 2, 10, QChar(u'0'));
    ASSERT_EQ(::stat(QFile::encodeName(folder + name).constData(), &st), 0);
    cachefix::TRecord r;
    r.name = name.toLower().toUtf8();
    // Name, date and size are taken from the real file, so that each record passes as up to date
    // and no image needs building.
    r.date = FileTimeToUtcDate(st.st_mtim);
    r.size = st.st_size;
    r.orgWidth = r.width = 8;
    r.orgHeight = r.height = 8;
    // IDs from 700 up make sure the numbers from 1 in the result were given out by the save and
    // not copied.
    r.id = 700 + std::uint32_t(i);
    records.push_back(r);
    data.push_back(cachefix::SolidJpeg(8, 8, colours[i % 3]));
  }
  testenv::WriteFile(Cache(folder), cachefix::BuildCacheFile(records, data).bytes);
  // One image went meanwhile: the file is written again without it.
  ASSERT_TRUE(QFile::remove(folder + "Img07.JPG"));
  records.erase(records.begin() + 7);
  data.erase(data.begin() + 7);
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].id = std::uint32_t(i + 1);
    records[i].dataPos = 0;
  }
  const QByteArray expected = cachefix::BuildCacheFile(records, data).bytes;

  const TReadStage& stage = GetParam();
  TBmpFileImageList grid(100, 100);
  TBmpFileList files;
  ScanFolderFiles(folder, ffImages, files, {}, false);
  files.SortList(sbName, true);
  grid.Assign(files, false);
  grid.BeginLoadThumbnails({}, {}, 3, stage.decoded);
  EXPECT_EQ(grid.ShowPendingThumbnails(stage.decoded), stage.decoded);
  int failed = 0;
  // A negative value reads in steps of eight until nothing is left; otherwise exactly the given
  // number is stored and the rest stays pending, so the save has to fetch it from the folder's
  // cache itself.
  if (stage.stored < 0) {
    while (grid.ReadPendingThumbnails(8, failed) > 0) {
    }
  } else if (stage.stored > 0) {
    EXPECT_EQ(grid.ReadPendingThumbnails(stage.stored, failed), stage.stored);
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(grid.ThumbnailsPending(), stage.stored >= 0);
  for (int i = 0; i < grid.Count(); ++i)
    EXPECT_NE(grid.Items(i)->JPGEntry, nullptr) << i;  // known before its data

  EXPECT_TRUE(grid.Buffer().SaveFolderFiles({}));
  EXPECT_EQ(testenv::ReadFile(Cache(folder)), expected);
  grid.Clear();
}

INSTANTIATE_TEST_SUITE_P(Stages, ThumbBufferReadStage,
                         testing::Values(TReadStage{"BeforeAnyData", 0, 0},
                                         TReadStage{"ScreenDecoded", 6, 0},
                                         TReadStage{"ScreenStored", 6, 6},
                                         TReadStage{"Halfway", 6, 13},
                                         TReadStage{"AllRead", 6, -1}),
                         [](const testing::TestParamInfo<TReadStage>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ThumbBuffer, ProgressAndCancel)
{
  const QString a = Folder("a");
  const QString b = Folder("b");
  MakeImages(a, 2);
  MakeImages(b, 2);
  Cycle({a, b});
  const cachefix::TRunningClock clock;
  const TScopedTickClock useClock(clock);

  TBmpFileImageList grid(100, 100);
  std::vector<std::pair<int, QString>> calls;
  grid.Assign(TBmpFileList(), false);
  // Opens an empty buffer file without loading any folder, so that the merge can be called
  // directly.
  grid.VerifyBufferFile();
  // Cancelled at the first folder: the second is not merged.
  grid.Buffer().LoadFolderFiles({a, b}, [&](TJPGBuffer*, int percent, const QString& name, bool& cancel) {
    calls.emplace_back(percent, name);
    cancel = true;
  });
  ASSERT_EQ(calls.size(), 1u);
  // The first of two folders reports 50 before its work begins, so cancelling there leaves the
  // buffer empty.
  EXPECT_EQ(calls[0], std::make_pair(50, a));
  EXPECT_EQ(grid.Buffer().Streamer()->Count(), 0);

  calls.clear();
  grid.Buffer().LoadFolderFiles({a, b}, {});
  ASSERT_EQ(grid.Buffer().Streamer()->Count(), 4);
  // Unchanged folders would not be written again; the flag makes both of them due.
  for (int i = 0; i < 4; ++i)
    grid.Buffer().Streamer()->Directory()[i]->SetModified(true);
  // Cancelled after the first folder: the second keeps its thumbnails.
  grid.Buffer().SaveFolderFiles([&](TJPGBuffer*, int percent, const QString& name, bool& cancel) {
    calls.emplace_back(percent, name);
    cancel = true;
  });
  // The closing call with 100 and an empty name comes even after a cancel. The two thumbnails of
  // the first folder have left the buffer by then, and those of the second remain.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::make_pair(50, a));
  EXPECT_EQ(calls[1], std::make_pair(100, QString()));
  EXPECT_EQ(grid.Buffer().Streamer()->Count(), 2);
  EXPECT_EQ(grid.Buffer().Streamer()->Directory()[0]->FileName(), b + "img00.jpg");
  grid.Clear();
}

// ---------------------------------------------------------------- drawing

bool Near(QRgb pixel, QColor color, int tolerance = 12)
{
  return std::abs(qRed(pixel) - color.red()) <= tolerance &&
         std::abs(qGreen(pixel) - color.green()) <= tolerance &&
         std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

TEST_F(ThumbBuffer, DrawImagePlacesThumbnailsInTheBox)
{
  TJPGBuffer buffer(100, 100);
  buffer.OpenCreate(dir.path() + "/draw.tmp");
  QImage picture(40, 20, QImage::Format_RGB888);
  picture.fill(Qt::red);
  // The original size decides the drawing: 40 x 20 fits the box and is shown as it is, while 400 x
  // 200 shrinks to 100 x 50, for which the stored 50 x 25 picture is stretched.
  TJPGEntry small("/x/small.jpg", 0, 0, 40, 20, false);
  ASSERT_TRUE(small.SetBitmap(picture));
  picture = QImage(50, 25, QImage::Format_RGB888);
  picture.fill(Qt::blue);
  TJPGEntry large("/x/large.jpg", 0, 0, 400, 200, false);
  ASSERT_TRUE(large.SetBitmap(picture));
  TJPGEntry* s = buffer.AddCopyOf(&small);
  TJPGEntry* l = buffer.AddCopyOf(&large);
  ASSERT_TRUE(s && l);

  QImage canvas(300, 100, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    buffer.DrawImage(s, painter, 0, 0, false);    // own size, centred: (30, 40) 40 x 20
    buffer.DrawImage(l, painter, 100, 0, false);  // stretched to the box: (100, 25) 100 x 50
    buffer.DrawImage(s, painter, 200, 0, true);   // with the sunken edge around (230, 40)
    buffer.DrawImage(nullptr, painter, 0, 0, true);
  }
  // Small: inside red, one pixel beyond each side white.
  EXPECT_TRUE(Near(canvas.pixel(31, 41), Qt::red));
  // The picture covers x 30 to 69 and y 40 to 59: (100 - 40) / 2 = 30 and (100 - 20) / 2 = 40.
  EXPECT_TRUE(Near(canvas.pixel(68, 58), Qt::red));
  for (const QPoint p : {QPoint(29, 50), QPoint(70, 50), QPoint(50, 39), QPoint(50, 60)})
    EXPECT_TRUE(Near(canvas.pixel(p), Qt::white)) << p.x() << "," << p.y();
  // Large: the whole box width, half its height.
  EXPECT_TRUE(Near(canvas.pixel(101, 26), Qt::blue));
  EXPECT_TRUE(Near(canvas.pixel(198, 73), Qt::blue));
  EXPECT_TRUE(Near(canvas.pixel(150, 24), Qt::white));
  EXPECT_TRUE(Near(canvas.pixel(150, 75), Qt::white));
  // Bevel: dark above and left, light below and right, one pixel outside.
  const QPalette palette;
  EXPECT_EQ(canvas.pixel(229, 50), palette.dark().color().rgb());
  EXPECT_EQ(canvas.pixel(250, 39), palette.dark().color().rgb());
  EXPECT_EQ(canvas.pixel(270, 50), palette.light().color().rgb());
  EXPECT_EQ(canvas.pixel(250, 60), palette.light().color().rgb());
  EXPECT_TRUE(Near(canvas.pixel(231, 41), Qt::red));
  EXPECT_TRUE(Near(canvas.pixel(228, 50), Qt::white));
}

TEST_F(ThumbBuffer, ADamagedThumbnailDrawsNothing)
{
  TJPGBuffer buffer(100, 100);
  buffer.OpenCreate(dir.path() + "/draw.tmp");
  QBuffer bytes;
  // The length of 10 is right and the first two bytes open a JPEG, so loading accepts the data and
  // the damage shows only when it is decoded for drawing.
  bytes.setData(cachefix::U32(10) + QByteArray("\xFF\xD8garbage!", 10));
  bytes.open(QIODevice::ReadOnly);
  TJPGEntry damaged("/x/d.jpg", 0, 0, 10, 10, false);
  ASSERT_TRUE(damaged.LoadFromStream(bytes));
  TJPGEntry* entry = buffer.AddCopyOf(&damaged);
  QImage canvas(100, 100, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  const QImage before = canvas;
  {
    QPainter painter(&canvas);
    buffer.DrawImage(entry, painter, 0, 0, true);
  }
  // Not even the sunken edge that was asked for is drawn.
  EXPECT_EQ(canvas, before);
}

}  // namespace
