#include "imaging/jpeg_transform.h"

#include "core/file_helpers.h"
#include "imaging/jpeg_image.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include <turbojpeg.h>

namespace {

// ---------------------------------------------------------------- EXIF fix-up

class TOrientationFixup {
public:
  TOrientationFixup(std::span<std::uint8_t> tiff, bool little) : FData(tiff), FLittle(little) {}

  void Walk(std::uint32_t offset, int depth);

private:
  std::uint16_t U16(std::size_t at) const
  {
    return FLittle ? std::uint16_t(FData[at] | FData[at + 1] << 8)
                   : std::uint16_t(FData[at] << 8 | FData[at + 1]);
  }
  std::uint32_t U32(std::size_t at) const
  {
    const std::uint32_t a = U16(at), b = U16(at + 2);
    return FLittle ? b << 16 | a : a << 16 | b;
  }
  void PutU16(std::size_t at, std::uint16_t value)
  {
    FData[at + (FLittle ? 0 : 1)] = std::uint8_t(value & 0xFF);
    FData[at + (FLittle ? 1 : 0)] = std::uint8_t(value >> 8);
  }

  std::span<std::uint8_t> FData;
  bool FLittle;
  std::set<std::uint32_t> FVisited;
};

// The partner of a tag in the pairs that trade places, or 0.
std::uint16_t PartnerOf(std::uint16_t tag)
{
  switch (tag) {
    case 0x011A: return 0x011B;  // XResolution, YResolution
    case 0x011B: return 0x011A;
    case 0xA20E: return 0xA20F;  // FocalPlaneXResolution, FocalPlaneYResolution
    case 0xA20F: return 0xA20E;
    case 0x1001: return 0x1002;  // RelatedImageWidth, RelatedImageLength
    case 0x1002: return 0x1001;
    default: return 0;
  }
}

// IFD0 -> EXIF -> interoperability is as deep as real files go.
constexpr int kMaxFixupDepth = 8;

void TOrientationFixup::Walk(std::uint32_t offset, int depth)
{
  const std::size_t size = FData.size();
  if (depth > kMaxFixupDepth || offset > size - 2 || !FVisited.insert(offset).second)
    return;
  const std::uint16_t count = U16(offset);
  std::optional<std::pair<std::uint16_t, std::size_t>> remembered;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t(offset) + 2 + std::size_t(i) * 12;
    if (entry > size - 12)
      break;
    const std::uint16_t tag = U16(entry);
    if (tag == 0x0112) {
      // A 16-bit 1 in the first half of the field: a 32-bit 1 would read as
      // 0 for a 16-bit value in a big-endian file.
      PutU16(entry + 2, 3);
      PutU16(entry + 8, 1);
      PutU16(entry + 10, 0);
    } else if (const std::uint16_t partner = PartnerOf(tag)) {
      if (remembered && remembered->first == partner) {
        // Type, count and value: the ten bytes after the tag.
        std::swap_ranges(FData.begin() + std::ptrdiff_t(remembered->second + 2),
                         FData.begin() + std::ptrdiff_t(remembered->second + 12),
                         FData.begin() + std::ptrdiff_t(entry + 2));
        remembered.reset();
      } else {
        remembered = std::make_pair(tag, entry);
      }
    } else if (tag == 0x8769 || tag == 0xA005) {
      Walk(U32(entry + 8), depth + 1);
    }
  }
}

// ---------------------------------------------------------------- markers

struct TSegment {
  std::uint8_t marker = 0;
  qsizetype payload = 0;  // offset of the payload (after the length)
  qsizetype length = 0;   // payload bytes
};

// The segments before the first scan, each checked against the buffer.
std::vector<TSegment> HeaderSegments(const QByteArray& jpeg)
{
  std::vector<TSegment> segments;
  const auto byte = [&](qsizetype at) { return std::uint8_t(jpeg[at]); };
  if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
    return segments;
  qsizetype pos = 2;
  while (pos + 4 <= jpeg.size()) {
    if (byte(pos) != 0xFF)
      break;
    const std::uint8_t marker = byte(pos + 1);
    if (marker == 0xFF) {  // fill byte before a marker
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9)
      break;
    const int length = byte(pos + 2) << 8 | byte(pos + 3);
    if (length < 2 || pos + 2 + length > jpeg.size())
      break;
    segments.push_back({marker, pos + 4, length - 2});
    pos += 2 + length;
  }
  return segments;
}

bool IsExifSegment(const QByteArray& jpeg, const TSegment& segment)
{
  return segment.marker == 0xE1 && segment.length >= 6 &&
         std::memcmp(jpeg.constData() + segment.payload, "Exif\0\0", 6) == 0;
}

bool IsAppOrComment(std::uint8_t marker)
{
  return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// ---------------------------------------------------------------- TurboJPEG

struct TTransformHandle {
  tjhandle handle = tjInitTransform();
  ~TTransformHandle()
  {
    if (handle)
      tjDestroy(handle);
  }
  TTransformHandle() = default;
  TTransformHandle(const TTransformHandle&) = delete;
  TTransformHandle& operator=(const TTransformHandle&) = delete;
};

struct TTurboBuffer {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ~TTurboBuffer() { tjFree(data); }
  TTurboBuffer() = default;
  TTurboBuffer(const TTurboBuffer&) = delete;
  TTurboBuffer& operator=(const TTurboBuffer&) = delete;
};

QString TurboText(tjhandle handle)
{
  return QString::fromLocal8Bit(tjGetErrorStr2(handle));
}

QByteArray RunTransform(const QByteArray& jpeg, int op, int options, const tjregion& region)
{
  // The decoder's own header parser first, so that data that is not a JPEG
  // fails with the library's numbered message.
  const TJpegHeader header = ReadJpegHeader(jpeg);
  if (!IsImageSizeAllowed(header.width, header.height))
    throw EImageSizeError(QStringLiteral("The JPEG image size %1 x %2 is too large")
                            .arg(header.width)
                            .arg(header.height)
                            .toStdString());
  TTransformHandle tj;
  if (!tj.handle)
    throw EJPEGError(-1, TurboText(nullptr));
  tjtransform transform{};
  transform.op = op;
  transform.options = options;
  transform.r = region;
  TTurboBuffer out;
  const int rc = tjTransform(tj.handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                             static_cast<unsigned long>(jpeg.size()), 1, &out.data, &out.size,
                             &transform, TJFLAG_LIMITSCANS);
  // A warning (damaged data the library got past) still leaves a result, as
  // decoding does.
  if (rc != 0 && !(tjGetErrorCode(tj.handle) == TJERR_WARNING && out.data && out.size > 0))
    throw EJPEGError(-1, TurboText(tj.handle));
  return QByteArray(reinterpret_cast<const char*>(out.data), qsizetype(out.size));
}

int TurboOperation(TJpegTransform operation)
{
  switch (operation) {
    case jt_FLIP_H: return TJXOP_HFLIP;
    case jt_FLIP_V: return TJXOP_VFLIP;
    case jt_TRANSPOSE: return TJXOP_TRANSPOSE;
    case jt_TRANSVERSE: return TJXOP_TRANSVERSE;
    case jt_ROT_90: return TJXOP_ROT90;
    case jt_ROT_180: return TJXOP_ROT180;
    case jt_ROT_270: return TJXOP_ROT270;
  }
  return TJXOP_NONE;
}

}  // namespace

bool ResetExifOrientation(std::span<std::uint8_t> tiff)
{
  if (tiff.size() < 12)
    return false;
  bool little;
  if (tiff[0] == 0x49 && tiff[1] == 0x49)
    little = true;
  else if (tiff[0] == 0x4D && tiff[1] == 0x4D)
    little = false;
  else
    return false;
  const std::uint16_t magic = little ? std::uint16_t(tiff[2] | tiff[3] << 8)
                                     : std::uint16_t(tiff[2] << 8 | tiff[3]);
  if (magic != 42)
    return false;
  const std::uint32_t ifd0 = little ? std::uint32_t(tiff[4] | tiff[5] << 8 | tiff[6] << 16) |
                                        std::uint32_t(tiff[7]) << 24
                                    : std::uint32_t(tiff[4]) << 24 |
                                        std::uint32_t(tiff[5] << 16 | tiff[6] << 8 | tiff[7]);
  TOrientationFixup fixup(tiff, little);
  fixup.Walk(ifd0, 0);
  return true;
}

bool IsExifFirstMarker(const QByteArray& jpeg)
{
  const std::vector<TSegment> segments = HeaderSegments(jpeg);
  for (const TSegment& segment : segments)
    if (IsAppOrComment(segment.marker))
      return IsExifSegment(jpeg, segment);
  return false;
}

QByteArray TransformJpegData(const QByteArray& jpeg, TJpegTransform operation, bool perfect)
{
  QByteArray out = RunTransform(jpeg, TurboOperation(operation),
                                perfect ? TJXOPT_PERFECT : TJXOPT_TRIM, tjregion{});
  // The library copies the EXIF block as it is: after a quarter turn its
  // orientation would make viewers turn the picture once more.
  if ((operation == jt_ROT_90 || operation == jt_ROT_270) && IsExifFirstMarker(jpeg)) {
    for (const TSegment& segment : HeaderSegments(out)) {
      if (IsExifSegment(out, segment)) {
        auto* data = reinterpret_cast<std::uint8_t*>(out.data()) + segment.payload + 6;
        ResetExifOrientation(std::span<std::uint8_t>(data, std::size_t(segment.length - 6)));
        break;
      }
    }
  }
  return out;
}

QByteArray CropJpegData(const QByteArray& jpeg, int x, int y, int width, int height,
                        bool perfect)
{
  const TJpegHeader header = ReadJpegHeader(jpeg);
  TTransformHandle tj;
  int w = 0, h = 0, subsamp = -1, colorspace = 0;
  if (!tj.handle ||
      tjDecompressHeader3(tj.handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                          static_cast<unsigned long>(jpeg.size()), &w, &h, &subsamp,
                          &colorspace) != 0)
    throw EJPEGError(-1, TurboText(tj.handle));
  if (subsamp < 0 || subsamp >= TJ_NUMSAMP)
    throw EJPEGError(-1, QStringLiteral("Could not determine subsampling type for JPEG image"));
  // The library refuses a region that does not start on the MCU grid.
  const int mcuW = tjMCUWidth[subsamp], mcuH = tjMCUHeight[subsamp];
  tjregion region{};
  region.x = std::clamp(x, 0, std::max(0, header.width - 1)) / mcuW * mcuW;
  region.y = std::clamp(y, 0, std::max(0, header.height - 1)) / mcuH * mcuH;
  region.w = std::clamp(width, 1, header.width - region.x);
  region.h = std::clamp(height, 1, header.height - region.y);
  return RunTransform(jpeg, TJXOP_NONE,
                      TJXOPT_CROP | (perfect ? TJXOPT_PERFECT : TJXOPT_TRIM), region);
}

int TransformJpegFile(const QString& sourceFile, const QString& targetFile,
                      TJpegTransform operation, bool verify,
                      const TGraphicProgressEvent& onProgress)
{
  // Cheap settings, in case anything decodes on the way.
  TJPEGImageEx picture;
  picture.SetPerformance(TJPEGPerformance::jpBestSpeed);
  picture.SetScale(TJPEGScale::jsEighth);
  picture.SetSmoothing(false);
  picture.SetPixelFormat(TJPEGPixelFormat::jf8Bit);
  picture.OnProgress = onProgress;

  TDateTime date = 0;
  const bool haveDate = GetFileDateTime(sourceFile, date);

  try {
    picture.LoadFromFile(sourceFile);
  } catch (const std::exception&) {
    return 1;
  }
  try {
    picture.Transform(operation, false);
  } catch (const std::exception&) {
    return 2;
  }
  {
    QFile target(targetFile);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 3;
    try {
      picture.SaveToStream(target);
    } catch (const std::exception&) {
      return 3;
    }
    if (!target.flush())
      return 3;
    target.close();
    if (target.error() != QFileDevice::NoError)
      return 3;
  }
  if (haveDate && !SetFileDateTime(targetFile, date))
    return 3;
  if (verify) {
    // Read back and decoded, cheaply, so that damaged scan data shows too.
    try {
      TJPEGImage check;
      check.SetPerformance(TJPEGPerformance::jpBestSpeed);
      check.SetScale(TJPEGScale::jsEighth);
      check.SetSmoothing(false);
      check.LoadFromFile(targetFile);
      if (check.Image().isNull())
        return 2;
    } catch (const std::exception&) {
      return 2;
    }
  }
  return 0;
}
