/*
 * Tests the eighth-scale decoder directly on a scan whose header the library has read, and through
 * TJPEGImage. The direct way shows whether the decoder takes a file and finishes it; the other
 * shows that files it declines or gives up on come out as the library's own decoding. Inputs are
 * encoded pictures, damaged copies of them and tiny files built from segments. TJPEGImage decodes
 * under Image(), so scale and listener are set before that call.
 */
#include "imaging/jpeg/eighth_scale_decoder.h"

#include "imaging/jpeg/jpeg_image.h"
#include "tests/imaging/jpeg_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

namespace {

using jpegfix::DecodeReferenceEighth;
using jpegfix::Difference;
using jpegfix::EncodeWith;
using jpegfix::TEncodeOptions;
using jpegfix::TestPicture;

struct TDecodedHere {
  bool usable = false;
  bool decoded = false;
  QImage image;
  std::vector<int> bands;  // rows done after each band
};

// The decoder on the scan the library's header read stops at. The header
// must be intact: the library's default error handling ends the process.
TDecodedHere DecodeHere(const QByteArray& jpeg)
{
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  // The library reads from this array without copying it, so jpeg must live until the destroy
  // call.
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  TDecodedHere result;
  const TEighthScaleDecoder decoder(cinfo);
  result.usable = decoder.Usable();
  if (result.usable) {
    result.image = QImage(decoder.Width(), decoder.Height(), QImage::Format_RGB888);
    // A new QImage is uninitialised; black gives a fixed value to rows that a failed decode does
    // not reach.
    result.image.fill(Qt::black);
    // After the header read the source stands on the first byte of the scan's coded data, which is
    // where Decode begins.
    result.decoded = decoder.Decode(cinfo.src->next_input_byte, cinfo.src->bytes_in_buffer,
                                    result.image, [&](int rows) { result.bands.push_back(rows); });
  }
  jpeg_destroy_decompress(&cinfo);
  return result;
}

TEncodeOptions Options(int lumaH, int lumaV, unsigned restarts = 0, int quality = 90)
{
  TEncodeOptions options;
  options.lumaH = lumaH;
  options.lumaV = lumaV;
  options.restartInterval = restarts;
  options.quality = quality;
  return options;
}

// The means of the 8 x 8 blocks of the library's full-size decoding.
QImage BlockMeans(const QByteArray& jpeg)
{
  TJPEGImage picture;
  picture.LoadFromBytes(jpeg);
  const QImage full = picture.Image().convertToFormat(QImage::Format_RGB888);
  // Rounded up, so a partial block at an edge gets its own pixel: 101 x 67 gives 13 x 9.
  QImage means((full.width() + 7) / 8, (full.height() + 7) / 8, QImage::Format_RGB888);
  for (int y = 0; y < means.height(); ++y)
    for (int x = 0; x < means.width(); ++x)
      for (int c = 0; c < 3; ++c) {
        // n counts the pixels inside the picture: at a width of 101 the last block has only
        // columns 96 to 100. Adding n / 2 rounds to the nearest value.
        int sum = 0, n = 0;
        for (int fy = y * 8; fy < std::min(full.height(), y * 8 + 8); ++fy)
          for (int fx = x * 8; fx < std::min(full.width(), x * 8 + 8); ++fx, ++n)
            sum += full.constScanLine(fy)[fx * 3 + c];
        means.scanLine(y)[x * 3 + c] = uchar((sum + n / 2) / n);
      }
  return means;
}

struct TEighthRow {
  const char* name;
  int width;
  int height;
  TEncodeOptions options;
};
PICROVA_PRINT_ROW_BY_NAME(TEighthRow)

class EighthScaleDecoding : public testing::TestWithParam<TEighthRow> {};

// The full-size decoding rounds each pixel and smooths subsampled colour
// across blocks, so its means differ from the exact ones a little.
TEST_P(EighthScaleDecoding, GivesTheMeansOfThePicturesBlocks)
{
  const TEighthRow& row = GetParam();
  const QByteArray jpeg = EncodeWith(TestPicture(row.width, row.height), row.options);
  const TDecodedHere here = DecodeHere(jpeg);
  ASSERT_TRUE(here.usable);
  ASSERT_TRUE(here.decoded);
  const QImage means = BlockMeans(jpeg);
  ASSERT_EQ(here.image.size(), means.size());
  // A block past the picture's edge holds the encoder's padding as well.
  const QRect whole(0, 0, row.width / 8, row.height / 8);
  // For 101 x 67 this compares 12 x 8 of the 13 x 9 blocks. For the 1 x 1 picture the rectangle is
  // null, which QImage::copy takes as the whole image, so its one pixel is compared too.
  const auto d = Difference(here.image.copy(whole), means.copy(whole));
  EXPECT_LE(d.mean, 2.5);
  EXPECT_LE(d.largest, 16);
  ASSERT_FALSE(here.bands.empty());
  EXPECT_EQ(here.bands.back(), here.image.height());
  EXPECT_TRUE(std::is_sorted(here.bands.begin(), here.bands.end()));
}

// 101 x 67 is a multiple of neither 8 nor 16, so MCUs stick out over both edges. A restart every
// five meets 13 MCUs a row (203 pixels at 16 each), so restarts fall inside rows, at changing
// places.
INSTANTIATE_TEST_SUITE_P(
  Rows, EighthScaleDecoding,
  testing::Values(TEighthRow{"full_colour", 101, 67, Options(1, 1)},
                  TEighthRow{"grey", 101, 67, TEncodeOptions{.grey = true}},
                  TEighthRow{"colour_halved_across", 101, 67, Options(2, 1)},
                  TEighthRow{"colour_halved_both_ways", 101, 67, Options(2, 2)},
                  TEighthRow{"colour_halved_down", 101, 67, Options(1, 2)},
                  TEighthRow{"one_pixel", 1, 1, Options(2, 2)},
                  TEighthRow{"one_block", 8, 8, Options(1, 1)},
                  TEighthRow{"edges_within_an_mcu", 17, 9, Options(2, 2)},
                  TEighthRow{"a_restart_every_mcu", 101, 67, Options(2, 2, 1)},
                  TEighthRow{"a_restart_every_five", 203, 133, Options(2, 1, 5)},
                  TEighthRow{"restarts_full_colour", 203, 133, Options(1, 1, 3)},
                  TEighthRow{"quality_100", 160, 120, Options(2, 2, 0, 100)},
                  TEighthRow{"quality_5", 160, 120, Options(2, 2, 0, 5)},
                  TEighthRow{"own_tables", 160, 120, TEncodeOptions{.optimize = true}},
                  TEighthRow{"own_tables_full_colour", 160, 120,
                             TEncodeOptions{.lumaH = 1, .lumaV = 1, .optimize = true}}));

// Without subsampled colour both take each block's DC term alone.
TEST(EighthScaleDecoding, FullColourAndGreyAreTheLibrarysEighth)
{
  for (const TEncodeOptions& options :
       {Options(1, 1), TEncodeOptions{.grey = true},
        TEncodeOptions{.lumaH = 1, .lumaV = 1, .optimize = true}}) {
    const QByteArray jpeg = EncodeWith(TestPicture(203, 133), options);
    const auto d = Difference(DecodeHere(jpeg).image, DecodeReferenceEighth(jpeg));
    EXPECT_LE(d.largest, 1);
    EXPECT_LE(d.mean, 0.05);
  }
}

struct TOtherKindRow {
  const char* name;
  QByteArray jpeg;
};
PICROVA_PRINT_ROW_BY_NAME(TOtherKindRow)

class EighthScaleOtherKinds : public testing::TestWithParam<TOtherKindRow> {};

TEST_P(EighthScaleOtherKinds, AreLeftToTheLibraryAndStillDecodeAtAnEighth)
{
  const QByteArray& jpeg = GetParam().jpeg;
  EXPECT_FALSE(DecodeHere(jpeg).usable);
  TJPEGImage picture;
  picture.LoadFromBytes(jpeg);
  picture.SetScale(TJPEGScale::jsEighth);
  const QImage expected = DecodeReferenceEighth(jpeg);
  EXPECT_EQ(Difference(picture.Image(), expected).largest, 0);
}

INSTANTIATE_TEST_SUITE_P(
  Rows, EighthScaleOtherKinds,
  testing::Values(
    TOtherKindRow{"progressive",
                  EncodeWith(TestPicture(64, 48), TEncodeOptions{.progressive = true})},
    TOtherKindRow{"arithmetic",
                  EncodeWith(TestPicture(64, 48), TEncodeOptions{.arithmetic = true})},
    TOtherKindRow{"luma_three_across", EncodeWith(TestPicture(48, 32), Options(3, 1))},
    TOtherKindRow{"luma_four_across", EncodeWith(TestPicture(64, 32), Options(4, 1))}));

QByteArray WithRestarts()
{
  // MCUs of 16 x 16 make 13 x 9 = 117 here, so a restart every two gives 58 markers.
  return EncodeWith(TestPicture(203, 133), Options(2, 2, 2));
}

// Where the first restart marker stands in the data.
qsizetype FirstRestart(const QByteArray& jpeg)
{
  // The search starts at the scan header, since tables before it may hold the same two bytes. In
  // coded data an FF is followed by a stuffed 00 unless it begins a marker, so FF D0 can only be a
  // restart.
  for (qsizetype i = jpeg.indexOf("\xFF\xDA"); i + 1 < jpeg.size(); ++i)
    if (std::uint8_t(jpeg[i]) == 0xFF && std::uint8_t(jpeg[i + 1]) == 0xD0)
      return i;
  return -1;
}

// The share applies to the bytes from the scan header on, so the tables before it stay whole for
// DecodeHere: a scan at 600 in 5600 bytes, cut at 0.1, leaves 1100.
QByteArray Truncated(const QByteArray& jpeg, double share)
{
  const qsizetype scan = jpeg.indexOf("\xFF\xDA");
  return jpeg.left(scan + qsizetype((jpeg.size() - scan) * share));
}

TEST(EighthScaleDamage, DataThatEndsEarlyOrBreaksItsRestartsIsReported)
{
  const QByteArray jpeg = WithRestarts();
  for (double share : {0.1, 0.5, 0.9}) {
    const TDecodedHere here = DecodeHere(Truncated(jpeg, share));
    EXPECT_TRUE(here.usable);
    EXPECT_FALSE(here.decoded) << share;
  }
  const qsizetype restart = FirstRestart(jpeg);
  ASSERT_GT(restart, 0);
  QByteArray wrongNumber = jpeg;
  // D3 is a restart marker too, but the fourth of the cycle where the first is due.
  wrongNumber[restart + 1] = char(0xD3);
  EXPECT_FALSE(DecodeHere(wrongNumber).decoded);
  QByteArray extraByte = jpeg;
  extraByte.insert(restart, char(0x55));
  EXPECT_FALSE(DecodeHere(extraByte).decoded);
  QByteArray noMarker = jpeg;
  // With the marker gone, coded data of the next interval stands where a marker is due.
  noMarker.remove(restart, 2);
  EXPECT_FALSE(DecodeHere(noMarker).decoded);
}

TEST(EighthScaleDamage, ADamagedFileGetsTheLibrarysRecovery)
{
  const QByteArray halvedAcross = EncodeWith(TestPicture(160, 96), Options(2, 1));
  for (const QByteArray& damaged : {Truncated(WithRestarts(), 0.5), Truncated(halvedAcross, 0.7)}) {
    TJPEGImage picture;
    picture.LoadFromBytes(damaged);
    picture.SetScale(TJPEGScale::jsEighth);
    const QImage image = picture.Image();
    // A difference of zero means that no rows of the abandoned attempt stay in the picture, with
    // restart markers in the file or without.
    EXPECT_EQ(Difference(image, DecodeReferenceEighth(damaged)).largest, 0);
  }
}

TEST(EighthScaleDamage, TablesWhoseCodesDoNotFitAreLeftToTheLibrary)
{
  QByteArray jpeg = EncodeWith(TestPicture(64, 48), Options(2, 2));
  // All of the first table's codes one bit long: the header still reads,
  // as only the counts' sum is checked there.
  const qsizetype counts = jpeg.indexOf("\xFF\xC4") + 5;
  // The counts follow the marker, two length bytes and the class byte, hence the 5; a marker not
  // found would give 4.
  ASSERT_GT(counts, 5);
  int sum = 0;
  for (int length = 1; length <= 16; ++length) {
    sum += std::uint8_t(jpeg[counts + length - 1]);
    jpeg[counts + length - 1] = 0;
  }
  // The sum stays the same, so the symbols after the counts still fill the segment. One bit tells
  // only two codes apart, so a larger sum cannot be given codes.
  jpeg[counts] = char(sum);
  EXPECT_FALSE(DecodeHere(jpeg).usable);
}

TEST(EighthScaleProgress, ACancelKeepsTheRowsDecodedAndBlanksTheRest)
{
  const QByteArray bytes = EncodeWith(TestPicture(64, 3200), Options(2, 2));
  const QImage expected = DecodeReferenceEighth(bytes);
  int cancelAt = -1;
  TJPEGImage jpeg;
  jpeg.SetProgressInterval(0);
  jpeg.OnProgress = [&](TGraphic&, TProgressStage stage, int, bool, const QRect& rect,
                        const QString&) {
    // bottom() is the last row inside the rectangle, so one more is the number of rows done.
    // Cancelling at 150 or later of 400 leaves rows on both sides to check.
    if (stage == TProgressStage::psRunning && !rect.isEmpty() && rect.bottom() + 1 >= 150) {
      cancelAt = rect.bottom() + 1;
      // This exception does not leave Image(), which returns the partly decoded picture, unlike
      // the listener error in the next test.
      throw EGraphicAbort();
    }
  };
  jpeg.LoadFromBytes(bytes);
  jpeg.SetScale(TJPEGScale::jsEighth);
  const QImage image = jpeg.Image();
  ASSERT_EQ(image.size(), QSize(8, 400));
  // cancelAt starts at -1, so this fails if the listener never cancelled.
  ASSERT_GE(cancelAt, 150);
  ASSERT_LT(cancelAt, 400);
  EXPECT_LE(Difference(image.copy(0, 0, 8, cancelAt), expected.copy(0, 0, 8, cancelAt)).mean, 1.5);
  for (int y = cancelAt; y < 400; ++y)
    ASSERT_EQ(image.pixel(3, y), qRgb(0, 0, 0)) << y;
}

TEST(EighthScaleProgress, AListenerErrorReachesTheCaller)
{
  TJPEGImage jpeg;
  jpeg.SetProgressInterval(0);
  jpeg.OnProgress = [](TGraphic&, TProgressStage stage, int, bool, const QRect&, const QString&) {
    if (stage == TProgressStage::psRunning)
      throw std::runtime_error("listener");
  };
  jpeg.LoadFromBytes(EncodeWith(TestPicture(64, 800), Options(2, 2)));
  jpeg.SetScale(TJPEGScale::jsEighth);
  EXPECT_THROW(jpeg.Image(), std::runtime_error);
}

}  // namespace

namespace {

QByteArray Marker(std::uint8_t marker, const QByteArray& payload)
{
  QByteArray segment;
  segment += char(0xFF);
  segment += char(marker);
  // The length counts its own two bytes but not the marker: a payload of 65 bytes gives 67,
  // written 00 43.
  segment += char((payload.size() + 2) >> 8);
  segment += char((payload.size() + 2) & 0xFF);
  return segment + payload;
}

// A table of `symbols` codes of `length` bits each.
QByteArray HuffmanTable(int classAndId, int length, const QByteArray& symbols)
{
  QByteArray payload(1 + 16, '\0');
  payload[0] = char(classAndId);
  // Byte 0 is the class and id, so the count for codes of n bits stands at index n, from 1 to 16.
  // The code of all ones is reserved, which leaves three codes of 2 bits or one of 1 bit.
  payload[length] = char(symbols.size());
  return payload + symbols;
}

// A 16 x 16 baseline colour JPEG whose blocks are all zero (each block a DC
// code of size 0 and an end of block), every component with the given
// sampling factors; its DC table holds `dcSymbols`, 2-bit codes, of which
// the data takes the first only.
QByteArray ZeroBlocksJpeg(const std::vector<int>& sampling, const QByteArray& dcSymbols)
{
  QByteArray jpeg("\xFF\xD8", 2);
  jpeg += Marker(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
  QByteArray frame("\x08\x00\x10\x00\x10", 5);
  frame += char(sampling.size());
  // A component is its number from 1, its factors (across in the high half, down in the low) and
  // quantisation table 0.
  for (std::size_t i = 0; i < sampling.size(); ++i)
    frame += QByteArray(1, char(i + 1)) + char(sampling[i]) + '\0';
  jpeg += Marker(0xC0, frame);
  jpeg += Marker(0xC4, HuffmanTable(0x00, 2, dcSymbols));
  jpeg += Marker(0xC4, HuffmanTable(0x10, 1, QByteArray(1, '\0')));
  QByteArray scan(1, char(sampling.size()));
  for (std::size_t i = 0; i < sampling.size(); ++i)
    scan += QByteArray(1, char(i + 1)) + '\0';
  scan += QByteArray("\x00\x3F\x00", 3);
  jpeg += Marker(0xDA, scan);
  // With largest factors of 2 x 2 one MCU covers the whole picture, so its blocks are all there
  // are: 0x22, 0x22, 0x21 give 4 + 4 + 2 = 10.
  int blocks = 0;
  for (const int factors : sampling)
    blocks += (factors >> 4) * (factors & 15);
  // Three zero bits a block, the last byte filled with ones.
  const int bits = 3 * blocks;
  // Ten blocks take 30 bits, so 4 bytes, the last with its two spare bits set: (1 << 2) - 1 = 3.
  // No byte comes out as FF, so none needs a stuffed zero.
  QByteArray data((bits + 7) / 8, '\0');
  if (bits % 8)
    data[data.size() - 1] = char((1 << (8 - bits % 8)) - 1);
  return jpeg + data + QByteArray("\xFF\xD9", 2);
}

struct TVerdictRow {
  const char* name;
  QByteArray jpeg;
  bool usableHere;
  std::string error;  // the library's; empty for a file it decodes
};
PICROVA_PRINT_ROW_BY_NAME(TVerdictRow)

class EighthScaleVerdicts : public testing::TestWithParam<TVerdictRow> {};

// A file the library refuses when it starts decoding is refused at every
// scale, the eighth too, with the library's message; a file it decodes is
// decoded at every scale.
TEST_P(EighthScaleVerdicts, AreTheSameAtEveryScale)
{
  const TVerdictRow& row = GetParam();
  EXPECT_EQ(DecodeHere(row.jpeg).usable, row.usableHere);
  for (const TJPEGScale scale :
       {TJPEGScale::jsFullSize, TJPEGScale::jsHalf, TJPEGScale::jsQuarter, TJPEGScale::jsEighth}) {
    // The scale's value serves as a power of two, so the 16-pixel side becomes 16, 8, 4 and 2.
    const int shift = int(scale);
    TJPEGImage picture;
    // Loading must succeed even for the refused files; their error is expected from Image().
    ASSERT_NO_THROW(picture.LoadFromBytes(row.jpeg));
    picture.SetScale(scale);
    std::string error;
    QImage image;
    try {
      image = picture.Image();
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (row.error.empty()) {
      ASSERT_EQ(error, "") << "at 1/" << (1 << shift);
      ASSERT_EQ(image.size(), QSize(16 >> shift, 16 >> shift));
      // Zero coefficients decode to the middle level 128 in each component, which is grey 0x80 in
      // RGB; the mask drops the alpha byte.
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, 0x808080u) << "at 1/" << (1 << shift);
    } else {
      EXPECT_NE(error.find(row.error), std::string::npos)
        << "at 1/" << (1 << shift) << ": " << error;
    }
  }
}

// In the second row the data never uses the code for symbol 16; the table alone makes the library
// refuse, as it takes DC symbols up to 15.
INSTANTIATE_TEST_SUITE_P(
  Files, EighthScaleVerdicts,
  testing::Values(
    // Three components all sampled 2 x 2: 12 blocks an MCU.
    TVerdictRow{"twelve_blocks_an_mcu", ZeroBlocksJpeg({0x22, 0x22, 0x22}, QByteArray(1, '\0')),
                false, "Sampling factors too large for interleaved scan"},
    TVerdictRow{"unused_dc_symbol_16",
                ZeroBlocksJpeg({0x22, 0x11, 0x11}, QByteArray("\x00\x10", 2)), false,
                "Bogus Huffman table definition"},
    TVerdictRow{"valid_4_2_0", ZeroBlocksJpeg({0x22, 0x11, 0x11}, QByteArray(1, '\0')), true,
                ""},
    // Ten blocks: as many as the library takes.
    TVerdictRow{"ten_blocks_an_mcu", ZeroBlocksJpeg({0x22, 0x22, 0x21}, QByteArray(1, '\0')),
                true, ""}));

}  // namespace
