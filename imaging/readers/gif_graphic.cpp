#include "imaging/readers/gif_graphic.h"

#include <algorithm>
#include <cstring>
#include <vector>

constinit const TGraphicClass TGIFGraphic::Class{"TGIFGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TGIFGraphic>, &TGIFGraphic::CanLoad};

namespace {

const QString kFormatName = QStringLiteral("GIF");

constexpr std::uint8_t kExtensionIntroducer = 0x21;  // "!"
constexpr std::uint8_t kImageSeparator = 0x2C;       // ","
constexpr std::uint8_t kTrailer = 0x3B;              // ";"
constexpr std::uint8_t kGraphicControlLabel = 0xF9;

constexpr std::int64_t kScreenDescriptorEnd = 13;
constexpr std::uint8_t kColorTableFlag = 0x80;
constexpr std::uint8_t kInterlacedFlag = 0x40;
constexpr std::uint8_t kTransparencyFlag = 0x01;

int ColorTableEntries(std::uint8_t flags)
{
  return 2 << (flags & 7);
}

// Every extension is a chain of sub-blocks ended by an empty one.
void SkipSubBlocks(TByteCursor& source)
{
  for (std::uint8_t length = source.ReadByte(); length != 0; length = source.ReadByte())
    source.Skip(length);
}

// The colours of a picture that has no colour table at all: black and
// white first, as the format recommends, then a grey ramp.
QVector<QRgb> DefaultPalette()
{
  QVector<QRgb> palette(256);
  palette[0] = qRgb(0, 0, 0);
  palette[1] = qRgb(255, 255, 255);
  for (int i = 2; i < 256; ++i)
    palette[i] = qRgb(i, i, i);
  return palette;
}

// How much of a frame's side lies on the logical screen. A screen side of 0
// says nothing about the size, so the frame keeps its own.
std::int64_t ShownExtent(std::int64_t screen, std::int64_t offset, std::int64_t frame)
{
  if (screen == 0)
    return frame;
  return std::clamp<std::int64_t>(screen - offset, 0, frame);
}

}  // namespace

bool TGIFGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  return size > 22 && TextAt(memory, "GIF", true);
}

std::uint8_t TGIFGraphic::SkipExtensions(TByteCursor& source)
{
  // Index 0 is a transparent index like any other, so "none" is -1.
  FTransparentColorIndex = -1;
  for (;;) {
    const std::uint8_t introducer = source.ReadByte();
    if (introducer == kImageSeparator || introducer == kTrailer)
      return introducer;
    if (introducer != kExtensionIntroducer)
      continue;
    const std::uint8_t label = source.ReadByte();
    if (label == kGraphicControlLabel) {
      const std::uint8_t length = source.ReadByte();
      const std::span<const std::uint8_t> block = source.Read(length);
      if (length == 4 && (block[0] & kTransparencyFlag) != 0)
        FTransparentColorIndex = block[3];
    }
    // The rest of any extension, known or not, is sub-blocks: skipping them
    // keeps a "," or ";" inside their data from passing for a block start.
    SkipSubBlocks(source);
  }
}

bool TGIFGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size,
                                      int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  if (memory == nullptr || size < 3 || !TextAt(memory, "GIF", true))
    return false;
  TImageProperties& properties = FImageProperties;
  TByteCursor source(memory, size, kFormatName);
  source.Skip(3);
  const std::span<const std::uint8_t> version = source.Read(3);
  if (version[0] >= '0' && version[0] <= '9' && version[1] >= '0' && version[1] <= '9')
    properties.Version = std::uint32_t((version[0] - '0') * 10 + (version[1] - '0'));
  properties.ColorScheme = TColorScheme::csIndexed;
  properties.SamplesPerPixel = 1;
  properties.BitsPerSample = 8;
  properties.Compression = TCompressionType::ctLZW;

  const std::uint16_t screenWidth = source.ReadWord();
  const std::uint16_t screenHeight = source.ReadWord();
  const std::uint8_t screenFlags = source.ReadByte();
  source.Skip(2);
  if ((screenFlags & kColorTableFlag) != 0) {
    properties.BitsPerSample = std::uint8_t((screenFlags & 7) + 1);
    source.Skip(3 * ColorTableEntries(screenFlags));
  }
  if (SkipExtensions(source) == kImageSeparator) {
    const std::uint16_t left = source.ReadWord();
    const std::uint16_t top = source.ReadWord();
    const std::uint16_t width = source.ReadWord();
    const std::uint16_t height = source.ReadWord();
    const std::uint8_t flags = source.ReadByte();
    // The size shown: the part of the frame that lies on the logical screen.
    properties.Width = std::int32_t(ShownExtent(screenWidth, left, width != 0 ? width : screenWidth));
    properties.Height =
      std::int32_t(ShownExtent(screenHeight, top, height != 0 ? height : screenHeight));
    properties.LocalColorTable = (flags & kColorTableFlag) != 0;
    if (properties.LocalColorTable)
      properties.BitsPerSample = std::uint8_t((flags & 7) + 1);
    properties.Interlaced = (flags & kInterlacedFlag) != 0;
  }
  properties.BitsPerPixel = std::uint8_t(properties.SamplesPerPixel * properties.BitsPerSample);
  return true;
}

void TGIFGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  if (!ReadImageProperties(memory, size, imageIndex))
    RaiseInvalidFormat(kFormatName);
  TLoadScope scope(*this);
  TByteCursor source(memory, size, kFormatName);
  TColorManager& colors = ColorManager();

  StartProgressStage(kStagePreparing);
  colors.SetSourceOptions({});
  colors.SetTargetOptions({});
  SetIndexedLayout(8);
  FBitmap = TBitmap(QImage(), TPixelFormat::pf8bit);
  const auto readColorTable = [&](std::uint8_t flags) {
    const int entries = ColorTableEntries(flags);
    return colors.CreateColorPalette({source.Read(3 * entries)},
                                     TRawPaletteFormat::pfInterlaced8Triple, entries, false);
  };
  source.Seek(kScreenDescriptorEnd - 7);
  const std::uint16_t screenWidth = source.ReadWord();
  const std::uint16_t screenHeight = source.ReadWord();
  const std::uint8_t screenFlags = source.ReadByte();
  source.Skip(2);
  QVector<QRgb> palette;
  if ((screenFlags & kColorTableFlag) != 0)
    palette = readColorTable(screenFlags);
  const std::uint8_t next = SkipExtensions(source);
  EndProgressStage();
  if (next != kImageSeparator) {
    scope.Finish();
    return;
  }

  StartProgressStage(kStageLoadingData);
  source.Skip(4);
  // The rows are stored at the frame's own width, whatever part is shown.
  const std::uint16_t storedWidth = source.ReadWord();
  const std::uint16_t storedHeight = source.ReadWord();
  const std::int64_t frameWidth = storedWidth != 0 ? storedWidth : screenWidth;
  const std::int64_t frameHeight = storedHeight != 0 ? storedHeight : screenHeight;
  const std::int64_t width = FImageProperties.Width;
  const std::int64_t height = FImageProperties.Height;
  const std::uint8_t flags = source.ReadByte();
  if ((flags & kColorTableFlag) != 0)
    palette = readColorTable(flags);
  // Without any colour table the indexes still need colours.
  if (palette.isEmpty())
    palette = DefaultPalette();
  // The table that was read decides which index can be transparent; entries
  // added for indexes past it below cannot.
  const qsizetype tableEntries = palette.size();

  const std::uint8_t codeSize = source.ReadByte();
  // The sub-blocks are walked once to size the joined data, so that nothing is
  // allocated for a chain that runs past the end of the file.
  TByteCursor blocks = source;
  std::int64_t packedSize = 0;
  for (std::uint8_t length = blocks.ReadByte(); length != 0; length = blocks.ReadByte()) {
    blocks.Skip(length);
    packedSize += length;
  }

  // A frame is refused before anything is allocated for it when it lies off
  // the screen, or when its data could not fill the part shown even at the
  // highest ratio LZW has: a size declared far beyond what stands behind it.
  const std::int64_t producible = LzwMostUnpacked(packedSize);
  if (width <= 0 || height <= 0 || width * height > producible)
    RaiseInvalidFormat(kFormatName);

  std::vector<std::uint8_t> packed;
  packed.reserve(std::size_t(packedSize));
  for (std::uint8_t length = source.ReadByte(); length != 0; length = source.ReadByte()) {
    const std::span<const std::uint8_t> block = source.Read(length);
    packed.insert(packed.end(), block.begin(), block.end());
  }

  // The stored rows up to the last one shown: all of them when interlaced,
  // since the passes spread the shown rows over the whole frame.
  const std::int64_t storedRows = FImageProperties.Interlaced ? frameHeight : height;
  const std::int64_t wanted = std::min(frameWidth * storedRows, producible);
  std::vector<std::uint8_t> pixels(std::size_t(wanted), 0);
  Decoder = std::make_unique<TGIFLZWDecoder>(codeSize);
  std::span<const std::uint8_t> in(packed);
  std::span<std::uint8_t> out(pixels);
  Decoder->Decode(in, out, wanted, packedSize);
  EndProgressStage();

  CreateBitmap(width, height, kFormatName);
  // Damaged data can hold indexes past the table; they show as black.
  const std::uint8_t largest = pixels.empty() ? 0 : *std::max_element(pixels.begin(), pixels.end());
  while (palette.size() <= largest)
    palette.append(qRgb(0, 0, 0));
  if (FTransparentColorIndex >= 0 && FTransparentColorIndex < tableEntries) {
    QRgb& entry = palette[FTransparentColorIndex];
    FBitmap.Transparent = true;
    FBitmap.TransparentMode = TTransparentMode::tmFixed;
    FBitmap.TransparentColor = color::FromQRgb(entry);
    entry = qRgba(qRed(entry), qGreen(entry), qBlue(entry), 0);
  }
  SetBitmapPalette(palette);

  StartProgressStage(kStageTransfering);
  // Rows the data did not reach stay at index 0.
  const auto copyRow = [&](std::int64_t row, int y) {
    const std::int64_t start = row * frameWidth;
    if (start >= std::int64_t(pixels.size()))
      return;
    const std::int64_t count = std::min(width, std::int64_t(pixels.size()) - start);
    std::memcpy(FBitmap.ScanLine(y), pixels.data() + start, std::size_t(count));
  };
  if (FImageProperties.Interlaced) {
    struct TPass {
      int start;
      int step;
    };
    constexpr TPass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    std::int64_t row = 0;
    for (const TPass& pass : kPasses) {
      for (std::int64_t y = pass.start; y < frameHeight; y += pass.step, ++row) {
        if (y >= height)
          continue;
        copyRow(row, int(y));
        if (pass.start == 1)
          RowProgress(int(y));
      }
    }
  } else {
    for (int y = 0; y < height; ++y) {
      copyRow(y, y);
      RowProgress(y);
    }
  }
  EndProgressStage();
  scope.Finish();
}
