#pragma once
// The resample dialog's rules without its widgets: the setup it starts from,
// how each field shows the setup and how a typed value changes it (the units,
// the per cent fields, the resolution and their bounds, the kept ratio).
#include <QString>

#include <stdexcept>

enum TDimensionUnits { dimPixels, dimMM };

struct TImgRebuildSetup {
  TDimensionUnits DimUnits = dimPixels;
  int OriginalWidth = 0;
  int OriginalHeight = 0;
  int Width = 0;  // pixels
  int Height = 0;
  int XPelsPerMeter = 0;
  int YPelsPerMeter = 0;
  bool AntiAlias = true;
};

// Both sides of a new size stay within these pixels.
inline constexpr int kResampleMinSide = 2;
inline constexpr int kResampleMaxSide = 10000;
// 72 to 1200 dpi.
inline constexpr int kResampleMinPelsPerMeter = 2835;
inline constexpr int kResampleMaxPelsPerMeter = 47244;

// The units chosen last; remembered until the program ends, never stored.
TDimensionUnits& LastResampleUnits();

// Dots per inch as pels per metre, rounded.
int PelsPerMeterOfDpi(double dpi);

// The setup of a bitmap of that size and resolution: a resolution of 0 (none
// known) is the screen's. Anti-aliasing is on.
TImgRebuildSetup InitialRebuildSetup(int width, int height, int xPelsPerMeter, int yPelsPerMeter,
                                     int screenPixelsPerInch, TDimensionUnits units);

// The texts of the five fields for a setup, in its units.
struct TResampleFieldTexts {
  QString Width;
  QString Height;
  QString ScaleWidth;   // per cent of the original
  QString ScaleHeight;
  QString Resolution;   // dots per inch
};
TResampleFieldTexts ShowResampleFields(const TImgRebuildSetup& setup);

enum class TResampleField { Width, Height, ScaleWidth, ScaleHeight, Resolution };

// A field's text that is no number.
class EResampleConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes the typed text of a field into the setup. A text that is no number
// raises EResampleConvertError and leaves the setup as it was.
void TakeResampleField(TImgRebuildSetup& setup, TResampleField field, const QString& text,
                       bool keepAspectRatio);
