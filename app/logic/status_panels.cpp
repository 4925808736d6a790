/*
 * Turns a snapshot of the image view's state into panel texts and works out the sizes that go with
 * them. The functions keep no state between calls: status, text metrics and locale come in as
 * arguments, and a panel without a value comes back as an empty string. HasRealFile stands apart,
 * as its answer depends on the disk.
 */
#include "app/logic/status_panels.h"

#include "app/logic/main_texts.h"
#include "app/logic/mainstate.h"
#include "core/controls/draw_helpers.h"
#include "core/files/file_helpers.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

std::array<QString, kImageStatusPanels> ImageStatusTexts(const TImageStatus& status,
                                                         const TTextMetrics& metrics,
                                                         qreal maxNameWidth,
                                                         const QLocale& locale)
{
  std::array<QString, kImageStatusPanels> texts;
  const QString name = status.FileName.isEmpty() ? QStringLiteral("<none>") : status.FileName;
  texts[1] = MinimizePathToWidth(&metrics, name, maxNameWidth);
  texts[2] = locale.toString(status.Index) + u'/' + locale.toString(status.Count);
  // Without a painted scale the panel stays empty rather than reading 0%; a scale of 0.5 reads
  // "50.0%" where the locale uses a decimal point.
  if (status.ShownScale != 0)
    texts[3] = slngScale + QStringLiteral(": ") +
               locale.toString(double(status.ShownScale) * 100.0, 'f', 1) + u'%';
  if (status.BitmapValid) {
    texts[4] = QStringLiteral("%1 x %2 pix. x %3 bits/pix.")
                   .arg(status.Width)
                   .arg(status.Height)
                   .arg(status.BitsPerPixel);
    if (status.FileSize > 0)
      texts[4] += u' ' + FormatByteSize(double(status.FileSize), locale);
  }
  if (status.SlideShow)
    texts[5] = QStringLiteral("Slide show, <F10> to terminate.");
  return texts;
}

int StatusPanelWidth(const QString& text, const TTextMetrics& metrics)
{
  const int width = static_cast<int>(std::ceil(metrics.TextWidth(text + QStringLiteral("00"))));
  return std::max(width, kMinStatusPanelWidth);
}

QRect StatusProgressRect(QSize statusBar)
{
  // A bar of 400 x 24 gives left 208, width 180 and height 18. At width 30 the sum is 30 - 12 - 23
  // = -5, which is held at 0.
  const int left = statusBar.width() / 2 + 8;
  return QRect(left, 4, std::max(0, statusBar.width() - 12 - left),
               std::max(0, statusBar.height() - 6));
}

bool HasRealFile(const QString& fileName)
{
  // The pseudo names are ruled out before the disk is asked, so a file that happens to bear one
  // still counts as none.
  if (fileName.isEmpty() || fileName == QLatin1String(kClipboardFileName) ||
      fileName == QLatin1String(kScannerFileName) ||
      fileName == QLatin1String(kScreenShotFileName))
    return false;
  return QFileInfo(fileName).isFile();
}
