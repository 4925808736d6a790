#include "imaging/readers/graphic_loader.h"

#include "imaging/readers/file_mapping.h"
#include "imaging/readers/format_registry.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/readers/jp2_image.h"
#include "imaging/readers/reader_graphic.h"

#include <cstdint>
#include <exception>

QString slngUnknownPictureExtension = QStringLiteral("Unknown picture file extension (.%s)");

namespace {

// The extension of the file name's last part, without its dot; empty when
// the name has none.
QString FileExtension(const QString& fileName)
{
  const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1);
}

// The largest power-of-two reduction that still covers the box in one
// direction.
TJPEGScale ScaleForBox(int width, int height, QSize box)
{
  const auto covers = [&](int factor) {
    return std::int64_t(width) >= std::int64_t(factor) * box.width() ||
           std::int64_t(height) >= std::int64_t(factor) * box.height();
  };
  if (covers(8))
    return TJPEGScale::jsEighth;
  if (covers(4))
    return TJPEGScale::jsQuarter;
  if (covers(2))
    return TJPEGScale::jsHalf;
  return TJPEGScale::jsFullSize;
}

std::unique_ptr<TGraphic> NewPicture(const TGraphicClass& cls, const TGraphicProgressEvent& onProgress)
{
  std::unique_ptr<TGraphic> picture = cls.Create();
  if (!picture)
    throw EInvalidGraphic(QStringLiteral("Cannot create a picture of class %1")
                            .arg(QString::fromLatin1(cls.Name)));
  picture->OnProgress = onProgress;
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture.get()); jpeg && onProgress) {
    // The listener paces its own reports; it needs every one the decoder
    // makes, since each is also where a stop request ends the decoding.
    jpeg->SetProgressInterval(0);
  }
  return picture;
}

// A load that ended without an error yet left no image is a failure: with
// the reason the picture keeps (the JPEG 2000 family's loads end so), or the
// readers' text for the file's kind.
void RefuseEmpty(const TGraphic& picture, const QString& extension)
{
  if (!picture.Empty())
    return;
  const auto* family = dynamic_cast<const TJP2Image*>(&picture);
  const QString reason = family ? family->LoadFailure() : QString();
  throw EInvalidGraphic(reason.isEmpty() ? InvalidFormatText(extension.toUpper()) : reason);
}

}  // namespace

std::unique_ptr<TGraphic> LoadGraphicFromFile(const QString& FileName, int ImageIndex,
                                              int& ImageCount, QSize SizeHint,
                                              const TGraphicProgressEvent& OnProgress,
                                              const TGraphicClass** GraphicClass)
{
  if (const TFileFormatList* formats = GlobalFileFormatList())
    return LoadGraphicFromFile(*formats, FileName, ImageIndex, ImageCount, SizeHint, OnProgress,
                               GraphicClass);
  // Without a registry no extension is known.
  const TFileFormatList none;
  return LoadGraphicFromFile(none, FileName, ImageIndex, ImageCount, SizeHint, OnProgress,
                             GraphicClass);
}

std::unique_ptr<TGraphic> LoadGraphicFromFile(const TFileFormatList& Formats,
                                              const QString& FileName, int ImageIndex,
                                              int& ImageCount, QSize SizeHint,
                                              const TGraphicProgressEvent& OnProgress,
                                              const TGraphicClass** GraphicClass)
{
  ImageCount = 0;
  if (GraphicClass)
    *GraphicClass = nullptr;
  const QString extension = FileExtension(FileName);
  const TGraphicClass* cls = extension.isEmpty() ? nullptr : Formats.GraphicFromExtension(extension);
  if (!cls)
    GraphicErrorFmt(slngUnknownPictureExtension, {extension});

  std::unique_ptr<TGraphic> picture;
  std::exception_ptr firstError;
  try {
    picture = NewPicture(*cls, OnProgress);
    auto* reader = dynamic_cast<TReaderGraphic*>(picture.get());
    if (reader && ImageIndex > 0)
      reader->LoadFromFileByIndex(FileName, ImageIndex);
    else
      picture->LoadFromFile(FileName);
    RefuseEmpty(*picture, extension);
  } catch (const EGraphicAbort&) {
    throw;
  } catch (...) {
    firstError = std::current_exception();
    picture.reset();
  }

  if (firstError) {
    // Only the program's own readers are asked by content; the other
    // formats are known by their extension alone. A reader that knows the
    // file by its content as well has just refused these very bytes: it is
    // not asked to decode them again.
    try {
      const TFileMapping file(FileName);
      if (const TGraphicClass* byContent = Formats.GraphicFromContent(file.Memory(), file.Size());
          byContent && byContent != cls) {
        std::unique_ptr<TGraphic> second = NewPicture(*byContent, OnProgress);
        if (auto* reader = dynamic_cast<TReaderGraphic*>(second.get())) {
          reader->LoadFromBytesByIndex(file.Bytes(), ImageIndex);
          RefuseEmpty(*reader, extension);
          picture = std::move(second);
          cls = byContent;
          firstError = nullptr;
        }
      }
    } catch (const EGraphicAbort&) {
      throw;
    } catch (...) {
      // The message of the extension's class is the one the user gets.
    }
    if (firstError)
      std::rethrow_exception(firstError);
  }

  if (auto* reader = dynamic_cast<TReaderGraphic*>(picture.get())) {
    TImageProperties& p = reader->ImageProperties();
    ImageCount = int(p.ImageCount);
    // Readers whose format stores no resolution report the image size.
    if (p.XResolution <= 0 || p.YResolution <= 0 ||
        (p.XResolution == float(picture->Width()) && p.YResolution == float(picture->Height()))) {
      p.XResolution = 0;
      p.YResolution = 0;
    }
  }

  if (auto* jpeg = dynamic_cast<TJPEGImage*>(picture.get());
      jpeg && SizeHint.width() > 0 && SizeHint.height() > 0) {
    const TJPEGScale scale = ScaleForBox(jpeg->Width(), jpeg->Height(), SizeHint);
    jpeg->SetScale(scale);
    if (scale != TJPEGScale::jsFullSize)
      jpeg->SetPerformance(TJPEGPerformance::jpBestSpeed);
  }

  if (GraphicClass)
    *GraphicClass = cls;
  return picture;
}
