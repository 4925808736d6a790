/*
 * Checks ShowExifListing against the real file system. Since that call blocks in a modal lister, a
 * timer takes a snapshot of the listing file from inside the lister's event loop and then closes
 * the lister, which lets the call return. The tests compare the snapshot with what is left on disk
 * afterwards and with the messages caught by a recording sink.
 */
#include "imaging/ui/exif_listing.h"

#include "core/files/file_helpers.h"
#include "core/message_sink.h"
#include "printing/stream_idx.h"
#include "printing/text_lister_window.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// What the listing file looked like while the lister showed it.
struct TSeen {
  bool Shown = false;
  QString Title;
  mode_t Mode = 0;
  bool Regular = false;
  QByteArray Text;
};

class ExifListingFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    FFolder = GetTempFolder();
    ASSERT_FALSE(FFolder.isEmpty());
    FPath = QDir(FFolder).filePath(kExifListingFileName);
  }

  // Runs the listing; while its modal lister is up, notes the file and
  // closes the lister.
  TSeen Run(const QStringList& lines)
  {
    // Stays at its defaults when no lister comes up, so Shown == false tells a refused listing
    // from an empty one.
    TSeen seen;
    QTimer timer;
    timer.setInterval(20);
    // Capturing the locals by reference holds because timer and seen outlive the blocking call
    // below. Ticks before the lister is up find no modal widget and just wait for the next one.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal)
        return;
      seen.Shown = true;
      seen.Title = modal->windowTitle();
      struct stat st{};
      // lstat, not stat: a symbolic link must show up as a link and not as the regular file it
      // points at.
      if (::lstat(QFile::encodeName(FPath).constData(), &st) == 0) {
        // 07777 keeps the permission and special bits and drops the file type, which S_ISREG reads
        // from the full mode.
        seen.Mode = st.st_mode & 07777;
        seen.Regular = S_ISREG(st.st_mode);
      }
      seen.Text = testenv::ReadFile(FPath);
      // With PICROVA_SHOT_DIR set, the lister's picture goes there.
      const QString shots = qEnvironmentVariable("PICROVA_SHOT_DIR");
      if (Grab && !shots.isEmpty())
        modal->grab().save(QDir(shots).filePath(QStringLiteral("exif_listing.png")));
      modal->close();
    });
    timer.start();
    ShowExifListing(QStringLiteral("IMG_0001.JPG"), lines);
    return seen;
  }

  QString FFolder;
  QString FPath;
  bool Grab = false;
  // Declared before scoped, which holds its address: members are built in this order and destroyed
  // in reverse.
  TRecordingMessageSink sink;
  TScopedMessageSink scoped{&sink};
};

// True also for a dangling link, since lstat does not follow it.
bool Exists(const QString& path)
{
  struct stat st{};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

TEST_F(ExifListingFileTest, ShowsAPrivateFileAndDeletesItAfterwards)
{
  Grab = true;
  const TSeen seen = Run({QStringLiteral("                         Make: Orvane"),
                          QStringLiteral("                        Model: P-1")});
  ASSERT_TRUE(seen.Shown);
  EXPECT_TRUE(seen.Title.contains(kExifListingFileName)) << seen.Title.toStdString();
  EXPECT_TRUE(seen.Regular);
  EXPECT_EQ(seen.Mode, mode_t(0600));
  // After the writer's header: the image's name over a delimiter line.
  EXPECT_TRUE(seen.Text.contains("\nIMG_0001.JPG\r\n---")) << seen.Text.constData();
  EXPECT_TRUE(seen.Text.contains("Model: P-1"));
  EXPECT_FALSE(Exists(FPath));
  EXPECT_FALSE(Exists(IndexFileNameFor(FPath)));
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(ExifListingFileTest, ALeftoverLinkIsRemovedWithoutFollowingIt)
{
  // A link in the private folder and one in the shared temporary folder,
  // both pointing at a file that must stay as it is.
  const QString victim = QDir(FFolder).filePath(QStringLiteral("victim.txt"));
  testenv::WriteFile(victim, "untouched");
  ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(FPath).constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                      QFile::encodeName(IndexFileNameFor(FPath)).constData()),
            0);
  const QString shared = QDir(QDir::tempPath()).filePath(kExifListingFileName);
  // Fails when the name is already taken in the shared folder; the checks and the unlink below
  // then leave that foreign entry alone.
  const bool planted =
      ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(shared).constData()) == 0;

  const TSeen seen = Run({QStringLiteral("                         Make: Orvane")});
  ASSERT_TRUE(seen.Shown);
  EXPECT_TRUE(seen.Regular) << "a new file, not the link";
  EXPECT_EQ(seen.Mode, mode_t(0600));
  EXPECT_EQ(testenv::ReadFile(victim), QByteArray("untouched"));
  EXPECT_FALSE(Exists(FPath));
  if (planted) {
    struct stat st{};
    EXPECT_EQ(::lstat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the shared folder's link stays";
    ::unlink(QFile::encodeName(shared).constData());
  }
  QFile::remove(victim);
}

TEST_F(ExifListingFileTest, AFileThatCannotBeMadeGivesOneMessage)
{
  // A directory under the listing's name keeps a file from being opened there, whatever rights the
  // user running the test has.
  ASSERT_TRUE(QDir().mkdir(FPath));
  const TSeen seen = Run({QStringLiteral("x")});
  EXPECT_FALSE(seen.Shown);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
  QDir().rmdir(FPath);
}

}  // namespace
