#pragma once
// TColorManager: turns one row of decoded samples (colour model, sample width,
// interleaved or planar) into one row of the bitmap that shows it, and builds
// the palettes of indexed and grey bitmaps. Every reader owns one.
#include "core/bitmap.h"

#include <QFlags>
#include <QRgb>
#include <QString>
#include <QVector>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>

enum class TColorScheme : std::uint8_t {
  csUnknown,
  csIndexed,
  csIndexedA,
  csG,
  csGA,
  csRGB,
  csRGBA,
  csBGR,
  csBGRA,
  csCMY,
  csCMYK,
  csCIELab,
  csITULab,
  csCIELog2L,
  csCIELog2Luv,
  csYCbCr,
  csPhotoYCC
};

enum class TConvertOption : std::uint8_t {
  coAlpha = 0x01,            // the layout carries an alpha sample
  coApplyGamma = 0x02,       // target: samples pass the gamma table
  coNeedByteSwap = 0x04,     // source: 16-bit samples are big-endian
  coLabByteRange = 0x08,     // source Lab: L stored as 0..255 for 0..100
  coLabChromaOffset = 0x10,  // source Lab: a and b stored with an offset of 128
};
Q_DECLARE_FLAGS(TConvertOptions, TConvertOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TConvertOptions)

enum class TRawPaletteFormat {
  pfInterlaced8Triple,
  pfInterlaced8Quad,
  pfPlane8Triple,
  pfPlane8Quad,
  pfInterlaced16Triple,
  pfInterlaced16Quad,
  pfPlane16Triple,
  pfPlane16Quad
};

class EColorConversionError : public std::runtime_error {
public:
  explicit EColorConversionError(const QString& message);
};

class TColorManager {
public:
  using TRowSource = std::span<const std::uint8_t>;

  TColorManager();

  int SourceBitsPerSample() const { return FSourceBPS; }
  int TargetBitsPerSample() const { return FTargetBPS; }
  int SourceSamplesPerPixel() const { return FSourceSPP; }
  int TargetSamplesPerPixel() const { return FTargetSPP; }
  TColorScheme SourceColorScheme() const { return FSourceScheme; }
  TColorScheme TargetColorScheme() const { return FTargetScheme; }
  TConvertOptions SourceOptions() const { return FSourceOptions; }
  TConvertOptions TargetOptions() const { return FTargetOptions; }

  // 1 to 16 bits, 1 to 4 samples; other values raise EColorConversionError.
  void SetSourceBitsPerSample(int value);
  void SetTargetBitsPerSample(int value);
  void SetSourceSamplesPerPixel(int value);
  void SetTargetSamplesPerPixel(int value);
  void SetSourceColorScheme(TColorScheme value);
  void SetTargetColorScheme(TColorScheme value);
  void SetSourceOptions(TConvertOptions value);
  void SetTargetOptions(TConvertOptions value);

  // The bitmap pixel format for a side's samples per pixel and bits per sample
  // (pfCustom where no bitmap format fits).
  TPixelFormat SourcePixelFormat() const;
  TPixelFormat TargetPixelFormat() const;

  // Converts `count` pixels. One source span is interleaved samples; more are
  // one plane per channel in the order of the source scheme. Every span must
  // hold what `count` pixels take, else EColorConversionError.
  void ConvertRow(std::span<const TRowSource> source, std::span<std::uint8_t> target,
                  std::int64_t count);
  void ConvertRow(std::initializer_list<TRowSource> source, std::span<std::uint8_t> target,
                  std::int64_t count)
  {
    ConvertRow(std::span<const TRowSource>(source.begin(), source.size()), target, count);
  }

  void SetGamma(float mainGamma, float displayGamma = 2.2f);
  void SetYCbCrParameters(const std::array<float, 3>& lumaWeights, int hSubSampling,
                          int vSubSampling);
  int HSubSampling() const { return FHSubsampling; }
  int VSubSampling() const { return FVSubSampling; }

  // A palette from raw colour-map data (one span, or one per plane).
  QVector<QRgb> CreateColorPalette(std::span<const TRowSource> data, TRawPaletteFormat format,
                                   int colorCount, bool blueFirst);
  QVector<QRgb> CreateColorPalette(std::initializer_list<TRowSource> data,
                                   TRawPaletteFormat format, int colorCount, bool blueFirst)
  {
    return CreateColorPalette(std::span<const TRowSource>(data.begin(), data.size()), format,
                              colorCount, blueFirst);
  }
  QVector<QRgb> CreateGrayscalePalette(bool minimumIsWhite) const;

  // The gamma table as built by SetGamma.
  const std::array<std::uint8_t, 256>& GammaTable() const { return FGammaTable; }

private:
  enum class TRoutine { None, BitRepack, RGBToBGR, CMYKToBGR, LabToBGR, PhotoYCCToBGR };

  void ChooseRoutine();
  void BuildYCCTables();
  void SetChanged(bool changed) { FChanged = FChanged || changed; }

  bool FChanged = true;
  std::uint8_t FSourceBPS = 8;
  std::uint8_t FTargetBPS = 8;
  std::uint8_t FSourceSPP = 3;
  std::uint8_t FTargetSPP = 3;
  float FMainGamma = 1.0f;
  float FDisplayGamma = 2.2f;
  std::array<std::uint8_t, 256> FGammaTable{};
  std::array<float, 3> FYCbCrCoefficients{0.299f, 0.587f, 0.114f};
  std::uint8_t FHSubsampling = 1;
  std::uint8_t FVSubSampling = 1;
  std::array<std::int32_t, 256> FCrToRedTable{};
  std::array<std::int32_t, 256> FCbToBlueTable{};
  std::array<std::int32_t, 256> FCrToGreenTable{};
  std::array<std::int32_t, 256> FCbToGreenTable{};
  TColorScheme FSourceScheme = TColorScheme::csRGB;
  TColorScheme FTargetScheme = TColorScheme::csBGR;
  TRoutine FRowConversion = TRoutine::None;
  TConvertOptions FSourceOptions;
  TConvertOptions FTargetOptions;
};
