// The frame reader walks a tag in the layout it was written in: of the
// readings a tag allows (the extended header skipped or not there although
// its flag is set; version 2.4 sizes synchsafe or plain), the one that
// walks the tag to its end through valid frames or zero padding wins, the
// standard one when several or none do; else the one that reaches furthest
// into padding of other bytes. Padding is what follows the last frame once
// the bytes form no frame identifier, zeros or not. A tag no reading walks
// to its end (a frame past its end, bytes that are no frame before a frame)
// is told apart, for the writer to refuse it.
#include "music/tags/id3v2_convert.h"
#include "music/tags/id3v2_tag.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <vector>

namespace {

using mp3fix::TFrame;

// A frame of 300 bytes: its plain size and its synchsafe one differ.
const QByteArray kLongText = QByteArray("\0", 1) + QByteArray(299, 'x');

std::vector<TFrame> Frames(bool withLongFrame)
{
  std::vector<TFrame> frames = {{"TIT2", mp3fix::TextContent(0, "Title")}};
  if (withLongFrame)
    frames.push_back({"TXXX", kLongText});
  frames.push_back({"TALB", mp3fix::TextContent(0, "Album")});
  return frames;
}

// The frames in version 2.3's layout, under a header of `version`.
QByteArray PlainSized(int version, bool withLongFrame, std::uint8_t flags = 0)
{
  QByteArray tag = mp3fix::ID3v2Tag(3, Frames(withLongFrame), 64, flags);
  tag[3] = static_cast<char>(version);
  return tag;
}

QByteArray WithExtendedHeader(int version)
{
  // Version 2.3: a size of 6 not counting itself, two flag bytes, the
  // padding size; version 2.4: a synchsafe size of 6 counting itself, one
  // flag byte count and no flags.
  const QByteArray extended = version == 3 ? mp3fix::BigEndian(6, 4) + QByteArray(6, '\0')
                                           : mp3fix::Synchsafe(6) + QByteArray("\x01\x00", 2);
  const QByteArray frames = mp3fix::ID3v2Tag(version, Frames(true), 64).mid(10);
  return mp3fix::ID3v2TagAround(version, 0x40, extended + frames);
}

QByteArray Broken(const QByteArray& after)
{
  const QByteArray title = mp3fix::ID3v2Tag(3, {{"TIT2", mp3fix::TextContent(0, "Title")}})
                               .mid(10);
  return mp3fix::ID3v2TagAround(3, 0, title + after);
}

struct WalkRow {
  const char* name;
  QByteArray tag;
  std::vector<QByteArray> ids;  // the frames read, in order
  bool complete;
  QString album;
};
PICROVA_PRINT_ROW_BY_NAME(WalkRow)

class ID3v2Walks : public ::testing::TestWithParam<WalkRow> {};

TEST_P(ID3v2Walks, ReadTheLayoutThatReachesTheEnd)
{
  const WalkRow& row = GetParam();
  const TID3v2StoredTag stored = ReadID3v2StoredTag(row.tag);
  std::vector<QByteArray> ids;
  for (const TID3v2StoredFrame& frame : stored.Frames)
    ids.push_back(frame.ID);
  EXPECT_EQ(ids, row.ids);
  EXPECT_EQ(stored.Complete, row.complete);
  EXPECT_EQ(CarryID3v2Frames(row.tag).Complete, row.complete);

  // The field reader, which reads from the file only what it shows, walks
  // the same way.
  QByteArray file = row.tag + mp3fix::Frames(mp3fix::THeader{}, 417, 4);
  QBuffer buffer(&file);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  TID3v2 tag;
  ASSERT_TRUE(tag.ReadFromDevice(buffer));
  EXPECT_EQ(tag.Title(), "Title");
  EXPECT_EQ(tag.Album(), row.album);
}

const std::vector<QByteArray> kAll = {"TIT2", "TXXX", "TALB"};
const std::vector<QByteArray> kShort = {"TIT2", "TALB"};

INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2Walks,
    ::testing::Values(
        WalkRow{"v24_synchsafe_sizes", mp3fix::ID3v2Tag(4, Frames(true), 64), kAll, true, "Album"},
        WalkRow{"v24_plain_sizes_of_a_long_frame", PlainSized(4, true), kAll, true, "Album"},
        // Below 128 both readings are one: the standard one stands.
        WalkRow{"v24_plain_sizes_of_short_frames", PlainSized(4, false), kShort, true, "Album"},
        WalkRow{"v24_extended_flag_without_extended_header",
                mp3fix::ID3v2Tag(4, Frames(true), 64, 0x40), kAll, true, "Album"},
        WalkRow{"v23_extended_flag_without_extended_header", PlainSized(3, true, 0x40), kAll,
                true, "Album"},
        WalkRow{"v24_extended_flag_without_one_and_plain_sizes", PlainSized(4, true, 0x40), kAll,
                true, "Album"},
        WalkRow{"v24_extended_header", WithExtendedHeader(4), kAll, true, "Album"},
        WalkRow{"v23_extended_header", WithExtendedHeader(3), kAll, true, "Album"},
        WalkRow{"frame_size_past_the_tag",
                Broken(QByteArray("TALB", 4) + mp3fix::BigEndian(5000, 4) + QByteArray(2, '\0') +
                       mp3fix::TextContent(0, "Album") + QByteArray(64, '\0')),
                {"TIT2"}, false, ""},
        WalkRow{"bytes_that_are_no_frame_are_padding",
                Broken(QByteArray("\x01\x02 other data ", 14) + QByteArray(64, '\0')), {"TIT2"},
                true, ""},
        WalkRow{"sync_pattern_in_the_padding",
                Broken(mp3fix::Frame(mp3fix::THeader{}, 417).left(80) + QByteArray(64, '\0')),
                {"TIT2"}, true, ""},
        // Other readers stop at zeros too, whatever follows them.
        WalkRow{"padding_with_bytes_after_it",
                Broken(QByteArray(20, '\0') + "TALB" + QByteArray(20, '\0')), {"TIT2"}, true,
                ""},
        // A capital letter begins a frame, whose identifier must then be one.
        WalkRow{"identifier_of_other_characters",
                Broken(QByteArray("Tx!1", 4) + mp3fix::BigEndian(2, 4) + QByteArray(2, '\0') +
                       QByteArray("\0a", 2)),
                {"TIT2", "Tx!1"}, false, ""},
        WalkRow{"bytes_beginning_with_a_capital_letter_are_padding",
                Broken(QByteArray("Junk of another program") + QByteArray(64, '\0')), {"TIT2"},
                true, ""},
        // A frame behind them shows such bytes to stand between frames.
        WalkRow{"identifier_of_other_characters_before_a_frame",
                Broken(QByteArray("tpe1", 4) + mp3fix::BigEndian(2, 4) + QByteArray(2, '\0') +
                       QByteArray("\0a", 2) + "TALB" + mp3fix::BigEndian(6, 4) +
                       QByteArray(2, '\0') + mp3fix::TextContent(0, "Album")),
                {"TIT2"}, false, ""},
        // Version 2.4 sizes read as plain numbers reach further through the
        // frames than the synchsafe reading that lands inside one.
        WalkRow{"v24_plain_sizes_before_junk",
                [] {
                  QByteArray tag = mp3fix::ID3v2Tag(3, Frames(true)).mid(10) +
                                   QByteArray("junk of a tagger", 16);
                  return mp3fix::ID3v2TagAround(4, 0, tag);
                }(),
                kAll, true, "Album"}));

}  // namespace
