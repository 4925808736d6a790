/*
 * Turns a Targa image held in memory into a bitmap. CanLoad judges raw header bytes, while
 * ReadImageProperties parses the header and translates it into FImageProperties. LoadFromMemory
 * runs that translation first, because the colour manager setup, the image size and the choice of
 * unpacking depend on it, then parses the header again for the fields the properties do not hold.
 * One cursor passes over header, identification field, colour map and pixels in file order, so
 * each part must be consumed even when its content is not used.
 */
#include "imaging/readers/targa_graphic.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Constant initialisation makes the descriptor ready before any dynamic initialiser runs, so other
// static objects may refer to it.
constinit const TGraphicClass TTargaGraphic::Class{"TTargaGraphic",
                                                   &TReaderGraphic::Class,
                                                   &MakeGraphic<TTargaGraphic>,
                                                   &TTargaGraphic::CanLoad};

namespace {

const QString kTargaName = QStringLiteral("TGA");

struct TTargaHeader {
  std::uint8_t IdLength;
  std::uint8_t ColorMapType;
  std::uint8_t ImageType;
  std::uint16_t ColorMapLength;
  std::uint8_t ColorMapEntrySize;
  std::uint16_t Width;
  std::uint16_t Height;
  std::uint8_t PixelDepth;
  std::uint8_t Descriptor;
};

constexpr std::int64_t kHeaderSize = 18;

// The fields are packed in the file, so they are read one by one, in file order, instead of being
// copied over the struct. Reads and skips add up to the 18 bytes of kHeaderSize; callers make sure
// that these are present.
TTargaHeader ReadHeader(TByteCursor& cursor)
{
  TTargaHeader h;
  h.IdLength = cursor.ReadByte();
  h.ColorMapType = cursor.ReadByte();
  h.ImageType = cursor.ReadByte();
  cursor.Skip(2);  // first colour-map index
  h.ColorMapLength = cursor.ReadWord();
  h.ColorMapEntrySize = cursor.ReadByte();
  cursor.Skip(4);  // origin
  h.Width = cursor.ReadWord();
  h.Height = cursor.ReadWord();
  h.PixelDepth = cursor.ReadByte();
  h.Descriptor = cursor.ReadByte();
  return h;
}

bool IsGreyType(std::uint8_t imageType)
{
  return imageType == 3 || imageType == 11;
}

// The descriptor's low four bits count the attribute bits of a pixel; 8 of
// them in a 32-bit pixel are its alpha.
bool HasAlphaByte(const TTargaHeader& h)
{
  return h.PixelDepth == 32 && (h.Descriptor & 0x0F) == 8;
}

}  // namespace

// Targa has no signature at its start, so the test is whether the type, map flag, map entry size
// and pixel depth all hold plausible values. A bare header of 18 bytes is refused.
bool TTargaGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  if (size <= 18)
    return false;
  const std::uint8_t imageType = memory[2];
  const std::uint8_t mapEntrySize = memory[7];
  const std::uint8_t depth = memory[16];
  const bool typeKnown = imageType <= 3 || (imageType >= 9 && imageType <= 11);
  const bool mapSizeKnown = mapEntrySize == 0 || mapEntrySize == 15 || mapEntrySize == 16 ||
                            mapEntrySize == 24 || mapEntrySize == 32;
  const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  return typeKnown && memory[1] < 2 && mapSizeKnown && depthKnown;
}

bool TTargaGraphic::ReadImageProperties(const std::uint8_t* memory,
                                        std::int64_t size,
                                        int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  TByteCursor cursor(memory, size, kTargaName);
  if (!cursor.Has(kHeaderSize))
    return false;
  const TTargaHeader h = ReadHeader(cursor);
  TImageProperties& p = FImageProperties;
  p.Width = h.Width;
  p.Height = h.Height;
  p.BitsPerSample = 8;
  switch (h.PixelDepth) {
  case 8:
    p.ColorScheme = IsGreyType(h.ImageType) ? TColorScheme::csG : TColorScheme::csIndexed;
    p.SamplesPerPixel = 1;
    break;
  // Colour of 16 bits falls through to the 15-bit case and is described as three samples of five
  // bits. BitsPerPixel is then 15 for both, so the size of a stored pixel has to come from
  // PixelDepth instead.
  case 16:
    if (IsGreyType(h.ImageType)) {
      // Grey and alpha, a byte each.
      p.ColorScheme = TColorScheme::csGA;
      p.SamplesPerPixel = 2;
      break;
    }
    [[fallthrough]];
  case 15:
    p.ColorScheme = TColorScheme::csRGB;
    p.BitsPerSample = 5;
    p.SamplesPerPixel = 3;
    break;
  case 24:
    p.ColorScheme = TColorScheme::csRGB;
    p.SamplesPerPixel = 3;
    break;
  case 32:
    p.ColorScheme = TColorScheme::csRGBA;
    p.SamplesPerPixel = 4;
    break;
  default:
    break;  // no samples: the colour manager refuses the layout
  }
  p.BitsPerPixel = std::uint8_t(p.SamplesPerPixel * p.BitsPerSample);
  p.Compression =
    h.ImageType >= 9 && h.ImageType <= 11 ? TCompressionType::ctRLE : TCompressionType::ctNone;
  return true;
}

void TTargaGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // Besides filling FImageProperties, success here proves that the header is complete, which the
  // second ReadHeader below relies on.
  if (!ReadImageProperties(memory, size, imageIndex))
    return;
  // Each ordinary return below this point calls Finish itself; a new early exit must do the same.
  TLoadScope scope(*this);
  TByteCursor cursor(memory, size, kTargaName);
  const TTargaHeader h = ReadHeader(cursor);
  const TImageProperties& p = FImageProperties;

  StartProgressStage(kStagePreparing);
  TColorManager& cm = ColorManager();
  // Grey with alpha is spread to blue, green, red and alpha below.
  const bool greyAlpha = p.ColorScheme == TColorScheme::csGA;
  const bool alpha = greyAlpha || HasAlphaByte(h);
  cm.SetSourceSamplesPerPixel(p.SamplesPerPixel);
  cm.SetTargetSamplesPerPixel(greyAlpha ? 4 : p.SamplesPerPixel);
  cm.SetSourceColorScheme(p.ColorScheme);
  cm.SetTargetColorScheme(alpha ? TColorScheme::csBGRA : TColorScheme::csBGR);
  cm.SetSourceBitsPerSample(p.BitsPerSample);
  cm.SetTargetBitsPerSample(p.BitsPerSample);

  if (!cursor.Has(h.IdLength)) {
    scope.Finish();
    return;
  }
  cursor.Skip(h.IdLength);

  QVector<QRgb> palette;
  if (h.ColorMapType == 1) {
    // Entries of 15 bits take two bytes each, like those of 16.
    const int entryBytes = (h.ColorMapEntrySize + 7) / 8;
    const std::int64_t mapBytes = std::int64_t(h.ColorMapLength) * entryBytes;
    if (!cursor.Has(mapBytes)) {
      scope.Finish();
      return;
    }
    // The whole map is consumed, also for grey types and for maps of more than 256 entries;
    // otherwise the cursor would not stand at the first pixel.
    const std::span<const std::uint8_t> map = cursor.Read(mapBytes);
    const int entries = std::min<int>(h.ColorMapLength, 256);
    if (!IsGreyType(h.ImageType)) {
      switch (h.ColorMapEntrySize) {
      case 24:
        palette =
          cm.CreateColorPalette({map}, TRawPaletteFormat::pfInterlaced8Triple, entries, true);
        break;
      case 32:
        palette = cm.CreateColorPalette({map}, TRawPaletteFormat::pfInterlaced8Quad, entries, true);
        break;
      case 15:
      case 16:
        for (int i = 0; i < entries; ++i) {
          // Each five-bit channel is moved to the top of its byte, so 31 becomes 248 and 0x7FFF
          // gives 248, 248, 248.
          const std::uint16_t v = LEWord(map.data() + 2 * i);
          palette.append(qRgb((v & 0x7C00) >> 7, (v & 0x3E0) >> 2, (v & 0x1F) << 3));
        }
        break;
      default:
        break;
      }
    }
  }

  const int width = p.Width;
  const int height = p.Height;
  if (!IsImageSizeAllowed(width, height))
    RaiseInvalidFormat(kTargaName);
  const std::size_t pixelBytes = std::size_t(h.PixelDepth + 7) / 8;
  const std::size_t rowBytes = std::size_t(width) * pixelBytes;
  const std::int64_t imageBytes = std::int64_t(rowBytes) * height;
  const bool packed = p.Compression == TCompressionType::ctRLE;
  // Data too short for the pixels leaves the image empty before it is made:
  // a packet gives at most 128 pixels.
  const std::int64_t packets = cursor.Remaining() / std::int64_t(1 + pixelBytes) + 1;
  // Packed data is only bounded here, before memory is claimed for it. For 10,000 pixels of 24
  // bits, 311 remaining bytes give 311 / 4 + 1 = 78 packets, at most 9,984 pixels, and are
  // refused; 312 bytes pass. Unpacked data must be there in full.
  if (packed ? std::int64_t(width) * height > packets * 128 : !cursor.Has(imageBytes)) {
    scope.Finish();
    return;
  }
  CreateBitmap(width, height, kTargaName);
  if (FBitmap.PixelFormat() == TPixelFormat::pf8bit) {
    // An indexed image without a colour map of its own is shown in grey.
    SetBitmapPalette(IsGreyType(h.ImageType) || palette.isEmpty() ? cm.CreateGrayscalePalette(false)
                                                                  : palette);
  }
  EndProgressStage();

  StartProgressStage(kStageTransfering);
  // Owns the bytes that the span below looks at, so it has to outlive the row loop.
  std::vector<std::uint8_t> unpacked;
  std::span<const std::uint8_t> pixels;
  if (packed) {
    unpacked.resize(std::size_t(imageBytes));
    Decoder = std::make_unique<TTargaRLEDecoder>(h.PixelDepth);
    std::span<const std::uint8_t> source = cursor.Rest();
    std::span<std::uint8_t> dest(unpacked);
    Decoder->Decode(source, dest, std::int64_t(width) * height, 0);
    // Whatever remains of dest was not filled, so the packets ended early. The bitmap exists by
    // now and must be dropped to leave the image empty.
    if (!dest.empty()) {
      FBitmap.SetImage(QImage());
      scope.Finish();
      return;
    }
    pixels = unpacked;
  } else {
    pixels = cursor.Read(imageBytes);
  }

  // The descriptor places the first row at the top (bit 5) and the first
  // column at the right (bit 4).
  const bool topDown = (h.Descriptor & 0x20) != 0;
  const bool rightToLeft = (h.Descriptor & 0x10) != 0;
  const bool padAlpha = FBitmap.Image().format() == QImage::Format_RGB32;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = FBitmap.ScanLine(topDown ? y : height - 1 - y);
    const std::uint8_t* row = pixels.data() + std::size_t(y) * rowBytes;
    if (greyAlpha) {
      for (int x = 0; x < width; ++x, row += 2) {
        // At a width of 4, a right-to-left row puts its first pixel at byte 12.
        std::uint8_t* out = line + 4 * std::size_t(rightToLeft ? width - 1 - x : x);
        out[0] = out[1] = out[2] = row[0];
        out[3] = row[1];
      }
      RowProgress(y);
      continue;
    }
    // The file's byte order is the bitmap's: rows go over as they are.
    std::memcpy(line, row, rowBytes);
    // Whole pixels are swapped from both ends inward, keeping the byte order within each; the
    // middle pixel of an odd width stays in place.
    if (rightToLeft)
      for (int left = 0, right = width - 1; left < right; ++left, --right)
        std::swap_ranges(line + std::size_t(left) * pixelBytes,
                         line + std::size_t(left + 1) * pixelBytes,
                         line + std::size_t(right) * pixelBytes);
    if (padAlpha) {
      // The fourth byte is not shown; the format wants it opaque.
      for (std::size_t x = 3; x < rowBytes; x += 4)
        line[x] = 0xFF;
    }
    RowProgress(y);
  }
  EndProgressStage();
  scope.Finish();
}
