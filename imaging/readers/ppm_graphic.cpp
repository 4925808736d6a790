/*
 * Decodes the six portable any-map variants into a bitmap: 1 bit with a palette, 8-bit grey with a
 * palette, or BGR colour. The header is parsed first for the image properties and again for the
 * data offset and maximum value, and the data length is checked before the bitmap is made. The
 * colour manager must be set up before the bitmap and its palette are created. After that one loop
 * fills the rows from top to bottom, with text samples coming from a tokenizer and raw ones from
 * the byte cursor. Grey and 1-bit rows are written straight into the scan line, while colour rows
 * go through the row converter.
 */
#include "imaging/readers/ppm_graphic.h"

#include "imaging/pnm_header.h"

#include <algorithm>
#include <cstring>
#include <vector>

// constinit makes the compiler refuse any initializer that would have to run at program start, so
// the descriptor can be used by other static initializers.
constinit const TGraphicClass TPPMGraphic::Class{"TPPMGraphic",
                                                 &TReaderGraphic::Class,
                                                 &MakeGraphic<TPPMGraphic>,
                                                 &TPPMGraphic::CanLoad};

namespace {

const QString kPPMName = QStringLiteral("PBM, PGM or PPM");

[[noreturn]] void RaiseReadError()
{
  GraphicErrorFmt(QStringLiteral("Stream read error in %s file."), {QStringLiteral("PPM")});
}

// The decimal samples of the text variants.
class TTextSamples {
public:
  TTextSamples(std::span<const std::uint8_t> data, std::int64_t position) : FTokens(data, position)
  {
  }

  // The next number, cut to a byte.
  std::uint8_t Next()
  {
    // Limited before the cast: without that, 256 would wrap to 0 instead of becoming 255.
    std::uint32_t v = 0;
    if (!FTokens.ReadNumber(v))
      Fail();
    return std::uint8_t(std::min<std::uint32_t>(v, 255));
  }
  // The next number of a sample wider than a byte, as its high byte.
  std::uint8_t NextWide()
  {
    // 4660 (0x1234) gives 18 (0x12), and anything above 65535 gives 255.
    std::uint32_t v = 0;
    if (!FTokens.ReadNumber(v))
      Fail();
    return std::uint8_t(std::min<std::uint32_t>(v, 65535) >> 8);
  }
  int NextBit()
  {
    int bit = 0;
    if (!FTokens.ReadBit(bit))
      Fail();
    return bit;
  }

private:
  // The end of the data is a read error; anything else that is no number
  // (also one too large for 32 bits) is a damaged file.
  [[noreturn]] void Fail()
  {
    // Blanks are passed first, so that data with nothing but blanks left counts as ended and not
    // as damaged.
    FTokens.SkipSpace();
    if (FTokens.AtEnd())
      RaiseReadError();
    RaiseInvalidFormat(kPPMName);
  }

  TPnmTokenizer FTokens;
};

}  // namespace

// Looks at the signature only. The size test comes first and keeps the two reads inside the data.
bool TPPMGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  return size > 10 && memory[0] == 'P' && memory[1] >= '1' && memory[1] <= '6';
}

bool TPPMGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  const TByteCursor cursor(memory, size, kPPMName);
  // Sides are stored as signed 32-bit numbers, so larger ones are refused here instead of turning
  // negative.
  TPnmHeader header;
  if (!ReadPnmHeader(cursor.Rest(), header) || header.Width > 0x7FFFFFFF ||
      header.Height > 0x7FFFFFFF)
    return false;
  TImageProperties& p = FImageProperties;
  p.Width = std::int32_t(header.Width);
  p.Height = std::int32_t(header.Height);
  switch (header.Kind) {
  case 1:
  case 4:
    p.SamplesPerPixel = 1;
    p.BitsPerSample = 1;
    p.ColorScheme = TColorScheme::csIndexed;
    break;
  case 2:
  // Samples are described as 8 bits even if the maximum is above 255, because the bitmap keeps a
  // single byte of each.
  case 5:
    p.SamplesPerPixel = 1;
    p.BitsPerSample = 8;
    p.ColorScheme = TColorScheme::csIndexed;
    break;
  default:
    p.SamplesPerPixel = 3;
    p.BitsPerSample = 8;
    p.ColorScheme = TColorScheme::csRGB;
    break;
  }
  p.BitsPerPixel = std::uint8_t(p.SamplesPerPixel * p.BitsPerSample);
  p.Compression = TCompressionType::ctNone;
  return true;
}

void TPPMGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  if (!ReadImageProperties(memory, size, imageIndex))
    RaiseInvalidFormat(kPPMName);
  TLoadScope scope(*this);
  TByteCursor cursor(memory, size, kPPMName);
  TPnmHeader header;
  // The result needs no test, as the same bytes were parsed successfully in ReadImageProperties.
  ReadPnmHeader(cursor.Rest(), header);
  const TImageProperties& p = FImageProperties;
  const int width = p.Width;
  const int height = p.Height;
  const int kind = header.Kind;
  const bool text = kind <= 3;
  const int samples = p.SamplesPerPixel;
  // Samples above 255 take two bytes in the raw variants; only their high
  // byte is shown.
  const bool wide = header.MaxValue > 255;
  if (!IsImageSizeAllowed(width, height))
    RaiseInvalidFormat(kPPMName);

  // Each sample takes at least one byte of the data (text bits too): data
  // that cannot hold the image ends the load before anything is made.
  const std::int64_t sampleBytes = !text && wide ? 2 : 1;
  // With a width of 10, a row takes 2 bytes in kind 4, 30 in kind 6, and 60 in kind 6 with wide
  // samples.
  const std::int64_t rowBytes =
    kind == 4 ? (std::int64_t(width) + 7) / 8 : std::int64_t(width) * samples * sampleBytes;
  const std::int64_t needed = text ? std::int64_t(width) * samples * height : rowBytes * height;
  cursor.Seek(header.DataOffset);
  if (cursor.Remaining() < needed)
    RaiseReadError();

  StartProgressStage(kStageTransfering);
  TColorManager& cm = ColorManager();
  cm.SetSourceColorScheme(p.ColorScheme);
  cm.SetSourceSamplesPerPixel(samples);
  cm.SetTargetSamplesPerPixel(samples);
  // Only raw colour rows reach the converter with 16-bit samples. Wide text samples are already
  // cut to bytes by NextWide, and wide grey rows don't use the converter.
  cm.SetSourceBitsPerSample(kind == 6 && wide ? 16 : p.BitsPerSample);
  cm.SetTargetBitsPerSample(p.BitsPerSample);
  // Raw two-byte samples are stored with the high byte first.
  cm.SetSourceOptions(TConvertOption::coNeedByteSwap);
  cm.SetTargetColorScheme(samples == 3 ? TColorScheme::csBGR : TColorScheme::csIndexed);
  CreateBitmap(width, height, kPPMName);
  if (samples == 1) {
    QVector<QRgb> palette = cm.CreateGrayscalePalette(false);
    // Bitmaps: 1 is black.
    if (p.BitsPerSample == 1)
      std::reverse(palette.begin(), palette.end());
    SetBitmapPalette(palette);
  }

  // The cursor stands at the first sample, so position 0 of the rest is where the text begins. The
  // raw kinds don't touch this tokenizer.
  TTextSamples numbers(cursor.Rest(), 0);
  // Holds one row of kind 3 in file order until it is converted; the other kinds leave it unused.
  std::vector<std::uint8_t> row(std::size_t(std::int64_t(width) * samples));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = FBitmap.ScanLine(y);
    switch (kind) {
    case 1:
      // The bits are only ORed in below, so the row has to start at zero. With a width of 10, x =
      // 9 sets bit 6 of the second byte.
      std::memset(line, 0, std::size_t(width + 7) / 8);
      for (int x = 0; x < width; ++x)
        line[x / 8] |= std::uint8_t(numbers.NextBit() << (7 - x % 8));
      break;
    case 2:
      for (int x = 0; x < width; ++x)
        line[x] = wide ? numbers.NextWide() : numbers.Next();
      break;
    case 3:
      for (std::uint8_t& v : row)
        v = wide ? numbers.NextWide() : numbers.Next();
      ConvertRowToBitmap(y, {row}, width);
      break;
    case 4:
      // The file's packing, highest bit first and rows padded to a byte, is the one the 1-bit scan
      // line uses, so the row is copied unchanged.
      std::memcpy(line, cursor.Read(rowBytes).data(), std::size_t(rowBytes));
      break;
    case 5: {
      const std::span<const std::uint8_t> bytes = cursor.Read(rowBytes);
      if (wide) {
        // Takes the first byte of each pair, which is the high one.
        for (int x = 0; x < width; ++x)
          line[x] = bytes[std::size_t(x) * 2];
      } else {
        std::memcpy(line, bytes.data(), std::size_t(rowBytes));
      }
      break;
    }
    default:
      // Kind 6: the converter receives the raw bytes and deals with sample width and channel
      // order.
      ConvertRowToBitmap(y, {cursor.Read(rowBytes)}, width);
      break;
    }
    RowProgress(y);
  }
  EndProgressStage();
  scope.Finish();
}
