// What a save killed while it rewrote the whole file leaves beside it: the
// song stays whole, and the hidden file it was writing goes with the next
// save in that folder; what is not such a leftover stays.
#include "music/mp3_tag.h"

#include "core/file_replace.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

QByteArray Audio()
{
  return mp3fix::Frames(mp3fix::THeader{}, 417, 100);
}

// A small tag with no room to grow and an ID3v1 tag: a new title rebuilds
// the file. With `room` the new title fits where the old one stands.
QByteArray Song(const char* title, int room = 0)
{
  return mp3fix::ID3v2Tag(3, {{"TIT2", mp3fix::TextContent(0, QString::fromLatin1(title))}},
                          room) +
         Audio() + mp3fix::ID3v1Block(title);
}

// An edit of one field, as the explorer writes it.
bool Edit(const QString& path, QString TMP3Tag::*field, const QString& value)
{
  TMP3Tag read;
  if (!ReadMP3Tag(path, read))
    return false;
  TMP3Tag edited = read;
  edited.*field = value;
  return WriteMP3Tag(path, edited, uoExactRequired, &read);
}

bool Retitle(const QString& path, const QString& title)
{
  return Edit(path, &TMP3Tag::Title, title);
}

void KillSelf(int)
{
  ::kill(::getpid(), SIGKILL);
}

// Rewrites the song in a child that is killed outright when its new file
// reaches `limit` bytes, before that file takes the song's place.
int KilledSave(const QString& path, qint64 limit)
{
  return mp3fix::RunInChild([&] {
    rlimit none{};
    rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_CORE, &none) != 0 || ::setrlimit(RLIMIT_FSIZE, &size) != 0)
      return 98;
    std::signal(SIGXFSZ, KillSelf);
    Retitle(path, "A much longer title than the old one had");
    return 97;  // not killed
  });
}

std::vector<QString> Hidden(const QString& folder)
{
  std::vector<QString> hidden;
  for (const QString& name : mp3fix::FolderEntries(folder)) {
    if (name.startsWith(u'.'))
      hidden.push_back(name);
  }
  return hidden;
}

struct NextSaveRow {
  const char* name;
  const char* file;  // the file the next save writes
  bool inPlace;      // a field of the ID3v2 tag alone, within its padding
};
PICROVA_PRINT_ROW_BY_NAME(NextSaveRow)

class KilledWholeFileSave : public ::testing::TestWithParam<NextSaveRow> {};

TEST_P(KilledWholeFileSave, LeavesNoHiddenFileAfterTheNextSaveInTheFolder)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString song = dir.filePath("song.mp3");
  const QByteArray before = Song("Old");
  testenv::WriteFile(song, before);
  if (QLatin1String(GetParam().file) != QLatin1String("song.mp3"))
    testenv::WriteFile(dir.filePath(GetParam().file), Song("Other", GetParam().inPlace ? 200 : 0));

  EXPECT_EQ(KilledSave(song, before.size() / 2), -1);
  EXPECT_EQ(testenv::ReadFile(song), before) << "the song is whole";
  const std::vector<QString> left = Hidden(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left.front().startsWith(".song.mp3.")) << left.front().toStdString();

  const QString next = dir.filePath(GetParam().file);
  struct stat was {};
  ASSERT_EQ(::stat(QFile::encodeName(next).constData(), &was), 0);
  ASSERT_TRUE(GetParam().inPlace ? Edit(next, &TMP3Tag::Composer, "Someone")
                                 : Retitle(next, "New"));
  EXPECT_EQ(Hidden(dir.path()), std::vector<QString>{});
  struct stat now {};
  ASSERT_EQ(::stat(QFile::encodeName(next).constData(), &now), 0);
  EXPECT_EQ(now.st_ino == was.st_ino, GetParam().inPlace);
  TMP3Tag back;
  ASSERT_TRUE(ReadMP3Tag(song, back));
  EXPECT_EQ(back.Title, GetParam().file == std::string("song.mp3") ? "New" : "Old");
}

INSTANTIATE_TEST_SUITE_P(Rows, KilledWholeFileSave,
                         ::testing::Values(NextSaveRow{"same_song_rebuilt", "song.mp3", false},
                                           NextSaveRow{"another_song_rebuilt", "other.mp3", false},
                                           NextSaveRow{"another_song_in_place", "other.MP3",
                                                       true}));

TEST(KilledWholeFileSave, ASaveLeavesWhatIsNoLeftoverOfItsOwn)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString song = dir.filePath("song.mp3");
  testenv::WriteFile(song, Song("Old"));
  const QString other = dir.filePath("other.mp3");
  testenv::WriteFile(other, Song("Other"));
  const QByteArray leftover(100, 'x');
  // Another program's temporary file, names of another pattern, a link and
  // a folder by the pattern, and a file changed after the save began.
  for (const char* name : {".photo.jpg.Ab12Cd", ".song.mp3.Ab12C", ".song.mp3.Ab12Cd.part",
                           ".song.mp3.Ab-2Cd", "song.mp3.Ab12Cd", ".song.mp3.Fut9re"})
    testenv::WriteFile(dir.filePath(name), leftover);
  const struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(".song.mp3.Fut9re")).constData(),
                        later, 0),
            0);
  ASSERT_EQ(::symlink("song.mp3", QFile::encodeName(dir.filePath(".song.mp3.Lnk123")).constData()),
            0);
  ASSERT_TRUE(QDir(dir.path()).mkdir(".song.mp3.Dir123"));
  // A save of another song still going on holds its new file.
  TSiblingFile going = TSiblingFile::Create(other);
  ASSERT_TRUE(going.IsOpen());
  ASSERT_TRUE(going.Write(leftover));
  const QString goingName = QFileInfo(going.Path()).fileName();
  const std::vector<QString> before = mp3fix::FolderEntries(dir.path());

  ASSERT_TRUE(Retitle(song, "New"));
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), before);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(goingName)));
  EXPECT_TRUE(QFileInfo(dir.filePath(".song.mp3.Dir123")).isDir());
  going.Drop();
}

}  // namespace
