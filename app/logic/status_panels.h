#pragma once
// The texts and sizes of the image status bar: what the current file, the
// position in the folder, the scale, the bitmap and a slide show look like
// in its panels, and where a progress bar sits inside a status bar.
#include "core/text/text_metrics.h"

#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

inline constexpr int kImageStatusPanels = 6;
inline constexpr int kMinStatusPanelWidth = 40;
// Panel 0 holds the busy lamp.
inline constexpr int kBusyLampPanelWidth = 21;

struct TImageStatus {
  QString FileName;  // the current file or a pseudo name; empty for none
  int Index = 0;     // 1-based, 0 for none
  int Count = 0;
  float ShownScale = 0;  // the scale of the last paint; 0 without one
  bool BitmapValid = false;
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;
  std::int64_t FileSize = 0;
  bool SlideShow = false;
};

// Panels 1 to 5 (panel 0 stays empty): the file name or "<none>" shortened
// to maxNameWidth, the position, the scale, the bitmap's size with the
// file's, the slide-show hint.
std::array<QString, kImageStatusPanels> ImageStatusTexts(const TImageStatus& status,
                                                         const TTextMetrics& metrics,
                                                         qreal maxNameWidth,
                                                         const QLocale& locale = QLocale());
// As wide as the text followed by "00", at least 40.
int StatusPanelWidth(const QString& text, const TTextMetrics& metrics);

// A progress bar inside a status bar: from half its width plus 8 to 12
// before its right edge, 4 from the top, its height less 6.
QRect StatusProgressRect(QSize statusBar);

// A file on disk, not one of the pseudo names of images without a file.
bool HasRealFile(const QString& fileName);
