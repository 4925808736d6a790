/*
 * Tests the shared reader base class through small readers defined here, then the byte cursor, the
 * helpers and the file mapping it works with. TRowReader runs a whole load: bytes, files and
 * streams end up in its LoadFromMemory, which reads the header, sets the colour layout, creates
 * the bitmap and converts row after row while reporting progress. TSectionReader and TBitmapReader
 * open up base methods so that progress arithmetic and bitmap formats can be driven without a
 * file. Several tests reuse one reader after a failed load, so a load must leave nothing behind
 * that disturbs the next.
 */
#include "imaging/readers/reader_graphic.h"

#include "imaging/readers/file_mapping.h"

#include "tests/support/test_env.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A reader of a tiny format of the test's own, written as the program's
// readers are: "ROW", a scheme byte (0 RGB, 1 grey 4-bit indexed, 2 RLE RGB,
// 3 8-bit indexed with a two-entry palette), width and height as big-endian
// words, then the rows.
class TRowReader : public TReaderGraphic {
public:
  static const TGraphicClass Class;
  // The size is tested first so that the three letters are compared only when they are there. A
  // file of just "ROW" is refused too, since no header follows the signature.
  static bool CanLoad(const std::uint8_t* memory, std::int64_t size)
  {
    return size > 3 && TextAt(memory, "ROW", false);
  }

  // A wrong signature returns false, while a header that ends early raises the format error from
  // the cursor. With the five bytes "ROW", 0, 0 the scheme is read, then the width finds one byte
  // where it needs two.
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override
  {
    TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
    if (!CanLoad(memory, size))
      return false;
    TByteCursor cursor(memory, size, "ROW");
    cursor.Skip(3);
    FScheme = cursor.ReadByte();
    FImageProperties.Width = cursor.ReadWordBE();
    FImageProperties.Height = cursor.ReadWordBE();
    FImageProperties.ImageCount = 1;
    return true;
  }

  // The order matters: the header gives the size and scheme, the scheme sets the colour layout,
  // and CreateBitmap takes its format from that layout. The palette and the rows then go into the
  // bitmap, which has to exist by then.
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override
  {
    TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
    // Counted before the header is checked, so refused loads count as well.
    ++Loads;
    if (!ReadImageProperties(memory, size, imageIndex))
      RaiseInvalidFormat("ROW");
    // Opened before the decoder and the progress stage: the tests below expect both gone even when
    // a row throws. Finish is reached only after the last row.
    TLoadScope scope(*this);
    TByteCursor cursor(memory, size, "ROW");
    // The header takes 3 + 1 + 2 + 2 = 8 bytes, so the rows begin at offset 8.
    cursor.Seek(8);
    const int width = FImageProperties.Width;
    const int height = FImageProperties.Height;
    TColorManager& cm = ColorManager();
    if (FScheme == 3)
      SetIndexedLayout(8);
    // Source and target are both four bits wide, so the indexes keep their values and the bitmap
    // gets its 4-bit tag.
    if (FScheme == 1) {
      cm.SetSourceColorScheme(TColorScheme::csIndexed);
      cm.SetTargetColorScheme(TColorScheme::csIndexed);
      cm.SetSourceSamplesPerPixel(1);
      cm.SetTargetSamplesPerPixel(1);
      cm.SetSourceBitsPerSample(4);
      cm.SetTargetBitsPerSample(4);
    }
    CreateBitmap(width, height, "ROW");
    // With the four bits set above this palette has 16 greys, index 15 being white.
    if (FScheme == 1)
      SetBitmapPalette(cm.CreateGrayscalePalette(false));
    // Two entries for 8-bit indexes leave 2 to 255 without a colour, which the refusal test below
    // relies on.
    if (FScheme == 3)
      SetBitmapPalette({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // The row loop picks its branch by whether Decoder is set, so one left over from an earlier
    // load would unpack plain rows.
    if (FScheme == 2)
      Decoder = std::make_unique<TPCXRLEDecoder>();
    StartProgressStage(kStageLoadingData);
    // Bytes of one stored row. Four-bit pixels are rounded up to a whole byte: a width of 3 takes
    // 2 bytes there, 3 with 8-bit indexes and 9 as RGB.
    const std::int64_t rowBytes = FScheme == 1   ? (width + 1) / 2
                                  : FScheme == 3 ? std::int64_t(width)
                                                 : std::int64_t(width) * 3;
    // One buffer serves all packed rows, since a row is converted before the next one overwrites
    // it.
    std::vector<std::uint8_t> unpacked(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < height; ++y) {
      std::span<const std::uint8_t> row;
      if (Decoder) {
        // Decode moves both spans forward: rest past the bytes it used, out past those it filled.
        // Anything still left in out means the input ended before the row was full, and the load
        // fails.
        std::span<const std::uint8_t> rest = cursor.Rest();
        std::span<std::uint8_t> out(unpacked);
        Decoder->Decode(rest, out, rowBytes, 0);
        if (!out.empty())
          cursor.Fail();
        // Without this the next row would unpack the same bytes again.
        cursor.MoveTo(rest);
        row = unpacked;
      } else {
        // Read raises the format error when fewer than rowBytes are left, so a file with missing
        // rows stops here.
        row = cursor.Read(rowBytes);
      }
      ConvertRowToBitmap(y, {row}, width);
      // Reported after the conversion, so a listener that aborts leaves the row it was told about
      // in the bitmap.
      RowProgress(y);
    }
    EndProgressStage();
    scope.Finish();
  }

  bool HasDecoder() const { return Decoder != nullptr; }
  int Loads = 0;

private:
  // Scheme byte of the last header read; LoadFromMemory relies on ReadImageProperties having set
  // it.
  int FScheme = 0;
};

// constinit makes this a compile-time constant, so the record is ready before any dynamic
// initialisation runs.
constinit const TGraphicClass TRowReader::Class{"TRowReader", &TReaderGraphic::Class,
                                                &MakeGraphic<TRowReader>, &TRowReader::CanLoad};

// The header is written from the arguments without a look at the rows, so a test can promise more
// pixels than it supplies. A width of 20000 is 0x4E20 and goes out as 0x4E, 0x20.
QByteArray RowFile(int scheme, int width, int height, const QByteArray& rows)
{
  QByteArray data("ROW");
  data.append(char(scheme));
  data.append(char(width >> 8)).append(char(width)).append(char(height >> 8)).append(char(height));
  return data + rows;
}

// 2 x 2 RGB: red, green / blue, white.
const QByteArray kRgbRows("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12);

// The ASSERT lines leave just this helper, not the calling test. They keep the pixel reads below
// from going outside an image of another size.
void ExpectTwoByTwo(const TReaderGraphic& g)
{
  ASSERT_EQ(g.Width(), 2);
  ASSERT_EQ(g.Height(), 2);
  EXPECT_EQ(g.Image().format(), QImage::Format_RGB888);
  EXPECT_EQ(g.Bitmap().PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(g.Image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(g.Image().pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(g.Image().pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(g.Image().pixel(1, 1), qRgb(255, 255, 255));
}

// Each way of loading has its own reader, so a pass cannot come from pixels that an earlier load
// left.
TEST(ReaderGraphic, LoadsFromBytesFilesAndStreams)
{
  const QByteArray file = RowFile(0, 2, 2, kRgbRows);
  TRowReader reader;
  reader.LoadFromBytes(file);
  ExpectTwoByTwo(reader);
  EXPECT_EQ(reader.ImageProperties().ImageCount, 1u);
  EXPECT_FLOAT_EQ(reader.ImageProperties().FileGamma, 1.0f);

  QTemporaryDir dir;
  const QString path = dir.filePath("a.row");
  testenv::WriteFile(path, file);
  TRowReader fromFile;
  fromFile.LoadFromFile(path);
  ExpectTwoByTwo(fromFile);

  // Streams are read from their beginning, whatever their position.
  QBuffer buffer;
  buffer.setData(file);
  buffer.open(QIODevice::ReadOnly);
  buffer.seek(5);
  TRowReader fromBuffer;
  fromBuffer.LoadFromStream(buffer);
  ExpectTwoByTwo(fromBuffer);

  QFile handle(path);
  ASSERT_TRUE(handle.open(QIODevice::ReadOnly));
  // Offset 9 is behind the header, so a load that began here would miss the signature.
  handle.seek(9);
  TRowReader fromHandle;
  fromHandle.LoadFromStream(handle);
  ExpectTwoByTwo(fromHandle);
}

// The row bytes 0x0F 0x70 hold the indexes 0, 15 and 7, high half first, and the last half byte is
// padding. The QImage stores one byte per pixel, so the four bits show in the bitmap's tag and in
// the 16 colours.
TEST(ReaderGraphic, FourBitRowsKeepTheirSixteenEntryPalette)
{
  TRowReader reader;
  reader.LoadFromBytes(RowFile(1, 3, 1, QByteArray("\x0F\x70", 2)));
  EXPECT_EQ(reader.Image().format(), QImage::Format_Indexed8);
  EXPECT_EQ(reader.Bitmap().PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(reader.Image().colorCount(), 16);
  EXPECT_EQ(reader.Image().pixelIndex(0, 0), 0);
  EXPECT_EQ(reader.Image().pixelIndex(1, 0), 15);
  EXPECT_EQ(reader.Image().pixelIndex(2, 0), 7);
  EXPECT_EQ(reader.Image().pixel(1, 0), qRgb(255, 255, 255));
}

// Returns the message of a refused load so that tests can compare the exact text. Exceptions not
// derived from EInvalidGraphic pass through and fail the test.
std::string LoadError(TRowReader& reader, const QByteArray& data)
{
  try {
    reader.LoadFromBytes(data);
  } catch (const EInvalidGraphic& e) {
    return e.what();
  }
  return "no error";
}

// One reader takes four bad files and then a good one, so harm done by a failed load would show in
// the last.
TEST(ReaderGraphic, ReadPastTheEndRaisesTheFormatErrorAndTheReaderStaysUsable)
{
  TRowReader reader;
  const std::string expected = "Cannot load image. Invalid or unexpected ROW image format.";
  // Eleven of the twelve bytes: row 0 takes six and row 1 finds five.
  EXPECT_EQ(LoadError(reader, RowFile(0, 2, 2, kRgbRows.left(11))), expected);
  EXPECT_FALSE(reader.HasProgressSections());
  EXPECT_EQ(LoadError(reader, QByteArray("ROW\0\0", 5)), expected);
  EXPECT_EQ(LoadError(reader, QByteArray("XYZ")), expected);
  // Packed rows that run out: the decompressor stops, the reader refuses.
  EXPECT_EQ(LoadError(reader, RowFile(2, 2, 2, QByteArray("\xC6\x10", 2))), expected);
  EXPECT_EQ(LoadError(reader, RowFile(0, 2, 2, kRgbRows)), "no error");
  ExpectTwoByTwo(reader);
  // All five calls reached LoadFromMemory, the four refused ones included.
  EXPECT_EQ(reader.Loads, 5);
}

// In 0xC6 the two top bits mark a run and the low six give its length, 6, which is one whole row
// of two RGB pixels.
TEST(ReaderGraphic, PackedRowsGoThroughTheDecoderWhichIsFreedAtTheEnd)
{
  TRowReader reader;
  // Row 1: six bytes of 0x40; row 2: six of 0x80.
  reader.LoadFromBytes(RowFile(2, 2, 2, QByteArray("\xC6\x40\xC6\x80", 4)));
  EXPECT_EQ(reader.Image().pixel(1, 0), qRgb(0x40, 0x40, 0x40));
  EXPECT_EQ(reader.Image().pixel(0, 1), qRgb(0x80, 0x80, 0x80));
  EXPECT_FALSE(reader.HasDecoder());
  // The input covers row 0 alone. The error leaves the row loop while the decoder is in use, and
  // the decoder must be freed all the same.
  EXPECT_THROW(reader.LoadFromBytes(RowFile(2, 2, 2, QByteArray("\xC6\x40", 2))), EInvalidGraphic);
  EXPECT_FALSE(reader.HasDecoder());
}

// Header and rows are well formed here, so the refusal is about the indexes and has a message of
// its own, apart from the format error.
TEST(ReaderGraphic, AnIndexPastThePaletteIsRefusedByEveryWayOfLoading)
{
  // Index 2 of a two-entry palette: drawing it would read past the table.
  const QByteArray bad = RowFile(3, 3, 1, QByteArray("\x00\x01\x02", 3));
  const std::string expected = "Cannot load image. Its colour table does not cover its pixels.";
  TRowReader reader;
  EXPECT_EQ(LoadError(reader, bad), expected);

  QTemporaryDir dir;
  const QString path = dir.filePath("bad.row");
  testenv::WriteFile(path, bad);
  EXPECT_THROW(reader.LoadFromFile(path), EInvalidGraphic);
  EXPECT_THROW(reader.LoadFromFileByIndex(path, 1), EInvalidGraphic);
  QBuffer buffer;
  buffer.setData(bad);
  buffer.open(QIODevice::ReadOnly);
  EXPECT_THROW(reader.LoadFromStream(buffer), EInvalidGraphic);

  // The indexes the palette covers load as they are.
  EXPECT_EQ(LoadError(reader, RowFile(3, 3, 1, QByteArray("\x00\x01\x01", 3))), "no error");
  EXPECT_EQ(reader.Image().pixel(1, 0), qRgb(255, 255, 255));
}

struct TPaletteCase {
  const char* name;
  QImage image;
  // Expected answer: true when no pixel needs a missing entry, and also for images that hold no
  // indexes.
  bool covered;
};
PICROVA_PRINT_ROW_BY_NAME(TPaletteCase)

QImage Indexed(int colors, std::initializer_list<int> pixels)
{
  // A one-row image with the given indexes and a table of `colors` greys.
  QImage image(int(pixels.size()), 1, QImage::Format_Indexed8);
  QVector<QRgb> table;
  for (int i = 0; i < colors; ++i)
    table.append(qRgb(i, i, i));
  image.setColorTable(table);
  int x = 0;
  // Written straight into the row because setPixel refuses an index beyond the table, and some
  // cases need one.
  for (const int index : pixels)
    image.scanLine(0)[x++] = uchar(index);
  return image;
}

// A 3-pixel wide 1-bit image of `colors` entries whose row byte is `bits`
// (the five low bits of a row are padding).
QImage Mono(int colors, uchar bits)
{
  QImage image(3, 1, QImage::Format_Mono);
  QVector<QRgb> table;
  for (int i = 0; i < colors; ++i)
    table.append(qRgb(255 * i, 255 * i, 255 * i));
  image.setColorTable(table);
  // The leftmost pixel is the top bit: 0x1F gives the pixels 0, 0, 0 with all padding bits set,
  // and 0x20 gives 0, 0, 1.
  image.scanLine(0)[0] = bits;
  return image;
}

class ReaderPalette : public ::testing::TestWithParam<TPaletteCase> {};

TEST_P(ReaderPalette, CoversEveryIndexInUse)
{
  EXPECT_EQ(PaletteCoversIndexes(GetParam().image), GetParam().covered);
}

// A table of n entries covers indexes up to n - 1: with four entries 3 passes and 4 does not. The
// 0x1F case would fail if padding bits were taken for pixels. True-colour and null images have no
// indexes, so they count as covered.
INSTANTIATE_TEST_SUITE_P(
  Rows, ReaderPalette,
  ::testing::Values(TPaletteCase{"IndexedWithoutTable", Indexed(0, {0, 0}), false},
                    TPaletteCase{"LargestIndexHasItsEntry", Indexed(4, {0, 3, 1}), true},
                    TPaletteCase{"IndexOnePastTheTable", Indexed(4, {0, 4, 1}), false},
                    TPaletteCase{"FullTableCoversAll", Indexed(256, {255, 0}), true},
                    TPaletteCase{"MonoWithoutTable", Mono(0, 0x00), false},
                    TPaletteCase{"MonoOneColourOnlyZeros", Mono(1, 0x1F), true},
                    TPaletteCase{"MonoOneColourWithAOne", Mono(1, 0x20), false},
                    TPaletteCase{"MonoTwoColours", Mono(2, 0xFF), true},
                    TPaletteCase{"TrueColour", QImage(2, 2, QImage::Format_RGB888), true},
                    TPaletteCase{"NoImage", QImage(), true}),
  [](const auto& info) { return std::string(info.param.name); });

// At three bytes a pixel 20000 x 20000 would need 1.2 GB, and the pixel count of 65535 x 65535 no
// longer fits a signed 32-bit number. A width of zero gets the same refusal.
TEST(ReaderGraphic, HeaderOverTheCapIsRefusedBeforeAllocating)
{
  for (const auto& [w, h] : {std::pair{65535, 65535}, std::pair{20000, 20000}, std::pair{0, 5}}) {
    TRowReader reader;
    // Only the header: a reader that allocated first would fail on the rows,
    // after a huge allocation.
    EXPECT_EQ(LoadError(reader, RowFile(0, w, h, QByteArray())),
              "Cannot load image. Invalid or unexpected ROW image format.");
    EXPECT_TRUE(reader.Empty());
  }
}

// A file or handle with no bytes is a file error, like a missing file. An empty byte array has no
// file behind it, so it gets as far as the signature check and gives the format error.
TEST(ReaderGraphic, AnEmptyFileIsAFileErrorNotAFormatError)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("empty.row");
  testenv::WriteFile(path, QByteArray());
  TRowReader reader;
  EXPECT_THROW(reader.LoadFromFile(path), EGraphicFileError);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_THROW(reader.LoadFromStream(file), EGraphicFileError);
  EXPECT_THROW(reader.LoadFromFile(dir.filePath("missing.row")), EGraphicFileError);
  EXPECT_EQ(LoadError(reader, QByteArray()),
            "Cannot load image. Invalid or unexpected ROW image format.");
}

// One call of the progress listener. The listeners below fill the members by position, so their
// order and those lists must change together.
struct TEvent {
  TProgressStage stage;
  int percent;
  bool redraw;
  QRect rect;
  QString message;
};

// Four rows give six events: a start, one for each row and an end.
TEST(ReaderGraphic, PlainProgressReportsEveryRow)
{
  TRowReader reader;
  std::vector<TEvent> events;
  reader.OnProgress = [&](TGraphic&, TProgressStage stage, int percent, bool redraw,
                          const QRect& rect, const QString& msg) {
    events.push_back({stage, percent, redraw, rect, msg});
  };
  QByteArray rows;
  for (int i = 0; i < 4; ++i)
    rows += kRgbRows.left(6);
  reader.LoadFromBytes(RowFile(0, 2, 4, rows));
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].stage, TProgressStage::psStarting);
  EXPECT_EQ(events[0].percent, 0);
  EXPECT_EQ(events[0].message, "Loading data...");
  for (int y = 0; y < 4; ++y) {
    const TEvent& e = events[std::size_t(y) + 1];
    EXPECT_EQ(e.stage, TProgressStage::psRunning);
    // The percentage stands for the rows finished before this one, so the last row reports 75 and
    // not 100.
    EXPECT_EQ(e.percent, y * 25);
    EXPECT_TRUE(e.redraw);
    EXPECT_EQ(e.rect, QRect(0, y, 2, 1));
  }
  EXPECT_EQ(events[5].stage, TProgressStage::psEnding);
}

// The progress sections, driven directly.
class TSectionReader : public TReaderGraphic {
public:
  using TReaderGraphic::BeginProgress;
  using TReaderGraphic::PopProgressSection;
  using TReaderGraphic::PushProgressSection;
  using TReaderGraphic::StepProgress;

  // The listener holds this object's address, so a copied or moved reader would go on writing into
  // the first one's Events.
  TSectionReader()
  {
    OnProgress = [this](TGraphic&, TProgressStage stage, int percent, bool redraw,
                        const QRect& rect, const QString& msg) {
      Events.push_back({stage, percent, redraw, rect, msg});
    };
  }
  std::vector<TEvent> Events;
};

// The outer section, of size 0, takes the whole range, and 70 and 30 are shares of it. Seven steps
// of 100/7 percent move the total by 10 percent each, and so do the three of 100/3 percent.
TEST(ReaderGraphicProgress, NestedSeventyAndThirtyEndAtOneHundredWithOneEnd)
{
  TSectionReader r;
  r.BeginProgress(10, 1);
  r.PushProgressSection(0, QString());
  r.PushProgressSection(70, "Loading data...");
  for (int row = 0; row < 7; ++row)
    r.StepProgress(100.0f / 7, 0, 1, true);
  // PercentDone is a fraction from 0 to 1, unlike the whole percentages in the events. The steps
  // are inexact floats, so their sum needs a tolerance.
  EXPECT_NEAR(r.PercentDone(), 0.7, 1e-5);
  r.PopProgressSection(false);
  r.PushProgressSection(30, "Transfering...");
  for (int row = 0; row < 3; ++row)
    r.StepProgress(100.0f / 3, 0, 1, true);
  r.PopProgressSection(false);
  r.PopProgressSection(true);
  EXPECT_NEAR(r.PercentDone(), 1.0, 1e-5);
  EXPECT_FALSE(r.HasProgressSections());
  int endings = 0;
  int last = -1;
  // The percentage may stand still but not fall, and of the three pops just the outermost may send
  // an end.
  for (const TEvent& e : r.Events) {
    endings += e.stage == TProgressStage::psEnding;
    EXPECT_GE(e.percent, last);
    last = e.percent;
  }
  EXPECT_EQ(endings, 1);
  EXPECT_EQ(r.Events.front().stage, TProgressStage::psStarting);
  EXPECT_EQ(r.Events.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(r.Events.back().percent, 100);
  // The flag given to the last pop comes back as the redraw flag of the ending event.
  EXPECT_TRUE(r.Events.back().redraw);
  EXPECT_EQ(r.Events[1].message, "Loading data...");
  // Behind the start and the new message comes the first step: a seventh of 70 is 10.
  EXPECT_EQ(r.Events[2].percent, 10);
  // Ten steps went one row down each, so the rectangle keeps the 10 x 1 size given to
  // BeginProgress and ends at y = 10.
  EXPECT_EQ(r.ProgressRect(), QRect(0, 10, 10, 1));
}

// Three steps of 60 percent ask for 180 but are cut off at the end of their section, which is 40
// overall.
TEST(ReaderGraphicProgress, StepsBeyondTheEndStayInTheirSection)
{
  TSectionReader r;
  r.BeginProgress(4, 4);
  r.PushProgressSection(0, QString());
  r.PushProgressSection(40, "a");
  r.StepProgress(60, 0, 0, false);
  r.StepProgress(60, 0, 0, false);
  r.StepProgress(60, 0, 0, false);
  EXPECT_NEAR(r.PercentDone(), 0.4, 1e-6);
  EXPECT_EQ(r.Events.back().percent, 40);
  // Size 0 takes the rest of the enclosing section.
  r.PopProgressSection(false);
  // 60 is left for this section, so half of it brings the total to 40 + 30 = 70.
  r.PushProgressSection(0, "b");
  r.StepProgress(50, 0, 0, false);
  EXPECT_NEAR(r.PercentDone(), 0.7, 1e-6);
  // A section left undone is counted as done when it is closed.
  r.PopProgressSection(false);
  EXPECT_NEAR(r.PercentDone(), 1.0, 1e-6);
  // The outer section was opened without a message, so the end it sends has none either.
  r.PopProgressSection(false);
  EXPECT_EQ(r.Events.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(r.Events.back().message, QString());
}

// With no section open, steps and pops are ignored: a pop must not send an end that no start went
// before.
TEST(ReaderGraphicProgress, StepsAndPopsWithoutSectionsDoNothing)
{
  TSectionReader r;
  r.StepProgress(50, 0, 0, false);
  r.PopProgressSection(false);
  EXPECT_TRUE(r.Events.empty());
  EXPECT_EQ(r.PercentDone(), 0);
}

TEST(ReaderGraphicProgress, AnAbortFromTheListenerEndsTheLoadAndClosesTheSections)
{
  TRowReader reader;
  reader.OnProgress = [](TGraphic&, TProgressStage stage, int, bool, const QRect&,
                         const QString&) {
    // The start event gets through; the throw comes with the report of row 0, which is converted
    // by then, and row 1 is not unpacked.
    if (stage == TProgressStage::psRunning)
      throw EGraphicAbort();
  };
  EXPECT_THROW(reader.LoadFromBytes(RowFile(2, 2, 2, QByteArray("\xC6\x40\xC6\x80", 4))),
               EGraphicAbort);
  EXPECT_FALSE(reader.HasProgressSections());
  // What was decoded before the abort stays, in the 24-bit format of every load.
  EXPECT_EQ(reader.Image().format(), QImage::Format_RGB888);
  EXPECT_EQ(reader.Image().pixel(0, 0), qRgb(0x40, 0x40, 0x40));
  // Left in place, the listener would abort the next load too.
  reader.OnProgress = nullptr;
  reader.LoadFromBytes(RowFile(0, 2, 2, kRgbRows));
  ExpectTwoByTwo(reader);
}

// ---- the bitmap formats

class TBitmapReader : public TReaderGraphic {
public:
  using TReaderGraphic::ConvertRowToBitmap;
  using TReaderGraphic::CreateBitmap;
};

// A target layout and the two formats that must follow from it. format is how the QImage stores
// the pixels and tag is the program's own depth; they differ for four bits, where a pixel still
// takes a byte.
struct TFormatCase {
  const char* name;
  TColorScheme scheme;
  int bps;
  int spp;
  QImage::Format format;
  TPixelFormat tag;
};
PICROVA_PRINT_ROW_BY_NAME(TFormatCase)

class ReaderBitmapFormats : public testing::TestWithParam<TFormatCase> {};

TEST_P(ReaderBitmapFormats, FollowTheColourManagersTarget)
{
  const TFormatCase& row = GetParam();
  TBitmapReader reader;
  // Just the target side is set, since the bitmap's format follows it and not the source.
  reader.ColorManager().SetTargetColorScheme(row.scheme);
  reader.ColorManager().SetTargetBitsPerSample(row.bps);
  reader.ColorManager().SetTargetSamplesPerPixel(row.spp);
  reader.CreateBitmap(5, 3, "X");
  EXPECT_EQ(reader.Image().format(), row.format);
  EXPECT_EQ(reader.Bitmap().PixelFormat(), row.tag);
  EXPECT_EQ(reader.Image().constScanLine(2)[0], 0);  // filled, not left undefined
}

// The two cases with four samples differ by scheme alone: with csBGR the fourth byte carries no
// alpha and the image is RGB32, with csBGRA it does and the image is ARGB32.
INSTANTIATE_TEST_SUITE_P(
  Targets, ReaderBitmapFormats,
  testing::Values(
    TFormatCase{"OneBit", TColorScheme::csIndexed, 1, 1, QImage::Format_Mono, TPixelFormat::pf1bit},
    TFormatCase{"FourBit", TColorScheme::csIndexed, 4, 1, QImage::Format_Indexed8,
                TPixelFormat::pf4bit},
    TFormatCase{"EightBitGrey", TColorScheme::csG, 8, 1, QImage::Format_Indexed8,
                TPixelFormat::pf8bit},
    TFormatCase{"Bgr", TColorScheme::csBGR, 8, 3, QImage::Format_BGR888, TPixelFormat::pf24bit},
    TFormatCase{"BgrWithoutAlpha", TColorScheme::csBGR, 8, 4, QImage::Format_RGB32,
                TPixelFormat::pf32bit},
    TFormatCase{"Bgra", TColorScheme::csBGRA, 8, 4, QImage::Format_ARGB32,
                TPixelFormat::pf32bit}),
  [](const auto& info) { return std::string(info.param.name); });

// Two samples per pixel match no bitmap format, so creation is refused and no similar format is
// picked instead.
TEST(ReaderGraphic, ACustomTargetHasNoBitmap)
{
  TBitmapReader reader;
  reader.ColorManager().SetTargetSamplesPerPixel(2);
  EXPECT_THROW(reader.CreateBitmap(2, 2, "X"), EInvalidGraphic);
}

// The conversion must swap red and blue and keep alpha. On a little-endian machine 10, 20, 30, 128
// is stored as 30, 20, 10, 128, which ARGB32 reads back as the same colour.
TEST(ReaderGraphic, BgraRowsLandInArgb32)
{
  TBitmapReader reader;
  reader.ColorManager().SetSourceColorScheme(TColorScheme::csRGBA);
  reader.ColorManager().SetSourceSamplesPerPixel(4);
  reader.ColorManager().SetTargetColorScheme(TColorScheme::csBGRA);
  reader.ColorManager().SetTargetSamplesPerPixel(4);
  reader.CreateBitmap(1, 1, "X");
  const std::vector<std::uint8_t> rgba = {10, 20, 30, 128};
  reader.ConvertRowToBitmap(0, {TColorManager::TRowSource(rgba)}, 1);
  EXPECT_EQ(reader.Image().pixel(0, 0), qRgba(10, 20, 30, 128));
  // The image has one row, so row 1 would lie past its pixels.
  EXPECT_THROW(reader.ConvertRowToBitmap(1, {TColorManager::TRowSource(rgba)}, 1),
               EInvalidGraphic);
}

TEST(ReaderGraphic, AssignCopiesThePropertiesAndThePixels)
{
  TRowReader source;
  source.LoadFromBytes(RowFile(0, 2, 2, kRgbRows));
  // Changed after the load, so the 300 found in the copy must come from the source's properties
  // and not from the file.
  source.ImageProperties().XResolution = 300;
  TRowReader copy;
  copy.Assign(source);
  ExpectTwoByTwo(copy);
  EXPECT_EQ(copy.ImageProperties().XResolution, 300);
  EXPECT_EQ(copy.ImageProperties().Width, 2);
}

// ---- the cursor

TEST(ByteCursor, ReadsEachWidthInBothByteOrders)
{
  // A read advances the position by its own width: 0x12 0x34 gives 0x3412 low byte first, then
  // 0x56 0x78 gives 0x5678 high byte first.
  const std::vector<std::uint8_t> data = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  TByteCursor c(data, "T");
  EXPECT_EQ(c.ReadWord(), 0x3412);
  EXPECT_EQ(c.ReadWordBE(), 0x5678);
  c.Seek(0);
  EXPECT_EQ(c.ReadLong(), 0x78563412u);
  EXPECT_EQ(c.ReadLongBE(), 0x9ABCDEF0u);
  EXPECT_TRUE(c.AtEnd());
  c.Seek(4);
  // The top bit of 0x9ABC is set, so as a signed word it is -25924.
  EXPECT_EQ(c.ReadSmallIntBE(), std::int16_t(0x9ABC));
  EXPECT_THROW(c.ReadIntegerBE(), EInvalidGraphic);  // two bytes left
  // A refused read leaves the position where it was.
  EXPECT_EQ(c.Position(), 6);
}

TEST(ByteCursor, DoublesAndTexts)
{
  // 1.5 is 0x3FF8000000000000: big-endian halves, high first.
  std::vector<std::uint8_t> data = {0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
  TByteCursor be(data, "T");
  EXPECT_EQ(be.ReadDoubleBE(), 1.5);
  std::vector<std::uint8_t> le = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  TByteCursor little(le, "T");
  EXPECT_EQ(little.ReadDouble(), 1.5);

  // The leading 32-bit count is in characters, not bytes: 2 stands for the four bytes of H and
  // U+00E9. The second text has no count in the data, so the caller passes 1.
  const std::vector<std::uint8_t> text = {0, 0, 0, 2, 0, 'H', 0x00, 0xE9, 0, 'x'};
  TByteCursor t(text, "T");
  EXPECT_EQ(t.ReadUnicodeStringBE32(), QString::fromUtf8("H\xC3\xA9"));
  EXPECT_EQ(t.ReadUnicodeStringBE(1), "x");
  EXPECT_TRUE(t.AtEnd());
}

// Takes the data by value, so the bytes live as long as the cursor that reads them.
std::string CursorError(const std::function<void(TByteCursor&)>& read,
                        std::vector<std::uint8_t> data)
{
  TByteCursor c(data, "TEST");
  try {
    read(c);
  } catch (const EInvalidGraphic& e) {
    return e.what();
  }
  return "no error";
}

TEST(ByteCursor, EveryReadOutsideTheDataRaisesTheFormatError)
{
  const std::string error = "Cannot load image. Invalid or unexpected TEST image format.";
  // Each entry reaches past the three data bytes or uses a negative argument: At(1, 3) would end
  // at 4, and the second ReadWordBE finds a single byte.
  const std::vector<std::function<void(TByteCursor&)>> reads = {
    [](TByteCursor& c) { c.ReadLong(); },
    [](TByteCursor& c) {
      c.ReadWordBE();
      c.ReadWordBE();
    },
    [](TByteCursor& c) { c.ReadDoubleBE(); },
    [](TByteCursor& c) { c.Skip(4); },
    [](TByteCursor& c) { c.Skip(-1); },
    [](TByteCursor& c) { c.Seek(4); },
    [](TByteCursor& c) { c.Read(4); },
    [](TByteCursor& c) { c.At(1, 3); },
    [](TByteCursor& c) { c.At(-1, 1); },
    [](TByteCursor& c) { c.ReadUnicodeStringBE(2); },
    [](TByteCursor& c) { c.ReadUnicodeStringBE(-1); },
    // A count of 2^32-1 characters is refused before anything is allocated.
    [](TByteCursor& c) {
      c.Seek(0);
      c.ReadByte();
      // At two bytes a character this count would overflow a signed 64-bit size if it were
      // multiplied before it was checked.
      c.ReadUnicodeStringBE(0x7FFFFFFFFFFFFFFF);
    },
  };
  // Every read gets a new cursor at offset 0, and the number in the message tells which one
  // failed.
  for (std::size_t i = 0; i < reads.size(); ++i)
    EXPECT_EQ(CursorError(reads[i], {1, 2, 3}), error) << "read " << i;
  EXPECT_EQ(
    CursorError([](TByteCursor& c) { c.ReadUnicodeStringBE32(); }, {0xFF, 0xFF, 0xFF, 0xFF, 0}),
    error);
  // The end itself is a valid place: offset 3 of three bytes can be sought, and reads of no bytes
  // succeed there.
  EXPECT_EQ(CursorError(
              [](TByteCursor& c) {
                c.Seek(3);
                c.Read(0);
                c.At(3, 0);
              },
              {1, 2, 3}),
            "no error");
}

// The two runs give 7, 7, 8 from four bytes. Behind them the cursor stands at 4, on the 99 that
// the decoder did not use.
TEST(ByteCursor, SpansForDecompressorsAndMovingBehindThem)
{
  const std::vector<std::uint8_t> data = {0xC2, 7, 0xC1, 8, 99};
  TByteCursor c(data, "T");
  std::span<const std::uint8_t> rest = c.Rest();
  std::vector<std::uint8_t> out(3);
  std::span<std::uint8_t> dest(out);
  TPCXRLEDecoder().Decode(rest, dest, 3, 0);
  c.MoveTo(rest);
  EXPECT_EQ(c.Position(), 4);
  EXPECT_EQ(c.ReadByte(), 99);
  // A rest must come from the cursor's own data, as a span of another buffer has no position in
  // it.
  const std::vector<std::uint8_t> other = {1};
  EXPECT_THROW(c.MoveTo(other), EInvalidGraphic);
}

// Bytes at the end that do not fill a whole word or long stay as they are: 5 in the first array, 5
// and 6 in the second.
TEST(ReaderHelpers, ByteOrderAndErrorTexts)
{
  std::vector<std::uint8_t> words = {1, 2, 3, 4, 5};
  SwapShortArray(words);
  EXPECT_EQ(words, (std::vector<std::uint8_t>{2, 1, 4, 3, 5}));
  std::vector<std::uint8_t> longs = {1, 2, 3, 4, 5, 6};
  SwapLongArray(longs);
  EXPECT_EQ(longs, (std::vector<std::uint8_t>{4, 3, 2, 1, 5, 6}));
  EXPECT_EQ(SwapLong(0x11223344u), 0x44332211u);
  try {
    GraphicErrorFmt("Cannot load image. %s not supported for %s files.",
                    {"The compression scheme is", "PSD/PDD"});
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(),
                 "Cannot load image. The compression scheme is not supported for PSD/PDD files.");
  }
  EXPECT_THROW(GraphicError("x"), EInvalidGraphic);
  // The last argument chooses whether case is ignored. The comparison covers just the length of
  // "GIF", so the 8 behind it does not matter.
  EXPECT_TRUE(TextAt(reinterpret_cast<const std::uint8_t*>("GiF8"), "GIF", true));
  EXPECT_FALSE(TextAt(reinterpret_cast<const std::uint8_t*>("GiF8"), "GIF", false));
}

// The mapping by handle starts at byte 0 although the handle stands at 4. The handle reads "45"
// next, so its owner can go on as if nothing had happened.
TEST(FileMapping, TakesTheWholeFileAndKeepsTheHandlesPosition)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("bytes.bin");
  testenv::WriteFile(path, "0123456789");
  const TFileMapping byName(path);
  EXPECT_EQ(byName.Size(), 10);
  EXPECT_EQ(byName.Bytes(), "0123456789");
  EXPECT_EQ(byName.FileName(), path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  file.seek(4);
  const TFileMapping byHandle(file);
  EXPECT_EQ(byHandle.Memory()[0], '0');
  EXPECT_EQ(file.pos(), 4);
  EXPECT_EQ(file.read(2), "45");
}

}  // namespace
