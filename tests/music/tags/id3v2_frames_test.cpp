/*
 * Builds ID3v2 tags of several versions in memory, has ReadID3v2Frames turn them into frames and
 * compares these with the form version 2.3 would store. The small helpers make contents, frame
 * lists and whole tags. The rows of CarryRow pair such a tag with the frames expected of it,
 * grouped by the version of the tag and by how the scan for frames ends. Two tests outside the
 * rows cover what the rows cannot see: the stored bytes kept beside the converted content, and the
 * frames AppendID3v2Frame writes, which must read back unchanged.
 */
#include "music/tags/id3v2_convert.h"

#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using mp3fix::TFrame;

// What a carried frame must be: identifier, version 2.3 flags, content.
struct TExpected {
  // The four characters after conversion, so a version 2.2 "TT1" is expected here as "TIT1". A
  // frame that may not be carried has no entry at all.
  QByteArray id;
  // The first flag byte in version 2.3's layout, where the three status bits sit one place higher
  // than in version 2.4: 0x70 in the tag is expected as 0xE0, and 0x20 as 0x40.
  int status = 0;
  // The second flag byte, also in version 2.3's layout. Version 2.4's compression 0x08 becomes
  // 0x80, encryption 0x04 becomes 0x40 and grouping 0x40 becomes 0x20. The bits 0x01 and 0x02 have
  // no counterpart, because the data length and the unsynchronisation are taken out of the
  // content.
  int format = 0;
  // Bytes that a format flag promises stand at the front and are part of the content. For the
  // frame with flags 0x0D the size comes before the encryption method in version 2.3, so 80,
  // synchsafe 99, "zz" is expected as 00 00 00 63, 80, "zz".
  QByteArray content;

  // Compares all four fields; the vectors of the rows need it for their own comparison, which also
  // fails on a missing, extra or reordered frame.
  bool operator==(const TExpected&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TExpected. The content is shown in hex because it may hold zero bytes, while the flags come out
// in decimal: 0xE0 and 0x20 read as 224/32.
void PrintTo(const TExpected& f, std::ostream* out)
{
  *out << f.id.constData() << " " << f.status << "/" << f.format << " "
       << f.content.toHex(' ').constData();
}

// Reduces each frame read to what a row states, in the order the reader gave them. The stored
// bytes are left out here and have a test of their own below.
std::vector<TExpected> Carried(const QByteArray& tag)
{
  std::vector<TExpected> out;
  for (const TID3v2Frame& f : ReadID3v2Frames(tag))
    out.push_back({f.ID, f.StatusFlags, f.FormatFlags, f.Content});
  return out;
}

// Applied last, to bytes that are otherwise finished: a data length indicator or an extended
// header is put in front first and unsynchronised along with the rest.
QByteArray Unsync(const QByteArray& bytes)
{
  return mp3fix::Unsynchronised(bytes);
}

// The size is given because many of these literals hold zero bytes, where a plain conversion from
// a C string would stop. It must match the bytes written. Some literals are split so that an
// escape does not swallow the next character: "\x03" "eng" is four bytes, while \x03e would be
// read as one escape.
QByteArray B(const char* bytes, int size)
{
  return QByteArray(bytes, size);
}

// Encoding byte 0, then the text. Version 2.3 knows this encoding too, so such contents are
// expected back as they are unless they hold several values or a date to be split.
QByteArray Latin1(const QString& text)
{
  return mp3fix::TextContent(0, text);
}
// Encoding byte 3, which version 2.3 does not define. In a version 2.4 text frame the reader is
// expected to turn it into marked UTF-16, even where the text would fit Latin-1, as with "A/B".
QByteArray Utf8(const QString& text)
{
  return mp3fix::TextContent(3, text);
}
// Encoding byte 1 and text with a byte order mark, the form expected wherever a text had to be
// re-encoded. Rows take mid(1) of it when the encoding byte already stands earlier in the frame,
// before a language or a description.
QByteArray Utf16(const QString& text)
{
  return mp3fix::TextContent(1, text);
}
// Encoding byte 2, big-endian without a mark, again a form of version 2.4 that has to be
// re-encoded.
QByteArray Utf16BE(const QString& text)
{
  return mp3fix::TextContent(2, text);
}

// The UTF-16 text with mark and terminator that version 2.3 fields hold.
QByteArray Utf16Field(const QString& text)
{
  // Unlike Utf16 this adds no encoding byte. A row writes that byte once and chains the fields
  // after it, as in 01, "mix", "dj" for a people list.
  return mp3fix::TextField(1, text);
}
// The source side of Utf16Field, for descriptions and file names inside version 2.4 frames.
QByteArray Utf8Field(const QString& text)
{
  return mp3fix::TextField(3, text);
}

// Puts a tag header around a body that is already complete, so the flags describe the body but do
// not change it. A row setting 0x80 must unsynchronise the bytes itself, and one setting 0x40 in
// version 2.3 or 2.4 must put the extended header in front.
QByteArray Tag(int version, std::uint8_t flags, const QByteArray& body)
{
  return mp3fix::ID3v2TagAround(version, flags, body);
}

// The frames without the ten bytes of tag header. Used as a body for Tag and as the frames
// embedded in a chapter, which carry no tag header of their own.
QByteArray Body(int version, const std::vector<TFrame>& frames, int padding = 0)
{
  return mp3fix::ID3v2Tag(version, frames, padding).mid(10);
}

// The two flag bytes in the order they are stored, status before format, in the layout of the
// tag's own version: grouping is Flags(0, 0x40) in version 2.4 but Flags(0, 0x20) in version 2.3.
QByteArray Flags(int status, int format)
{
  QByteArray f(2, '\0');
  f[0] = static_cast<char>(status);
  f[1] = static_cast<char>(format);
  return f;
}

// The alpha is not in Latin-1, so a conversion that fell back to that encoding would lose it and
// the row would fail.
const QString kCafe = QString::fromUtf8("Caf\xC3\xA9 \xCE\xB1");  // Café α
// Holds FF E0 and FF 00, the pairs that unsynchronisation changes, and zero bytes that must not
// end the content. Undoing unsynchronisation once too often would eat the zero after the second
// FF.
const QByteArray kPicture = B("\x89PNG\r\n\x1A\n\0\xFF\xE0\xFF\0\x01", 14);

// The description comes with its terminator and must be in the encoding given. With an empty
// Latin-1 description the content is 1 + 10 + 1 + 1 bytes and the 14 of the picture, 27 in all,
// which is the kPicture.size() + 13 that a row writes as data length.
QByteArray Apic(int encoding, const QByteArray& description)
{
  return QByteArray(1, static_cast<char>(encoding)) + B("image/png\0", 10) + '\x03' +
         description + kPicture;
}

// A frame of version 2.3 inside a chapter, as the carrier writes it.
QByteArray Version3Frame(const char* id, const QByteArray& content)
{
  // Cutting off the tag header leaves the frame with its own ten-byte header, sized and flagged as
  // version 2.3 does it.
  return mp3fix::ID3v2Tag(3, {{id, content}}).mid(10);
}

// One tag and the frames it must give, in order. An empty list states that nothing may be carried,
// not that the result is ignored.
struct CarryRow {
  const char* name;
  QByteArray tag;
  std::vector<TExpected> expected;
};
PICROVA_PRINT_ROW_BY_NAME(CarryRow)

class ID3v2Carry : public ::testing::TestWithParam<CarryRow> {};

// Since the whole list is compared, a row also fixes where new frames go: the year, day and time
// made of a recording time take its place, ahead of the frame that followed it.
TEST_P(ID3v2Carry, GivesTheVersion3Form)
{
  EXPECT_EQ(Carried(GetParam().tag), GetParam().expected);
}

// The 16 bytes after a chapter's identifier: start at 0, end at 0x3E8, which is 1000 milliseconds,
// and two byte offsets of all ones, meaning unused. The embedded frames begin right behind them,
// so the reader has to step over exactly this length.
const QByteArray kChapterTimes = QByteArray::fromHex("00000000000003e8ffffffffffffffff");

// Everything version 2.3 stores differently is converted here. A recording time 2004-05-01T10:30
// is split into 2004, 0105 with the day first, and 1030; parts that are absent give no frame. The
// extended header's size of 6 counts its own four bytes. qCompress puts a length of its own before
// the zlib data, which mid(4) removes. A frame claiming 200 MiB for one byte of data is not
// inflated but carried compressed, its size rewritten from synchsafe to plain big-endian.
INSTANTIATE_TEST_SUITE_P(
    Version4, ID3v2Carry,
    ::testing::Values(
        CarryRow{"utf8_and_utf16be_texts_become_utf16",
                 mp3fix::ID3v2Tag(4, {{"TIT1", Utf8(kCafe)}, {"TPE2", Utf16BE(kCafe)}}),
                 {{"TIT1", 0, 0, Utf16(kCafe)}, {"TPE2", 0, 0, Utf16(kCafe)}}},
        CarryRow{"latin1_and_marked_utf16_stay",
                 mp3fix::ID3v2Tag(4, {{"TIT1", Latin1("x")}, {"TPE2", Utf16(kCafe)}}),
                 {{"TIT1", 0, 0, Latin1("x")}, {"TPE2", 0, 0, Utf16(kCafe)}}},
        CarryRow{"several_values_parted_by_slash",
                 mp3fix::ID3v2Tag(4, {{"TPE2", Utf8(QString("A") + QChar(0) + "B" + QChar(0))}}),
                 {{"TPE2", 0, 0, Utf16("A/B")}}},
        CarryRow{"described_frames_reencoded_field_by_field",
                 mp3fix::ID3v2Tag(
                     4, {{"TXXX", B("\x03", 1) + Utf8Field("Mood") + "calm"},
                         {"COMM", B("\x03" "eng", 4) + Utf8Field(kCafe) + "note"},
                         {"USLT", B("\x02" "deu", 4) + B("\0d\0\0", 4) + B("\0l\0a", 4)},
                         {"WXXX", B("\x03", 1) + Utf8Field("Home") + "http://x/\xC3"},
                         {"APIC", Apic(3, Utf8Field(kCafe))},
                         {"GEOB", B("\x03text/plain\0", 12) + Utf8Field("a.txt") +
                                      Utf8Field("d") + B("\0\xFF", 2)}}),
                 {{"TXXX", 0, 0, B("\x01", 1) + Utf16Field("Mood") + Utf16("calm").mid(1)},
                  {"COMM", 0, 0, B("\x01" "eng", 4) + Utf16Field(kCafe) + Utf16("note").mid(1)},
                  {"USLT", 0, 0, B("\x01" "deu", 4) + Utf16Field("d") + Utf16("la").mid(1)},
                  {"WXXX", 0, 0, B("\x01", 1) + Utf16Field("Home") + "http://x/\xC3"},
                  {"APIC", 0, 0, Apic(1, Utf16Field(kCafe))},
                  {"GEOB", 0, 0, B("\x01text/plain\0", 12) + Utf16Field("a.txt") +
                                     Utf16Field("d") + B("\0\xFF", 2)}}},
        CarryRow{"frames_without_texts_stay",
                 mp3fix::ID3v2Tag(4, {{"PRIV", B("owner\0\xFF\0\x01", 9)},
                                      {"UFID", B("db\0id", 5)},
                                      {"POPM", B("a@b\0\xC4\0\0\0\x07", 9)},
                                      {"PCNT", B("\0\0\0\x2A", 4)},
                                      {"WOAR", "http://artist"},
                                      {"TCMP", Latin1("1")}}),
                 {{"PRIV", 0, 0, B("owner\0\xFF\0\x01", 9)},
                  {"UFID", 0, 0, B("db\0id", 5)},
                  {"POPM", 0, 0, B("a@b\0\xC4\0\0\0\x07", 9)},
                  {"PCNT", 0, 0, B("\0\0\0\x2A", 4)},
                  {"WOAR", 0, 0, "http://artist"},
                  {"TCMP", 0, 0, Latin1("1")}}},
        // The dates get version 2.3's frames, the others keep their own.
        CarryRow{"frames_without_version3_identifier_keep_their_own",
                 mp3fix::ID3v2Tag(4, {{"TDRC", Latin1("2004-05-01T10:30")},
                                      {"TSOP", Utf8(kCafe)},
                                      {"TDOR", Utf16BE("1999")},
                                      {"RVA2", B("x\0\x01\xFE\0\x10\x12\x34", 8)},
                                      {"EQU2", B("\x01x\0\0\x10\xFF\xF0", 7)},
                                      {"TALB", Latin1("kept")}}),
                 {{"TYER", 0, 0, Latin1("2004")},
                  {"TDAT", 0, 0, Latin1("0105")},
                  {"TIME", 0, 0, Latin1("1030")},
                  {"TSOP", 0, 0, Utf16(kCafe)},
                  {"TORY", 0, 0, Latin1("1999")},
                  {"RVA2", 0, 0, B("x\0\x01\xFE\0\x10\x12\x34", 8)},
                  {"EQU2", 0, 0, B("\x01x\0\0\x10\xFF\xF0", 7)},
                  {"TALB", 0, 0, Latin1("kept")}}},
        CarryRow{"recording_year_and_month",
                 mp3fix::ID3v2Tag(4, {{"TDRC", Utf8("2011-03")}}),
                 {{"TYER", 0, 0, Latin1("2011")}}},
        CarryRow{"recording_hour_without_minutes",
                 mp3fix::ID3v2Tag(4, {{"TDRC", Utf16("2011-03-15 10")}}),
                 {{"TYER", 0, 0, Latin1("2011")}, {"TDAT", 0, 0, Latin1("1503")}}},
        CarryRow{"recording_second_goes_no_further_than_the_minute",
                 mp3fix::ID3v2Tag(4, {{"TDRC", Latin1("2011-03-15T10:20:30")}}),
                 {{"TYER", 0, 0, Latin1("2011")},
                  {"TDAT", 0, 0, Latin1("1503")},
                  {"TIME", 0, 0, Latin1("1020")}}},
        // Of several values the first is the recording time.
        CarryRow{"recording_times_the_first_counts",
                 mp3fix::ID3v2Tag(4, {{"TDRC", B("\0" "2011\0" "2012", 10)}}),
                 {{"TYER", 0, 0, Latin1("2011")}}},
        CarryRow{"recording_time_of_no_date_stays",
                 mp3fix::ID3v2Tag(4, {{"TDRC", Latin1("spring 2011")}}),
                 {{"TDRC", 0, 0, Latin1("spring 2011")}}},
        // A year frame of its own stays the one year shown.
        CarryRow{"recording_time_beside_a_year_frame",
                 mp3fix::ID3v2Tag(4, {{"TYER", Latin1("2010")}, {"TDRC", Latin1("2011-03-15")}}),
                 {{"TYER", 0, 0, Latin1("2010")}, {"TDAT", 0, 0, Latin1("1503")}}},
        CarryRow{"grouped_recording_time_keeps_its_group",
                 mp3fix::ID3v2Tag(4, {{"TDRC", B("\x07", 1) + Latin1("2011-03-15"),
                                       Flags(0x20, 0x40)}}),
                 {{"TYER", 0x40, 0x20, B("\x07", 1) + Latin1("2011")},
                  {"TDAT", 0x40, 0x20, B("\x07", 1) + Latin1("1503")}}},
        CarryRow{"people_lists_keep_role_and_name_apart",
                 mp3fix::ID3v2Tag(
                     4, {{"TIPL", Utf8(QString("mix") + QChar(0) + kCafe + QChar(0) + "dj" +
                                       QChar(0) + "Bo")},
                         {"TMCL", Utf16BE(QString("piano") + QChar(0) + "Ann" + QChar(0))},
                         {"TIPL", Latin1(QString("a") + QChar(0) + "b")}}),
                 {{"TIPL", 0, 0,
                   B("\x01", 1) + Utf16Field("mix") + Utf16Field(kCafe) + Utf16Field("dj") +
                       Utf16Field("Bo")},
                  {"TMCL", 0, 0, B("\x01", 1) + Utf16Field("piano") + Utf16Field("Ann")},
                  {"TIPL", 0, 0, Latin1(QString("a") + QChar(0) + "b")}}},
        // Its identifier field holds 4 characters in version 2.4 and 3 in
        // version 2.3.
        CarryRow{"link_frame_dropped",
                 mp3fix::ID3v2Tag(4, {{"LINK", B("TALBhttp://x\0", 13)},
                                      {"CHAP", B("ch0\0", 4) + kChapterTimes +
                                                   Body(4, {{"LINK", B("TIT2http://y", 12)}})},
                                      {"TALB", Latin1("kept")}}),
                 {{"CHAP", 0, 0, B("ch0\0", 4) + kChapterTimes},
                  {"TALB", 0, 0, Latin1("kept")}}},
        CarryRow{"frames_about_the_old_tags_bytes_dropped",
                 mp3fix::ID3v2Tag(4, {{"SEEK", B("\0\0\x10\0", 4)},
                                      {"ASPI", B("\0\0\0\0\0\0\x10\0\0\x02\x08\x01\x02", 13)},
                                      {"SIGN", B("\x80sig", 4)},
                                      {"TALB", Latin1("kept")}}),
                 {{"TALB", 0, 0, Latin1("kept")}}},
        CarryRow{"malformed_layout_kept_as_it_is",
                 mp3fix::ID3v2Tag(4, {{"TXXX", B("\x03no terminator", 14)}}),
                 {{"TXXX", 0, 0, B("\x03no terminator", 14)}}},
        CarryRow{"data_length_indicator_removed",
                 mp3fix::ID3v2Tag(4, {{"TIT1", mp3fix::Synchsafe(3) + Latin1("ab"),
                                       Flags(0, 0x01)}}),
                 {{"TIT1", 0, 0, Latin1("ab")}}},
        CarryRow{"frame_unsynchronisation_undone",
                 mp3fix::ID3v2Tag(4, {{"APIC", Unsync(Apic(0, B("\0", 1))), Flags(0, 0x02)},
                                      {"PRIV", B("o\0\xFF\0", 4)}}),
                 {{"APIC", 0, 0, Apic(0, B("\0", 1))}, {"PRIV", 0, 0, B("o\0\xFF\0", 4)}}},
        CarryRow{"tag_unsynchronisation_undone_in_every_frame",
                 Tag(4, 0x80,
                     Body(4, {{"PRIV", Unsync(B("o\0\xFF\xFF\0", 5))},
                              {"APIC", Unsync(mp3fix::Synchsafe(kPicture.size() + 13) +
                                              Apic(0, B("\0", 1))),
                               Flags(0, 0x03)}})),
                 {{"PRIV", 0, 0, B("o\0\xFF\xFF\0", 5)}, {"APIC", 0, 0, Apic(0, B("\0", 1))}}},
        CarryRow{"compressed_frame_inflated_and_reencoded",
                 mp3fix::ID3v2Tag(4, {{"TIT1", mp3fix::Synchsafe(Utf8(kCafe).size()) +
                                                   qCompress(Utf8(kCafe)).mid(4),
                                       Flags(0, 0x09)}}),
                 {{"TIT1", 0, 0, Utf16(kCafe)}}},
        CarryRow{"compressed_frame_that_cannot_be_inflated_stays_compressed",
                 mp3fix::ID3v2Tag(4, {{"TIT1", mp3fix::Synchsafe(200u << 20) +
                                                   qCompress(QByteArray("x")).mid(4),
                                       Flags(0, 0x09)}}),
                 {{"TIT1", 0, 0x80,
                   mp3fix::BigEndian(200u << 20, 4) + qCompress(QByteArray("x")).mid(4)}}},
        CarryRow{"compressed_frame_without_size_or_data_dropped",
                 mp3fix::ID3v2Tag(4, {{"TIT1", "not zlib", Flags(0, 0x08)},
                                      {"TALB", Latin1("next")}}),
                 {{"TALB", 0, 0, Latin1("next")}}},
        CarryRow{"status_flags_and_group_translated",
                 mp3fix::ID3v2Tag(4, {{"TIT1", B("\x07", 1) + Utf8("g"), Flags(0x70, 0x40)}}),
                 {{"TIT1", 0xE0, 0x20, B("\x07", 1) + Utf16("g")}}},
        CarryRow{"encrypted_frame_carried_with_its_method",
                 mp3fix::ID3v2Tag(4, {{"TIT1", B("\x80\x03secret", 8), Flags(0, 0x04)},
                                      {"TIT3", B("\x80", 1) + mp3fix::Synchsafe(99) + "zz",
                                       Flags(0, 0x0D)}}),
                 {{"TIT1", 0, 0x40, B("\x80\x03secret", 8)},
                  {"TIT3", 0, 0xC0, mp3fix::BigEndian(99, 4) + B("\x80zz", 3)}}},
        CarryRow{"flags_promising_missing_bytes_drop_the_frame",
                 mp3fix::ID3v2Tag(4, {{"TIT1", B("\0\0", 2), Flags(0, 0x01)},
                                      {"TIT3", QByteArray(), Flags(0, 0x40)},
                                      {"TALB", Latin1("next")}}),
                 {{"TALB", 0, 0, Latin1("next")}}},
        CarryRow{"extended_header_skipped",
                 Tag(4, 0x40, mp3fix::Synchsafe(6) + B("\x01\0", 2) +
                                  Body(4, {{"TALB", Latin1("a")}})),
                 {{"TALB", 0, 0, Latin1("a")}}},
        CarryRow{"chapter_frames_converted_inside",
                 mp3fix::ID3v2Tag(
                     4, {{"CHAP", B("ch0\0", 4) + kChapterTimes + Body(4, {{"TIT2", Utf8("One")},
                                                                          {"TDRC", Latin1("x")}})},
                         {"CTOC", B("toc\0\x03\x01" "ch0\0", 10) +
                                      Body(4, {{"TIT2", Utf8("All")}})}}),
                 {{"CHAP", 0, 0,
                   B("ch0\0", 4) + kChapterTimes + Version3Frame("TIT2", Utf16("One")) +
                       Version3Frame("TDRC", Latin1("x"))},
                  {"CTOC", 0, 0,
                   B("toc\0\x03\x01" "ch0\0", 10) + Version3Frame("TIT2", Utf16("All"))}}}));

// A version 2.4 text frame may hold several values, each ended by a
// terminator; version 2.3 parts them by "/", in every encoding alike.
INSTANTIATE_TEST_SUITE_P(
    Version4Values, ID3v2Carry,
    ::testing::Values(
        CarryRow{"latin1_values_parted_by_slash_in_latin1",
                 mp3fix::ID3v2Tag(4, {{"TPE1", Latin1(QString("A") + QChar(0) + "B" + QChar(0))},
                                      {"TCON", Latin1(QString("Rock") + QChar(0) + "Pop")}}),
                 {{"TPE1", 0, 0, Latin1("A/B")}, {"TCON", 0, 0, Latin1("Rock/Pop")}}},
        CarryRow{"utf16_values_each_with_its_mark_parted_by_slash",
                 mp3fix::ID3v2Tag(
                     4, {{"TPE1", B("\x01", 1) + Utf16Field(kCafe) + Utf16Field("B")},
                         {"TCOM", B("\x01\xFE\xFF\0A\0\0\xFF\xFE" "B\0", 11)},
                         {"TEXT", Utf16(QString("A") + QChar(0) + "B")}}),
                 {{"TPE1", 0, 0, Utf16(kCafe + "/B")},
                  {"TCOM", 0, 0, Utf16("A/B")},
                  {"TEXT", 0, 0, Utf16("A/B")}}},
        CarryRow{"utf16be_and_utf8_values_parted_by_slash",
                 mp3fix::ID3v2Tag(4, {{"TPE1", Utf16BE(QString("A") + QChar(0) + kCafe)},
                                      {"TCOM", Utf8(QString("A") + QChar(0) + "B" + QChar(0))}}),
                 {{"TPE1", 0, 0, Utf16("A/" + kCafe)}, {"TCOM", 0, 0, Utf16("A/B")}}},
        CarryRow{"user_text_values_parted_after_the_description",
                 mp3fix::ID3v2Tag(
                     4, {{"TXXX", B("\0Mood\0calm\0quiet\0", 17)},
                         {"TXXX", B("\x01", 1) + Utf16Field("Mood") + Utf16Field("calm") +
                                      Utf16Field("quiet")}}),
                 {{"TXXX", 0, 0, B("\0Mood\0calm/quiet", 16)},
                  {"TXXX", 0, 0, B("\x01", 1) + Utf16Field("Mood") + Utf16("calm/quiet").mid(1)}}},
        CarryRow{"one_value_with_its_terminator_stays_byte_for_byte",
                 mp3fix::ID3v2Tag(4, {{"TPE1", B("\0A\0\0", 4)},
                                      {"TCOM", B("\x01", 1) + Utf16Field(kCafe)},
                                      {"TXXX", B("\0Mood\0calm\0", 11)}}),
                 {{"TPE1", 0, 0, B("\0A\0\0", 4)},
                  {"TCOM", 0, 0, B("\x01", 1) + Utf16Field(kCafe)},
                  {"TXXX", 0, 0, B("\0Mood\0calm\0", 11)}}},
        // Only text frames hold values; a comment's zero bytes are its own.
        CarryRow{"comment_and_lyrics_in_latin1_stay_byte_for_byte",
                 mp3fix::ID3v2Tag(4, {{"COMM", B("\0eng\0a\0b", 9)},
                                      {"USLT", B("\0eng\0la\0la", 11)}}),
                 {{"COMM", 0, 0, B("\0eng\0a\0b", 9)},
                  {"USLT", 0, 0, B("\0eng\0la\0la", 11)}}}));

// The tag's version decides, not the content: UTF-8 text, a compressed frame and even TDRC pass
// through untouched here, though version 2.4 tags have them converted. The extended header's size
// of 6 does not count its own four bytes, unlike version 2.4's. Unsynchronisation covers that
// header too, so it has to be undone before the header is skipped, or its FF bytes would take more
// room than the size says.
INSTANTIATE_TEST_SUITE_P(
    Version3, ID3v2Carry,
    ::testing::Values(
        CarryRow{"frames_stay_as_they_are",
                 mp3fix::ID3v2Tag(3, {{"TIT1", Utf8(kCafe)},
                                      {"TPE2", B("\0\0\0\x05zzzzz", 9), Flags(0xC0, 0x80)},
                                      {"TDRC", Latin1("2004")}}),
                 {{"TIT1", 0, 0, Utf8(kCafe)},
                  {"TPE2", 0xC0, 0x80, B("\0\0\0\x05zzzzz", 9)},
                  {"TDRC", 0, 0, Latin1("2004")}}},
        CarryRow{"link_frame_stays",
                 mp3fix::ID3v2Tag(3, {{"LINK", B("TALhttp://x\0", 12)}}),
                 {{"LINK", 0, 0, B("TALhttp://x\0", 12)}}},
        CarryRow{"tag_unsynchronisation_and_extended_header_undone",
                 Tag(3, 0xC0, Unsync(mp3fix::BigEndian(6, 4) + QByteArray(6, '\xFF') +
                                     Body(3, {{"PRIV", B("o\0\xFF\0", 4)}}))),
                 {{"PRIV", 0, 0, B("o\0\xFF\0", 4)}}}));

// Version 2.2 has three-character identifiers and no frame flags, so both flags are expected as 0;
// CRM and the unknown XYZ are dropped. A picture's three-letter format becomes a terminated MIME
// type, so the 7 bytes before the JPG picture grow to 15. A link grows by one byte, from TT2 to
// TIT2. The tag flag 0x40 means compression in this version, not an extended header, and such a
// tag gives no frames.
INSTANTIATE_TEST_SUITE_P(
    Version2, ID3v2Carry,
    ::testing::Values(
        CarryRow{"identifiers_renamed",
                 mp3fix::ID3v2Tag(2, {{"TT1", Latin1("a")},
                                      {"COM", B("\0engd\0c", 7)},
                                      {"TXX", B("\0d\0v", 4)},
                                      {"ULT", B("\0eng\0l", 6)},
                                      {"CRM", B("o\0x", 3)},
                                      {"XYZ", Latin1("unknown")},
                                      {"UFI", B("db\0id", 5)}}),
                 {{"TIT1", 0, 0, Latin1("a")},
                  {"COMM", 0, 0, B("\0engd\0c", 7)},
                  {"TXXX", 0, 0, B("\0d\0v", 4)},
                  {"USLT", 0, 0, B("\0eng\0l", 6)},
                  {"UFID", 0, 0, B("db\0id", 5)}}},
        CarryRow{"picture_gets_a_mime_type",
                 mp3fix::ID3v2Tag(2, {{"PIC", B("\0JPG\x03" "d\0", 7) + kPicture},
                                      {"PIC", B("\0PNG\x04\0", 6) + kPicture}}),
                 {{"APIC", 0, 0, B("\0image/jpeg\0\x03" "d\0", 15) + kPicture},
                  {"APIC", 0, 0, B("\0image/png\0\x04\0", 13) + kPicture}}},
        CarryRow{"sort_grouping_and_movement_frames_renamed",
                 mp3fix::ID3v2Tag(2, {{"TST", Latin1("a")},
                                      {"TSA", Latin1("b")},
                                      {"TS2", Latin1("c")},
                                      {"TSP", Latin1("d")},
                                      {"TSC", Latin1("e")},
                                      {"GP1", Latin1("f")},
                                      {"MVN", Latin1("g")},
                                      {"MVI", Latin1("1/2")}}),
                 {{"TSOT", 0, 0, Latin1("a")},
                  {"TSOA", 0, 0, Latin1("b")},
                  {"TSO2", 0, 0, Latin1("c")},
                  {"TSOP", 0, 0, Latin1("d")},
                  {"TSOC", 0, 0, Latin1("e")},
                  {"GRP1", 0, 0, Latin1("f")},
                  {"MVNM", 0, 0, Latin1("g")},
                  {"MVIN", 0, 0, Latin1("1/2")}}},
        // The link names the linked frame by its later name; one of no
        // later frame cannot be carried.
        CarryRow{"link_names_the_later_frame",
                 mp3fix::ID3v2Tag(2, {{"LNK", B("TT2http://x\0id", 15)},
                                      {"LNK", B("XYZhttp://y\0", 12)}}),
                 {{"LINK", 0, 0, B("TIT2http://x\0id", 16)}}},
        CarryRow{"compressed_tag_gives_nothing",
                 Tag(2, 0x40, Body(2, {{"TT1", Latin1("a")}})), {}}));

// Where the walk over the frames ends and where it goes on. Four zero bytes end it, although a
// whole frame follows them. A frame claiming 0x1000 bytes with two left ends it too, and the
// frames before it are kept. A malformed identifier is only stepped over by its size, so TIT3
// behind it is still found. Bytes without a tag header and an unknown version give an empty list.
INSTANTIATE_TEST_SUITE_P(
    Scan, ID3v2Carry,
    ::testing::Values(
        CarryRow{"ends_at_padding",
                 Tag(3, 0, Body(3, {{"TIT1", Latin1("a")}}, 4) +
                               Body(3, {{"TIT3", Latin1("after the padding")}})),
                 {{"TIT1", 0, 0, Latin1("a")}}},
        CarryRow{"ends_at_a_frame_longer_than_the_tag",
                 Tag(3, 0, Body(3, {{"TIT1", Latin1("a")}}) + B("TIT3\0\0\x10\0\0\0xx", 12)),
                 {{"TIT1", 0, 0, Latin1("a")}}},
        CarryRow{"skips_an_invalid_identifier",
                 mp3fix::ID3v2Tag(3, {{"Ti\x01T", Latin1("x")}, {"TIT3", Latin1("b")}}),
                 {{"TIT3", 0, 0, Latin1("b")}}},
        CarryRow{"no_tag", QByteArray("TAG and more bytes"), {}},
        CarryRow{"unknown_version", mp3fix::ID3v2Tag(5, {{"TIT1", Latin1("a")}}), {}}));

// A frame carries its bytes twice: as they stood in the tag and as converted. This checks that
// taking off the data length indicator changes the second and leaves the first alone.
TEST(ID3v2Carry, KeepsTheStoredContentForMatching)
{
  // The indicator counts the 3 bytes after it, the encoding byte and "ab", so the stored content
  // is 7 bytes long.
  const QByteArray stored = mp3fix::Synchsafe(3) + Latin1("ab");
  const auto frames =
      ReadID3v2Frames(mp3fix::ID3v2Tag(4, {{"COMM", stored, Flags(0, 0x01)}}));
  // An assertion that ends the test, because the lines below index the first frame and would read
  // past an empty vector.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].Stored, stored);
  EXPECT_EQ(frames[0].Content, Latin1("ab"));
}

// The writer's output is checked twice, first byte by byte at the frame headers and then through
// the reader, so that an error shared by both sides would still show in the first check.
TEST(ID3v2Carry, WrittenFramesReadBackAsVersion3)
{
  QByteArray body;
  // The group byte 07 that flag 0x20 promises is already in the content, so it counts towards the
  // size of 5 expected below.
  AppendID3v2Frame(body, {"TXXX", 0xE0, 0x20, B("\x07\0d\0v", 5), {}});
  // 300 bytes make the size encoding visible: plain big-endian gives 00 00 01 2C, while version
  // 2.4's synchsafe form would give 00 00 02 2C. The FF bytes would also come back changed if the
  // writer unsynchronised them.
  AppendID3v2Frame(body, {"PRIV", 0, 0, QByteArray(300, '\xFF'), {}});
  // Four bytes of identifier, four of size and two of flags.
  EXPECT_EQ(body.left(10), B("TXXX\0\0\0\x05\xE0\x20", 10));
  // The second frame starts at 15, after the first one's 10 bytes of header and 5 of content,
  // which shows that appending leaves no gap.
  EXPECT_EQ(body.mid(15, 10), B("PRIV\0\0\x01\x2C\0\0", 10));
  // The tag flags are 0, in keeping with a body written without unsynchronisation; the reader then
  // has to give both frames with flags and content intact.
  EXPECT_EQ(Carried(Tag(3, 0, body)),
            (std::vector<TExpected>{{"TXXX", 0xE0, 0x20, B("\x07\0d\0v", 5)},
                                    {"PRIV", 0, 0, QByteArray(300, '\xFF')}}));
}

}  // namespace
