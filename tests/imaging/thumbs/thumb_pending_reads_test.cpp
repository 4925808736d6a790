#include "imaging/thumbs/thumb_pending_reads.h"

#include "core/message_sink.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "imaging/thumbs/folder_scan.h"
#include "tests/imaging/crowded_cache_fixture.h"
#include "tests/imaging/loader_fixtures.h"
#include "tests/imaging/thumb_cache_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Ten entries e0..e9, pending in that order.
class PendingReads : public testing::Test {
protected:
  void SetUp() override
  {
    for (int i = 0; i < 10; ++i) {
      FEntries.push_back(
        std::make_unique<TJPGEntry>(QStringLiteral("/f/e%1.jpg").arg(i), 0, 0, 0, 0, false));
      FReads.Add(FEntries.back().get(), nullptr, std::uint32_t(256 + i));
    }
  }
  TJPGEntry* E(int i) { return FEntries[std::size_t(i)].get(); }
  // The taken reads as "e3+" (decoded) and "e4".
  static std::vector<std::string> Taken(const std::vector<TThumbPendingReads::TRead>& reads)
  {
    std::vector<std::string> names;
    for (const TThumbPendingReads::TRead& read : reads)
      names.push_back(read.Entry->FileName().mid(3, 2).toStdString() + (read.Decode ? "+" : ""));
    return names;
  }

  std::vector<std::unique_ptr<TJPGEntry>> FEntries;
  TThumbPendingReads FReads;
};

using Names = std::vector<std::string>;

TEST_F(PendingReads, TheScreenComesFirstAndDecodedThenTheRestInTheRecordsOrder)
{
  // The records start at e3 on screen; e1 has no record.
  FReads.Order({E(3), E(4), E(5), E(6), E(7), E(8), E(9), E(0), E(2)}, 3);
  EXPECT_EQ(Taken(FReads.Take(10, false)), (Names{"e3+", "e4+", "e5+"}));
  EXPECT_EQ(Taken(FReads.Take(3, false)), (Names{"e6", "e7", "e8"}));
  // A paint met e0 and e2 on screen: they are next, decoded.
  FReads.Prioritize({E(0), E(2)});
  EXPECT_TRUE(FReads.Take(5, true).size() == 2);
  EXPECT_EQ(Taken(FReads.Take(10, false)), (Names{"e9", "e1"}));
  EXPECT_TRUE(FReads.Take(10, false).empty());
  // Taken reads stay pending until they are done.
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(FReads.Contains(E(i))) << i;
}

TEST_F(PendingReads, PicturesShownFirstAreStoredNextWithoutDecodingAgain)
{
  FReads.Order({E(0), E(1), E(2), E(3)}, 2);
  const std::vector<TThumbPendingReads::TRead> shown = FReads.Take(10, true);
  EXPECT_EQ(Taken(shown), (Names{"e0+", "e1+"}));
  EXPECT_TRUE(FReads.Take(10, true).empty());  // none left to decode
  FReads.Return(shown);
  EXPECT_EQ(Taken(FReads.Take(3, false)), (Names{"e0", "e1", "e2"}));
}

TEST_F(PendingReads, EntriesLeaveOnceDoneGoneOrHandedOverAsFailed)
{
  std::vector<TThumbPendingReads::TRead> reads = FReads.Take(4, false);
  ASSERT_EQ(reads.size(), 4u);
  FReads.Remove(E(0));  // its data is in the buffer
  FReads.Fail(E(1));    // its data could not be read
  FReads.Remove(E(5));  // freed before its turn
  EXPECT_FALSE(FReads.Contains(E(0)));
  EXPECT_TRUE(FReads.Contains(E(1)));  // still drawn as one to come
  EXPECT_EQ(FReads.TakeFailed(), (std::vector<TJPGEntry*>{E(1)}));
  EXPECT_FALSE(FReads.Contains(E(1)));
  EXPECT_TRUE(FReads.TakeFailed().empty());
  EXPECT_EQ(Taken(FReads.Take(10, false)), (Names{"e4", "e6", "e7", "e8", "e9"}));
  for (int i : {2, 3, 4, 6, 7, 8, 9})
    FReads.Remove(E(i));
  EXPECT_TRUE(FReads.Empty());
}

// A crowded folder: 12 photos (named as the image formats are, upper case
// too) beside 48,000 empty files that no format names, and folders named
// like photos. Only the photos may have cache records, so a damaged count
// of records finds no room among the others.
class CrowdedFolder : public testing::Test {
protected:
  static constexpr int kPhotos = 12;
  static constexpr int kOthers = 48000;

  static void SetUpTestSuite()
  {
    gFormats = std::make_unique<loaderfix::TScopedGlobalFormats>();
    gDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(gDir->isValid());
    const QString folder = Folder();
    const char* const photos[] = {"%1.jpg", "%1.JPEG", "%1.png", "%1.tif"};
    for (int i = 0; i < kPhotos; ++i) {
      const QString name = QString::fromLatin1(photos[i % 4]).arg(i, 2, 10, QChar(u'0'));
      testenv::WriteFile(folder + name, "x");
    }
    const char* const others[] = {"%1.txt", "%1", "%1.jpg.txt", "%1.dat", "%1.mp3"};
    for (int i = 0; i < kOthers; ++i) {
      const QByteArray name = QFile::encodeName(folder + QString::fromLatin1(others[i % 5]).arg(i));
      const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0) << name.constData();
      ::close(fd);
    }
    for (const char* sub : {"sub.jpg", "more.png"})
      ASSERT_TRUE(QDir(folder).mkdir(sub));
  }
  static void TearDownTestSuite()
  {
    gDir.reset();
    gFormats.reset();
  }
  static QString Folder() { return gDir->path() + u'/'; }
  static void WriteCache(std::uint32_t records)
  {
    testenv::WriteFile(Folder() + "picrovai.dat", crowdedfix::CrowdedCacheFile(records, "00.jpg"));
  }

  static inline std::unique_ptr<loaderfix::TScopedGlobalFormats> gFormats;
  static inline std::unique_ptr<QTemporaryDir> gDir;
};

struct TCrowdedRow {
  const char* name;
  std::uint32_t records;
  bool read;
};
PICROVA_PRINT_ROW_BY_NAME(TCrowdedRow)

class CrowdedFolderBound : public CrowdedFolder, public testing::WithParamInterface<TCrowdedRow> {};

// Ten records for each photo and a thousand besides; none for the others.
TEST_P(CrowdedFolderBound, CountsThePhotosOnly)
{
  WriteCache(GetParam().records);
  const TFolderThumbCache cache = ReadFolderThumbCache(Folder());
  ASSERT_EQ(cache.File != nullptr, GetParam().read);
  if (cache.File) {
    EXPECT_EQ(cache.File->Count(), int(GetParam().records));
  }
}

INSTANTIATE_TEST_SUITE_P(
  Rows, CrowdedFolderBound,
  testing::Values(TCrowdedRow{"as_many_as_the_photos_can_need", 1120, true},
                  TCrowdedRow{"one_more", 1121, false},
                  TCrowdedRow{"ten_for_every_file", 480000, false}),
  [](const auto& info) { return std::string(info.param.name); });

// The grid's list of the photos reads them as it does without the cache
// file: no thumbnail from it, not a beep for its records, all to be built.
TEST_F(CrowdedFolder, ADamagedCountLeavesThePhotosAsWithoutACache)
{
  struct TOutcome {
    int linked = 0;
    int buffered = 0;
    int beeps = 0;
    int listed = 0;
  };
  const auto open = [] {
    TBmpFileList files;
    ScanFolderFiles(Folder(), ffImages, files, {}, false);
    TRecordingMessageSink sink;
    const TScopedMessageSink useSink(&sink);
    TBmpFileImageList grid(100, 100);
    grid.Assign(files, false);
    grid.LoadThumbnails({});
    TOutcome outcome;
    outcome.listed = grid.Count();
    for (int i = 0; i < grid.Count(); ++i)
      outcome.linked += grid.Items(i)->JPGEntry ? 1 : 0;
    outcome.buffered = grid.Buffer().Streamer() ? grid.Buffer().Streamer()->Count() : -1;
    outcome.beeps = sink.Beeps();
    return outcome;
  };
  QFile::remove(Folder() + "picrovai.dat");
  const TOutcome without = open();
  EXPECT_EQ(without.listed, kPhotos);
  WriteCache(480000);
  const TOutcome with = open();
  EXPECT_EQ(with.listed, without.listed);
  EXPECT_EQ(with.linked, without.linked);
  EXPECT_EQ(with.buffered, without.buffered);
  EXPECT_EQ(with.beeps, without.beeps);
}

TEST(FolderThumbCache, ReadsTheDirectoryWithFullNamesOrNothing)
{
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  cachefix::TRecord record;
  record.name = "img_1.jpg";
  testenv::WriteFile(folder + "picrovai.dat",
                     cachefix::BuildCacheFile({record}, {cachefix::SolidJpeg(8, 8, Qt::red)}).bytes);
  const TFolderThumbCache cache = ReadFolderThumbCache(dir.path());
  EXPECT_EQ(cache.Folder, folder);
  ASSERT_NE(cache.File, nullptr);
  ASSERT_EQ(cache.File->Count(), 1);
  EXPECT_EQ(cache.File->Directory()[0]->FileName(), folder + "img_1.jpg");
  EXPECT_FALSE(cache.File->Directory()[0]->HasData());  // the data stays in the file

  testenv::WriteFile(folder + "picrovai.dat", QByteArray(300, 'x'));
  EXPECT_EQ(ReadFolderThumbCache(folder).File, nullptr);
  EXPECT_EQ(ReadFolderThumbCache(folder + "none/").File, nullptr);
}

}  // namespace
