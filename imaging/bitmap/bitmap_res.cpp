/*
 * Keeps two records of a bitmap's resolution in step: the fields of FBitmap, which go into BMP
 * data, and the QImage's own dots per metre. Each setter, assignment or load changes the fields
 * first and then calls ShowResolutionToImage, which copies positive values to the image. Assigning
 * and loading let the base class replace the pixels beforehand, since the resolution has to land
 * on the new image.
 */
#include "imaging/bitmap/bitmap_res.h"

#include "core/controls/target_info.h"
#include "imaging/bitmap/image_writers.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIODevice>
#include <QMimeData>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>

constinit const TGraphicClass TBitmapRes::Class{"TBitmapRes", &TBitmapPicture::Class,
                                                &MakeGraphic<TBitmapRes>, nullptr};

std::int32_t ScreenPelsPerMeter()
{
  // Bitmaps are made on loader threads too; the screen is asked on the main
  // thread, the others take the value it found last.
  static std::atomic<std::int32_t> cached{0};
  const QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no thread to compare with, and the caller counts as the
  // main thread.
  const bool mainThread = !app || QThread::currentThread() == app->thread();
  std::int32_t value = cached.load(std::memory_order_relaxed);
  if (mainThread || value == 0) {
    // An inch is 0.0254 m: 120 pixels per inch give 4724.4, stored as 4724.
    value = std::int32_t(std::nearbyint(ScreenPixelsPerInch() / 0.0254));
    cached.store(value, std::memory_order_relaxed);
  }
  return value;
}

TBitmapRes::TBitmapRes()
{
  FBitmap.XPelsPerMeter = FBitmap.YPelsPerMeter = ScreenPelsPerMeter();
}

void TBitmapRes::SetXPelsPerMeter(std::int32_t value)
{
  FBitmap.XPelsPerMeter = value;
  ShowResolutionToImage();
}

void TBitmapRes::SetYPelsPerMeter(std::int32_t value)
{
  FBitmap.YPelsPerMeter = value;
  ShowResolutionToImage();
}

void TBitmapRes::ShowResolutionToImage()
{
  QImage& image = FBitmap.Image();
  if (image.isNull())
    return;
  // A value of 0 or less is not passed on, so the image keeps its own resolution and may then
  // differ from the field.
  if (FBitmap.XPelsPerMeter > 0 && image.dotsPerMeterX() != FBitmap.XPelsPerMeter)
    image.setDotsPerMeterX(FBitmap.XPelsPerMeter);
  if (FBitmap.YPelsPerMeter > 0 && image.dotsPerMeterY() != FBitmap.YPelsPerMeter)
    image.setDotsPerMeterY(FBitmap.YPelsPerMeter);
}

void TBitmapRes::Assign(const TGraphic& source)
{
  TBitmapPicture::Assign(source);
  AssignRes(source);
}

void TBitmapRes::AssignRes(const TGraphic& source)
{
  std::int32_t x = 0;
  std::int32_t y = 0;
  if (const auto* res = dynamic_cast<const TBitmapRes*>(&source)) {
    x = res->XPelsPerMeter();
    y = res->YPelsPerMeter();
  }
  // The two values are taken as a pair: a source with 3000 by 0 gets the screen default in both
  // directions.
  if (x <= 0 || y <= 0)
    x = y = ScreenPelsPerMeter();
  FBitmap.XPelsPerMeter = x;
  FBitmap.YPelsPerMeter = y;
  ShowResolutionToImage();
}

void TBitmapRes::LoadFromStream(QIODevice& stream)
{
  // File header and information header; peeking leaves the position.
  const QByteArray head = stream.peek(14 + 40);
  std::int32_t x = 0;
  std::int32_t y = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.constData());
  // The header has to be read before the base class consumes the stream. The fields are set only
  // after that load has returned, so an exception leaves them alone.
  const bool known = ReadBmpResolution(bytes, head.size(), x, y);
  TBitmapPicture::LoadFromStream(stream);
  // Only a missing header brings the default; a header that says 0 keeps its 0.
  if (!known)
    x = y = ScreenPelsPerMeter();
  FBitmap.XPelsPerMeter = x;
  FBitmap.YPelsPerMeter = y;
  ShowResolutionToImage();
}

void TBitmapRes::SaveToStream(QIODevice& stream) const
{
  const QByteArray data = WriteBmp(FBitmap, FBitmap.XPelsPerMeter, FBitmap.YPelsPerMeter);
  // A short write counts as a failure too, not just an error result of -1.
  if (stream.write(data) != data.size())
    throw EInvalidGraphic(QStringLiteral("Cannot write the bitmap: %1").arg(stream.errorString()));
}

void TBitmapRes::CopyToClipboard() const
{
  // Built whole first: an error leaves the clipboard as it was.
  auto mime = std::make_unique<QMimeData>();
  mime->setData(QStringLiteral("image/bmp"),
                WriteBmp(FBitmap, FBitmap.XPelsPerMeter, FBitmap.YPelsPerMeter));
  // A copy, so that setting the resolution does not touch the bitmap of this const method.
  QImage image = FBitmap.Image();
  if (FBitmap.XPelsPerMeter > 0)
    image.setDotsPerMeterX(FBitmap.XPelsPerMeter);
  if (FBitmap.YPelsPerMeter > 0)
    image.setDotsPerMeterY(FBitmap.YPelsPerMeter);
  mime->setImageData(image);
  // The clipboard takes ownership of the data, hence the release.
  QGuiApplication::clipboard()->setMimeData(mime.release());
}
