/*
 * Loads uncompressed cells of one byte per pixel: a 32-byte header, 256 colour triples, then the
 * rows without padding. LoadFromMemory first has ReadImageProperties fill the shared image
 * properties, then reads palette and pixels with a cursor of its own and copies them into the
 * bitmap.
 */
#include "imaging/readers/autodesk_graphic.h"

#include <algorithm>
#include <cstring>

constinit const TGraphicClass TAutodeskGraphic::Class{"TAutodeskGraphic",
                                                      &TReaderGraphic::Class,
                                                      &MakeGraphic<TAutodeskGraphic>,
                                                      &TAutodeskGraphic::CanLoad};

namespace {

const QString kAutodeskName = QStringLiteral("Autodesk");

constexpr std::int64_t kHeaderSize = 32;
constexpr std::int64_t kPaletteSize = 256 * 3;

}  // namespace

bool TAutodeskGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // Bytes 10 and 11 limit the reader to the one layout that LoadFromMemory can copy directly.
  return size > 32 && LEWord(memory) == 0x9119 && memory[10] == 8 && memory[11] == 0;
}

bool TAutodeskGraphic::ReadImageProperties(const std::uint8_t* memory,
                                           std::int64_t size,
                                           int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  TByteCursor cursor(memory, size, kAutodeskName);
  cursor.Seek(2);
  TImageProperties& p = FImageProperties;
  p.Width = cursor.ReadWord();
  p.Height = cursor.ReadWord();
  p.ColorScheme = TColorScheme::csIndexed;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 1;
  p.BitsPerPixel = 8;
  p.Compression = TCompressionType::ctNone;
  return true;
}

void TAutodeskGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  ReadImageProperties(memory, size, imageIndex);
  TLoadScope scope(*this);
  const int width = FImageProperties.Width;
  const int height = FImageProperties.Height;
  TByteCursor cursor(memory, size, kAutodeskName);
  cursor.Seek(kHeaderSize);
  // Reading the palette moves the cursor on to the pixels at offset 800. A 320 by 200 cell thus
  // needs 800 + 64000 = 64800 bytes. The product is formed in 64 bits because two int sides could
  // overflow an int.
  const std::span<const std::uint8_t> colours = cursor.Read(kPaletteSize);
  // All rows must be there before the image is made.
  const std::span<const std::uint8_t> pixels = cursor.Read(std::int64_t(width) * height);

  StartProgressStage(kStageTransfering);
  SetIndexedLayout(8);
  CreateBitmap(width, height, kAutodeskName);
  QVector<QRgb> palette;
  palette.reserve(256);
  // Six bits per channel.
  const auto channel = [&](int i) { return std::min(colours[std::size_t(i)] * 4, 255); };
  // Entry i takes bytes 3i to 3i + 2 as red, green and blue. The largest six-bit value, 63, gives
  // 252; anything from 64 on is capped at 255.
  for (int i = 0; i < 256; ++i)
    palette.append(qRgb(channel(3 * i), channel(3 * i + 1), channel(3 * i + 2)));
  SetBitmapPalette(palette);
  // Source rows follow each other every width bytes, while the bitmap supplies its own address for
  // each row, so they are copied one at a time.
  for (int y = 0; y < height; ++y) {
    std::memcpy(
      FBitmap.ScanLine(y), pixels.data() + std::size_t(y) * std::size_t(width), std::size_t(width));
    RowProgress(y);
  }
  EndProgressStage();
  scope.Finish();
}
