/*
 * The first half turns raw scan data into images, without a scanner: tables of parameters and
 * bytes go to AssembleSaneFrame, which returns a QImage or raises ESaneError. The second half runs
 * TSaneScanner on the test backend of SANE, whose options each test sets through a
 * TSaneTestConfig. The config is declared before the scanner, so it is in place when the scanner
 * starts and outlives it. Acquire reports progress through a callback, which the tests use to
 * check byte counts and to time a cancel.
 */
#include "platform/sane_scanner.h"

#include "tests/support/fresh_process.h"
#include "tests/support/loaded_libraries.h"
#include "tests/support/sane_test_config.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

namespace {

// ---- the frame assembly

TSaneParameters Params(int format, int depth, int width, int lines, int bytesPerLine)
{
  TSaneParameters p;
  p.Format = format;
  p.Depth = depth;
  p.PixelsPerLine = width;
  p.Lines = lines;
  p.BytesPerLine = bytesPerLine;
  return p;
}

// Takes int so that rows can give bytes from 0 to 255; the cast keeps the low eight bits, also
// where char is signed.
QByteArray Bytes(std::initializer_list<int> values)
{
  QByteArray bytes;
  for (int v : values)
    bytes.append(char(v));
  return bytes;
}

struct FrameRow {
  const char* name;
  TSaneParameters params;
  QByteArray data;
  QImage::Format format;
  int width;
  int height;
  // May be left empty; then only the format and the size are checked.
  std::vector<QRgb> pixels;  // row by row
};
PICROVA_PRINT_ROW_BY_NAME(FrameRow)

class SaneFrameTest : public ::testing::TestWithParam<FrameRow> {};

TEST_P(SaneFrameTest, AssemblesTheImage)
{
  const FrameRow& row = GetParam();
  const QImage image = AssembleSaneFrame(row.params, row.data);
  EXPECT_EQ(image.format(), row.format);
  // The size has to be right before pixels are read: it keeps the coordinates below inside the
  // image.
  ASSERT_EQ(image.width(), row.width);
  ASSERT_EQ(image.height(), row.height);
  // The index runs along the rows: with a width of 3, pixel 4 is x = 1, y = 1.
  for (int i = 0; i < int(row.pixels.size()); ++i)
    EXPECT_EQ(image.pixel(i % row.width, i / row.width), row.pixels[i]) << "pixel " << i;
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// In the first row, A0 7F is 10100000 01111111 in bits. The first ten are 1010000001, so pixels 0,
// 2 and 9 are black and the last six bits are dropped. With unknown lines, 6 bytes at 2 a line
// make 3 lines; the short page has 3 bytes, which is one line and a rest.
const FrameRow kFrameRows[] = {
  // A set bit is black; the unused bits of the last byte are ignored.
  {"OneBitSetBitsAreBlack", Params(sffGray, 1, 10, 1, 2), Bytes({0xA0, 0x7F}),
   QImage::Format_Mono, 10, 1,
   {kBlack, kWhite, kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kBlack}},
  {"EightBitGrey", Params(sffGray, 8, 3, 2, 3), Bytes({0, 128, 255, 10, 20, 30}),
   QImage::Format_Indexed8, 3, 2,
   {kBlack, qRgb(128, 128, 128), kWhite, qRgb(10, 10, 10), qRgb(20, 20, 20), qRgb(30, 30, 30)}},
  // Host byte order (little endian here): the high byte counts.
  {"SixteenBitGreyKeepsTheHighByte", Params(sffGray, 16, 2, 1, 4), Bytes({0xFF, 0x12, 0x00, 0xAB}),
   QImage::Format_Indexed8, 2, 1, {qRgb(0x12, 0x12, 0x12), qRgb(0xAB, 0xAB, 0xAB)}},
  {"EightBitColour", Params(sffRGB, 8, 2, 1, 6), Bytes({255, 0, 0, 1, 2, 3}),
   QImage::Format_RGB888, 2, 1, {qRgb(255, 0, 0), qRgb(1, 2, 3)}},
  {"SixteenBitColour", Params(sffRGB, 16, 1, 1, 6), Bytes({0, 0x40, 0, 0x80, 0xFF, 0xC0}),
   QImage::Format_RGB888, 1, 1, {qRgb(0x40, 0x80, 0xC0)}},
  // Padding at each line's end is skipped.
  {"PaddedLines", Params(sffGray, 8, 2, 2, 4), Bytes({1, 2, 99, 99, 3, 4, 99, 99}),
   QImage::Format_Indexed8, 2, 2, {qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3), qRgb(4, 4, 4)}},
  // A hand scanner tells its lines only by the data it sends.
  {"UnknownLinesFromTheData", Params(sffGray, 8, 2, -1, 2), Bytes({5, 6, 7, 8, 9, 10}),
   QImage::Format_Indexed8, 2, 3, {}},
  // A page that ended early keeps its complete lines; a partial line is dropped.
  {"ShortPageKeepsCompleteLines", Params(sffGray, 8, 2, 5, 2), Bytes({5, 6, 7}),
   QImage::Format_Indexed8, 2, 1, {qRgb(5, 5, 5), qRgb(6, 6, 6)}},
  {"ExtraDataIgnored", Params(sffGray, 8, 1, 1, 1), Bytes({5, 6, 7}), QImage::Format_Indexed8,
   1, 1, {qRgb(5, 5, 5)}},
};
INSTANTIATE_TEST_SUITE_P(Rows, SaneFrameTest, ::testing::ValuesIn(kFrameRows));

struct BadFrameRow {
  const char* name;
  TSaneParameters params;
  QByteArray data;
};
PICROVA_PRINT_ROW_BY_NAME(BadFrameRow)

class SaneBadFrameTest : public ::testing::TestWithParam<BadFrameRow> {};

// The error has to be raised before an image is made from sizes that don't fit the data.
TEST_P(SaneBadFrameTest, IsRefused)
{
  const BadFrameRow& row = GetParam();
  EXPECT_THROW(AssembleSaneFrame(row.params, row.data), ESaneError);
}

// Most rows miss a limit narrowly. Four RGB pixels need 12 bytes a line, and the row gives 11. A
// width of 65536 is one above the bound. 65535 x 65535 pixels are far above 2^28, though width and
// line length are fine by themselves: 65535 bits fill 8192 bytes. The last row has 3 of the 4
// bytes of its first line.
const BadFrameRow kBadFrameRows[] = {
  {"SeparateRedPass", Params(sffRed, 8, 2, 1, 2), QByteArray(2, 0)},
  {"UnknownFormat", Params(7, 8, 2, 1, 2), QByteArray(2, 0)},
  {"GreyDepthTwo", Params(sffGray, 2, 4, 1, 1), QByteArray(1, 0)},
  {"ColourDepthOne", Params(sffRGB, 1, 8, 1, 3), QByteArray(3, 0)},
  {"LineTooShortForItsWidth", Params(sffRGB, 8, 4, 1, 11), QByteArray(11, 0)},
  {"LineFarLongerThanItsWidth", Params(sffGray, 8, 4, 1, 4 + 65537), QByteArray(65541, 0)},
  {"NoWidth", Params(sffGray, 8, 0, 1, 0), QByteArray()},
  {"NegativeLines", Params(sffGray, 8, 1, -2, 1), QByteArray(1, 0)},
  {"WiderThanTheBound", Params(sffGray, 8, 65536, 1, 65536), QByteArray(65536, 0)},
  {"MorePixelsThanTheBound", Params(sffGray, 1, 65535, 65535, 8192), QByteArray()},
  {"NoCompleteLine", Params(sffGray, 8, 4, 2, 4), QByteArray(3, 0)},
};
INSTANTIATE_TEST_SUITE_P(Rows, SaneBadFrameTest, ::testing::ValuesIn(kBadFrameRows));

TEST(SaneFrame, ByteLimitFollowsTheLinesOrTheImageBound)
{
  // The bytes per line count with their padding, 104 for 100 pixels, as the device sends them too.
  EXPECT_EQ(SaneFrameByteLimit(Params(sffGray, 8, 100, 50, 104)), 104 * 50);
  // Unknown lines: as many as 2^28 pixels allow, at most 65,535.
  EXPECT_EQ(SaneFrameByteLimit(Params(sffGray, 8, 100, -1, 100)), 100 * 65535);
  // Here the pixel bound is the lower one: 2^28 / 60000 gives 4473 whole lines, which at 180000
  // bytes each makes 805,140,000.
  EXPECT_EQ(SaneFrameByteLimit(Params(sffRGB, 8, 60000, -1, 180000)),
            std::int64_t(180000) * ((std::int64_t(1) << 28) / 60000));
}

// ---- the scanner on SANE's test backend

// In a process of its own, which has made no scanner before.
TEST(SaneLoading, TheLibraryIsOpenedByTheFirstScannerNotByTheStart)
{
  // Where the answer is true, there is nothing left to do here; the checks below run only where it
  // is false.
  if (testenv::RanInFreshProcess())
    return;
  // This has to stand before the scanner is made, as making it loads the library.
  EXPECT_FALSE(LibraryIsLoaded("libsane.so"));
  TSaneTestConfig config({QStringLiteral("number_of_devices 1")});
  TSaneScanner scanner;
  ASSERT_TRUE(scanner.Loaded());
  EXPECT_TRUE(LibraryIsLoaded("libsane.so"));
  EXPECT_EQ(scanner.Devices().size(), 1);
}

TEST(SaneScanner, NoBackendListsNoDevice)
{
  TSaneTestConfig config({}, false);
  TSaneScanner scanner;
  // Having no backend is not an error: the library loads and the list is empty.
  ASSERT_TRUE(scanner.Loaded());
  EXPECT_TRUE(scanner.Devices().isEmpty());
}

TEST(SaneScanner, OneDeviceByVendorAndModel)
{
  TSaneTestConfig config({QStringLiteral("number_of_devices 1")});
  TSaneScanner scanner;
  const QList<TSaneDevice> devices = scanner.Devices();
  ASSERT_EQ(devices.size(), 1);
  // This is the name that Acquire takes; the caption is made of vendor and model.
  EXPECT_EQ(devices[0].Name, "test:0");
  EXPECT_EQ(SaneDeviceCaption(devices[0]), "Noname frontend-tester");
}

TEST(SaneScanner, ScansAGreyPageWithItsResolution)
{
  TSaneTestConfig config;
  TSaneScanner scanner;
  std::int64_t lastReceived = 0;
  std::int64_t lastExpected = 0;
  const TSanePage page =
    scanner.Acquire(QStringLiteral("test:0"), [&](std::int64_t r, std::int64_t e) {
      lastReceived = r;
      lastExpected = e;
    });
  const QImage& image = page.Image;
  ASSERT_FALSE(image.isNull());
  // 80 x 100 mm at 50 dpi.
  EXPECT_EQ(image.size(), QSize(157, 196));
  EXPECT_EQ(image.format(), QImage::Format_Indexed8);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(156, 195), qRgb(0, 0, 0));
  EXPECT_DOUBLE_EQ(page.DotsPerInch, 50);
  // Grey at 8 bits takes one byte a pixel, so the expected bytes equal the pixels, and the last
  // report has to reach them.
  EXPECT_EQ(lastExpected, 157 * 196);
  EXPECT_EQ(lastReceived, lastExpected);
}

TEST(SaneScanner, ScansAColourPageOfUnknownLength)
{
  TSaneTestConfig config({QStringLiteral("mode Color"), QStringLiteral("hand-scanner true"),
                          QStringLiteral("test-picture \"Solid white\"")});
  TSaneScanner scanner;
  std::int64_t expected = 0;
  const QImage image =
    scanner.Acquire(QStringLiteral("test:0"), [&](std::int64_t, std::int64_t e) { expected = e; })
      .Image;
  // A hand scanner doesn't know its length beforehand, so the progress reports -1 for the total.
  EXPECT_EQ(expected, -1);
  EXPECT_EQ(image.format(), QImage::Format_RGB888);
  ASSERT_GT(image.height(), 0);
  // The last pixel is checked because a wrong line count would show at the end of the image.
  EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), qRgb(255, 255, 255));
}

TEST(SaneScanner, CancelFromAnotherThreadEndsTheScan)
{
  // A slow page: about 1.1 MB at 300 dpi, sent 64 KiB every 200 ms.
  TSaneTestConfig config({QStringLiteral("resolution 300"), QStringLiteral("read-delay true"),
                          QStringLiteral("read-delay-duration 200000")});
  TSaneScanner scanner;
  // Set by the progress callback and read by the other thread, hence atomic. The cancel so comes
  // after the first data, in the middle of the scan and not before it.
  std::atomic<bool> started{false};
  std::thread canceller([&] {
    while (!started)
      QThread::msleep(1);
    scanner.Cancel();
  });
  std::int64_t received = 0;
  EXPECT_THROW(scanner.Acquire(QStringLiteral("test:0"),
                               [&](std::int64_t r, std::int64_t) {
                                 received = r;
                                 started = true;
                               }),
               ESaneCancelled);
  // A thread must be joined before its object is destroyed, or the program is terminated.
  canceller.join();
  EXPECT_GT(received, 0);
  // 945 x 1181 pixels are 80 x 100 mm at 300 dpi, or 1,116,045 bytes in grey. Fewer bytes show
  // that the scan did not run to its end.
  EXPECT_LT(received, 945 * 1181);
  // A cancel counts until it is cleared; then the device scans again.
  EXPECT_THROW(scanner.Acquire(QStringLiteral("test:1")), ESaneCancelled);
  scanner.ResetCancel();
}

TEST(SaneScanner, AnUnknownDeviceIsAClearError)
{
  TSaneTestConfig config;
  TSaneScanner scanner;
  // Caught by hand and not with EXPECT_THROW, as the message matters: it has to name the device
  // that was asked for.
  try {
    scanner.Acquire(QStringLiteral("test:9"));
    ADD_FAILURE() << "no error";
  } catch (const ESaneError& e) {
    EXPECT_NE(std::string(e.what()).find("test:9"), std::string::npos) << e.what();
  }
}

}  // namespace
