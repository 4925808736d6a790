/*
 * Loads a Paint Shop Pro file by walking its chain of blocks with bounds-checked cursors.
 * ReadImageProperties checks the signature and fills FImageProperties from the first block;
 * LoadFromMemory depends on those values to set up the colour manager, size the bitmap and walk
 * the blocks that follow. Palette blocks go straight to the bitmap, while a layer-start block
 * passes through ReadLayers to ReadRasterLayer, which unpacks one plane per channel and then
 * converts the planes row by row. The major version, kept in Version, decides the layout of nearly
 * every header on the way.
 */
#include "imaging/readers/psp_graphic.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

// Constant initialisation lets other static objects use this descriptor, and its link to the
// parent's, whatever order the source files are initialised in.
constinit const TGraphicClass TPSPGraphic::Class{"TPSPGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TPSPGraphic>, &TPSPGraphic::CanLoad};

namespace {

const QString kFormatName = QStringLiteral("PSP");

constexpr std::int64_t kHeaderSize = 36;
constexpr std::int64_t kAttributesSize = 42;
constexpr std::int64_t kLayerInfoSize = 115;
constexpr std::int64_t kVersion3NameSize = 256;

constexpr std::uint16_t kColorPaletteBlock = 2;
constexpr std::uint16_t kLayerStartBlock = 3;
constexpr std::uint16_t kLayerBlock = 4;

constexpr int kMaxPaletteEntries = 256;

enum TChannelType { kComposite, kRed, kGreen, kBlue, kChannelTypes };

// Version 3 has a 32-bit initial data length between the identifier and the
// total length; later versions dropped it and lead chunks with their size.
bool IsVersion3(int major)
{
  return major == 3;
}

std::int64_t BlockHeaderSize(int major)
{
  // Counts the mark (4), the identifier (2) and the total length (4), which make 10; version 3
  // adds the 4-byte initial length for 14. It must agree with what ReadBlock consumes.
  return IsVersion3(major) ? 14 : 10;
}

bool BlockStartsAt(const TByteCursor& source, int major)
{
  // The size test comes first so that Peek cannot fail here. Too few bytes, or a byte other than
  // '~', simply ends the caller's loop instead of raising an error.
  return source.Has(BlockHeaderSize(major)) && source.Peek(1)[0] == '~';
}

// Reads a block header and answers the block's identifier and its data as a
// cursor of their own (the source moves behind the block).
TByteCursor ReadBlock(TByteCursor& source, int major, std::uint16_t& id)
{
  // Only the first of the four mark bytes is compared. The cursor returned below covers exactly
  // `length` bytes, so reads inside a block cannot run into its neighbour, and a length past the
  // end of the source fails in Read.
  if (source.Read(4)[0] != '~')
    source.Fail();
  id = source.ReadWord();
  if (IsVersion3(major))
    source.Skip(4);
  const std::uint32_t length = source.ReadLong();
  return TByteCursor(source.Read(length), kFormatName);
}

// Later versions lead a chunk with its size, which counts itself; the chunk's
// fields are read from `start`, and reading goes on at its end.
void SkipToChunkEnd(TByteCursor& source, std::int64_t start, std::uint32_t chunkSize)
{
  // The end may lie behind the fields already read, but not before them. With start 0 and 8 bytes
  // read, a size of 12 skips 4 further bytes, 8 skips none and 6 fails. The sum is 64-bit, so a
  // large size cannot wrap, and Seek refuses an end past the data.
  if (start + std::int64_t(chunkSize) < source.Position())
    source.Fail();
  source.Seek(start + chunkSize);
}

// The most bytes a channel's data of this size can unpack to.
std::int64_t MostUnpackedBytes(TCompressionType compression, std::int64_t packed)
{
  switch (compression) {
  case TCompressionType::ctRLE:
    return packed * kRunsMostPerByte;
  case TCompressionType::ctLZ77:
    return packed * kDeflateMostPerByte;
  default:
    // Raw data yields one byte per byte. Schemes the reader does not unpack share this bound and
    // are turned down later, in ReadRasterLayer.
    return packed;
  }
}

[[noreturn]] void RaiseUnsupportedCompression()
{
  GraphicErrorFmt(QStringLiteral("Cannot load image. %s not supported for %s files."),
                  {QStringLiteral("The compression scheme is"), kFormatName});
}

}  // namespace

bool TPSPGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The size is tested first because the signature and the version word, bytes 32 and 33, are read
  // without further bounds checks.
  return size > 36 && TextAt(memory, "Paint Shop Pro Image File", true) &&
         LEWord(memory + 32) >= 3;
}

bool TPSPGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size,
                                      int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  if (memory == nullptr || size < kHeaderSize ||
      !TextAt(memory, "Paint Shop Pro Image File", true))
    return false;
  const int major = LEWord(memory + 32);
  if (major < 3)
    return false;
  TImageProperties& properties = FImageProperties;
  properties.Version = std::uint32_t(major);

  TByteCursor source(memory, size, kFormatName);
  source.Seek(kHeaderSize);
  std::uint16_t id;
  TByteCursor block = ReadBlock(source, major, id);
  // Later versions put a 4-byte chunk size before the attributes; it is passed over, and the
  // attributes are taken at their fixed length.
  if (!IsVersion3(major))
    block.Skip(4);
  const std::span<const std::uint8_t> attributes = block.Read(kAttributesSize);
  // This cursor takes the first 21 bytes in order (4 + 4 + 8 + 1 + 2 + 2); the grey flag further
  // on is picked from the span by its offset.
  TByteCursor fields(attributes, kFormatName);
  const std::int32_t width = fields.ReadInteger();
  const std::int32_t height = fields.ReadInteger();
  const double resolution = fields.ReadDouble();
  const std::uint8_t metric = fields.ReadByte();
  const std::uint16_t compression = fields.ReadWord();
  const std::uint16_t bitDepth = fields.ReadWord();
  const bool greyscale = attributes[27] != 0;

  if (bitDepth == 24) {
    properties.BitsPerSample = 8;
    properties.SamplesPerPixel = 3;
    properties.ColorScheme = TColorScheme::csRGB;
  } else {
    // A depth the colour manager cannot take is kept as 0, which it refuses.
    properties.BitsPerSample = bitDepth <= 16 ? std::uint8_t(bitDepth) : 0;
    properties.SamplesPerPixel = 1;
    properties.ColorScheme = greyscale ? TColorScheme::csG : TColorScheme::csIndexed;
  }
  properties.BitsPerPixel = std::uint8_t(properties.BitsPerSample * properties.SamplesPerPixel);
  properties.Width = width;
  properties.Height = height;
  constexpr std::array<TCompressionType, 4> kCompressions = {
    TCompressionType::ctNone, TCompressionType::ctRLE, TCompressionType::ctLZ77,
    TCompressionType::ctJPEG};
  // The file's number indexes the table above, so the order of its entries matters: 2 gives
  // ctLZ77. Numbers from 4 up become ctUnknown, so the properties can still be reported although
  // the pixels cannot be loaded.
  properties.Compression =
    compression < kCompressions.size() ? kCompressions[compression] : TCompressionType::ctUnknown;
  // Metric 2 is taken as dots per centimetre and scaled to dots per inch: 100 becomes 254. Other
  // metrics pass through unchanged.
  const double dpi = metric == 2 ? resolution * 2.54 : resolution;
  properties.XResolution = float(dpi);
  properties.YResolution = properties.XResolution;
  return true;
}

void TPSPGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  // The base call drops the previous bitmap and decoder, so a file refused below leaves no old
  // picture behind.
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  if (!ReadImageProperties(memory, size, imageIndex))
    RaiseInvalidFormat(kFormatName);
  // From here on, leaving by an exception makes the scope's destructor tidy up; the normal path
  // has to reach Finish at the end.
  TLoadScope scope(*this);
  const TImageProperties& properties = FImageProperties;
  const int major = int(properties.Version);

  StartProgressStage(kStagePreparing);
  TByteCursor source(memory, size, kFormatName);
  source.Seek(kHeaderSize);
  std::uint16_t id;
  // The attributes were already taken by ReadImageProperties; this read only moves the source
  // behind their block.
  ReadBlock(source, major, id);

  TColorManager& colors = ColorManager();
  colors.SetSourceOptions({});
  colors.SetTargetOptions({});
  colors.SetSourceBitsPerSample(properties.BitsPerSample);
  colors.SetTargetBitsPerSample(properties.BitsPerSample);
  colors.SetSourceSamplesPerPixel(properties.SamplesPerPixel);
  colors.SetTargetSamplesPerPixel(properties.SamplesPerPixel);
  colors.SetSourceColorScheme(properties.ColorScheme);
  // BGR matches the byte order of the 24-bit bitmap made by CreateBitmap; the load scope turns it
  // into RGB when it ends.
  colors.SetTargetColorScheme(properties.ColorScheme == TColorScheme::csRGB
                                ? TColorScheme::csBGR
                                : properties.ColorScheme);
  const std::int64_t width = properties.Width;
  std::int64_t rowSize;
  // rowSize is the packed length of one row in a single channel, not in the whole pixel: a 24-bit
  // image has 8 bits per sample, so a row of 100 pixels counts 100 bytes.
  switch (properties.BitsPerSample) {
  case 1:
    rowSize = (width + 7) / 8;
    break;
  case 4:
    rowSize = width / 2 + 1;
    break;
  case 8:
    rowSize = width;
    break;
  default:
    GraphicErrorFmt(QStringLiteral("Invalid color format in %s file."), {kFormatName});
  }
  // The bitmap is made only when the blocks behind the header could hold
  // its pixels; a header alone allocates nothing.
  if (IsImageSizeAllowed(width, properties.Height) &&
      rowSize * properties.Height > MostUnpackedBytes(properties.Compression, source.Remaining()))
    RaiseInvalidFormat(kFormatName);
  // A size that is not allowed skipped the test above and is refused here. The colour manager's
  // target settings must be complete by now, as they choose the bitmap's format.
  CreateBitmap(width, properties.Height, kFormatName);
  // A grey image draws with a grey ramp unless the file brings a palette.
  if (properties.ColorScheme == TColorScheme::csG)
    SetBitmapPalette(colors.CreateGrayscalePalette(false));
  EndProgressStage();

  const bool indexed = properties.ColorScheme != TColorScheme::csRGB;
  bool layerTaken = false;
  // The walk goes on after a layer has been drawn, because a palette block may come after it. The
  // pixels hold indexes, so setting the colour table later still colours them.
  while (BlockStartsAt(source, major)) {
    TByteCursor block = ReadBlock(source, major, id);
    if (id == kColorPaletteBlock && indexed) {
      std::uint32_t entries;
      if (IsVersion3(major)) {
        entries = block.ReadLong();
      } else {
        const std::int64_t start = block.Position();
        const std::uint32_t chunkSize = block.ReadLong();
        entries = block.ReadLong();
        SkipToChunkEnd(block, start, chunkSize);
      }
      // An entry takes 4 bytes, so a block with 40 bytes left can hold at most 10. Checking this
      // before the read also bounds the count handed to the colour manager.
      if (entries > kMaxPaletteEntries || std::int64_t(entries) > block.Remaining() / 4)
        RaiseInvalidFormat(kFormatName);
      SetBitmapPalette(colors.CreateColorPalette({block.Read(4 * std::int64_t(entries))},
                                                 TRawPaletteFormat::pfInterlaced8Quad,
                                                 int(entries), true));
    } else if (id == kLayerStartBlock && !layerTaken) {
      // When no raster layer was found in this block, the flag stays false and a later layer-start
      // block gets its turn.
      layerTaken = ReadLayers(block, rowSize);
    }
  }
  scope.Finish();
}

bool TPSPGraphic::ReadLayers(TByteCursor& block, std::int64_t rowSize)
{
  const int major = int(FImageProperties.Version);
  while (BlockStartsAt(block, major)) {
    StartProgressStage(kStageLoadingData);
    std::uint16_t id;
    TByteCursor layer = ReadBlock(block, major, id);
    if (id != kLayerBlock)
      return false;
    std::uint8_t type;
    if (IsVersion3(major)) {
      layer.Skip(kVersion3NameSize);
      type = layer.Read(kLayerInfoSize)[0];
    } else {
      const std::int64_t start = layer.Position();
      const std::uint32_t chunkSize = layer.ReadLong();
      // The name is preceded by its length in a word, unlike the fixed 256 bytes of version 3. In
      // both layouts the type is the first byte of the layer information behind the name.
      layer.Skip(layer.ReadWord());
      type = layer.Read(kLayerInfoSize)[0];
      SkipToChunkEnd(layer, start, chunkSize);
    }
    // Kept for SkipToChunkEnd, since the chunk size counts from its own first byte. Version 3 has
    // no such size and goes straight to the two counts.
    const std::int64_t bitmapChunk = layer.Position();
    const std::uint32_t bitmapChunkSize = IsVersion3(major) ? 0 : layer.ReadLong();
    layer.ReadWord();  // bitmap count
    const int channelCount = layer.ReadWord();
    if (!IsVersion3(major))
      SkipToChunkEnd(layer, bitmapChunk, bitmapChunkSize);
    // Version 3 knows one raster type (0); later ones mark it 1, 0 being undefined.
    const bool raster = IsVersion3(major) ? type == 0 : type < 2;
    if (raster) {
      ReadRasterLayer(layer, channelCount, rowSize);
      return true;
    }
  }
  return false;
}

void TPSPGraphic::ReadRasterLayer(TByteCursor& layer, int channelCount, std::int64_t rowSize)
{
  const TImageProperties& properties = FImageProperties;
  const int major = int(properties.Version);
  const bool indexed = properties.ColorScheme != TColorScheme::csRGB;
  TColorManager& colors = ColorManager();
  const bool fourChannels = !indexed && channelCount > 3;
  if (fourChannels) {
    colors.SetTargetColorScheme(TColorScheme::csBGRA);
    colors.SetTargetSamplesPerPixel(4);
    // Replaces the 24-bit bitmap made by LoadFromMemory. No palette is lost, as this branch is
    // taken for RGB images only.
    CreateBitmap(properties.Width, properties.Height, kFormatName);
    // The conversion writes blue, green and red and leaves the fourth byte:
    // it stays opaque, and the bitmap is handed back without alpha.
    FBitmap.Image().fill(0xFF000000u);
  }

  const std::int64_t height = properties.Height;
  const std::int64_t planeSize = rowSize * height;
  std::array<std::vector<std::uint8_t>, kChannelTypes> planes;
  for (int i = 0; i < channelCount; ++i) {
    std::uint16_t id;
    TByteCursor channel = ReadBlock(layer, major, id);
    const std::int64_t start = channel.Position();
    const std::uint32_t chunkSize = IsVersion3(major) ? 0 : channel.ReadLong();
    const std::uint32_t packedSize = channel.ReadLong();
    const std::uint32_t unpackedSize = channel.ReadLong();
    channel.ReadWord();  // bitmap type
    const std::uint16_t channelType = channel.ReadWord();
    if (!IsVersion3(major))
      SkipToChunkEnd(channel, start, chunkSize);
    // Both sizes come from the file, so they are tested before the plane is allocated. The
    // unpacked size may exceed the rows, but a smaller one would leave rows without data. Channels
    // of an ignored type must pass this test too.
    if (std::int64_t(unpackedSize) < planeSize ||
        planeSize > MostUnpackedBytes(properties.Compression, packedSize))
      RaiseInvalidFormat(kFormatName);
    std::span<const std::uint8_t> packed = channel.Read(packedSize);
    if (channelType >= kChannelTypes)
      continue;
    // Only the rows are ever read, so the plane holds no more than they take.
    std::vector<std::uint8_t> plane(std::size_t(planeSize), 0);
    std::span<std::uint8_t> out(plane);
    switch (properties.Compression) {
    case TCompressionType::ctNone:
      // The size test above has made sure that raw data covers the plane, so this fills all of it
      // and leaves out surplus bytes.
      std::copy_n(packed.begin(), std::min(packed.size(), plane.size()), plane.begin());
      break;
    case TCompressionType::ctRLE:
      TPSPRLEDecoder().Decode(packed, out, planeSize, packedSize);
      break;
    case TCompressionType::ctLZ77: {
      TLZ77Decoder decoder(Z_FINISH, false);
      decoder.DecodeInit();
      decoder.Decode(packed, out, planeSize, packedSize);
      decoder.DecodeEnd();
      break;
    }
    default:
      RaiseUnsupportedCompression();
    }
    // The channel type picks the slot, so channels may come in any order; if a type is repeated,
    // the last one is used.
    planes[channelType] = std::move(plane);
  }
  EndProgressStage();

  StartProgressStage(kStageTransfering);
  const auto row = [&](int type, std::int64_t y) {
    // An empty plane means that the layer never brought this channel. Otherwise row y starts at y
    // * rowSize: with 100-byte rows, row 3 is bytes 300 to 399.
    if (planes[std::size_t(type)].empty())
      RaiseInvalidFormat(kFormatName);
    return std::span<const std::uint8_t>(planes[std::size_t(type)])
      .subspan(std::size_t(y * rowSize), std::size_t(rowSize));
  };
  for (int y = 0; y < height; ++y) {
    if (indexed)
      ConvertRowToBitmap(y, {row(kComposite, y)}, properties.Width);
    else
      ConvertRowToBitmap(y, {row(kRed, y), row(kGreen, y), row(kBlue, y)}, properties.Width);
    RowProgress(y);
  }
  // Relabels the pixels without converting them, which works because both formats have 32 bits per
  // pixel.
  if (fourChannels)
    FBitmap.Image().reinterpretAsFormat(QImage::Format_RGB32);
  EndProgressStage();
}
