/*
 * Reads a PCX file into an indexed or 24-bit bitmap. ReadHeader decodes the fixed header for both
 * ReadImageProperties, which checks the maker and the picture bounds and fills FImageProperties,
 * and LoadFromMemory, which reads it again for the fields the properties lack. Loading settles the
 * layout, colour manager and palette, then checks the data length before it creates the bitmap.
 * Run-length data is unpacked into one buffer first, so the row loop treats both encodings alike.
 */
#include "imaging/readers/pcx_graphic.h"

#include <vector>

constinit const TGraphicClass TPCXGraphic::Class{"TPCXGraphic",
                                                 &TReaderGraphic::Class,
                                                 &MakeGraphic<TPCXGraphic>,
                                                 &TPCXGraphic::CanLoad};

namespace {

const QString kPCXName = QStringLiteral("PCX or SCR");

constexpr std::int64_t kHeaderSize = 128;
constexpr std::int64_t kEndPaletteSize = 769;  // the byte 12 and 256 triples

// The display's 16-colour palette, for files that name none of their own.
const QVector<QRgb> kSystemPalette16 = {qRgb(0, 0, 0),
                                        qRgb(128, 0, 0),
                                        qRgb(0, 128, 0),
                                        qRgb(128, 128, 0),
                                        qRgb(0, 0, 128),
                                        qRgb(128, 0, 128),
                                        qRgb(0, 128, 128),
                                        qRgb(192, 192, 192),
                                        qRgb(128, 128, 128),
                                        qRgb(255, 0, 0),
                                        qRgb(0, 255, 0),
                                        qRgb(255, 255, 0),
                                        qRgb(0, 0, 255),
                                        qRgb(255, 0, 255),
                                        qRgb(0, 255, 255),
                                        qRgb(255, 255, 255)};

// Filled field by field from the cursor, not laid over the file's bytes, so padding and the
// machine's byte order do not matter.
struct TPCXHeader {
  std::uint8_t Manufacturer;
  std::uint8_t Version;
  std::uint8_t Encoding;
  std::uint8_t BitsPerPlane;
  std::uint16_t XMin, YMin, XMax, YMax;
  std::uint16_t HorzResolution, VertResolution;
  // 16 triples of 3 bytes. The span owns nothing, so a header must not be used after the memory it
  // was read from is gone.
  std::span<const std::uint8_t> Palette16;
  std::uint8_t Planes;
  std::uint16_t BytesPerLine;
  std::uint16_t PaletteType;
};

TPCXHeader ReadHeader(const std::uint8_t* memory, std::int64_t size)
{
  TByteCursor cursor(memory, size, kPCXName);
  // One test covers the reads below, which take 70 bytes of the 128.
  if (!cursor.Has(kHeaderSize))
    cursor.Fail();
  TPCXHeader h;
  h.Manufacturer = cursor.ReadByte();
  h.Version = cursor.ReadByte();
  h.Encoding = cursor.ReadByte();
  h.BitsPerPlane = cursor.ReadByte();
  h.XMin = cursor.ReadWord();
  h.YMin = cursor.ReadWord();
  h.XMax = cursor.ReadWord();
  h.YMax = cursor.ReadWord();
  h.HorzResolution = cursor.ReadWord();
  h.VertResolution = cursor.ReadWord();
  h.Palette16 = cursor.Read(48);
  // Byte 64, between the palette and the plane count, is not used.
  cursor.Skip(1);
  h.Planes = cursor.ReadByte();
  h.BytesPerLine = cursor.ReadWord();
  h.PaletteType = cursor.ReadWord();
  return h;
}

// The layouts whose rows the reader knows: one plane of 1, 2, 4 or 8 bits,
// four planes of 1 bit, three planes of 8 bits.
bool IsKnownLayout(int planes, int bits)
{
  if (planes == 1)
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
  return (planes == 4 && bits == 1) || (planes == 3 && bits == 8);
}

}  // namespace

bool TPCXGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The size test comes first, since the bytes read below exist only in a file that passes it.
  if (size <= 128)
    return false;
  const std::uint8_t version = memory[1];
  return (memory[0] == 10 || memory[0] == 12) &&
         (version == 0 || version == 2 || version == 3 || version == 5) && memory[2] < 2;
}

bool TPCXGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  const TPCXHeader h = ReadHeader(memory, size);
  if (h.Manufacturer != 10 && h.Manufacturer != 205)
    return false;
  // The bounds are inclusive, so equal ones give a side of 1 pixel and 0 to 639 gives 640.
  // Reversed ones would give a size of zero or less.
  if (h.XMax < h.XMin || h.YMax < h.YMin)
    RaiseInvalidFormat(kPCXName);
  TImageProperties& p = FImageProperties;
  p.Width = h.XMax - h.XMin + 1;
  p.Height = h.YMax - h.YMin + 1;
  p.SamplesPerPixel = h.Planes;
  p.BitsPerSample = h.BitsPerPlane;
  const int bitsPerPixel = h.Planes * h.BitsPerPlane;
  // Two header bytes multiply to as much as 65025, which would wrap in 8 bits. The loader works
  // with its own unclamped product.
  p.BitsPerPixel = std::uint8_t(std::min(bitsPerPixel, 255));
  p.ColorScheme = bitsPerPixel > 8 ? TColorScheme::csRGB : TColorScheme::csIndexed;
  p.Compression = h.Encoding == 1 ? TCompressionType::ctRLE : TCompressionType::ctNone;
  p.XResolution = h.HorzResolution;
  p.YResolution = h.VertResolution;
  return true;
}

void TPCXGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  if (!ReadImageProperties(memory, size, imageIndex))
    return;
  TLoadScope scope(*this);
  const TPCXHeader h = ReadHeader(memory, size);
  const TImageProperties& p = FImageProperties;
  const int width = p.Width;
  const int height = p.Height;
  const int planes = h.Planes;
  const int bits = h.BitsPerPlane;
  const int bitsPerPixel = planes * bits;

  StartProgressStage(kStagePreparing);
  // The palette choice and the row loop below handle just these layouts, so any other is refused
  // before they run.
  if (!IsKnownLayout(planes, bits))
    GraphicErrorFmt(QStringLiteral("Invalid color format in %s file."), {QStringLiteral("PCX")});
  // A plane's row must hold the whole width, or the row loop would read past it: 100 pixels of 4
  // bits need 400 bits, so 50 bytes pass and 49 do not. Spare bytes at the end of a row are
  // allowed.
  if (std::int64_t(h.BytesPerLine) * 8 < std::int64_t(width) * bits)
    RaiseInvalidFormat(kPCXName);

  TColorManager& cm = ColorManager();
  const bool indexed = p.ColorScheme == TColorScheme::csIndexed;
  cm.SetSourceColorScheme(p.ColorScheme);
  cm.SetSourceBitsPerSample(bits);
  cm.SetSourceSamplesPerPixel(planes);
  cm.SetTargetColorScheme(indexed ? TColorScheme::csIndexed : TColorScheme::csBGR);
  // 2-bit pixels are widened to 4 bits in the bitmap; the other depths keep theirs.
  cm.SetTargetBitsPerSample(bitsPerPixel == 2 ? 4 : bits);
  cm.SetTargetSamplesPerPixel(planes);
  // Asked after the target is set up: pfCustom means that no ready pixel format fits the separate
  // planes, so the row loop has to merge them itself.
  const bool fourPlanes = cm.TargetPixelFormat() == TPixelFormat::pfCustom;
  if (fourPlanes) {
    // Four 1-bit planes make one 4-bit index per pixel.
    cm.SetSourceBitsPerSample(4);
    cm.SetSourceSamplesPerPixel(1);
    cm.SetTargetBitsPerSample(4);
    cm.SetTargetSamplesPerPixel(1);
  }

  // The 256-colour block at the end of 8-bit images.
  const bool endPalette = bitsPerPixel == 8 && size - kEndPaletteSize >= kHeaderSize &&
                          memory[size - kEndPaletteSize] == 12;
  TByteCursor cursor(memory, size, kPCXName);
  QVector<QRgb> palette;
  // 24-bit images need no palette. Otherwise the first case that fits wins, so version 3 is tested
  // before the header's palette, and PaletteType counts only where the cases above it did not
  // apply.
  if (bitsPerPixel != 24) {
    if (h.Version == 3 && bitsPerPixel > 1)
      palette = kSystemPalette16;
    else if (bitsPerPixel == 1)
      palette = cm.CreateGrayscalePalette(false);
    else if (bitsPerPixel == 8 && endPalette)
      palette = cm.CreateColorPalette({cursor.At(size - kEndPaletteSize + 1, 768)},
                                      TRawPaletteFormat::pfInterlaced8Triple,
                                      256,
                                      false);
    else if (h.PaletteType == 2 || bitsPerPixel == 8)
      // An 8-bit image without a palette of its own is shown in grey.
      palette = cm.CreateGrayscalePalette(false);
    else
      // 2-bit images stretch their four header colours over the 16 entries.
      palette = cm.CreateColorPalette(
        {h.Palette16}, TRawPaletteFormat::pfInterlaced8Triple, 1 << bitsPerPixel, false);
  }

  // A row holds its planes one after the other, each BytesPerLine long: three planes of 640 bytes
  // make 1920.
  const std::int64_t lineBytes = std::int64_t(planes) * h.BytesPerLine;
  // Computed in 64 bits, as the header's fields can ask for far more than 32 bits hold. In the
  // check below, 1000 bytes of run-length data allow an image of up to 32000 bytes, and 1000 bytes
  // of plain data one of 1000.
  const std::int64_t imageBytes = lineBytes * height;
  // The palette block is cut off, so its bytes can neither be decoded as pixels nor count towards
  // the length check.
  const std::int64_t dataEnd = endPalette ? size - kEndPaletteSize : size;
  if (dataEnd < kHeaderSize)
    RaiseInvalidFormat(kPCXName);
  const std::span<const std::uint8_t> data = cursor.At(kHeaderSize, dataEnd - kHeaderSize);
  // A run of two bytes gives at most 63: data that cannot give the image is
  // refused before the image or its buffer is made.
  if (imageBytes > std::int64_t(data.size()) * (p.Compression == TCompressionType::ctRLE ? 32 : 1))
    RaiseInvalidFormat(kPCXName);
  CreateBitmap(width, height, kPCXName);
  if (!palette.isEmpty())
    SetBitmapPalette(palette);

  // Declared outside the branch because pixels may point into it until the last row is converted.
  std::vector<std::uint8_t> unpacked;
  std::span<const std::uint8_t> pixels = data;
  if (p.Compression == TCompressionType::ctRLE) {
    unpacked.resize(std::size_t(imageBytes));
    Decoder = std::make_unique<TPCXRLEDecoder>();
    std::span<const std::uint8_t> source = data;
    std::span<std::uint8_t> dest(unpacked);
    Decoder->Decode(source, dest, imageBytes, 0);
    // Decode moves dest on past what it has written. Anything left over means that the data ended
    // before the image was full, and the file is refused rather than shown with blank rows.
    if (!dest.empty())
      RaiseInvalidFormat(kPCXName);
    pixels = unpacked;
  }
  EndProgressStage();

  StartProgressStage(kStageTransfering);
  const std::size_t planeBytes = h.BytesPerLine;
  for (int y = 0; y < height; ++y) {
    // Stays inside pixels for every row: plain data was checked to hold imageBytes, and the
    // unpacked buffer has exactly that size.
    const std::span<const std::uint8_t> line =
      pixels.subspan(std::size_t(y) * std::size_t(lineBytes), std::size_t(lineBytes));
    if (fourPlanes) {
      std::uint8_t* target = FBitmap.ScanLine(y);
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit of its byte: x = 10 is found in byte 1 after a
        // shift by 5.
        const std::size_t byte = std::size_t(x) / 8;
        const int shift = 7 - x % 8;
        // Plane 0 gives the lowest bit of the index: the bits 1, 0, 1, 0 from planes 0 to 3 make
        // 5.
        int index = 0;
        for (int plane = 0; plane < 4; ++plane)
          index |= ((line[std::size_t(plane) * planeBytes + byte] >> shift) & 1) << plane;
        // Indexed8 holds each 4-bit index in a byte of its own.
        target[x] = std::uint8_t(index);
      }
    } else if (planes == 3) {
      // The three planes go in as separate spans, and the colour manager's BGR target interleaves
      // them.
      ConvertRowToBitmap(y,
                         {line.subspan(0, planeBytes),
                          line.subspan(planeBytes, planeBytes),
                          line.subspan(2 * planeBytes, planeBytes)},
                         width);
    } else {
      ConvertRowToBitmap(y, {line}, width);
    }
    RowProgress(y);
  }
  EndProgressStage();
  scope.Finish();
}
