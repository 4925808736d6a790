/*
 * Builds the texts drawn over a full-screen image, in the music status bar and during thumbnail
 * cache work. Each function works from its arguments alone and formats numbers, dates and sizes
 * through the locale passed in. The image text takes the same TImageStatus as the image panels, so
 * both report the same figures.
 */
#include "app/logic/status_texts.h"

#include "app/logic/main_texts.h"
#include "core/controls/draw_helpers.h"
#include "core/files/file_helpers.h"

#include <QFileInfo>

#include <algorithm>

std::optional<QString> ImageInfoText(const TImageInfoRequest& request, const QLocale& locale)
{
  // Both conditions must hold; nullopt tells the caller to draw nothing, which differs from an
  // empty text.
  if (!request.ShowImageInfo || !request.FullScreenOpen)
    return std::nullopt;
  const TImageStatus& status = request.Status;
  QString text = QFileInfo(status.FileName).fileName() + QStringLiteral(", ") +
                 locale.toString(status.Index) + u'/' + locale.toString(status.Count) +
                 QStringLiteral(", ") + slngScale + QStringLiteral(": ") +
                 locale.toString(double(status.ShownScale) * 100.0, 'f', 1) + u'%';
  // Dimensions, time and file size appear only with a valid bitmap; without one the text ends
  // after the scale.
  if (status.BitmapValid) {
    text += QStringLiteral(", %1 x %2 pix.").arg(status.Width).arg(status.Height);
    // Index 0 means there is no current entry, so a time left in the request would belong to no
    // file shown.
    if (status.Index > 0 && request.Modified.isValid())
      text += QStringLiteral(", ") + locale.toString(request.Modified.date(), QLocale::ShortFormat) +
              u' ' + locale.toString(request.Modified.time(), QLocale::ShortFormat);
    if (status.FileSize > 0)
      text += QStringLiteral(", ") + FormatByteSize(double(status.FileSize), locale);
  }
  return text;
}

std::array<QString, kMusicStatusPanels> MusicStatusTexts(const TMusicStatus& status,
                                                         const TTextMetrics& metrics,
                                                         qreal maxNameWidth,
                                                         const QLocale& locale)
{
  std::array<QString, kMusicStatusPanels> texts;
  const QString folder = status.Folder.isEmpty() ? QStringLiteral("<none>") : status.Folder;
  texts[0] = MinimizePathToWidth(&metrics, folder, maxNameWidth);
  // The counts are turned into text by the locale first, so that the inserted numbers carry its
  // digit grouping.
  texts[1] = FormatMainText(slngStatusBarSndAll, {locale.toString(status.TotalFiles),
                                                  FormatDurationMs(status.TotalMs)});
  texts[2] = FormatMainText(slngStatusBarSndPL, {locale.toString(status.PlayListCount),
                                                 FormatDurationMs(status.PlayListMs)});
  return texts;
}

QString ThumbCacheProgressText(TThumbCacheWork work, int percentDone, const QLocale& locale)
{
  const QString& what = work == TThumbCacheWork::Load ? slngLoadingThumbs : slngSavingThumbs;
  // A reader reporting 130 shows 100%, and one reporting -5 shows 0%.
  return what + u' ' + locale.toString(std::clamp(percentDone, 0, 100)) + u'%';
}
