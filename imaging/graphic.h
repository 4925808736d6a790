#pragma once
// TGraphic: the base of every picture class (JPEG, the bitmap classes, the
// program's own readers, JPEG 2000, PNG, icons). A picture loads itself from a
// file, a stream or bytes, tells its size, holds or produces a QImage and
// reports its progress. TGraphicClass stands in for a class reference: the
// format registry stores these descriptors and makes pictures from them.
#include "imaging/graphic_progress.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QByteArray;
class QIODevice;

// The picture error: data that is not of the picture's format, or a picture
// that cannot do what was asked.
class EInvalidGraphic : public std::runtime_error {
public:
  explicit EInvalidGraphic(const QString& message);
  QString Message() const { return QString::fromUtf8(what()); }
};

// A file that cannot be opened, read or mapped: the system's reason in the text.
class EGraphicFileError : public std::runtime_error {
public:
  explicit EGraphicFileError(const QString& message);
  QString Message() const { return QString::fromUtf8(what()); }
  // "Cannot open file "<name>". <reason>"
  static EGraphicFileError CannotOpen(const QString& fileName, const QString& reason);
};

class TGraphic;

// One per picture class, defined once with static storage (constant-initialised,
// so descriptors may point at each other across files). Compared by address.
struct TGraphicClass {
  const char* Name;             // the class's name, as the program knows it ("TJPEGImage")
  const TGraphicClass* Parent;  // the class it derives from; null only for TGraphic
  std::unique_ptr<TGraphic> (*Create)();
  // The content test of a reader class (whole file in memory); null otherwise.
  bool (*CanLoad)(const std::uint8_t* memory, std::int64_t size);

  // True for this class and every class derived from `ancestor`.
  bool InheritsFrom(const TGraphicClass& ancestor) const;
};

template <class T>
std::unique_ptr<TGraphic> MakeGraphic()
{
  return std::make_unique<T>();
}

class TGraphic {
public:
  static const TGraphicClass Class;

  TGraphic() = default;
  virtual ~TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;

  // Opens the file read-only and loads it with LoadFromStream; an unopenable
  // file raises EGraphicFileError.
  virtual void LoadFromFile(const QString& fileName);
  virtual void LoadFromStream(QIODevice& stream) = 0;
  // The base reads the bytes through a buffer with LoadFromStream.
  virtual void LoadFromBytes(const QByteArray& bytes);

  // Whether SaveToStream writes this picture's format.
  virtual bool CanSaveToStream() const { return false; }
  // The base raises EInvalidGraphic: this picture cannot be saved.
  virtual void SaveToStream(QIODevice& stream) const;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }

  virtual bool GetTransparent() const { return FTransparent; }
  virtual void SetTransparent(bool value) { FTransparent = value; }

  // The pixels; a picture that holds compressed data decodes it first (and
  // may raise its error doing so). A null image while the picture is empty.
  virtual const QImage& Image() const = 0;

  // Called for every progress report of a load or a save; it may throw
  // EGraphicAbort to end the work quietly.
  TGraphicProgressEvent OnProgress;

protected:
  void Progress(TProgressStage stage, int percentDone, bool redrawNow, const QRect& rect,
                const QString& msg);

private:
  bool FTransparent = false;
};
