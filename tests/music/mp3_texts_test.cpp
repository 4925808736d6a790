/*
 * Checks the text helpers for splitting and joining on a separator and for the caption and cell of
 * a column. The split and column checks are tables in which each row becomes one test. Number
 * formats follow the process-wide default locale, so the tests that show numbers set it first and
 * put the system locale back afterwards.
 */
#include "music/mp3_texts.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

struct SplitRow {
  const char* name;
  QChar separator;
  QString text;
  QStringList parts;
  QString withoutLast;
};
PICROVA_PRINT_ROW_BY_NAME(SplitRow)

class MP3SplitText : public ::testing::TestWithParam<SplitRow> {};

TEST_P(MP3SplitText, SplitsTrimsAndDropsTheLast)
{
  const SplitRow& row = GetParam();
  // Starts filled, so the "empty" row, which expects no parts, proves that SplitText replaces old
  // content.
  QStringList parts{"left over"};
  SplitText(row.separator, row.text, parts);
  EXPECT_EQ(parts, row.parts);
  EXPECT_EQ(RemoveLastSegment(row.separator, row.text), row.withoutLast);
}

// Empty parts vanish, and the last part keeps its spaces while earlier ones are trimmed: "x / y/
// z" gives "x", "y", " z". A leading separator is not put back, so "/music/rock/" without its last
// part is "music".
INSTANTIATE_TEST_SUITE_P(
    Rows, MP3SplitText,
    ::testing::Values(
        SplitRow{"words", u' ', "love me do", {"love", "me", "do"}, "love me"},
        SplitRow{"runs_of_separators", u' ', "  a   b ", {"a", "b"}, "a"},
        SplitRow{"rest_untrimmed", u'/', "x / y/ z", {"x", "y", " z"}, "x/y"},
        SplitRow{"trailing_separator", u'/', "/music/rock/", {"music", "rock"}, "music"},
        SplitRow{"one_part", u'/', "single", {"single"}, ""},
        SplitRow{"empty", u'/', "", {}, ""}));

TEST(MP3Texts, JoinText)
{
  EXPECT_EQ(JoinText("/", {"a", "b", "c"}), "a/b/c");
  EXPECT_EQ(JoinText(", ", {}), "");
}

struct ColumnRow {
  const char* name;
  TMP3RowType row;
  QString caption;
  QString text;
};
PICROVA_PRINT_ROW_BY_NAME(ColumnRow)

class MP3Columns : public ::testing::TestWithParam<ColumnRow> {
protected:
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(MP3Columns, CaptionAndCell)
{
  TMP3Tag tag;
  tag.FileName = "/m/a.mp3";
  tag.Title = "Title";
  tag.Artist = "Artist";
  tag.Album = "Album";
  tag.Genre = "Rock";
  // Milliseconds: 125999 is 125.999 s and shows as 2:05, so the fraction is cut, where rounding
  // would give 2:06.
  tag.Duration = 125999;
  tag.TrackString = "3/12";
  tag.Year = "1999";
  tag.BitRate = 192;
  tag.SampleRate = 22050;
  EXPECT_EQ(GetMP3ColumnCaption(GetParam().row), GetParam().caption);
  EXPECT_EQ(GetMP3ColumnText(GetParam().row, tag), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MP3Columns,
    ::testing::Values(ColumnRow{"title", rtTitle, "Title", "Title"},
                      ColumnRow{"artist", rtArtist, "Artist", "Artist"},
                      ColumnRow{"album", rtAlbum, "Album", "Album"},
                      ColumnRow{"genre", rtGenre, "Genre", "Rock"},
                      ColumnRow{"duration", rtDuration, "Duration", "2:05"},
                      ColumnRow{"track", rtTrack, "Track", "3/12"},
                      ColumnRow{"year", rtYear, "Year", "1999"},
                      ColumnRow{"bit_rate", rtBitRate, "Bit Rate", "192 kbps"},
                      ColumnRow{"sample_rate", rtSampleRate, "Sample Rate", "22.1 kHz"},
                      ColumnRow{"file_name", rtFileName, "", "/m/a.mp3"}));

TEST(MP3Texts, SampleRateInTheUsersNumberFormat)
{
  // Only the decimal sign changes with the locale here. The check is an EXPECT, so the reset below
  // also runs when it fails.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TMP3Tag tag;
  tag.SampleRate = 44100;
  EXPECT_EQ(GetMP3ColumnText(rtSampleRate, tag), "44,1 kHz");
  QLocale::setDefault(QLocale::system());
}

TEST(MP3Texts, PlayListCopyCaption)
{
  EXPECT_EQ(GetMP3PlayListCopyCaption(), "Copy playlist files to...");
}

}  // namespace
