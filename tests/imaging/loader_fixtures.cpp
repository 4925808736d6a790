/*
 * Builds input for image loader tests: a tiny paged format with its own reader, and JPEG files
 * with unusual structure. PagesFile() and TPagesGraphic::LoadFromMemory() share one byte layout
 * and must change together. TScopedGlobalFormats makes the format known for its lifetime, and also
 * clears the static RowHook that tests use to step in during a load.
 */
#include "tests/imaging/loader_fixtures.h"

#include "imaging/readers/format_registry.h"
#include "tests/imaging/jpeg_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

#include <vector>

namespace loaderfix {

namespace {

void PutWord(QByteArray& out, int v)
{
  // Low byte first, so 300 becomes 2C 01. Bits above the lowest 16 are lost.
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}

}  // namespace

// The layout is 4 bytes of signature, 1 of page count and 9 per page, so two pages make 23 bytes.
// No pixels are stored, just one grey value per page.
QByteArray PagesFile(const std::vector<TPage>& pages)
{
  QByteArray out("TPGS");
  out.append(char(pages.size()));
  for (const TPage& p : pages) {
    PutWord(out, p.width);
    PutWord(out, p.height);
    PutWord(out, p.xResolution);
    PutWord(out, p.yResolution);
    out.append(char(p.grey));
  }
  return out;
}

constinit const TGraphicClass TPagesGraphic::Class{"TPagesGraphic", &TReaderGraphic::Class,
                                                   &MakeGraphic<TPagesGraphic>,
                                                   &TPagesGraphic::CanLoad};

std::function<void(int row)> TPagesGraphic::RowHook;

bool TPagesGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The size is tested first, so memcmp() does not read past a short input. A count of zero passes
  // here and fails when a page is loaded.
  return size >= 5 && std::memcmp(memory, "TPGS", 4) == 0;
}

void TPagesGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  TByteCursor cursor(memory, size, QStringLiteral("TPGS"));
  if (!CanLoad(memory, size))
    cursor.Fail();
  cursor.Skip(4);
  const int count = cursor.ReadByte();
  if (imageIndex < 0 || imageIndex >= count)
    cursor.Fail();
  // Page 2 starts at 5 + 2 * 9 = 23.
  cursor.Skip(std::int64_t(imageIndex) * 9);
  const int width = cursor.ReadWord();
  const int height = cursor.ReadWord();
  const int xResolution = cursor.ReadSmallInt();
  const int yResolution = cursor.ReadSmallInt();
  const int grey = cursor.ReadByte();
  if (width == 0 || height == 0)
    cursor.Fail();
  TImageProperties& p = ImageProperties();
  p.Width = width;
  p.Height = height;
  p.XResolution = float(xResolution);
  p.YResolution = float(yResolution);
  p.ImageCount = std::uint32_t(count);
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(qRgb(grey, grey, grey));
  Progress(TProgressStage::psStarting, 0, false, QRect(), QString());
  for (int y = 0; y < height; ++y) {
    if (RowHook)
      RowHook(y);
    // Four rows report 0, 25, 50 and 75; the 100 comes with the ending stage.
    Progress(TProgressStage::psRunning, y * 100 / height, false, QRect(0, y, width, 1), QString());
  }
  Progress(TProgressStage::psEnding, 100, false, QRect(), QString());
  // Handed over last, so an exception from the hook leaves the bitmap without this image.
  FBitmap.SetImage(std::move(image));
}

TScopedGlobalFormats::TScopedGlobalFormats()
{
  // An existing list is used as it is; FOwn records whether the destructor has to tear it down.
  if (!GlobalFileFormatList()) {
    InitializeReaderFileFormats();
    InitializeThumbnailFileFormats();
    FOwn = true;
  }
  GlobalFileFormatList()->RegisterFileFormat(QStringLiteral("tpgs"), QStringLiteral("Test pages"),
                                             QString(), true, TPagesGraphic::Class);
}

TScopedGlobalFormats::~TScopedGlobalFormats()
{
  // The hook may refer to locals of the test that is ending.
  TPagesGraphic::RowHook = nullptr;
  if (TFileFormatList* list = GlobalFileFormatList())
    list->UnregisterFileFormat(QString(), TPagesGraphic::Class);
  if (FOwn)
    FinalizeReaderFileFormats();
}

QByteArray Jpeg(int width, int height, int quality, bool progressive)
{
  return jpegfix::EncodeReference(jpegfix::TestPicture(width, height), quality, 2, progressive);
}

QByteArray ManyScansJpeg()
{
  const int size = 16;
  std::vector<JSAMPLE> pixels(std::size_t(size * size));
  for (int i = 0; i < size * size; ++i)
    pixels[std::size_t(i)] = JSAMPLE((i * 37) & 0xFF);

  // DC first, then every AC coefficient on its own, its bits from the tenth
  // down to the first in a scan each.
  std::vector<jpeg_scan_info> scans;
  scans.push_back({1, {0}, 0, 0, 0, 0});
  // Eleven scans for each of 63 coefficients, plus the DC scan, make 694.
  for (int k = 1; k < 64; ++k) {
    scans.push_back({1, {0}, k, k, 0, 10});
    for (int bit = 10; bit > 0; --bit)
      scans.push_back({1, {0}, k, k, bit, bit - 1});
  }

  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);  // fixtures are valid: errors end the test run
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = size;
  cinfo.image_height = size;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  // Set after jpeg_set_defaults(), which clears the scan script. The vector must live until
  // compression ends.
  cinfo.scan_info = scans.data();
  cinfo.num_scans = int(scans.size());
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = pixels.data() + cinfo.next_scanline * size;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
  // jpeg_mem_dest() allocated this buffer with malloc(), and the bytes are copied by now.
  std::free(out);
  return bytes;
}

QByteArray JpegClaimingSize(int width, int height)
{
  QByteArray jpeg = Jpeg(16, 16);
  // The frame header: FF C0, length, precision, height, width.
  const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  if (sof < 0)
    return QByteArray();
  // Only the header changes; the coded data still covers 16 x 16. A height of 5000 is stored as 13
  // 88.
  jpeg[sof + 5] = char(height >> 8);
  jpeg[sof + 6] = char(height & 0xFF);
  jpeg[sof + 7] = char(width >> 8);
  jpeg[sof + 8] = char(width & 0xFF);
  return jpeg;
}

}  // namespace loaderfix
