/*
 * Lowers a bitmap's colour depth and keeps its transparent colour in line with the new pixels.
 * SetPixelFormatReduced thresholds for two colours, uses OctreeReduce for 4 and 8 bits, and leaves
 * the other changes to the bitmap's own conversion. OctreeReduce feeds the pixels to a
 * TOctreeQuantizer, which merges its tree of colour bits as it grows to stay within the leaf
 * limit, and then asks it for an index per pixel. The custom colour has to be given before the
 * pixels.
 */
#include "imaging/bitmap/palette_reduction.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int kDepth = 8;  // 8 bits per colour channel

// Takes one bit of each channel, the highest at level 0, with red worth 4, green 2 and blue 1. The
// colour (255, 128, 0) gives child 6 at level 0 and child 4 at level 1.
int ChildIndex(QRgb color, int level)
{
  const int shift = 7 - level;
  return ((qRed(color) >> shift) & 1) << 2 | ((qGreen(color) >> shift) & 1) << 1 |
         ((qBlue(color) >> shift) & 1);
}

// The alpha byte is left out of the comparison.
bool SameRgb(QRgb a, QRgb b)
{
  return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

// Squared distance in RGB; on a tie the earlier entry wins, and an empty table gives -1.
int NearestEntry(const QVector<QRgb>& table, QRgb color)
{
  int best = -1;
  long long bestDistance = std::numeric_limits<long long>::max();
  for (int i = 0; i < table.size(); ++i) {
    const long long dr = qRed(table[i]) - qRed(color);
    const long long dg = qGreen(table[i]) - qGreen(color);
    const long long db = qBlue(table[i]) - qBlue(color);
    const long long d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// 0 stands for a format without a palette, which SetPixelFormatReduced takes as nothing to reduce.
int MaxColors(TPixelFormat format)
{
  switch (format) {
  case TPixelFormat::pf1bit:
    return 2;
  case TPixelFormat::pf4bit:
    return 16;
  case TPixelFormat::pf8bit:
    return 256;
  default:
    return 0;
  }
}

// New pixels of another depth; every other field of the bitmap stays.
void ReplacePixels(TBitmap& bitmap, QImage image, TPixelFormat format)
{
  TBitmap result(std::move(image), format);
  result.Transparent = bitmap.Transparent;
  result.TransparentMode = bitmap.TransparentMode;
  result.TransparentColor = bitmap.TransparentColor;
  result.XPelsPerMeter = bitmap.XPelsPerMeter;
  result.YPelsPerMeter = bitmap.YPelsPerMeter;
  bitmap = std::move(result);
}

// The colour that is transparent: the fixed one, or the bottom-left pixel.
QRgb TransparentRgb(const TBitmap& bitmap)
{
  if (bitmap.TransparentMode == TTransparentMode::tmAuto && !bitmap.Empty())
    return bitmap.Image().pixel(0, bitmap.Height() - 1);
  return color::ToQRgb(bitmap.TransparentColor);
}

void OctreeReduce(TBitmap& bitmap, int maxColors, TPixelFormat format)
{
  const QImage source = bitmap.Image();
  if (maxColors > 256)
    return;
  switch (source.format()) {
  case QImage::Format_RGB888:
  case QImage::Format_BGR888:
  case QImage::Format_RGB32:
  case QImage::Format_ARGB32:
    break;
  default:
    // The bitmap is unchanged here, and SetPixelFormatReduced then falls back to the plain
    // conversion.
    return;  // only 3 or 4 bytes per source pixel
  }
  TOctreeQuantizer quantizer(maxColors);
  const QRgb transparent = TransparentRgb(bitmap);
  // This has to come before AddImage: it takes one entry from the limit, and AddColor skips only a
  // custom colour it already knows.
  if (bitmap.Transparent)
    quantizer.AddCustomColor(transparent);
  quantizer.AddImage(source);

  QImage reduced(source.size(), QImage::Format_Indexed8);
  if (reduced.isNull() && !source.isNull())
    throw EImageSizeError("Not enough memory for the image");
  reduced.setColorTable(quantizer.Palette());
  for (int y = 0; y < source.height(); ++y) {
    std::uint8_t* out = reduced.scanLine(y);
    QRgb last = 0;
    int lastIndex = -1;
    for (int x = 0; x < source.width(); ++x) {
      const QRgb c = source.pixel(x, y);
      // Neighbouring pixels of one colour reuse the index and save the walk down the tree.
      if (lastIndex < 0 || !SameRgb(c, last)) {
        last = c;
        lastIndex = quantizer.PaletteIndex(c);
      }
      // The index fits a byte, as the palette has at most 256 entries.
      out[x] = std::uint8_t(lastIndex);
    }
  }
  const TColor newTransparent =
    bitmap.Transparent ? color::FromQRgb(quantizer.Palette().value(quantizer.PaletteIndex(transparent)))
                       : bitmap.TransparentColor;
  // ReplacePixels carries the old transparent colour over, so the new one is set after it.
  ReplacePixels(bitmap, std::move(reduced), format);
  bitmap.TransparentColor = newTransparent;
}

}  // namespace

// ---- TOctreeQuantizer

TOctreeQuantizer::TOctreeQuantizer(int maxColors)
    : FMaxLeaves(std::clamp(maxColors, 1, 256)), FReducible(kDepth)
{
  // The root is node 0, where each walk down the tree starts.
  NewNode(0);
}

// Nodes are referred to by index, because growing FNodes may move them. Inner nodes are listed by
// level in FReducible for Reduce; leaves at level 8 only raise FLeaves.
int TOctreeQuantizer::NewNode(int level)
{
  TNode node;
  std::fill(std::begin(node.Children), std::end(node.Children), -1);
  node.Leaf = level == kDepth;
  FNodes.push_back(node);
  const int index = int(FNodes.size()) - 1;
  if (node.Leaf)
    ++FLeaves;
  else
    FReducible[std::size_t(level)].push_back(index);
  return index;
}

void TOctreeQuantizer::AddCustomColor(QRgb color)
{
  // The first custom colour stays; a later call changes nothing. With a limit of 16, the tree is
  // left 15 leaves.
  if (FHasCustom)
    return;
  FHasCustom = true;
  FCustom = color;
  // Its entry is kept apart from the tree's.
  FMaxLeaves = std::max(1, FMaxLeaves - 1);
}

void TOctreeQuantizer::AddColor(QRgb color)
{
  if (FHasCustom && SameRgb(color, FCustom))
    return;
  int node = 0;
  // The walk ends early at a node that Reduce has turned into a leaf, so a colour arriving later
  // is added to the merged sums.
  for (int level = 0; !FNodes[std::size_t(node)].Leaf; ++level) {
    const int child = ChildIndex(color, level);
    int next = FNodes[std::size_t(node)].Children[child];
    if (next < 0) {
      next = NewNode(level + 1);
      FNodes[std::size_t(node)].Children[child] = next;
    }
    node = next;
  }
  TNode& leaf = FNodes[std::size_t(node)];
  ++leaf.Count;
  leaf.Red += unsigned(qRed(color));
  leaf.Green += unsigned(qGreen(color));
  leaf.Blue += unsigned(qBlue(color));
  // One merge may not be enough: a node with a single child becomes a leaf in its place and the
  // count stays the same.
  while (FLeaves > FMaxLeaves)
    Reduce();
  FBuilt = false;
}

void TOctreeQuantizer::AddImage(const QImage& image)
{
  for (int y = 0; y < image.height(); ++y) {
    QRgb last = 0;
    bool first = true;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (FHasCustom && SameRgb(c, FCustom))
        continue;
      // Runs of one colour count as much, without the walk down the tree.
      if (!first && SameRgb(c, last)) {
        int node = 0;
        for (int level = 0; !FNodes[std::size_t(node)].Leaf; ++level)
          node = FNodes[std::size_t(node)].Children[ChildIndex(c, level)];
        TNode& leaf = FNodes[std::size_t(node)];
        ++leaf.Count;
        leaf.Red += unsigned(qRed(c));
        leaf.Green += unsigned(qGreen(c));
        leaf.Blue += unsigned(qBlue(c));
        continue;
      }
      AddColor(c);
      last = c;
      first = false;
    }
  }
}

void TOctreeQuantizer::Reduce()
{
  // The deepest inner node merges its children (all leaves at that depth)
  // into itself; the latest one first keeps the cost per merge constant.
  for (int level = kDepth - 1; level >= 0; --level) {
    auto& list = FReducible[std::size_t(level)];
    if (list.empty())
      continue;
    const int index = list.back();
    list.pop_back();
    TNode& node = FNodes[std::size_t(index)];
    int children = 0;
    for (int& child : node.Children) {
      if (child < 0)
        continue;
      const TNode& c = FNodes[std::size_t(child)];
      node.Count += c.Count;
      node.Red += c.Red;
      node.Green += c.Green;
      node.Blue += c.Blue;
      child = -1;
      ++children;
    }
    // The children stay in FNodes but can no longer be reached. Merging three of them changes the
    // leaf count by 1 - 3 = -2.
    node.Leaf = true;
    FLeaves += 1 - children;
    return;
  }
}

// Walks the tree depth first and gives each leaf the next palette position and the mean of its
// colours. Adding half the count rounds the mean: reds 10 and 13 give (23 + 1) / 2 = 12.
void TOctreeQuantizer::Number(int index)
{
  TNode& node = FNodes[std::size_t(index)];
  if (node.Leaf) {
    if (node.Count == 0)
      return;
    const auto half = node.Count / 2;
    node.Index = int(FPalette.size());
    FPalette.push_back(qRgb(int((node.Red + half) / node.Count), int((node.Green + half) / node.Count),
                            int((node.Blue + half) / node.Count)));
    return;
  }
  for (int child : node.Children)
    if (child >= 0)
      Number(child);
}

// Built on demand and kept until AddColor clears FBuilt. The reference is to the member itself, so
// its content changes with a later rebuild.
const QVector<QRgb>& TOctreeQuantizer::Palette()
{
  if (!FBuilt) {
    FPalette.clear();
    // The custom colour goes first, since PaletteIndex answers 0 for it; it is rebuilt from its
    // channels to be opaque.
    if (FHasCustom)
      FPalette.push_back(qRgb(qRed(FCustom), qGreen(FCustom), qBlue(FCustom)));
    Number(0);
    FBuilt = true;
  }
  return FPalette;
}

int TOctreeQuantizer::PaletteIndex(QRgb color)
{
  // Called for its effect: the leaves have no current index until the palette is numbered.
  Palette();
  if (FHasCustom && SameRgb(color, FCustom))
    return 0;
  int node = 0;
  for (int level = 0; !FNodes[std::size_t(node)].Leaf; ++level) {
    node = FNodes[std::size_t(node)].Children[ChildIndex(color, level)];
    // The path can be missing for a colour not in the tree; the closest entry is used then, or 0
    // when the palette is empty.
    if (node < 0)  // a colour that was never added
      return std::max(0, NearestEntry(FPalette, color));
  }
  const int index = FNodes[std::size_t(node)].Index;
  return index >= 0 ? index : std::max(0, NearestEntry(FPalette, color));
}

// ---- reduction

void SetPixelFormatReduced(TBitmap& Bitmap, TPixelFormat PixelFormat)
{
  bool snap = true;
  const int maxColors = MaxColors(PixelFormat);
  // Only a change to an earlier enumerator with a palette is reduced here.
  if (maxColors > 0 && int(PixelFormat) < int(Bitmap.PixelFormat())) {
    if (PixelFormat == TPixelFormat::pf1bit) {
      ReplacePixels(Bitmap, Bitmap.Image().convertToFormat(QImage::Format_Mono, Qt::ThresholdDither),
                    TPixelFormat::pf1bit);
    } else {
      OctreeReduce(Bitmap, maxColors, PixelFormat);
      // When it reduces, OctreeReduce has already set the transparent colour from its own palette.
      snap = false;
    }
  }
  // Covers what was not reduced above, such as a change to a deeper format.
  if (Bitmap.PixelFormat() != PixelFormat)
    Bitmap.SetPixelFormat(PixelFormat);
  if (snap)
    SnapTransparentColor(Bitmap);
}

void SnapTransparentColor(TBitmap& Bitmap)
{
  // In automatic mode the colour is read from a pixel, so there is no fixed value to adjust.
  if (!Bitmap.Transparent || Bitmap.TransparentMode != TTransparentMode::tmFixed)
    return;
  // The test further down needs a pixel to write to, so an empty bitmap becomes a single one.
  if (Bitmap.Empty()) {
    Bitmap.SetSize(1, 1);
    Bitmap.Image().fill(0);
  }
  QImage& image = Bitmap.Image();
  const QRgb wanted = color::ToQRgb(Bitmap.TransparentColor);
  if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
      image.format() == QImage::Format_Indexed8) {
    const int entry = NearestEntry(image.colorTable(), wanted);
    if (entry >= 0)
      Bitmap.TransparentColor = color::FromQRgb(image.color(entry));
    return;
  }
  // What a pixel of this format makes of the colour.
  const QRgb kept = image.pixel(0, 0);
  // The colour is written, read back as the format stores it, and the old pixel restored. With 5
  // bits of red, for example, 200 and 201 come back as the same value.
  image.setPixel(0, 0, wanted);
  Bitmap.TransparentColor = color::FromQRgb(image.pixel(0, 0));
  image.setPixel(0, 0, kept);
}
