#include "music/mp3_tag.h"

#include "core/text_codec.h"
#include "music/mpeg_audio.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using mp3fix::TFrame;

QByteArray Audio(int frames = 100)
{
  return mp3fix::Frames(mp3fix::THeader{}, 417, frames);
}

QByteArray Text(const char* text)
{
  return mp3fix::TextContent(0, QString::fromLatin1(text));
}

class MP3TagFile : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString path;

  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("Some Song.mp3");
  }
};

TEST_F(MP3TagFile, MissingFileIsFalseAndLeavesTheRecord)
{
  TMP3Tag tag;
  tag.Title = "keep";
  EXPECT_FALSE(ReadMP3Tag(path, tag));
  EXPECT_EQ(tag.Title, "keep");
  EXPECT_FALSE(tag.Filled);
  EXPECT_FALSE(ReadMP3Tag(dir.path(), tag));
}

TEST_F(MP3TagFile, ValidFileWithoutTagsKeepsTheFileNameAsTitle)
{
  testenv::WriteFile(path, Audio());
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_EQ(tag.FileName, path);
  EXPECT_EQ(tag.Title, "Some Song.mp3");
  EXPECT_TRUE(tag.Filled);
  EXPECT_FALSE(tag.Valid);
  EXPECT_EQ(tag.Duration, 2606);  // 41700 bytes at 128 kbit/s = 2.60625 s
  EXPECT_EQ(tag.BitRate, 128);
  EXPECT_EQ(tag.SampleRate, 44100);
}

TEST_F(MP3TagFile, NoMPEGDataGivesOnlyNameAndTitle)
{
  testenv::WriteFile(path, mp3fix::ID3v2Tag(3, {{"TIT2", Text("T")}}) + QByteArray(5000, '\0') +
                               mp3fix::ID3v1Block("v1"));
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_EQ(tag.Title, "Some Song.mp3");
  EXPECT_FALSE(tag.Valid);
  EXPECT_EQ(tag.Duration, 0);
  EXPECT_EQ(tag.BitRate, 0);
}

TEST_F(MP3TagFile, ID3v2WinsWhereNotEmptyElseID3v1)
{
  const QByteArray v2 = mp3fix::ID3v2Tag(
      3, {{"TIT2", Text("")}, {"TPE1", Text("V2 Artist")}, {"TCOM", Text("Comp")},
          {"TENC", Text("Enc")}, {"TCOP", Text("Copy")}, {"TLAN", Text("eng")},
          {"WXXX", QByteArray("\0\0url", 5)}, {"TCON", Text("")}});
  const QByteArray v1 = mp3fix::ID3v1Block("V1 Title \xE9", "V1 Artist", "V1 Album", "1999",
                                           "V1 Note", 4, 17);
  testenv::WriteFile(path, v2 + Audio() + v1);
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_TRUE(tag.Valid);
  EXPECT_EQ(tag.Title, AnsiToString(QByteArray("V1 Title \xE9")));
  EXPECT_EQ(tag.Title, QString::fromUtf8("V1 Title \xC3\xA9"));  // Windows-1252
  EXPECT_EQ(tag.Artist, "V2 Artist");
  EXPECT_EQ(tag.Album, "V1 Album");
  EXPECT_EQ(tag.Year, "1999");
  EXPECT_EQ(tag.Comment, "V1 Note");
  EXPECT_EQ(tag.Genre, "Rock");
  EXPECT_EQ(tag.Track, 4);
  EXPECT_EQ(tag.TrackString, "4");
  EXPECT_EQ(tag.Composer, "Comp");
  EXPECT_EQ(tag.Encoder, "Enc");
  EXPECT_EQ(tag.Copyright, "Copy");
  EXPECT_EQ(tag.Language, "eng");
  EXPECT_EQ(tag.Link, "url");
  EXPECT_EQ(tag.Duration, 2606);
}

TEST_F(MP3TagFile, ID3v2TrackTextWins)
{
  testenv::WriteFile(path, mp3fix::ID3v2Tag(4, {{"TRCK", Text("07/12")}, {"TCON", Text("(8)Jazz")}}) +
                               Audio() + mp3fix::ID3v1Block("t", {}, {}, {}, {}, 3, 0));
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_EQ(tag.Track, 7);
  EXPECT_EQ(tag.TrackString, "07/12");
  EXPECT_EQ(tag.Genre, "Jazz");
}

TEST_F(MP3TagFile, EmptyTagsReplaceTheFileNameTitle)
{
  testenv::WriteFile(path, Audio() + mp3fix::ID3v1Block(""));
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_TRUE(tag.Valid);
  EXPECT_EQ(tag.Title, "");
}

TEST_F(MP3TagFile, WriteSetsBothTags)
{
  testenv::WriteFile(path, Audio());
  TMP3Tag tag;
  tag.Title = QString::fromUtf8("Titel \xC3\xBC \xCE\xB1");  // ü and α
  tag.Artist = "Artist";
  tag.Album = "An album whose name is longer than thirty bytes";
  tag.Genre = " rock ";
  tag.Year = "2004";
  tag.Comment = "Note";
  tag.Composer = "Comp";
  tag.Link = "http://x";
  tag.Track = 0x0105;
  tag.TrackString = "5/9";
  ASSERT_TRUE(WriteMP3Tag(path, tag, uoExactRequired));

  TMPEGaudio mpeg;
  ASSERT_TRUE(mpeg.ReadFromFile(path));
  ASSERT_TRUE(mpeg.Valid());
  EXPECT_EQ(mpeg.ID3v2().Title(), tag.Title);
  EXPECT_EQ(mpeg.ID3v2().Genre(), "rock");
  EXPECT_EQ(mpeg.ID3v2().TrackAsString(), "5/9");
  EXPECT_EQ(mpeg.ID3v2().Track(), 5);
  EXPECT_EQ(mpeg.ID3v2().Composer(), "Comp");
  EXPECT_EQ(mpeg.ID3v2().Link(), "http://x");
  EXPECT_EQ(mpeg.ID3v1().Title(), QByteArray("Titel \xFC ?"));
  EXPECT_EQ(mpeg.ID3v1().Album(), QByteArray("An album whose name is longer"));
  EXPECT_EQ(mpeg.ID3v1().Album().size(), 29);  // cut to 30, then the blank trimmed
  EXPECT_EQ(mpeg.ID3v1().GenreID(), 17);
  EXPECT_EQ(mpeg.ID3v1().Track(), 5);
  EXPECT_EQ(mpeg.ID3v1().Year(), "2004");
  const QByteArray bytes = testenv::ReadFile(path);
  EXPECT_EQ(bytes.size(), 4096 + Audio().size() + 128);
  EXPECT_EQ(bytes.mid(4096, Audio().size()), Audio());

  TMP3Tag back;
  ASSERT_TRUE(ReadMP3Tag(path, back));
  EXPECT_TRUE(back.Valid);
  EXPECT_EQ(back.Title, tag.Title);
  EXPECT_EQ(back.Album, tag.Album);
}

TEST_F(MP3TagFile, WriteUsesTheUnicodeOption)
{
  testenv::WriteFile(path, Audio());
  TMP3Tag tag;
  tag.Title = QString::fromUtf8("\xCE\xB1");
  ASSERT_TRUE(WriteMP3Tag(path, tag, uoNever));
  TMPEGaudio mpeg;
  ASSERT_TRUE(mpeg.ReadFromFile(path));
  EXPECT_EQ(mpeg.ID3v2().Title(), "?");
}

TEST_F(MP3TagFile, NothingIsWrittenToAFileWithoutMPEGData)
{
  const QByteArray zeros(6000, '\0');
  testenv::WriteFile(path, zeros);
  TMP3Tag tag;
  tag.Title = "T";
  EXPECT_FALSE(WriteMP3Tag(path, tag, uoExactRequired));
  EXPECT_EQ(testenv::ReadFile(path), zeros);
  EXPECT_FALSE(WriteMP3Tag(dir.filePath("missing.mp3"), tag, uoExactRequired));
}

TEST_F(MP3TagFile, AFailedSaveIsReported)
{
  testenv::WriteFile(path, Audio());
  TMP3Tag tag;
  tag.Title = "T";
  // The ID3v1 append fits, the rebuilt file for the ID3v2 tag does not.
  const int code = mp3fix::RunWithFileSizeLimit(Audio().size() + 128, [&] {
    return WriteMP3Tag(path, tag, uoExactRequired) ? 1 : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testenv::ReadFile(path).left(Audio().size()), Audio());
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), std::vector<QString>{"Some Song.mp3"});
}

struct GenreRow {
  const char* name;
  QString text;
  int index;
};
PICROVA_PRINT_ROW_BY_NAME(GenreRow)

class MP3GenreIndex : public ::testing::TestWithParam<GenreRow> {};

TEST_P(MP3GenreIndex, MapsTextToByte)
{
  EXPECT_EQ(GetMP3GenreIndex(GetParam().text), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MP3GenreIndex,
    ::testing::Values(GenreRow{"exact", "Blues", 0}, GenreRow{"blanks_and_case", "  rock ", 17},
                      GenreRow{"longest_prefix", "Rock & Roll and more", 78},
                      GenreRow{"prefix_ignores_case", "hard rocking", 79},
                      GenreRow{"prefix_first_of_equal_length", "Popular", 13},
                      GenreRow{"untrimmed_prefix_needs_start", " Rockabilly", 255},
                      GenreRow{"no_genre", "Zydeco", 255}, GenreRow{"empty", "", 255},
                      GenreRow{"program_spelling", "progessive rock", 92},
                      GenreRow{"last", "synthpop", 147}));

}  // namespace
