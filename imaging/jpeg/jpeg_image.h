#pragma once
// The JPEG picture: its compressed bytes, the pixels decoded from them on
// first use (at 1/1 to 1/8, to 24 bits or at most 236 colours), and the
// encoder that makes new bytes from pixels. All coding runs on libjpeg-turbo.
#include "core/bitmap.h"
#include "imaging/graphic.h"
#include "imaging/jpeg_transform.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

#include <functional>

enum class TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum class TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum class TJPEGPixelFormat { jf24Bit, jf8Bit };

// A codec failure: "JPEG error #<code>: <the library's message>". Code is -1
// where the library names none.
class EJPEGError : public EInvalidGraphic {
public:
  EJPEGError(int code, const QString& message);
  int Code() const { return FCode; }

private:
  int FCode;
};

// The header facts of JPEG bytes, read with the decoder's own parser.
struct TJpegHeader {
  int width = 0;
  int height = 0;
  int components = 0;
  bool cmyk = false;
  bool progressive = false;
};
// Throws EJPEGError for bytes that are not a JPEG.
TJpegHeader ReadJpegHeader(const QByteArray& jpeg);

class TJPEGImage : public TGraphic {
public:
  static const TGraphicClass Class;

  TJPEGImage() = default;

  // Takes the whole stream from its position; the header must read.
  void LoadFromStream(QIODevice& stream) override;
  void LoadFromBytes(const QByteArray& bytes) override;
  bool CanSaveToStream() const override { return true; }
  // Writes the compressed bytes, encoding the pixels first when only pixels
  // are held.
  void SaveToStream(QIODevice& stream) const override;

  // The decoded size once decoded; before, the size the scale will give.
  int Width() const override;
  int Height() const override;
  bool Empty() const override;
  // Decodes on first use (CMYK converted to RGB).
  const QImage& Image() const override;

  // New pixels to encode; the compressed bytes are dropped.
  void Assign(const QImage& image);
  // Encodes the pixels (decoding first if only bytes are held) with the
  // quality, grayscale and progressive settings.
  void Compress();

  const QByteArray& Data() const { return FData; }
  // The compressed data holds one component.
  bool GrayscaleData() const { return FDataGrayscale; }
  bool HasDecodedImage() const { return !FImage.isNull(); }
  // Drops the decoded pixels (kept compressed bytes decode again).
  void FreeImage();

  // Decoding settings; changing one drops decoded pixels.
  TJPEGScale Scale() const { return FScale; }
  void SetScale(TJPEGScale value);
  TJPEGPerformance Performance() const { return FPerformance; }
  void SetPerformance(TJPEGPerformance value);
  bool Smoothing() const { return FSmoothing; }
  void SetSmoothing(bool value);
  TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TJPEGPixelFormat value);
  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool value);
  bool ProgressiveDisplay() const { return FProgressiveDisplay; }
  void SetProgressiveDisplay(bool value);
  // Colours to decode into with jf8Bit (at most 256 are used); empty for a
  // palette made for the picture.
  const QList<QRgb>& Palette() const { return FPalette; }
  void SetPalette(const QList<QRgb>& palette);

  // Encoding settings.
  int CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int value);  // 1..100
  bool ProgressiveEncoding() const { return FProgressiveEncoding; }
  void SetProgressiveEncoding(bool value) { FProgressiveEncoding = value; }

  // Progress reports come at most this often, in milliseconds (500).
  int ProgressInterval() const { return FProgressInterval; }
  void SetProgressInterval(int ms) { FProgressInterval = ms; }

protected:
  void Decode(bool autoCMYK) const;
  void SetData(QByteArray bytes);
  void SendProgress(TProgressStage stage, int percent, bool redraw, const QRect& rect) const;

  QByteArray FData;
  int FDataWidth = 0;
  int FDataHeight = 0;
  bool FDataGrayscale = false;
  mutable QImage FImage;
  mutable bool FIsCMYK = false;

private:
  template <class T>
  void ChangeSetting(T& setting, T value);

  TJPEGScale FScale = TJPEGScale::jsFullSize;
  TJPEGPerformance FPerformance = TJPEGPerformance::jpBestQuality;
  bool FSmoothing = true;
  TJPEGPixelFormat FPixelFormat = TJPEGPixelFormat::jf24Bit;
  bool FGrayscale = false;
  bool FProgressiveDisplay = false;
  QList<QRgb> FPalette;
  int FQuality = 90;
  bool FProgressiveEncoding = false;
  int FProgressInterval = 500;
};

// The JPEG picture with explicit decoding and the lossless operations.
class TJPEGImageEx : public TJPEGImage {
public:
  static const TGraphicClass Class;

  // Decodes now; with autoCMYK a CMYK file is converted to RGB, without it
  // the CMYK bytes are kept as they are in a 32-bit image.
  void Decompress(bool autoCMYK = true);
  // Replaces the compressed bytes by the transformed ones; the decoded
  // pixels are dropped. perfect false trims the edge blocks.
  void Transform(TJpegTransform operation, bool perfect);
  // The same for a region; offsets are limited to the image.
  void Crop(int xoffs, int yoffs, int newwidth, int newheight, bool perfect);
  // The last decode was of a CMYK file.
  bool IsCMYK() const { return FIsCMYK; }
  // The decoded pixels, decoding on first use.
  TBitmap Bitmap() const;

private:
  // Replaces the bytes by what the operation makes of them, with progress.
  void RunLossless(const std::function<QByteArray()>& operation);
};
