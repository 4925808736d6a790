// The BMP reader behind the bitmap with resolution makes no bitmap that the
// file's pixel data cannot fill: rows that are not all there, or runs that
// cannot give the pixels the header claims, fail as a short stream does;
// whole files read as before, also when only the last row's padding is
// missing or an OS/2 1.x colour table holds fewer entries than its depth.
#include "imaging/bitmap/bitmap_res.h"

#include "tests/support/test_env.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

void Put16(QByteArray& data, int offset, std::uint16_t v)
{
  data[offset] = char(v);
  data[offset + 1] = char(v >> 8);
}

void Put32(QByteArray& data, int offset, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    data[offset + i] = char(v >> (8 * i));
}

constexpr std::uint32_t kRle8 = 1;

QByteArray Bytes(std::initializer_list<int> values)
{
  QByteArray bytes;
  for (const int v : values)
    bytes += char(v);
  return bytes;
}

// A BMP with a 40-byte information header, its colour table of `palette`
// entries (blue, green, red and a zero each), then `data` from the offset
// the file header gives.
QByteArray Bmp(int width, int height, int bits, std::uint32_t compression,
               const std::vector<QRgb>& palette, const QByteArray& data)
{
  QByteArray info(40, '\0');
  Put32(info, 0, 40);
  Put32(info, 4, std::uint32_t(width));
  Put32(info, 8, std::uint32_t(height));
  Put16(info, 12, 1);
  Put16(info, 14, std::uint16_t(bits));
  Put32(info, 16, compression);
  Put32(info, 20, std::uint32_t(data.size()));
  Put32(info, 32, std::uint32_t(palette.size()));
  QByteArray table;
  for (const QRgb c : palette)
    table += Bytes({qBlue(c), qGreen(c), qRed(c), 0});
  QByteArray file("BM");
  file += QByteArray(12, '\0');
  const int offset = 14 + 40 + int(table.size());
  Put32(file, 2, std::uint32_t(offset + data.size()));
  Put32(file, 10, std::uint32_t(offset));
  return file + info + table + data;
}

QRgb Colour24(int x, int y)
{
  return qRgb(x * 40 % 256, y * 50 % 256, (x + y) * 20 % 256);
}

// Rows of 24-bit pixels as stored: the first one the bottom row, or the top
// row of a top-down file (a negative height).
QByteArray Rows24(int width, int height, bool topDown)
{
  const int stride = (width * 3 + 3) / 4 * 4;
  QByteArray data;
  for (int r = 0; r < height; ++r) {
    const int y = topDown ? r : height - 1 - r;
    QByteArray row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      const QRgb c = Colour24(x, y);
      row[3 * x] = char(qBlue(c));
      row[3 * x + 1] = char(qGreen(c));
      row[3 * x + 2] = char(qRed(c));
    }
    data += row;
  }
  return data;
}

QByteArray Bmp24(int width, int height, bool topDown, int rowsLeftOut = 0)
{
  QByteArray data = Rows24(width, height, topDown);
  data.chop(data.size() / height * rowsLeftOut);
  return Bmp(width, topDown ? -height : height, 24, 0, {}, data);
}

const std::vector<QRgb> kPalette{qRgb(0, 0, 0), qRgb(60, 195, 100), qRgb(120, 135, 100),
                                 qRgb(180, 75, 100)};

// An 8 x 6 RLE8 picture: each stored row a run of three, three bytes in
// absolute mode and a run of two, ended by its end of line; the last by the
// end of the bitmap.
QByteArray Rle8Whole()
{
  QByteArray codes;
  for (int r = 0; r < 6; ++r) {
    codes += Bytes({3, r % 4});
    codes += Bytes({0, 3, 1, 2, 3, 0});
    codes += Bytes({2, 0});
    codes += r == 5 ? Bytes({0, 1}) : Bytes({0, 0});
  }
  return Bmp(8, 6, 8, kRle8, kPalette, codes);
}

std::vector<QRgb> Rle8WholePixels()
{
  std::vector<QRgb> pixels;
  for (int y = 0; y < 6; ++y) {
    const int r = 5 - y;  // stored bottom row first
    for (const int index : {r % 4, r % 4, r % 4, 1, 2, 3, 0, 0})
      pixels.push_back(kPalette[std::size_t(index)]);
  }
  return pixels;
}

// Two rows of runs, then the end of the bitmap: the rest of the picture is
// left to the reader's background.
QByteArray Rle8EndingEarly(int side)
{
  QByteArray codes;
  for (int r = 0; r < 2; ++r) {
    codes += Bytes({side, r + 1});
    codes += Bytes({0, 0});
  }
  codes += Bytes({0, 1});
  return Bmp(side, side, 8, kRle8, kPalette, codes);
}

std::vector<QRgb> Rle8EndingEarlyPixels(int side)
{
  std::vector<QRgb> pixels;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      pixels.push_back(kPalette[std::size_t(y == side - 1 ? 1 : y == side - 2 ? 2 : 0)]);
  return pixels;
}

// A colour table of `entries` colours, each a different one.
std::vector<QRgb> Table(int entries)
{
  std::vector<QRgb> table;
  for (int i = 0; i < entries; ++i)
    table.push_back(qRgb(i * 7 % 256, i * 13 % 256, i * 29 % 256));
  return table;
}

int Index8(int x, int y, int entries)
{
  return (x * 3 + y * 5) % entries;
}

// 8-bit rows of Index8 as stored, the bottom row first, each padded to 4 bytes.
QByteArray Rows8(int width, int height, int entries)
{
  const int stride = (width + 3) / 4 * 4;
  QByteArray data;
  for (int r = 0; r < height; ++r) {
    QByteArray row(stride, '\0');
    for (int x = 0; x < width; ++x)
      row[x] = char(Index8(x, height - 1 - r, entries));
    data += row;
  }
  return data;
}

// An 8-bit BMP with an OS/2 1.x header (12 bytes, 16-bit fields) and a
// colour table of `entries` entries of 3 bytes (blue, green, red), the
// pixel data right behind it.
QByteArray Os2Bmp8(int width, int height, int entries)
{
  QByteArray info(12, '\0');
  Put32(info, 0, 12);
  Put16(info, 4, std::uint16_t(width));
  Put16(info, 6, std::uint16_t(height));
  Put16(info, 8, 1);
  Put16(info, 10, 8);
  QByteArray table;
  for (const QRgb c : Table(entries))
    table += Bytes({qBlue(c), qGreen(c), qRed(c)});
  const QByteArray data = Rows8(width, height, entries);
  QByteArray file("BM");
  file += QByteArray(12, '\0');
  const int offset = 14 + 12 + int(table.size());
  Put32(file, 2, std::uint32_t(offset + data.size()));
  Put32(file, 10, std::uint32_t(offset));
  return file + info + table + data;
}

// An 8-bit BMP with a 40-byte header and a table of 252 entries, less its
// last `bytesLeftOut` bytes.
QByteArray Bmp8(int width, int height, int bytesLeftOut)
{
  QByteArray file = Bmp(width, height, 8, 0, Table(252), Rows8(width, height, 252));
  file.chop(bytesLeftOut);
  return file;
}

std::vector<QRgb> Pixels8(int width, int height, int entries)
{
  const std::vector<QRgb> table = Table(entries);
  std::vector<QRgb> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(table[std::size_t(Index8(x, y, entries))]);
  return pixels;
}

std::vector<QRgb> Pixels24(int width, int height)
{
  std::vector<QRgb> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(Colour24(x, y));
  return pixels;
}

struct TBoundRow {
  const char* name;
  std::function<QByteArray()> file;
  bool read;
  int width = 0;
  int height = 0;
  std::function<std::vector<QRgb>()> pixels = {};
};
PICROVA_PRINT_ROW_BY_NAME(TBoundRow)

class BmpDataBounds : public testing::TestWithParam<TBoundRow> {};

TEST_P(BmpDataBounds, ReadOnlyWhatTheDataCanFill)
{
  const TBoundRow& row = GetParam();
  const QByteArray file = row.file();
  ASSERT_FALSE(file.isEmpty());
  TBitmapRes bitmap;
  if (!row.read) {
    try {
      bitmap.LoadFromBytes(file);
      ADD_FAILURE() << "read as " << bitmap.Width() << " x " << bitmap.Height();
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    }
    EXPECT_TRUE(bitmap.Empty());
    return;
  }
  ASSERT_NO_THROW(bitmap.LoadFromBytes(file));
  ASSERT_EQ(bitmap.Image().size(), QSize(row.width, row.height));
  const std::vector<QRgb> expected = row.pixels();
  for (int y = 0; y < row.height; ++y)
    for (int x = 0; x < row.width; ++x)
      ASSERT_EQ(bitmap.Image().pixel(x, y) | 0xFF000000u,
                expected[std::size_t(y * row.width + x)])
          << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpDataBounds,
    testing::Values(
        // 55 bytes whose header claims 1 x 16,760,832 pixels of 24 bits,
        // top-down, uncompressed.
        TBoundRow{"found_top_down_claim",
                  [] { return testenv::ReadFile(testenv::DataPath("bmp-top-down-huge-claim.bmp")); },
                  false},
        TBoundRow{"rgb24_one_row_short", [] { return Bmp24(5, 4, false, 1); }, false},
        TBoundRow{"rgb24_top_down_one_row_short", [] { return Bmp24(5, 4, true, 1); }, false},
        // Two rows of runs and the end of a 200 x 200 bitmap: 10 bytes of
        // codes give at most 1,275 of its 40,000 pixels.
        TBoundRow{"rle8_codes_ending_early_beyond_their_bound", [] { return Rle8EndingEarly(200); },
                  false},
        // The same in 8 x 8, which 10 bytes of runs can fill.
        TBoundRow{"rle8_codes_ending_early_within_their_bound", [] { return Rle8EndingEarly(8); },
                  true, 8, 8, [] { return Rle8EndingEarlyPixels(8); }},
        TBoundRow{"rgb24_whole", [] { return Bmp24(5, 4, false); }, true, 5, 4,
                  [] { return Pixels24(5, 4); }},
        TBoundRow{"rgb24_top_down_whole", [] { return Bmp24(5, 4, true); }, true, 5, 4,
                  [] { return Pixels24(5, 4); }},
        TBoundRow{"rle8_whole", Rle8Whole, true, 8, 6, Rle8WholePixels},
        // An OS/2 1.x header whose table of 252 entries ends where the rows
        // begin, at 782, and the rows at the file's end.
        TBoundRow{"os2_table_of_252_entries", [] { return Os2Bmp8(127, 64, 252); }, true, 127,
                  64, [] { return Pixels8(127, 64, 252); }},
        TBoundRow{"os2_table_of_2_entries", [] { return Os2Bmp8(9, 4, 2); }, true, 9, 4,
                  [] { return Pixels8(9, 4, 2); }},
        TBoundRow{"os2_table_of_16_entries", [] { return Os2Bmp8(9, 4, 16); }, true, 9, 4,
                  [] { return Pixels8(9, 4, 16); }},
        TBoundRow{"os2_table_of_256_entries", [] { return Os2Bmp8(9, 4, 256); }, true, 9, 4,
                  [] { return Pixels8(9, 4, 256); }},
        // Every pixel there, the last row's one padding byte not: 9,253 of
        // the 9,254 bytes.
        TBoundRow{"rgb8_last_padding_byte_missing", [] { return Bmp8(127, 64, 1); }, true, 127,
                  64, [] { return Pixels8(127, 64, 252); }},
        TBoundRow{"rgb8_last_pixel_missing", [] { return Bmp8(127, 64, 2); }, false},
        TBoundRow{"rgb24_last_padding_byte_missing",
                  [] {
                    QByteArray file = Bmp24(5, 4, false);
                    file.chop(1);
                    return file;
                  },
                  true, 5, 4, [] { return Pixels24(5, 4); }},
        TBoundRow{"rgb24_top_down_last_padding_missing",
                  [] {
                    QByteArray file = Bmp24(5, 4, true);
                    file.chop(1);
                    return file;
                  },
                  true, 5, 4, [] { return Pixels24(5, 4); }},
        // Rows of 2^31 - 1 pixels of 65,535 bits, as many of them: their
        // size is no 64-bit number.
        TBoundRow{"rows_beyond_any_size",
                  [] { return Bmp(0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF, 0, {}, QByteArray(8, '\1')); },
                  false},
        // Of the last row's 15 pixel bytes 7 are there.
        TBoundRow{"rgb24_half_a_row_missing",
                  [] {
                    QByteArray file = Bmp24(5, 4, false);
                    file.chop(1 + 8);
                    return file;
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
