#pragma once
// Palette reduction before an image is written with fewer colours than it
// has: 1 bit by threshold, 4 and 8 bits through an octree quantizer whose
// palette always holds the transparent colour exactly, everything else by
// plain conversion.
#include "core/bitmap.h"

#include <QRgb>
#include <QVector>

#include <cstdint>
#include <vector>

// An octree colour quantizer: at most MaxColors palette entries for the
// colours added, one custom colour always among them.
class TOctreeQuantizer {
public:
  explicit TOctreeQuantizer(int maxColors);

  // A colour the palette must hold exactly; added before the pixels.
  void AddCustomColor(QRgb color);
  void AddColor(QRgb color);
  void AddImage(const QImage& image);

  // The palette (entry 0 the custom colour when there is one); built once,
  // after the last colour was added.
  const QVector<QRgb>& Palette();
  // The entry of a colour that was added.
  int PaletteIndex(QRgb color);

private:
  struct TNode {
    std::int32_t Children[8];
    std::uint64_t Count = 0;
    std::uint64_t Red = 0, Green = 0, Blue = 0;
    int Index = -1;
    bool Leaf = false;
  };
  int NewNode(int level);
  void Reduce();
  void Number(int node);

  int FMaxLeaves;
  int FLeaves = 0;
  bool FHasCustom = false;
  QRgb FCustom = 0;
  std::vector<TNode> FNodes;
  std::vector<std::vector<int>> FReducible;  // per level, the inner nodes
  QVector<QRgb> FPalette;
  bool FBuilt = false;
};

// Changes the bitmap in place to the pixel format; size, transparency
// setting, resolution and transparent colour (mapped to what the new
// format holds) stay.
void SetPixelFormatReduced(TBitmap& Bitmap, TPixelFormat PixelFormat);
// For a transparent bitmap with a fixed transparent colour: the nearest
// colour its pixel format can hold. An empty bitmap becomes 1 x 1.
void SnapTransparentColor(TBitmap& Bitmap);
