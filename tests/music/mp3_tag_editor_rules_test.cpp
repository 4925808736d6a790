/*
 * Checks the rules by which one edit form serves one or several records. MergeEditRecord builds
 * the form's record from the selection, the user's changes are played by setting its fields, and
 * CopyEditRecord puts them back into the same records. An empty field is ambiguous for several
 * records, since it also stands for values that differ, so it is treated differently from the
 * single case. Track parsing and the Unicode test are checked on their own.
 */
#include "music/mp3_tag_editor_rules.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

TMP3Tag Record(const QString& title, const QString& artist, const QString& album,
               const QString& track)
{
  TMP3Tag tag;
  tag.FileName = "/m/" + title + ".mp3";
  tag.Title = title;
  tag.Artist = artist;
  tag.Album = album;
  tag.TrackString = track;
  // Comment and link are the same in every record, so they survive any merge.
  tag.Comment = "same comment";
  tag.Link = "http://example.org/";
  return tag;
}

TEST(TagEditorRules, SeveralRecordsShowOnlyWhatTheyShare)
{
  TMP3Tag a = Record("Help", "Beatles", "Help!", "1/14");
  TMP3Tag b = Record("Yesterday", "Beatles", "Help!", "13/14");
  TMP3Tag c = Record("Michelle", "Beatles", "Rubber Soul", "7/14");
  const TMP3Tag edit = MergeEditRecord({&a, &b, &c});
  EXPECT_EQ(edit.FileName, a.FileName);
  EXPECT_EQ(edit.Title, "");
  EXPECT_EQ(edit.Artist, "Beatles");
  // The first two albums agree, so comparing just those would wrongly keep "Help!".
  EXPECT_EQ(edit.Album, "");  // the third differs from the first two
  EXPECT_EQ(edit.TrackString, "");
  EXPECT_EQ(edit.Comment, "same comment");
  EXPECT_EQ(edit.Link, "http://example.org/");

  EXPECT_EQ(MergeEditRecord({&a}).Title, "Help");
  // No selection gives a blank record rather than a failure.
  EXPECT_EQ(MergeEditRecord({}).FileName, "");
}

TEST(TagEditorRules, SeveralRecordsTakeOnlyTheFieldsThatAreNotEmpty)
{
  TMP3Tag a = Record("Help", "Beatles", "Help!", "1/14");
  TMP3Tag b = Record("Yesterday", "Beatles", "Help!", "13/14");
  TMP3Tag edit = MergeEditRecord({&a, &b});
  edit.Album = "Anthology";
  // Clearing a shared field has no effect on several records: both keep their comment, just as
  // they keep the titles the merge left empty.
  edit.Comment.clear();
  CopyEditRecord(edit, {&a, &b});
  EXPECT_EQ(a.Album, "Anthology");
  EXPECT_EQ(b.Album, "Anthology");
  EXPECT_EQ(a.Title, "Help");
  EXPECT_EQ(b.Title, "Yesterday");
  EXPECT_EQ(b.TrackString, "13/14");
  EXPECT_EQ(a.Comment, "same comment");
  EXPECT_EQ(a.FileName, "/m/Help.mp3");
}

TEST(TagEditorRules, OneRecordTakesEveryFieldEmptyOnesToo)
{
  TMP3Tag a = Record("Help", "Beatles", "Help!", "1/14");
  a.Track = 1;
  TMP3Tag edit = MergeEditRecord({&a});
  edit.Title.clear();
  edit.TrackString = "2/14";
  CopyEditRecord(edit, {&a});
  // With one record an empty field can only mean that the user cleared it.
  EXPECT_EQ(a.Title, "");
  EXPECT_EQ(a.TrackString, "2/14");
  // The number is derived again from the text: "2/14" replaces the earlier 1.
  EXPECT_EQ(a.Track, 2);
  EXPECT_TRUE(EditFieldsEqual(a, edit));
  edit.Genre = "Pop";
  EXPECT_FALSE(EditFieldsEqual(a, edit));
}

struct TrackRow {
  const char* name;
  QString text;
  int track;
};
PICROVA_PRINT_ROW_BY_NAME(TrackRow)

class TrackFromTextRows : public ::testing::TestWithParam<TrackRow> {};

TEST_P(TrackFromTextRows, NumberBeforeTheSlash)
{
  EXPECT_EQ(TrackFromText(GetParam().text), GetParam().track);
}

// The result keeps the low eight bits: 300 - 256 = 44, and -1 becomes 255. Text without a number
// before the slash gives 0.
INSTANTIATE_TEST_SUITE_P(Rows, TrackFromTextRows,
                         ::testing::Values(TrackRow{"with_total", "3/12", 3},
                                           TrackRow{"alone", "7", 7},
                                           TrackRow{"blanks", " 9 / 10", 9},
                                           TrackRow{"empty", "", 0},
                                           TrackRow{"not_a_number", "A/2", 0},
                                           TrackRow{"slash_first", "/5", 0},
                                           TrackRow{"low_eight_bits", "300", 44},
                                           TrackRow{"negative", "-1", 255}),
                         ::testing::PrintToStringParamName());

TEST(TagEditorRules, UnicodeIsNeededBeyondLatin1)
{
  EXPECT_FALSE(NeedsUnicode(""));
  // The last character is U+00BD, still within Latin-1, which ends at U+00FF.
  EXPECT_FALSE(NeedsUnicode(QStringLiteral("Caf\u00e9 M\u00fcller \u00bd")));
  EXPECT_TRUE(NeedsUnicode(QStringLiteral("\u03b1")));
  // The euro sign is U+20AC and so lies outside Latin-1, though some Western code pages have it in
  // one byte.
  EXPECT_TRUE(NeedsUnicode(QStringLiteral("Euro \u20ac")));
  EXPECT_TRUE(NeedsUnicode(QStringLiteral("smile \U0001F600")));
}

}  // namespace
