#include "imaging/thumbs/thumb_pending_reads.h"

#include "tests/imaging/thumb_cache_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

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
