/*
 * Loads one resolution of a Photo-CD file into a 24-bit bitmap. ReadImageProperties recognises the
 * file and fills FImageProperties, from which LoadFromMemory takes the overview flag and the
 * rotation. Loading unpacks interleaved rows into three planes of the final size, doubles them in
 * place with DoublePlane until they fill it, then converts row by row and turns the pixels on the
 * way. An overview file ends early with an empty bitmap.
 */
#include "imaging/readers/pcd_graphic.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

// constinit makes the compiler fill the record, so static initialisers elsewhere can use it
// whatever order they run in.
constinit const TGraphicClass TPCDGraphic::Class{"TPCDGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TPCDGraphic>, &TPCDGraphic::CanLoad};

namespace {

const QString kFormatName = QStringLiteral("PCD");

// Image positions are counted in these units: sector 96 starts at byte 196608.
constexpr std::int64_t kSectorSize = 2048;
constexpr std::int64_t kMinimumSize = 6144;
constexpr std::int64_t kSignatureOffset = 2048;
constexpr std::int64_t kRotationOffset = 3586;
constexpr std::int64_t kOverviewCountOffset = 10;
constexpr int kBaseWidth = 192;
constexpr int kBaseHeight = 128;
// The highest index ReadImageProperties gives a size for; LoadFromMemory refuses it.
constexpr int kLargestIndex = 5;
// The highest index read directly from rows in the file. Indexes 3 and 4 start from it and are
// doubled once or twice.
constexpr int kLargestBase = 2;
// Sectors of the 192 × 128, 384 × 256 and 768 × 512 images.
constexpr std::int64_t kBaseSectors[] = {4, 23, 96};

// Rotation codes: quarter turns counter-clockwise.
constexpr int kRotateLeft = 1;
constexpr int kRotateHalf = 2;
constexpr int kRotateRight = 3;

}  // namespace

void DoublePlane(std::span<std::uint8_t> plane, int width, int height, std::int64_t stride)
{
  const std::int64_t w2 = 2 * std::int64_t(width);
  const std::int64_t h2 = 2 * std::int64_t(height);
  // The last row needs only w2 bytes, not a full stride, so a buffer that ends right behind its
  // last pixel is accepted.
  if (width < 1 || height < 1 || w2 > stride ||
      (h2 - 1) * stride + w2 > std::int64_t(plane.size()))
    throw std::invalid_argument("DoublePlane: the buffer cannot hold the doubled plane");
  std::uint8_t* const base = plane.data();
  const auto row = [&](std::int64_t y) { return base + y * stride; };

  // Widen each row into row 2y, bottom row first and each row from its right
  // end, so that no source pixel is overwritten before it was read (row 0
  // widens into itself).
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* src = row(y);
    std::uint8_t* dst = row(2 * std::int64_t(y));
    // Read before the two writes below, which for row 0 go into the same row. The pixels 10, 20
    // become 10, 15, 20, 20.
    const std::uint8_t last = src[width - 1];
    dst[w2 - 1] = last;
    dst[w2 - 2] = last;
    for (int x = width - 2; x >= 0; --x) {
      const unsigned a = src[x];
      const unsigned b = src[x + 1];
      dst[2 * x + 1] = std::uint8_t((a + b + 1) / 2);
      dst[2 * x] = std::uint8_t(a);
    }
  }
  // The rows between: the mean of the pixels above and below, and for odd
  // pixels the mean of the four even pixels around them.
  for (std::int64_t y = 0; y + 2 < h2; y += 2) {
    const std::uint8_t* above = row(y);
    const std::uint8_t* below = row(y + 2);
    std::uint8_t* middle = row(y + 1);
    for (std::int64_t x = 0; x < w2; x += 2)
      middle[x] = std::uint8_t((unsigned(above[x]) + below[x] + 1) / 2);
    for (std::int64_t x = 1; x < w2; x += 2) {
      // The last odd pixel has no even pixel to its right; the widened rows
      // repeat their last pixel there.
      const std::int64_t right = std::min(x + 1, w2 - 1);
      // Adding 2 before dividing by 4 rounds to nearest: 10 and 20 above, 30 and 40 below give 102
      // / 4 = 25.
      middle[x] = std::uint8_t(
        (unsigned(above[x - 1]) + above[right] + below[x - 1] + below[right] + 2) / 4);
    }
  }
  std::copy_n(row(h2 - 2), w2, row(h2 - 1));
}

bool TPCDGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  return size > 6144 && (TextAt(memory, "PCD_OPA", false) || TextAt(memory + 2048, "PCD", false));
}

bool TPCDGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size,
                                      int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  // The size test comes before the reads at offsets 10, 2048 and 3586, which all lie within the
  // minimum.
  if (memory == nullptr || size <= kMinimumSize)
    return false;
  TImageProperties& properties = FImageProperties;
  int index = std::clamp(imageIndex, 0, kLargestIndex);
  if (TextAt(memory, "PCD_OPA", false)) {
    properties.Overview = true;
    // An overview file is described with the base size whatever index was asked for.
    index = 0;
  } else if (!TextAt(memory + kSignatureOffset, "PCD", false)) {
    return false;
  }
  // The mask leaves 0 to 3, so the value is either no turn or one of the three rotation codes.
  properties.Rotate = memory[kRotationOffset] & 3;
  properties.Width = kBaseWidth << index;
  properties.Height = kBaseHeight << index;
  if (properties.Rotate == kRotateLeft || properties.Rotate == kRotateRight)
    std::swap(properties.Width, properties.Height);
  properties.ColorScheme = TColorScheme::csPhotoYCC;
  properties.BitsPerSample = 8;
  properties.SamplesPerPixel = 3;
  properties.BitsPerPixel = 24;
  properties.Compression = index < 3 ? TCompressionType::ctNone : TCompressionType::ctPCDHuffmann;
  // An image pack counts five pages, indexes 0 to 4, the same ones LoadFromMemory accepts.
  properties.ImageCount = properties.Overview ? BEWord(memory + kOverviewCountOffset) : 5;
  return true;
}

void TPCDGraphic::StageProgress(int percent, const QString& stage)
{
  Progress(TProgressStage::psRunning, percent, true, ProgressRect(), stage);
}

void TPCDGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  if (!ReadImageProperties(memory, size, imageIndex))
    return;
  TImageProperties& properties = FImageProperties;
  // A negative index means the smallest image. A too large one is kept, so that the next test
  // refuses it instead of loading another size.
  const int index = properties.Overview ? 0 : std::max(imageIndex, 0);
  if (index >= kLargestIndex)
    RaiseInvalidFormat(kFormatName);
  TLoadScope scope(*this);

  StartProgressStage(kStagePreparing);
  const int width = kBaseWidth << index;
  const int height = kBaseHeight << index;
  // From here on the properties hold the unturned size; the turn is applied only when the bitmap
  // is made.
  properties.Width = width;
  properties.Height = height;
  TColorManager& colors = ColorManager();
  colors.SetSourceOptions({});
  colors.SetTargetOptions({});
  colors.SetSourceColorScheme(TColorScheme::csPhotoYCC);
  colors.SetSourceBitsPerSample(8);
  colors.SetSourceSamplesPerPixel(3);
  colors.SetTargetColorScheme(TColorScheme::csBGR);
  colors.SetTargetBitsPerSample(8);
  colors.SetTargetSamplesPerPixel(3);
  colors.SetYCbCrParameters({0.2125f, 0.7154f, 0.0721f}, 2, 2);
  FBitmap = TBitmap(QImage(), TPixelFormat::pf24bit);
  EndProgressStage();
  if (properties.Overview) {
    scope.Finish();
    return;
  }

  const int base = std::min(index, kLargestBase);
  const int baseWidth = kBaseWidth << base;
  const int baseHeight = kBaseHeight << base;
  // Two luma rows and two half-width chroma rows: 3 × 192 = 576 bytes for the smallest image,
  // 36864 for its 64 pairs.
  const std::int64_t pairSize = 3 * std::int64_t(baseWidth);
  TByteCursor source(memory, size, kFormatName);
  const std::int64_t start = kBaseSectors[base] * kSectorSize;
  // Checked for the whole base image before the planes are allocated; data that ends too early
  // leaves the bitmap empty without an exception.
  if (!source.HasAt(start, pairSize * baseHeight / 2)) {
    scope.Finish();
    return;
  }

  StartProgressStage(kStageLoadingData);
  // Each plane has the final size from the start, and its rows lie width bytes apart, because
  // DoublePlane grows the image inside the same buffer.
  const std::size_t planeSize = std::size_t(width) * std::size_t(height);
  std::vector<std::uint8_t> luma(planeSize);
  std::vector<std::uint8_t> chroma1(planeSize);
  std::vector<std::uint8_t> chroma2(planeSize);
  source.Seek(start);
  // Each pair of rows: two luma rows, then one row of each chroma component
  // at half the width.
  for (int y = 0; y < baseHeight; y += 2) {
    const std::uint8_t* pair = source.Read(pairSize).data();
    const std::size_t lumaRow = std::size_t(y) * std::size_t(width);
    const std::size_t chromaRow = std::size_t(y / 2) * std::size_t(width);
    std::copy_n(pair, baseWidth, luma.data() + lumaRow);
    std::copy_n(pair + baseWidth, baseWidth, luma.data() + lumaRow + std::size_t(width));
    std::copy_n(pair + 2 * baseWidth, baseWidth / 2, chroma1.data() + chromaRow);
    std::copy_n(pair + 2 * baseWidth + baseWidth / 2, baseWidth / 2, chroma2.data() + chromaRow);
    StageProgress(y * 100 / baseHeight, kStageLoadingData);
  }
  EndProgressStage();

  StartProgressStage(kStageUpsampling);
  // For index 3, the loop doubles three planes once and the two chroma planes follow: 5 steps.
  // Index 4 takes 8.
  const int steps = index < 3 ? 5 : 3 * index - 4;
  int step = 0;
  const auto upsample = [&](std::vector<std::uint8_t>& plane, int w, int h) {
    StageProgress(step++ * 100 / steps, kStageUpsampling);
    DoublePlane(plane, w, h, width);
  };
  // Luma and chroma grow together, chroma staying at half size. For index 3, luma goes from 768 ×
  // 512 to 1536 × 1024 and chroma from 384 × 256 to 768 × 512.
  for (int level = kLargestBase; level < index; ++level) {
    const int w = kBaseWidth << level;
    const int h = kBaseHeight << level;
    upsample(luma, w, h);
    upsample(chroma1, w / 2, h / 2);
    upsample(chroma2, w / 2, h / 2);
  }
  // Chroma is still half as wide and high as luma here, for every index; this last doubling brings
  // it level, so that the rows below can pair samples one to one.
  upsample(chroma1, width / 2, height / 2);
  upsample(chroma2, width / 2, height / 2);
  EndProgressStage();

  StartProgressStage(kStageTransfering);
  const int rotation = properties.Rotate;
  const bool quarterTurn = rotation == kRotateLeft || rotation == kRotateRight;
  // A quarter turn swaps the sides of the bitmap, while the planes keep the stored orientation.
  CreateBitmap(quarterTurn ? height : width, quarterTurn ? width : height, kFormatName);
  std::vector<std::uint8_t> converted(std::size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    const std::size_t offset = std::size_t(y) * std::size_t(width);
    const std::span<const std::uint8_t> planes[] = {
      std::span<const std::uint8_t>(luma).subspan(offset, std::size_t(width)),
      std::span<const std::uint8_t>(chroma1).subspan(offset, std::size_t(width)),
      std::span<const std::uint8_t>(chroma2).subspan(offset, std::size_t(width))};
    if (rotation == 0) {
      ConvertRowToBitmap(y, planes, width);
    } else {
      // A turned row spreads over several scan lines, so it is converted into a buffer first and
      // its pixels are then placed singly.
      colors.ConvertRow(planes, converted, width);
      for (int x = 0; x < width; ++x) {
        int column;
        int line;
        switch (rotation) {
        case kRotateLeft:
          line = width - 1 - x;
          column = y;
          break;
        case kRotateRight:
          line = x;
          column = height - 1 - y;
          break;
        case kRotateHalf:
        default:
          line = height - 1 - y;
          column = width - 1 - x;
          break;
        }
        std::copy_n(converted.data() + 3 * std::size_t(x), 3,
                    FBitmap.ScanLine(line) + 3 * std::size_t(column));
      }
    }
    StageProgress(y * 100 / height, kStageTransfering);
  }
  EndProgressStage();
  scope.Finish();
}
