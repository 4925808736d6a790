// The JPEG decoder on arbitrary bytes; the first byte picks the scale (bits
// 0-1), 8-bit output (bit 2), grayscale (bit 3), progressive display (bit 4),
// fast DCT (bit 5) and a given palette (bit 6).
#include "fuzz/fuzz_target.h"
#include "imaging/jpeg/jpeg_image.h"

namespace {

// Large declared sizes are legal but only cost memory and time here.
constexpr long long kFuzzPixelBudget = 4LL * 1024 * 1024;

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  if (bytes.isEmpty())
    return;
  const int mode = static_cast<unsigned char>(bytes[0]);
  const QByteArray data = bytes.mid(1);
  TJPEGImageEx jpeg;
  jpeg.LoadFromBytes(data);
  if (static_cast<long long>(jpeg.Width()) * jpeg.Height() > kFuzzPixelBudget)
    return;
  jpeg.SetScale(static_cast<TJPEGScale>(mode & 3));
  jpeg.SetPixelFormat(mode & 4 ? TJPEGPixelFormat::jf8Bit : TJPEGPixelFormat::jf24Bit);
  jpeg.SetGrayscale((mode & 8) != 0);
  jpeg.SetProgressiveDisplay((mode & 16) != 0);
  jpeg.SetPerformance(mode & 32 ? TJPEGPerformance::jpBestSpeed
                                : TJPEGPerformance::jpBestQuality);
  if (mode & 64)
    jpeg.SetPalette({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                     qRgb(255, 255, 255)});
  jpeg.SetProgressInterval(0);
  jpeg.OnProgress = [](TGraphic&, TProgressStage, int, bool, const QRect&, const QString&) {};
  jpeg.Decompress((mode & 128) == 0);
  const QImage& image = jpeg.Image();
  if (!image.isNull())
    (void)image.pixel(image.width() - 1, image.height() - 1);
}
