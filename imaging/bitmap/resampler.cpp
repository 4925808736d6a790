/*
 * Resizes a bitmap in two passes: along the rows into a byte buffer of the new width and old
 * height, then along the columns into the target image. For each direction ResamplingContributors
 * works out which source pixels feed a target pixel and with what integer weight, and Flatten
 * turns these lists into one table for the pass. Both passes sum weight times byte, and ToByte
 * divides by the actual sum of the weights. Target is assigned only once the new image is ready,
 * so an error raised on the way leaves it as it was.
 */
#include "imaging/bitmap/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace {

double Sinc(double t)
{
  if (t == 0)
    return 1;
  const double a = std::numbers::pi * t;
  return std::sin(a) / a;
}

// The contributors of one direction, flattened for the inner loops: the
// source offsets are already multiplied by the channel count.
struct TContributorTable {
  // For two target pixels with 2 and 3 entries this holds 0, 2, 5: pixel x owns the entries from
  // Begin[x] up to, but not including, Begin[x + 1].
  std::vector<int> Begin;   // per target pixel: its first entry; one extra at the end
  std::vector<int> Offset;  // source pixel × channels
  std::vector<int> Weight;
  std::vector<std::int64_t> Sum;  // per target pixel: the sum of its weights
  bool Wide = false;              // the sums of products need 64 bits
};

TContributorTable Flatten(const std::vector<std::vector<TContributor>>& list, int channels)
{
  TContributorTable table;
  table.Begin.reserve(list.size() + 1);
  table.Sum.reserve(list.size());
  std::int64_t widest = 0;
  for (const auto& pixel : list) {
    table.Begin.push_back(int(table.Offset.size()));
    std::int64_t sum = 0;
    std::int64_t absolute = 0;
    for (const TContributor& c : pixel) {
      table.Offset.push_back(c.Pixel * channels);
      table.Weight.push_back(c.Weight);
      sum += c.Weight;
      absolute += std::abs(c.Weight);
    }
    table.Sum.push_back(sum);
    widest = std::max(widest, absolute);
  }
  table.Begin.push_back(int(table.Offset.size()));
  // Bounds the largest sum that bytes of 255 can give; absolute values are used because negative
  // weights may fall on dark pixels. The limit is a weight total of 8421504: 514 weights of 16384
  // still fit 32 bits, 515 do not.
  table.Wide = widest * 255 > std::numeric_limits<std::int32_t>::max();
  return table;
}

// Dividing by the real weight sum evens out rounded or dropped weights: values 200 and 50 with
// weights 100 and 50 give 22500 / 150 = 150. The clamp catches the overshoot of filters with
// negative weights.
std::uint8_t ToByte(std::int64_t accumulated, std::int64_t sum)
{
  // Integer division truncates toward zero, as the weights' rule wants.
  const std::int64_t v = sum != 0 ? accumulated / sum : accumulated / 256;
  return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255));
}

template <class Acc, int Channels>
void HorizontalRow(const std::uint8_t* source, std::uint8_t* target, const TContributorTable& t,
                   int newWidth)
{
  for (int x = 0; x < newWidth; ++x) {
    Acc acc[Channels] = {};
    for (int k = t.Begin[x]; k < t.Begin[x + 1]; ++k) {
      const std::uint8_t* p = source + t.Offset[k];
      const Acc w = t.Weight[k];
      for (int c = 0; c < Channels; ++c)
        acc[c] += w * p[c];
    }
    for (int c = 0; c < Channels; ++c)
      target[x * Channels + c] = ToByte(acc[c], t.Sum[x]);
  }
}

template <class Acc, int Channels>
void HorizontalPass(const QImage& source, std::vector<std::uint8_t>& work, int newWidth,
                    const TContributorTable& t)
{
  const std::size_t stride = std::size_t(newWidth) * Channels;
  for (int y = 0; y < source.height(); ++y)
    HorizontalRow<Acc, Channels>(source.constScanLine(y), work.data() + stride * y, t, newWidth);
}

// Row by row: the sum over the contributing work rows, which gives each
// column the same integer result as walking the columns one by one.
template <class Acc>
void VerticalPass(const std::vector<std::uint8_t>& work, std::size_t rowBytes, QImage& target,
                  const TContributorTable& t)
{
  // One accumulator per byte of a row, cleared for each target row. The channel count does not
  // matter here, since bytes are summed only with those at the same place in other rows.
  std::vector<Acc> acc(rowBytes);
  for (int y = 0; y < target.height(); ++y) {
    std::fill(acc.begin(), acc.end(), Acc(0));
    for (int k = t.Begin[y]; k < t.Begin[y + 1]; ++k) {
      // Offsets of this table are row numbers (one channel per row).
      const std::uint8_t* row = work.data() + rowBytes * std::size_t(t.Offset[k]);
      const Acc w = t.Weight[k];
      Acc* a = acc.data();
      for (std::size_t i = 0; i < rowBytes; ++i)
        a[i] += w * row[i];
    }
    std::uint8_t* out = target.scanLine(y);
    for (std::size_t i = 0; i < rowBytes; ++i)
      out[i] = ToByte(acc[i], t.Sum[y]);
  }
}

// An existing image is judged by its real format, a null one by the pixel format tag. RGB or BGR
// order is irrelevant because the channels are resampled alike.
int ChannelsOf(const TBitmap& bitmap)
{
  const QImage& image = bitmap.Image();
  if (image.isNull()) {
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit)
      return 3;
    if (bitmap.PixelFormat() == TPixelFormat::pf32bit)
      return 4;
  } else {
    switch (image.format()) {
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
      return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
      return 4;
    default:
      break;
    }
  }
  throw std::runtime_error(kResampleDepthError);
}

void CheckSize(std::int64_t width, std::int64_t height)
{
  if (!IsImageSizeAllowed(width, height))
    throw EImageSizeError("Image size out of range");
}

}  // namespace

double ResamplingFilterValue(TResamplingFilter filter, double x)
{
  const double a = std::abs(x);
  switch (filter) {
  case TResamplingFilter::sfBox:
    // Half open, so a centre midway between two pixels takes just one: for centre 2.5, pixel 2 has
    // x = 0.5 and counts, pixel 3 has x = -0.5 and does not.
    return x > -0.5 && x <= 0.5 ? 1 : 0;
  case TResamplingFilter::sfTriangle:
    return a < 1 ? 1 - a : 0;
  case TResamplingFilter::sfHermite:
    return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
  case TResamplingFilter::sfBell:
    if (a < 0.5)
      return 0.75 - a * a;
    if (a < 1.5)
      return 0.5 * (a - 1.5) * (a - 1.5);
    return 0;
  case TResamplingFilter::sfSpline:
    if (a < 1)
      return 0.5 * a * a * a - a * a + 2.0 / 3.0;
    if (a < 2)
      return (2 - a) * (2 - a) * (2 - a) / 6;
    return 0;
  case TResamplingFilter::sfLanczos3:
    return a < 3 ? Sinc(x) * Sinc(x / 3) : 0;
  case TResamplingFilter::sfMitchell:
    if (a < 1)
      return (7 * a * a * a - 12 * a * a + 16.0 / 3.0) / 6;
    if (a < 2)
      return (-7.0 / 3.0 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3.0) / 6;
    return 0;
  }
  return 0;
}

double ResamplingFilterRadius(TResamplingFilter filter)
{
  switch (filter) {
  case TResamplingFilter::sfBox:
    return 0.5;
  case TResamplingFilter::sfTriangle:
  case TResamplingFilter::sfHermite:
    return 1;
  case TResamplingFilter::sfBell:
    return 1.5;
  case TResamplingFilter::sfSpline:
  case TResamplingFilter::sfMitchell:
    return 2;
  case TResamplingFilter::sfLanczos3:
    return 3;
  }
  return 1;
}

std::vector<std::vector<TContributor>> ResamplingContributors(int oldSize, int newSize,
                                                              TResamplingFilter filter,
                                                              double radius)
{
  std::vector<std::vector<TContributor>> result;
  if (oldSize <= 0 || newSize <= 0)
    return result;
  // Written as a negation so that NaN also selects the default.
  if (!(radius > 0))
    radius = ResamplingFilterRadius(filter);
  // Maps the end pixels of one size onto those of the other: 5 to 3 gives 2 / 4 = 0.5 and centres
  // 0, 2, 4. With a size of 1 that formula would divide by 0 or give a scale of 0, hence the plain
  // ratio.
  const double scale = oldSize == 1 || newSize == 1 ? double(newSize) / oldSize
                                                    : double(newSize - 1) / (oldSize - 1);
  const bool shrink = scale < 1;
  // Shrinking widens the kernel so that source pixels between the centres still count. At scale
  // 0.5 the triangle reaches 2 pixels each way; multiplied by the scale, its shares around centre
  // 2 are 0.25, 0.5 and 0.25, so the weights 64, 128, 64 again add up to 256.
  const double support = shrink ? radius / scale : radius;
  result.resize(std::size_t(newSize));
  std::vector<std::pair<int, double>> exact;
  for (int i = 0; i < newSize; ++i) {
    const double centre = i / scale;
    const auto first = std::int64_t(std::floor(centre - support));
    const auto last = std::int64_t(std::ceil(centre + support));
    auto& list = result[std::size_t(i)];
    list.reserve(std::size_t(last - first + 1));
    exact.clear();
    for (std::int64_t j = first; j <= last; ++j) {
      const double d = centre - double(j);
      const double f = shrink ? ResamplingFilterValue(filter, d * scale) * scale
                              : ResamplingFilterValue(filter, d);
      // Mirrored once at the edges; a wide kernel over a small source can
      // still reach past the other edge, so the index is clamped as well.
      std::int64_t pixel = j < 0 ? -j : j >= oldSize ? 2 * std::int64_t(oldSize) - 1 - j : j;
      // Mirroring can list a pixel twice; its shares are then simply added. With 2 source pixels,
      // j = -3 mirrors to 3 and is clamped to 1.
      pixel = std::clamp<std::int64_t>(pixel, 0, oldSize - 1);
      if (f != 0)
        exact.emplace_back(int(pixel), f);
      const auto weight = int(std::nearbyint(f * 256));
      if (weight != 0)
        list.push_back({int(pixel), weight});
    }
    if (list.empty() && !exact.empty()) {
      // Past about 1:512 every weight rounds to 0 and the pixel would come
      // out black: keep the unrounded shares instead, on a finer scale.
      double largest = 0;
      // A box shrinking 600 pixels to 1 has shares of 1/600, and 256 / 600 rounds to 0; here each
      // becomes 16384 instead. Brightness is unaffected because ToByte divides by the sum. largest
      // cannot be 0, as exact holds only nonzero shares.
      for (const auto& e : exact)
        largest = std::max(largest, std::abs(e.second));
      for (const auto& e : exact) {
        const auto weight = int(std::nearbyint(e.second / largest * 16384));
        if (weight != 0)
          list.push_back({e.first, weight});
      }
    }
  }
  return result;
}

void ResampleBitmapInto(int NewWidth, int NewHeight, TResamplingFilter Filter, double Radius,
                        const TBitmap& Source, TBitmap& Target)
{
  // Comes first, so an unsupported depth raises even for a zero size and before Target changes.
  // The tag is copied now because Target may be the same object as Source.
  const int channels = ChannelsOf(Source);
  const TPixelFormat tag = Source.PixelFormat();
  const QImage source = Source.Image();  // shared, so Target may be Source
  const QImage::Format format =
    source.isNull() ? TBitmap::ImageFormatFor(tag) : source.format();

  if (NewWidth <= 0 || NewHeight <= 0) {
    Target.SetImage(QImage());
    Target.SetPixelFormat(tag);
    return;
  }
  CheckSize(NewWidth, NewHeight);
  QImage target(NewWidth, NewHeight, format);
  if (target.isNull())
    throw EImageSizeError("Not enough memory for the image");
  if (source.isNull() || source.width() == 0 || source.height() == 0) {
    target.fill(0);
    Target.SetImage(std::move(target));
    return;
  }
  // The work buffer can be larger than both images: 100 x 20000 to 20000 x 100 passes through
  // 20000 x 20000.
  CheckSize(NewWidth, source.height());

  const TContributorTable horizontal =
    Flatten(ResamplingContributors(source.width(), NewWidth, Filter, Radius), channels);
  const std::size_t rowBytes = std::size_t(NewWidth) * channels;
  std::vector<std::uint8_t> work(rowBytes * std::size_t(source.height()));
  if (channels == 3) {
    if (horizontal.Wide)
      HorizontalPass<std::int64_t, 3>(source, work, NewWidth, horizontal);
    else
      HorizontalPass<std::int32_t, 3>(source, work, NewWidth, horizontal);
  } else {
    if (horizontal.Wide)
      HorizontalPass<std::int64_t, 4>(source, work, NewWidth, horizontal);
    else
      HorizontalPass<std::int32_t, 4>(source, work, NewWidth, horizontal);
  }

  const TContributorTable vertical =
    Flatten(ResamplingContributors(source.height(), NewHeight, Filter, Radius), 1);
  if (vertical.Wide)
    VerticalPass<std::int64_t>(work, rowBytes, target, vertical);
  else
    VerticalPass<std::int32_t>(work, rowBytes, target, vertical);
  Target.SetImage(std::move(target));
}

// Passing one bitmap twice works because ResampleBitmapInto keeps its own QImage handle to the old
// pixels and assigns the result last.
void ResampleBitmap(int NewWidth, int NewHeight, TResamplingFilter Filter, double Radius,
                    TBitmap& Bitmap)
{
  ResampleBitmapInto(NewWidth, NewHeight, Filter, Radius, Bitmap, Bitmap);
}
