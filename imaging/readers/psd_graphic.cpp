#include "imaging/readers/psd_graphic.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

constinit const TGraphicClass TPSDGraphic::Class{"TPSDGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TPSDGraphic>, &TPSDGraphic::CanLoad};

namespace {

const QString kFormatName = QStringLiteral("PSD or PDD");

constexpr std::int64_t kHeaderSize = 26;

// Colour modes of the header.
constexpr std::uint16_t kModeBitmap = 0;
constexpr std::uint16_t kModeGrayscale = 1;
constexpr std::uint16_t kModeIndexed = 2;
constexpr std::uint16_t kModeRGB = 3;
constexpr std::uint16_t kModeCMYK = 4;
constexpr std::uint16_t kModeMultichannel = 7;
constexpr std::uint16_t kModeDuotone = 8;
constexpr std::uint16_t kModeLab = 9;

constexpr std::uint16_t kGridAndGuidesResource = 1032;
constexpr std::int64_t kGuideSize = 5;

// Layer bitmaps are kept with the reader; all of them together stay within
// what one image may take, so that a small file cannot claim memory for
// many layers of the largest size. Layers past the budget keep their records
// and get no bitmap.
constexpr std::int64_t kLayerPixelBudget = kMaxImagePixels;

void RaiseUnsupportedCompression()
{
  GraphicErrorFmt(QStringLiteral("Cannot load image. %s not supported for %s files."),
                  {QStringLiteral("The compression scheme is"), QStringLiteral("PSD/PDD")});
}

void ReadGridAndGuides(TPSDCursor& data, TPSDGridSettings& grid)
{
  data.Skip(4);  // version
  grid.HorizontalCycle = float(data.ReadIntegerBE()) / 32;
  grid.VerticalCycle = float(data.ReadIntegerBE()) / 32;
  const std::uint32_t count = data.ReadLongBE();
  if (std::int64_t(count) > data.Remaining() / kGuideSize)
    RaisePSDCorrupt();
  grid.Guides.resize(count);
  for (TPSDGuide& guide : grid.Guides) {
    guide.Location = float(data.ReadIntegerBE()) / 32;
    guide.IsHorizontal = data.ReadByte() != 0;
  }
}

bool IsIndexedFormat(TPixelFormat format)
{
  return format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit ||
         format == TPixelFormat::pf8bit;
}

// The number of planes the composite of a scheme is drawn from; 0 for none.
int CompositePlanes(TColorScheme scheme)
{
  switch (scheme) {
  case TColorScheme::csIndexed:
  case TColorScheme::csIndexedA:
  case TColorScheme::csG:
  case TColorScheme::csGA:
    return 1;
  case TColorScheme::csRGB:
  case TColorScheme::csCIELab:
    return 3;
  case TColorScheme::csRGBA:
  case TColorScheme::csCMYK:
    return 4;
  default:
    return 0;
  }
}

// Photoshop stores CMYK as 255 for no ink.
void Invert(std::span<std::uint8_t> bytes)
{
  for (std::uint8_t& b : bytes)
    b = std::uint8_t(~b);
}

}  // namespace

TColorScheme PSDColorScheme(std::uint16_t mode, int channels)
{
  switch (mode) {
  case kModeBitmap:
    return TColorScheme::csG;
  case kModeGrayscale:
  case kModeDuotone:
    return channels == 1   ? TColorScheme::csG
           : channels == 2 ? TColorScheme::csGA
                           : TColorScheme::csUnknown;
  case kModeIndexed:
    return channels == 1   ? TColorScheme::csIndexed
           : channels == 2 ? TColorScheme::csIndexedA
                           : TColorScheme::csUnknown;
  case kModeRGB:
  case kModeMultichannel:
    return channels == 3   ? TColorScheme::csRGB
           : channels == 4 ? TColorScheme::csRGBA
                           : TColorScheme::csUnknown;
  case kModeCMYK:
    return channels >= 4 ? TColorScheme::csCMYK : TColorScheme::csUnknown;
  case kModeLab:
    return channels == 3 ? TColorScheme::csCIELab : TColorScheme::csUnknown;
  default:
    return TColorScheme::csUnknown;
  }
}

TPSDGraphic::TPSDGraphic() : FLayers(this)
{
}

bool TPSDGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  return size > 26 && TextAt(memory, "8BPS", true) && BEWord(memory + 4) == 1;
}

bool TPSDGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size,
                                      int imageIndex)
{
  FCompositeBytes = 0;
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  if (memory == nullptr || size < kHeaderSize || !TextAt(memory, "8BPS", false))
    return false;
  TImageProperties& properties = FImageProperties;
  TPSDCursor source({memory, std::size_t(size)});
  source.Seek(12);
  const std::uint16_t channels = source.ReadWordBE();
  const std::uint32_t height = source.ReadLongBE();
  const std::uint32_t width = source.ReadLongBE();
  const std::uint16_t depth = source.ReadWordBE();
  const std::uint16_t mode = source.ReadWordBE();
  properties.Options = TImageOption::ioBigEndian;
  if (mode == kModeBitmap)
    properties.Options |= TImageOption::ioMinIsWhite;
  // A depth the colour manager cannot take is kept as 0, which it refuses.
  properties.BitsPerSample = depth <= 16 ? std::uint8_t(depth) : 0;
  FChannels = channels;
  properties.SamplesPerPixel = std::uint8_t(std::min<int>(channels, 4));
  properties.BitsPerPixel = std::uint8_t(properties.SamplesPerPixel * properties.BitsPerSample);
  FMode = mode;
  properties.ColorScheme = PSDColorScheme(mode, properties.SamplesPerPixel);
  properties.Width = std::int32_t(std::min<std::uint32_t>(width, 0x7FFFFFFF));
  properties.Height = std::int32_t(std::min<std::uint32_t>(height, 0x7FFFFFFF));
  for (int section = 0; section < 3; ++section)
    source.LengthSection();
  const std::uint16_t compression = source.ReadWordBE();
  FCompositeBytes = source.Remaining();
  switch (compression) {
  case 0:
    properties.Compression = TCompressionType::ctNone;
    break;
  case 1:
    properties.Compression = TCompressionType::ctPackedBits;
    break;
  case 2:
    properties.Compression = TCompressionType::ctPlainZip;
    break;
  case 3:
    properties.Compression = TCompressionType::ctPredictedZip;
    break;
  default:
    properties.Compression = TCompressionType::ctUnknown;
    break;
  }
  return true;
}

bool TPSDGraphic::CompositeDataFits() const
{
  // The merged image stores every channel, drawn or not, row by row.
  const TImageProperties& properties = FImageProperties;
  const std::int64_t rows = std::int64_t(FChannels) * properties.Height;
  const std::int64_t rowSize = (std::int64_t(properties.Width) * properties.BitsPerSample + 7) / 8;
  switch (properties.Compression) {
  case TCompressionType::ctNone:
    return rows * rowSize <= FCompositeBytes;
  case TCompressionType::ctPackedBits: {
    // The table of row lengths, then each row packed.
    return rows * (2 + RunsLeastPacked(rowSize)) <= FCompositeBytes;
  }
  default:
    return rows * rowSize <= FCompositeBytes * kDeflateMostPerByte;
  }
}

TPixelFormat TPSDGraphic::SetupColorManager(int channels)
{
  TColorManager& colors = ColorManager();
  const int depth = FImageProperties.BitsPerSample;
  TConvertOptions sourceOptions = TConvertOption::coNeedByteSwap;
  colors.SetTargetOptions({});
  colors.SetSourceBitsPerSample(depth);
  colors.SetTargetBitsPerSample(depth == 16 ? 8 : depth);
  colors.SetSourceSamplesPerPixel(channels);
  colors.SetTargetSamplesPerPixel(channels);
  TColorScheme source = TColorScheme::csUnknown;
  TColorScheme target = TColorScheme::csUnknown;
  switch (PSDColorScheme(FMode, channels)) {
  case TColorScheme::csIndexed:
  case TColorScheme::csIndexedA:
    // The extra channel of these is not drawn: the first one is the picture.
    source = target = TColorScheme::csIndexed;
    colors.SetSourceSamplesPerPixel(1);
    colors.SetTargetSamplesPerPixel(1);
    break;
  case TColorScheme::csG:
  case TColorScheme::csGA:
    source = target = TColorScheme::csG;
    colors.SetSourceSamplesPerPixel(1);
    colors.SetTargetSamplesPerPixel(1);
    break;
  case TColorScheme::csRGB:
    source = TColorScheme::csRGB;
    target = TColorScheme::csBGR;
    break;
  case TColorScheme::csRGBA:
    source = TColorScheme::csRGBA;
    target = TColorScheme::csBGRA;
    break;
  case TColorScheme::csCMYK:
    source = TColorScheme::csCMYK;
    target = TColorScheme::csBGR;
    colors.SetTargetSamplesPerPixel(3);
    break;
  case TColorScheme::csCIELab:
    source = TColorScheme::csCIELab;
    target = channels == 4 ? TColorScheme::csBGRA : TColorScheme::csBGR;
    sourceOptions |= TConvertOption::coLabByteRange;
    sourceOptions |= TConvertOption::coLabChromaOffset;
    break;
  default:
    break;
  }
  colors.SetSourceColorScheme(source);
  colors.SetTargetColorScheme(target);
  colors.SetSourceOptions(sourceOptions);
  return colors.TargetPixelFormat();
}

void TPSDGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  FLayers.Clear();
  FGridSettings = TPSDGridSettings{};
  FLayerPixels = 0;
  if (!ReadImageProperties(memory, size, imageIndex))
    RaiseInvalidFormat(kFormatName);
  TLoadScope scope(*this);
  const TImageProperties& properties = FImageProperties;
  BeginProgress(properties.Width, 1);
  PushProgressSection(0, QString());
  PushProgressSection(1, kStagePreparing);
  SetupColorManager(properties.SamplesPerPixel);
  // The document's bitmap is as large as its header says only when the file
  // holds enough data for it; a header alone allocates nothing.
  if (IsImageSizeAllowed(properties.Width, properties.Height) && !CompositeDataFits())
    RaisePSDCorrupt();
  CreateBitmap(properties.Width, properties.Height, kFormatName);

  TPSDCursor source({memory, std::size_t(size)});
  source.Seek(kHeaderSize);
  TPSDCursor colorData = source.LengthSection();
  switch (properties.ColorScheme) {
  case TColorScheme::csIndexed:
  case TColorScheme::csIndexedA: {
    // Three planes: all reds, all greens, all blues.
    const std::int64_t entries = colorData.Size() / 3;
    if (entries > 0) {
      const auto red = colorData.Read(entries);
      const auto green = colorData.Read(entries);
      const auto blue = colorData.Read(entries);
      SetBitmapPalette(ColorManager().CreateColorPalette(
        {red, green, blue}, TRawPaletteFormat::pfPlane8Triple,
        int(std::min<std::int64_t>(entries, 256)), false));
    }
    break;
  }
  case TColorScheme::csG:
  case TColorScheme::csGA:
    SetBitmapPalette(ColorManager().CreateGrayscalePalette(
      properties.Options.testFlag(TImageOption::ioMinIsWhite)));
    break;
  default:
    break;
  }
  // Indexed documents without colour data, and schemes nothing converts
  // (which keep their size and draw nothing), still need colours for the
  // indexes of their bitmap.
  if (FBitmap.Image().format() == QImage::Format_Indexed8 && FBitmap.Image().colorCount() == 0)
    SetBitmapPalette(ColorManager().CreateGrayscalePalette(false));
  PopProgressSection(false);

  TPSDCursor resources = source.LengthSection();
  if (resources.Size() > 0)
    ReadImageResources(resources);
  TPSDCursor layers = source.LengthSection();
  if (layers.Size() > 0)
    ReadLayerSection(layers);
  source.Skip(2);  // the composite's compression, read with the header
  if (FLayers.Count() > 0)
    SetupColorManager(properties.SamplesPerPixel);
  ReadComposite(source);
  scope.Finish();
}

void TPSDGraphic::ReadImageResources(TPSDCursor& source)
{
  while (source.NextIs("8BIM")) {
    source.Skip(4);
    const std::uint16_t id = source.ReadWordBE();
    source.Skip(source.ReadByte());
    // The name and the data are each padded to an even file offset.
    if (source.FileOffset() % 2 != 0)
      source.Skip(1);
    TPSDCursor data = source.LengthSection();
    if (source.FileOffset() % 2 != 0 && !source.AtEnd())
      source.Skip(1);
    if (id == kGridAndGuidesResource)
      ReadGridAndGuides(data, FGridSettings);
  }
}

void TPSDGraphic::ReadLayerSection(TPSDCursor& source)
{
  // The layer info lies in a block of its own; the global mask follows that
  // block wherever the records and channel data inside it end.
  TPSDCursor info = source.LengthSection();
  const int count = info.AtEnd() ? 0 : std::abs(int(info.ReadSmallIntBE()));
  if (count > 0) {
    if (count > info.Remaining() / TPhotoshopLayer::kMinRecordSize)
      RaisePSDCorrupt();
    PushProgressSection(float(count) * 100 / float(count + 1) - 1, kStageLoadingData);
    PushProgressSection(5, kStageLoadingData);
    for (int i = 0; i < count; ++i)
      FLayers.AddNewLayer().ReadRecord(info);
    PopProgressSection(false);

    PushProgressSection(0, kStageLoadingData);
    for (int i = 0; i < count; ++i) {
      PushProgressSection(100.0f / float(count), kStageLoadingData);
      TPhotoshopLayer& layer = FLayers[i];
      layer.ReadChannelData(info, FImageProperties.BitsPerSample);
      if (!layer.Options().testFlag(TPSDLayerOption::loIrrelevantData))
        CreateLayerImage(layer);
      layer.FreeChannelData();
      PopProgressSection(true);
    }
    PopProgressSection(false);
    PopProgressSection(false);
  }
  if (source.Has(4))
    FLayers.ReadGlobalMask(source);
}

void TPSDGraphic::CreateLayerImage(TPhotoshopLayer& layer)
{
  const std::int64_t width = layer.Bounds().Width();
  const std::int64_t height = layer.Bounds().Height();
  const int channels = int(std::min<std::size_t>(layer.Channels().size(), 4));
  const TColorScheme scheme = PSDColorScheme(FMode, channels);
  // A layer without pixels, or of a scheme nothing converts, gets no bitmap;
  // the document's merged image does not depend on it.
  if (width == 0 || height == 0 || scheme == TColorScheme::csUnknown ||
      FLayerPixels + width * height > kLayerPixelBudget)
    return;
  FLayerPixels += width * height;

  const TPixelFormat format = SetupColorManager(channels);
  const std::int64_t rowSize = (width * FImageProperties.BitsPerSample + 7) / 8;
  const auto plane = [&layer](std::int16_t id) -> TPSDChannel& {
    TPSDChannel* channel = layer.FindChannel(id);
    if (channel == nullptr)
      RaisePSDCorrupt();
    return *channel;
  };
  std::vector<std::int16_t> ids;
  if (IsIndexedFormat(format))
    ids = {0};
  else if (scheme == TColorScheme::csCMYK)
    ids = {0, 1, 2, 3};
  else if (scheme == TColorScheme::csRGBA)
    ids = {0, 1, 2, kPSDTransparencyChannel};
  else
    ids = {0, 1, 2};

  // The planes are found before the bitmap is made: a layer whose channels
  // hold no pixels is refused without one.
  std::vector<std::span<const std::uint8_t>> planes;
  // A layer without a transparency channel is opaque.
  std::vector<std::uint8_t> opaque;
  bool hasAlpha = false;
  for (const std::int16_t id : ids) {
    if (id == kPSDTransparencyChannel && layer.FindChannel(id) == nullptr) {
      opaque.assign(std::size_t(rowSize * height), 0xFF);
      planes.emplace_back(opaque);
      continue;
    }
    TPSDChannel& channel = plane(id);
    if (scheme == TColorScheme::csCMYK)
      Invert(channel.Data);
    hasAlpha = hasAlpha || id == kPSDTransparencyChannel;
    planes.emplace_back(channel.Data);
  }

  const QVector<QRgb> palette = FBitmap.Image().colorTable();
  // The layer is drawn in the reader's bitmap, which gets the document back afterwards.
  struct TRestore {
    TBitmap& bitmap;
    TBitmap document;
    ~TRestore() { bitmap = std::move(document); }
  } restore{FBitmap, std::move(FBitmap)};
  CreateBitmap(width, height, kFormatName);
  if (IsIndexedFormat(format))
    SetBitmapPalette(palette);

  std::vector<std::span<const std::uint8_t>> rows(planes.size());
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::size_t k = 0; k < planes.size(); ++k)
      rows[k] = planes[k].subspan(std::size_t(y * rowSize), std::size_t(rowSize));
    ConvertRowToBitmap(int(y), rows, width);
  }
  QImage image = std::move(FBitmap.Image());
  // The layer bitmaps take the formats of what a reader hands back: 24 bits
  // as RGB888 (the bytes were written blue first), 32 bits with alpha only
  // where the layer has a transparency channel.
  HandOverImageFormat(image);
  if (image.format() == QImage::Format_ARGB32 && !hasAlpha)
    image.reinterpretAsFormat(QImage::Format_RGB32);
  layer.SetImage(std::move(image));
}

void TPSDGraphic::ReadComposite(TPSDCursor& source)
{
  PushProgressSection(0, kStageTransfering);
  const TImageProperties& properties = FImageProperties;
  const TCompressionType compression = properties.Compression;
  if (compression != TCompressionType::ctNone && compression != TCompressionType::ctPackedBits)
    RaiseUnsupportedCompression();
  const int planes = CompositePlanes(properties.ColorScheme);
  if (planes == 0) {
    PopProgressSection(false);
    return;
  }
  const std::int64_t width = properties.Width;
  const std::int64_t height = properties.Height;
  const std::int64_t rowSize = (width * properties.BitsPerSample + 7) / 8;
  const bool cmyk = properties.ColorScheme == TColorScheme::csCMYK;
  const bool packed = compression == TCompressionType::ctPackedBits;

  // Where each row of the planes drawn starts in the data and how long it is.
  const std::size_t rowCount = std::size_t(planes) * std::size_t(height);
  std::vector<std::int64_t> starts(rowCount);
  std::vector<std::int64_t> lengths(rowCount, rowSize);
  if (packed) {
    // The table lists the row lengths of every channel, drawn or not.
    const std::int64_t tableEntries = std::int64_t(FChannels) * height;
    source.Need(2 * tableEntries);
    for (std::size_t i = 0; i < rowCount; ++i)
      lengths[i] = source.ReadWordBE();
    source.Skip(2 * (tableEntries - std::int64_t(rowCount)));
  }
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < rowCount; ++i) {
    starts[i] = offset;
    offset += lengths[i];
  }
  const std::span<const std::uint8_t> data = source.Rest();

  std::vector<std::vector<std::uint8_t>> buffers(
    static_cast<std::size_t>(planes), std::vector<std::uint8_t>(static_cast<std::size_t>(rowSize)));
  std::vector<std::span<const std::uint8_t>> rows(static_cast<std::size_t>(planes));
  TPackbitsRLEDecoder decoder;
  for (std::int64_t y = 0; y < height; ++y) {
    for (int k = 0; k < planes; ++k) {
      const std::size_t i = std::size_t(k) * std::size_t(height) + std::size_t(y);
      if (starts[i] + lengths[i] > std::int64_t(data.size()))
        RaisePSDCorrupt();
      std::span<const std::uint8_t> stored = data.subspan(std::size_t(starts[i]),
                                                          std::size_t(lengths[i]));
      std::vector<std::uint8_t>& buffer = buffers[std::size_t(k)];
      if (packed) {
        std::fill(buffer.begin(), buffer.end(), 0);
        std::span<std::uint8_t> out(buffer);
        decoder.Decode(stored, out, rowSize, lengths[i]);
      } else if (cmyk) {
        std::copy(stored.begin(), stored.end(), buffer.begin());
      }
      if (cmyk)
        Invert(buffer);
      rows[std::size_t(k)] = packed || cmyk ? std::span<const std::uint8_t>(buffer) : stored;
    }
    ConvertRowToBitmap(int(y), rows, width);
    StepProgress(100.0f / float(height), 0, 1, true);
  }
  PopProgressSection(false);
}
