/*
 * Reads the first image of a GIF file into an 8-bit palette bitmap. Loading walks the file twice:
 * ReadImageProperties collects size, depth and flags in FImageProperties, then LoadFromMemory
 * returns to the screen descriptor, reads the colour tables, joins and decodes the LZW data and
 * copies the rows to their lines. Both walks use SkipExtensions, which stops at the first image or
 * the trailer and leaves the transparent index in FTransparentColorIndex. The properties must be
 * read first, because the bitmap and the pixel buffer are sized from them.
 */
#include "imaging/gif_graphic.h"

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

// Six bytes of signature and version plus seven of screen descriptor.
constexpr std::int64_t kScreenDescriptorEnd = 13;
constexpr std::uint8_t kColorTableFlag = 0x80;
constexpr std::uint8_t kInterlacedFlag = 0x40;
constexpr std::uint8_t kTransparencyFlag = 0x01;

int ColorTableEntries(std::uint8_t flags)
{
  // The low three bits hold the size: 0 means 2 entries, 7 means 256.
  return 2 << (flags & 7);
}

// Every extension is a chain of sub-blocks ended by an empty one.
void SkipSubBlocks(TByteCursor& source)
{
  // The cursor ends just past the empty block, where the next block starts.
  for (std::uint8_t length = source.ReadByte(); length != 0; length = source.ReadByte())
    source.Skip(length);
}

}  // namespace

bool TGIFGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The least size accepted, 23 bytes, equals the 13 up to the end of the screen descriptor plus
  // 10 for an image descriptor.
  return size > 22 && TextAt(memory, "GIF", true);
}

std::uint8_t TGIFGraphic::SkipExtensions(TByteCursor& source)
{
  // Index 0 is a transparent index like any other, so "none" is -1.
  FTransparentColorIndex = -1;
  for (;;) {
    const std::uint8_t introducer = source.ReadByte();
    // The byte is already consumed, so after a separator the cursor stands at the image's left
    // offset.
    if (introducer == kImageSeparator || introducer == kTrailer)
      return introducer;
    // Stray bytes between blocks are passed over one at a time.
    if (introducer != kExtensionIntroducer)
      continue;
    const std::uint8_t label = source.ReadByte();
    if (label == kGraphicControlLabel) {
      const std::uint8_t length = source.ReadByte();
      const std::span<const std::uint8_t> block = source.Read(length);
      // The four bytes are flags, a two-byte delay and the index. The length is tested first
      // because a shorter block has no block[3]. Of several such blocks before the image, the last
      // one with the flag set wins.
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
  // "89a" gives 89; the letter is not looked at.
  if (version[0] >= '0' && version[0] <= '9' && version[1] >= '0' && version[1] <= '9')
    properties.Version = std::uint32_t((version[0] - '0') * 10 + (version[1] - '0'));
  properties.ColorScheme = TColorScheme::csIndexed;
  properties.SamplesPerPixel = 1;
  // This depth stands when the file has no colour table.
  properties.BitsPerSample = 8;
  properties.Compression = TCompressionType::ctLZW;

  const std::uint16_t screenWidth = source.ReadWord();
  const std::uint16_t screenHeight = source.ReadWord();
  const std::uint8_t screenFlags = source.ReadByte();
  source.Skip(2);
  if ((screenFlags & kColorTableFlag) != 0) {
    properties.BitsPerSample = std::uint8_t((screenFlags & 7) + 1);
    // Three bytes for each colour; the table is only stepped over here, and LoadFromMemory reads
    // it.
    source.Skip(3 * ColorTableEntries(screenFlags));
  }
  if (SkipExtensions(source) == kImageSeparator) {
    source.Skip(4);
    const std::uint16_t width = source.ReadWord();
    const std::uint16_t height = source.ReadWord();
    const std::uint8_t flags = source.ReadByte();
    // A zero size in the image descriptor falls back to the screen's size.
    properties.Width = width != 0 ? width : screenWidth;
    properties.Height = height != 0 ? height : screenHeight;
    properties.LocalColorTable = (flags & kColorTableFlag) != 0;
    // A local table replaces the global one, so its depth does too.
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
  // Always 8 bits, even for a 16-colour file, because the decoded data holds one byte per pixel.
  SetIndexedLayout(8);
  FBitmap = TBitmap(QImage(), TPixelFormat::pf8bit);
  const auto readColorTable = [&](std::uint8_t flags) {
    const int entries = ColorTableEntries(flags);
    // Reading the table also moves the cursor past it, so each table must be read exactly where it
    // occurs in the file.
    return colors.CreateColorPalette({source.Read(3 * entries)},
                                     TRawPaletteFormat::pfInterlaced8Triple, entries, false);
  };
  // Offset 10 holds the screen flags, followed by two bytes that are not needed.
  source.Seek(kScreenDescriptorEnd - 3);
  const std::uint8_t screenFlags = source.ReadByte();
  source.Skip(2);
  QVector<QRgb> palette;
  if ((screenFlags & kColorTableFlag) != 0)
    palette = readColorTable(screenFlags);
  const std::uint8_t next = SkipExtensions(source);
  EndProgressStage();
  // A file that reaches its trailer without an image is no error: the load finishes with the empty
  // bitmap set above.
  if (next != kImageSeparator) {
    scope.Finish();
    return;
  }

  StartProgressStage(kStageLoadingData);
  // Offsets and size, four words; the size was already taken into FImageProperties.
  source.Skip(8);
  const std::uint8_t flags = source.ReadByte();
  const std::int64_t width = FImageProperties.Width;
  const std::int64_t height = FImageProperties.Height;
  CreateBitmap(width, height, kFormatName);
  // A local table takes the place of the global palette for this image.
  if ((flags & kColorTableFlag) != 0)
    palette = readColorTable(flags);
  if (!palette.isEmpty()) {
    // An index outside the palette, such as 200 with 16 colours, leaves the picture opaque.
    if (FTransparentColorIndex >= 0 && FTransparentColorIndex < palette.size()) {
      QRgb& entry = palette[FTransparentColorIndex];
      FBitmap.Transparent = true;
      FBitmap.TransparentMode = TTransparentMode::tmFixed;
      FBitmap.TransparentColor = color::FromQRgb(entry);
      // The entry keeps its colour and loses only its alpha; TransparentColor was taken from it
      // before that.
      entry = qRgba(qRed(entry), qGreen(entry), qBlue(entry), 0);
    }
    SetBitmapPalette(palette);
  }

  const std::uint8_t codeSize = source.ReadByte();
  // The sub-blocks are walked once to size the joined data, so that nothing is
  // allocated for a chain that runs past the end of the file.
  TByteCursor blocks = source;
  std::int64_t packedSize = 0;
  for (std::uint8_t length = blocks.ReadByte(); length != 0; length = blocks.ReadByte()) {
    blocks.Skip(length);
    packedSize += length;
  }
  // LZW codes may cross sub-block borders, so the decoder gets the data as one run without the
  // length bytes.
  std::vector<std::uint8_t> packed;
  packed.reserve(std::size_t(packedSize));
  for (std::uint8_t length = source.ReadByte(); length != 0; length = source.ReadByte()) {
    const std::span<const std::uint8_t> block = source.Read(length);
    packed.insert(packed.end(), block.begin(), block.end());
  }

  // One spare row, as the decoder's output room; the bitmap size is checked above.
  std::vector<std::uint8_t> pixels(std::size_t(width * (height + 1)), 0);
  Decoder = std::make_unique<TGIFLZWDecoder>(codeSize);
  std::span<const std::uint8_t> in(packed);
  std::span<std::uint8_t> out(pixels);
  Decoder->Decode(in, out, width * height, packedSize);
  EndProgressStage();

  StartProgressStage(kStageTransfering);
  const auto copyRow = [&](std::int64_t row, int y) {
    // Row counts in the order of the data, y in lines of the bitmap; they differ only for
    // interlaced images.
    std::memcpy(FBitmap.ScanLine(y), pixels.data() + row * width, std::size_t(width));
  };
  if (FImageProperties.Interlaced) {
    struct TPass {
      int start;
      int step;
    };
    constexpr TPass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    std::int64_t row = 0;
    for (const TPass& pass : kPasses) {
      for (int y = pass.start; y < height; y += pass.step) {
        copyRow(row++, y);
        // Only the last pass reports progress, since y starts again near the top with each pass.
        if (pass.start == 1)
          RowProgress(y);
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
