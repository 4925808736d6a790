#pragma once
// TJP2Image: the picture of the JPEG 2000 family. JP2 files and J2K code
// streams are decoded by OpenJPEG; portable any-maps, Sun rasters, MIF and
// PGX files by our own readers. Every reader fills one neutral set of
// components, and one mapping turns that set into an 8-bit grey, 24-bit or
// 32-bit bitmap.
#include "core/bitmap.h"
#include "imaging/graphic.h"
#include "imaging/readers/platform_pictures.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

enum class TJP2Format { jfUnknown, jfJP2, jfJ2K, jfPNM, jfSunRaster, jfMIF, jfPGX };

// The colour family of a component set. Unspecified sets count by their
// component count: 1 or 2 grey, 3 or more RGB.
enum class TJP2Family { jfUnspecified, jfGrey, jfRGB, jfYCbCr, jfCMYK, jfOther };

// A well-formed picture in colours that are not shown: unlike damaged data
// it is reported, so that the user learns why the view stays empty.
class EJP2ColourError : public EInvalidGraphic {
public:
  using EInvalidGraphic::EInvalidGraphic;
};

// Component types: 0, 1, 2 are the family's colours in order (red, green,
// blue; Y, Cb, Cr; grey), opacity is its own type, anything else unused.
inline constexpr int kJP2TypeOpacity = 0x8000;
inline constexpr int kJP2TypeUnknown = -1;

struct TJP2Component {
  int Width = 0;
  int Height = 0;
  int HStep = 1;  // sampling steps on the reference grid
  int VStep = 1;
  int Precision = 8;  // 1..31 bits
  bool Signed = false;
  std::uint32_t MaxValue = 0;  // the largest sample; 0 means 2^Precision - 1
  int Type = 0;
  const std::int32_t* Data = nullptr;  // Width x Height samples, row by row
};

struct TJP2ComponentSet {
  TJP2Family Family = TJP2Family::jfUnspecified;
  QByteArray IccProfile;
  std::vector<TJP2Component> Components;
  // Storage of the samples: our readers' vectors, or the decoder's image.
  std::vector<std::vector<std::int32_t>> Samples;
  std::shared_ptr<void> Owner;

  // A new component whose samples live in this set.
  TJP2Component& AddComponent(int width, int height, int precision, bool isSigned, int type);
  std::int32_t* SamplesOf(std::size_t component) { return Samples[component].data(); }
};

// The format by the first bytes (JP2 signature box, SOC and SIZ markers,
// "P1".."P6", the Sun raster magic, "MIF" and a line feed, "PG" and white space).
TJP2Format SniffJP2Format(std::span<const std::uint8_t> data);

// The size fields of a code stream's SIZ segment.
struct TJ2KSize {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint64_t Tiles = 0;
  std::uint32_t Components = 0;
};
// The SIZ segment right after SOC; in a JP2 file that of its code-stream
// box. False when there is none or it does not hold together.
bool ReadJ2KSize(std::span<const std::uint8_t> data, TJP2Format format, TJ2KSize& size);
// Whether the decoder may be given a code stream of that size: the image
// within the cap, the decoder's header bookkeeping (about 10 KB per tile and
// 1 KB per tile and component) within 64 MB.
bool IsJ2KSizeAllowed(const TJ2KSize& size);

// The readers; each raises EInvalidGraphic for data it cannot read. Our own
// readers answer how many bytes their image took (MIF reads its images in turn).
void ReadOpenJpegComponents(std::span<const std::uint8_t> data, TJP2Format format,
                            TJP2ComponentSet& set);
std::int64_t ReadPnmComponents(std::span<const std::uint8_t> data, TJP2ComponentSet& set);
std::int64_t ReadSunRasterComponents(std::span<const std::uint8_t> data, TJP2ComponentSet& set);
std::int64_t ReadPgxComponents(std::span<const std::uint8_t> data, TJP2ComponentSet& set);
std::int64_t ReadMifComponents(std::span<const std::uint8_t> data, TJP2ComponentSet& set);

// The YCbCr to RGB tables, indexed by the 8-bit Cb or Cr.
struct TYCbCrTables {
  std::array<int, 256> CrToRed;
  std::array<int, 256> CbToBlue;
  std::array<int, 256> CrToGreen;
  std::array<int, 256> CbToGreen;
};
const TYCbCrTables& YCbCrTables();

// The bitmap of a component set: grey 8 bits with a grey palette, RGB888,
// or ARGB32 with opacity (transparent). An embedded RGB profile is
// converted to sRGB where Qt can. Raises EInvalidGraphic for a family or
// component layout it cannot show.
TBitmap MapJP2Components(const TJP2ComponentSet& set);
// Sniffs, reads and maps; raises EInvalidGraphic.
TBitmap DecodeJP2Family(std::span<const std::uint8_t> data);

class TJP2Image : public TBitmapPicture {
public:
  static const TGraphicClass Class;

  // Any failure leaves the picture as it was, without an exception; its
  // message is kept as the load's failure.
  void LoadFromStream(QIODevice& stream) override;
  // Why the last load left the picture empty; empty after a load that read.
  const QString& LoadFailure() const { return FLoadFailure; }

private:
  QString FLoadFailure;
};
