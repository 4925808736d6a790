/*
 * Tests when a folder counts as changed against a listing taken earlier. The fixture writes two
 * JPEGs and a text file and lists the JPEGs with their time and size; Differs then scans the
 * folder again and compares the two listings. The old listing stays as it was until List is called
 * again, so a test changes the disk and asks. The last test puts the same question to
 * TFolderWatch, which also raises Changed.
 */
#include "app/logic/folder_watch.h"

#include "imaging/thumbs/folder_scan.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

namespace {

class FolderWatchTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    Write("a.jpg", "aaaa");
    Write("b.jpg", "bb");
    Write("notes.txt", "text");
    ASSERT_TRUE(QDir(fDir.path()).mkpath("sub"));
    List();
  }
  QString In(const QString& name) const { return QDir(fDir.path()).filePath(name); }
  void Write(const QString& name, const QByteArray& bytes) { testenv::WriteFile(In(name), bytes); }
  // The listing as the folder stands now.
  void List()
  {
    fList.Clear();
    for (const QString& name : QStringList{"a.jpg", "b.jpg"}) {
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(In(name)).constData(), &st), 0);
      fList.AddFile(In(name), st.st_mtim, st.st_size, tfbImage);
    }
  }
  // The folder listed anew, JPEGs only, against the listing.
  bool Differs() const
  {
    TBmpFileList fresh;
    ScanFolderFiles(fDir.path() + "/", ffImagesJPG, fresh, {}, false);
    return FolderListingDiffers(fDir.path(), fList, fresh);
  }

  QTemporaryDir fDir;
  TBmpFileList fList;
};

TEST_F(FolderWatchTest, UnchangedFolderAndUnlistedFilesAreNoDifference)
{
  EXPECT_FALSE(Differs());
  Write("more.txt", "x");
  Write("sub/deep.jpg", "x");
  EXPECT_FALSE(Differs());
}

TEST_F(FolderWatchTest, FileRewrittenInPlaceWithTheSameSizeIsADifference)
{
  Write("a.jpg", "AAAA");
  // Old and new text are both four bytes long, so only the time can tell them apart. It is set far
  // back because a rewrite right after SetUp might keep the same time stamp.
  const timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimes(QFile::encodeName(In("a.jpg")).constData(), times), 0);
  EXPECT_TRUE(Differs());
}

TEST_F(FolderWatchTest, NewDeletedOrResizedFilesAreDifferences)
{
  Write("c.jpg", "c");
  EXPECT_TRUE(Differs());
  ASSERT_TRUE(QFile::remove(In("c.jpg")));
  // With c.jpg gone again the listing matches, so the next difference is due to b.jpg alone.
  EXPECT_FALSE(Differs());
  ASSERT_TRUE(QFile::remove(In("b.jpg")));
  EXPECT_TRUE(Differs());
}

TEST_F(FolderWatchTest, ANameThatIsNoTextBesideItsLossySpellingIsNoDifference)
{
  // The folder lists the file of the replacement characters' spelling; the
  // one of stray bytes comes from the folder under that same name.
  const testenv::TRawNamedFile bad(QFile::encodeName(fDir.path()) + "/bad\xFF\xFE.jpg");
  // EF BF BD is U+FFFD in UTF-8, which stands in for a byte that cannot be decoded, so FF FE and
  // this spelling read as the same name.
  const QString twin = In(QString::fromUtf8("bad\xEF\xBF\xBD\xEF\xBF\xBD.jpg"));
  Write(twin.mid(fDir.path().size() + 1), "twin");
  List();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(twin).constData(), &st), 0);
  fList.AddFile(twin, st.st_mtim, st.st_size, tfbImage);
  EXPECT_FALSE(Differs());
}

TEST_F(FolderWatchTest, CheckListingRaisesChangedOnlyOnADifference)
{
  TFolderWatch watch;
  QSignalSpy changed(&watch, &TFolderWatch::Changed);
  watch.Watch(fDir.path());
  EXPECT_FALSE(watch.CheckListing(fList, ffImagesJPG));
  Write("c.jpg", "c");
  EXPECT_TRUE(watch.CheckListing(fList, ffImagesJPG));
  EXPECT_GE(changed.count(), 1);
  // An empty name ends the watch: c.jpg is still unlisted, yet no difference is reported.
  watch.Watch(QString());
  EXPECT_FALSE(watch.CheckListing(fList, ffImagesJPG));
}

}  // namespace
