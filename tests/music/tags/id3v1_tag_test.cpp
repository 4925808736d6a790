/*
 * Tests reading, changing, saving and removing the 128-byte ID3v1 tag at the end of a file.
 * Reading is checked on in-memory buffers made of audio frames plus a block, some with single
 * bytes overwritten to reach the border between versions 1.0 and 1.1. The file tests compare whole
 * files byte for byte, so that saving or removing a tag is shown to leave the audio alone. Some of
 * them run under a file size limit to force a write to fail or to rule out growth.
 */
#include "music/tags/id3v1_tag.h"

#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Stands in for the music before the tag. It must be at least 128 bytes long, since one test
// writes at size - 128.
QByteArray Audio()
{
  return mp3fix::Frames(mp3fix::THeader{}, 417, 3);
}

struct ReadRow {
  const char* name;
  QByteArray block;
  // VersionID's value, not the tag's printed version: 1 stands for ID3v1.0 and 2 for ID3v1.1, the
  // form with a track number.
  int version;
  QByteArray title;
  QByteArray comment;
  int track;
  QString trackText;
  int genre;
};
PICROVA_PRINT_ROW_BY_NAME(ReadRow)

QByteArray WithBytes(QByteArray block, int at, const QByteArray& bytes)
{
  // Replaces as many bytes as it inserts, so the block keeps its 128 bytes and later fields their
  // offsets, as long as at + bytes.size() stays within the block.
  block.replace(at, bytes.size(), bytes);
  return block;
}

class ID3v1Read : public ::testing::TestWithParam<ReadRow> {};

TEST_P(ID3v1Read, DecodesVersionTrackAndTrims)
{
  const ReadRow& row = GetParam();
  QByteArray bytes = Audio() + row.block;
  // QBuffer works on the caller's array without owning it, so bytes has to outlive the buffer.
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TID3v1 tag;
  ASSERT_TRUE(tag.ReadFromDevice(buffer));
  EXPECT_TRUE(tag.Exists());
  EXPECT_EQ(tag.VersionID(), row.version);
  EXPECT_EQ(tag.Title(), row.title);
  EXPECT_EQ(tag.Comment(), row.comment);
  EXPECT_EQ(tag.Track(), row.track);
  EXPECT_EQ(tag.TrackAsString(), row.trackText);
  EXPECT_EQ(tag.GenreID(), row.genre);
}

// Exactly 30 bytes, the full comment field. Its last two, A and B, land at offsets 125 and 126,
// where version 1.1 keeps the marker and the track.
const QByteArray kFullComment = "0123456789012345678901234567AB";

// The comment starts at offset 97, so 125 and 126 are its last two bytes. The rows read version
// 1.1 when 125 is zero or blank and 126 holds a track; two zeros or two blanks remain 1.0, so a
// blank at 126 is not track 32. With a track the comment ends after 28 bytes. Literals with a zero
// inside pass their length, as the zero would otherwise end them.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v1Read,
    ::testing::Values(
        ReadRow{"v10_zero_track_bytes", mp3fix::ID3v1Block("Song", {}, {}, {}, "note", 0, 17),
                1, "Song", "note", 0, "", 17},
        ReadRow{"v11_track", mp3fix::ID3v1Block("Song", {}, {}, {}, "note", 9, 3), 2, "Song",
                "note", 9, "9", 3},
        ReadRow{"v11_blank_then_track",
                WithBytes(mp3fix::ID3v1Block("Song", {}, {}, {}, "note"), 125, " \x07"), 2,
                "Song", "note", 7, "7", 255},
        ReadRow{"v10_full_comment", mp3fix::ID3v1Block("Song", {}, {}, {}, kFullComment), 1,
                "Song", kFullComment, 0, "", 255},
        ReadRow{"v10_blank_blank_is_not_v11",
                WithBytes(mp3fix::ID3v1Block("Song", {}, {}, {}, "c"), 120, "     \x20\x20"),
                1, "Song", "c", 0, "", 255},
        ReadRow{"v11_comment_cut_to_28",
                WithBytes(mp3fix::ID3v1Block("Song", {}, {}, {}, kFullComment), 125,
                          QByteArray("\0\x02", 2)),
                2, "Song", "0123456789012345678901234567", 2, "2", 255},
        ReadRow{"trailing_blanks_and_controls_trimmed_inner_zero_kept",
                WithBytes(mp3fix::ID3v1Block({}), 3, QByteArray("A\0B \x01\t  ", 9)), 1,
                QByteArray("A\0B", 3), "", 0, "", 255}));

TEST(ID3v1, ReadsAllTextFields)
{
  QByteArray bytes = Audio() + mp3fix::ID3v1Block("T", "Artist  ", "Album\x01", "1999", "C");
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TID3v1 tag;
  ASSERT_TRUE(tag.ReadFromDevice(buffer));
  EXPECT_EQ(tag.Artist(), "Artist");
  EXPECT_EQ(tag.Album(), "Album");
  EXPECT_EQ(tag.Year(), "1999");
}

// A file without a tag is a successful read, so callers must ask Exists() to tell the cases apart.
// The reset state is genre 255 and version 1.
TEST(ID3v1, NoMarkerReadsTrueAndStaysReset)
{
  QByteArray bytes = Audio();
  bytes.replace(bytes.size() - 128, 3, "tag");  // the marker is case-sensitive
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TID3v1 tag;
  EXPECT_TRUE(tag.ReadFromDevice(buffer));
  EXPECT_FALSE(tag.Exists());
  EXPECT_EQ(tag.GenreID(), 255);
  EXPECT_EQ(tag.VersionID(), 1);
}

TEST(ID3v1, ShortOrMissingFileFails)
{
  // Begins with the marker but has only 103 bytes, less than one block, so the read must fail
  // rather than accept part of a tag.
  QByteArray bytes = QByteArray("TAG") + QByteArray(100, 'x');
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TID3v1 tag;
  EXPECT_FALSE(tag.ReadFromDevice(buffer));
  EXPECT_FALSE(tag.Exists());
  QTemporaryDir dir;
  EXPECT_FALSE(tag.ReadFromFile(dir.filePath("missing.mp3")));
  EXPECT_FALSE(tag.ReadFromFile(dir.path()));
}

TEST(ID3v1, SettersCutThenTrim)
{
  TID3v1 tag;
  // The order matters: cutting to 30 bytes leaves 28 letters and two blanks, which the trim then
  // removes. Trimming first would find no blanks at the end and leave them in the title.
  tag.SetTitle(QByteArray(28, 'a') + "  " + QByteArray(10, 'b'));  // 40 bytes
  EXPECT_EQ(tag.Title(), QByteArray(28, 'a'));
  tag.SetArtist("Artist \x02");
  EXPECT_EQ(tag.Artist(), "Artist");
  tag.SetYear("2004-05");
  EXPECT_EQ(tag.Year(), "2004");
  tag.SetComment(QByteArray(31, 'c'));
  EXPECT_EQ(tag.Comment(), QByteArray(30, 'c'));
  tag.SetTrack(12);
  EXPECT_EQ(tag.TrackAsString(), "12");
}

struct GenreRow {
  const char* name;
  int id;
  QString text;
};
PICROVA_PRINT_ROW_BY_NAME(GenreRow)

class ID3v1Genre : public ::testing::TestWithParam<GenreRow> {};

TEST_P(ID3v1Genre, NamesTheByte)
{
  TID3v1 tag;
  tag.SetGenreID(static_cast<std::uint8_t>(GetParam().id));
  EXPECT_EQ(tag.Genre(), GetParam().text);
}

// Names are compared exactly, spelling included. The rows probe both sides of the list's end: 147
// still has a name, while 148 and 255 give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v1Genre,
    ::testing::Values(GenreRow{"blues", 0, "Blues"}, GenreRow{"other", 12, "Other"},
                      GenreRow{"rock", 17, "Rock"}, GenreRow{"alternrock", 40, "AlternRock"},
                      GenreRow{"pop_funk", 62, "Pop/Funk"},
                      GenreRow{"psychadelic", 67, "Psychadelic"},
                      GenreRow{"rock_roll", 78, "Rock & Roll"},
                      GenreRow{"hard_rock", 79, "Hard Rock"}, GenreRow{"folk", 80, "Folk"},
                      GenreRow{"bebob", 85, "Bebob"}, GenreRow{"avantgarde", 90, "Avantgarde"},
                      GenreRow{"progessive", 92, "Progessive Rock"},
                      GenreRow{"a_capella", 123, "A capella"},
                      GenreRow{"dance_hall", 125, "Dance Hall"}, GenreRow{"goa", 126, "Goa"},
                      GenreRow{"drum_bass", 127, "Drum & Bass"},
                      GenreRow{"club_house", 128, "Club-House"},
                      GenreRow{"britpop", 132, "BritPop"},
                      GenreRow{"trash_metal", 144, "Trash Metal"}, GenreRow{"jpop", 146, "JPop"},
                      GenreRow{"synthpop", 147, "Synthpop"}, GenreRow{"past_list", 148, ""},
                      GenreRow{"none", 255, ""}));

// Gives each test a fresh temporary folder and a path in it. SetUp does not create the file; tests
// that need one write it themselves, and the missing-file test depends on that.
class ID3v1File : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString path;
  QByteArray audio = Audio();

  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("song.mp3");
  }

  // Fills all 30 comment bytes and sets no track, so it saves as version 1.0 and setting a track
  // later has to cost the comment its last two bytes.
  static TID3v1 Sample()
  {
    TID3v1 tag;
    tag.SetTitle("Title");
    tag.SetArtist("Artist");
    tag.SetAlbum("Album");
    tag.SetYear("2001");
    tag.SetComment(QByteArray(30, 'c'));
    tag.SetGenreID(17);
    return tag;
  }
};

TEST_F(ID3v1File, WritesTheBlockByteForByte)
{
  testenv::WriteFile(path, audio);
  TID3v1 tag = Sample();
  ASSERT_TRUE(tag.SaveToFile(path));
  EXPECT_EQ(testenv::ReadFile(path),
            audio + mp3fix::ID3v1Block("Title", "Artist", "Album", "2001", QByteArray(30, 'c'),
                                       0, 17));

  // Saving again with a track must replace the block just written. The comment shrinks to 28
  // bytes, offset 125 becomes zero and 126 holds the 5.
  tag.SetTrack(5);
  ASSERT_TRUE(tag.SaveToFile(path));
  const QByteArray bytes = testenv::ReadFile(path);
  ASSERT_EQ(bytes.size(), audio.size() + 128);  // one tag, replaced
  const QByteArray block = bytes.right(128);
  EXPECT_EQ(block.mid(97, 28), QByteArray(28, 'c'));
  EXPECT_EQ(block[125], '\0');
  EXPECT_EQ(block[126], '\x05');
  EXPECT_EQ(bytes.left(audio.size()), audio);

  TID3v1 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.VersionID(), 2);
  EXPECT_EQ(back.Track(), 5);
  EXPECT_EQ(back.Comment(), QByteArray(28, 'c'));
}

// Removing a tag that is not there succeeds and changes nothing, whereas a missing file is a
// failure and must not be created by the attempt.
TEST_F(ID3v1File, RemoveCutsOnlyATag)
{
  testenv::WriteFile(path, audio);
  TID3v1 tag;
  EXPECT_TRUE(tag.RemoveFromFile(path));
  EXPECT_EQ(testenv::ReadFile(path), audio);

  testenv::WriteFile(path, audio + mp3fix::ID3v1Block("x"));
  EXPECT_TRUE(tag.RemoveFromFile(path));
  EXPECT_EQ(testenv::ReadFile(path), audio);

  EXPECT_FALSE(tag.RemoveFromFile(dir.filePath("missing.mp3")));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.mp3")));
}

TEST_F(ID3v1File, SaveOnMissingFileCreatesNothing)
{
  TID3v1 tag = Sample();
  EXPECT_FALSE(tag.SaveToFile(path));
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ID3v1File, FailedAppendLeavesTheFileAsItWas)
{
  testenv::WriteFile(path, audio);
  // Room for 50 of the 128 bytes: the write stops half way.
  const int code = mp3fix::RunWithFileSizeLimit(audio.size() + 50, [&] {
    TID3v1 tag = Sample();
    return tag.SaveToFile(path) ? 1 : 0;
  });
  // The callback returns 1 for a successful save, so 0 means the failure was reported. The next
  // check shows that the partly written bytes were taken off again.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testenv::ReadFile(path), audio);
}

// The limit equals the present size, so appending the new block before dropping the old one would
// need 128 bytes too many and fail.
TEST_F(ID3v1File, ExistingTagIsReplacedWithoutGrowing)
{
  const QByteArray old = audio + mp3fix::ID3v1Block("Old");
  testenv::WriteFile(path, old);
  // The file may not grow at all; a tag that exists is replaced in place.
  const int code = mp3fix::RunWithFileSizeLimit(old.size(), [&] {
    TID3v1 tag = Sample();
    return tag.SaveToFile(path) ? 1 : 0;
  });
  EXPECT_EQ(code, 1);
  TID3v1 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.Title(), "Title");
  EXPECT_EQ(testenv::ReadFile(path).size(), old.size());
}

}  // namespace
