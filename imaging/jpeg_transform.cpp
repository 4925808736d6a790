#include "imaging/jpeg_transform.h"

#include "core/files/file_helpers.h"
#include "core/files/posix_io.h"
#include "imaging/jpeg/jpeg_image.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <turbojpeg.h>

namespace {

// ---------------------------------------------------------------- EXIF fix-up

class TOrientationFixup {
public:
  TOrientationFixup(std::span<std::uint8_t> tiff, bool little, bool swapPairs,
                    std::optional<std::pair<std::uint16_t, std::uint16_t>> pixelSize)
      : FData(tiff), FLittle(little), FSwapPairs(swapPairs), FPixelSize(pixelSize)
  {
  }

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
  // A one-value SHORT or LONG field gets `value` in its own type.
  void PutCount(std::size_t entry, std::uint16_t value)
  {
    const std::uint16_t type = U16(entry + 2);
    if (U32(entry + 4) != 1 || (type != 3 && type != 4))
      return;
    if (type == 3) {
      PutU16(entry + 8, value);
    } else {
      PutU16(entry + (FLittle ? 8 : 10), value);
      PutU16(entry + (FLittle ? 10 : 8), 0);
    }
  }

  std::span<std::uint8_t> FData;
  bool FLittle;
  bool FSwapPairs;
  // The transformed picture's width and height, for the EXIF pixel size.
  std::optional<std::pair<std::uint16_t, std::uint16_t>> FPixelSize;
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
  // The one pair member met last (tag 0: none) and its entry.
  std::uint16_t rememberedTag = 0;
  std::size_t rememberedEntry = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t(offset) + 2 + std::size_t(i) * 12;
    if (entry > size - 12)
      break;
    const std::uint16_t tag = U16(entry);
    if (tag == 0x0112) {
      // Already upright: the block stays byte for byte.
      if (U16(entry + 2) == 3 && U16(entry + 8) == 1)
        continue;
      // A 16-bit 1 in the first half of the field: a 32-bit 1 would read as
      // 0 for a 16-bit value in a big-endian file.
      PutU16(entry + 2, 3);
      PutU16(entry + 8, 1);
      PutU16(entry + 10, 0);
    } else if (const std::uint16_t partner = FSwapPairs ? PartnerOf(tag) : 0) {
      if (rememberedTag == partner) {
        // Type, count and value: the ten bytes after the tag.
        std::swap_ranges(FData.begin() + std::ptrdiff_t(rememberedEntry + 2),
                         FData.begin() + std::ptrdiff_t(rememberedEntry + 12),
                         FData.begin() + std::ptrdiff_t(entry + 2));
        rememberedTag = 0;
      } else {
        rememberedTag = tag;
        rememberedEntry = entry;
      }
    } else if (tag == 0x8769 || tag == 0xA005) {
      Walk(U32(entry + 8), depth + 1);
    } else if ((tag == 0xA002 || tag == 0xA003) && FPixelSize) {
      PutCount(entry, tag == 0xA002 ? FPixelSize->first : FPixelSize->second);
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
std::vector<TSegment> HeaderSegments(std::span<const std::uint8_t> jpeg)
{
  std::vector<TSegment> segments;
  const auto size = qsizetype(jpeg.size());
  if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
    return segments;
  qsizetype pos = 2;
  while (pos + 4 <= size) {
    if (jpeg[std::size_t(pos)] != 0xFF)
      break;
    const std::uint8_t marker = jpeg[std::size_t(pos + 1)];
    if (marker == 0xFF) {  // fill byte before a marker
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9)
      break;
    const int length = jpeg[std::size_t(pos + 2)] << 8 | jpeg[std::size_t(pos + 3)];
    if (length < 2 || pos + 2 + length > size)
      break;
    segments.push_back({marker, pos + 4, length - 2});
    pos += 2 + length;
  }
  return segments;
}

std::span<const std::uint8_t> Bytes(const QByteArray& data)
{
  return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

bool IsExifSegment(std::span<const std::uint8_t> jpeg, const TSegment& segment)
{
  return segment.marker == 0xE1 && segment.length >= 6 &&
         std::memcmp(jpeg.data() + segment.payload, "Exif\0\0", 6) == 0;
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

// A warning (damaged data the library got past) still leaves a result, as
// decoding does.
bool TurboSucceeded(tjhandle handle, int rc, unsigned long size)
{
  return rc == 0 || (tjGetErrorCode(handle) == TJERR_WARNING && size > 0);
}

// The library writes the result straight into an array of ours, sized to
// its own worst case for the picture, so that nothing is grown, copied or
// zero-filled on the way. Pages of the array that are never written are
// never touched, and the unused rest goes back when the array is cut.
// Null when the layout has no worst case the library can name.
constexpr unsigned long kMaxDirectBytes = 1ul << 29;

std::optional<QByteArray> TransformIntoArray(tjhandle handle, const QByteArray& jpeg,
                                             tjtransform& transform)
{
  int w = 0, h = 0, subsamp = -1, colorspace = 0;
  if (tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                          static_cast<unsigned long>(jpeg.size()), &w, &h, &subsamp,
                          &colorspace) != 0 ||
      subsamp < 0 || subsamp >= TJ_NUMSAMP)
    return std::nullopt;
  // The library sizes the buffer itself from the picture's side lengths in
  // one order or the other; the array holds either.
  const unsigned long bound = std::max(tjBufSize(w, h, subsamp), tjBufSize(h, w, subsamp));
  if (bound == static_cast<unsigned long>(-1) || bound > kMaxDirectBytes)
    return std::nullopt;
  QByteArray out;
  try {
    out = QByteArray(qsizetype(bound), Qt::Uninitialized);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  auto* data = reinterpret_cast<unsigned char*>(out.data());
  unsigned long size = bound;
  const int rc = tjTransform(handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                             static_cast<unsigned long>(jpeg.size()), 1, &data, &size, &transform,
                             TJFLAG_LIMITSCANS | TJFLAG_NOREALLOC);
  if (!TurboSucceeded(handle, rc, size) || data != reinterpret_cast<unsigned char*>(out.data()) ||
      size > bound)
    return std::nullopt;  // markers too large for the worst case: the library's own buffer
  out.truncate(qsizetype(size));
  out.squeeze();
  return out;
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
  if (std::optional<QByteArray> out = TransformIntoArray(tj.handle, jpeg, transform))
    return std::move(*out);
  TTurboBuffer out;
  const int rc = tjTransform(tj.handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                             static_cast<unsigned long>(jpeg.size()), 1, &out.data, &out.size,
                             &transform, TJFLAG_LIMITSCANS);
  if (!TurboSucceeded(tj.handle, rc, out.data ? out.size : 0))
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

// The whole file, read once into an array of its size (nothing filled
// first); a file that shrinks meanwhile is cut, one that grows is read on.
constexpr qint64 kMaxJpegFileBytes = qint64(1) << 30;

bool ReadWholeFile(const QString& path, QByteArray& bytes, QString* error)
{
  const posixio::TUniqueFd fd(posixio::OpenRegularFile(path, O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd.IsValid() || ::fstat(fd.Get(), &st) != 0) {
    *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, posixio::ErrnoText(errno));
    return false;
  }
  if (st.st_size > kMaxJpegFileBytes) {
    *error = QStringLiteral("\"%1\" is too large for a JPEG file").arg(path);
    return false;
  }
  bytes = QByteArray(qsizetype(st.st_size) + 1, Qt::Uninitialized);
  qsizetype filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > kMaxJpegFileBytes) {
        *error = QStringLiteral("\"%1\" is too large for a JPEG file").arg(path);
        return false;
      }
      bytes.resize(bytes.size() * 2);
    }
    const ssize_t n = ::read(fd.Get(), bytes.data() + filled, std::size_t(bytes.size() - filled));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, posixio::ErrnoText(errno));
      return false;
    }
    if (n == 0)
      break;
    filled += n;
  }
  bytes.truncate(filled);
  return true;
}


bool ResetOrientation(std::span<std::uint8_t> tiff, bool swapPairs,
                      std::optional<std::pair<std::uint16_t, std::uint16_t>> pixelSize)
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
  TOrientationFixup fixup(tiff, little, swapPairs, pixelSize);
  fixup.Walk(ifd0, 0);
  return true;
}

// The picture size of a frame header (SOFn) among the leading segments.
std::optional<std::pair<std::uint16_t, std::uint16_t>> FrameSize(
  std::span<const std::uint8_t> jpeg, const std::vector<TSegment>& segments)
{
  for (const TSegment& segment : segments) {
    const std::uint8_t m = segment.marker;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC && segment.length >= 5) {
      const std::uint8_t* p = jpeg.data() + segment.payload;
      return std::make_pair(std::uint16_t(p[3] << 8 | p[4]), std::uint16_t(p[1] << 8 | p[2]));
    }
  }
  return std::nullopt;
}

}  // namespace

bool ResetExifOrientation(std::span<std::uint8_t> tiff, bool swapPairs)
{
  return ResetOrientation(tiff, swapPairs, std::nullopt);
}

bool SwapsSides(TJpegTransform operation)
{
  return operation == jt_TRANSPOSE || operation == jt_TRANSVERSE || operation == jt_ROT_90 ||
         operation == jt_ROT_270;
}

namespace {

bool FixupExifAfterChange(std::span<std::uint8_t> jpeg, bool sidesSwapped, int sourceWidth,
                          int sourceHeight)
{
  // The first EXIF block is the one readers take, wherever it stands among
  // the leading markers (a JFIF or XMP block often comes first). The library
  // states a changed pixel size in a block that comes first; one further
  // back gets it here, by the same rule.
  const std::vector<TSegment> segments = HeaderSegments(jpeg);
  auto size = FrameSize(jpeg, segments);
  if (size && size->first == sourceWidth && size->second == sourceHeight)
    size.reset();
  for (const TSegment& segment : segments) {
    if (IsExifSegment(jpeg, segment))
      return ResetOrientation(
        jpeg.subspan(std::size_t(segment.payload) + 6, std::size_t(segment.length - 6)),
        sidesSwapped, size);
  }
  return false;
}

}  // namespace

bool FixupTransformedExif(std::span<std::uint8_t> jpeg, TJpegTransform operation,
                          int sourceWidth, int sourceHeight)
{
  return FixupExifAfterChange(jpeg, SwapsSides(operation), sourceWidth, sourceHeight);
}

QByteArray JpegExifBlock(const QByteArray& jpeg)
{
  const std::span<const std::uint8_t> bytes = Bytes(jpeg);
  for (const TSegment& segment : HeaderSegments(bytes))
    if (IsExifSegment(bytes, segment))
      return jpeg.mid(segment.payload, segment.length);
  return {};
}

QByteArray ReadJpegExifBlock(const QString& fileName)
{
  QByteArray bytes;
  QString error;
  if (!ReadWholeFile(fileName, bytes, &error))
    return {};
  return JpegExifBlock(bytes);
}

QByteArray CarryExifBlock(const QByteArray& jpeg, const QByteArray& exif, bool sidesSwapped,
                          int sourceWidth, int sourceHeight)
{
  // A block's length field counts itself and holds 16 bits.
  constexpr qsizetype kMaxPayload = 0xFFFF - 2;
  if (exif.size() < 6 + 12 || exif.size() > kMaxPayload || !exif.startsWith(QByteArray("Exif\0\0", 6)))
    return jpeg;
  const std::span<const std::uint8_t> bytes = Bytes(jpeg);
  const std::vector<TSegment> segments = HeaderSegments(bytes);
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
    return jpeg;
  // After the encoder's JFIF block, where readers look for it.
  qsizetype at = 2;
  if (!segments.empty() && segments.front().marker == 0xE0)
    at = segments.front().payload + segments.front().length;
  const qsizetype length = exif.size() + 2;
  QByteArray block;
  block.reserve(length + 2);
  block.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
  block.append(exif);
  QByteArray out = jpeg;
  out.insert(at, block);
  FixupExifAfterChange(
    std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), std::size_t(out.size())),
    sidesSwapped, sourceWidth, sourceHeight);
  return out;
}

QByteArray TransformJpegData(const QByteArray& jpeg, TJpegTransform operation, bool perfect)
{
  QByteArray out = RunTransform(jpeg, TurboOperation(operation),
                                perfect ? TJXOPT_PERFECT : TJXOPT_TRIM, tjregion{});
  // The library copies the EXIF block as it is: its orientation would make
  // viewers turn the upright picture once more.
  const std::span<const std::uint8_t> source = Bytes(jpeg);
  const auto size = FrameSize(source, HeaderSegments(source)).value_or(std::make_pair(0, 0));
  FixupTransformedExif(
    std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), std::size_t(out.size())),
    operation, size.first, size.second);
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
    QFile written(targetFile);
    if (!written.open(QIODevice::ReadOnly) || !VerifyTransformedJpeg(written.readAll()))
      return 2;
  }
  return 0;
}

bool VerifyTransformedJpeg(const QByteArray& jpeg)
{
  try {
    TJPEGImage check;
    check.SetPerformance(TJPEGPerformance::jpBestSpeed);
    check.SetScale(TJPEGScale::jsEighth);
    check.SetSmoothing(false);
    check.LoadFromBytes(jpeg);
    return !check.Image().isNull();
  } catch (const std::exception&) {
    return false;
  }
}

TJpegSibling TransformJpegToSibling(const QString& file, TJpegTransform operation)
{
  TJpegSibling result;
  // Resolved once: the bytes are read from, and the new file made beside,
  // the file a link leads to; the link itself stays.
  const QString real = ResolveLinkedFile(file, &result.Error);
  QByteArray source;
  if (real.isEmpty() || !ReadWholeFile(real, source, &result.Error))
    return result;
  try {
    (void)ReadJpegHeader(source);
  } catch (const std::exception& error) {
    result.Error = QString::fromLocal8Bit(error.what());
    return result;
  }
  result.Result = 2;
  try {
    result.Data = TransformJpegData(source, operation, false);
  } catch (const std::exception& error) {
    result.Error = QString::fromLocal8Bit(error.what());
    return result;
  }
  source = QByteArray();
  if (!VerifyTransformedJpeg(result.Data)) {
    result.Error = QStringLiteral("The transformed JPEG of \"%1\" does not read back").arg(file);
    return result;
  }
  result.Result = 3;
  // `real` has no link left to follow.
  result.Sibling = TSiblingFile::Create(real, false, &result.Error);
  if (!result.Sibling.IsOpen() || !result.Sibling.Write(result.Data, &result.Error)) {
    result.Sibling.Drop();
    return result;
  }
  result.Result = 0;
  result.Error.clear();
  return result;
}
