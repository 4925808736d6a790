/*
 * Turns one image file into a bitmap with resolution, either on a worker thread or directly in the
 * caller's thread. Both ways go through Execute, which clears the old results, reads the picture
 * or draws a sound glyph, converts it and then optionally collects EXIF lines. Progress callbacks
 * from the decoder also serve as the stop check: they throw to unwind a decode under way. Failures
 * end up in the status text instead of leaving Execute, so callers judge a load by Success and
 * Bitmap.
 */
#include "imaging/loading/image_loader.h"

#include "core/message_sink.h"
#include "imaging/jpeg/exif_reader.h"
#include "imaging/thumbs/folder_scan.h"
#include "imaging/readers/graphic_loader.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/readers/platform_pictures.h"
#include "imaging/readers/reader_graphic.h"
#include "imaging/thumbs/sound_glyph.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <exception>

QString slngOutOfResources = QStringLiteral("Out of system resources.");

namespace {

constexpr std::uint32_t kProgressIntervalMs = 250;

// Rethrowing is the way to reach the message behind an exception_ptr. The pointer must not be
// null; both callers pass current_exception() from inside a handler.
QString ErrorText(const std::exception_ptr& error)
{
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

// 100 / 2.54 converts dots per inch to dots per metre: 96 dpi gives 3779.53, stored as 3780, and
// 72 dpi gives 2834.65, stored as 2835.
std::int32_t DotsPerInchToPelsPerMeter(float dpi)
{
  // Halves to the even neighbour (the default rounding mode).
  return std::int32_t(std::lrint(double(dpi) * 100.0 / 2.54));
}

}  // namespace

// ---------------------------------------------------------------- helpers

bool DecodeJpegPicture(const TJPEGImage& picture, QString* error)
{
  // A failed first attempt leaves its message in *error even when the second succeeds, so callers
  // must go by the return value.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      picture.Image();
      return true;
    } catch (...) {
      if (error)
        *error = ErrorText(std::current_exception());
    }
  }
  return false;
}

std::unique_ptr<TBitmapRes> PictureToBitmapRes(const TGraphic& picture, bool* fromPalette)
{
  auto bitmap = std::make_unique<TBitmapRes>();
  bool paletted = false;
  if (dynamic_cast<const TIcon*>(&picture) || dynamic_cast<const TMetafile*>(&picture)) {
    const QImage& source = picture.Image();
    // With a null source the function still returns a bitmap object, just one that was given no
    // pixels.
    if (!source.isNull()) {
      QImage device(source.size(), TBitmap::ImageFormatFor(TPixelFormat::pfDevice));
      if (device.isNull())
        throw EImageSizeError("Not enough memory for the picture's bitmap");
      // A QImage created by size has uninitialised pixels, so it must be filled before drawing;
      // transparent parts of the source then show white.
      device.fill(Qt::white);
      QPainter painter(&device);
      painter.drawImage(0, 0, source);
      // The painter has to let go of the image before it is moved away on the next line.
      painter.end();
      bitmap->Bitmap() = TBitmap(std::move(device), TPixelFormat::pfDevice);
      bitmap->AssignRes(picture);
    }
  } else {
    if (const auto* plain = dynamic_cast<const TBitmapPicture*>(&picture)) {
      const TPixelFormat format = plain->Bitmap().PixelFormat();
      paletted = format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit ||
                 format == TPixelFormat::pf8bit;
    }
    bitmap->Assign(picture);
  }
  // Done after both branches, so a reader's own resolution replaces whatever the copy brought
  // along.
  if (const auto* reader = dynamic_cast<const TReaderGraphic*>(&picture)) {
    const TImageProperties& p = reader->ImageProperties();
    bitmap->SetXPelsPerMeter(DotsPerInchToPelsPerMeter(p.XResolution));
    bitmap->SetYPelsPerMeter(DotsPerInchToPelsPerMeter(p.YResolution));
  }
  if (fromPalette)
    *fromPalette = paletted;
  return bitmap;
}

// ---------------------------------------------------------------- the thread

TThImageLoader::TThImageLoader(const QString& AFileName, bool AutoFree, bool ALoadEXIF,
                               int ImageIndex)
    : TEndingThread(AutoFree),
      FFileName(AFileName),
      FTimer(kProgressIntervalMs),
      FLoadEXIF(ALoadEXIF),
      FImgIndex(ImageIndex)
{
}

TThImageLoader::~TThImageLoader()
{
  StopAndWait();
}

void TThImageLoader::ReportProgress(int percentDone)
{
  if (!FOnProgress)
    return;
  // The stop flag is tested when the report runs, not only when it is requested: a stop may arrive
  // while the worker waits for the main thread.
  const auto report = [this, percentDone] {
    if (!Terminated() && FOnProgress)
      FOnProgress(this, percentDone, FFileName);
  };
  // Run as a thread, the report waits for the main thread; run in place it
  // is a plain call (a blocking call to one's own thread never returns).
  if (QThread::currentThread() == this)
    SyncNotify([&](QObject*) { report(); }, this);
  else
    report();
}

void TThImageLoader::PictureProgress(TProgressStage stage, int percentDone)
{
  // The exception unwinds the decoder; Execute catches it and treats it as a quiet end.
  if (Terminated())
    throw EGraphicAbort();
  if (stage == TProgressStage::psStarting) {
    FTimer.SetTime(kProgressIntervalMs);
  } else if (stage == TProgressStage::psRunning && FTimer.TimeOut() && percentDone != 0) {
    ReportProgress(percentDone);
    // Restarted after the report returns, so time spent in the handler does not count towards the
    // next interval.
    FTimer.SetTime(kProgressIntervalMs);
  }
}

void TThImageLoader::Execute()
{
  FImageCount = 0;
  if (Terminated())
    return;
  FBitmap.reset();
  FEXIFs.clear();
  FStatus.clear();
  FSuccess = false;
  FGraphicClass = nullptr;

  const TGraphicProgressEvent onProgress = [this](TGraphic&, TProgressStage stage, int percent,
                                                  bool, const QRect&, const QString&) {
    PictureProgress(stage, percent);
  };
  // Declared outside the try block because the class and the JPEG bytes are taken from it
  // afterwards.
  std::unique_ptr<TGraphic> picture;
  const TGraphicClass* pictureClass = nullptr;
  try {
    const TBmpFileType type = GetSoundFileType(FFileName);
    if (type != tfbImage) {
      auto glyph = std::make_unique<TBitmapRes>();
      // The folder is cut off first so that a dot in its name cannot be mistaken for the
      // extension's: "/a.b/song.mp3" gives "MP3". A name without a dot is used whole, since
      // lastIndexOf returns -1.
      const QString name = FFileName.mid(FFileName.lastIndexOf(u'/') + 1);
      DrawSoundGlyph(name.mid(name.lastIndexOf(u'.') + 1).toUpper(), glyph->Bitmap());
      FBitmap = std::move(glyph);
    } else {
      picture = LoadGraphicFromFile(FFileName, FImgIndex, FImageCount, QSize(), onProgress,
                                    &pictureClass);
      if (!Terminated()) {
        QString error;
        const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.get());
        // Decoding here, ahead of the conversion, brings in the second attempt. A stop can leave
        // the picture partly decoded yet counted as done, hence the further Terminated() test
        // before converting.
        if (jpeg && !DecodeJpegPicture(*jpeg, &error)) {
          if (FAllowErrors)
            SyncNotify(
              [](QObject*) {
                CurrentMessageSink().ShowMessage(TMessageRequest{slngOutOfResources, mtError, mbOK});
              },
              this);
          FStatus = error;
        } else if (!Terminated()) {
          FBitmap = PictureToBitmapRes(*picture, nullptr);
        }
      }
    }
  } catch (const EGraphicAbort&) {
    // A stop request: no result and no error.
    FBitmap.reset();
  } catch (...) {
    FBitmap.reset();
    FStatus = ErrorText(std::current_exception());
  }
  FGraphicClass = picture ? pictureClass : nullptr;
  // A JPEG picture holds the file's bytes as they were read: its EXIF block
  // is taken from them rather than from a second open of the file.
  QByteArray jpegBytes;
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.get()))
    jpegBytes = jpeg->Data();
  picture.reset();

  if (!FBitmap)
    return;
  if (Terminated()) {
    // Told to stop meanwhile: nothing was produced for the caller.
    FBitmap.reset();
    return;
  }
  // Set before the EXIF step, whose errors only empty the list and never fail the load.
  FSuccess = true;
  if (FLoadEXIF) {
    try {
      if (!jpegBytes.isEmpty())
        ReadExifTags(QByteArrayView(jpegBytes), FEXIFs);
      else
        ReadExifTags(FFileName, FEXIFs);
    } catch (...) {
      FEXIFs.clear();
    }
  }
}

// ---------------------------------------------------------------- in place

namespace {

// The synchronous load: its success and the class that read the file.
bool LoadInPlace(const QString& fileName, TBitmapRes& bitmap, int imageIndex,
                 const TThImageLoader::TProgressEvent& onProgress, const TGraphicClass*& cls)
{
  cls = nullptr;
  try {
    // The loader is never started, so its progress reports are plain calls and its destructor has
    // no thread to wait for.
    TThImageLoader loader(fileName, false, false, imageIndex);
    loader.SetAllowErrors(true);
    loader.SetOnProgress(onProgress);
    loader.Execute();
    if (!loader.Success() || !loader.Bitmap())
      return false;
    // Copied because the loader and its bitmap go away on return. On the earlier return the
    // caller's bitmap is untouched.
    bitmap.Assign(*loader.Bitmap());
    cls = loader.LastGraphicClass();
    return true;
  } catch (...) {
    // The callers need a plain answer: any failure is "not loaded".
    cls = nullptr;
    return false;
  }
}

}  // namespace

const TGraphicClass* LoadImageGraphicClass(const QString& FileName, TBitmapRes& Bitmap,
                                           int ImageIndex,
                                           const TThImageLoader::TProgressEvent& OnProgress)
{
  const TGraphicClass* cls = nullptr;
  // The result is dropped, so a null class alone does not mean Bitmap is unchanged: a sound glyph
  // fills it too.
  LoadInPlace(FileName, Bitmap, ImageIndex, OnProgress, cls);
  return cls;
}

bool LoadImageToBitmap(const QString& FileName, TBitmapRes& Bitmap, int ImageIndex,
                       const TThImageLoader::TProgressEvent& OnProgress)
{
  const TGraphicClass* cls = nullptr;
  return LoadInPlace(FileName, Bitmap, ImageIndex, OnProgress, cls);
}
