/*
 * Checks the SGI image reader on small files that are built byte by byte in memory. A spec goes
 * through SGIHeader, then Planar or Packed adds the pixel data, so the expected colours can be
 * worked out by hand from the literals in a row. The golden rows list pixels from the top down,
 * while the file keeps its bottom row first. The error rows take the same builders, cut, patch or
 * overstate the result, and expect the reader's format error.
 */
#include "imaging/readers/sgi_graphic.h"

#include "tests/imaging/reader_fixture_checks.h"
#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

using namespace readertest;

namespace {

// The defaults describe a 2 x 2 RGB header. Planar and Packed set the storage themselves and leave
// the dimension at 3, so a value for either in a spec handed to them has no effect.
struct TSGISpec {
  int storage = 0;
  int bytesPerChannel = 1;
  int dimension = 3;
  int width = 2;
  int height = 2;
  int channels = 3;
};

// The fields take 12 bytes (2 + 1 + 1 + 4 x 2) and the padding brings the header to its fixed 512,
// so the planes or the offset table start there.
QByteArray SGIHeader(const TSGISpec& s)
{
  TFileBuilder f;
  f.WordBE(0x01DA).Byte(s.storage).Byte(s.bytesPerChannel).WordBE(s.dimension);
  f.WordBE(s.width).WordBE(s.height).WordBE(s.channels).PadTo(512);
  return f;
}

// Uncompressed: the planes as given, one after the other.
QByteArray Planar(const TSGISpec& s, const QByteArray& planes)
{
  return SGIHeader({.storage = 0,
                    .bytesPerChannel = s.bytesPerChannel,
                    .width = s.width,
                    .height = s.height,
                    .channels = s.channels}) +
         planes;
}

// Run-length: packed rows listed as rows[channel][row] (file row 0 is the
// bottom one); the offset table (row + channel * height) and the unused
// length table are built for them.
QByteArray Packed(const TSGISpec& s, const std::vector<std::vector<QByteArray>>& rows)
{
  TFileBuilder f;
  f.Append(SGIHeader({.storage = 1,
                      .bytesPerChannel = s.bytesPerChannel,
                      .width = s.width,
                      .height = s.height,
                      .channels = s.channels}));
  // The tables start at 512 and take 8 bytes per packed row, 4 for its offset and 4 for its
  // length. A 2 x 2 image of 3 channels has 6 rows, so the tables take 48 bytes and the first
  // packed row lands at 560.
  const qsizetype table = f.Size();
  const int count = s.height * s.channels;
  f.PadTo(table + qsizetype(count) * 8);
  for (int c = 0; c < s.channels; ++c)
    for (int y = 0; y < s.height; ++y) {
      // The offset is taken before the row is appended, since the size at this point is where the
      // row will start. Row 1 of channel 2 at height 2 fills entry 1 + 2 * 2 = 5.
      f.SetLongBE(table + 4 * (y + c * s.height), std::uint32_t(f.Size()));
      f.Append(rows[std::size_t(c)][std::size_t(y)]);
    }
  return f;
}

class SGIGolden : public testing::TestWithParam<TGoldenRow> {};

TEST_P(SGIGolden, LoadsThePixelsBottomRowAtTheBottom)
{
  ExpectGolden<TSGIGraphic>(GetParam());
}

// Packed rows: a literal of n bytes is 0x80 | n, a run of n is n then the
// value, a count of 0 ends the row.
INSTANTIATE_TEST_SUITE_P(
  Files,
  SGIGolden,
  testing::Values(
    TGoldenRow{"grey_planar",
               Planar({.width = 2, .height = 2, .channels = 1}, Raw({1, 2, 3, 4})),
               2,
               2,
               QImage::Format_Indexed8,
               {Grey(3), Grey(4), Grey(1), Grey(2)}},
    TGoldenRow{"rgb_planar",
               Planar({.width = 2, .height = 1, .channels = 3}, Raw({255, 0, 0, 255, 0, 7})),
               2,
               1,
               QImage::Format_RGB888,
               {qRgb(255, 0, 0), qRgb(0, 255, 7)}},
    // Channel c of row y is at table index y + c * height.
    TGoldenRow{"rgb_packed",
               Packed({.width = 2, .height = 2, .channels = 3},
                      {{Raw({2, 10, 0}), Raw({0x82, 11, 12, 0})},
                       {Raw({2, 20, 0}), Raw({0x82, 21, 22, 0})},
                       {Raw({2, 30, 0}), Raw({0x82, 31, 32, 0})}}),
               2,
               2,
               QImage::Format_RGB888,
               {qRgb(11, 21, 31), qRgb(12, 22, 32), qRgb(10, 20, 30), qRgb(10, 20, 30)}},
    TGoldenRow{
      "rgba_packed",
      Packed({.width = 1, .height = 1, .channels = 4},
             {{Raw({1, 200, 0})}, {Raw({1, 100, 0})}, {Raw({1, 50, 0})}, {Raw({1, 128, 0})}}),
      1,
      1,
      QImage::Format_ARGB32,
      {qRgba(200, 100, 50, 128)}},
    TGoldenRow{"grey_packed",
               Packed({.width = 3, .height = 1, .channels = 1}, {{Raw({0x81, 9, 2, 40, 0})}}),
               3,
               1,
               QImage::Format_Indexed8,
               {Grey(9), Grey(40), Grey(40)}},
    // A row whose runs give too much is cut at the width.
    TGoldenRow{"grey_packed_overlong_row",
               Packed({.width = 2, .height = 1, .channels = 1}, {{Raw({9, 77, 0})}}),
               2,
               1,
               QImage::Format_Indexed8,
               {Grey(77), Grey(77)}},
    // 16-bit words: count words, then big-endian samples scaled to 8 bits.
    TGoldenRow{"rgb_packed_sixteen_bits",
               Packed({.bytesPerChannel = 2, .width = 1, .height = 1, .channels = 3},
                      {{Raw({0, 0x81, 0xFF, 0xFF, 0, 0})},
                       {Raw({0, 0x81, 0x80, 0x00, 0, 0})},
                       {Raw({0, 1, 0x00, 0xFF, 0, 0})}}),
               1,
               1,
               QImage::Format_RGB888,
               {qRgb(255, 127, 0)}},
    TGoldenRow{"grey_planar_sixteen_bits",
               Planar({.bytesPerChannel = 2, .width = 2, .height = 1, .channels = 1},
                      Raw({0x12, 0x34, 0xAB, 0xCD})),
               2,
               1,
               QImage::Format_Indexed8,
               {Grey(0x12), Grey(0xAB)}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(SGIGraphic, PropertiesDescribeTheHeader)
{
  // 6 x 4 pixels of 4 channels at 2 bytes each make the 192 bytes given, so the planes are
  // complete.
  const QByteArray file =
    Planar({.bytesPerChannel = 2, .width = 6, .height = 4, .channels = 4}, QByteArray(192, 0));
  ASSERT_TRUE(TSGIGraphic::CanLoad(Memory(file), file.size()));
  TSGIGraphic sgi;
  ASSERT_TRUE(sgi.ReadImageProperties(Memory(file), file.size(), 0));
  const TImageProperties& p = sgi.ImageProperties();
  EXPECT_EQ(p.Width, 6);
  EXPECT_EQ(p.Height, 4);
  EXPECT_EQ(p.SamplesPerPixel, 4);
  EXPECT_EQ(p.BitsPerSample, 16);
  EXPECT_EQ(p.BitsPerPixel, 64);
  EXPECT_EQ(p.ColorScheme, TColorScheme::csRGBA);
  EXPECT_EQ(p.Compression, TCompressionType::ctNone);
  EXPECT_TRUE(p.Options.testFlag(TImageOption::ioBigEndian));
}

class SGIErrors : public testing::TestWithParam<TErrorRow> {};

TEST_P(SGIErrors, RaiseTheFormatError)
{
  ExpectLoadError<TSGIGraphic>(GetParam());
}

const std::string kInvalid = InvalidText("sgi, bw or rgb(a)");

// The file comes in by value, so patching kPackedGrey for one row leaves it whole for the others.
QByteArray WithLongBE(QByteArray file, int offset, std::uint32_t v)
{
  TFileBuilder f;
  f.Append(file).SetLongBE(offset, v);
  return f;
}

// Bytes 512 to 515 hold the only row offset, 516 to 519 its length and 520 to 522 the packed row.
// The error rows depend on this layout: a cut at 514 leaves half an offset, and a long written at
// 512 replaces it.
const QByteArray kPackedGrey = Packed({.width = 2, .height = 1, .channels = 1}, {{Raw({2, 5, 0})}});

// A table whose channel rows all point at the one packed row behind it.
QByteArray SharedRow(const TSGISpec& s, const QByteArray& row)
{
  TFileBuilder f;
  f.Append(SGIHeader({.storage = 1, .width = s.width, .height = s.height, .channels = s.channels}));
  // Only offsets are written here, with no length table behind them, so the row starts after 4
  // bytes per entry. For 4096 rows of one channel that is 512 + 16384 = 16896.
  const auto at = std::uint32_t(f.Size() + 4 * s.height * s.channels);
  for (int i = 0; i < s.height * s.channels; ++i)
    f.LongBE(at);
  f.Append(row);
  return f;
}

// The cut planes hold 11 of the 12 bytes that 2 x 2 x 3 needs, so a single missing byte must be
// enough. The rows with a bad channel count, sample size or width do carry data, so that the
// header value is what gets refused.
INSTANTIATE_TEST_SUITE_P(
  Files,
  SGIErrors,
  testing::Values(
    TErrorRow{"header_cut_short", SGIHeader({}).left(9), kInvalid},
    TErrorRow{"other_magic", QByteArray("\x01\xDB", 2) + SGIHeader({}).mid(2), kInvalid},
    TErrorRow{"offset_table_cut_short", kPackedGrey.left(514), kInvalid},
    TErrorRow{"row_offset_outside_the_file", WithLongBE(kPackedGrey, 512, 9999), kInvalid},
    TErrorRow{"planes_cut_short",
              Planar({.width = 2, .height = 2, .channels = 3}, QByteArray(11, '\0')),
              kInvalid},
    TErrorRow{"two_channels", Planar({.width = 1, .height = 1, .channels = 2}, "ab"), kInvalid},
    TErrorRow{"no_channels", Planar({.width = 1, .height = 1, .channels = 0}, "ab"), kInvalid},
    TErrorRow{"three_bytes_per_channel",
              Planar({.bytesPerChannel = 3, .width = 1, .height = 1, .channels = 1}, "abc"),
              kInvalid},
    TErrorRow{"zero_width", Planar({.width = 0, .height = 1, .channels = 1}, "a"), kInvalid}),
  [](const auto& info) { return std::string(info.param.name); });

// 65535 x 4096 pixels from 16 KB, the offsets all at one row: refused before
// the 268 MB of the image are made, and a seed of the fuzz target.
TEST(SGIGraphic, RowsBeyondTheirBytesAreRefused)
{
  // The shared row is one run of 127 pixels and its end mark, far short of the 65535 the width
  // asks for.
  const QByteArray file =
    SharedRow({.width = 65535, .height = 4096, .channels = 1}, Raw({0x7F, 1, 0}));
  ExpectLoadError<TSGIGraphic>({"rows_beyond_their_bytes", file, kInvalid});
  readerfix::ExpectSeedsCommitted("sgi_fuzz",
                                  {{"rows_beyond_their_bytes", readerfix::SeedBytes(0, file)}});
}

}  // namespace
