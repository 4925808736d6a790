/*
 * Builds small RLA files in memory and checks what the RLA reader makes of them: pixels, header
 * properties, gamma and error messages. RLA() turns a TRLASpec and packed rows into a file, and
 * the tables of cases change a few fields of that spec or damage the finished bytes. The gamma
 * test also changes the program's default locale, which its fixture puts back.
 */
#include "imaging/readers/rla_graphic.h"

#include "tests/imaging/reader_fixtures.h"
#include "tests/support/test_env.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <vector>

using namespace readertest;

namespace {

// The defaults describe a 2 x 2 RGB file, because the edges are inclusive: 1 - 0 + 1 = 2. The
// cases use designated initialisers, which must follow the order of declaration here.
struct TRLASpec {
  int left = 0, right = 1, bottom = 0, top = 1;
  int colourChannels = 3;
  int matteChannels = 0;
  const char* gamma = "1.0";
  const char* channelName = "rgb";
  int colourBits = 8;
  int matteBits = 8;
};

// The header, the row offset table and the rows; each row is its channels,
// each channel a packed run list (a literal of n bytes is -n, a run of n is
// n - 1 then the value).
QByteArray RLA(const TRLASpec& s, const std::vector<std::vector<QByteArray>>& rows)
{
  TFileBuilder f;
  // The edges go in twice with the same values, so no case here tells the two windows apart.
  f.WordBE(s.left).WordBE(s.right).WordBE(s.bottom).WordBE(s.top);
  f.WordBE(s.left).WordBE(s.right).WordBE(s.bottom).WordBE(s.top);
  f.WordBE(0).WordBE(0).WordBE(s.colourChannels).WordBE(s.matteChannels).WordBE(0);
  // PadTo puts the fields at fixed offsets: the channel name at 580, the bit depths from 658, and
  // the end of the header at 740.
  f.Bytes({0xFF, 0xFE}).Text(s.gamma).PadTo(580).Text(s.channelName).PadTo(658);
  f.WordBE(s.colourBits).WordBE(0).WordBE(s.matteBits).PadTo(740);
  const qsizetype table = f.Size();
  // Room for the table is made first, and an entry is filled in when its row is appended, as its
  // offset is known only then. With two rows the table covers 740 to 747 and row 0 starts at 748.
  f.PadTo(table + 4 * qsizetype(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    f.SetLongBE(table + 4 * qsizetype(y), std::uint32_t(f.Size()));
    for (const QByteArray& channel : rows[y])
      f.WordBE(int(channel.size())).Append(channel);
  }
  return f;
}

// Two rows of two pixels: row 0 (20, 30, 40) twice, row 1 a red and a blue pixel.
const std::vector<std::vector<QByteArray>> kRows = {
  {Raw({1, 20}), Raw({1, 30}), Raw({1, 40})},
  {Raw({0xFE, 255, 0}), Raw({1, 0}), Raw({0xFE, 0, 255})}};

class RLAGolden : public testing::TestWithParam<TGoldenRow> {};

TEST_P(RLAGolden, LoadsThePixels)
{
  ASSERT_TRUE(TRLAGraphic::CanLoad(Memory(GetParam().file), GetParam().file.size()));
  ExpectGolden<TRLAGraphic>(GetParam());
}

const QRgb kFirst = qRgb(20, 30, 40);

// The gamma case fits 255 x (v / 255) ^ (1 / 4.84), 4.84 being 2.2 squared: 64 gives 191.7,
// rounded to 192, and 200 gives 242.5, rounded to 243. The matte case has a fourth channel, which
// becomes alpha.
INSTANTIATE_TEST_SUITE_P(
  Files,
  RLAGolden,
  testing::Values(
    // The bottom below the top: the first row is the bottom one.
    TGoldenRow{"bottom_up",
               RLA({}, kRows),
               2,
               2,
               QImage::Format_RGB888,
               {qRgb(255, 0, 0), qRgb(0, 0, 255), kFirst, kFirst}},
    TGoldenRow{"top_down",
               RLA({.bottom = 1, .top = 0}, kRows),
               2,
               2,
               QImage::Format_RGB888,
               {kFirst, kFirst, qRgb(255, 0, 0), qRgb(0, 0, 255)}},
    TGoldenRow{"active_window_offset",
               RLA({.left = 100, .right = 101, .bottom = 7, .top = 8}, kRows),
               2,
               2,
               QImage::Format_RGB888,
               {qRgb(255, 0, 0), qRgb(0, 0, 255), kFirst, kFirst}},
    TGoldenRow{"with_matte",
               RLA({.right = 0, .top = 0, .matteChannels = 1},
                   {{Raw({0, 200}), Raw({0, 100}), Raw({0, 50}), Raw({0, 128})}}),
               1,
               1,
               QImage::Format_ARGB32,
               {qRgba(200, 100, 50, 128)}},
    TGoldenRow{
      "upper_case_channel_name",
      RLA({.right = 0, .top = 0, .channelName = "RGB"}, {{Raw({0, 1}), Raw({0, 2}), Raw({0, 3})}}),
      1,
      1,
      QImage::Format_RGB888,
      {qRgb(1, 2, 3)}},
    // File gamma 2.2 brightens: 64 -> 192, 200 -> 243.
    TGoldenRow{
      "gamma",
      RLA({.right = 0, .top = 0, .gamma = "2.2"}, {{Raw({0, 64}), Raw({0, 200}), Raw({0, 255})}}),
      1,
      1,
      QImage::Format_RGB888,
      {qRgb(192, 243, 255)}}),
  [](const auto& info) { return std::string(info.param.name); });

TEST(RLAGraphic, PropertiesDescribeTheHeader)
{
  // No rows are given, so the properties must come from the header alone. The width is 11 - 2 + 1
  // = 10 and the height 9 - 3 + 1 = 7; the bottom edge is the larger one, so the rows run from the
  // top down.
  const QByteArray file =
    RLA({.left = 2, .right = 11, .bottom = 9, .top = 3, .matteChannels = 1, .gamma = "2.2"}, {});
  TRLAGraphic rla;
  ASSERT_TRUE(rla.ReadImageProperties(Memory(file), file.size(), 0));
  const TImageProperties& p = rla.ImageProperties();
  EXPECT_EQ(p.Width, 10);
  EXPECT_EQ(p.Height, 7);
  EXPECT_FALSE(p.BottomUp);
  EXPECT_EQ(p.SamplesPerPixel, 4);
  EXPECT_EQ(p.BitsPerPixel, 32);
  EXPECT_EQ(p.ColorScheme, TColorScheme::csRGBA);
  EXPECT_EQ(p.Compression, TCompressionType::ctRLE);
  EXPECT_FLOAT_EQ(p.FileGamma, 2.2f);
  EXPECT_TRUE(p.Options.testFlag(TImageOption::ioBigEndian));
}

class RLAGammaLocale : public testing::Test {
protected:
  ~RLAGammaLocale() override { QLocale::setDefault(FSaved); }
  // A default-constructed QLocale takes the default in force before the test changes it. The
  // destructor sets it again, even after a failed assertion, so later tests keep their number
  // format.
  QLocale FSaved;
};

TEST_F(RLAGammaLocale, IsReadInTheUsersNumberFormat)
{
  const auto file = [](const char* gamma) {
    return RLA({.right = 0, .top = 0, .gamma = gamma},
               {{Raw({0, 64}), Raw({0, 64}), Raw({0, 64})}});
  };
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // One reader takes all these files in turn, so a gamma kept from the load before would show.
  TRLAGraphic rla;
  // "2.2" is no number where the decimal sign is a comma: no gamma correction.
  rla.LoadFromBytes(file("2.2"));
  EXPECT_FLOAT_EQ(rla.ImageProperties().FileGamma, 1.0f);
  EXPECT_FALSE(rla.ImageProperties().Options.testFlag(TImageOption::ioUseGamma));
  EXPECT_EQ(rla.Image().pixel(0, 0), Grey(64));
  rla.LoadFromBytes(file("2,2"));
  EXPECT_FLOAT_EQ(rla.ImageProperties().FileGamma, 2.2f);
  EXPECT_TRUE(rla.ImageProperties().Options.testFlag(TImageOption::ioUseGamma));
  EXPECT_EQ(rla.Image().pixel(0, 0), Grey(192));
  // Some of these can be parsed as numbers, but a gamma has to be finite and positive, so they too
  // fall back to 1.0.
  for (const char* unreadable : {"", "gamma", "-2", "nan", "inf"}) {
    rla.LoadFromBytes(file(unreadable));
    EXPECT_FLOAT_EQ(rla.ImageProperties().FileGamma, 1.0f) << unreadable;
  }
}

class RLAErrors : public testing::TestWithParam<TErrorRow> {};

TEST_P(RLAErrors, RaiseTheirError)
{
  ExpectLoadError<TRLAGraphic>(GetParam());
}

const std::string kInvalid = InvalidText("RLA");

// Overwrites four bytes in a copy of the file. Offset 744 is the table entry of the second row,
// 740 + 4.
QByteArray WithLongBE(const QByteArray& file, int offset, std::uint32_t v)
{
  TFileBuilder f;
  f.Append(file).SetLongBE(offset, v);
  return f;
}

// Built from kRows, which is defined above in the same file and therefore initialised first.
const QByteArray kGood = RLA({}, kRows);

// A table whose rows all point at the one row behind it.
QByteArray SharedRow(const TRLASpec& s, int rows, const std::vector<QByteArray>& row)
{
  // Starts from a header without rows. The shared row lies right behind the table: with 4096 rows
  // at 740 + 4 x 4096 = 17124.
  TFileBuilder f;
  f.Append(RLA(s, {}));
  const auto at = std::uint32_t(f.Size() + 4 * rows);
  for (int y = 0; y < rows; ++y)
    f.LongBE(at);
  for (const QByteArray& channel : row)
    f.WordBE(int(channel.size())).Append(channel);
  return f;
}

// The cuts hit different parts: 700 is inside the header, 745 inside the second table entry, and
// one byte off the end leaves the last channel shorter than its stated length. In the case of many
// rows a channel holds one run of 128 pixels for a width of 65535. The xyz file passes the header
// checks, so its error comes from the colour conversion.
INSTANTIATE_TEST_SUITE_P(
  Files,
  RLAErrors,
  testing::Values(
    TErrorRow{"header_cut_short", kGood.left(700), kInvalid},
    TErrorRow{"offset_table_cut_short", kGood.left(745), kInvalid},
    TErrorRow{"row_offset_outside_the_file", WithLongBE(kGood, 744, 5000), kInvalid},
    TErrorRow{"channel_length_past_the_end", kGood.left(kGood.size() - 1), kInvalid},
    // 65535 x 4096 pixels from 16 KB: refused before 805 MB are made for them.
    TErrorRow{"rows_beyond_their_bytes",
              SharedRow({.left = -32768, .right = 32766, .top = 4095}, 4096,
                        {Raw({0x7F, 1}), Raw({0x7F, 2}), Raw({0x7F, 3})}),
              kInvalid},
    TErrorRow{"four_colour_channels", RLA({.colourChannels = 4}, kRows), kInvalid},
    TErrorRow{"two_matte_channels", RLA({.matteChannels = 2}, kRows), kInvalid},
    TErrorRow{"sixteen_bits", RLA({.colourBits = 16}, kRows), kInvalid},
    TErrorRow{"matte_of_other_bits", RLA({.matteChannels = 1, .matteBits = 16}, kRows), kInvalid},
    TErrorRow{"right_before_left", RLA({.left = 5, .right = 3}, kRows), kInvalid},
    // Only rgb channels have a conversion.
    TErrorRow{"xyz_channels",
              RLA({.channelName = "xyz"}, kRows),
              "Color conversion failed. Could not find a proper method."}),
  [](const auto& info) { return std::string(info.param.name); });

}  // namespace
