/*
 * Converts rows of samples into indexed or blue-green-red bitmap bytes and builds palettes to go
 * with them. The setters store the layout and mark it as changed; the next ConvertRow then lets
 * ChooseRoutine pick a routine, which is kept until a setter changes something again. For the
 * colour routines TChannels locates each sample in interleaved or planar data and TSampleReader
 * decodes it. The gamma table comes from the last SetGamma call, and palettes use the depths set
 * when they are requested.
 */
#include "imaging/readers/color_manager.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kInvalidDepth =
  "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
const char* const kInvalidSampleCount =
  "Sample count per pixel does not correspond to the given color scheme.";
const char* const kNoMethod = "Color conversion failed. Could not find a proper method.";
const char* const kIndexedMismatch =
  "Conversion between indexed and non-indexed pixel formats is not supported.";
const char* const kInvalidSubsampling = "Subsampling value is invalid. Allowed are 1, 2 and 4.";
const char* const kSubsamplingOrder =
  "Vertical subsampling value must be <= horizontal subsampling value.";
const char* const kShortRow = "Color conversion failed. The row data is too short.";

[[noreturn]] void Fail(const char* text)
{
  throw EColorConversionError(QString::fromLatin1(text));
}

std::uint8_t Clamp255(std::int64_t v)
{
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

// Rounds before limiting, so 254.7 becomes 255; in the default rounding mode halves go to the even
// neighbour.
std::uint8_t Clamp255(double v)
{
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// Grey with alpha belongs to this group but not to IsIndexedTarget, so pairing a grey source with
// a grey-alpha target counts as a mismatch.
bool IsIndexedSource(TColorScheme s)
{
  return s == TColorScheme::csIndexed || s == TColorScheme::csG || s == TColorScheme::csGA;
}

bool IsIndexedTarget(TColorScheme s)
{
  return s == TColorScheme::csIndexed || s == TColorScheme::csG;
}

bool HasAlphaScheme(TColorScheme s)
{
  return s == TColorScheme::csGA || s == TColorScheme::csRGBA || s == TColorScheme::csBGRA;
}

bool IsBGRTarget(TColorScheme s)
{
  return s == TColorScheme::csBGR || s == TColorScheme::csBGRA;
}

// Depths above 8 map to the same formats as 8, since the colour routines deliver 8-bit samples.
// Combinations without a format, such as one sample of 5 bits or four samples of 4 bits, give
// pfCustom.
TPixelFormat PixelFormatFor(int samples, int bits)
{
  switch (samples) {
  case 1:
    if (bits == 1)
      return TPixelFormat::pf1bit;
    if (bits >= 2 && bits <= 4)
      return TPixelFormat::pf4bit;
    if (bits >= 8)
      return TPixelFormat::pf8bit;
    break;
  case 3:
    return bits <= 5 ? TPixelFormat::pf15bit : TPixelFormat::pf24bit;
  case 4:
    if (bits >= 8)
      return TPixelFormat::pf32bit;
    break;
  default:
    break;
  }
  return TPixelFormat::pfCustom;
}

// Reads samples of 8 or 16 bits by the sample rules: 16-bit values are swapped
// when stored big-endian, then scaled to 8 bits; gamma on request.
class TSampleReader {
public:
  TSampleReader(bool wide, bool swap, const std::uint8_t* gamma)
      : FWide(wide), FSwap(swap), FGamma(gamma)
  {
  }

  std::size_t Bytes() const { return FWide ? 2 : 1; }

  std::uint16_t Raw16(const std::uint8_t* p) const
  {
    // Built from single bytes, so the result depends neither on the byte order of the machine nor
    // on the alignment of p.
    return FSwap ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                 : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
  }
  // The sample at p as 8 bits, without gamma.
  std::uint8_t Plain(const std::uint8_t* p) const
  {
    if (!FWide)
      return *p;
    // Maps 65535 to exactly 255 and truncates in between: 32768 gives 127.
    return static_cast<std::uint8_t>(std::uint32_t(Raw16(p)) * 255 / 65535);
  }
  std::uint8_t Colour(const std::uint8_t* p) const
  {
    const std::uint8_t v = Plain(p);
    return FGamma ? FGamma[v] : v;
  }

private:
  bool FWide;
  bool FSwap;
  const std::uint8_t* FGamma;
};

// The channels of a source row: interleaved (one span) or one plane each.
class TChannels {
public:
  // The number of spans alone decides the layout: one span is interleaved, more are planes.
  // `channels` is how many are read and `stride` how many samples one pixel occupies, so a quad
  // can be read as three channels with stride 4. The spans must outlive this object, which keeps
  // bare pointers.
  TChannels(std::span<const TColorManager::TRowSource> source, int channels, int stride,
            std::size_t sampleBytes, std::int64_t count)
  {
    const auto n = static_cast<std::uint64_t>(count);
    if (source.size() == 1) {
      // Dividing the size instead of multiplying the count keeps a huge count from overflowing and
      // passing the test.
      if (source[0].size() / sampleBytes / std::uint64_t(stride) < n)
        Fail(kShortRow);
      for (int c = 0; c < channels; ++c)
        FBase[c] = source[0].data() + std::size_t(c) * sampleBytes;
      FStep = std::size_t(stride) * sampleBytes;
    } else {
      if (source.size() < std::size_t(channels))
        Fail(kShortRow);
      for (int c = 0; c < channels; ++c) {
        if (source[std::size_t(c)].size() / sampleBytes < n)
          Fail(kShortRow);
        FBase[c] = source[std::size_t(c)].data();
      }
      FStep = sampleBytes;
    }
  }

  const std::uint8_t* At(int channel, std::int64_t pixel) const
  {
    // For interleaved 16-bit RGB the step is 6 bytes, so channel 1 of pixel 2 is at 2 + 2 * 6 =
    // 14.
    return FBase[channel] + std::size_t(pixel) * FStep;
  }

private:
  const std::uint8_t* FBase[4] = {};
  std::size_t FStep = 0;
};

}  // namespace

EColorConversionError::EColorConversionError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

TColorManager::TColorManager()
{
  SetGamma(1.0f, 2.2f);
}

// Accepts a depth even when no routine handles it; that shows only in ConvertRow. The comparison
// has to precede the assignment, or a change would go unnoticed.
void TColorManager::SetSourceBitsPerSample(int value)
{
  if (value < 1 || value > 16)
    Fail(kInvalidDepth);
  SetChanged(value != FSourceBPS);
  FSourceBPS = static_cast<std::uint8_t>(value);
}

void TColorManager::SetTargetBitsPerSample(int value)
{
  if (value < 1 || value > 16)
    Fail(kInvalidDepth);
  SetChanged(value != FTargetBPS);
  FTargetBPS = static_cast<std::uint8_t>(value);
}

void TColorManager::SetSourceSamplesPerPixel(int value)
{
  if (value < 1 || value > 4)
    Fail(kInvalidSampleCount);
  SetChanged(value != FSourceSPP);
  FSourceSPP = static_cast<std::uint8_t>(value);
}

void TColorManager::SetTargetSamplesPerPixel(int value)
{
  if (value < 1 || value > 4)
    Fail(kInvalidSampleCount);
  SetChanged(value != FTargetSPP);
  FTargetSPP = static_cast<std::uint8_t>(value);
}

void TColorManager::SetSourceColorScheme(TColorScheme value)
{
  SetChanged(value != FSourceScheme);
  FSourceScheme = value;
}

void TColorManager::SetTargetColorScheme(TColorScheme value)
{
  SetChanged(value != FTargetScheme);
  FTargetScheme = value;
}

void TColorManager::SetSourceOptions(TConvertOptions value)
{
  SetChanged(value != FSourceOptions);
  FSourceOptions = value;
}

void TColorManager::SetTargetOptions(TConvertOptions value)
{
  SetChanged(value != FTargetOptions);
  FTargetOptions = value;
}

TPixelFormat TColorManager::SourcePixelFormat() const
{
  return PixelFormatFor(FSourceSPP, FSourceBPS);
}

TPixelFormat TColorManager::TargetPixelFormat() const
{
  return PixelFormatFor(FTargetSPP, FTargetBPS);
}

// Replaces factors that are not positive by the defaults and builds the table for the depths set
// at this moment; later depth changes do not rebuild it. FChanged stays as it is, because the
// choice of a routine does not depend on gamma.
void TColorManager::SetGamma(float mainGamma, float displayGamma)
{
  FMainGamma = mainGamma <= 0 ? 1.0f : mainGamma;
  FDisplayGamma = displayGamma <= 0 ? 2.2f : displayGamma;
  const int n = FSourceBPS >= 8 ? 255 : (1 << FTargetBPS) - 1;
  const int m = FTargetBPS >= 8 ? 255 : (1 << FTargetBPS) - 1;
  // With the defaults the exponent is 1 / 2.2, which brightens the middle tones: at 8 bits on both
  // sides, 128 becomes 186.
  const double exponent = 1.0 / (double(FMainGamma) * double(FDisplayGamma));
  FGammaTable.fill(0);
  for (int i = 0; i <= std::min(n, 255); ++i)
    FGammaTable[std::size_t(i)] =
      Clamp255(std::nearbyint(std::pow(double(i) / n, exponent) * m));
}

// All checks come before the first assignment, so a refused call changes nothing. Factors 2 and 1
// pass, 1 and 2 raise the order error.
void TColorManager::SetYCbCrParameters(const std::array<float, 3>& lumaWeights, int hSubSampling,
                                       int vSubSampling)
{
  const auto valid = [](int v) { return v == 1 || v == 2 || v == 4; };
  if (!valid(hSubSampling) || !valid(vSubSampling))
    Fail(kInvalidSubsampling);
  if (vSubSampling > hSubSampling)
    Fail(kSubsamplingOrder);
  // Only the weights count as a change, because the tables made by ChooseRoutine depend on them.
  SetChanged(lumaWeights != FYCbCrCoefficients);
  FYCbCrCoefficients = lumaWeights;
  FHSubsampling = static_cast<std::uint8_t>(hSubSampling);
  FVSubSampling = static_cast<std::uint8_t>(vSubSampling);
}

// Precomputes what each chroma byte adds to red, green and blue, so that converting a pixel takes
// only additions. The green weight is a divisor and must not be zero.
void TColorManager::BuildYCCTables()
{
  const double r = FYCbCrCoefficients[0];
  const double g = FYCbCrCoefficients[1];
  const double b = FYCbCrCoefficients[2];
  for (int i = 0; i < 256; ++i) {
    // Chroma adds nothing at index 137 for red and 156 for blue. With the default weights index
    // 200 gives 1.402 * 63, rounded to 88, for red and 1.772 * 44, rounded to 78, for blue.
    const double c = i - 137;
    const double d = i - 156;
    FCrToRedTable[std::size_t(i)] = std::int32_t(std::nearbyint((2 - 2 * r) * c));
    FCbToBlueTable[std::size_t(i)] = std::int32_t(std::nearbyint((2 - 2 * b) * d));
    FCrToGreenTable[std::size_t(i)] = -std::int32_t(std::nearbyint(r * (2 - 2 * r) / g * c));
    FCbToGreenTable[std::size_t(i)] = -std::int32_t(std::nearbyint(b * (2 - 2 * b) / g * d));
  }
}

void TColorManager::ChooseRoutine()
{
  // Raising here leaves FChanged set, so the next ConvertRow checks again instead of using an
  // earlier routine.
  if (IsIndexedSource(FSourceScheme) != IsIndexedTarget(FTargetScheme))
    Fail(kIndexedMismatch);
  // The schemes decide about alpha; whatever the caller passed for coAlpha is overwritten.
  FSourceOptions.setFlag(TConvertOption::coAlpha, HasAlphaScheme(FSourceScheme));
  FTargetOptions.setFlag(TConvertOption::coAlpha, HasAlphaScheme(FTargetScheme));

  FRowConversion = TRoutine::None;
  // The colour routines write 8-bit targets from 8- or 16-bit samples.
  const bool colourDepths = FTargetBPS == 8 && (FSourceBPS == 8 || FSourceBPS == 16);
  switch (FSourceScheme) {
  case TColorScheme::csIndexed:
  case TColorScheme::csG:
    // A grey-alpha source has no case of its own and ends with no routine.
    if (IsIndexedTarget(FTargetScheme) && FSourceBPS != 16 && FTargetBPS != 16)
      FRowConversion = TRoutine::BitRepack;
    break;
  case TColorScheme::csRGB:
  case TColorScheme::csRGBA:
    if (IsBGRTarget(FTargetScheme) && colourDepths)
      FRowConversion = TRoutine::RGBToBGR;
    break;
  case TColorScheme::csCMYK:
    if (IsBGRTarget(FTargetScheme) && colourDepths)
      FRowConversion = TRoutine::CMYKToBGR;
    break;
  case TColorScheme::csCIELab:
    if (IsBGRTarget(FTargetScheme) && colourDepths)
      FRowConversion = TRoutine::LabToBGR;
    break;
  case TColorScheme::csPhotoYCC:
    // Restricted to 8-bit samples because they index the 256-entry tables directly. The tables are
    // rebuilt here, since a change of weights leads back to this point.
    if (IsBGRTarget(FTargetScheme) && colourDepths && FSourceBPS == 8) {
      BuildYCCTables();
      FRowConversion = TRoutine::PhotoYCCToBGR;
    }
    break;
  default:
    break;
  }
  FChanged = false;
}

void TColorManager::ConvertRow(std::span<const TRowSource> source, std::span<std::uint8_t> target,
                               std::int64_t count)
{
  if (FChanged)
    ChooseRoutine();
  // ChooseRoutine does not raise when nothing fits, so it is done here, even for a count of zero.
  if (FRowConversion == TRoutine::None)
    Fail(kNoMethod);
  if (count <= 0)
    return;
  if (source.empty())
    Fail(kShortRow);

  if (FRowConversion == TRoutine::BitRepack) {
    const int s = FSourceBPS;
    const int t = FTargetBPS;
    // Rounded up to whole bytes: 5 samples of 2 bits take 10 bits, hence 2 bytes.
    const auto sourceBytes = (std::uint64_t(count) * std::uint64_t(s) + 7) / 8;
    const auto targetBytes = (std::uint64_t(count) * std::uint64_t(t) + 7) / 8;
    if (source[0].size() < sourceBytes || target.size() < targetBytes)
      Fail(kShortRow);
    // Equal depths need no unpacking; unused bits in the last byte are copied along with the rest.
    if (s == t) {
      std::copy_n(source[0].data(), sourceBytes, target.data());
      return;
    }
    // Samples run from the most significant bit of each byte on, on both sides.
    const std::uint32_t sourceMax = (1u << s) - 1;
    const std::uint32_t targetMax = (1u << t) - 1;
    const std::uint8_t* in = source[0].data();
    std::uint8_t* out = target.data();
    // The loop below only sets bits, so the target must start at zero; this also clears the unused
    // bits at the end.
    std::fill_n(out, targetBytes, 0);
    std::uint64_t inBit = 0;
    std::uint64_t outBit = 0;
    for (std::int64_t i = 0; i < count; ++i) {
      std::uint32_t v = 0;
      for (int k = 0; k < s; ++k, ++inBit)
        v = v << 1 | ((in[inBit / 8] >> (7 - inBit % 8)) & 1u);
      // Scales full range to full range: the 2-bit value 2 becomes 2 * 255 / 3 = 170 at 8 bits.
      // Depths reach at most 15 here, so the product fits 32 bits.
      const std::uint32_t w = v * targetMax / sourceMax;
      for (int k = t - 1; k >= 0; --k, ++outBit)
        out[outBit / 8] |= static_cast<std::uint8_t>(((w >> k) & 1u) << (7 - outBit % 8));
    }
    return;
  }

  const bool sourceAlpha = FSourceOptions.testFlag(TConvertOption::coAlpha);
  const bool targetAlpha = FTargetOptions.testFlag(TConvertOption::coAlpha);
  // Reliable only after ChooseRoutine, which sets both alpha flags from the schemes.
  const std::size_t pixelBytes = targetAlpha ? 4 : 3;
  if (target.size() / pixelBytes < std::uint64_t(count))
    Fail(kShortRow);
  const bool wide = FSourceBPS == 16;
  const bool swap = FSourceOptions.testFlag(TConvertOption::coNeedByteSwap);
  const std::uint8_t* gamma =
    FTargetOptions.testFlag(TConvertOption::coApplyGamma) ? FGammaTable.data() : nullptr;
  const TSampleReader colour(wide, swap, gamma);
  std::uint8_t* out = target.data();

  switch (FRowConversion) {
  case TRoutine::RGBToBGR: {
    const int channels = sourceAlpha ? 4 : 3;
    const TChannels in(source, channels, channels, colour.Bytes(), count);
    // Without alpha on both sides the fourth target byte is left as the caller supplied it. Alpha
    // is read by Plain, so gamma never alters it.
    const bool copyAlpha = sourceAlpha && targetAlpha;
    for (std::int64_t i = 0; i < count; ++i, out += pixelBytes) {
      out[0] = colour.Colour(in.At(2, i));
      out[1] = colour.Colour(in.At(1, i));
      out[2] = colour.Colour(in.At(0, i));
      if (copyAlpha)
        out[3] = colour.Plain(in.At(3, i));
    }
    break;
  }
  case TRoutine::CMYKToBGR: {
    const TChannels in(source, 4, 4, colour.Bytes(), count);
    for (std::int64_t i = 0; i < count; ++i, out += pixelBytes) {
      for (int c = 0; c < 3; ++c) {
        std::uint8_t v;
        if (wide) {
          // Subtracting the product keeps the sum of ink and black within 65535, and the largest
          // product, 65535 * 65535, still fits 32 unsigned bits.
          const std::uint32_t cv = colour.Raw16(in.At(c, i));
          const std::uint32_t k = colour.Raw16(in.At(3, i));
          const std::uint32_t t = (cv + k - cv * k / 65535) & 0xFFFF;
          v = Clamp255(std::int64_t(255) - std::int64_t(t) * 255 / 65535);
        } else {
          const std::int64_t cv = *in.At(c, i);
          const std::int64_t k = *in.At(3, i);
          // Equals (255 - cv) * (255 - k) / 255 apart from rounding: ink 100 with black 51 gives
          // 20 - 100 - 51 + 255 = 124.
          v = Clamp255(cv * k / 255 - cv - k + 255);
        }
        out[2 - c] = v;  // cyan gives red, magenta green, yellow blue
      }
    }
    break;
  }
  case TRoutine::LabToBGR: {
    const TChannels in(source, 3, 3, colour.Bytes(), count);
    const bool byteRange = FSourceOptions.testFlag(TConvertOption::coLabByteRange);
    const bool chromaOffset = FSourceOptions.testFlag(TConvertOption::coLabChromaOffset);
    for (std::int64_t i = 0; i < count; ++i, out += pixelBytes) {
      double l;
      double a;
      double b;
      if (wide) {
        // 16-bit Lab: L over 0..65535 for 0..100, a and b as signed words (or
        // offset by half the range), scaled to the 8-bit chroma range.
        l = colour.Raw16(in.At(0, i)) * 100.0 / 65535.0;
        // The word 0xFF00 read as signed gives -1.0; with the offset, 0x8100 gives 1.0.
        const std::uint16_t ra = colour.Raw16(in.At(1, i));
        const std::uint16_t rb = colour.Raw16(in.At(2, i));
        a = chromaOffset ? (ra - 32768) / 256.0 : std::int16_t(ra) / 256.0;
        b = chromaOffset ? (rb - 32768) / 256.0 : std::int16_t(rb) / 256.0;
      } else {
        // Without coLabByteRange the byte already is the lightness from 0 to 100; with it, 255 /
        // 2.55 gives 100.
        l = *in.At(0, i);
        if (byteRange)
          l /= 2.55;
        const std::uint8_t ra = *in.At(1, i);
        const std::uint8_t rb = *in.At(2, i);
        // For -10 the signed form stores 246 and the offset form 118.
        a = chromaOffset ? ra - 128.0 : double(std::int8_t(ra));
        b = chromaOffset ? rb - 128.0 : double(std::int8_t(rb));
      }
      double x;
      double y;
      double z;
      // Near black a straight line replaces the cube. At the limit both give about 0.008856, so
      // the two branches meet without a visible step.
      if (l < 7.9996) {
        y = l / 903.3;
        x = y + a / 3893.5;
        z = y - b / 1557.4;
      } else {
        const double f = (l + 16) / 116;
        y = f * f * f;
        const double fx = f + a / 500;
        const double fz = f - b / 200;
        x = fx * fx * fx;
        z = fz * fz * fz;
      }
      // The factors of each line add up to about 1, so neutral colours stay neutral: lightness 100
      // with a and b at 0 makes x, y and z 1 and all three bytes 255.
      out[0] = Clamp255((0.099 * x - 0.198 * y + 1.099 * z) * 255);
      out[1] = Clamp255((-0.952 * x + 1.893 * y + 0.059 * z) * 255);
      out[2] = Clamp255((2.998 * x - 1.458 * y - 0.541 * z) * 255);
    }
    break;
  }
  case TRoutine::PhotoYCCToBGR: {
    const TChannels in(source, 3, 3, 1, count);
    for (std::int64_t i = 0; i < count; ++i, out += pixelBytes) {
      const std::int64_t y = *in.At(0, i);
      const std::uint8_t c1 = *in.At(1, i);
      const std::uint8_t c2 = *in.At(2, i);
      // The sums can leave the byte range on either side, hence the clamping. With the default
      // weights, y = 100 and c2 = 200 give red 100 + 88 = 188.
      out[0] = Clamp255(y + FCbToBlueTable[c1]);
      out[1] = Clamp255(y + FCbToGreenTable[c1] + FCrToGreenTable[c2]);
      out[2] = Clamp255(y + FCrToRedTable[c2]);
    }
    break;
  }
  case TRoutine::None:
  case TRoutine::BitRepack:
    break;
  }
}

// Reads up to 256 raw entries, then resizes the palette when source and target depth differ, so
// that it matches the pixel values BitRepack writes. Both depths must therefore be set before the
// call; ChooseRoutine is not involved.
QVector<QRgb> TColorManager::CreateColorPalette(std::span<const TRowSource> data,
                                                TRawPaletteFormat format, int colorCount,
                                                bool blueFirst)
{
  const int n = std::clamp(colorCount, 0, 256);
  bool planar = false;
  bool wide = false;
  int entry = 3;
  switch (format) {
  case TRawPaletteFormat::pfInterlaced8Triple:
    break;
  case TRawPaletteFormat::pfInterlaced8Quad:
    entry = 4;
    break;
  case TRawPaletteFormat::pfPlane8Triple:
  case TRawPaletteFormat::pfPlane8Quad:
    planar = true;
    break;
  case TRawPaletteFormat::pfInterlaced16Triple:
    wide = true;
    break;
  case TRawPaletteFormat::pfInterlaced16Quad:
    wide = true;
    entry = 4;
    break;
  case TRawPaletteFormat::pfPlane16Triple:
  case TRawPaletteFormat::pfPlane16Quad:
    planar = true;
    wide = true;
    break;
  }
  const std::uint8_t* gamma =
    FTargetOptions.testFlag(TConvertOption::coApplyGamma) ? FGammaTable.data() : nullptr;
  const TSampleReader sample(wide, FSourceOptions.testFlag(TConvertOption::coNeedByteSwap), gamma);
  if (data.empty())
    Fail(kShortRow);
  // Only three channels are read; the fourth of a quad is skipped.
  const TChannels in(data, 3, entry, sample.Bytes(), n);
  // Only interleaved data is exchanged; for planes the caller's order of the spans decides which
  // one is red.
  const bool swapRB = blueFirst && !planar;

  QVector<QRgb> palette;
  palette.reserve(n);
  for (int i = 0; i < n; ++i) {
    const std::uint8_t first = sample.Colour(in.At(0, i));
    const std::uint8_t second = sample.Colour(in.At(1, i));
    const std::uint8_t third = sample.Colour(in.At(2, i));
    palette.append(swapRB ? qRgb(third, second, first) : qRgb(first, second, third));
  }

  const int s = FSourceBPS;
  const int t = FTargetBPS;
  if (t <= 8 && s != t) {
    // Stretched to the target's entry count; entries the data lacks stay black.
    const std::int64_t sourceMax = (std::int64_t(1) << s) - 1;
    const std::int64_t targetMax = (std::int64_t(1) << t) - 1;
    QVector<QRgb> stretched(int(targetMax + 1), qRgb(0, 0, 0));
    for (std::int64_t i = 0; i <= targetMax; ++i) {
      // The inverse of the scaling in ConvertRow: from 4 to 8 bits, pixel value 1 is written as
      // 17, and entry 17 takes colour 17 * 15 / 255 = 1.
      const std::int64_t from = i * sourceMax / targetMax;
      if (from < palette.size())
        stretched[int(i)] = palette[int(from)];
    }
    return stretched;
  }
  return palette;
}

// Sizes the ramp by the target's bits per pixel, limited to 8, so the samples per pixel must be
// set as well as the depth.
QVector<QRgb> TColorManager::CreateGrayscalePalette(bool minimumIsWhite) const
{
  const int bits = std::min(int(FTargetBPS) * int(FTargetSPP), 8);
  const int n = 1 << bits;
  // The depths 1, 2, 4 and 8 divide 255 exactly; 2 bits give step 85 and the greys 0, 85, 170 and
  // 255. At least one bit is certain, so the divisor is never zero.
  const int step = 255 / (n - 1);
  const bool applyGamma = FTargetOptions.testFlag(TConvertOption::coApplyGamma);
  QVector<QRgb> palette(n);
  for (int i = 0; i < n; ++i) {
    int v = i * step;
    // Indexed by the grey value, not by the entry number.
    if (applyGamma)
      v = FGammaTable[std::size_t(v)];
    // With minimumIsWhite the ramp is stored backwards, so entry 0 receives the brightest grey.
    palette[minimumIsWhite ? n - 1 - i : i] = qRgb(v, v, v);
  }
  return palette;
}
