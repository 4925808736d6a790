#include "music/explorer_bitmaps.h"

#include "core/bitmap.h"
#include "core/controls/draw_helpers.h"
#include "core/files/shell_helpers.h"
#include "music/mp3_tree_model.h"

#include <QIcon>
#include <QPixmap>

// Resource objects sit in static libraries; without a reference the linker
// drops them. Registering one twice is harmless.
static void InitResources()
{
  Q_INIT_RESOURCE(explorer_bitmaps);
  Q_INIT_RESOURCE(mru_list);
  Q_INIT_RESOURCE(complex_control);
}

void InitExplorerBitmaps()
{
  static const bool done = [] {
    InitResources();
    return true;
  }();
  (void)done;
}

void LoadExplorerImages(TImageList& images)
{
  InitExplorerBitmaps();
  TBitmap strip;
  LoadBitmapResource(kExplorerImagesResource, strip, false);
  const QImage all = strip.Image().convertToFormat(QImage::Format_ARGB32);
  for (int x = 0; x + 16 <= all.width(); x += 16)
    images.Add(all.copy(x, 0, 16, 16));
  // Where the desktop has no picture for the file type, its generic file
  // picture stands in.
  QImage blank(16, 16, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  while (images.Count() < mp3img::kPlayList)
    images.Add(blank);
  const QIcon m3u = GetFileTypeIcon(QStringLiteral("playlist.m3u"), 1);
  QImage picture = m3u.pixmap(16, 16).toImage();
  if (picture.isNull())
    picture = blank;
  images.Add(picture.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32));
}
