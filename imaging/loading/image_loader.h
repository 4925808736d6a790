#pragma once
// TThImageLoader: a worker thread that turns one image file into a bitmap
// with resolution and, when asked, the file's EXIF lines; sound files give
// their glyph. LoadImageGraphicClass and LoadImageToBitmap run the same work
// in the calling thread and never raise. The helpers below are shared with
// the thumbnail builders.
#include "core/text/bd_timer.h"
#include "core/system/thread_ex.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/graphic.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class TJPEGImage;

// "Out of system resources.": shown by a synchronous load whose JPEG could
// not be decoded.
extern QString slngOutOfResources;

// The workers of the pictures: a stop flag of their own (QThread's
// interruption request is lost when it comes before the start), and an end
// event handled on the thread that made the worker (the main thread) once a
// started worker has run, after which it may delete itself.
template <class T>
class TEndingThread : public TThreadEx {
public:
  using TTerminateEvent = std::function<void(T* Sender)>;

  explicit TEndingThread(bool freeOnTerminate, QObject* parent = nullptr)
      : TThreadEx(parent), FFreeOnTerminate(freeOnTerminate)
  {
    connect(this, &QThread::finished, this, [this] { HandleFinished(); });
  }

  // From any thread; never waits. Work under way ends at its next check.
  void Terminate()
  {
    FTerminated = true;
    requestInterruption();
    WakeUp();
  }
  [[nodiscard]] bool Terminated() const { return FTerminated.load(); }

  void SetOnTerminate(TTerminateEvent value) { FOnTerminate = std::move(value); }
  void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }

protected:
  // The first thing a worker's destructor does: its members must outlive
  // the run, and a running thread is never destroyed.
  void StopAndWait()
  {
    if (isRunning()) {
      Terminate();
      WaitFor();
    }
  }

private:
  void HandleFinished()
  {
    // The end event may free the worker's owner, and with it the worker.
    const QPointer<TEndingThread> self(this);
    const bool freeIt = FFreeOnTerminate;
    if (FOnTerminate)
      FOnTerminate(static_cast<T*>(this));
    if (self && freeIt)
      deleteLater();
  }

  std::atomic<bool> FTerminated{false};
  bool FFreeOnTerminate;
  TTerminateEvent FOnTerminate;
};

class TThImageLoader : public TEndingThread<TThImageLoader> {
public:
  // Progress of a load: the percentage done and the file's name. A thread
  // reports on the main thread, the synchronous form on the calling one.
  using TProgressEvent =
    std::function<void(TThImageLoader* Sender, int PercentDone, const QString& AFileName)>;

  // Created suspended. With AutoFree the loader deletes itself after its
  // end event (started ones only).
  TThImageLoader(const QString& AFileName, bool AutoFree, bool ALoadEXIF, int ImageIndex);
  // A loader still running is told to stop and waited for.
  ~TThImageLoader() override;

  // The work; run() calls it, the synchronous form calls it directly. A stop
  // ends a decode under way at its next progress report, quietly.
  void Execute();

  int Tag = 0;
  [[nodiscard]] const QString& FileName() const { return FFileName; }
  // The message of the error that ended the load; empty otherwise (also
  // after a stop).
  [[nodiscard]] const QString& Status() const { return FStatus; }
  [[nodiscard]] bool Success() const { return FSuccess; }
  // The result; none on failure.
  [[nodiscard]] TBitmapRes* Bitmap() const { return FBitmap.get(); }
  std::unique_ptr<TBitmapRes> TakeBitmap() { return std::move(FBitmap); }
  [[nodiscard]] const QStringList& Exifs() const { return FEXIFs; }
  [[nodiscard]] int ImageIndex() const { return FImgIndex; }
  void SetImageIndex(int value) { FImgIndex = value; }
  [[nodiscard]] int ImageCount() const { return FImageCount; }
  // The class that read the file; none on failure and for sound files.
  [[nodiscard]] const TGraphicClass* LastGraphicClass() const { return FGraphicClass; }

  void SetOnProgress(TProgressEvent value) { FOnProgress = std::move(value); }
  // May show an error message itself; for the synchronous form.
  void SetAllowErrors(bool value) { FAllowErrors = value; }

protected:
  void run() override { Execute(); }

private:
  void PictureProgress(TProgressStage stage, int percentDone);
  void ReportProgress(int percentDone);

  QString FFileName;
  QString FStatus;
  bool FSuccess = false;
  TBdTimer FTimer;
  std::unique_ptr<TBitmapRes> FBitmap;
  TProgressEvent FOnProgress;
  bool FAllowErrors = false;
  QStringList FEXIFs;
  bool FLoadEXIF;
  int FImgIndex;
  int FImageCount = 0;
  const TGraphicClass* FGraphicClass = nullptr;
};

// Loads the file in the calling thread (no EXIF, errors may be shown) and
// copies the bitmap into Bitmap; the class that read the file, none on any
// failure and for a sound file's glyph.
const TGraphicClass* LoadImageGraphicClass(const QString& FileName, TBitmapRes& Bitmap,
                                           int ImageIndex,
                                           const TThImageLoader::TProgressEvent& OnProgress = {});
// The same; true when Bitmap received an image (a sound file's glyph too).
bool LoadImageToBitmap(const QString& FileName, TBitmapRes& Bitmap, int ImageIndex,
                       const TThImageLoader::TProgressEvent& OnProgress = {});

// Decodes a JPEG picture now, once more when the first attempt fails; false
// when both failed (the last error's message in *error). A stop raised by the
// picture's progress event leaves it partly decoded, which counts as done.
bool DecodeJpegPicture(const TJPEGImage& picture, QString* error = nullptr);
// The pixels of a loaded picture as a bitmap with resolution: an icon is
// drawn on white, any other picture copied (decoding it when needed); a
// reader's dots per inch become pels per metre. *fromPalette tells whether
// the picture was a plain bitmap of 1, 4 or 8 bits per pixel.
std::unique_ptr<TBitmapRes> PictureToBitmapRes(const TGraphic& picture, bool* fromPalette = nullptr);
