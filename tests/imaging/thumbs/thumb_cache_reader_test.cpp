#include "imaging/thumbs/thumb_cache_reader.h"

#include "tests/imaging/crowded_cache_fixture.h"
#include "tests/imaging/loader_fixtures.h"
#include "tests/imaging/thumb_cache_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// A folder whose cache holds a.jpg to e.jpg, each of its own colour.
class CachePrefetch : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    FFolder = FDir.path() + u'/';
    std::vector<cachefix::TRecord> records(5);
    std::vector<QByteArray> data;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (int i = 0; i < 5; ++i) {
      records[std::size_t(i)].name = QByteArray(1, char('a' + i)) + ".jpg";
      data.push_back(cachefix::SolidJpeg(8, 8, colours[i]));
    }
    FBuilt = cachefix::BuildCacheFile(records, data);
    testenv::WriteFile(FFolder + "picrovai.dat", FBuilt.bytes);
  }

  QTemporaryDir FDir;
  QString FFolder;
  cachefix::TBuilt FBuilt;
};

// The read taken for the fill is the file as it was when it was read: a
// cache replaced meanwhile (as the program replaces one, by a rename) is
// not mixed in; and the first thumbnails of the data area come decoded.
TEST_F(CachePrefetch, TheFillGetsTheFileAsItWasReadWithItsFirstPicturesDecoded)
{
  TThumbCachePrefetch prefetch(FFolder, 2);
  // A fill that comes later than the decoding finds it done.
  QElapsedTimer waited;
  waited.start();
  while (!prefetch.Done() && waited.elapsed() < 30000)
    QThread::msleep(1);
  TFolderThumbCache cache = prefetch.TakeResult();
  testenv::WriteFile(FFolder + "replacement", QByteArray(500, 'x'));
  ASSERT_EQ(std::rename(QFile::encodeName(FFolder + "replacement").constData(),
                        QFile::encodeName(FFolder + "picrovai.dat").constData()),
            0);
  ASSERT_NE(cache.File, nullptr);
  ASSERT_EQ(cache.File->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const TJPGEntry& entry = *cache.File->Directory()[i];
    EXPECT_EQ(entry.FileName(), FFolder + QChar(u'a' + i) + ".jpg");
    EXPECT_EQ(entry.Bitmap() != nullptr, i < 2) << i;
    QByteArray data;
    EXPECT_TRUE(cache.File->ReadDataAt(entry.DataPos(), data)) << i;
    EXPECT_EQ(data, cachefix::DataAt(FBuilt.bytes, FBuilt.dataPos[std::size_t(i)])) << i;
  }
  const QImage first = cache.File->Directory()[0]->Bitmap()->Image();
  EXPECT_GT(first.pixelColor(4, 4).red(), 200);
  EXPECT_LT(first.pixelColor(4, 4).green(), 60);
}

// The folder's own images, the five of the cache, are all a folder of 5
// images can need ten times over, and a thousand besides; its subfolders,
// the cache file itself and files no image format names do not count.
struct TBoundRow {
  const char* name;
  std::uint32_t records;
  bool read;
};
PICROVA_PRINT_ROW_BY_NAME(TBoundRow)

class CachePrefetchBound : public CachePrefetch, public testing::WithParamInterface<TBoundRow> {
protected:
  loaderfix::TScopedGlobalFormats FFormats;
};

TEST_P(CachePrefetchBound, ADirectoryOfMoreRecordsThanTheFolderCanNeedIsRefused)
{
  for (int i = 0; i < 5; ++i)
    testenv::WriteFile(FFolder + QChar(u'a' + i) + ".jpg", "x");
  for (int i = 0; i < 20; ++i)
    testenv::WriteFile(FFolder + QString::number(i) + ".txt", "");
  QDir().mkpath(FFolder + "sub");
  testenv::WriteFile(FFolder + "picrovai.dat",
                     crowdedfix::CrowdedCacheFile(GetParam().records, "gone.jpg"));
  TThumbCachePrefetch prefetch(FFolder, 4);
  TFolderThumbCache cache = prefetch.TakeResult();
  ASSERT_EQ(cache.File != nullptr, GetParam().read);
  if (cache.File) {
    EXPECT_EQ(cache.File->Count(), int(GetParam().records));
  }
}

INSTANTIATE_TEST_SUITE_P(
  Rows, CachePrefetchBound,
  testing::Values(TBoundRow{"as_many_as_the_folder_can_need", 1050, true},
                  TBoundRow{"one_more", 1051, false},
                  TBoundRow{"millions", 4800000, false}),
  [](const auto& info) { return std::string(info.param.name); });

TEST_F(CachePrefetch, AFolderWithoutACacheGivesNothing)
{
  TThumbCachePrefetch prefetch(FFolder + "none/", 4);
  EXPECT_EQ(prefetch.Folder(), FFolder + "none/");
  EXPECT_EQ(prefetch.TakeResult().File, nullptr);
}

}  // namespace
