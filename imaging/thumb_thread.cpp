#include "imaging/thumb_thread.h"

#include "imaging/bitmap_res.h"
#include "imaging/bitmap_shrink.h"
#include "imaging/graphic_loader.h"
#include "imaging/jpeg_image.h"
#include "imaging/thumb_cache_file.h"

#include <QPainter>
#include <QPen>

#include <exception>

QImage RedCrossImage(int Width, int Height)
{
  if (Width <= 0 || Height <= 0 || !IsImageSizeAllowed(Width, Height))
    return QImage();
  QImage image(Width, Height, QImage::Format_RGB888);
  if (image.isNull())
    return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::red, 5));
  painter.drawLine(0, 0, Width - 1, Height - 1);
  painter.drawLine(Width - 1, 0, 0, Height - 1);
  return image;
}

TThumbThread::TThumbThread(int AID, const TBmpFileList& AFileList, std::uint32_t AThumbWidth,
                           std::uint32_t AThumbHeight, QObject* parent)
    : TEndingThread(true, parent), FThumbWidth(AThumbWidth), FThumbHeight(AThumbHeight), FID(AID)
{
  FFileList.AssignMissingImages(AFileList);
}

TThumbThread::~TThumbThread()
{
  StopAndWait();
}

void TThumbThread::Execute()
{
  if (!FOnThumbReady || FFileList.Count() == 0)
    return;
  for (int i = 0; i < FFileList.Count() && !Terminated(); ++i) {
    TBmpFileEntry& entry = *FFileList.Items(i);
    // Sound files are drawn by the grid itself.
    if (entry.JPGEntry || (entry.FileType != tfbImage && entry.FileType != tfbUnknown))
      continue;
    try {
      BuildEntry(entry);
    } catch (const std::exception&) {
      // One file that cannot be made into a thumbnail must not end the
      // fill: its entry stays without one.
    }
  }
}

void TThumbThread::BuildEntry(TBmpFileEntry& entry)
{
  const int boxWidth = int(std::min<std::uint32_t>(FThumbWidth, kMaxImageSide));
  const int boxHeight = int(std::min<std::uint32_t>(FThumbHeight, kMaxImageSide));
  const TGraphicProgressEvent onProgress = [this](TGraphic&, TProgressStage, int, bool,
                                                  const QRect&, const QString&) {
    if (Terminated())
      throw EGraphicAbort();
  };

  std::unique_ptr<TGraphic> picture;
  int imageCount = 0;
  bool failure = entry.FileType != tfbImage;
  if (!failure) {
    try {
      picture = FOnLoadImage ? FOnLoadImage(entry.ID, onProgress)
                             : LoadGraphicFromFile(entry.FileName, 0, imageCount,
                                                   QSize(boxWidth, boxHeight), onProgress);
    } catch (const EGraphicAbort&) {
      return;
    } catch (const std::exception&) {
      failure = true;
    }
    if (!picture || picture->Empty())
      failure = true;
  }
  if (Terminated())
    return;

  // The source size: a JPEG's as decoded at its reduced scale.
  int sourceWidth = 0;
  int sourceHeight = 0;
  if (!failure) {
    sourceWidth = picture->Width();
    sourceHeight = picture->Height();
    // A JPEG that cannot be decoded, also one refused for its size or its
    // number of scans, is a failure like an unreadable file: marked so that
    // a fill that checks the cached thumbnails tries it again.
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.get());
        jpeg && !DecodeJpegPicture(*jpeg)) {
      if (Terminated())
        return;
      failure = true;
    }
  }
  if (Terminated())
    return;
  if (failure) {
    auto placeholder = std::make_unique<TBitmapRes>();
    placeholder->Bitmap().SetImage(RedCrossImage(boxWidth, boxHeight));
    if (sourceWidth <= 0 || sourceHeight <= 0) {
      sourceWidth = boxWidth;
      sourceHeight = boxHeight;
    }
    picture = std::move(placeholder);
  }

  bool fromPalette = false;
  std::unique_ptr<TBitmapRes> bitmap = PictureToBitmapRes(*picture, &fromPalette);
  picture.reset();
  if (Terminated())
    return;
  if (!ShrinkBitmapToFit(bitmap->Bitmap(), boxWidth, boxHeight, fromPalette, false))
    return;
  if (Terminated())
    return;

  TJPGEntry thumbnail(entry.FileName, entry.FileDateUTC, entry.FileSize,
                      std::uint32_t(sourceWidth), std::uint32_t(sourceHeight), failure);
  thumbnail.SetBitmap(bitmap->Bitmap());
  thumbnail.SetImageCount(imageCount);
  bitmap.reset();
  if (!Terminated())
    FOnThumbReady(this, &entry, &thumbnail);
}
