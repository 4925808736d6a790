#pragma once
// The image save options: which of BMP, JPEG or PNG is written and how, the
// defaults every loader starts from, the batch downsizer's JPEG record, and
// their storage in the settings ("Print Settings" below the application key).
#include "core/controls/color.h"

#include <QString>

// A fixed underlying type: a stored number outside 0..2 is still a value.
enum TValidImageFormat : int { vifBMP, vifJPG, vifPNG };

// Colour-depth indexes 0..4 follow the program-wide colour-depth table
// (1 bit, 4 bit, 8 bit, 16 bit, 24 bit).
struct TSaveOptionsBMP {
  int PixelFormat;
  bool GrayScale;  // kept, written by no writer
};

struct TSaveOptionsJPG {
  int Compression;  // quality 1..100
  bool Progressive;
  bool GrayScale;
};

struct TSaveOptionsPNG {
  int PixelFormat;
  int Compression;  // zlib level 0..9
  bool Interlaced;  // kept and edited, not written
  bool Transparency;
  bool GrayScale;  // kept, written by no writer
  TColor TransparentColor;
};

struct TSaveOptionsImage {
  TValidImageFormat SelectedType;
  TSaveOptionsBMP BMP;
  TSaveOptionsJPG JPG;
  TSaveOptionsPNG PNG;
};

inline constexpr TSaveOptionsImage kSaveOptionsImageDefault{
  vifBMP,
  {3, false},
  {95, true, false},
  {3, 7, false, false, false, 0x006FC0FF},
};

// The program-wide default record the loaders start from (filled from the
// constant at start-up), and the downsizer's JPEG options (quality 70,
// progressive, not grey; never stored). Main thread only.
TSaveOptionsImage& SaveOptionsImageDefault();
TSaveOptionsJPG& DownsizerSaveOptionsJPG();

// Sets the options to the defaults, then reads every stored value over them
// (a missing or unreadable value keeps its default). Colour-depth indexes are
// clamped to 0..4, the type to 0..2, the JPEG quality to 1..100. An empty
// application name means the application title. False when the key could
// not be opened.
bool LoadSaveOptionsImage(TSaveOptionsImage& Options, const QString& Application);
// Writes all twelve values; false when the key could not be opened or a
// value not written.
bool StoreSaveOptionsImage(const TSaveOptionsImage& Options, const QString& Application);
// The same below the shared "General Settings" key.
bool LoadGeneralSaveOptionsImage(TSaveOptionsImage& Options);
bool StoreGeneralSaveOptionsImage(const TSaveOptionsImage& Options);
