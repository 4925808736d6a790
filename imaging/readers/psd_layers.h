#pragma once
// The layer section of Photoshop files: the layer records with their masks,
// blending ranges, names and type tool data, each layer's channel data and
// its bitmap, and the global layer mask.
#include "imaging/readers/psd_descriptor.h"

#include <QFlags>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TPSDGraphic;

enum class TPSDLayerBlendMode : std::uint8_t {
  lbmNormal,
  lbmDarken,
  lbmLighten,
  lbmHue,
  lbmSaturation,
  lbmColor,
  lbmLuminosity,
  lbmMultiply,
  lbmScreen,
  lbmDissolve,
  lbmOverlay,
  lbmHardLight,
  lbmSoftLight,
  lbmDifference,
  lbmExclusion,
  lbmColorDodge,
  lbmColorBurn
};

enum class TPSDLayerClipping : std::uint8_t { lcBase, lcNonBase };

enum class TPSDLayerOption : std::uint8_t {
  loTransparencyProtected = 0x01,
  loHidden = 0x02,
  loIrrelevantData = 0x04,
};
Q_DECLARE_FLAGS(TPSDLayerOptions, TPSDLayerOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPSDLayerOptions)

enum class TPSDLayerType : std::uint8_t { ltBitmap, ltText, ltMask };

enum class TPSDLayerMaskFlag : std::uint8_t {
  lmfRelativePosition = 0x01,
  lmfMaskDisabled = 0x02,
  lmfInvertMask = 0x04,
};
Q_DECLARE_FLAGS(TPSDLayerMaskFlags, TPSDLayerMaskFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPSDLayerMaskFlags)

// A rectangle as the file stores it: right and bottom lie outside.
struct TPSDRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int64_t Width() const { return std::int64_t(Right) - Left; }
  std::int64_t Height() const { return std::int64_t(Bottom) - Top; }
};

struct TPSDLayerMaskData {
  TPSDRect Bounds;
  std::uint8_t DefaultColor = 0;
  TPSDLayerMaskFlags Flags;
  std::uint8_t UserMaskBackground = 0;
};

struct TPSDCompositeGrayBlend {
  std::uint8_t Black1 = 0;
  std::uint8_t Black2 = 0;
  std::uint8_t White1 = 0;
  std::uint8_t White2 = 0;
};

struct TPSDChannel {
  std::int16_t ChannelID = 0;
  std::uint32_t Size = 0;
  TPSDCompositeGrayBlend BlendSourceRange;
  TPSDCompositeGrayBlend BlendTargetRange;
  // The unpacked channel while the layer loads; rows of (width × depth + 7) div 8 bytes.
  std::vector<std::uint8_t> Data;
};

struct TTypeTransform {
  double XX = 0;
  double XY = 0;
  double YX = 0;
  double YY = 0;
  double TX = 0;
  double TY = 0;
};

struct TDoubleRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

struct TPSDTypeToolInfo {
  TTypeTransform Transform;
  TPSDDescriptor TextDescriptor;
  TPSDDescriptor WarpDescriptor;
  TDoubleRect WarpRectangle;
};

// The channel identifier of a layer's transparency.
inline constexpr std::int16_t kPSDTransparencyChannel = -1;

class TPhotoshopLayer {
public:
  // The fewest bytes a layer record takes.
  static constexpr std::int64_t kMinRecordSize = 34;

  explicit TPhotoshopLayer(TPSDGraphic* graphic) : FGraphic(graphic) {}

  // Reads the layer record. Bounds that are inverted or over the image size
  // cap raise the corrupt-data text, as does a record that leaves its data.
  void ReadRecord(TPSDCursor& source);
  // Reads the channels' image data that follow the records, unpacking the
  // colour and transparency channels (identifiers -1 to 3) of a layer whose
  // data counts; `depth` is the document's bits per sample. A channel whose
  // bytes cannot fill the layer raises the corrupt-data text before anything
  // is made for it; a layer with a zero side unpacks nothing.
  void ReadChannelData(TPSDCursor& source, int depth);
  // The channel with this identifier that holds unpacked data; null when none does.
  const TPSDChannel* FindChannel(std::int16_t id) const;
  TPSDChannel* FindChannel(std::int16_t id);
  void FreeChannelData();

  TPSDGraphic* Graphic() const { return FGraphic; }
  const TPSDRect& Bounds() const { return FBounds; }
  TPSDLayerBlendMode BlendMode() const { return FBlendMode; }
  std::uint8_t Opacity() const { return FOpacity; }
  TPSDLayerClipping Clipping() const { return FClipping; }
  TPSDLayerOptions Options() const { return FOptions; }
  const TPSDLayerMaskData& MaskData() const { return FMaskData; }
  const TPSDCompositeGrayBlend& CompositeGrayBlendSource() const
  {
    return FCompositeGrayBlendSource;
  }
  const TPSDCompositeGrayBlend& CompositeGrayBlendDestination() const
  {
    return FCompositeGrayBlendDestination;
  }
  const std::vector<TPSDChannel>& Channels() const { return FChannels; }
  const QString& Name() const { return FName; }
  const QImage& Image() const { return FImage; }
  void SetImage(QImage image) { FImage = std::move(image); }
  TPSDLayerType Type() const { return FType; }
  const TPSDTypeToolInfo& TypeToolInfo() const { return FTypeToolInfo; }

private:
  void ReadMaskData(TPSDCursor& source);
  void ReadBlendingRanges(TPSDCursor& source);
  void ReadTypeTool(TPSDCursor& source);

  TPSDGraphic* FGraphic;
  TPSDRect FBounds;
  TPSDLayerBlendMode FBlendMode = TPSDLayerBlendMode::lbmNormal;
  std::uint8_t FOpacity = 0;
  TPSDLayerClipping FClipping = TPSDLayerClipping::lcBase;
  TPSDLayerOptions FOptions;
  TPSDLayerMaskData FMaskData;
  TPSDCompositeGrayBlend FCompositeGrayBlendSource;
  TPSDCompositeGrayBlend FCompositeGrayBlendDestination;
  std::vector<TPSDChannel> FChannels;
  QString FName;
  QImage FImage;
  TPSDLayerType FType = TPSDLayerType::ltBitmap;
  TPSDTypeToolInfo FTypeToolInfo;
};

// The layers of a document, owned; and the global layer mask.
class TPhotoshopLayers {
public:
  explicit TPhotoshopLayers(TPSDGraphic* graphic) : FGraphic(graphic) {}

  TPhotoshopLayer& AddNewLayer();
  void Clear();
  int Count() const { return int(FLayers.size()); }
  TPhotoshopLayer& Items(int index) { return *FLayers.at(std::size_t(index)); }
  const TPhotoshopLayer& Items(int index) const { return *FLayers.at(std::size_t(index)); }
  TPhotoshopLayer& operator[](int index) { return Items(index); }
  const TPhotoshopLayer& operator[](int index) const { return Items(index); }

  // Reads the global layer mask block (led by its length).
  void ReadGlobalMask(TPSDCursor& source);

  std::uint16_t OverlayColorSpace() const { return FOverlayColorSpace; }
  const std::array<std::uint16_t, 4>& ColorComponents() const { return FColorComponents; }
  std::uint16_t LayerMaskOpacity() const { return FLayerMaskOpacity; }
  std::uint8_t Kind() const { return FKind; }

private:
  TPSDGraphic* FGraphic;
  std::vector<std::unique_ptr<TPhotoshopLayer>> FLayers;
  std::uint16_t FOverlayColorSpace = 0;
  std::array<std::uint16_t, 4> FColorComponents{};
  std::uint16_t FLayerMaskOpacity = 0;
  std::uint8_t FKind = 0;
};
