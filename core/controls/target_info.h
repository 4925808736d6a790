#pragma once
// TTargetInfo: one drawing target of the drawn controls (the screen, a
// printer, the print preview's page or a bitmap) with its resolution, its
// colour scheme, its output rectangle and the metrics of the font adapted
// last. One paint path serves all four: the canvas is a painter on the
// widget or its off-screen image, on a printer (QPrinter, QPdfWriter), on the
// preview's page image at the printer's resolution, or on a QImage.
#include "core/controls/color.h"
#include "core/controls/draw_helpers.h"
#include "core/text/text_metrics.h"

#include <QFont>
#include <QRecursiveMutex>
#include <QRect>

#include <optional>

class QPaintDevice;

enum TTargetDisplay { tdScreen, tdPrinter, tdPreview, tdBitmap };

enum class TBorderStyle { bsNone, bsSingle, bsRaised, bsLowered, bsPrintOnly };

// The screen's colour scheme: dark or light work space.
enum TBkgndColorType { bcBlack, bcWhite };

// Program-wide display defaults.
struct TDisplayDefaults {
  TBkgndColorType BkgndColor = bcBlack;
};
TDisplayDefaults& DisplayDefaults();

// The screen's pixels per inch (96 without a screen).
int ScreenPixelsPerInch();

// System colours of the drawn frames.
TColor ButtonHighlightColor();
TColor ButtonShadowColor();
TColor ButtonFaceColor();

class TTargetInfo {
public:
  // Printer: its resolution, monochrome when it shows exactly 2 colours;
  // preview: the given resolution; bitmap: the given resolution, monochrome;
  // screen: the screen's resolution, the program's colour scheme.
  TTargetInfo(TTargetDisplay targetDisplay, int pixelsPerInch, TCanvas* canvas);
  TTargetInfo(const TTargetInfo&) = delete;
  TTargetInfo& operator=(const TTargetInfo&) = delete;

  TTargetDisplay TargetDisplay;
  TCanvas* Canvas;  // not owned
  bool IsMonochrome = false;
  int PixelsPerInch = 96;
  // Of the font adapted last; TextHeight 0 means not measured yet.
  qreal TextHeight = 0;
  qreal TextWidth = 10;
  std::optional<TFontTextMetrics> TextMetrics;
  // The font adapted last (not owned); null when forgotten.
  const QFont* Font = nullptr;
  QRect OutRect;
  int MinPrintPage = 1;
  int MaxPrintPage = 1;
  bool UseViewport = false;
  int WindowExtX = 1;
  int WindowExtY = 1;
  int ViewportExtX = 1;
  int ViewportExtY = 1;
  TBkgndColorType BkgndColor = bcWhite;
  // A bitmap target that uses the screen colours.
  bool ForceBkgndColor = false;
  // The printer a preview with a viewport measures its fonts on.
  QPaintDevice* MeasureDevice = nullptr;

  // Selects a copy of the font on the canvas at the target's resolution and
  // measures it; nothing when it is the font adapted last.
  void AdaptFont(const QFont& font);
  // The next AdaptFont measures again.
  void ForgetFont() { Font = nullptr; }

  // 1/300 inch in pixels, at least 1.
  int PenWidth300(int inch1_300) const;
  int MMtoPix(float value) const;

  void SetWindowViewPort(int windowX, int windowY, int viewportX, int viewportY);
  // Maps the window extents onto the viewport extents with one scale for
  // both axes, centred.
  void AdaptViewport();

  void Paint3DRect(TBorderStyle borderStyle, const QRect& rect);
  void PaintRect(TColor color, const QRect& rect);
  void PaintDiagFrame(const QRect& rect);

  // Keeps other code off the canvas while a control paints or prints on it.
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

private:
  QFont FAdaptedValue;
  QRecursiveMutex FLock;
};
