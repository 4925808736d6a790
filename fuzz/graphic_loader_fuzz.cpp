// LoadGraphicFromFile over arbitrary bytes under every registered extension:
// the first byte picks the extension (from the sorted list of the registry's
// extensions), the rest is written to a file of that name in the run's
// private temporary folder, which is then loaded without and with a size
// hint and decoded; each picture then goes the program's way: into a bitmap
// with resolution, turned a quarter and mirrored as the image view does
// (without the hint), or shrunk to a thumbnail as the builders do (with it).
// Seeds: fuzz/make_graphic_loader_corpus.py.
#include "fuzz/fuzz_target.h"

#include "core/files/file_helpers.h"
#include "imaging/bitmap/bitmap_rotation.h"
#include "imaging/bitmap/bitmap_shrink.h"
#include "imaging/readers/format_registry.h"
#include "imaging/readers/graphic_loader.h"
#include "imaging/loading/image_loader.h"
#include "imaging/jpeg/jpeg_image.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  static const TFileFormatList* const list = [] {
    static TFileFormatList started;
    RegisterReaderFileFormats(started);
    RegisterThumbnailFileFormats(started);
    return &started;
  }();
  static const QStringList extensions = [] {
    QStringList all;
    for (const auto& entry : list->ExtensionList())
      all.append(entry->Extension.toLower());
    std::sort(all.begin(), all.end());
    return all;
  }();
  static const QString folder = GetTempFolder();
  if (bytes.isEmpty() || folder.isEmpty() || extensions.isEmpty())
    return;

  const QString path =
    folder + QStringLiteral("/fuzz.") + extensions[std::uint8_t(bytes[0]) % extensions.size()];
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      std::abort();
    const QByteArray content = bytes.mid(1);
    if (file.write(content) != content.size())
      std::abort();
  }
  for (const QSize hint : {QSize(), QSize(100, 100)}) {
    int count = 0;
    std::unique_ptr<TGraphic> picture;
    try {
      picture = LoadGraphicFromFile(*list, path, 0, count, hint);
    } catch (const std::exception&) {
      continue;
    }
    if (!picture || count < 0)
      std::abort();
    try {
      if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture.get());
          jpeg && !DecodeJpegPicture(*jpeg))
        continue;
      bool fromPalette = false;
      std::unique_ptr<TBitmapRes> bitmap = PictureToBitmapRes(*picture, &fromPalette);
      picture.reset();
      if (hint.isValid()) {
        // The thumbnail builder's way.
        ShrinkBitmapToFit(bitmap->Bitmap(), hint.width(), hint.height(), fromPalette, false);
      } else {
        // The image view's turns of the shown picture.
        RotateBitmapQuarter(bitmap->Bitmap());
        MirrorBitmap(bitmap->Bitmap(), true, false);
      }
    } catch (const std::exception&) {
    }
  }
}
