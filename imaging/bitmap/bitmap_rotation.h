#pragma once
// Quarter and half turns and mirroring of a bitmap in place, for every
// pixel format the program's bitmaps hold. The pixel format tag (a 4-bit
// image lives in an 8-bit image), the palette, the transparency fields and
// the resolution stay as they were; a quarter turn leaves exchanging the two
// resolutions to the caller, who knows whether they belong to the picture.
#include "core/bitmap.h"

// 90 degrees counter-clockwise: the source pixel (x, y) lands on
// (y, width - 1 - x), both counted from the top-left corner.
void RotateBitmapQuarter(TBitmap& Bitmap);
// 90 degrees clockwise: (x, y) lands on (height - 1 - y, x).
void RotateBitmapThreeQuarters(TBitmap& Bitmap);
// Mirrors left to right, top to bottom, or both (a half turn).
void MirrorBitmap(TBitmap& Bitmap, bool horizontal, bool vertical);
// Turns and mirrors the stored pixels of a photo as its EXIF orientation
// (1 to 8) asks viewers to show them; other values leave them. True when the
// sides traded places (5 to 8).
bool ApplyExifOrientation(TBitmap& Bitmap, int Orientation);
