// What a save killed while it rewrote the whole file leaves beside it: the
// song stays whole, and the hidden file it was writing goes with the next
// save in that folder; every other file stays, whatever its name.
#include "music/mp3_tag.h"

#include "core/file_replace.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>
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

const char kSongVar[] = "PICROVA_KILLED_SAVE_SONG";
const char kLimitVar[] = "PICROVA_KILLED_SAVE_LIMIT";
const char kMidWrite[] = "killed-save: mid-write\n";

// Tells the parent that the save's new file is as long as it may grow, and
// holds the save there until the parent kills it (or goes away).
void HoldMidWrite(int)
{
  (void)!::write(STDOUT_FILENO, kMidWrite, sizeof kMidWrite - 1);
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) != 0) {
  }
  ::_exit(97);
}

// The child: this test program started again with only this test, which
// retitles the song as the tag editor does, its files limited to the size
// where the parent kills it.
TEST(KilledSaveChild, DISABLED_SavesUntilKilled)
{
  const rlimit none{};
  const rlim_t limit = qEnvironmentVariable(kLimitVar).toULongLong();
  const rlimit size{limit, limit};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &none), 0);
  std::signal(SIGXFSZ, HoldMidWrite);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &size), 0);
  Retitle(qEnvironmentVariable(kSongVar), "A much longer title than the old one had");
  FAIL() << "the save ended";
}

// A save of the song in another process, killed outright by this one
// while it writes the song's new file.
class TKilledSave {
public:
  TKilledSave(const QString& song, qint64 limit)
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kSongVar, song);
    env.insert(kLimitVar, QString::number(limit));
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_also_run_disabled_tests",
                    "--gtest_filter=KilledSaveChild.DISABLED_SavesUntilKilled"});
  }
  ~TKilledSave() { Kill(); }
  TKilledSave(const TKilledSave&) = delete;
  TKilledSave& operator=(const TKilledSave&) = delete;

  // Whether the child has come to the middle of its write.
  bool MidWrite()
  {
    for (;;) {
      while (!FProcess.canReadLine()) {
        if (!FProcess.waitForReadyRead(30000))
          return false;
      }
      if (FProcess.readLine() == kMidWrite)
        return true;
    }
  }
  // SIGKILL, as an out-of-memory kill or a power cut would end it.
  bool Kill()
  {
    if (FProcess.state() == QProcess::NotRunning)
      return false;
    FProcess.kill();
    return FProcess.waitForFinished(30000) && FProcess.exitStatus() == QProcess::CrashExit;
  }

private:
  QProcess FProcess;
};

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

  TKilledSave save(song, before.size() / 2);
  ASSERT_TRUE(save.MidWrite());
  std::vector<QString> left = Hidden(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left.front().startsWith(".song.mp3.picrova-")) << left.front().toStdString();
  // While its writer lives, no sweep takes it.
  EXPECT_EQ(RemoveStaleSiblings(song), 0);
  ASSERT_TRUE(save.Kill());
  EXPECT_EQ(testenv::ReadFile(song), before) << "the song is whole";
  EXPECT_EQ(Hidden(dir.path()), left);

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
  // Other programs' temporary files, names of another pattern, and a link
  // and a folder of our pattern.
  for (const char* name : {".photo.jpg.Ab12Cd", ".song.mp3.Ab12C", ".song.mp3.Ab12Cd.part",
                           ".song.mp3.Ab-2Cd", "song.mp3.Ab12Cd", ".song.mp3.picrova-Ab12C"})
    testenv::WriteFile(dir.filePath(name), leftover);
  ASSERT_EQ(::symlink("song.mp3",
                      QFile::encodeName(dir.filePath(".song.mp3.picrova-Lnk123")).constData()),
            0);
  ASSERT_TRUE(QDir(dir.path()).mkdir(".song.mp3.picrova-Dir123"));
  // A save of another song still going on holds its new file.
  TSiblingFile going = TSiblingFile::Create(other);
  ASSERT_TRUE(going.IsOpen());
  ASSERT_TRUE(going.Write(leftover));
  const QString goingName = QFileInfo(going.Path()).fileName();
  const std::vector<QString> before = mp3fix::FolderEntries(dir.path());

  ASSERT_TRUE(Retitle(song, "New"));
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), before);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(goingName)));
  EXPECT_TRUE(QFileInfo(dir.filePath(".song.mp3.picrova-Dir123")).isDir());
  going.Drop();
}

// The user's own hidden files beside the songs, an hour old, whatever their
// names: backups, an rsync's receiving file, and files of the shapes our
// saves give their new files, made by another program.
struct TUserFileRow {
  const char* name;
  const char* file;
};
PICROVA_PRINT_ROW_BY_NAME(TUserFileRow)

const TUserFileRow kUserFiles[] = {
    {"a_backup", ".song.mp3.backup"},
    {"another_songs_copy", ".Other Song.mp3.before"},
    {"an_rsync_receiving_file", ".track2.mp3.Xa9bQ2"},
    {"a_bak", ".song.mp3.bak"},
    {"the_old_shape_of_a_save", ".song.mp3.Ab12Cd"},
    {"the_shape_of_a_save", ".song.mp3.picrova-Ab12Cd"},
};

struct TSaveRow {
  const char* name;
  const char* file;  // the song saved
  // A field of the ID3v2 tag alone, within its padding, is written in
  // place; a new title changes the ID3v1 block too and rebuilds the file.
  QString TMP3Tag::*field;
  bool inPlace;
};
PICROVA_PRINT_ROW_BY_NAME(TSaveRow)

const TSaveRow kSaves[] = {
    {"in_place", "song.mp3", &TMP3Tag::Composer, true},
    {"whole_file", "song.mp3", &TMP3Tag::Title, false},
    {"another_song", "Other Song.mp3", &TMP3Tag::Title, false},
};

class UserFilesBesideASave
    : public ::testing::TestWithParam<std::tuple<TUserFileRow, TSaveRow>> {};

TEST_P(UserFilesBesideASave, AreKeptByteForByte)
{
  const auto& [user, saveRow] = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testenv::WriteFile(dir.filePath("song.mp3"), Song("Old", 200));
  testenv::WriteFile(dir.filePath("Other Song.mp3"), Song("Other"));
  const QString path = dir.filePath(user.file);
  const QByteArray bytes = "the user's own " + QByteArray(user.file) + QByteArray(300, '\x7f');
  testenv::WriteFile(path, bytes);
  const struct timespec anHourAgo[2] = {{std::time(nullptr) - 3600, 0},
                                        {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), anHourAgo, 0), 0);
  struct stat was {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &was), 0);
  const QString saved = dir.filePath(saveRow.file);
  struct stat songWas {};
  ASSERT_EQ(::stat(QFile::encodeName(saved).constData(), &songWas), 0);

  ASSERT_TRUE(Edit(saved, saveRow.field, "New"));
  struct stat songNow {};
  ASSERT_EQ(::stat(QFile::encodeName(saved).constData(), &songNow), 0);
  EXPECT_EQ(songNow.st_ino == songWas.st_ino, saveRow.inPlace) << "the save the row names";

  EXPECT_EQ(testenv::ReadFile(path), bytes);
  struct stat now {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &now), 0);
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()),
            (std::vector<QString>{QString::fromUtf8(user.file), "Other Song.mp3", "song.mp3"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, UserFilesBesideASave,
                         ::testing::Combine(::testing::ValuesIn(kUserFiles),
                                            ::testing::ValuesIn(kSaves)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "__" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
