#pragma once
// The resampler: changes the size of a 24- or 32-bit bitmap with one of seven
// separable filters, first along the rows into a work bitmap of the new width,
// then along the columns. Integer weights scaled by 256; no state is shared
// between calls, so any number of threads may resample at once.
#include "core/bitmap.h"

#include <vector>

enum class TResamplingFilter { sfBox, sfTriangle, sfHermite, sfBell, sfSpline, sfLanczos3, sfMitchell };

// The text of the error raised for a bitmap of another depth.
inline constexpr const char* kResampleDepthError = "Bitmap must have 24 or 32 bpp!";

// The filter's kernel at distance x (in source pixels) and its default radius.
double ResamplingFilterValue(TResamplingFilter filter, double x);
double ResamplingFilterRadius(TResamplingFilter filter);

// One source pixel's share of a target pixel.
struct TContributor {
  int Pixel;   // source index, inside 0..size-1
  int Weight;  // scaled by 256
};

// The contributors of every target pixel of one direction, as the resampler
// uses them (the weights of a pixel that would have none are scaled finer).
std::vector<std::vector<TContributor>> ResamplingContributors(int oldSize, int newSize,
                                                              TResamplingFilter filter,
                                                              double radius);

// Target takes the source's pixel format and the new size and receives the
// resampled pixels; its other fields stay. A Radius of 0 or less means the
// filter's default. Raises std::runtime_error kResampleDepthError for a
// source that is not 24 or 32 bits; with a width or height of 0 on either
// side no pixels are computed (the target is cleared to the new size).
void ResampleBitmapInto(int NewWidth, int NewHeight, TResamplingFilter Filter, double Radius,
                        const TBitmap& Source, TBitmap& Target);
// The same in place: the bitmap's pixels are replaced, its other fields stay.
void ResampleBitmap(int NewWidth, int NewHeight, TResamplingFilter Filter, double Radius,
                    TBitmap& Bitmap);
