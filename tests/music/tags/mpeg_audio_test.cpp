/*
 * Builds MP3 files in memory, and a few on disk, and checks what TMPEGaudio makes of them. The
 * path runs from a four-byte header being accepted, decoded and measured, through the search for
 * the first frame, to the bit rate, frame count, duration and encoder derived from it. Those
 * values come from a VBR header when the file can hold what it counts, else from the frame and the
 * file's length. Most tests are tables: a row carries the bytes or the fields to build them from,
 * and the expected result. The last ones read entries by name that are no regular files.
 */
#include "music/tags/mpeg_audio.h"

#include "music/tags/id3v1_tag.h"
#include "music/tags/id3v2_tag.h"
#include "music/mp3_tag.h"
#include "music/mp3_tag_list.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using mp3fix::THeader;

// One reading and its outcome. The two are kept apart because a read can succeed without finding a
// frame: `ok` is then true and `mpeg.Valid()` false.
struct Read {
  TMPEGaudio mpeg;
  bool ok = false;
};

// Reads the bytes as if they were a whole file. The buffer points at the parameter `bytes`, which
// lives until the function returns; afterwards tests look only at what the reader stored in
// `mpeg`, not at the device.
std::unique_ptr<Read> ReadBytes(QByteArray bytes)
{
  auto r = std::make_unique<Read>();
  QBuffer buffer(&bytes);
  // An EXPECT, since the ASSERT macros return without a value and do not compile in a function
  // that returns one.
  EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
  r->ok = r->mpeg.ReadFromDevice(buffer);
  return r;
}

// Gives a default header with some fields changed, so that a row shows just what differs. The
// parameter is a plain function pointer: a lambda passed here must not capture anything.
THeader With(void (*change)(THeader&))
{
  THeader h;
  change(h);
  return h;
}

// Four raw header bytes and whether they may begin a frame.
struct HeaderRow {
  const char* name;
  QByteArray bytes;
  bool valid;
};
PICROVA_PRINT_ROW_BY_NAME(HeaderRow)

class MPEGHeaderTest : public ::testing::TestWithParam<HeaderRow> {};

TEST_P(MPEGHeaderTest, Accepts)
{
  // IsFrameHeader gets a bare pointer and no length, so a row of fewer bytes would let it read
  // past the array. The literals in the table pass their length of 4 for the same reason: without
  // it the array would end at the zero byte.
  ASSERT_EQ(GetParam().bytes.size(), 4);
  EXPECT_EQ(TMPEGaudio::IsFrameHeader(GetParam().bytes.constData()), GetParam().valid);
}

// Apart from the two rows of raw bytes, each invalid row changes one field of a header that is
// otherwise accepted, so a failure names the check that broke. In "sync_bits" the second byte 0xDB
// is 1101 1011: its top three bits belong to the sync pattern and must all be set. Version 1,
// layer 0, sample rate 3 and emphasis 2 are reserved values.
INSTANTIATE_TEST_SUITE_P(
    Rows, MPEGHeaderTest,
    ::testing::Values(
        HeaderRow{"mpeg1_layer3", THeader{}.Bytes(), true},
        HeaderRow{"mpeg2_5", With([](THeader& h) { h.version = 0; }).Bytes(), true},
        HeaderRow{"emphasis_1_and_3", With([](THeader& h) { h.emphasis = 3; }).Bytes(), true},
        HeaderRow{"first_byte", QByteArray("\xFE\xFB\x90\x00", 4), false},
        HeaderRow{"sync_bits", QByteArray("\xFF\xDB\x90\x00", 4), false},
        HeaderRow{"reserved_version", With([](THeader& h) { h.version = 1; }).Bytes(), false},
        HeaderRow{"reserved_layer", With([](THeader& h) { h.layer = 0; }).Bytes(), false},
        HeaderRow{"free_format", With([](THeader& h) { h.bitRateIndex = 0; }).Bytes(), false},
        HeaderRow{"bit_rate_15", With([](THeader& h) { h.bitRateIndex = 15; }).Bytes(), false},
        HeaderRow{"sample_rate_3", With([](THeader& h) { h.sampleRateIndex = 3; }).Bytes(), false},
        HeaderRow{"emphasis_2", With([](THeader& h) { h.emphasis = 2; }).Bytes(), false}));

// A header in its encoded fields and the bytes from its start to the start of the next frame.
struct LengthRow {
  const char* name;
  THeader header;
  int length;
};
PICROVA_PRINT_ROW_BY_NAME(LengthRow)

int FrameLengthOf(const THeader& header)
{
  // Goes through the encoded bytes, so a wrong length can come from DecodeHeader as well as from
  // FrameLength.
  return TMPEGaudio::FrameLength(TMPEGaudio::DecodeHeader(header.Bytes().constData()));
}

// Forty frames of `header` whose six bytes after the header are all
// `sideInfo`: the encoder guesses look at both.
QByteArray FortyFrames(const THeader& header, char sideInfo)
{
  // The frames are spaced by the length the reader itself computes, so that it finds a second
  // header where it looks for one. The replacement touches the first frame alone and puts six
  // bytes in place of six, which leaves the spacing as it is.
  QByteArray audio = mp3fix::Frames(header, FrameLengthOf(header), 40);
  audio.replace(4, 6, QByteArray(6, sideInfo));
  return audio;
}

// Checks the length in bytes, with the fraction dropped and the padding added afterwards.
class MPEGFrameLength : public ::testing::TestWithParam<LengthRow> {};

TEST_P(MPEGFrameLength, FromCoefficientRateAndPadding)
{
  EXPECT_EQ(FrameLengthOf(GetParam().header), GetParam().length);
}

// Takes the values as the header encodes them, not as they are spoken of: version 3 is MPEG 1, 2
// is MPEG 2 and 0 is MPEG 2.5; layer 1 is Layer III, 2 is Layer II and 3 is Layer I. The two rates
// are indexes into tables that depend on version and layer.
THeader H(int version, int layer, int bitRateIndex, int sampleRateIndex, bool padding)
{
  THeader h;
  h.version = version;
  h.layer = layer;
  h.bitRateIndex = bitRateIndex;
  h.sampleRateIndex = sampleRateIndex;
  h.padding = padding;
  return h;
}

// For MPEG 1 Layer III the length is 144 * bit rate / sample rate: 144 * 128000 / 44100 = 417.96,
// cut to 417, and 418 with padding. Layer III of MPEG 2 and 2.5 uses 72: 72 * 64000 / 22050 =
// 208.98 gives 208, where rounding would give 209. A padding slot is one byte in Layers II and III
// but four in Layer I: 48 * 32000 / 48000 = 32, padded 36.
INSTANTIATE_TEST_SUITE_P(
    Rows, MPEGFrameLength,
    ::testing::Values(LengthRow{"m1_l3_128_44k", H(3, 1, 9, 0, false), 417},
                      LengthRow{"m1_l3_128_44k_padded", H(3, 1, 9, 0, true), 418},
                      LengthRow{"m1_l3_320_48k", H(3, 1, 14, 1, false), 960},
                      LengthRow{"m1_l2_384_32k_padded_longest", H(3, 2, 14, 2, true), 1729},
                      LengthRow{"m1_l1_32_48k_padded_four", H(3, 3, 1, 1, true), 36},
                      LengthRow{"m2_l3_64_22k_truncated", H(2, 1, 8, 0, false), 208},
                      LengthRow{"m2_l2_160_16k", H(2, 2, 14, 2, false), 1440},
                      LengthRow{"m2_l1_256_24k_padded", H(2, 3, 14, 1, true), 260},
                      LengthRow{"m25_l3_8_8k", H(0, 1, 1, 2, false), 72}));

TEST(MPEGAudio, DecodesEveryHeaderField)
{
  const FrameData f = TMPEGaudio::DecodeHeader("\xFF\xF2\x83\x6F");
  EXPECT_EQ(f.VersionID, 2);
  EXPECT_EQ(f.LayerID, 1);
  // The flag is the inverse of the stored bit: a 0 in the header means that a checksum follows it,
  // and reads as true.
  EXPECT_TRUE(f.ProtectionBit);
  EXPECT_EQ(f.BitRateID, 8);
  EXPECT_EQ(f.SampleRateID, 0);
  EXPECT_TRUE(f.PaddingBit);
  EXPECT_TRUE(f.PrivateBit);
  EXPECT_EQ(f.ModeID, 1);
  EXPECT_EQ(f.ModeExtensionID, 2);
  EXPECT_TRUE(f.CopyrightBit);
  EXPECT_TRUE(f.OriginalBit);
  EXPECT_EQ(f.EmphasisID, 3);
}

// An object that has read nothing answers with placeholders and zeros, so its getters can be
// called before any read.
TEST(MPEGAudio, ResetTexts)
{
  TMPEGaudio m;
  EXPECT_EQ(m.Version(), "MPEG ?");
  EXPECT_EQ(m.Layer(), "Layer ?");
  EXPECT_EQ(m.ChannelMode(), "Unknown");
  EXPECT_EQ(m.Emphasis(), "Unknown");
  EXPECT_EQ(m.SampleRate(), 0);
  EXPECT_EQ(m.BitRate(), 0);
  EXPECT_EQ(m.EncoderID(), 0);
  EXPECT_FALSE(m.Valid());
}

// The plain case: tag, 100 equal frames, tag. The frame's position counts from the end of the
// ID3v2 tag, hence 0, while FileLength covers the tags as well.
TEST(MPEGAudio, ConstantBitRateFileWithBothTags)
{
  const QByteArray id3v2 = mp3fix::ID3v2Tag(3, {{"TIT2", QByteArray("\0T", 2)}}, 88);
  // 10 bytes of tag header, 10 of frame header, 2 of content and 88 of padding.
  ASSERT_EQ(id3v2.size(), 110);
  const auto r = ReadBytes(id3v2 + mp3fix::Frames(THeader{}, 417, 100) + mp3fix::ID3v1Block("v1"));
  ASSERT_TRUE(r->ok);
  const TMPEGaudio& m = r->mpeg;
  ASSERT_TRUE(m.Frame().Found);
  EXPECT_EQ(m.Frame().Position, 0);
  EXPECT_EQ(m.Frame().Size, 417);
  EXPECT_FALSE(m.Frame().Xing);
  EXPECT_EQ(m.FileLength(), 110 + 41700 + 128);
  EXPECT_EQ(m.BitRate(), 128);
  EXPECT_EQ(m.SampleRate(), 44100);
  EXPECT_EQ(m.Frames(), 100);
  // The 110 and 128 bytes of the tags do not count as audio: 41700 bytes at 128 kbit/s last about
  // 2.61 seconds.
  EXPECT_DOUBLE_EQ(m.Duration(), 41700.0 / 128 / 1000 * 8);
  EXPECT_TRUE(m.Valid());
  EXPECT_EQ(m.Version(), "MPEG 1");
  EXPECT_EQ(m.Layer(), "Layer III");
  EXPECT_EQ(m.ChannelMode(), "Stereo");
  EXPECT_EQ(m.Emphasis(), "None");
  EXPECT_EQ(m.ID3v2().Title(), "T");
  EXPECT_EQ(m.ID3v1().Title(), "v1");
}

// A single header can turn up in other data by chance, so a frame counts only if another header
// stands one frame length behind it. The header at 10 would need one at 427, which lies inside the
// first real frame (100 to 516); the frame at 100 has its successor at 517.
TEST(MPEGAudio, HeaderWithoutASecondHeaderIsSkipped)
{
  QByteArray junk(100, '\x55');
  junk.replace(10, 4, THeader{}.Bytes());  // no frame 417 bytes further on
  const auto r = ReadBytes(junk + mp3fix::Frames(THeader{}, 417, 20) + QByteArray(200, '\0'));
  ASSERT_TRUE(r->ok);
  EXPECT_TRUE(r->mpeg.Frame().Found);
  EXPECT_EQ(r->mpeg.Frame().Position, 100);
}

// Thirty evenly spaced headers would pass the check for a second header. They are turned down one
// by one instead, because bit rate index 0 gives no length to step by.
TEST(MPEGAudio, FreeFormatNeverCounts)
{
  const THeader free = With([](THeader& h) { h.bitRateIndex = 0; });
  const auto r = ReadBytes(mp3fix::Frames(free, 417, 30) + mp3fix::ID3v1Block("x"));
  ASSERT_TRUE(r->ok);
  EXPECT_FALSE(r->mpeg.Frame().Found);
  EXPECT_FALSE(r->mpeg.Valid());
}

TEST(MPEGAudio, DamagedStartCleanMiddleIsFoundInALaterBlock)
{
  // 4000 bytes of damage, then frames from 4000 on: the search goes on
  // block by block and finds the first clean frame itself.
  const QByteArray bytes = QByteArray(4000, '\x55') + mp3fix::Frames(THeader{}, 417, 30);
  // 4000 + 30 * 417. The sum is the file length that the duration below starts from.
  ASSERT_EQ(bytes.size(), 16510);
  const auto r = ReadBytes(bytes);
  ASSERT_TRUE(r->ok);
  ASSERT_TRUE(r->mpeg.Frame().Found);
  EXPECT_EQ(r->mpeg.Frame().Position, 4000);
  // Lengths count from the frame's position in the audio.
  EXPECT_EQ(r->mpeg.Frames(), 30);
  // The damage in front of the first frame is taken off: 12510 bytes remain, which are the 30
  // frames.
  EXPECT_DOUBLE_EQ(r->mpeg.Duration(), (16510.0 - 4000) / 128 / 1000 * 8);
}

TEST(MPEGAudio, NoSecondBlockAfterAShortFirstOne)
{
  // Clean frames in the middle of a file whose first block is short: the
  // first read gave fewer bytes than a block, so no second search.
  const QByteArray bytes = QByteArray(3000, '\x55');
  // The filler has no 0xFF byte and so nothing that could begin a header. The read still succeeds:
  // `ok` tells that the file could be read, `Found` whether the search met a frame.
  const auto r = ReadBytes(bytes);
  ASSERT_TRUE(r->ok);
  EXPECT_FALSE(r->mpeg.Frame().Found);
}

// `offset` counts from the first byte of the frame to the "Xing" identifier.
struct VbrRow {
  const char* name;
  THeader header;
  int offset;
};
PICROVA_PRINT_ROW_BY_NAME(VbrRow)

class MPEGXingOffset : public ::testing::TestWithParam<VbrRow> {};

// Reads the same file twice, with the identifier in its place and one byte behind it, which shows
// that the reader looks at one computed place and does not search the frame.
TEST_P(MPEGXingOffset, FoundBehindTheSideInformation)
{
  const VbrRow& row = GetParam();
  const int length = FrameLengthOf(row.header);
  // The counts must fit the file or the header is dropped for that reason: 11 frames are this one
  // and the ten behind it, and 11 * length is their size.
  const QByteArray first = mp3fix::XingFrame(row.header, length, row.offset, 11, 11 * length, 77,
                                             "LAME3.90");
  const auto r = ReadBytes(first + mp3fix::Frames(row.header, length, 10) +
                           mp3fix::ID3v1Block("x"));
  ASSERT_TRUE(r->ok);
  EXPECT_TRUE(r->mpeg.VBR().Found);
  EXPECT_EQ(r->mpeg.VBR().Frames, 11u);
  EXPECT_EQ(r->mpeg.VBR().Scale, 77);
  // Misplaced by one byte, it is not found.
  const QByteArray off = mp3fix::XingFrame(row.header, length, row.offset + 1, 11, 11 * length,
                                           77, "LAME3.90");
  EXPECT_FALSE(ReadBytes(off + mp3fix::Frames(row.header, length, 10)) ->mpeg.VBR().Found);
}

// The offset is the 4 header bytes plus the side information, whose size follows from version and
// channel mode: 32 bytes for MPEG 1 stereo, 17 for MPEG 1 mono and for MPEG 2 stereo, 9 for mono
// in MPEG 2 and 2.5. Mode 3 is mono.
INSTANTIATE_TEST_SUITE_P(
    Rows, MPEGXingOffset,
    ::testing::Values(VbrRow{"mpeg1_stereo", THeader{}, 36},
                      VbrRow{"mpeg1_mono", With([](THeader& h) { h.mode = 3; }), 21},
                      VbrRow{"mpeg2_stereo", H(2, 1, 8, 0, false), 21},
                      VbrRow{"mpeg2_5_mono",
                             [] {
                               THeader h = H(0, 1, 8, 0, false);
                               h.mode = 3;
                               return h;
                             }(),
                             13}));

// The header's 3000 bytes over 10 frames make 300 bytes a frame, unlike the 417 of the frames
// themselves, so the results show which source was used.
TEST(MPEGAudio, XingGivesBitRateDurationAndEncoder)
{
  const QByteArray first = mp3fix::XingFrame(THeader{}, 417, 36, 10, 10 * 300, 50, "LAME3.90");
  const auto r = ReadBytes(first + mp3fix::Frames(THeader{}, 417, 10));
  ASSERT_TRUE(r->ok);
  const TMPEGaudio& m = r->mpeg;
  EXPECT_TRUE(m.Frame().Xing);
  EXPECT_EQ(m.VBR().ID, "Xing");
  EXPECT_EQ(m.VBR().Bytes, 3000u);
  EXPECT_EQ(m.VBR().VendorID, "LAME3.90");
  EXPECT_EQ(m.BitRate(), 92);  // round(300 * 44100 / 144 / 1000) = round(91.875)
  EXPECT_EQ(m.Frames(), 10);
  // A frame holds 144 * 8 = 1152 samples, so ten of them last 11520 / 44100 seconds, about 0.26,
  // whatever their size.
  EXPECT_DOUBLE_EQ(m.Duration(), 144.0 * 10 * 8 / 44100);
  EXPECT_EQ(m.EncoderID(), MPEG_ENCODER_LAME);
  EXPECT_EQ(m.Encoder(), "LAME 3.90");
  EXPECT_TRUE(m.Valid());
}

// A count of zero frames would leave nothing to divide the bytes by. The header is dropped as a
// whole, and its frame counts as an ordinary one: 1 + 99 frames of 417 bytes. The 12345 bytes
// would fit in the file, so it is the zero that decides.
TEST(MPEGAudio, XingWithoutFramesFallsBackToTheTable)
{
  const QByteArray first = mp3fix::XingFrame(THeader{}, 417, 36, 0, 12345, 0, "");
  const auto r = ReadBytes(first + mp3fix::Frames(THeader{}, 417, 99));
  ASSERT_TRUE(r->ok);
  EXPECT_FALSE(r->mpeg.VBR().Found);
  EXPECT_EQ(r->mpeg.BitRate(), 128);
  EXPECT_EQ(r->mpeg.Frames(), 100);
  EXPECT_DOUBLE_EQ(r->mpeg.Duration(), 41700.0 / 128 / 1000 * 8);
}

// The other kind of VBR header fills the same fields. It names no vendor here; the encoder follows
// from the kind of header.
TEST(MPEGAudio, VbriHeader)
{
  const QByteArray first = mp3fix::VbriFrame(THeader{}, 417, 36, 10, 10 * 418, 9);
  const auto r = ReadBytes(first + mp3fix::Frames(THeader{}, 417, 10));
  ASSERT_TRUE(r->ok);
  const TMPEGaudio& m = r->mpeg;
  EXPECT_EQ(m.VBR().ID, "VBRI");
  EXPECT_EQ(m.VBR().Frames, 10u);
  EXPECT_EQ(m.VBR().Bytes, 10u * 418);
  EXPECT_EQ(m.VBR().Scale, 9);
  EXPECT_EQ(m.BitRate(), 128);  // round(418 * 44100 / 144000) = round(128.01)
  EXPECT_EQ(m.EncoderID(), MPEG_ENCODER_FHG);
  EXPECT_EQ(m.Encoder(), "FhG");
}

// ---- counts of a VBR header against the file ----

// A first frame of 417 bytes with the header, then ten more: 4587 bytes.
constexpr std::uint32_t kCountsFile = 11 * 417;

// Puts the two counts under test into a file that otherwise stays the same.
QByteArray WithCounts(const QByteArray& id, std::uint32_t frames, std::uint32_t bytes)
{
  QByteArray first = id == "VBRI" ? mp3fix::VbriFrame(THeader{}, 417, 36, frames, bytes, 0)
                                  : mp3fix::XingFrame(THeader{}, 417, 36, frames, bytes, 0, "");
  // "Info" shares the layout of "Xing", so the frame is built as "Xing" and the identifier written
  // over it at offset 36. For the other two this writes what is there already.
  first.replace(36, 4, id);
  return first + mp3fix::Frames(THeader{}, 417, 10);
}

// What the frame and the file's length give without a header.
constexpr int kTableBitRate = 128;
// 4587 / 417.
constexpr qint64 kTableFrames = 11;
// About 0.287 seconds. Ten frames counted by a VBR header give about 0.261, so the duration too
// tells the two sources apart.
constexpr double kTableSeconds = kCountsFile * 8.0 / 128000;

// 1152 samples a frame at 44100 Hz; depends on the frame count alone.
double VbrSeconds(std::uint32_t frames)
{
  return 144.0 * frames * 8 / 44100;
}

// `kept` tells whether the VBR header survives; the other three are what the reader must then
// report.
struct CountsRow {
  const char* name;
  QByteArray file;
  bool kept;
  int bitRate;
  qint64 frames;
  double seconds;
};
PICROVA_PRINT_ROW_BY_NAME(CountsRow)

CountsRow Kept(const char* name, const QByteArray& id, std::uint32_t frames, std::uint32_t bytes,
               int bitRate)
{
  // Frames and duration follow from the header's frame count. The bit rate is given by the row,
  // since it is not derived from the counts for every identifier.
  return {name, WithCounts(id, frames, bytes), true, bitRate, frames, VbrSeconds(frames)};
}

// An ignored header must leave no trace: the expected values are those of the same file without
// one, whatever the counts were.
CountsRow Ignored(const char* name, const QByteArray& id, std::uint32_t frames,
                  std::uint32_t bytes)
{
  return {name, WithCounts(id, frames, bytes), false, kTableBitRate, kTableFrames, kTableSeconds};
}

// Checks the counts against two bounds: no more bytes than the file has, and no more frames than
// fit in it at the lowest bit rate.
class MPEGVbrCounts : public ::testing::TestWithParam<CountsRow> {};

TEST_P(MPEGVbrCounts, AHeaderTheFileCannotHoldIsIgnored)
{
  const CountsRow& row = GetParam();
  const auto r = ReadBytes(row.file);
  ASSERT_TRUE(r->ok);
  const TMPEGaudio& m = r->mpeg;
  ASSERT_TRUE(m.Frame().Found);
  EXPECT_EQ(m.VBR().Found, row.kept);
  EXPECT_EQ(m.BitRate(), row.bitRate);
  EXPECT_EQ(m.Frames(), row.frames);
  EXPECT_DOUBLE_EQ(m.Duration(), row.seconds);
  // A file is valid from 8 kbit/s and a tenth of a second on. The last row falls short of the
  // second limit: 145 * 8 / 32000 is about 0.036 seconds.
  EXPECT_EQ(m.Valid(), row.bitRate >= 8 && row.seconds >= 0.1);
}

// The bounds are tried on both sides: 4587 bytes are kept and 4588 are not; 44 frames need 44 *
// 104 = 4576 bytes and fit, 45 need 4680 and do not. The same counts give 140 kbit/s under "Xing"
// but 128 under "Info", which marks a constant bit rate, so the frame's own rate stands. The
// counts from 0x80000004 up would turn negative in a signed 32-bit number and slip below an upper
// bound.
INSTANTIATE_TEST_SUITE_P(
    Rows, MPEGVbrCounts,
    ::testing::Values(
        Kept("xing_within_the_file", "Xing", 10, 4170, 128),
        // round(458.7 * 44100 / 144000) = round(140.48)
        Kept("xing_bytes_of_the_whole_file", "Xing", 10, kCountsFile, 140),
        // 44 frames of the shortest 104 bytes (32 kbit/s) fit in 4587.
        Kept("xing_frames_at_the_lowest_rate", "Xing", 44, kCountsFile, 32),
        Kept("info_within_the_file", "Info", 10, kCountsFile, 128),
        Kept("vbri_within_the_file", "VBRI", 10, 4180, 128),
        Ignored("xing_no_frames", "Xing", 0, 4170),
        Ignored("xing_bytes_one_past_the_file", "Xing", 10, kCountsFile + 1),
        Ignored("xing_bytes_past_the_signed_range", "Xing", 10, 0x80000004u),
        Ignored("xing_bytes_all_ones", "Xing", 10, 0xFFFFFFFFu),
        Ignored("xing_frames_past_the_lowest_rate", "Xing", 45, kCountsFile),
        Ignored("xing_frames_all_ones", "Xing", 0xFFFFFFFFu, kCountsFile),
        Ignored("xing_fewer_bytes_than_its_frames", "Xing", 10, 0),
        Ignored("info_bytes_past_the_signed_range", "Info", 1, 0x80000004u),
        Ignored("info_fewer_bytes_than_its_frames", "Info", 10, 417),
        Ignored("vbri_no_frames", "VBRI", 0, 4180),
        Ignored("vbri_bytes_past_the_signed_range", "VBRI", 10, 0x80000004u),
        // Found by fuzzing: behind an ID3v2 tag of 73 bytes, an "Info"
        // header of one frame in 96-byte frames of 32 kbit/s that counts
        // 2147483652 bytes in a file of 220.
        CountsRow{"fuzzed_info_bytes_past_the_signed_range",
                  QByteArray::fromBase64(
                      "SUQzAwAAAAAAP1RJVDIAAAAGAAAAVGl0bGVDT01NAAAACgAAAGVuZ2QATm90ZVdYWFgAAAAJ"
                      "AAAB//5GAAAAVVY7Ozs7Ozs7OwAA//sUxAAAAAAAAAAAAAAAAAAAAAAASW5mbwAAAA8AAAAB"
                      "gAAABAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                      "AAAAAAAAAAAA//sUxFVVVVVV21VVVQBVVVVVVVVVVVVUVVVVVVVVVVVVVVVVVVVVVQAAAFVV"
                      "VVVVVA=="),
                  false, 32, 1, (220 - 73 - 2) * 8.0 / 32000}));

// Counts above the signed 32-bit range are a file's of more than 2 GiB:
// read as they stand. The file is sparse, the reader looks at its start.
TEST(MPEGAudio, CountsAboveTheSignedRangeOfALargeFile)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // 2147901648, just above the signed maximum of 2147483647. The sum is unsigned and does not
  // overflow.
  const std::uint32_t bytes = 0x80000000u + 418 * 1000;
  // The division drops a remainder of 288 bytes and gives 5138520 frames; spread over so many, the
  // remainder does not move the average of 418 bytes noticeably.
  const std::uint32_t frames = bytes / 418;
  const QString path = dir.filePath("large.mp3");
  {
    // The file is closed at the end of this block, so that what was written has left QFile's
    // buffer before the reader opens the path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray start = mp3fix::XingFrame(THeader{}, 417, 36, frames, bytes, 0, "LAME3.99") +
                             mp3fix::Frames(THeader{}, 417, 10);
    ASSERT_EQ(file.write(start), start.size());
    // The file must be longer than the count in its header, or the count would be turned down as
    // one past the file.
    ASSERT_TRUE(file.resize(qint64(bytes) + 4096));
  }
  TMPEGaudio m;
  ASSERT_TRUE(m.ReadFromFile(path));
  ASSERT_TRUE(m.VBR().Found);
  EXPECT_EQ(m.VBR().Bytes, bytes);
  EXPECT_EQ(m.Frames(), frames);
  EXPECT_EQ(m.BitRate(), 128);  // round(418 * 44100 / 144000)
  EXPECT_DOUBLE_EQ(m.Duration(), VbrSeconds(frames));
  EXPECT_TRUE(m.Valid());
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  // The tag keeps the duration in whole milliseconds, rounded, not cut.
  EXPECT_EQ(tag.Duration, std::llround(VbrSeconds(frames) * 1000));
}

// `encoder` is the number and `text` the name for the same encoder; the text may add a version. An
// empty `vendorNearEnd` leaves the frames without a mark.
struct EncoderRow {
  const char* name;
  THeader header;
  bool zeroSideInfo;  // the six bytes after the header are zero
  QByteArray vendorNearEnd;
  int encoder;
  QString text;
};
PICROVA_PRINT_ROW_BY_NAME(EncoderRow)

class MPEGEncoderGuess : public ::testing::TestWithParam<EncoderRow> {};

// Without a VBR header the encoder is guessed from the header's flags and the first side
// information bytes, unless a mark in the audio names it.
TEST_P(MPEGEncoderGuess, WithoutVbrHeader)
{
  const EncoderRow& row = GetParam();
  QByteArray audio = FortyFrames(row.header, row.zeroSideInfo ? '\0' : '\x01');
  // The mark overwrites as many bytes as it has, so the frames keep their places.
  if (!row.vendorNearEnd.isEmpty())
    audio.replace(audio.size() - 300, row.vendorNearEnd.size(), row.vendorNearEnd);
  const auto r = ReadBytes(audio);
  ASSERT_TRUE(r->ok);
  ASSERT_TRUE(r->mpeg.Frame().Found);
  ASSERT_FALSE(r->mpeg.VBR().Found);
  EXPECT_EQ(r->mpeg.EncoderID(), row.encoder);
  EXPECT_EQ(r->mpeg.Encoder(), row.text);
}

// The header fields the guess looks at. The defaults are Layer III and index 9, which is 128
// kbit/s there.
THeader Bits(int mode, bool crc, bool copyright, bool original, int layer = 1, int bitRate = 9)
{
  THeader h;
  h.mode = mode;
  h.crc = crc;
  h.copyright = copyright;
  h.original = original;
  h.layer = layer;
  h.bitRateIndex = bitRate;
  return h;
}

// Several rows differ in one thing only. The header of "lame_original_and_crc" becomes Xing with
// zero side information and QDesign in Layer II. Index 10 is 160 kbit/s and 12 is 224, on either
// side of the limit for Blade. "lame_signature_wins" repeats the header of the Shine row, so the
// mark goes before the flags. Of "LAME3.99r" just the digits reach the text, and of "LAMEx.yz" no
// version at all.
INSTANTIATE_TEST_SUITE_P(
    Rows, MPEGEncoderGuess,
    ::testing::Values(
        EncoderRow{"fhg_by_default", Bits(1, false, false, false), false, {}, 2, "FhG"},
        EncoderRow{"lame_original_and_crc", Bits(1, true, false, true), false, {}, 3, "LAME"},
        EncoderRow{"blade_stereo_up_to_160", Bits(0, false, false, false, 1, 10), false, {}, 4,
                   "Blade"},
        EncoderRow{"not_blade_above_160", Bits(0, false, false, false, 1, 12), false, {}, 2,
                   "FhG"},
        EncoderRow{"xing_copyright_original_no_crc", Bits(1, false, true, true), false, {}, 1,
                   "Xing"},
        EncoderRow{"xing_zero_side_info_original", Bits(1, true, false, true), true, {}, 1,
                   "Xing"},
        EncoderRow{"qdesign_layer_2", Bits(1, true, false, true, 2), false, {}, 7, "QDesign"},
        EncoderRow{"shine_dual_crc", Bits(2, true, false, false, 2), false, {}, 6, "Shine"},
        EncoderRow{"lame_signature_wins", Bits(2, true, false, false, 2), false, "LAME3.99r", 3,
                   "LAME 3.99"},
        EncoderRow{"lame_signature_without_version", Bits(1, false, false, false), false,
                   "LAMEx.yz", 3, "LAME"},
        EncoderRow{"gogo_signature", Bits(1, false, false, false), false, "GOGO", 5, "GoGo"}));

// The encoder's mark in the last block of a file without a VBR header: the
// window of five frames before the block's last 8 bytes, read from its end
// down, so that the mark nearest to that end counts.
struct VendorMarkRow {
  // The marks are placed by their distance from the file's end, so a row holds whatever number of
  // frames the file has.
  const char* name;
  std::vector<std::pair<int, QByteArray>> marks;  // bytes before the file's end, the mark
  QString encoder;
};
PICROVA_PRINT_ROW_BY_NAME(VendorMarkRow)

class MPEGVendorMark : public ::testing::TestWithParam<VendorMarkRow> {};

// The header is the one that is guessed as FhG, so "FhG" in a row means that no mark was taken.
TEST_P(MPEGVendorMark, TheMarkNearestTheWindowsEndCounts)
{
  const VendorMarkRow& row = GetParam();
  const THeader header = Bits(1, false, false, false);
  // The window's size depends on the frame length: the rows' 2093 is 5 * 417 + 8 and holds for
  // this length alone.
  ASSERT_EQ(FrameLengthOf(header), 417);
  QByteArray audio = FortyFrames(header, '\x01');
  for (const auto& [before, mark] : row.marks)
    audio.replace(audio.size() - before, mark.size(), mark);
  const auto r = ReadBytes(audio);
  ASSERT_TRUE(r->ok);
  ASSERT_TRUE(r->mpeg.Frame().Found);
  EXPECT_EQ(r->mpeg.Encoder(), row.encoder);
}

// The window of a 417-byte frame: from 8 to 2,093 bytes before the end.
INSTANTIATE_TEST_SUITE_P(
    Rows, MPEGVendorMark,
    ::testing::Values(
        VendorMarkRow{"at_the_windows_end", {{8, "LAME3.99"}}, "LAME 3.99"},
        VendorMarkRow{"past_the_windows_end", {{7, "LAME"}}, "FhG"},
        VendorMarkRow{"at_the_windows_start", {{2093, "LAME3.99"}}, "LAME 3.99"},
        VendorMarkRow{"before_the_windows_start", {{2094, "LAME3.99"}}, "FhG"},
        VendorMarkRow{"gogo_nearer_the_end", {{1000, "LAME3.99"}, {300, "GOGO"}}, "GoGo"},
        VendorMarkRow{"lame_nearer_the_end", {{1000, "GOGO"}, {300, "LAME3.99"}}, "LAME 3.99"},
        VendorMarkRow{"near_misses", {{300, "LAMB"}, {600, "GOGX"}, {900, "LLGG"}}, "FhG"}));

// `vendor` plays no part when `vbri` is set.
struct VbrEncoderRow {
  const char* name;
  bool vbri;
  QByteArray vendor;
  int encoder;
};
PICROVA_PRINT_ROW_BY_NAME(VbrEncoderRow)

class MPEGVbrEncoder : public ::testing::TestWithParam<VbrEncoderRow> {};

// The frames and counts are the same in all rows, so the kind of header and its vendor text alone
// decide.
TEST_P(MPEGVbrEncoder, FromTheVbrHeader)
{
  const VbrEncoderRow& row = GetParam();
  QByteArray first = row.vbri ? mp3fix::VbriFrame(THeader{}, 417, 36, 10, 4170, 0)
                              : mp3fix::XingFrame(THeader{}, 417, 36, 10, 4170, 0, row.vendor);
  const auto r = ReadBytes(first + mp3fix::Frames(THeader{}, 417, 10));
  ASSERT_TRUE(r->mpeg.VBR().Found);
  EXPECT_EQ(r->mpeg.EncoderID(), row.encoder);
}

// "MPGE" counts as GoGo just as "GOGO" does. Any other text under "Xing", such as "abc", falls
// back to the Xing encoder.
INSTANTIATE_TEST_SUITE_P(Rows, MPEGVbrEncoder,
                         ::testing::Values(VbrEncoderRow{"lame", false, "LAME3.97", 3},
                                           VbrEncoderRow{"gogo", false, "GOGO", 5},
                                           VbrEncoderRow{"mpge", false, "MPGE1.00", 5},
                                           VbrEncoderRow{"other_xing", false, "abc", 1},
                                           VbrEncoderRow{"vbri", true, {}, 2}));

// Both tags are there to be read, but with no frame found the object goes back to its reset state,
// length included. The read itself still counts as successful, so a caller must look at Valid().
TEST(MPEGAudio, FileOfZerosClearsTheTags)
{
  const QByteArray bytes = mp3fix::ID3v2Tag(3, {{"TIT2", QByteArray("\0T", 2)}}) +
                           QByteArray(20000, '\0') + mp3fix::ID3v1Block("v1");
  const auto r = ReadBytes(bytes);
  EXPECT_TRUE(r->ok);
  EXPECT_FALSE(r->mpeg.Frame().Found);
  EXPECT_FALSE(r->mpeg.Valid());
  EXPECT_FALSE(r->mpeg.ID3v1().Exists());
  EXPECT_FALSE(r->mpeg.ID3v2().Exists());
  EXPECT_EQ(r->mpeg.ID3v2().Title(), "");
  EXPECT_EQ(r->mpeg.FileLength(), 0);
}

// The counterpart with audio. The whole file, 42 + 2085 + 128 = 2255 bytes, fits in one block, so
// the start and the end of the file that the reader examines overlap; tags and encoder mark must
// come out all the same.
TEST(MPEGAudio, ShortValidFileKeepsItsTags)
{
  QByteArray audio = mp3fix::Frames(THeader{}, 417, 5);
  // 585 bytes before the end of the audio and 713 before the end of the file, inside the window
  // searched for a mark.
  audio.replace(1500, 8, "LAME3.98");
  const QByteArray bytes = mp3fix::ID3v2Tag(3, {{"TIT2", QByteArray("\0T", 2)}}, 20) + audio +
                           mp3fix::ID3v1Block("v1");
  ASSERT_LT(bytes.size(), TMPEGaudio::kBlockSize);
  const auto r = ReadBytes(bytes);
  ASSERT_TRUE(r->ok);
  EXPECT_TRUE(r->mpeg.Valid());
  EXPECT_EQ(r->mpeg.ID3v2().Title(), "T");
  EXPECT_EQ(r->mpeg.ID3v1().Title(), "v1");
  EXPECT_EQ(r->mpeg.Encoder(), "LAME 3.98");
}

// An ID3v1 block takes 128 bytes, so a file of 100 fails as a whole, unlike one that merely holds
// no frame. The same object then reads a good file, which shows that a failed read does not spoil
// it for the next.
TEST(MPEGAudio, UnreadableFilesFail)
{
  EXPECT_FALSE(ReadBytes(QByteArray(100, '\0'))->ok);  // no room for an ID3v1 block
  EXPECT_FALSE(ReadBytes(QByteArray(5, '\0'))->ok);
  QTemporaryDir dir;
  TMPEGaudio m;
  EXPECT_FALSE(m.ReadFromFile(dir.filePath("missing.mp3")));
  testenv::WriteFile(dir.filePath("a.mp3"), mp3fix::Frames(THeader{}, 417, 10));
  EXPECT_TRUE(m.ReadFromFile(dir.filePath("a.mp3")));
  EXPECT_TRUE(m.Valid());
}

// ---- reading by name an entry that is no regular file ----

const std::vector<testenv::TReadByName> kTagReads = {
    {"mpeg", [](const QString& f) { return TMPEGaudio().ReadFromFile(f); }},
    {"id3v1", [](const QString& f) { return TID3v1().ReadFromFile(f); }},
    {"id3v2", [](const QString& f) { return TID3v2().ReadFromFile(f); }},
    {"read_mp3_tag",
     [](const QString& f) {
       // Each call starts with an empty tag or list, so nothing from an earlier row can pass for a
       // result.
       TMP3Tag tag;
       return ReadMP3Tag(f, tag);
     }},
    {"tag_list_add",
     [](const QString& f) {
       TMP3TagList list;
       const bool added = list.AddTag(f);
       // An entry left in the list counts as a read too, so a false return alone does not satisfy
       // the test.
       return added || list.Count() > 0;
     }},
};

// Runs each reader above against each kind of special entry.
class TagReadOfSpecialEntry : public ::testing::TestWithParam<testenv::TSpecialReadRow> {};

// Opening a named pipe to read can block until something writes to it, so a reader has to turn
// such an entry down before it waits for data. A directory of its own for each row keeps the
// entries apart.
TEST_P(TagReadOfSpecialEntry, FailsAtOnce)
{
  QTemporaryDir dir;
  testenv::ExpectReadFailsAtOnce(GetParam(), dir.filePath("named pipe.mp3"));
}

// The rows pair the readers with the entries, and the name generator gives each pair a test name
// of its own.
INSTANTIATE_TEST_SUITE_P(Rows, TagReadOfSpecialEntry,
                         ::testing::ValuesIn(testenv::NonRegularReadRows(kTagReads)),
                         testenv::SpecialReadTestName);

}  // namespace
