/*
 * Encodes small made-up bitmaps as PNG, JPEG and BMP and checks the bytes rather than the writers'
 * return values alone. In-memory PNG output is cut into chunks, whose fields are compared with the
 * PNG layout, and in one test decoded again by Qt to compare pixels. Saves to disk run in a
 * temporary folder, where the tests look at which file name was written, what its first bytes or
 * JPEG segments are, and whether an older file survives a failed save. The failing writes are
 * forced by a file size limit on the whole process, held for one block.
 */
#include "imaging/bitmap/image_writers.h"

#include "imaging/bitmap/bitmap_res.h"
#include "imaging/jpeg/jpeg_image.h"
#include "tests/imaging/jpeg_fixtures.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

#include <csignal>

#include <vector>

namespace {

// One PNG chunk without its length and CRC, which Chunks has used up by the time it stores this.
struct TChunk {
  QByteArray type;
  QByteArray data;
};

// Reads four bytes, highest first, so 00 00 2E 23 gives 11811. The caller must make sure that four
// bytes exist at the offset. They are read as unsigned so that values above 0x7F do not spread
// their sign into the higher bits.
std::uint32_t BE32(const QByteArray& data, qsizetype offset)
{
  const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData() + offset);
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The chunks of PNG bytes, each CRC checked.
std::vector<TChunk> Chunks(const QByteArray& png)
{
  std::vector<TChunk> chunks;
  EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
  qsizetype pos = 8;
  // A chunk takes 12 bytes besides its data: length, type and CRC of four each. An IHDR with 13
  // bytes of data at 8 therefore moves the position to 33.
  while (pos + 12 <= png.size()) {
    const std::uint32_t length = BE32(png, pos);
    TChunk chunk{png.mid(pos + 4, 4), png.mid(pos + 8, length)};
    // The CRC covers the type and the data but not the length field.
    const QByteArray covered = png.mid(pos + 4, 4 + length);
    const auto crc = std::uint32_t(
      crc32(0, reinterpret_cast<const Bytef*>(covered.constData()), uInt(covered.size())));
    EXPECT_EQ(BE32(png, pos + 8 + length), crc) << chunk.type.constData();
    chunks.push_back(chunk);
    pos += 12 + length;
  }
  // Fails when bytes are left behind the last chunk or too few remain for another one.
  EXPECT_EQ(pos, png.size());
  return chunks;
}

// The pointer leads into the caller's vector, so that vector must be a named variable that
// outlives it. A missing type gives nullptr.
const TChunk* Find(const std::vector<TChunk>& chunks, const char* type)
{
  for (const TChunk& c : chunks)
    if (c.type == type)
      return &c;
  return nullptr;
}

// The data of the first chunk of the type; "none" when there is none.
QByteArray ChunkData(const QByteArray& png, const char* type)
{
  // The chunks die with this call, so the data is returned by value. The word for a missing chunk
  // keeps it apart from a chunk that is there but empty.
  const std::vector<TChunk> chunks = Chunks(png);
  const TChunk* chunk = Find(chunks, type);
  return chunk ? chunk->data : QByteArray("none");
}

// The fixed seed gives the same pixels on each run. The inner loop fills width * 3 bytes and
// leaves out the padding Qt puts behind a row: 33 of 36 bytes at width 11.
QImage Noise(int width, int height)
{
  QImage image(width, height, QImage::Format_RGB888);
  QRandomGenerator random(9);
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * 3; ++i)
      image.scanLine(y)[i] = uchar(random.bounded(256));
  return image;
}

// Entry i is (16i, 255 - 16i, 7), which stays within a byte for up to 16 colours. The pixels reach
// index 7 at most (5 + 2), so with 16 colours half the table is unused and a writer that dropped
// unused entries would be noticed. The tag is needed because Format_Indexed8 holds both 4-bit and
// 8-bit pictures.
TBitmap Palette(int colours, TPixelFormat tag)
{
  QImage image(6, 3, QImage::Format_Indexed8);
  QVector<QRgb> table;
  for (int i = 0; i < colours; ++i)
    table.push_back(qRgb(i * 16, 255 - i * 16, 7));
  image.setColorTable(table);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      image.scanLine(y)[x] = uchar((x + y) % colours);
  return TBitmap(image, tag);
}

TEST(PngWriter, HeaderPaletteDepthAndPixelsPerFormat)
{
  // Colour type 3 is a palette, 2 is RGB and 6 is RGB with alpha. The last column counts PLTE
  // entries, 0 standing for no such chunk.
  struct {
    const char* name;
    TBitmap bitmap;
    int depth, colourType;
    qsizetype palette;
  } const rows[] = {
    {"mono", TBitmap(Noise(11, 3).convertToFormat(QImage::Format_Mono)), 1, 3, 2},
    {"four bit", Palette(16, TPixelFormat::pf4bit), 4, 3, 16},
    {"eight bit", Palette(5, TPixelFormat::pf8bit), 8, 3, 5},
    {"grey", TBitmap(Noise(4, 4).convertToFormat(QImage::Format_Grayscale8)), 8, 3, 256},
    {"sixteen bit", TBitmap(Noise(4, 4).convertToFormat(QImage::Format_RGB16)), 8, 2, 0},
    {"true colour", TBitmap(Noise(5, 2)), 8, 2, 0},
    {"rgb32", TBitmap(Noise(5, 2).convertToFormat(QImage::Format_RGB32)), 8, 2, 0},
    {"alpha", TBitmap(Noise(5, 2).convertToFormat(QImage::Format_ARGB32)), 8, 6, 0},
  };
  for (const auto& row : rows) {
    const QByteArray png = WritePng(row.bitmap, 6, false);
    const auto chunks = Chunks(png);
    ASSERT_GE(chunks.size(), 3u) << row.name;
    ASSERT_EQ(chunks[0].type, "IHDR") << row.name;
    // IHDR holds the width at 0, the height at 4, then single bytes: depth at 8, colour type at 9
    // and interlace method at 12.
    const QByteArray& ihdr = chunks[0].data;
    EXPECT_EQ(BE32(ihdr, 0), std::uint32_t(row.bitmap.Width())) << row.name;
    EXPECT_EQ(int(ihdr[8]), row.depth) << row.name;
    EXPECT_EQ(int(ihdr[9]), row.colourType) << row.name;
    EXPECT_EQ(int(ihdr[12]), 0) << row.name;  // not interlaced
    const TChunk* plte = Find(chunks, "PLTE");
    EXPECT_EQ(plte ? plte->data.size() / 3 : 0, row.palette) << row.name;
    EXPECT_EQ(Find(chunks, "tRNS"), nullptr) << row.name;
    EXPECT_EQ(Find(chunks, "pHYs"), nullptr) << row.name;  // a bitmap without resolution

    // Both sides go to one 32-bit format, so that a palette picture and its decoded form compare
    // by colour and not by index.
    const QImage back = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    const QImage expected = row.bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(back.size(), expected.size()) << row.name;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x)
        ASSERT_EQ(back.pixel(x, y), expected.pixel(x, y)) << row.name << " " << x << "," << y;
  }
}

TEST(PngWriter, PhysicalChunkInPelsPerMetre)
{
  TBitmapRes res;
  res.Bitmap() = TBitmap(Noise(3, 3));
  // The writer is handed the inner bitmap alone, so a resolution set on the outer object has to
  // arrive there.
  res.SetXPelsPerMeter(11811);
  res.SetYPelsPerMeter(11811);
  const auto chunks = Chunks(WritePng(res.Bitmap(), 7, false));
  const TChunk* phys = Find(chunks, "pHYs");
  ASSERT_NE(phys, nullptr);
  ASSERT_EQ(phys->data.size(), 9);
  EXPECT_EQ(BE32(phys->data, 0), 11811u);
  EXPECT_EQ(BE32(phys->data, 4), 11811u);
  EXPECT_EQ(int(phys->data[8]), 1);  // metre
}

TEST(PngWriter, IdatChunksHoldAtMostOneMebibyte)
{
  // Noise does not compress: about 2.3 MB of data in three chunks.
  const auto chunks = Chunks(WritePng(TBitmap(Noise(1000, 760)), 9, false));
  // Each row is 3,000 bytes and a filter byte, so 760 rows make 2,280,760 bytes: two full chunks
  // of 1,048,576 and a rest of about 184,000.
  std::vector<qsizetype> sizes;
  for (const TChunk& c : chunks)
    if (c.type == "IDAT")
      sizes.push_back(c.data.size());
  ASSERT_GE(sizes.size(), 3u);
  // Written as i + 1 < size because size - 1 would wrap around for an empty vector.
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i)
    EXPECT_EQ(sizes[i], 1048576);
  EXPECT_LE(sizes.back(), 1048576);
}

TEST(PngWriter, TheZlibLevelIsClamped)
{
  // FLEVEL, the top two bits of the zlib header's second byte: 0 for
  // levels 0 and 1, 1 for 2..5, 2 for 6, 3 for 7..9.
  struct {
    // To zlib, -1 means its default level 6, which would show as FLEVEL 2. Expecting 0 proves that
    // the value is clamped and not passed on; likewise 12 has to become 9.
    int level;
    int flevel;
  } const rows[] = {{-1, 0}, {0, 0}, {1, 0}, {4, 1}, {6, 2}, {7, 3}, {9, 3}, {12, 3}};
  const TBitmap bitmap(Noise(64, 64));
  for (const auto& row : rows) {
    const auto chunks = Chunks(WritePng(bitmap, row.level, false));
    const TChunk* idat = Find(chunks, "IDAT");
    ASSERT_NE(idat, nullptr);
    // The cast matters: 0xDA >> 6 is 3, but as a signed char it would be negative.
    EXPECT_EQ(std::uint8_t(idat->data[1]) >> 6, row.flevel) << row.level;
    // Level 0 stores: the first deflate block has type 00.
    if (row.level <= 0) {
      EXPECT_EQ((std::uint8_t(idat->data[2]) >> 1) & 3, 0);
    }
  }
}

TEST(PngWriter, TransparentColourAsTrns)
{
  TBitmap palette = Palette(5, TPixelFormat::pf8bit);
  palette.TransparentColor = color::RGB(32, 223, 7);  // entry 2
  // For a palette, tRNS has one alpha byte per entry and may stop early: entries 0 and 1 opaque, 2
  // clear, 3 and 4 opaque by default. The explicit length keeps the zero byte, at which a plain C
  // string would end.
  EXPECT_EQ(ChunkData(WritePng(palette, 6, true), "tRNS"), QByteArray("\xff\xff\x00", 3));

  TBitmap rgb(Noise(4, 4));
  rgb.TransparentColor = color::RGB(1, 2, 250);
  // For true colour the chunk is three 16-bit samples, high byte first, hence a zero before each
  // value.
  EXPECT_EQ(ChunkData(WritePng(rgb, 6, true), "tRNS"), QByteArray("\0\x01\0\x02\0\xfa", 6));

  // An alpha channel is transparency of its own: no tRNS beside it.
  TBitmap alpha(Noise(4, 4).convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(ChunkData(WritePng(alpha, 6, true), "tRNS"), "none");
  // Without the option nothing is transparent.
  EXPECT_EQ(ChunkData(WritePng(rgb, 6, false), "tRNS"), "none");
}

// Regular files of this process may not grow past the limit while it
// lives; a write beyond fails with EFBIG (the signal is ignored meanwhile).
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes)
  {
    // Ignored before the limit drops, since the signal's default action ends the process. The
    // destructor undoes both in reverse order.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FOld);
    rlimit limit = FOld;
    // Just the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, which the destructor relies on.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit FOld{};
  void (*FOldHandler)(int) = nullptr;
};

// GoogleTest builds a new fixture for each test, so each starts with an empty folder that is
// removed afterwards.
class SaveFiles : public testing::Test {
protected:
  QString Path(const QString& name) const { return FDir.filePath(name); }
  QTemporaryDir FDir;
};

TEST_F(SaveFiles, EachTypeForcesItsExtension)
{
  TSaveOptionsImage options = kSaveOptionsImageDefault;
  const TBitmap bitmap(Noise(8, 8));
  struct {
    TValidImageFormat type;
    const char* given;
    const char* written;
    const char* magic;
  } const rows[] = {
    {vifJPG, "photo.png", "photo.jpg", "\xff\xd8"},
    {vifBMP, "photo.jpg", "photo.bmp", "BM"},
    {vifPNG, "plain", "plain.png", "\x89PNG"},
    {vifPNG, "a.b/photo", "a.b/photo.png", "\x89PNG"},
    // Its own extension in capitals stays as written, not a second file.
    {vifJPG, "beach.JPG", "beach.JPG", "\xff\xd8"},
    {vifPNG, "chart.Png", "chart.Png", "\x89PNG"},
  };
  // The folder's dot must not be taken for the start of an extension: a.b/photo has none and gains
  // .png. The folder has to exist before the save.
  QDir(FDir.path()).mkdir("a.b");
  for (const auto& row : rows) {
    options.SelectedType = row.type;
    QString error;
    ASSERT_TRUE(SaveBitmapToImageFile(bitmap, Path(row.given), options, &error))
      << row.written << " " << error.toStdString();
    EXPECT_TRUE(testenv::ReadFile(Path(row.written)).startsWith(row.magic)) << row.written;
  }
  // Holds as long as no row above writes photo.png; the first one was given that name but must
  // write photo.jpg.
  EXPECT_FALSE(QFile::exists(Path("photo.png")));
  EXPECT_FALSE(QFile::exists(Path("beach.jpg")));
  options.SelectedType = TValidImageFormat(5);
  EXPECT_FALSE(SaveBitmapToImageFile(bitmap, Path("x"), options));
}

// The name given was chosen to be replaced; the one its swapped extension
// makes was not: a file standing there (a scan of the morning, say) stays.
TEST_F(SaveFiles, ASwappedExtensionNeverReplacesAnotherFile)
{
  TSaveOptionsImage options = kSaveOptionsImageDefault;
  const TBitmap bitmap(Noise(8, 8));
  testenv::WriteFile(Path("scan_001.jpg"), "the first scan");
  options.SelectedType = vifJPG;
  QString error;
  EXPECT_FALSE(SaveBitmapToImageFile(bitmap, Path("scan_001.bmp"), options, &error));
  EXPECT_TRUE(error.contains("scan_001.jpg")) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(Path("scan_001.jpg")), "the first scan");
  EXPECT_FALSE(QFile::exists(Path("scan_001.bmp")));
  // The name itself is replaced when given.
  ASSERT_TRUE(SaveBitmapToImageFile(bitmap, Path("scan_001.jpg"), options, &error))
      << error.toStdString();
  EXPECT_TRUE(testenv::ReadFile(Path("scan_001.jpg")).startsWith("\xff\xd8"));
}

TEST_F(SaveFiles, JpegMarkersFollowTheOptions)
{
  const TBitmap bitmap(Noise(16, 16).convertToFormat(QImage::Format_Indexed8), TPixelFormat::pf8bit);
  struct {
    const char* name;
    TSaveOptionsJPG options;
    std::uint8_t frame;
    int components;
    // The first step is 16 at quality 50 and scales as in libjpeg: at 95 it is (16 * 10 + 50) /
    // 100 = 2, at 100 it would be 0 and is raised to 1, and at the lowest quality it is capped at
    // 255. So 500 acts as 100, and 0 as the lowest quality.
    int firstLuminanceStep;
  } const rows[] = {
    {"progressive", {95, true, false}, 0xC2, 3, 2},
    {"baseline", {95, false, false}, 0xC0, 3, 2},
    {"grey", {50, false, true}, 0xC0, 1, 16},
    {"quality over 100", {500, false, false}, 0xC0, 3, 1},
    {"quality 0", {0, false, false}, 0xC0, 3, 255},
  };
  for (const auto& row : rows) {
    // Each row after the first has to replace the q.jpg of the row before.
    ASSERT_TRUE(SaveBitmapAsJPG(bitmap, Path("q"), row.options)) << row.name;
    const QByteArray jpeg = testenv::ReadFile(Path("q.jpg"));
    const QByteArray frame = jpegfix::FirstSegmentPayload(jpeg, row.frame);
    ASSERT_FALSE(frame.isEmpty()) << row.name;
    // The frame payload is precision, height and width (1 + 2 + 2 bytes), then the component
    // count. In the table segment, byte 0 names the table and byte 1 is its first step.
    EXPECT_EQ(int(frame[5]), row.components) << row.name;
    const QByteArray dqt = jpegfix::FirstSegmentPayload(jpeg, 0xDB);
    ASSERT_GE(dqt.size(), 2) << row.name;
    EXPECT_EQ(std::uint8_t(dqt[1]), row.firstLuminanceStep) << row.name;
    TJPEGImage back;
    back.LoadFromBytes(jpeg);
    EXPECT_EQ(back.Width(), 16);
  }
}

TEST_F(SaveFiles, AFailedSaveKeepsTheOldFile)
{
  const QByteArray old("the old file");
  // An empty bitmap cannot be encoded.
  testenv::WriteFile(Path("kept.bmp"), old);
  QString error;
  EXPECT_FALSE(SaveBitmapAsBMP(TBitmap(), Path("kept.bmp"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(SaveBitmapAsPNG(TBitmap(), Path("kept.png"), kSaveOptionsImageDefault.PNG));
  EXPECT_EQ(testenv::ReadFile(Path("kept.bmp")), old);

  // Writing fails after the encoding (files may not grow past 1000 bytes
  // for a moment): the old file stays.
  testenv::WriteFile(Path("kept.png"), old);
  {
    TFileSizeLimit limit(1000);
    // Cleared so that the check after the block speaks of the failed write and not of the empty
    // bitmap above.
    error.clear();
    EXPECT_FALSE(SaveBitmapAsPNG(TBitmap(Noise(40, 40)), Path("kept.png"),
                                 kSaveOptionsImageDefault.PNG, &error));
    EXPECT_FALSE(SaveBitmapAsJPG(TBitmap(Noise(40, 40)), Path("kept.png"),
                                 kSaveOptionsImageDefault.JPG));
    EXPECT_FALSE(SaveBitmapAsBMP(TBitmap(Noise(40, 40)), Path("kept.bmp")));
  }
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(testenv::ReadFile(Path("kept.png")), old);
  EXPECT_EQ(testenv::ReadFile(Path("kept.bmp")), old);
  EXPECT_FALSE(QFile::exists(Path("kept.jpg")));
  // The limit is lifted by now, so the missing folder alone makes this fail.
  EXPECT_FALSE(SaveBitmapAsBMP(TBitmap(Noise(2, 2)), Path("no/such/folder/x.bmp")));
}

TEST(SaveOptions, PixelFormatIndexOfASave)
{
  TSaveOptionsImage o = kSaveOptionsImageDefault;
  o.BMP.PixelFormat = 1;
  o.PNG.PixelFormat = 2;
  // No type has been chosen yet, so this also pins BMP as the default type.
  EXPECT_EQ(SaveOptionsPixelFormat(o), 1);
  o.SelectedType = vifJPG;
  // JPEG gives 4 whatever the other types' indexes are; a PNG index out of range, 40 below, falls
  // back to 4 as well.
  EXPECT_EQ(SaveOptionsPixelFormat(o), 4);
  o.SelectedType = vifPNG;
  EXPECT_EQ(SaveOptionsPixelFormat(o), 2);
  o.PNG.PixelFormat = 40;
  EXPECT_EQ(SaveOptionsPixelFormat(o), 4);
  o.SelectedType = TValidImageFormat(3);
  EXPECT_EQ(SaveOptionsPixelFormat(o), 3);
}

}  // namespace
