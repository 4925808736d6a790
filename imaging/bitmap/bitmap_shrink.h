#pragma once
// Fitting a bitmap into a box and resampling it to a new size: an area
// average when it shrinks, so that fine detail turns into its mean colour
// instead of a pattern of dropped pixels. The result is 24 bits per pixel;
// transparent parts become white.
#include "core/bitmap.h"

// Fits the bitmap into the box (FitGraphicRect with its resolution, shrunk
// only unless Stretch) and resamples it to that size; true when both
// succeeded. FromPalette is the caller's note that the bitmap came from a
// picture of 1, 4 or 8 bits per pixel; this platform treats every bitmap the
// same way.
bool ShrinkBitmapToFit(TBitmap& Bitmap, int BoxWidth, int BoxHeight, bool FromPalette,
                       bool Stretch);
// Resamples the bitmap in place to exactly the size; true on success (and
// at once when it already has that size). Its fields other than the pixels
// stay.
bool ResizeBitmap(TBitmap& Bitmap, int NewWidth, int NewHeight, bool FromPalette);
