#include "imaging/readers/ged_graphic.h"

#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <optional>
#include <string_view>

constinit const TGraphicClass TGEDGraphic::Class{"TGEDGraphic",
                                                 &TReaderGraphic::Class,
                                                 &MakeGraphic<TGEDGraphic>,
                                                 &TGEDGraphic::CanLoad};

namespace {

const QString kGEDName = QStringLiteral("GED");

constexpr std::int64_t kInfoHeaderSize = 40;
constexpr std::int64_t kFileHeaderSize = 14;

// The embedded device-independent bitmap: where it starts and what its
// information header says.
struct TThumbnail {
  std::int64_t Offset = 0;  // of the information header
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // negative for rows stored top-down
  std::uint16_t BitsPerPixel = 0;
  std::uint32_t Compression = 0;
  std::uint32_t ImageSize = 0;
};

// The thumbnail's information header, when the file has one and it lies
// inside the data.
std::optional<TThumbnail> FindThumbnail(const std::uint8_t* memory, std::int64_t size)
{
  const TByteCursor cursor(memory, size, kGEDName);
  if (!cursor.HasAt(0, 55) || memory[52] != 95)
    return std::nullopt;
  // A 2-byte mark ("Q..."), a 4-byte length, then the bitmap.
  const std::int64_t mark = 55 + std::int64_t(memory[54]);
  if (!cursor.HasAt(mark, 6 + kInfoHeaderSize) || memory[mark] != 81 ||
      LELong(memory + mark + 6) != kInfoHeaderSize)
    return std::nullopt;
  TThumbnail t;
  t.Offset = mark + 6;
  const std::uint8_t* header = memory + t.Offset;
  t.Width = std::int32_t(LELong(header + 4));
  t.Height = std::int32_t(LELong(header + 8));
  t.BitsPerPixel = LEWord(header + 14);
  t.Compression = LELong(header + 16);
  t.ImageSize = LELong(header + 20);
  return t;
}

}  // namespace

bool TGEDGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The test reads up to byte 127, so the data must reach that far.
  static constexpr std::string_view kSignature("A&L-\0ARTS & LETTERS", 19);
  return size > 127 && TextAt(memory, kSignature, true) && memory[31] >= 133 && memory[32] == '_' &&
         memory[127] == 'Q';
}

bool TGEDGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  if (size <= 50 || memory[50] < 133)
    return false;
  const std::optional<TThumbnail> thumbnail = FindThumbnail(memory, size);
  if (!thumbnail)
    return true;
  TImageProperties& p = FImageProperties;
  p.Width = thumbnail->Width;
  p.Height = thumbnail->Height == INT32_MIN ? 0 : std::abs(thumbnail->Height);
  p.BitsPerPixel = std::uint8_t(std::min<int>(thumbnail->BitsPerPixel, 255));
  if (thumbnail->BitsPerPixel <= 8) {
    p.BitsPerSample = p.BitsPerPixel;
    p.SamplesPerPixel = 1;
    p.ColorScheme = TColorScheme::csIndexed;
  }
  p.Compression = thumbnail->Compression == 1 || thumbnail->Compression == 2
                    ? TCompressionType::ctRLE
                    : TCompressionType::ctNone;
  return true;
}

void TGEDGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  if (!ReadImageProperties(memory, size, imageIndex))
    return;
  const std::optional<TThumbnail> thumbnail = FindThumbnail(memory, size);
  if (!thumbnail || !IsImageSizeAllowed(FImageProperties.Width, FImageProperties.Height))
    return;
  const TThumbnail& t = *thumbnail;
  const TByteCursor cursor(memory, size, kGEDName);

  // The colour table (and the masks of bit-field images) follow the header.
  std::int64_t tableBytes = 0;
  if (t.BitsPerPixel <= 8)
    tableBytes = (std::int64_t(1) << t.BitsPerPixel) * 4;
  else if (t.Compression == 3)
    tableBytes = 12;
  const std::int64_t pixelOffset = t.Offset + kInfoHeaderSize + tableBytes;
  std::int64_t pixelBytes;
  if (t.Compression == 1 || t.Compression == 2) {
    pixelBytes = t.ImageSize != 0 ? std::int64_t(t.ImageSize) : size - pixelOffset;
  } else {
    const std::int64_t stride =
      (std::int64_t(FImageProperties.Width) * t.BitsPerPixel + 31) / 32 * 4;
    pixelBytes = stride * FImageProperties.Height;
  }
  if (pixelBytes <= 0 || !cursor.HasAt(pixelOffset, pixelBytes))
    return;

  // The bitmap goes to the platform's BMP reader behind a file header of its own.
  const std::int64_t dibBytes = pixelOffset + pixelBytes - t.Offset;
  QByteArray bmp;
  bmp.reserve(qsizetype(kFileHeaderSize + dibBytes));
  const auto put32 = [&bmp](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bmp.append(char(v >> (8 * i)));
  };
  bmp.append("BM");
  put32(std::uint32_t(kFileHeaderSize + dibBytes));
  put32(0);
  put32(std::uint32_t(kFileHeaderSize + kInfoHeaderSize + tableBytes));
  bmp.append(reinterpret_cast<const char*>(memory + t.Offset), qsizetype(dibBytes));
  // Read as any BMP is: a run-length size its bytes cannot give is refused
  // before the image is made.
  QBuffer buffer(&bmp);
  if (!buffer.open(QIODevice::ReadOnly))
    return;
  TBitmapPicture picture;
  try {
    picture.LoadFromStream(buffer);
  } catch (const EInvalidGraphic&) {
    return;
  }
  FBitmap = TBitmap(picture.Image().convertToFormat(QImage::Format_RGB32));
}
