/*
 * Checks the tables of known image extensions and the folder scan that uses them. A filter text
 * set for the duration of a test supplies the formats; the extension functions split it into
 * extensions, descriptions and open-dialog masks, and ScanFolderFiles goes by file names to decide
 * what is listed and as which kind. The scan tests work on a small tree of one-byte files in a
 * temporary folder, which some of them extend with links, closed folders or names that are not
 * UTF-8.
 */
#include "imaging/thumbs/folder_scan.h"

#include "core/text/bd_timer.h"
#include "tests/imaging/thumb_cache_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The registry's filter text of a small table of formats of our own: the
// first pair is the entry of all formats; one format has two extensions
// under one description, one is registered twice, one has no description.
const QString kFilter = QStringLiteral(
  "All (*.jpg;*.jpeg;*.JP2;*.jpc;*.png;*.tif;*.tiff;*.xyz)|*.jpg;*.jpeg;*.JP2;*.jpc;*.png;*.tif;*.tiff;*.xyz"
  "|JPEG Image File (*.jpg)|*.jpg"
  "|JPEG Image File (*.jpeg)|*.jpeg"
  "|JPEG 2000 (*.JP2)|*.JP2"
  "|JPEG 2000 Code Stream (*.jpc)|*.jpc"
  "|Portable Network Graphics (*.png)|*.png"
  "|Tagged Image (*.tif)|*.tif"
  "|Tagged Image (*.tiff)|*.tiff"
  "|Second Name (*.png)|*.png"
  "|(*.xyz)|*.xyz");

// The filter source is global, so the destructor clears it again and no later test sees this
// table. The lambda keeps its own copy of the text.
class TFilterTable {
public:
  explicit TFilterTable(const QString& filter)
  {
    SetGraphicFilterSource([filter] { return filter; });
  }
  ~TFilterTable() { SetGraphicFilterSource({}); }
};

TEST(GraphicExtensions, TablesComeFromTheRegistryFilter)
{
  const TFilterTable table(kFilter);
  QStringList extensions;
  GetGraphicExtensions(extensions);
  // png is registered twice but appears once, and xyz drops out because its entry has no
  // description.
  EXPECT_EQ(extensions, QStringList({"JP2", "jpc", "jpeg", "jpg", "png", "tif", "tiff"}));
  EXPECT_EQ(GetGraphicDescription("JPG"), "JPEG Image File");
  EXPECT_EQ(GetGraphicDescription("jp2"), "JPEG 2000");
  EXPECT_EQ(GetGraphicDescription("png"), "Portable Network Graphics");  // the first pair wins
  EXPECT_EQ(GetGraphicDescription("xyz"), QString());                      // no description: skipped
  EXPECT_EQ(GetGraphicDescription("bmp"), QString());
}

TEST(GraphicExtensions, OpenFilterGroupsMasksByDescription)
{
  const TFilterTable table(kFilter);
  QString filter;
  // The masks in the first pair follow the order of the groups after it, hence jpc before jp2, and
  // are written in lower case although the registry says JP2. The order of the groups turns on the
  // space of "2000 Code" sorting before the bar of "2000|".
  BuildGraphicOpenFilter(false, filter);
  // Items sort by their whole text, so "JPEG 2000 Code Stream|" comes before
  // "JPEG 2000|". The last group has two masks as well: it must not lose one.
  EXPECT_EQ(filter,
            "All supported file types|*.jpc;*.jp2;*.jpeg;*.jpg;*.png;*.tif;*.tiff"
            "|JPEG 2000 Code Stream (*.jpc)|*.jpc"
            "|JPEG 2000 (*.jp2)|*.jp2"
            "|JPEG Image File (*.jpeg;*.jpg)|*.jpeg;*.jpg"
            "|Portable Network Graphics (*.png)|*.png"
            "|Tagged Image (*.tif;*.tiff)|*.tif;*.tiff");
  // The string still holds the first result and is replaced. The three sound kinds sort in among
  // the images; Midi stands before MP3, so case is ignored.
  BuildGraphicOpenFilter(true, filter);
  EXPECT_EQ(filter,
            "All supported file types|*.jpc;*.jp2;*.jpeg;*.jpg;*.mid;*.mp3;*.png;*.tif;*.tiff;*.wav"
            "|JPEG 2000 Code Stream (*.jpc)|*.jpc"
            "|JPEG 2000 (*.jp2)|*.jp2"
            "|JPEG Image File (*.jpeg;*.jpg)|*.jpeg;*.jpg"
            "|Midi Sound file (*.mid)|*.mid"
            "|MP3 Sound file (*.mp3)|*.mp3"
            "|Portable Network Graphics (*.png)|*.png"
            "|Tagged Image (*.tif;*.tiff)|*.tif;*.tiff"
            "|Wave Sound (*.wav)|*.wav");
}

TEST(GraphicExtensions, SoundKindsByExtension)
{
  EXPECT_EQ(GetSoundFileType("/m/a.MP3"), tfbSoundMP3);
  EXPECT_EQ(GetSoundFileType("/m/a.wav"), tfbSoundWAV);
  EXPECT_EQ(GetSoundFileType("/m/a.Mid"), tfbSoundMID);
  // Only the last extension of the file name counts, and whatever is not a sound comes back as
  // tfbImage, even a name with no extension under a folder called m.mp3.
  EXPECT_EQ(GetSoundFileType("/m/a.mp3.jpg"), tfbImage);
  EXPECT_EQ(GetSoundFileType("/m.mp3/a"), tfbImage);
}

// ---------------------------------------------------------------- scans

class FolderScan : public testing::Test {
protected:
  // Every file holds the one byte x, so a scan can tell the kinds by name alone.
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + u'/';
    for (const char* name : {"a.jpg", "b.JPEG", "c.jp2", "d.jpc", "e.png", "f.mp3", "g.WAV",
                             "h.mid", "i.txt", "noext", "sub/j.jpg", "sub/deeper/k.tif",
                             ".hidden/l.jpg", "sub/.dot/m.jpg"})
      testenv::WriteFile(root + name, QByteArray("x"));
  }

  // Names relative to the root with their kinds.
  std::map<QString, TBmpFileType> Scan(TThumbFileFilter filter, bool recurse,
                                       const TScanProgress& progress = {})
  {
    // Runs one scan and keys the result by relative path, which makes the comparison independent
    // of the order of listing; the emplace fails the test if a path is listed twice.
    TBmpFileList list;
    list.AddFile("/stale", {}, 0, tfbImage);  // the scan empties the list first
    ScanFolderFiles(dir.path(), filter, list, progress, recurse);
    std::map<QString, TBmpFileType> result;
    for (int i = 0; i < list.Count(); ++i) {
      const QString name = list.Items(i)->FileName;
      EXPECT_TRUE(name.startsWith(root)) << name.toStdString();
      EXPECT_TRUE(result.emplace(name.mid(root.size()), list.Items(i)->FileType).second)
        << "listed twice: " << name.toStdString();
    }
    return result;
  }

  const TFilterTable table{kFilter};
  QTemporaryDir dir;
  QString root;
};

struct TScanRow {
  const char* name;
  TThumbFileFilter filter;
  bool recurse;
  std::map<QString, TBmpFileType> expected;
};
PICROVA_PRINT_ROW_BY_NAME(TScanRow)

class FolderScanFilter : public FolderScan, public testing::WithParamInterface<TScanRow> {};

TEST_P(FolderScanFilter, ListsWhatTheFilterLetsThrough)
{
  EXPECT_EQ(Scan(GetParam().filter, GetParam().recurse), GetParam().expected);
}

// Text files and names without an extension turn up only with ffAll, as tfbUnknown. The jpg filter
// covers jpeg, jp2 and jpc as well, but not png.
INSTANTIATE_TEST_SUITE_P(
  Rows, FolderScanFilter,
  testing::Values(
    TScanRow{"images_and_sounds",
             ffImagesAndSounds,
             false,
             {{"a.jpg", tfbImage}, {"b.JPEG", tfbImage}, {"c.jp2", tfbImage}, {"d.jpc", tfbImage},
              {"e.png", tfbImage}, {"f.mp3", tfbSoundMP3}, {"g.WAV", tfbSoundWAV},
              {"h.mid", tfbSoundMID}}},
    TScanRow{"images",
             ffImages,
             false,
             {{"a.jpg", tfbImage}, {"b.JPEG", tfbImage}, {"c.jp2", tfbImage}, {"d.jpc", tfbImage},
              {"e.png", tfbImage}}},
    TScanRow{"jpeg_family",
             ffImagesJPG,
             false,
             {{"a.jpg", tfbImage}, {"b.JPEG", tfbImage}, {"c.jp2", tfbImage}, {"d.jpc", tfbImage}}},
    TScanRow{"sounds",
             ffSounds,
             false,
             {{"f.mp3", tfbSoundMP3}, {"g.WAV", tfbSoundWAV}, {"h.mid", tfbSoundMID}}},
    TScanRow{"all",
             ffAll,
             false,
             {{"a.jpg", tfbImage}, {"b.JPEG", tfbImage}, {"c.jp2", tfbImage}, {"d.jpc", tfbImage},
              {"e.png", tfbImage}, {"f.mp3", tfbSoundMP3}, {"g.WAV", tfbSoundWAV},
              {"h.mid", tfbSoundMID}, {"i.txt", tfbUnknown}, {"noext", tfbUnknown}}},
    // Sub-folders breadth first; folders whose names begin with a dot are
    // never entered.
    TScanRow{"images_recursive",
             ffImages,
             true,
             {{"a.jpg", tfbImage}, {"b.JPEG", tfbImage}, {"c.jp2", tfbImage}, {"d.jpc", tfbImage},
              {"e.png", tfbImage}, {"sub/j.jpg", tfbImage}, {"sub/deeper/k.tif", tfbImage}}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderScan, RecordsCarrySizeAndDate)
{
  testenv::WriteFile(root + "big.jpg", QByteArray(1234, 'z'));
  // The first pair is the access time and the second the write time. Only the second carries
  // 250000000 ns, so the 250 ms in the expected date show which of the two is taken.
  const timespec times[2] = {{1600000000, 0}, {1600000000, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(root + "big.jpg").constData(), times, 0), 0);
  TBmpFileList list;
  ScanFolderFiles(root, ffImages, list, {}, false);
  const PBmpFileEntry entry = list.FastFindEntryByFileName(root + "big.jpg");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->FileSize, 1234);
  EXPECT_NEAR(entry->FileDateUTC, datetime::EncodeDateTime(2020, 9, 13, 12, 26, 40, 250), 1e-9);
  EXPECT_EQ(entry->FileType, tfbImage);
}

TEST_F(FolderScan, ALinkLoopEndsAndLinkedFilesAreListed)
{
  // Both links lead back to the root: up through .. from sub, and root by its full path. Following
  // them would list the same images again under longer and longer paths.
  ASSERT_EQ(::symlink("..", QFile::encodeName(root + "sub/up").constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(root).constData(),
                      QFile::encodeName(root + "sub/deeper/root").constData()),
            0);
  ASSERT_EQ(::symlink("a.jpg", QFile::encodeName(root + "link.jpg").constData()), 0);
  ASSERT_EQ(::symlink("missing.jpg", QFile::encodeName(root + "dangling.jpg").constData()), 0);
  const auto found = Scan(ffImages, true);
  EXPECT_EQ(found.size(), 8u);
  EXPECT_TRUE(found.count("link.jpg"));
  EXPECT_FALSE(found.count("dangling.jpg"));
  EXPECT_FALSE(found.count("sub/up/a.jpg"));
}

TEST_F(FolderScan, AnUnreadableFolderIsSkipped)
{
  // In a child that permissions bind: the folders must let it in.
  for (const QString& folder : {root, root + "sub"})
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
  // Mode 0 keeps a normal user out but not the superuser, hence the child. The mode is put back
  // afterwards so the temporary folder can be removed.
  ASSERT_EQ(::chmod(QFile::encodeName(root + "sub/deeper").constData(), 0), 0);
  const int status = cachefix::RunInChild(
    [&] {
      // The seven images of the tree less k.tif make 6. The verdict travels as the exit status,
      // because the check happens in another process.
      const auto found = Scan(ffImages, true);
      return found.count("sub/j.jpg") == 1 && found.count("sub/deeper/k.tif") == 0 &&
                 found.size() == 6
               ? 0
               : 1;
    },
    true);
  ::chmod(QFile::encodeName(root + "sub/deeper").constData(), 0700);
  EXPECT_EQ(status, 0);
}

struct TUnshownRow {
  const char* name;
  TThumbFileFilter filter;
  bool recurse;
  int unshown;
};
PICROVA_PRINT_ROW_BY_NAME(TUnshownRow)

class FolderScanNames : public FolderScan, public testing::WithParamInterface<TUnshownRow> {};

TEST_P(FolderScanNames, NamesThatAreNoTextAreLeftOutAndCounted)
{
  // Bytes that are no UTF-8; beside them the name their lossy text would
  // give (the replacement character twice), a real file of its own.
  const QByteArray base = QFile::encodeName(root);
  // Two invalid bytes turn into two replacement characters, which is exactly the name of the real
  // file on the next line. Listing this one under its lossy text would show that file twice, and
  // its path would open the wrong file.
  const testenv::TRawNamedFile bad(base + "bad\xFF\xFE.jpg");
  testenv::WriteFile(root + QString::fromUtf8("bad\xEF\xBF\xBD\xEF\xBF\xBD.jpg"), "x");
  const testenv::TRawNamedFile latin(base + "\xE9t\xE9.txt");
  // A folder of such a name, removed again after its file.
  struct TRawFolder {
    QByteArray path;
    ~TRawFolder() { ::rmdir(path.constData()); }
  } folder{base + "sub\xFF"};
  ASSERT_EQ(::mkdir(folder.path.constData(), 0700), 0);
  // Declared after folder and so destroyed before it: rmdir works only on an empty folder.
  const testenv::TRawNamedFile inside(folder.path + "/n.jpg");

  const TUnshownRow& row = GetParam();
  TBmpFileList list;
  // Starts at -1 so that a scan that leaves the count unset is noticed.
  int unshown = -1;
  ScanFolderFiles(root, row.filter, list, {}, row.recurse, &unshown);
  EXPECT_EQ(unshown, row.unshown);
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) {
    // Every listed path names the very file it was listed for.
    EXPECT_TRUE(QFileInfo::exists(list.Items(i)->FileName)) << list.Items(i)->FileName.toStdString();
    names << list.Items(i)->FileName.mid(root.size());
  }
  EXPECT_TRUE(names.contains(QString::fromUtf8("bad\xEF\xBF\xBD\xEF\xBF\xBD.jpg")));
  EXPECT_EQ(names.count(QString::fromUtf8("bad\xEF\xBF\xBD\xEF\xBF\xBD.jpg")), 1);
  EXPECT_FALSE(names.contains(QString::fromUtf8("sub\xEF\xBF\xBD/n.jpg")));
}

// The bad .jpg counts in each row. Recursion adds the folder but not n.jpg inside it; without
// recursion the folder is not counted, and with ffAll the second one is the .txt file.
INSTANTIATE_TEST_SUITE_P(
  Rows, FolderScanNames,
  testing::Values(TUnshownRow{"images", ffImages, false, 1},
                  // The folder is left out whole, and counted once.
                  TUnshownRow{"images_recursive", ffImages, true, 2},
                  // The text file counts only where the filter lists it.
                  TUnshownRow{"all_files", ffAll, false, 2}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderScan, NothingForNoFolder)
{
  TBmpFileList list;
  list.AddFile("/stale", {}, 0, tfbImage);
  ScanFolderFiles(QString(), ffAll, list, {}, true);
  EXPECT_EQ(list.Count(), 0);
  ScanFolderFiles(root + "missing", ffAll, list, {}, true);
  EXPECT_EQ(list.Count(), 0);
  ScanFolderFiles(root + "a.jpg", ffAll, list, {}, true);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(FolderScan, ProgressReportsFilesAndCancelStops)
{
  const cachefix::TRunningClock clock;
  const TScopedTickClock useClock(clock);
  QStringList reported;
  const auto found = Scan(ffAll, true, [&](const QString& fileName, bool& cancel) {
    reported.append(fileName);
    // A file is reported before it is added, so cancelling at the third report leaves two in the
    // list.
    cancel = reported.size() == 3;
  });
  EXPECT_EQ(reported.size(), 3);
  for (const QString& name : reported)
    EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
  EXPECT_EQ(found.size(), 2u);  // the third file is not listed once cancelled
}

}  // namespace
