#pragma once
// TBitmap: the program's bitmap. A QImage plus what QImage cannot carry: the
// pixel format tag (4-bit images live in Format_Indexed8 tagged pf4bit), the
// transparency fields and the resolution in pels per metre (0 = none).
// Every reader hands back one of the formats of ImageFormatFor().
#include "core/controls/color.h"

#include <QImage>

#include <cstdint>
#include <stdexcept>

// pfCustom: a sample layout that no bitmap format holds (the colour manager's answer).
enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

enum class TTransparentMode { tmAuto, tmFixed };

// Hostile-input bounds for any image size read from a file.
constexpr int kMaxImageSide = 65535;
constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 28;

// True when width × height is a size we agree to allocate.
bool IsImageSizeAllowed(std::int64_t width, std::int64_t height);

// Thrown when an image size is outside the bounds or cannot be allocated.
class EImageSizeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TBitmap {
public:
  TBitmap() = default;
  // Takes the image; the tag follows its format (32 bits with alpha for ARGB32).
  explicit TBitmap(QImage image);
  TBitmap(QImage image, TPixelFormat format);
  virtual ~TBitmap() = default;
  TBitmap(const TBitmap&) = default;
  TBitmap& operator=(const TBitmap&) = default;
  TBitmap(TBitmap&&) noexcept = default;
  TBitmap& operator=(TBitmap&&) noexcept = default;

  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  bool Empty() const { return FImage.isNull() || Width() == 0 || Height() == 0; }

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Converts the pixels to the format (colour reduction of 1/4/8 bits takes
  // Qt's nearest-colour dithering here; the program's own palette reduction
  // does better where it matters).
  void SetPixelFormat(TPixelFormat format);
  // New size, same format; the pixels are undefined. Throws EImageSizeError.
  void SetSize(int width, int height);

  const QImage& Image() const { return FImage; }
  QImage& Image() { return FImage; }
  // Replaces the pixels; the tag follows the image's format.
  void SetImage(QImage image);

  std::uint8_t* ScanLine(int y) { return FImage.scanLine(y); }
  const std::uint8_t* ScanLine(int y) const { return FImage.constScanLine(y); }

  bool HasAlpha() const { return FImage.format() == QImage::Format_ARGB32; }

  // Transparency fields, as the platform bitmap keeps them.
  bool Transparent = false;
  TTransparentMode TransparentMode = TTransparentMode::tmAuto;
  TColor TransparentColor = color::clBlack;

  // Resolution in pels per metre; 0 means none (QImage would drop a 0).
  int XPelsPerMeter = 0;
  int YPelsPerMeter = 0;

  // The QImage format that holds pixels of the given tag.
  static QImage::Format ImageFormatFor(TPixelFormat format, bool alpha = false);
  // The tag of an image format as the bitmap keeps it.
  static TPixelFormat PixelFormatOf(QImage::Format format);

private:
  QImage FImage;
  TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
};
