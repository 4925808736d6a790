#pragma once
// Small images made in code for the tool tests, and the format registry the
// loaders need.
#include "core/controls/wait_form.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/readers/format_registry.h"
#include "imaging/loading/image_loader.h"
#include "imaging/jpeg/jpeg_image.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QBuffer>
#include <QPushButton>
#include <QTimer>
#include <QImage>
#include <QString>

namespace toolfix {

inline void EnsureFormats()
{
  if (!GlobalFileFormatList()) {
    InitializeReaderFileFormats();
    InitializeThumbnailFileFormats();
  }
}

// Left half red, right half blue: a shrink keeps both, a crop would not.
inline QImage Picture(int width, int height)
{
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, x < width / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
  return image;
}

inline QByteArray JpegBytes(const QImage& image, int quality = 90)
{
  TJPEGImage jpeg;
  jpeg.Assign(image);
  jpeg.SetCompressionQuality(quality);
  jpeg.Compress();
  return jpeg.Data();
}

inline QByteArray PngBytes(const QImage& image)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

inline void WriteJpeg(const QString& path, int width, int height)
{
  testenv::WriteFile(path, JpegBytes(Picture(width, height)));
}

inline void WritePng(const QString& path, int width, int height)
{
  testenv::WriteFile(path, PngBytes(Picture(width, height)));
}

// The size of an image file as the program's loader reads it; empty when it
// cannot.
inline QSize ImageSize(const QString& path)
{
  EnsureFormats();
  TBitmapRes bitmap;
  if (!LoadImageToBitmap(path, bitmap, 0))
    return {};
  return {bitmap.Width(), bitmap.Height()};
}

// Presses Cancel in the wait window as soon as one shows, once.
class TWaitCancel {
public:
  TWaitCancel()
  {
    FPress.setInterval(50);
    QObject::connect(&FPress, &QTimer::timeout, [this] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* wait = qobject_cast<TfmWait*>(top); wait && wait->isVisible()) {
          FPress.stop();
          wait->CancelButton()->click();
        }
    });
    FPress.start();
  }

private:
  QTimer FPress;
};

}  // namespace toolfix
