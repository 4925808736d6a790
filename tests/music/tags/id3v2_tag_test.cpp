/*
 * Builds ID3v2 tags byte by byte and checks how TID3v2 reads, writes and removes them. The reading
 * cases put a tag in memory, mostly with audio behind it, and compare the fields. The writing
 * cases save to a file in a temporary folder and compare its bytes, its size or its inode, the
 * last to tell an in-place write from a new file. The cases on kept frames pass the old tag to
 * BuildTag and compare the list of frames in the result. Many cases are rows of a table run
 * through one test body.
 */
#include "music/tags/id3v2_tag.h"

#include "music/tags/id3v2_convert.h"

#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using mp3fix::TFrame;

QByteArray Audio()
{
  return mp3fix::Frames(mp3fix::THeader{}, 417, 4);
}

// Takes the bytes by value because QBuffer needs an array it can point to, while callers pass
// temporary sums. Without `result` a failed read fails the test here; with it the caller judges
// the outcome.
TID3v2 ReadBytes(QByteArray bytes, bool* result = nullptr)
{
  QBuffer buffer(&bytes);
  EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
  TID3v2 tag;
  const bool ok = tag.ReadFromDevice(buffer);
  if (result)
    *result = ok;
  else
    EXPECT_TRUE(ok);
  return tag;
}

QByteArray Latin1(const char* text)
{
  // Encoding byte 0, then the text without a closing zero: "Kept" gives 5 bytes, and the offsets
  // and paddings below count on that. The writer does end its texts with a zero, so a frame
  // carried over from an old tag can be told from one written anew.
  return mp3fix::TextContent(0, QString::fromLatin1(text));
}

// ---- reading ----

struct VersionRow {
  const char* name;
  int version;
  std::vector<TFrame> frames;
};
PICROVA_PRINT_ROW_BY_NAME(VersionRow)

class ID3v2Versions : public ::testing::TestWithParam<VersionRow> {};

TEST_P(ID3v2Versions, ReadsFrameHeadersOfEachVersion)
{
  const VersionRow& row = GetParam();
  const QByteArray tag = mp3fix::ID3v2Tag(row.version, row.frames, 20);
  const TID3v2 t = ReadBytes(tag + Audio());
  EXPECT_TRUE(t.Exists());
  EXPECT_EQ(t.VersionID(), row.version);
  EXPECT_EQ(t.Size(), tag.size());
  EXPECT_EQ(t.Title(), "Title");
  EXPECT_EQ(t.Artist(), "Artist");
  EXPECT_EQ(t.Album(), "Album");
  EXPECT_EQ(t.TrackAsString(), "3/12");
  EXPECT_EQ(t.Track(), 3);
}

// The long frames stand in front of other fields: a size read wrongly lands the scan at the wrong
// place and loses them. In version 2.3 a size is a plain number, so the 200 bytes of PRIV are
// stored as C8; read seven bits at a time that would be 72.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2Versions,
    ::testing::Values(
        VersionRow{"v2", 2,
                   {{"TT2", Latin1("Title")}, {"TP1", Latin1("Artist")},
                    {"TAL", Latin1("Album")}, {"TRK", Latin1("3/12")}}},
        VersionRow{"v3", 3,
                   {{"TIT2", Latin1("Title")}, {"TPE1", Latin1("Artist")},
                    {"TALB", Latin1("Album")}, {"TRCK", Latin1("3/12")}}},
        VersionRow{"v4_synchsafe_sizes", 4,
                   {{"TIT2", Latin1("Title")},
                    {"TXXX", QByteArray(300, 'x')},  // size bytes 00 00 02 2C
                    {"TPE1", Latin1("Artist")},
                    {"TALB", Latin1("Album")},
                    {"TRCK", Latin1("3/12")}}},
        VersionRow{"v3_plain_size_above_127", 3,
                   {{"TIT2", Latin1("Title")},
                    {"PRIV", QByteArray(200, '\x7F')},
                    {"TPE1", Latin1("Artist")},
                    {"TALB", Latin1("Album")},
                    {"TRCK", Latin1("3/12")}}},
        VersionRow{"identifiers_ignore_case", 3,
                   {{"TiT2", Latin1("Title")}, {"TpE1", Latin1("Artist")},
                    {"TAlb", Latin1("Album")}, {"Trck", Latin1("3/12")}}}));

TEST(ID3v2, Version4SizeIsSynchsafeNotPlain)
{
  QByteArray tag = mp3fix::ID3v2Tag(4, {{"TXXX", QByteArray(300, 'x')}, {"TIT2", Latin1("T")}});
  // Offset 14 is the first frame's size, behind ten header bytes and four of identifier. 300 is 2
  // * 128 + 44, stored as 02 2C; taken as a plain number it would be 556, which reaches past the
  // tag's end, and the title would be lost.
  EXPECT_EQ(tag.mid(14, 4), QByteArray("\x00\x00\x02\x2C", 4));
  EXPECT_EQ(ReadBytes(tag + Audio()).Title(), "T");
}

struct EncodingRow {
  const char* name;
  QByteArray content;
  QString expected;
};
PICROVA_PRINT_ROW_BY_NAME(EncodingRow)

class ID3v2Encodings : public ::testing::TestWithParam<EncodingRow> {};

TEST_P(ID3v2Encodings, DecodesAndTrims)
{
  // The tag is version 2.3 in every row, though encodings 2 and 3 belong to version 2.4: the
  // reader goes by the content's first byte and not by the tag's version.
  const QByteArray tag = mp3fix::ID3v2Tag(3, {{"TIT2", GetParam().content}});
  EXPECT_EQ(ReadBytes(tag + Audio()).Title(), GetParam().expected);
}

const QString kMixed = QString::fromUtf8("Caf\xC3\xA9 \xCE\xB1");  // Café α

// UTF-16 goes by its mark, and without one it is read as little-endian: 41 00 B1 03 is A and α.
// Trimming takes blanks, control characters and zeros off both ends but leaves the blank inside
// "Mid dle". In the last row 42 is half a UTF-16 unit and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2Encodings,
    ::testing::Values(
        EncodingRow{"latin1", QByteArray("\0Caf\xE9\0", 6), QString::fromUtf8("Caf\xC3\xA9")},
        EncodingRow{"utf16_le_mark", mp3fix::TextContent(1, kMixed, true), kMixed},
        EncodingRow{"utf16_be_mark", QByteArray("\x01\xFE\xFF\x00\x41\x03\xB1\x00\x00", 9),
                    QString::fromUtf8("A\xCE\xB1")},
        EncodingRow{"utf16_without_mark_is_le", QByteArray("\x01\x41\x00\xB1\x03", 5),
                    QString::fromUtf8("A\xCE\xB1")},
        EncodingRow{"utf16_be", mp3fix::TextContent(2, kMixed, true), kMixed},
        EncodingRow{"utf8", mp3fix::TextContent(3, kMixed, true), kMixed},
        EncodingRow{"blanks_and_controls_both_ends", QByteArray("\0 \x01 Mid dle \t\0", 14),
                    "Mid dle"},
        EncodingRow{"odd_utf16_byte_dropped", QByteArray("\x01\xFF\xFE\x41\x00\x42", 6), "A"}));

struct FieldRow {
  const char* name;
  std::vector<TFrame> frames;
  QString (*field)(const TID3v2&);
  QString expected;
};
PICROVA_PRINT_ROW_BY_NAME(FieldRow)

QString TitleOf(const TID3v2& t) { return t.Title(); }
QString ArtistOf(const TID3v2& t) { return t.Artist(); }
QString AlbumOf(const TID3v2& t) { return t.Album(); }
QString YearOf(const TID3v2& t) { return t.Year(); }
QString GenreOf(const TID3v2& t) { return t.Genre(); }
QString CommentOf(const TID3v2& t) { return t.Comment(); }
QString LinkOf(const TID3v2& t) { return t.Link(); }
// Shows the number and the raw text in one string: "07/12" gives "7|07/12", with the leading zero
// kept in the text only.
QString TrackOf(const TID3v2& t) { return QString::number(t.Track()) + "|" + t.TrackAsString(); }
QString OthersOf(const TID3v2& t)
{
  return t.Composer() + "|" + t.Encoder() + "|" + t.Copyright() + "|" + t.Language();
}

class ID3v2Fields : public ::testing::TestWithParam<FieldRow> {};

TEST_P(ID3v2Fields, FollowsTheFrameRules)
{
  const QByteArray tag = mp3fix::ID3v2Tag(3, GetParam().frames);
  EXPECT_EQ(GetParam().field(ReadBytes(tag + Audio())), GetParam().expected);
}

QByteArray Bytes(const char* p, int n)
{
  // The length is given because contents hold zero bytes, at which a plain C string would end; it
  // has to match the literal, as 9 does for "\0eng\0Main" (1 + 3 + 1 + 4). Literals are split, as
  // in "\x05" "Bad", where the next characters would otherwise be read as part of the escape.
  return QByteArray(p, n);
}

// A comment holds an encoding byte, three bytes of language, a description, a zero and the text.
// The last one without a description wins in any language; if all are described, the last counts.
// Fallback frames are used only when the main one is missing or empty, wherever they stand in the
// tag. Genre numbers become names: "(1)(2)Jazz" gives three, while "(17)Rock" gives "Rock" once,
// as 17 is Rock already.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2Fields,
    ::testing::Values(
        FieldRow{"comment_latin1", {{"COMM", Bytes("\0engdesc\0Text \0", 15)}}, CommentOf, "Text"},
        FieldRow{"comment_utf16_marks",
                 {{"COMM", Bytes("\x01XXX\xFF\xFE\x64\x00\x00\x00\xFF\xFE\x48\x00\x69\x00\x00\x00", 19)}},
                 CommentOf, "Hi"},
        FieldRow{"comment_utf16_be", {{"COMM", Bytes("\x02XXX\x00\x64\x00\x00\x00\x48\x00\x69", 12)}},
                 CommentOf, "Hi"},
        FieldRow{"comment_utf8", {{"COMM", Bytes("\x03XXXd\0\xC3\xA9", 8)}}, CommentOf,
                 QString::fromUtf8("\xC3\xA9")},
        FieldRow{"comment_without_description_end", {{"COMM", Bytes("\0XXXonly", 8)}}, CommentOf,
                 ""},
        FieldRow{"comment_second_frame_counts",
                 {{"COMM", Bytes("\0XXX\0first", 10)}, {"COMM", Bytes("\0XXX\0second", 11)}},
                 CommentOf, "second"},
        FieldRow{"comment_without_description_wins_over_a_later_described_one",
                 {{"COMM", Bytes("\0eng\0Main", 9)},
                  {"COMM", Bytes("\0engiTunNORM\0 00000A2B", 22)}},
                 CommentOf, "Main"},
        FieldRow{"comment_last_without_description_in_any_language",
                 {{"COMM", Bytes("\0eng\0one", 8)}, {"COMM", Bytes("\0deuNotiz\0x", 11)},
                  {"COMM", Bytes("\0deu\0two", 8)}, {"COMM", Bytes("\0engd\0y", 8)}},
                 CommentOf, "two"},
        FieldRow{"comment_utf16_description_of_a_mark_alone_is_empty",
                 {{"COMM", Bytes("\x01" "eng\xFF\xFE\0\0\xFF\xFEM\0", 12)},
                  {"COMM", Bytes("\x01" "eng\xFF\xFEn\0\0\0\xFF\xFEx\0", 14)}},
                 CommentOf, "M"},
        FieldRow{"comment_only_described_ones_the_last_counts",
                 {{"COMM", Bytes("\0enga\0x", 8)}, {"COMM", Bytes("\0engb\0y", 8)}},
                 CommentOf, "y"},
        FieldRow{"link_description_dropped", {{"WXXX", Bytes("\0home\0http://x.org", 18)}},
                 LinkOf, "http://x.org"},
        FieldRow{"link_utf16", {{"WXXX", Bytes("\x01\xFF\xFE\x00\x00\xFF\xFE\x41\x00", 9)}},
                 LinkOf, "A"},
        FieldRow{"title_fallback", {{"TIT2", Latin1("")}, {"TIT1", Latin1("Group")}}, TitleOf,
                 "Group"},
        FieldRow{"title_wins_over_fallback", {{"TIT1", Latin1("Group")}, {"TIT2", Latin1("T")}},
                 TitleOf, "T"},
        FieldRow{"artist_fallback", {{"TOPE", Latin1("Orig")}}, ArtistOf, "Orig"},
        FieldRow{"album_fallback", {{"TOAL", Latin1("OrigAlbum")}}, AlbumOf, "OrigAlbum"},
        FieldRow{"year_fallback_first_four", {{"TYER", Latin1("")}, {"TDRC", Latin1("2004-05-01")}},
                 YearOf, "2004"},
        FieldRow{"year", {{"TYER", Latin1("1999")}, {"TDRC", Latin1("2004")}}, YearOf, "1999"},
        FieldRow{"genre_number_and_name", {{"TCON", Latin1("(17)Rock")}}, GenreOf, "Rock"},
        FieldRow{"genre_number_only", {{"TCON", Latin1("(13)")}}, GenreOf, "Pop"},
        FieldRow{"genre_name", {{"TCON", Latin1("Pop")}}, GenreOf, "Pop"},
        FieldRow{"genre_numbers_and_a_name", {{"TCON", Latin1("(1)(2)Jazz")}}, GenreOf,
                 "Classic Rock/Country/Jazz"},
        FieldRow{"genre_text_ending_in_parentheses", {{"TCON", Latin1("Pop (Remix)")}}, GenreOf,
                 "Pop (Remix)"},
        FieldRow{"track_with_total", {{"TRCK", Latin1("07/12")}}, TrackOf, "7|07/12"},
        FieldRow{"track_not_numeric", {{"TRCK", Latin1("A1")}}, TrackOf, "0|A1"},
        FieldRow{"track_plain", {{"TRCK", Latin1("12")}}, TrackOf, "12|12"},
        FieldRow{"encoding_5_ignored", {{"TIT2", Latin1("Good")}, {"TIT2", Bytes("\x05" "Bad", 4)}},
                 TitleOf, "Good"},
        FieldRow{"several_frames_joined", {{"TPE1", Latin1("piman")}, {"TPE1", Latin1("jzig")}},
                 ArtistOf, "piman/jzig"},
        FieldRow{"compressed_frame_skipped",
                 {{"TIT2", Latin1("Plain")}, {"TIT2", Latin1("Packed"), Bytes("\0\x80", 2)}},
                 TitleOf, "Plain"},
        FieldRow{"other_text_slots",
                 {{"TCOM", Latin1("Comp")}, {"TENC", Latin1("Enc")}, {"TCOP", Latin1("Copy")},
                  {"TLAN", Latin1("eng")}},
                 OthersOf, "Comp|Enc|Copy|eng"}));

// Several values in one version 2.4 text frame, parted by zero characters
// in the frame's encoding: shown parted by "/", and an unchanged field
// written back as the same "/" list.
struct Version4ValuesRow {
  const char* name;
  QByteArray content;
  QString expected;
};
PICROVA_PRINT_ROW_BY_NAME(Version4ValuesRow)

class ID3v2Version4Values : public ::testing::TestWithParam<Version4ValuesRow> {};

TEST_P(ID3v2Version4Values, ArePartedBySlashes)
{
  const Version4ValuesRow& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("song.mp3");
  testenv::WriteFile(path, mp3fix::ID3v2Tag(4, {{"TPE1", row.content}, {"TIT2", Latin1("T")}}) +
                               Audio());
  TID3v2 tag;
  ASSERT_TRUE(tag.ReadFromFile(path));
  EXPECT_EQ(tag.Artist(), row.expected);

  // Only the title changes, so the artist goes back as it was read: the save turns the tag into
  // version 2.3, and the values have to come out as the same list.
  tag.SetTitle("New");
  ASSERT_TRUE(tag.SaveToFile(path));
  TID3v2 again;
  ASSERT_TRUE(again.ReadFromFile(path));
  EXPECT_EQ(again.VersionID(), 3);
  EXPECT_EQ(again.Artist(), row.expected);
  EXPECT_EQ(again.Title(), "New");
}

// A zero at the end closes the last value and adds no empty one. In UTF-16 the parting zero is two
// bytes wide: in "A\0\0\0" the first zero is the upper half of A and only the next two part the
// values. A mark in front of a later value is taken off.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2Version4Values,
    ::testing::Values(
        Version4ValuesRow{"latin1", Bytes("\0One\0Two", 8), "One/Two"},
        Version4ValuesRow{"latin1_ended", Bytes("\0One\0Two\0", 9), "One/Two"},
        Version4ValuesRow{"utf16_a_mark_each",
                          Bytes("\x01\xFF\xFE" "A\0\0\0\xFF\xFE" "B\0", 11), "A/B"},
        Version4ValuesRow{"utf16_be", Bytes("\x02\0A\0\0\0B", 7), "A/B"},
        Version4ValuesRow{"utf8", Bytes("\x03\xCE\x94\0\xCE\xA9", 6),
                          QString::fromUtf8("\xCE\x94/\xCE\xA9")},
        Version4ValuesRow{"one_value_ended", Bytes("\0Solo\0", 6), "Solo"}));

// How a frame's flags and the tag's own are read: what they add is taken
// off, a frame that cannot be read as it stands is skipped.
struct FrameFormRow {
  const char* name;
  QByteArray tag;
  QString title;
};
PICROVA_PRINT_ROW_BY_NAME(FrameFormRow)

class ID3v2FrameForms : public ::testing::TestWithParam<FrameFormRow> {};

TEST_P(ID3v2FrameForms, ReadsTheFrameAsItsFlagsSay)
{
  EXPECT_EQ(ReadBytes(GetParam().tag + Audio()).Title(), GetParam().title);
}

// A compressed version 2.4 content: a data length of 7 (the encoding byte and six letters), then a
// zlib stream. qCompress puts its own four-byte length in front, which mid(4) takes off.
const QByteArray kPacked = mp3fix::Synchsafe(7) + qCompress(Latin1("Packed")).mid(4);

// A bit's meaning depends on the version: 0x40 in the second flag byte says encrypted in 2.3 and
// grouped in 2.4. In the row with 0x41, one group byte and four of data length stand before the
// text and have to go. Rows for skipped frames put a readable "Plain" first, so using the other
// frame would change the title. The unsynchronised row uses UTF-16 because its mark FF FE is a
// pair that unsynchronisation splits with a zero.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2FrameForms,
    ::testing::Values(
        FrameFormRow{"v4_compressed_frame_skipped",
                     mp3fix::ID3v2Tag(4, {{"TIT2", Latin1("Plain")},
                                          {"TIT2", kPacked, Bytes("\0\x09", 2)}}),
                     "Plain"},
        FrameFormRow{"v4_encrypted_frame_skipped",
                     mp3fix::ID3v2Tag(4, {{"TIT2", Latin1("Plain")},
                                          {"TIT2", "\x80" + Latin1("Secret"), Bytes("\0\x04", 2)}}),
                     "Plain"},
        FrameFormRow{"v3_encrypted_frame_skipped",
                     mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("Plain")},
                                          {"TIT2", "\x80" + Latin1("Secret"), Bytes("\0\x40", 2)}}),
                     "Plain"},
        FrameFormRow{"v3_group_byte_taken_off",
                     mp3fix::ID3v2Tag(3, {{"TIT2", "\x81" + Latin1("Grouped"), Bytes("\0\x20", 2)}}),
                     "Grouped"},
        FrameFormRow{"v4_group_byte_and_data_length_taken_off",
                     mp3fix::ID3v2Tag(4, {{"TIT2", "\x81" + mp3fix::Synchsafe(8) + Latin1("Grouped"),
                                           Bytes("\0\x41", 2)}}),
                     "Grouped"},
        FrameFormRow{"v4_flags_promising_missing_bytes_skip_the_frame",
                     mp3fix::ID3v2Tag(4, {{"TIT2", Latin1("Plain")},
                                          {"TIT2", Bytes("\0\0", 2), Bytes("\0\x01", 2)}}),
                     "Plain"},
        // Only version 2.3 says compressed by the top bit.
        FrameFormRow{"v4_top_format_bit_is_no_compression",
                     mp3fix::ID3v2Tag(4, {{"TIT2", Latin1("Read"), Bytes("\0\x80", 2)}}), "Read"},
        FrameFormRow{"v2_unsynchronised_tag",
                     mp3fix::ID3v2TagAround(
                         2, 0x80,
                         mp3fix::Unsynchronised(
                             mp3fix::ID3v2Tag(2, {{"TT2", mp3fix::TextContent(1, kMixed)}}).mid(10))),
                     kMixed},
        FrameFormRow{"v2_compressed_tag_reads_nothing",
                     mp3fix::ID3v2Tag(2, {{"TT2", Latin1("T")}}, 0, 0x40), ""}));

TEST(ID3v2, Version2FallbacksAndComment)
{
  // TT1 and TOR fill in for the missing TT2 and TYE. "1987x" is cut to four characters, and the
  // single comment is shown although it has the description "d".
  const QByteArray tag = mp3fix::ID3v2Tag(
      2, {{"TT1", Latin1("Group")}, {"TOR", Latin1("1987x")}, {"COM", Bytes("\0engd\0Note", 10)},
          {"TCM", Latin1("Comp")}, {"WXX", Bytes("\0\0url", 5)}});
  const TID3v2 t = ReadBytes(tag + Audio());
  EXPECT_EQ(t.Title(), "Group");
  EXPECT_EQ(t.Year(), "1987");
  EXPECT_EQ(t.Comment(), "Note");
  EXPECT_EQ(t.Composer(), "Comp");
  EXPECT_EQ(t.Link(), "url");
}

struct ScanEndRow {
  const char* name;
  QByteArray tag;
  bool exists;
  int size;  // -1: the tag's own length
  QString title;
};
PICROVA_PRINT_ROW_BY_NAME(ScanEndRow)

class ID3v2ScanEnds : public ::testing::TestWithParam<ScanEndRow> {};

TEST_P(ID3v2ScanEnds, StopsCleanly)
{
  const ScanEndRow& row = GetParam();
  const TID3v2 t = ReadBytes(row.tag + Audio());
  EXPECT_EQ(t.Exists(), row.exists);
  EXPECT_EQ(t.Size(), row.size < 0 ? row.tag.size() : row.size);
  EXPECT_EQ(t.Title(), row.title);
}

QByteArray FrameBeyondTag()
{
  // TPE1 claims 0x7FFFFF00 bytes: more than the tag holds.
  QByteArray tag = mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("Kept")}, {"TPE1", Latin1("x")}}, 10);
  // Offset 29 is the size field of TPE1: the tag header (10), the header (10) and content (5) of
  // TIT2, then the identifier TPE1 (4).
  tag.replace(10 + 10 + 5 + 4, 4, QByteArray("\x7F\xFF\xFF\x00", 4));
  return tag;
}

// A found header is enough for the tag to exist, even if no frame can be read. A tag said to be
// far longer than the file has size 0 and no fields; an unknown version keeps its size but shows
// none. Zero bytes in place of an identifier start the padding, and a title behind them is not
// read.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2ScanEnds,
    ::testing::Values(
        ScanEndRow{"padding_ends_scan",
                   mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("Before")},
                                        {QByteArray(4, '\0'), QByteArray(20, '\0')},
                                        {"TIT2", Latin1("After")}}),
                   true, -1, "Before"},
        ScanEndRow{"extended_header_skipped",
                   mp3fix::ID3v2Tag(3, {{"\0\0\0\x06", QByteArray(2, '\0'), QByteArray()},
                                        {"TIT2", Latin1("Behind")}},
                                    0, 0x40),
                   true, -1, "Behind"},
        ScanEndRow{"frame_larger_than_tag", FrameBeyondTag(), true, -1, "Kept"},
        ScanEndRow{"tag_larger_than_file",
                   mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("T")}}, 0, 0, 1 << 24), true, 0, ""},
        ScanEndRow{"unknown_version", mp3fix::ID3v2Tag(5, {{"TIT2", Latin1("T")}}), true, -1, ""},
        ScanEndRow{"lower_case_first_letter_ends",
                   mp3fix::ID3v2Tag(3, {{"tIT2", Latin1("T")}}), true, -1, ""},
        ScanEndRow{"no_tag", QByteArray("ID2\x03") + QByteArray(20, '\0'), false, 0, ""}));

TEST(ID3v2, FooterAddsTenBytes)
{
  QByteArray tag = mp3fix::ID3v2Tag(4, {{"TIT2", Latin1("T")}}, 0, 0x10);
  // The footer repeats the header with its identifier reversed and the same four size bytes. That
  // size leaves the footer out, so the reader has to add ten bytes when flag 0x10 is set;
  // otherwise the audio would seem to start ten bytes early.
  tag.append(QByteArray("3DI\x04\0\x10", 6) + tag.mid(6, 4));
  const TID3v2 t = ReadBytes(tag + Audio());
  EXPECT_EQ(t.Size(), tag.size());
  EXPECT_EQ(t.Title(), "T");
}

TEST(ID3v2, ShortFileFailsNonTagSucceeds)
{
  bool ok = true;
  // Too short for the ten header bytes, which is a failed read; audio without a tag is a good read
  // of size 0.
  const TID3v2 t = ReadBytes("ID3\x03\0\0\0", &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(t.Exists());
  EXPECT_TRUE(ReadBytes(Audio(), &ok).Size() == 0);
  EXPECT_TRUE(ok);
  QTemporaryDir dir;
  TID3v2 missing;
  EXPECT_FALSE(missing.ReadFromFile(dir.filePath("none.mp3")));
}

// A buffer that remembers the largest read asked of it.
class RecordingBuffer : public QBuffer {
public:
  using QBuffer::QBuffer;
  qint64 largest = 0;

protected:
  qint64 readData(char* data, qint64 maxSize) override
  {
    largest = std::max(largest, maxSize);
    return QBuffer::readData(data, maxSize);
  }
};

TEST(ID3v2, HostileFrameSizeAllocatesNothingLarge)
{
  // A tag that claims 200 MB in a file of a few kilobytes, and a title frame
  // that claims 4 GB in a tag that really has 64 bytes.
  for (const QByteArray& size : {QByteArray("\xFF\xFF\xFF\xF0", 4), QByteArray("\x00\x10\x00\x00", 4)}) {
    QByteArray bytes = mp3fix::ID3v2Tag(3, {{"TIT2", QByteArray(10, 'a')}}, 44) + Audio();
    // Offset 14 is the title frame's size field. The values claim nearly 4 GB, which is -16 in a
    // signed 32-bit integer, and 1 MiB. Both exceed the 64 bytes behind the tag's header: 10 of
    // frame header, 10 of content and 44 of padding.
    bytes.replace(14, 4, size);
    RecordingBuffer buffer(&bytes);
    // Unbuffered, so that readData sees the sizes the reader asks for and not blocks chosen by
    // QIODevice.
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    TID3v2 t;
    EXPECT_TRUE(t.ReadFromDevice(buffer));
    EXPECT_EQ(t.Title(), "");
    EXPECT_LE(buffer.largest, 64);
  }
}

TEST(ID3v2, AFrameNoFieldShowsIsNotRead)
{
  for (int version : {3, 4}) {
    // The picture of 100014 bytes stands between the two text frames. The artist is found only if
    // the reader steps over it by its size, and the limit of 64 on a single read shows that it was
    // not fetched whole. Versions 2.3 and 2.4 store that size differently.
    QByteArray bytes =
        mp3fix::ID3v2Tag(version, {{"TIT2", Latin1("Title")},
                                   {"APIC", Bytes("\0image/jpeg\0\x03\0", 14) + QByteArray(100000, 'p')},
                                   {"TPE1", Latin1("Artist")}}) +
        Audio();
    RecordingBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    TID3v2 t;
    EXPECT_TRUE(t.ReadFromDevice(buffer));
    EXPECT_EQ(t.Title(), "Title");
    EXPECT_EQ(t.Artist(), "Artist");
    EXPECT_LE(buffer.largest, 64) << "version " << version;
  }
}

// SetTitle trims blanks and control characters, while SetTrackAsString keeps the text as given and
// Track() takes the number before the slash: " 4/9 " gives 4, "x/9" gives 0.
TEST(ID3v2, SettersTrimAndTrackRules)
{
  TID3v2 t;
  t.SetTitle("\t  Title \x01");
  EXPECT_EQ(t.Title(), "Title");
  t.SetTrack(9);
  EXPECT_EQ(t.TrackAsString(), "9");
  t.SetTrackAsString(" 4/9 ");
  EXPECT_EQ(t.TrackAsString(), " 4/9 ");
  EXPECT_EQ(t.Track(), 4);
  t.SetTrackAsString("x/9");
  EXPECT_EQ(t.Track(), 0);
  EXPECT_EQ(t.UnicodeOption(), uoExactRequired);
}

// ---- writing ----

// The header and frames of a version 2.3.0 tag of `total` bytes.
QByteArray ExpectedTag(const std::vector<TFrame>& frames, int total)
{
  // Built once without padding to learn its length, then again with what is left up to `total`.
  // Frames already longer than `total` get no padding.
  QByteArray tag = mp3fix::ID3v2Tag(3, frames);
  const int padding = total - static_cast<int>(tag.size());
  return mp3fix::ID3v2Tag(3, frames, padding > 0 ? padding : 0);
}

class ID3v2Write : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString path;
  QByteArray audio = Audio();

  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("song.mp3");
  }
};

TEST_F(ID3v2Write, NoTagRebuildsWithA4096ByteTagByteForByte)
{
  testenv::WriteFile(path, audio);
  TID3v2 t;
  t.SetTitle(QString::fromUtf8("Caf\xC3\xA9"));
  t.SetArtist("Artist");
  t.SetAlbum("Album");
  t.SetTrackAsString("3/12");
  t.SetYear("2001");
  t.SetGenre("Rock");
  t.SetComment("Note");
  t.SetComposer("Comp");
  t.SetEncoder("Enc");
  t.SetCopyright("Copy");
  t.SetLanguage("eng");
  t.SetLink("http://x");
  ASSERT_TRUE(t.SaveToFile(path));
  // Each text ends with a zero, and the comment gets the language XXX and an empty description.
  // All texts fit in Latin-1, é as the one byte E9, so each frame has encoding 0. Padding fills
  // the rest of the 4096 bytes.
  const std::vector<TFrame> frames = {
      {"TIT2", Bytes("\0Caf\xE9\0", 6)},    {"TPE1", Bytes("\0Artist\0", 8)},
      {"TALB", Bytes("\0Album\0", 7)},      {"TRCK", Bytes("\0" "3/12\0", 6)},
      {"TYER", Bytes("\0" "2001\0", 6)},    {"TCON", Bytes("\0Rock\0", 6)},
      {"COMM", Bytes("\0XXX\0Note\0", 10)}, {"TCOM", Bytes("\0Comp\0", 6)},
      {"TENC", Bytes("\0Enc\0", 5)},        {"TCOP", Bytes("\0Copy\0", 6)},
      {"TLAN", Bytes("\0eng\0", 5)},        {"WXXX", Bytes("\0\0http://x\0", 11)}};
  EXPECT_EQ(testenv::ReadFile(path), ExpectedTag(frames, 4096) + audio);

  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.Size(), 4096);
  EXPECT_EQ(back.Title(), t.Title());
  EXPECT_EQ(back.Comment(), "Note");
  EXPECT_EQ(back.Link(), "http://x");
  EXPECT_EQ(back.Track(), 3);
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), std::vector<QString>{"song.mp3"});
}

struct EncodeRow {
  const char* name;
  TUnicodeOption option;
  QString title;
  QString comment;
  QByteArray titleContent;
  QByteArray commentContent;
};
PICROVA_PRINT_ROW_BY_NAME(EncodeRow)

class ID3v2Encode : public ID3v2Write, public ::testing::WithParamInterface<EncodeRow> {};

TEST_P(ID3v2Encode, WritesIsoOrUtf16ByOption)
{
  const EncodeRow& row = GetParam();
  testenv::WriteFile(path, audio);
  TID3v2 t;
  t.SetUnicodeOption(row.option);
  t.SetTitle(row.title);
  t.SetComment(row.comment);
  ASSERT_TRUE(t.SaveToFile(path));
  EXPECT_EQ(testenv::ReadFile(path),
            ExpectedTag({{"TIT2", row.titleContent}, {"COMM", row.commentContent}}, 4096) + audio);
}

const QString kGreek = QString::fromUtf8("\xCE\xB1");          // α
const QString kNordic = QString::fromUtf8("\xC3\xB6\xC3\xA5");  // öå

// The encoding is chosen for each frame by itself: with uoExactRequired a Greek title goes to
// UTF-16 while the comment "Hi" stays in Latin-1. uoNever puts "?" for a letter Latin-1 lacks. In
// UTF-16 each string has the mark FF FE and a two-byte zero at its end, so α (03B1) becomes FF FE
// B1 03 00 00 and an empty description still takes four bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2Encode,
    ::testing::Values(
        EncodeRow{"never_substitutes", uoNever, kGreek, "a" + kGreek, Bytes("\0?\0", 3),
                  Bytes("\0XXX\0a?\0", 8)},
        EncodeRow{"exact_latin_stays_iso", uoExactRequired, kNordic, "x", Bytes("\0\xF6\xE5\0", 4),
                  Bytes("\0XXX\0x\0", 7)},
        EncodeRow{"exact_greek_goes_utf16", uoExactRequired, kGreek, "Hi",
                  Bytes("\x01\xFF\xFE\xB1\x03\0\0", 7), Bytes("\0XXX\0Hi\0", 8)},
        EncodeRow{"no_translation_same_rule", uoWhenNoTranslation, "ab", kGreek,
                  Bytes("\0ab\0", 4),
                  Bytes("\x01XXX\xFF\xFE\0\0\xFF\xFE\xB1\x03\0\0", 14)},
        EncodeRow{"always_utf16", uoAlways, "ab", "Hi", Bytes("\x01\xFF\xFE" "a\0b\0\0\0", 9),
                  Bytes("\x01XXX\xFF\xFE\0\0\xFF\xFEH\0i\0\0\0", 16)}));

TEST_F(ID3v2Write, OldTagWithRoomIsWrittenInPlace)
{
  // The 30 bytes are the tag header, the frame header and ten of content ("Old title" with its
  // encoding byte), so the padding fills the tag up to 1000.
  const QByteArray old = mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("Old title")}}, 1000 - 30);
  ASSERT_EQ(old.size(), 1000);
  testenv::WriteFile(path, old + audio);
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
  TID3v2 t;
  t.SetTitle("New");
  ASSERT_TRUE(t.SaveToFile(path));
  EXPECT_EQ(testenv::ReadFile(path), ExpectedTag({{"TIT2", Bytes("\0New\0", 5)}}, 1000) + audio);
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

struct SizeRow {
  const char* name;
  int oldTagSize;  // 0: no tag
  int titleLength;
  int expectedTagSize;
  bool inPlace;
};
PICROVA_PRINT_ROW_BY_NAME(SizeRow)

class ID3v2Sizes : public ID3v2Write, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(ID3v2Sizes, PaddingRules)
{
  const SizeRow& row = GetParam();
  QByteArray old;
  // 24 is the two headers of ten bytes and "Old" with its encoding byte.
  if (row.oldTagSize > 0)
    old = mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("Old")}}, row.oldTagSize - 24);
  testenv::WriteFile(path, old + audio);
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
  TID3v2 t;
  t.SetTitle(QString(row.titleLength, u't'));
  ASSERT_TRUE(t.SaveToFile(path));
  const QByteArray bytes = testenv::ReadFile(path);
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.Size(), row.expectedTagSize);
  EXPECT_EQ(back.Title(), QString(row.titleLength, u't'));
  EXPECT_EQ(bytes.size(), row.expectedTagSize + audio.size());
  EXPECT_EQ(bytes.mid(row.expectedTagSize), audio);
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
  EXPECT_EQ(after.st_ino == before.st_ino, row.inPlace);
}

// A title of 10 letters needs 32 bytes: 10 for the tag header, 10 for the frame header and 12 for
// the letters with encoding byte and closing zero. It just fits in an old tag of 32, not in one of
// 31. In these rows an old tag is reused when the frames fit and it has no more than 4096 bytes;
// otherwise the file is rebuilt with a tag of 4096 or, if longer, of the frames' own length, as
// 5022 for 5000 letters.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2Sizes,
    ::testing::Values(SizeRow{"no_tag", 0, 10, 4096, false},
                      SizeRow{"room_in_1000", 1000, 10, 1000, true},
                      SizeRow{"exactly_full", 32, 10, 32, true},
                      SizeRow{"too_small", 31, 10, 4096, false},
                      SizeRow{"4096_in_place", 4096, 10, 4096, true},
                      SizeRow{"5000_shrinks_to_4096", 5000, 10, 4096, false},
                      SizeRow{"frames_beyond_4096_unpadded", 0, 5000, 5000 + 10 + 10 + 2, false},
                      SizeRow{"big_old_tag_big_frames", 8000, 5000, 5022, false}));

TEST_F(ID3v2Write, ReadOnlyFileIsWrittenAndStaysWritable)
{
  testenv::WriteFile(path, audio);
  // The owner may not write, so the save has to add that right; it stays afterwards, and the group
  // must still be able to read.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  TID3v2 t;
  t.SetTitle("T");
  ASSERT_TRUE(t.SaveToFile(path));
  EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
  EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadGroup);
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.Title(), "T");
}

TEST_F(ID3v2Write, UsersTildeFileIsUntouched)
{
  testenv::WriteFile(path, audio);
  testenv::WriteFile(path + "~", "the user's own backup");
  TID3v2 t;
  t.SetTitle("T");
  // The save adds a tag and the removal takes it off again, so the file changes its size twice,
  // and neither time may "song.mp3~" serve as a working copy.
  ASSERT_TRUE(t.SaveToFile(path));
  ASSERT_TRUE(t.RemoveFromFile(path));
  EXPECT_EQ(testenv::ReadFile(path), audio);
  EXPECT_EQ(testenv::ReadFile(path + "~"), "the user's own backup");
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), (std::vector<QString>{"song.mp3", "song.mp3~"}));
}

TEST_F(ID3v2Write, FailedWriteLeavesTheOriginalAndNoTemporaryFile)
{
  // The old tag has 34 bytes and the new title needs 222 (10 + 10 + 202), so the save cannot work
  // in place and has to write a new file of more than 4096 bytes.
  const QByteArray original = mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("Old")}}, 10) + audio;
  testenv::WriteFile(path, original);
  // The new file may not grow past 1000 bytes: the copy fails half way.
  const int code = mp3fix::RunWithFileSizeLimit(1000, [&] {
    TID3v2 t;
    t.SetTitle(QString(200, u'n'));
    return t.SaveToFile(path) ? 1 : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testenv::ReadFile(path), original);
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), std::vector<QString>{"song.mp3"});
}

TEST_F(ID3v2Write, RemoveRewritesWithoutTheTag)
{
  testenv::WriteFile(path, mp3fix::ID3v2Tag(4, {{"TIT2", Latin1("x")}}, 100) + audio);
  TID3v2 t;
  ASSERT_TRUE(t.RemoveFromFile(path));
  EXPECT_EQ(testenv::ReadFile(path), audio);
  EXPECT_FALSE(t.RemoveFromFile(path));  // nothing to remove
  EXPECT_EQ(testenv::ReadFile(path), audio);
  // A missing file is a failure for both calls, and the folder list below shows that neither
  // creates it.
  EXPECT_FALSE(t.RemoveFromFile(dir.filePath("missing.mp3")));
  EXPECT_FALSE(t.SaveToFile(dir.filePath("missing.mp3")));
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), std::vector<QString>{"song.mp3"});
}

// ---- the frames a write keeps ----

QByteArray Comment(const char* language, const char* description, const char* text)
{
  // `language` has to be three letters, since nothing marks its end. The missing closing zero
  // tells these frames from the ones the writer makes, such as "\0XXX\0New note\0".
  return Bytes("\0", 1) + language + description + Bytes("\0", 1) + text;
}

QByteArray Link(const char* description, const char* url)
{
  return Bytes("\0", 1) + description + Bytes("\0", 1) + url;
}

std::vector<std::pair<QByteArray, QByteArray>> FrameList(const QByteArray& tag)
{
  // A list of pairs and not a map: an identifier can occur several times, and the order of the
  // frames decides which comment or link is shown.
  std::vector<std::pair<QByteArray, QByteArray>> out;
  for (const TID3v2Frame& f : ReadID3v2Frames(tag))
    out.emplace_back(f.ID, f.Content);
  return out;
}

TEST(ID3v2Keep, ReplacesWhatTheFieldsHoldAndKeepsTheRest)
{
  const QByteArray picture = Bytes("\0image/jpeg\0\x03\0\xFF\xD8\xFF\0", 18);
  const QByteArray old = mp3fix::ID3v2Tag(
      3, {{"TIT2", Latin1("Old title")},
          {"COMM", Comment("eng", "", "First")},
          {"COMM", Comment("XXX", "", "ours from before")},
          {"APIC", picture},
          {"WXXX", Link("", "http://old")},
          {"COMM", Comment("eng", "Norm", "0000 0001")},
          {"WXXX", Link("Shop", "http://shop")},
          {"TXXX", Bytes("\0Mood\0calm", 10)},
          {"TPE1", Latin1("Old artist")},
          {"TDRC", Latin1("2004-05-01")}});
  TID3v2 tag = ReadBytes(old + Audio());
  // The reader shows the last comment without a description and the last
  // link: those are the ones edited. The new comment replaces every one
  // without a description.
  ASSERT_EQ(tag.Comment(), "ours from before");
  ASSERT_EQ(tag.Link(), "http://shop");
  tag.SetTitle("New title");
  tag.SetArtist("");
  tag.SetComment("New note");
  tag.SetLink("http://new");

  const TID3v2Image image = tag.BuildTag(old);
  // Header included, the frames shrink from 248 to 191 bytes, so they fit in the old tag and the
  // other 57 bytes become padding.
  EXPECT_TRUE(image.InPlace);
  EXPECT_EQ(image.Bytes.size(), old.size());
  // The empty artist writes no frame. The new link takes the place of the shown one and of the one
  // without a description, so neither old link is left. The described comment stays, ahead of the
  // new one. The year is unchanged, so TDRC is kept beside the TYER made from it.
  const std::vector<std::pair<QByteArray, QByteArray>> expected = {
      {"TIT2", Bytes("\0New title\0", 11)},
      {"TYER", Bytes("\0" "2004\0", 6)},  // read from TDRC
      {"COMM", Comment("eng", "Norm", "0000 0001")},
      {"COMM", Bytes("\0XXX\0New note\0", 14)},
      {"WXXX", Bytes("\0\0http://new\0", 13)},
      {"APIC", picture},
      {"TXXX", Bytes("\0Mood\0calm", 10)},
      {"TDRC", Latin1("2004-05-01")}};
  EXPECT_EQ(FrameList(image.Bytes), expected);

  const TID3v2 back = ReadBytes(image.Bytes + Audio());
  EXPECT_EQ(back.Title(), "New title");
  EXPECT_EQ(back.Comment(), "New note");
  EXPECT_EQ(back.Link(), "http://new");
  EXPECT_EQ(back.Artist(), "");
  // Writing the same fields again changes nothing.
  EXPECT_EQ(back.BuildTag(image.Bytes).Bytes, image.Bytes);
  EXPECT_TRUE(back.BuildTag(image.Bytes).InPlace);
}

TEST(ID3v2Keep, ClearedCommentAndLinkStayClearedBesideTheOthers)
{
  const QByteArray old = mp3fix::ID3v2Tag(
      3, {{"COMM", Comment("eng", "Norm", "0000")}, {"COMM", Comment("eng", "", "Shown")},
          {"WXXX", Link("Shop", "http://shop")}, {"WXXX", Link("", "http://shown")}});
  TID3v2 tag = ReadBytes(old);
  ASSERT_EQ(tag.Comment(), "Shown");
  tag.SetComment("");
  tag.SetLink("");
  const TID3v2Image image = tag.BuildTag(old);
  // The empty comment frame is needed: without it only "Norm" would be left and the reader would
  // show its "0000", as it falls back on described comments. The empty link has to stand last for
  // a like reason, since the last link is the one shown.
  const std::vector<std::pair<QByteArray, QByteArray>> expected = {
      {"COMM", Comment("eng", "Norm", "0000")},
      {"COMM", Bytes("\0XXX\0", 5)},
      {"WXXX", Link("Shop", "http://shop")},
      {"WXXX", Bytes("\0\0", 2)}};
  EXPECT_EQ(FrameList(image.Bytes), expected);
  const TID3v2 back = ReadBytes(image.Bytes);
  EXPECT_EQ(back.Comment(), "");
  EXPECT_EQ(back.Link(), "");

  // Without other comments and links, an empty field writes no frame.
  TID3v2 alone = ReadBytes(mp3fix::ID3v2Tag(3, {{"COMM", Comment("eng", "", "x")}}));
  alone.SetComment("");
  EXPECT_TRUE(FrameList(alone.BuildTag(QByteArray()).Bytes).empty());
}

TEST(ID3v2Keep, AVersion4TagKeepsItsFramesInVersion3Form)
{
  const QByteArray old = mp3fix::ID3v2Tag(
      4, {{"TIT2", mp3fix::TextContent(3, "Old")},
          {"TXXX", Bytes("\x03Mood\0ruhig", 11)},
          {"TDRC", Latin1("2004")},
          {"PRIV", Bytes("o\0\xFF", 3)}});
  TID3v2 tag = ReadBytes(old + Audio());
  tag.SetTitle("New");
  const TID3v2Image image = tag.BuildTag(old);
  // Version 2.3 knows no UTF-8, so TXXX goes from encoding 3 to UTF-16, with a mark before each of
  // its two strings: 1 + 2 + 8 + 2 + 2 + 10 = 25 bytes. The bytes of PRIV are no text and stay as
  // they are. TDRC becomes TYER, the year frame of version 2.3.
  const std::vector<std::pair<QByteArray, QByteArray>> expected = {
      {"TIT2", Bytes("\0New\0", 5)},
      {"TYER", Latin1("2004")},
      {"TXXX", Bytes("\x01\xFF\xFEM\0o\0o\0d\0\0\0\xFF\xFEr\0u\0h\0i\0g\0", 25)},
      {"PRIV", Bytes("o\0\xFF", 3)}};
  EXPECT_EQ(FrameList(image.Bytes), expected);
  EXPECT_EQ(image.Bytes.left(4), "ID3\x03");
  EXPECT_EQ(ReadBytes(image.Bytes + Audio()).Year(), "2004");
}

// The date frames beside the year: which of them a write keeps.
struct YearRow {
  const char* name;
  int version;
  std::vector<TFrame> frames;
  const char* year;  // nullptr: the year as read
  // The frames behind TIT2, which the test puts in front itself.
  std::vector<std::pair<QByteArray, QByteArray>> expected;
};
PICROVA_PRINT_ROW_BY_NAME(YearRow)

class ID3v2Year : public ::testing::TestWithParam<YearRow> {};

TEST_P(ID3v2Year, KeepsTheDatesOfAnUnchangedYearOnly)
{
  const YearRow& row = GetParam();
  const QByteArray old = mp3fix::ID3v2Tag(row.version, row.frames);
  TID3v2 tag = ReadBytes(old + Audio());
  tag.SetTitle("New");
  if (row.year)
    tag.SetYear(QString::fromLatin1(row.year));
  const QByteArray written = tag.BuildTag(old).Bytes;
  auto expected = row.expected;
  expected.insert(expected.begin(), std::pair<QByteArray, QByteArray>("TIT2", Bytes("\0New\0", 5)));
  EXPECT_EQ(FrameList(written), expected);
  // A cleared year has to read back as empty even though the original year 1999 is still in TORY.
  EXPECT_EQ(ReadBytes(written + Audio()).Year(),
            row.year ? QString::fromLatin1(row.year) : tag.Year());
  if (row.year) {
    // The written tag is version 2.3, so its identifiers have four letters for each row. A TDRC
    // left behind would bring the old year back where TYER is absent, as the reader falls back on
    // it.
    for (const auto& [id, content] : FrameList(written)) {
      for (const char* date : {"TDRC", "TDAT", "TIME", "TRDA"})
        EXPECT_NE(id, date) << "a date of the old year is left";
    }
  }
}

// Holds TDRC beside version 2.3's own date frames: it too is kept or dropped with the year, while
// TORY, the original year, stays in both cases.
const std::vector<TFrame> kDated23 = {{"TYER", Latin1("2001")},  {"TDAT", Latin1("1205")},
                                      {"TIME", Latin1("1030")},  {"TORY", Latin1("1999")},
                                      {"TDRC", Latin1("2001-05")}, {"TRDA", Latin1("May 2001")}};
// TDRC holds the recording time in one text, which version 2.3 spreads over three frames: 2001 in
// TYER, 1205 in TDAT (day, then month) and 1030 in TIME. TDOR becomes TORY with the year alone,
// and TDRL is kept as it is.
const std::vector<TFrame> kDated24 = {{"TDRC", Latin1("2001-05-12T10:30")},
                                      {"TDOR", Latin1("1999-01-02")},
                                      {"TDRL", Latin1("2002")}};

// The closing zero shows where a year comes from: "2001" without one was carried over from the old
// tag, while "\0" "2003\0" was written from the field. The day and time belong to the old year, so
// they go when it changes; the original date and TDRL do not depend on it.
INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2Year,
    ::testing::Values(
        // The recording time in version 2.3's year, date and time frames,
        // the original date in its year frame; no version 2.4 date beside.
        YearRow{"version4_unchanged_keeps_every_part_of_the_recording_time",
                4, kDated24, nullptr,
                {{"TYER", Latin1("2001")},
                 {"TDAT", Latin1("1205")},
                 {"TIME", Latin1("1030")},
                 {"TORY", Latin1("1999")},
                 {"TDRL", Latin1("2002")}}},
        YearRow{"version4_changed_drops_the_recording_time",
                4, kDated24, "2003",
                {{"TYER", Bytes("\0" "2003\0", 6)},
                 {"TORY", Latin1("1999")},
                 {"TDRL", Latin1("2002")}}},
        YearRow{"version4_cleared_leaves_no_year",
                4, kDated24, "",
                {{"TORY", Latin1("1999")}, {"TDRL", Latin1("2002")}}},
        YearRow{"version3_unchanged_keeps_date_and_time",
                3, kDated23, nullptr,
                {{"TYER", Latin1("2001")},
                 {"TDAT", Latin1("1205")},
                 {"TIME", Latin1("1030")},
                 {"TORY", Latin1("1999")},
                 {"TDRC", Latin1("2001-05")},
                 {"TRDA", Latin1("May 2001")}}},
        YearRow{"version3_changed_drops_date_and_time",
                3, kDated23, "2003",
                {{"TYER", Bytes("\0" "2003\0", 6)}, {"TORY", Latin1("1999")}}},
        YearRow{"version2_changed_drops_date_and_time",
                2,
                {{"TYE", Latin1("2001")}, {"TDA", Latin1("1205")}, {"TIM", Latin1("1030")},
                 {"TRD", Latin1("May 2001")}, {"TOR", Latin1("1999")}},
                "2003",
                {{"TYER", Bytes("\0" "2003\0", 6)}, {"TORY", Latin1("1999")}}}));

// Permission cases run as an unprivileged user in a child, so that they hold
// when the suite itself runs as root.
class ID3v2Permissions : public ID3v2Write {
protected:
  QString folder;

  // A folder the child can enter, holding `file`; the folder is the child's
  // own when `folderWritable`.
  void MakeFolder(bool folderWritable, const QByteArray& bytes, bool fileOwned, int fileMode)
  {
    folder = dir.filePath("music");
    path = mp3fix::MakeChildFile(dir.path(), folder, "song.mp3", bytes, folderWritable, fileOwned,
                                 fileMode);
    ASSERT_FALSE(path.isEmpty());
  }

  void TearDown() override
  {
    // A folder without write permission would keep its files from being deleted with the temporary
    // folder, which happens after TearDown. `folder` is empty in a test skipped before MakeFolder.
    if (!folder.isEmpty())
      ::chmod(QFile::encodeName(folder).constData(), 0755);
  }

  int SaveInChild(int titleLength)
  {
    // The save runs in a child, whose objects stay there; only a number comes back, 1 for a save
    // that reported success and 0 for one that failed.
    return mp3fix::RunInChild(
        [&] {
          TID3v2 t;
          t.SetTitle(QString(titleLength, u'n'));
          return t.SaveToFile(path) ? 1 : 0;
        },
        true);
  }
};

TEST_F(ID3v2Permissions, FolderWithoutWritePermissionLeavesTheOriginal)
{
  const QByteArray original = audio;  // no tag: the file must be rebuilt
  MakeFolder(false, original, true, 0644);
  // The file itself is the child's, but a rebuild needs a new file in the folder, which the child
  // may not create.
  EXPECT_EQ(SaveInChild(5), 0);
  EXPECT_EQ(testenv::ReadFile(path), original);
  EXPECT_EQ(mp3fix::FolderEntries(folder), std::vector<QString>{"song.mp3"});
}

TEST_F(ID3v2Permissions, FolderWithoutWritePermissionStillTakesAnInPlaceWrite)
{
  // The empty tag has 510 bytes, header and padding, and the five-letter title needs 27 (10 + 10 +
  // 7). So the save can work in place and needs only the right to write the file.
  MakeFolder(false, mp3fix::ID3v2Tag(3, {}, 500) + audio, true, 0644);
  EXPECT_EQ(SaveInChild(5), 1);
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.Title(), "nnnnn");
  EXPECT_EQ(back.Size(), 510);
}

TEST_F(ID3v2Permissions, ReadOnlyFileOfAnotherUserFails)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to hand the file to another user";
  // The tag has room for the title, so lack of space cannot cause the failure. The child may write
  // in the folder but does not own the file, and only an owner may change a file's mode: it cannot
  // add the right to write, and the save has to fail rather than put a new file in its place.
  const QByteArray original = mp3fix::ID3v2Tag(3, {}, 500) + audio;
  MakeFolder(true, original, false, 0444);
  EXPECT_EQ(SaveInChild(5), 0);
  EXPECT_EQ(testenv::ReadFile(path), original);
  EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::WriteOwner, 0);
}

}  // namespace
