/*
 * Checks the JPEG picture class in both directions, decoding bytes to pixels and encoding pixels
 * to bytes. Loading reads the header and already rejects data that is no JPEG, while the pixels
 * are decoded when Image() asks for them, so scale, format and palette can be set after loading.
 * Results are compared with a source picture, with a plain decode or with a reference encoder,
 * using tolerances where the compression loses detail. Progress is followed by a recorder that can
 * also cancel, which separates a quiet cancel from an error that must reach the caller.
 */
#include "imaging/jpeg/jpeg_image.h"

#include "tests/imaging/jpeg_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSet>

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace {

using jpegfix::EncodeReference;
using jpegfix::TestPicture;

// Mean absolute difference per channel of two images of one size.
double MeanDifference(const QImage& a, const QImage& b)
{
  return jpegfix::Difference(a, b).mean;
}

// A smooth picture: quantised output should stay close to it.
QImage SmoothPicture(int width, int height)
{
  // Red rises from 0 to 255 across and green does so downwards, while blue stays at 128. Both
  // sides must be at least 2, because the steps divide by the size less one.
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 128));
  return image;
}

struct TEvent {
  TProgressStage stage;
  int percent;
  bool redraw;
  QRect rect;
};

// Records every report; optionally cancels at the first running report
// whose band reaches `cancelAtRow`.
struct TRecorder {
  std::vector<TEvent> events;
  int cancelAtRow = -1;

  TGraphicProgressEvent Event()
  {
    return [this](TGraphic&, TProgressStage stage, int percent, bool redraw, const QRect& rect,
                  const QString&) {
      // Stored before the cancel is thrown, so the report that caused the cancel is in the list.
      // Tests find it as the last but one, in front of the ending report.
      events.push_back({stage, percent, redraw, rect});
      // QRect::bottom() is the last row inside the band, so one is added to get the number of rows
      // finished. The default of -1 turns cancelling off.
      if (cancelAtRow >= 0 && stage == TProgressStage::psRunning && !rect.isEmpty() &&
          rect.bottom() + 1 >= cancelAtRow)
        throw EGraphicAbort();
    };
  }
};

// ---------------------------------------------------------------- decoding

struct TScaleRow {
  // The expected sizes are rounded up, never down: 101 by 67 at a quarter is 25.25 by 16.75 and
  // must give 26 by 17.
  const char* name;
  TJPEGScale scale;
  int width;
  int height;
};
PICROVA_PRINT_ROW_BY_NAME(TScaleRow)

class JpegDecodeScale : public testing::TestWithParam<TScaleRow> {};

TEST_P(JpegDecodeScale, DecodesAtTheScaleAndKnowsTheSizeBefore)
{
  const QImage source = TestPicture(101, 67);
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(EncodeReference(source));
  jpeg.SetScale(GetParam().scale);
  // The size is asked for before anything is decoded and must already take the scale into account.
  // The image below has to match it exactly.
  EXPECT_EQ(jpeg.Width(), GetParam().width);
  EXPECT_EQ(jpeg.Height(), GetParam().height);
  const QImage image = jpeg.Image();
  EXPECT_EQ(image.format(), QImage::Format_RGB888);
  EXPECT_EQ(image.size(), QSize(GetParam().width, GetParam().height));
  // The bound is loose because two different ways of shrinking are compared. It shows that the
  // right picture came out, not that the pixels are equal.
  EXPECT_LT(MeanDifference(image, source.scaled(image.size(), Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation)),
            30);
}

INSTANTIATE_TEST_SUITE_P(Rows, JpegDecodeScale,
                         testing::Values(TScaleRow{"full", TJPEGScale::jsFullSize, 101, 67},
                                         TScaleRow{"half", TJPEGScale::jsHalf, 51, 34},
                                         TScaleRow{"quarter", TJPEGScale::jsQuarter, 26, 17},
                                         TScaleRow{"eighth", TJPEGScale::jsEighth, 13, 9}));

TEST(JpegDecode, FullSizeColoursAreTheSource)
{
  const QImage source = SmoothPicture(64, 48);
  TJPEGImageEx jpeg;
  jpeg.LoadFromBytes(EncodeReference(source, 95, 0));
  EXPECT_LT(MeanDifference(jpeg.Image(), source), 2.0);
  EXPECT_FALSE(jpeg.IsCMYK());
  EXPECT_EQ(jpeg.Bitmap().PixelFormat(), TPixelFormat::pf24bit);
}

struct TEightBitRow {
  const char* name;
  TJPEGPerformance performance;
  bool grayscale;
  double tolerance;  // ordered dither over a colour cube is coarser
};
PICROVA_PRINT_ROW_BY_NAME(TEightBitRow)

class JpegDecodeEightBit : public testing::TestWithParam<TEightBitRow> {};

TEST_P(JpegDecodeEightBit, QuantisesToAtMost236Colours)
{
  // A picture with gradual colour changes has far more than 236 colours, so the limit is really
  // put to the test.
  const QImage source = SmoothPicture(80, 60);
  TJPEGImageEx jpeg;
  jpeg.LoadFromBytes(EncodeReference(source, 95, 0));
  jpeg.SetPixelFormat(TJPEGPixelFormat::jf8Bit);
  jpeg.SetPerformance(GetParam().performance);
  jpeg.SetGrayscale(GetParam().grayscale);
  const QImage image = jpeg.Image();
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  QSet<int> used;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      used.insert(image.pixelIndex(x, y));
  EXPECT_LE(used.size(), 236);
  // The lower bound catches a palette that has collapsed to a few colours, which the upper bound
  // alone would let through.
  EXPECT_GT(used.size(), 8);
  for (const int index : used) {
    // Only entries that a pixel uses are checked, so unused places in the colour table do not
    // matter.
    const QRgb c = image.color(index);
    if (GetParam().grayscale) {
      EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << index;
    }
  }
  QImage expected = source;
  if (GetParam().grayscale) {
    // The luminance JPEG itself uses.
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x) {
        const QRgb c = source.pixel(x, y);
        // Adding 0.5 rounds to the nearest number: the top left pixel (0, 0, 128) gives 14.592 and
        // so a grey of 15.
        const int grey = int(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c) + 0.5);
        expected.setPixel(x, y, qRgb(grey, grey, grey));
      }
  }
  EXPECT_LT(MeanDifference(image, expected), GetParam().tolerance);
  EXPECT_EQ(jpeg.Bitmap().PixelFormat(), TPixelFormat::pf8bit);
}

INSTANTIATE_TEST_SUITE_P(
  Rows, JpegDecodeEightBit,
  testing::Values(TEightBitRow{"best_quality", TJPEGPerformance::jpBestQuality, false, 8.0},
                  TEightBitRow{"best_speed", TJPEGPerformance::jpBestSpeed, false, 25.0},
                  TEightBitRow{"grayscale", TJPEGPerformance::jpBestQuality, true, 2.0},
                  TEightBitRow{"grayscale_speed", TJPEGPerformance::jpBestSpeed, true, 2.0}));

TEST(JpegDecode, EightBitIntoAGivenPalette)
{
  QList<QRgb> palette;
  // Sixteen colours in steps of 85, from 0 to 255 in red and green. Blue is 128 as in the picture,
  // so its corners match palette entries exactly.
  for (int r = 0; r < 4; ++r)
    for (int g = 0; g < 4; ++g)
      palette.append(qRgb(r * 85, g * 85, 128));
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(EncodeReference(SmoothPicture(64, 64), 95, 0));
  jpeg.SetPixelFormat(TJPEGPixelFormat::jf8Bit);
  jpeg.SetPalette(palette);
  const QImage image = jpeg.Image();
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  // The colour table may be longer than the given palette. Its first sixteen entries must be the
  // palette in order, and the loop below checks that no pixel uses a later one.
  EXPECT_EQ(image.colorTable().mid(0, 16), palette);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_LT(image.pixelIndex(x, y), 16);
  // The top left is dark red-green 0, the bottom right bright in both.
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 128));
  EXPECT_EQ(image.pixel(63, 63), qRgb(255, 255, 128));
}

TEST(JpegDecode, GrayscaleFileToTwentyFourBits)
{
  TJPEGImage source;
  // Set before compressing so that the file itself has a single channel. The second picture does
  // not ask for grey and must still give 24 bits with three equal channels.
  source.SetGrayscale(true);
  source.Assign(SmoothPicture(32, 32));
  source.Compress();
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(source.Data());
  EXPECT_TRUE(jpeg.GrayscaleData());
  const QImage image = jpeg.Image();
  EXPECT_EQ(image.format(), QImage::Format_RGB888);
  const QRgb c = image.pixel(20, 10);
  EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
}

TEST(JpegDecode, CmykFileShowsItsColours)
{
  // Stored inverted: C 255, M 128, Y 0, K 200 -> red 200, green 100, blue 0.
  const std::uint8_t stored[4] = {255, 128, 0, 200};
  TJPEGImageEx jpeg;
  jpeg.LoadFromBytes(jpegfix::EncodeCmyk(16, 16, stored));
  const QImage image = jpeg.Image();
  EXPECT_TRUE(jpeg.IsCMYK());
  ASSERT_EQ(image.format(), QImage::Format_RGB32);
  const QRgb c = image.pixel(8, 8);
  EXPECT_NEAR(qRed(c), 200, 3);
  EXPECT_NEAR(qGreen(c), 100, 3);
  EXPECT_NEAR(qBlue(c), 0, 3);
  EXPECT_EQ(qAlpha(c), 255);
  EXPECT_EQ(jpeg.Bitmap().PixelFormat(), TPixelFormat::pf32bit);

  // Without conversion the stored bytes stay as they are.
  jpeg.Decompress(false);
  EXPECT_TRUE(jpeg.IsCMYK());
  // Four bytes per pixel, so pixel 8 of the row starts at byte 32. Its bytes must come in the
  // stored order C, M, Y, K.
  const uchar* p = jpeg.Image().constScanLine(8) + 8 * 4;
  EXPECT_NEAR(p[0], 255, 3);
  EXPECT_NEAR(p[1], 128, 3);
  EXPECT_NEAR(p[2], 0, 3);
  EXPECT_NEAR(p[3], 200, 3);
}

TEST(JpegDecode, ThirtyTwoBitsAloneIsNotCmyk)
{
  TJPEGImageEx jpeg;
  // A CMYK picture decodes to 32 bits too, so the depth alone must not be taken as the sign of
  // one.
  jpeg.Assign(QImage(8, 8, QImage::Format_RGB32));
  EXPECT_FALSE(jpeg.IsCMYK());
}

struct TPassRow {
  const char* name;
  TJPEGPixelFormat format;
  TJPEGPerformance performance;
  bool grayscale;
};
PICROVA_PRINT_ROW_BY_NAME(TPassRow)

class JpegDecodePasses : public testing::TestWithParam<TPassRow> {};

TEST_P(JpegDecodePasses, ProgressiveDisplayShowsEachPassAndEndsWithTheFullImage)
{
  const QByteArray bytes = EncodeReference(TestPicture(96, 64), 90, 2, true);
  // The settings are made before loading here, the other way round from the tests above, and must
  // hold for the bytes loaded later.
  const auto configure = [&](TJPEGImage& jpeg) {
    jpeg.SetPixelFormat(GetParam().format);
    jpeg.SetPerformance(GetParam().performance);
    jpeg.SetGrayscale(GetParam().grayscale);
    jpeg.LoadFromBytes(bytes);
  };
  TJPEGImage plain;
  configure(plain);
  const QImage expected = plain.Image();

  for (const bool display : {false, true}) {
    SCOPED_TRACE(display ? "progressive display" : "one pass");
    TRecorder recorder;
    TJPEGImage jpeg;
    // An interval of zero removes the time limit between reports. Otherwise a picture this small
    // could be done before a single band is reported.
    jpeg.SetProgressInterval(0);
    jpeg.OnProgress = recorder.Event();
    jpeg.SetProgressiveDisplay(display);
    configure(jpeg);
    // The last pass has the requested settings: the same picture, the same
    // colour table.
    EXPECT_EQ(jpeg.Image(), expected);
    int passStarts = 0;
    for (const TEvent& e : recorder.events)
      if (e.stage == TProgressStage::psRunning && !e.rect.isEmpty() && e.rect.top() == 0)
        ++passStarts;
    if (display)
      EXPECT_GE(passStarts, 4);  // the simple progression has ten scans
    else
      EXPECT_EQ(passStarts, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Rows, JpegDecodePasses,
  testing::Values(
    TPassRow{"rgb", TJPEGPixelFormat::jf24Bit, TJPEGPerformance::jpBestQuality, false},
    TPassRow{"eight_bit_two_pass", TJPEGPixelFormat::jf8Bit, TJPEGPerformance::jpBestQuality,
             false},
    TPassRow{"eight_bit_fast", TJPEGPixelFormat::jf8Bit, TJPEGPerformance::jpBestSpeed, false},
    TPassRow{"grayscale", TJPEGPixelFormat::jf24Bit, TJPEGPerformance::jpBestQuality, true}));

TEST(JpegDecode, ReportsStartRunningBandsAndEnd)
{
  TRecorder recorder;
  TJPEGImage jpeg;
  jpeg.SetProgressInterval(0);
  jpeg.OnProgress = recorder.Event();
  // A tall picture gives many bands, enough to check their order.
  jpeg.LoadFromBytes(EncodeReference(TestPicture(64, 400)));
  ASSERT_FALSE(jpeg.Image().isNull());
  ASSERT_GE(recorder.events.size(), 4u);
  EXPECT_EQ(recorder.events.front().stage, TProgressStage::psStarting);
  EXPECT_EQ(recorder.events.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(recorder.events.back().percent, 100);
  int last = -1;
  int nextRow = 0;
  // Leaves out the first and last report, which are the start and the end. Writing i + 1 < size
  // avoids subtracting from an unsigned number.
  for (std::size_t i = 1; i + 1 < recorder.events.size(); ++i) {
    const TEvent& e = recorder.events[i];
    EXPECT_EQ(e.stage, TProgressStage::psRunning);
    // Starting from -1, the percentage must rise with each running report, so two reports with the
    // same number fail too.
    EXPECT_GT(e.percent, last);
    last = e.percent;
    // Bands follow each other down the image.
    if (!e.rect.isEmpty()) {
      EXPECT_EQ(e.rect.top(), nextRow);
      EXPECT_EQ(e.rect.width(), 64);
      // A redraw is asked for only when the band has more than three rows; thinner bands are
      // reported without one.
      EXPECT_EQ(e.redraw, e.rect.height() > 3);
      nextRow = e.rect.bottom() + 1;
    }
  }
  // The last rows need not have a running report of their own, so this only demands that the bands
  // reached past the middle.
  EXPECT_GT(nextRow, 200);
}

TEST(JpegDecode, ReportsNoMoreOftenThanTheInterval)
{
  TRecorder recorder;
  TJPEGImage jpeg;
  jpeg.OnProgress = recorder.Event();  // 500 ms: a small image is done first
  jpeg.LoadFromBytes(EncodeReference(TestPicture(64, 64)));
  ASSERT_FALSE(jpeg.Image().isNull());
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[0].stage, TProgressStage::psStarting);
  EXPECT_EQ(recorder.events[1].stage, TProgressStage::psEnding);
}

TEST(JpegDecode, ACancelKeepsTheRowsDecoded)
{
  const QByteArray bytes = EncodeReference(TestPicture(64, 400));
  TJPEGImage full;
  full.LoadFromBytes(bytes);
  // The complete decode of the same bytes is the measure for the rows that the cancelled one has
  // to keep.
  const QImage expected = full.Image();

  TRecorder recorder;
  recorder.cancelAtRow = 150;
  TJPEGImage jpeg;
  jpeg.SetProgressInterval(0);
  jpeg.OnProgress = recorder.Event();
  jpeg.LoadFromBytes(bytes);
  const QImage image = jpeg.Image();  // quietly: no exception
  ASSERT_EQ(image.size(), expected.size());
  ASSERT_GE(recorder.events.size(), 2u);
  // The last report is the end, so the one before it is where the recorder threw. Its band tells
  // how many rows were finished.
  const TEvent& cancelAt = recorder.events[recorder.events.size() - 2];
  const int rows = cancelAt.rect.bottom() + 1;
  EXPECT_GE(rows, 150);
  EXPECT_LT(rows, 400);
  EXPECT_EQ(image.copy(0, 0, 64, rows), expected.copy(0, 0, 64, rows));
  // Rows that were not reached must be black, so the picture may not show leftover memory. One
  // column is enough to see this.
  for (int y = rows; y < 400; ++y)
    ASSERT_EQ(image.pixel(10, y), qRgb(0, 0, 0)) << y;
  EXPECT_EQ(recorder.events.back().stage, TProgressStage::psEnding);
  // A cancelled decode still sends its ending report, but with 0 percent instead of 100. A
  // listener can tell the two apart by that.
  EXPECT_EQ(recorder.events.back().percent, 0);
}

TEST(JpegDecode, ACancelKeepsConvertedCmykRows)
{
  const std::uint8_t stored[4] = {255, 128, 0, 200};
  TRecorder recorder;
  recorder.cancelAtRow = 100;
  TJPEGImageEx jpeg;
  jpeg.SetProgressInterval(0);
  jpeg.OnProgress = recorder.Event();
  jpeg.LoadFromBytes(jpegfix::EncodeCmyk(16, 400, stored));
  const QImage image = jpeg.Image();
  ASSERT_FALSE(image.isNull());
  const TEvent& cancelAt = recorder.events[recorder.events.size() - 2];
  // The rows finished before the cancel must already be converted from CMYK. Raw bytes would not
  // give the red of 200 that 255 * 200 / 255 yields.
  const int rows = cancelAt.rect.bottom() + 1;
  for (int y = 0; y < rows; ++y)
    ASSERT_NEAR(qRed(image.pixel(3, y)), 200, 3) << y;
}

TEST(JpegDecode, AListenerErrorReachesTheCaller)
{
  TJPEGImage jpeg;
  jpeg.SetProgressInterval(0);
  jpeg.OnProgress = [](TGraphic&, TProgressStage stage, int, bool, const QRect&, const QString&) {
    if (stage == TProgressStage::psRunning)
      throw std::runtime_error("listener");
  };
  jpeg.LoadFromBytes(EncodeReference(TestPicture(64, 400)));
  // Only the abort exception is taken as a cancel and swallowed. Any other error from a listener
  // has to come out of Image() unchanged.
  EXPECT_THROW(jpeg.Image(), std::runtime_error);
}

TEST(JpegDecode, DataThatIsNotAJpegGivesTheLibrarysNumberedMessage)
{
  TJPEGImage jpeg;
  try {
    jpeg.LoadFromBytes("no JPEG at all");
    FAIL() << "loaded";
  } catch (const EJPEGError& error) {
    // The code must be the library's own number for a missing start marker. The bytes in the
    // message are the first two letters of the text, n = 0x6e and o = 0x6f.
    EXPECT_EQ(error.Code(), JERR_NO_SOI);
    EXPECT_EQ(error.Message(),
              QString("JPEG error #%1: Not a JPEG file: starts with 0x6e 0x6f").arg(JERR_NO_SOI));
  }
  // The failed load must leave the picture empty, not half loaded.
  EXPECT_TRUE(jpeg.Empty());
}

TEST(JpegDecode, EmptyDataIsAnError)
{
  TJPEGImage jpeg;
  EXPECT_THROW(jpeg.LoadFromBytes(QByteArray()), EJPEGError);
}

TEST(JpegDecode, ATruncatedFileStillDecodes)
{
  const QByteArray bytes = EncodeReference(TestPicture(64, 64));
  TJPEGImage jpeg;
  // The header lies in the first half, so the full size is known. What the missing part looks like
  // is left open; only the size is checked.
  jpeg.LoadFromBytes(bytes.left(bytes.size() / 2));
  EXPECT_EQ(jpeg.Image().size(), QSize(64, 64));
}

TEST(JpegDecode, AnOversizedHeaderIsRefusedBeforeAllocating)
{
  QByteArray bytes = EncodeReference(TestPicture(16, 16));
  // Patch the frame header to claim 60000 x 60000 pixels.
  const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(sof, 0);
  // After the two marker bytes come two of length and one of precision, so the height is at +5 and
  // +6 and the width at +7 and +8. 0xEA60 is 60000.
  bytes[sof + 5] = char(0xEA);
  bytes[sof + 6] = char(0x60);
  bytes[sof + 7] = char(0xEA);
  bytes[sof + 8] = char(0x60);
  TJPEGImage jpeg;
  // Loading still succeeds, because the header is well formed and gives the width. Only the
  // request for pixels is refused: at three bytes each they would need 10.8 GB.
  jpeg.LoadFromBytes(bytes);
  EXPECT_EQ(jpeg.Width(), 60000);
  EXPECT_THROW(jpeg.Image(), EImageSizeError);
}

// ---------------------------------------------------------------- encoding

TEST(JpegEncode, QualityTradesSizeForFidelity)
{
  const QImage source = SmoothPicture(96, 64);
  QByteArray bytes[2];
  double error[2];
  const int qualities[2] = {20, 95};
  for (int i = 0; i < 2; ++i) {
    TJPEGImage jpeg;
    // Index 0 is the low quality and index 1 the high one. The low one must give fewer bytes and
    // the larger error.
    jpeg.SetCompressionQuality(qualities[i]);
    jpeg.Assign(source);
    jpeg.Compress();
    bytes[i] = jpeg.Data();
    TJPEGImage back;
    back.LoadFromBytes(bytes[i]);
    EXPECT_EQ(back.Image().size(), source.size());
    error[i] = MeanDifference(back.Image(), source);
  }
  EXPECT_LT(bytes[0].size(), bytes[1].size());
  EXPECT_LT(error[1], error[0]);
  EXPECT_LT(error[1], 4.0);
}

TEST(JpegEncode, GrayscaleAndProgressiveOutput)
{
  TJPEGImage jpeg;
  jpeg.SetGrayscale(true);
  jpeg.SetProgressiveEncoding(true);
  jpeg.Assign(TestPicture(40, 30));
  jpeg.Compress();
  const TJpegHeader header = ReadJpegHeader(jpeg.Data());
  EXPECT_EQ(header.components, 1);
  EXPECT_TRUE(header.progressive);
  EXPECT_TRUE(jpeg.GrayscaleData());

  // The same picture without the two settings gives three channels and no progression, which shows
  // that the results above come from the settings.
  TJPEGImage baseline;
  baseline.Assign(TestPicture(40, 30));
  baseline.Compress();
  const TJpegHeader colour = ReadJpegHeader(baseline.Data());
  EXPECT_EQ(colour.components, 3);
  EXPECT_FALSE(colour.progressive);
  EXPECT_EQ(jpegfix::MarkerList(baseline.Data()), std::vector<std::uint8_t>{0xE0});
}

struct TInputRow {
  const char* name;
  QImage::Format format;
};
PICROVA_PRINT_ROW_BY_NAME(TInputRow)

class JpegEncodeInput : public testing::TestWithParam<TInputRow> {};

TEST_P(JpegEncodeInput, KeepsTheChannelsInPlace)
{
  QImage rgb(48, 32, QImage::Format_RGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x)
      rgb.setPixel(x, y, x < 16 ? qRgb(230, 20, 20) : x < 32 ? qRgb(20, 230, 20) : qRgb(20, 20, 230));
  const QImage source = rgb.convertToFormat(GetParam().format);
  TJPEGImage jpeg;
  jpeg.SetCompressionQuality(95);
  jpeg.Assign(source);
  QBuffer out;
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  jpeg.SaveToStream(out);  // compresses on demand
  TJPEGImage back;
  back.LoadFromBytes(out.data());
  const QImage image = back.Image();
  // The points are in the middle of their stripes, away from the edges, where compression mixes
  // neighbouring colours.
  for (const auto& [x, expected] : {std::pair{8, qRgb(230, 20, 20)}, {24, qRgb(20, 230, 20)},
                                    {40, qRgb(20, 20, 230)}}) {
    const QRgb c = image.pixel(x, 16);
    EXPECT_NEAR(qRed(c), qRed(expected), 12) << x;
    EXPECT_NEAR(qGreen(c), qGreen(expected), 12) << x;
    EXPECT_NEAR(qBlue(c), qBlue(expected), 12) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, JpegEncodeInput,
                         testing::Values(TInputRow{"rgb888", QImage::Format_RGB888},
                                         TInputRow{"rgb32", QImage::Format_RGB32},
                                         TInputRow{"argb32", QImage::Format_ARGB32},
                                         TInputRow{"indexed8", QImage::Format_Indexed8}));

TEST(JpegEncode, NothingToEncodeProducesNothing)
{
  TJPEGImage jpeg;
  jpeg.Assign(QImage());
  // Compressing an empty picture does nothing and does not throw. Saving it does throw, since
  // there would be no valid file to write.
  jpeg.Compress();
  EXPECT_TRUE(jpeg.Data().isEmpty());
  QBuffer out;
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  EXPECT_THROW(jpeg.SaveToStream(out), EInvalidGraphic);
}

TEST(JpegEncode, ReportsStartAndEnd)
{
  TRecorder recorder;
  TJPEGImage jpeg;
  jpeg.OnProgress = recorder.Event();
  jpeg.Assign(TestPicture(32, 32));
  jpeg.Compress();
  // The interval is left at its default, so running reports in between may or may not come. Only
  // the first and the last are fixed.
  ASSERT_GE(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events.front().stage, TProgressStage::psStarting);
  EXPECT_EQ(recorder.events.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(recorder.events.back().percent, 100);
}

TEST(JpegEncode, ALargeImageGrowsTheBufferIntact)
{
  // Noise compresses badly: many times the first buffer.
  const QImage source = TestPicture(1024, 768);
  TJPEGImage jpeg;
  jpeg.SetCompressionQuality(100);
  jpeg.Assign(source);
  jpeg.Compress();
  EXPECT_GT(jpeg.Data().size(), 4 * 65536);
  // The end marker FF D9 has to be the last thing in the data, which shows that the final part was
  // not lost when the buffer grew.
  EXPECT_EQ(QByteArray(jpeg.Data().right(2)), QByteArray("\xFF\xD9", 2));
  TJPEGImage back;
  back.LoadFromBytes(jpeg.Data());
  TJPEGImage reference;
  reference.LoadFromBytes(EncodeReference(source, 100, 2, false, true));
  // Compared with another encoder at the same quality, not with the source, because noise loses
  // detail in any case. Both should lose nearly the same.
  EXPECT_LT(MeanDifference(back.Image(), reference.Image()), 0.5);
}

TEST(JpegImage, ChangingADecodingSettingDecodesAgain)
{
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(EncodeReference(TestPicture(64, 64)));
  EXPECT_EQ(jpeg.Image().width(), 64);
  jpeg.SetScale(TJPEGScale::jsHalf);
  // Changing the scale must drop the decoded pixels at once, so that the next Image() decodes at
  // the new size and does not return the old 64 pixels.
  EXPECT_FALSE(jpeg.HasDecodedImage());
  EXPECT_EQ(jpeg.Image().width(), 32);
  // Pixels without compressed bytes are never dropped.
  TJPEGImage pixels;
  pixels.Assign(TestPicture(10, 10));
  pixels.SetScale(TJPEGScale::jsHalf);
  // An assigned picture has no bytes to decode again. The scale is therefore not applied, and the
  // width stays 10 instead of becoming 5.
  EXPECT_EQ(pixels.Image().width(), 10);
}

TEST(JpegImage, LoadsFromAStreamAtItsPosition)
{
  QByteArray bytes = "xyz" + EncodeReference(TestPicture(20, 10));
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  // The three letters in front stand for other data in the stream. Loading must begin at the
  // current position, and the stored bytes must not include them.
  buffer.seek(3);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(buffer);
  EXPECT_EQ(jpeg.Width(), 20);
  EXPECT_EQ(jpeg.Data(), bytes.mid(3));
}

}  // namespace

namespace {

TEST(JpegDecode, ALargeBitmapOutlivesThePictureAndDetachesOnWrite)
{
  // Over 4 MB of pixels: the bitmap lives in memory of its own.
  const QImage source = SmoothPicture(1600, 1000);
  QImage kept;
  {
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(EncodeReference(source, 95, 0));
    // The copy leaves the block while the picture is destroyed, so the pixels must stay alive for
    // as long as an image refers to them.
    kept = jpeg.Image();
  }
  EXPECT_LT(MeanDifference(kept, source), 2.0);
  QImage copy = kept;
  // Both images share the pixels until this write, which has to give the copy its own. The
  // original keeps its value, and the copy survives when the original is released below.
  copy.setPixel(5, 5, qRgb(1, 2, 3));
  EXPECT_NE(kept.pixel(5, 5), qRgb(1, 2, 3));
  kept = QImage();
  EXPECT_EQ(copy.pixel(5, 5), qRgb(1, 2, 3));
}

}  // namespace
