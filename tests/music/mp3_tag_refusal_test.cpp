// Edits of files whose old tag the program cannot carry over whole: the
// edit is refused with a message naming the file, and the file stays byte
// for byte as it was, its times included, in a folder the user may write
// and in one he may not. And genres given by number, as other taggers
// write them: shown by their names, and an edit puts the shown name's
// number in the ID3v1 tag.
#include "music/mp3_tag.h"
#include "music/mp3_tag_update.h"
#include "music/tags/id3v1_tag.h"
#include "music/tags/id3v2_convert.h"
#include "music/tags/mpeg_audio.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

using mp3fix::TFrame;

QByteArray Audio()
{
  return mp3fix::Frames(mp3fix::THeader{}, 417, 40);
}

QByteArray FrameBytes(const char* id, const QByteArray& content, qint64 size = -1)
{
  return QByteArray(id) + mp3fix::BigEndian(static_cast<std::uint32_t>(size < 0 ? content.size() : size), 4) +
         QByteArray(2, '\0') + content;
}

QByteArray Title()
{
  return FrameBytes("TIT2", mp3fix::TextContent(0, "Old title"));
}

struct RefusalRow {
  const char* name;
  QByteArray file;
};
PICROVA_PRINT_ROW_BY_NAME(RefusalRow)

std::vector<RefusalRow> RefusalRows()
{
  const QByteArray album = mp3fix::TextContent(0, "Album");
  return {
      // The album frame claims more bytes than the tag has left.
      {"frame_size_past_the_tag",
       mp3fix::ID3v2TagAround(3, 0, Title() + FrameBytes("TALB", album, 5000) +
                                        QByteArray(200, '\0')) +
           Audio()},
      // After the title come bytes that are no frame, then a frame: they
      // stand between frames, and are no padding.
      {"bytes_that_are_no_frame_before_a_frame",
       mp3fix::ID3v2TagAround(3, 0, Title() + FrameBytes("tpe1", album) +
                                        FrameBytes("TALB", album) + QByteArray(200, '\0')) +
           Audio()},
      // Version 2.4 sizes that fit neither as synchsafe nor as plain numbers.
      {"version_24_sizes_of_no_reading",
       mp3fix::ID3v2TagAround(4, 0, Title() + FrameBytes("TALB", album, 0x7F7F) +
                                        QByteArray(100, '\0')) +
           Audio()},
      // A frame of version 2.2 that no later version has.
      {"version_22_frame_of_no_later_form",
       mp3fix::ID3v2TagAround(2, 0, QByteArray("TT2") + mp3fix::BigEndian(4, 3) +
                                        QByteArray("\0Old", 4) + QByteArray("CRM") +
                                        mp3fix::BigEndian(6, 3) + QByteArray("owner\0", 6) +
                                        QByteArray(100, '\0')) +
           Audio()},
      // The tag header claims more than the file holds.
      {"tag_larger_than_the_file",
       mp3fix::ID3v2Tag(3, {{"TIT2", mp3fix::TextContent(0, "Old title")}}, 0, 0, 1 << 20) +
           Audio()},
  };
}

struct TTimes {
  struct timespec modified {};
  struct timespec changed {};
  mode_t mode = 0;
  bool operator==(const TTimes& o) const
  {
    return modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec &&
           mode == o.mode;
  }
};

TTimes TimesOf(const QString& path)
{
  struct stat info {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  return {info.st_mtim, info.st_ctim, info.st_mode};
}

// A title edit through the updater: 0 when it was refused with the
// refusal message naming the file, and the records show what the file
// still holds.
int EditRefused(const QString& path)
{
  TMP3Tag read;
  if (!ReadMP3Tag(path, read))
    return 10;
  const mp3fix::TUpdaterRun run = mp3fix::RetitleThroughUpdater(path, "New title");
  if (run.written)
    return 11;
  if (run.messages != QStringList{TTagUpdater::RefusalMessage(path)} ||
      !run.messages.front().contains(path))
    return 12;
  if (run.listedTitle != read.Title)
    return 13;
  return 0;
}

class TagEditRefusal : public ::testing::TestWithParam<RefusalRow> {
protected:
  QTemporaryDir dir;
  QString folder;

  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  void TearDown() override
  {
    if (!folder.isEmpty())
      ::chmod(QFile::encodeName(folder).constData(), 0755);
  }

  // Times no write of this run could give the file.
  static void SetOldTimes(const QString& path)
  {
    const struct timespec times[2] = {{1084000000, 123456789}, {1084000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  }
};

TEST_P(TagEditRefusal, InAFolderOfTheUsersLeavesTheFileAsItWas)
{
  const QString path = dir.filePath("song.mp3");
  testenv::WriteFile(path, GetParam().file);
  SetOldTimes(path);
  const TTimes before = TimesOf(path);
  EXPECT_EQ(EditRefused(path), 0);
  EXPECT_EQ(testenv::ReadFile(path), GetParam().file);
  EXPECT_TRUE(TimesOf(path) == before);
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), std::vector<QString>{"song.mp3"});
  EXPECT_TRUE(TTagUpdater::RefusalMessage(path).startsWith("The tag of " + path + " was left"));
}

TEST_P(TagEditRefusal, InAReadOnlyFolderLeavesTheFileAsItWas)
{
  folder = dir.filePath("music");
  const QString path =
      mp3fix::MakeChildFile(dir.path(), folder, "song.mp3", GetParam().file, false, true, 0644);
  ASSERT_FALSE(path.isEmpty());
  SetOldTimes(path);
  const TTimes before = TimesOf(path);
  // The child has no override of the folder's mode: the folder is read only
  // to it as to any user.
  EXPECT_EQ(mp3fix::RunInChild(
                [&] {
                  return ::access(QFile::encodeName(folder).constData(), W_OK) == 0
                             ? 20
                             : EditRefused(path);
                },
                true),
            0);
  EXPECT_EQ(testenv::ReadFile(path), GetParam().file);
  EXPECT_TRUE(TimesOf(path) == before);
  EXPECT_EQ(mp3fix::FolderEntries(folder), std::vector<QString>{"song.mp3"});
}

INSTANTIATE_TEST_SUITE_P(Rows, TagEditRefusal, ::testing::ValuesIn(RefusalRows()));

// ---- genres by number

struct GenreRow {
  const char* name;
  int version;
  const char* stored;  // the genre frame's text
  QString shown;
  int id3v1Genre;  // the genre byte an edit puts in a new ID3v1 tag
};
PICROVA_PRINT_ROW_BY_NAME(GenreRow)

class GenreByNumber : public ::testing::TestWithParam<GenreRow> {};

TEST_P(GenreByNumber, ShowsTheNameAndAnEditWritesItsNumber)
{
  const GenreRow& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("song.mp3");
  const QByteArray genre = mp3fix::TextContent(0, QString::fromLatin1(row.stored));
  testenv::WriteFile(path, mp3fix::ID3v2Tag(row.version, {{"TIT2", mp3fix::TextContent(0, "T")},
                                                          {"TCON", genre}}) +
                               Audio());
  TMP3Tag read;
  ASSERT_TRUE(ReadMP3Tag(path, read));
  EXPECT_EQ(read.Genre, row.shown);

  TMP3Tag edited = read;
  edited.Title = "New title";
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &read));
  TMPEGaudio now;
  ASSERT_TRUE(now.ReadFromFile(path));
  ASSERT_TRUE(now.ID3v1().Exists());
  EXPECT_EQ(now.ID3v1().GenreID(), row.id3v1Genre);
  // The genre frame stays as the other tagger wrote it.
  const QByteArray bytes = testenv::ReadFile(path);
  const std::vector<TID3v2Frame> frames = ReadID3v2Frames(bytes.left(bytes.indexOf("\xFF\xFB")));
  const auto tcon = std::find_if(frames.begin(), frames.end(),
                                 [](const TID3v2Frame& f) { return f.ID == "TCON"; });
  ASSERT_NE(tcon, frames.end());
  EXPECT_EQ(tcon->Content, genre);
  TMP3Tag back;
  ASSERT_TRUE(ReadMP3Tag(path, back));
  EXPECT_EQ(back.Genre, row.shown);
  EXPECT_EQ(back.Title, "New title");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GenreByNumber,
    ::testing::Values(GenreRow{"number_alone", 4, "13", "Pop", 13},
                      GenreRow{"number_alone_rock", 4, "17", "Rock", 17},
                      GenreRow{"number_in_parentheses", 3, "(13)", "Pop", 13},
                      GenreRow{"two_numbers", 3, "(13)(17)", "Pop/Rock", 13},
                      GenreRow{"number_and_a_name", 3, "(13)Pop Rock", "Pop/Pop Rock", 13},
                      GenreRow{"name", 3, "Pop", "Pop", 13},
                      GenreRow{"number_of_no_genre", 3, "(255)", "", 255},
                      GenreRow{"number_past_the_list", 4, "300", "300", 255}));

}  // namespace
