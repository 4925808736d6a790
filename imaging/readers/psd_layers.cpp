#include "imaging/readers/psd_layers.h"

#include "core/bitmap.h"
#include "core/text/text_codec.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<const char*, 17> kBlendKeys = {
  "norm", "dark", "lite", "hue ", "sat ", "colr", "lum ", "mul ", "scrn",
  "diss", "over", "hLit", "sLit", "diff", "smud", "div ", "idiv"};

constexpr std::uint8_t kFlagTransparencyProtected = 0x01;
constexpr std::uint8_t kFlagHidden = 0x02;
// Bit 3 says bit 4 is in use; bit 4: the pixel data is irrelevant.
constexpr std::uint8_t kFlagsIrrelevantData = 0x18;

constexpr std::int64_t kChannelInfoSize = 6;
constexpr int kMaxBlendingRangeChannels = 5;

constexpr std::uint16_t kCompressionRaw = 0;
constexpr std::uint16_t kCompressionPackBits = 1;

// The channels a layer's bitmap is made from: its transparency and up to
// four colour channels. Masks have bounds of their own and other channels
// show nothing, so their data is passed over.
bool IsImageChannel(std::int16_t id)
{
  return id >= kPSDTransparencyChannel && id <= 3;
}

TPSDCompositeGrayBlend ReadGrayBlend(TPSDCursor& source)
{
  TPSDCompositeGrayBlend blend;
  blend.Black1 = source.ReadByte();
  blend.Black2 = source.ReadByte();
  blend.White1 = source.ReadByte();
  blend.White2 = source.ReadByte();
  return blend;
}

TPSDRect ReadRect(TPSDCursor& source)
{
  TPSDRect rect;
  rect.Top = source.ReadIntegerBE();
  rect.Left = source.ReadIntegerBE();
  rect.Bottom = source.ReadIntegerBE();
  rect.Right = source.ReadIntegerBE();
  return rect;
}

}  // namespace

void TPhotoshopLayer::ReadRecord(TPSDCursor& source)
{
  FBounds = ReadRect(source);
  const std::int64_t width = FBounds.Width();
  const std::int64_t height = FBounds.Height();
  if (width < 0 || height < 0 || (width > 0 && height > 0 && !IsImageSizeAllowed(width, height)))
    RaisePSDCorrupt();

  const std::uint16_t channels = source.ReadWordBE();
  if (channels > source.Remaining() / kChannelInfoSize)
    RaisePSDCorrupt();
  FChannels.resize(channels);
  for (TPSDChannel& channel : FChannels) {
    channel.ChannelID = source.ReadSmallIntBE();
    channel.Size = source.ReadLongBE();
  }
  if (!source.NextIs("8BIM"))
    RaisePSDCorrupt();
  source.Skip(4);
  const QByteArray blendKey = source.ReadKey();
  for (std::size_t i = 0; i < kBlendKeys.size(); ++i)
    if (blendKey == kBlendKeys[i])
      FBlendMode = static_cast<TPSDLayerBlendMode>(i);
  FOpacity = source.ReadByte();
  FClipping = source.ReadByte() != 0 ? TPSDLayerClipping::lcNonBase : TPSDLayerClipping::lcBase;
  const std::uint8_t flags = source.ReadByte();
  FOptions.setFlag(TPSDLayerOption::loTransparencyProtected,
                   (flags & kFlagTransparencyProtected) != 0);
  FOptions.setFlag(TPSDLayerOption::loHidden, (flags & kFlagHidden) != 0);
  FOptions.setFlag(TPSDLayerOption::loIrrelevantData,
                   (flags & kFlagsIrrelevantData) == kFlagsIrrelevantData);
  source.Skip(1);

  // Everything else of the record lies in its extra data; the next record
  // starts behind it, whatever the parts inside took.
  TPSDCursor extra = source.LengthSection();
  ReadMaskData(extra);
  ReadBlendingRanges(extra);
  const std::uint8_t nameLength = extra.ReadByte();
  FName = AnsiToString(extra.ReadBytes(nameLength));
  // The name is padded to a multiple of 4 bytes, its length byte included.
  const std::int64_t padding = (4 - (1 + nameLength) % 4) % 4;
  extra.Skip(std::min(padding, extra.Remaining()));

  while (extra.NextIs("8BIM")) {
    extra.Skip(4);
    const QByteArray key = extra.ReadKey();
    TPSDCursor block = extra.LengthSection();
    if (key == "luni")
      FName = block.ReadUnicodeString();
    else if (key == "TySh")
      ReadTypeTool(block);
  }
}

void TPhotoshopLayer::ReadMaskData(TPSDCursor& source)
{
  TPSDCursor mask = source.LengthSection();
  if (mask.Size() == 0)
    return;
  FMaskData.Bounds = ReadRect(mask);
  FMaskData.DefaultColor = mask.ReadByte();
  const std::uint8_t flags = mask.ReadByte();
  FMaskData.Flags = TPSDLayerMaskFlags::fromInt(flags & 0x07);
  // The short form ends with two bytes of padding; the long one carries the
  // real flags and the user mask background behind the flags.
  if (mask.Size() != 20) {
    mask.Skip(1);
    FMaskData.UserMaskBackground = mask.ReadByte();
  }
}

void TPhotoshopLayer::ReadBlendingRanges(TPSDCursor& source)
{
  TPSDCursor ranges = source.LengthSection();
  if (ranges.Size() == 0)
    return;
  FCompositeGrayBlendSource = ReadGrayBlend(ranges);
  FCompositeGrayBlendDestination = ReadGrayBlend(ranges);
  const std::size_t count =
    std::min(FChannels.size(), std::size_t(kMaxBlendingRangeChannels));
  for (std::size_t i = 0; i < count && ranges.Has(8); ++i) {
    FChannels[i].BlendSourceRange = ReadGrayBlend(ranges);
    FChannels[i].BlendTargetRange = ReadGrayBlend(ranges);
  }
}

void TPhotoshopLayer::ReadTypeTool(TPSDCursor& source)
{
  FType = TPSDLayerType::ltText;
  source.Skip(2);  // version
  TTypeTransform& t = FTypeToolInfo.Transform;
  for (double* value : {&t.XX, &t.XY, &t.YX, &t.YY, &t.TX, &t.TY})
    *value = source.ReadDoubleBE();
  source.Skip(6);  // text and descriptor versions
  FTypeToolInfo.TextDescriptor.Read(source);
  source.Skip(6);  // warp and descriptor versions
  FTypeToolInfo.WarpDescriptor.Read(source);
  TDoubleRect& r = FTypeToolInfo.WarpRectangle;
  for (double* value : {&r.Left, &r.Top, &r.Right, &r.Bottom})
    *value = source.ReadDoubleBE();
}

void TPhotoshopLayer::ReadChannelData(TPSDCursor& source, int depth)
{
  const bool irrelevant = FOptions.testFlag(TPSDLayerOption::loIrrelevantData);
  const std::int64_t height = FBounds.Height();
  const std::int64_t rowSize = (FBounds.Width() * depth + 7) / 8;
  // Groups and adjustments are layers with a zero side: no pixels, whatever
  // their bounds' other side or their channels claim.
  const bool noPixels = rowSize == 0 || height == 0;
  for (TPSDChannel& channel : FChannels) {
    if (channel.Size == 0)
      continue;
    TPSDCursor data = source.Section(channel.Size);
    const std::uint16_t compression = data.ReadWordBE();
    if (data.AtEnd() || irrelevant || noPixels || !IsImageChannel(channel.ChannelID))
      continue;
    // The record's bounds passed the size cap; the buffer is made only once
    // the channel's bytes can fill it, so a short channel costs nothing.
    const std::size_t bufferSize = std::size_t(rowSize * height);
    switch (compression) {
    case kCompressionRaw: {
      if (data.Remaining() / rowSize < height)
        RaisePSDCorrupt();
      const std::span<const std::uint8_t> stored = data.Read(rowSize * height);
      channel.Data.assign(stored.begin(), stored.end());
      break;
    }
    case kCompressionPackBits: {
      data.Need(2 * height);
      std::vector<std::uint16_t> rowBytes(std::size_t(height), 0);
      const std::int64_t leastRow = RunsLeastPacked(rowSize);
      std::int64_t packedTotal = 0;
      for (std::uint16_t& count : rowBytes) {
        count = data.ReadWordBE();
        if (count < leastRow)
          RaisePSDCorrupt();
        packedTotal += count;
      }
      data.Need(packedTotal);
      channel.Data.assign(bufferSize, 0);
      TPackbitsRLEDecoder decoder;
      for (std::int64_t y = 0; y < height; ++y) {
        std::span<const std::uint8_t> packed = data.Read(rowBytes[std::size_t(y)]);
        std::span<std::uint8_t> row(channel.Data.data() + y * rowSize, std::size_t(rowSize));
        decoder.Decode(packed, row, rowSize, std::int64_t(packed.size()));
      }
      break;
    }
    default:
      GraphicErrorFmt(QStringLiteral("Cannot load image. %s not supported for %s files."),
                      {QStringLiteral("The compression scheme is"), QStringLiteral("PSD/PDD")});
    }
  }
}

const TPSDChannel* TPhotoshopLayer::FindChannel(std::int16_t id) const
{
  for (const TPSDChannel& channel : FChannels)
    if (channel.ChannelID == id && !channel.Data.empty())
      return &channel;
  return nullptr;
}

TPSDChannel* TPhotoshopLayer::FindChannel(std::int16_t id)
{
  return const_cast<TPSDChannel*>(std::as_const(*this).FindChannel(id));
}

void TPhotoshopLayer::FreeChannelData()
{
  for (TPSDChannel& channel : FChannels)
    std::vector<std::uint8_t>().swap(channel.Data);
}

// ---- TPhotoshopLayers

TPhotoshopLayer& TPhotoshopLayers::AddNewLayer()
{
  FLayers.push_back(std::make_unique<TPhotoshopLayer>(FGraphic));
  return *FLayers.back();
}

void TPhotoshopLayers::Clear()
{
  FLayers.clear();
  FOverlayColorSpace = 0;
  FColorComponents = {};
  FLayerMaskOpacity = 0;
  FKind = 0;
}

void TPhotoshopLayers::ReadGlobalMask(TPSDCursor& source)
{
  TPSDCursor mask = source.LengthSection();
  if (mask.Size() == 0)
    return;
  FOverlayColorSpace = mask.ReadWordBE();
  for (std::uint16_t& component : FColorComponents)
    component = mask.ReadWordBE();
  FLayerMaskOpacity = mask.ReadWordBE();
  FKind = mask.ReadByte();
}
