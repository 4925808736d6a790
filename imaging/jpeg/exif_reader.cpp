#include "imaging/jpeg/exif_reader.h"

#include "core/files/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>
#include <utility>

namespace {

struct TTagName {
  std::uint16_t tag;
  const char* name;
};

// IFD0, IFD1 and the EXIF directory share one list of names.
constexpr std::array<TTagName, 86> kMainTags{{
    {0x0100, "ImageWidth"},
    {0x0101, "ImageLength"},
    {0x0102, "BitsPerSample"},
    {0x0103, "Compression"},
    {0x0106, "PhotometricInterpretation"},
    {0x010E, "ImageDescription"},
    {0x010F, "Make"},
    {0x0110, "Model"},
    {0x0111, "StripOffsets"},
    {0x0112, "Orientation"},
    {0x0115, "SamplesPerPixel"},
    {0x0116, "RowsPerStrip"},
    {0x0117, "StripByteCounts"},
    {0x011A, "XResolution"},
    {0x011B, "YResolution"},
    {0x011C, "PlanarConfiguration"},
    {0x0128, "ResolutionUnit"},
    {0x012D, "TransferFunction"},
    {0x0131, "Software"},
    {0x0132, "DateTime"},
    {0x013B, "Artist"},
    {0x013E, "WhitePoint"},
    {0x013F, "PrimaryChromaticities"},
    {0x0201, "JPEGInterchangeFormat"},
    {0x0202, "JPEGInterchangeFormatLength"},
    {0x0211, "YCbCrCoefficients"},
    {0x0212, "YCbCrSubSampling"},
    {0x0213, "YCbCrPositioning"},
    {0x0214, "ReferenceBlackWhite"},
    {0x8298, "Copyright"},
    {0x829A, "ExposureTime"},
    {0x829D, "FNumber"},
    {0x8769, "Exif"},
    {0x8822, "ExposureProgram"},
    {0x8824, "SpectralSensitivity"},
    {0x8825, "GPS"},
    {0x8827, "ISOSpeedRatings"},
    {0x8828, "OECF"},
    {0x9000, "ExifVersion"},
    {0x9003, "DateTimeOriginal"},
    {0x9004, "DateTimeDigitized"},
    {0x9101, "ComponentsConfiguration"},
    {0x9102, "CompressedBitsPerPixel"},
    {0x9201, "ShutterSpeedValue"},
    {0x9202, "ApertureValue"},
    {0x9203, "BrightnessValue"},
    {0x9204, "ExposureBiasValue"},
    {0x9205, "MaxApertureValue"},
    {0x9206, "SubjectDistance"},
    {0x9207, "MeteringMode"},
    {0x9208, "LightSource"},
    {0x9209, "Flash"},
    {0x920A, "FocalLength"},
    {0x927C, "MakerNote"},
    {0x9286, "UserComment"},
    {0x9290, "SubSecTime"},
    {0x9291, "SubSecTimeOriginal"},
    {0x9292, "SubSecTimeDigitized"},
    {0xA000, "FlashPixVersion"},
    {0xA001, "ColorSpace"},
    {0xA002, "PixelXDimension"},
    {0xA003, "PixelYDimension"},
    {0xA005, "Interoperability"},
    {0xA20B, "FlashEnergy"},
    {0xA20C, "SpatialFrequencyResponse"},
    {0xA20E, "FocalPlaneXResolution"},
    {0xA20F, "FocalPlaneYResolution"},
    {0xA210, "FocalPlaneResolutionUnit"},
    {0xA214, "SubjectLocation"},
    {0xA215, "ExposureIndex"},
    {0xA217, "SensingMethod"},
    {0xA300, "FileSource"},
    {0xA301, "SceneType"},
    {0xA302, "CFAPattern"},
    {0xA401, "CustomRendered"},
    {0xA402, "ExposureMode"},
    {0xA403, "WhiteBalance"},
    {0xA404, "DigitalZoomRatio"},
    {0xA405, "FocalLengthIn35mmFilm"},
    {0xA406, "SceneCaptureType"},
    {0xA407, "GainControl"},
    {0xA408, "Contrast"},
    {0xA409, "Saturation"},
    {0xA40A, "Sharpness"},
    {0xA40B, "DeviceSettingDescription"},
    {0xA40C, "SubjectDistanceRange"},
}};

constexpr bool TagsAscending()
{
  for (std::size_t i = 1; i < kMainTags.size(); ++i)
    if (kMainTags[i - 1].tag >= kMainTags[i].tag)
      return false;
  return true;
}
static_assert(TagsAscending(), "the tag list is searched by halving");

// GPS tags run from 0 without gaps.
constexpr std::array<const char*, 27> kGpsTags{
  "GPSVersionID",        "GPSLatitudeRef",     "GPSLatitude",          "GPSLongitudeRef",
  "GPSLongitude",        "GPSAltitudeRef",     "GPSAltitude",          "GPSTimeStamp",
  "GPSSatellites",       "GPSStatus",          "GPSMeasureMode",       "GPSDOP",
  "GPSSpeedRef",         "GPSSpeed",           "GPSTrackRef",          "GPSTrack",
  "GPSImgDirectionRef",  "GPSImgDirection",    "GPSMapDatum",          "GPSDestLatitudeRef",
  "GPSDestLatitude",     "GPSDestLongitudeRef", "GPSDestLongitude",    "GPSDestBearingRef",
  "GPSDestBearing",      "GPSDestDistanceRef", "GPSDestDistance"};

constexpr std::array<TTagName, 5> kInteropTags{{{0x0001, "InteroperabilityIndex"},
                                                {0x0002, "InteroperabilityVersion"},
                                                {0x1000, "RelatedImageFileFormat"},
                                                {0x1001, "RelatedImageWidth"},
                                                {0x1002, "RelatedImageLength"}}};

constexpr std::uint16_t kTagExifPointer = 0x8769;
constexpr std::uint16_t kTagGpsPointer = 0x8825;
constexpr std::uint16_t kTagInteropPointer = 0xA005;

// Everything an EXIF block addresses lies within 64 KB of its TIFF header,
// since a JPEG segment cannot be longer.
constexpr std::int64_t kExifBlockSpan = 65535;

// Each entry of a directory and each value stored outside its entry take
// bytes of their own in the block: twice its span covers what a real block
// holds, also with a value that two tags share. Directories that point into
// each other, or entries that all name one long value, would read the same
// bytes over and over, with lines of text for each reading.
constexpr std::int64_t kEntrySize = 12;
constexpr std::int64_t kMostBytesRead = 2 * kExifBlockSpan;

// Real files nest three deep (IFD0, EXIF, interoperability); the GPS and EXIF
// pointers may name each other, so hostile files are cut off here.
constexpr int kMaxDirectoryDepth = 8;

// A tag's name: a known one as it stands in the lists, an unknown one
// ("Tag XXXX") written into room, so that no name costs an allocation.
QLatin1StringView TagNameText(int kind, std::uint16_t tag, std::array<char, 8>& room)
{
  const char* name = nullptr;
  if (kind == 0 || kind == 1) {
    const auto it = std::lower_bound(kMainTags.begin(), kMainTags.end(), tag,
                                     [](const TTagName& entry, std::uint16_t t) { return entry.tag < t; });
    if (it != kMainTags.end() && it->tag == tag)
      name = it->name;
  } else if (kind == 2) {
    if (tag < kGpsTags.size())
      name = kGpsTags[tag];
  } else if (kind == 3) {
    for (const TTagName& entry : kInteropTags)
      if (entry.tag == tag)
        name = entry.name;
  }
  if (name)
    return QLatin1StringView(name);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  room = {'T', 'a', 'g', ' ', kDigits[tag >> 12], kDigits[tag >> 8 & 15], kDigits[tag >> 4 & 15],
          kDigits[tag & 15]};
  return QLatin1StringView(room.data(), qsizetype(room.size()));
}

}  // namespace

// ---------------------------------------------------------------- sources

namespace {

// A file by its descriptor: each read is one pread(2), no seek.
class TDescriptorSource : public TExifSource {
public:
  TDescriptorSource(int fd, std::int64_t size) : FFd(fd), FSize(size) {}
  std::int64_t Size() const override { return FSize; }
  std::int64_t ReadAt(std::int64_t pos, std::uint8_t* out, std::int64_t count) override
  {
    std::int64_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(FFd, out + done, static_cast<std::size_t>(count - done),
                                static_cast<off_t>(pos + done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      done += n;
    }
    return done;
  }

private:
  int FFd;
  std::int64_t FSize;
};

class TDeviceSource : public TExifSource {
public:
  explicit TDeviceSource(QIODevice& device) : FDevice(device) {}
  std::int64_t Size() const override { return FDevice.size(); }
  std::int64_t ReadAt(std::int64_t pos, std::uint8_t* out, std::int64_t count) override
  {
    if (!FDevice.seek(pos))
      return 0;
    return std::max<qint64>(0, FDevice.read(reinterpret_cast<char*>(out), count));
  }

private:
  QIODevice& FDevice;
};

class TMemorySource : public TExifSource {
public:
  explicit TMemorySource(QByteArrayView bytes) : FBytes(bytes) {}
  std::int64_t Size() const override { return FBytes.size(); }
  std::int64_t ReadAt(std::int64_t pos, std::uint8_t* out, std::int64_t count) override
  {
    if (pos < 0 || pos >= FBytes.size())
      return 0;
    const std::int64_t n = std::min<std::int64_t>(count, FBytes.size() - pos);
    std::memcpy(out, FBytes.data() + pos, static_cast<std::size_t>(n));
    return n;
  }
  const std::uint8_t* Memory() const override
  {
    return reinterpret_cast<const std::uint8_t*>(FBytes.data());
  }

private:
  QByteArrayView FBytes;
};

}  // namespace

// ---------------------------------------------------------------- TmdFileStream

TmdFileStream::TmdFileStream(QIODevice& device, QString name)
    : FName(std::move(name)), FOwnedSource(std::make_unique<TDeviceSource>(device)),
      FSource(*FOwnedSource)
{
  if (!device.isOpen() || !device.isReadable() || device.isSequential())
    throw EExifError(QStringLiteral("Cannot read \"%1\"").arg(FName).toStdString());
  FSize = FSource.Size();
  FEof = !Fill(FBlock, 0, kPage);
}

TmdFileStream::TmdFileStream(TExifSource& source, QString name)
    : FName(std::move(name)), FSource(source)
{
  FSize = FSource.Size();
  if (const std::uint8_t* memory = FSource.Memory()) {
    // Everything is at hand: one window over all of it.
    FBlock.Bytes = memory;
    FBlock.Used = std::max<std::int64_t>(FSize, 0);
    FEof = FBlock.Used == 0;
  } else {
    FEof = !Fill(FBlock, 0, kPage);
  }
}

TmdFileStream::~TmdFileStream() = default;

std::uint8_t* TmdFileStream::TWindow::RoomFor(std::int64_t size)
{
  if (size <= kPage)
    return Page.data();
  // Only bytes a read has put there are ever looked at: the room is not
  // cleared.
  if (RoomSize < size) {
    Room = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
    RoomSize = size;
  }
  return Room.get();
}

bool TmdFileStream::Fill(TWindow& window, std::int64_t pos, std::int64_t want)
{
  window.Start = pos;
  window.Used = 0;
  // Checked first: QBuffer warns on a seek past its end.
  if (pos < 0 || pos >= FSize)
    return false;
  const std::int64_t count = std::min(std::max(want, kPage), FSize - pos);
  std::uint8_t* room = window.RoomFor(count);
  window.Bytes = room;
  const std::int64_t got = FSource.ReadAt(pos, room, count);
  if (got <= 0)
    return false;
  window.Used = got;
  return true;
}

bool TmdFileStream::Available(std::int64_t want)
{
  if (!FAt->Holds(FPos)) {
    TWindow* other = FAt == &FBlock ? &FSpare : &FBlock;
    if (other->Holds(FPos)) {
      FAt = other;
    } else if (FSource.Memory() || !Fill(FSpare, FPos, want)) {
      FEof = true;
      return false;
    } else {
      FAt = &FSpare;
    }
  }
  FEof = false;
  return true;
}

void TmdFileStream::Keep(std::int64_t start, std::int64_t end)
{
  start = std::max<std::int64_t>(start, 0);
  end = std::min(end, FSize);
  if (start >= end || FSource.Memory())
    return;
  FAt = &FBlock;
  if (FBlock.Holds(start) && FBlock.Holds(end - 1))
    return;
  // What a window already holds from the start on is taken over; only the
  // rest is read. A longer block gets a room of its own, so that the bytes
  // taken over are never overwritten while they are copied; within the
  // page they are moved.
  const std::int64_t size = end - start;
  const TWindow* from = FBlock.Holds(start) ? &FBlock : FSpare.Holds(start) ? &FSpare : nullptr;
  const std::int64_t have = from ? std::min(from->End(), end) - start : 0;
  std::unique_ptr<std::uint8_t[]> own;
  std::uint8_t* room = FBlock.Page.data();
  if (size > kPage) {
    own = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
    room = own.get();
  }
  if (have > 0)
    std::memmove(room, from->Bytes + (start - from->Start), static_cast<std::size_t>(have));
  const std::int64_t got = have < size ? FSource.ReadAt(start + have, room + have, size - have) : 0;
  FBlock.Start = start;
  FBlock.Used = have + std::max<std::int64_t>(got, 0);
  FBlock.Bytes = room;
  if (own) {
    FBlock.Room = std::move(own);
    FBlock.RoomSize = size;
  }
}

std::uint8_t TmdFileStream::GetByte()
{
  CheckRead(FPos);
  if (!Available())
    throw EExifError("Out of bounds");
  const std::uint8_t byte = FAt->Bytes[FPos - FAt->Start];
  ++FPos;
  return byte;
}

const std::uint8_t* TmdFileStream::AtHand(int count) const
{
  const std::int64_t last = FPos + count - 1;
  if (last > FLimit || !FAt->Holds(FPos) || !FAt->Holds(last))
    return nullptr;
  return FAt->Bytes + (FPos - FAt->Start);
}

std::uint16_t TmdFileStream::GetWord()
{
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  if (const std::uint8_t* at = AtHand(2)) {
    // As two reads of a byte that the window serves.
    FEof = false;
    FPos += 2;
    first = at[0];
    second = at[1];
  } else {
    first = GetByte();
    second = GetByte();
  }
  return FEndian == TEndian::Big ? std::uint16_t(first << 8 | second)
                                 : std::uint16_t(second << 8 | first);
}

std::uint32_t TmdFileStream::GetInt()
{
  if (const std::uint8_t* at = AtHand(4)) {
    FEof = false;
    FPos += 4;
    const std::uint32_t a = at[0], b = at[1], c = at[2], d = at[3];
    return FEndian == TEndian::Big ? a << 24 | b << 16 | c << 8 | d : d << 24 | c << 16 | b << 8 | a;
  }
  const std::uint32_t first = GetWord();
  const std::uint32_t second = GetWord();
  return FEndian == TEndian::Big ? first << 16 | second : second << 16 | first;
}

template<class Take>
int TmdFileStream::ReadEach(int count, Take take)
{
  int done = 0;
  while (done < count) {
    CheckRead(FPos);
    if (!Available())
      break;
    take(FAt->Bytes[FPos - FAt->Start]);
    ++FPos;
    ++done;
  }
  return done;
}

int TmdFileStream::Read(QString& buffer, int count)
{
  buffer.clear();
  return ReadEach(count, [&buffer](std::uint8_t byte) { buffer.append(QChar(byte)); });
}

std::vector<std::uint8_t> TmdFileStream::ReadBytes(std::uint64_t count)
{
  std::vector<std::uint8_t> bytes;
  ReadBytes(count, bytes);
  return bytes;
}

void TmdFileStream::ReadBytes(std::uint64_t count, std::vector<std::uint8_t>& bytes)
{
  bytes.clear();
  if (count == 0)
    return;
  CheckRead(FPos);
  // Both ends are checked before anything is allocated, so that a hostile
  // count costs nothing; such a run fails as its first byte past the end
  // would.
  if (FPos < 0 || FPos > FSize || std::uint64_t(FSize - FPos) < count)
    throw EExifError("Out of bounds");
  CheckRead(FPos + std::int64_t(count) - 1);
  bytes.resize(static_cast<std::size_t>(count));
  std::uint8_t* out = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    if (!Available(std::int64_t(left)))
      throw EExifError("Out of bounds");
    const auto at = static_cast<std::size_t>(FPos - FAt->Start);
    const std::size_t n = std::min(left, static_cast<std::size_t>(FAt->Used) - at);
    std::memcpy(out, FAt->Bytes + at, n);
    out += n;
    FPos += std::int64_t(n);
    left -= n;
  }
}

void TmdFileStream::Seek(std::int64_t pos)
{
  FPos = pos;
}

bool TmdFileStream::SeekByte(std::uint8_t byte)
{
  for (;;) {
    CheckRead(FPos);
    if (!Available())
      return false;
    const std::uint8_t* begin = FAt->Bytes + (FPos - FAt->Start);
    const std::uint8_t* end = FAt->Bytes + FAt->Used;
    const std::uint8_t* hit = std::find(begin, end, byte);
    FPos += hit - begin;
    if (hit != end)
      return true;
  }
}

// ---------------------------------------------------------------- TmdExifStream

void TmdExifStream::SetExifOffset(std::uint32_t offset)
{
  FExifOffset = offset;
  // Applied to every read, not only to seeks, so that a huge count cannot
  // walk on through the rest of a large file.
  SetReadLimit(offset != 0 ? std::int64_t(offset) + kExifBlockSpan : INT64_MAX,
               "Exif section out of bounds");
}

void TmdExifStream::Seek(std::int64_t pos)
{
  CheckRead(pos);
  TmdFileStream::Seek(pos);
}

void TmdExifStream::Spend(std::int64_t bytes)
{
  FBytesRead += bytes;
  if (FBytesRead > kMostBytesRead)
    throw EExifError("Exif section out of bounds");
}

bool TmdExifStream::ReadIFD(std::uint32_t offset, int kind, QStringList& lines)
{
  return ReadIFDAt(offset, kind, lines, 0);
}

bool TmdExifStream::ReadIFDAt(std::uint32_t offset, int kind, QStringList& lines, int depth)
{
  if (depth > kMaxDirectoryDepth)
    return false;
  // The chain IFD0 -> IFD1 -> ... is followed in this loop rather than by
  // recursion, so a long hostile chain costs no stack.
  for (;;) {
    if (!FVisited.insert(offset).second)
      return false;
    try {
      Seek(std::int64_t(FExifOffset) + offset);
      if (Eof())
        return true;
      if (!ReadEntries(kind, lines, depth))
        return false;
      const std::uint32_t next = GetInt();
      if (next > kExifBlockSpan)
        return false;
      if (next == 0)
        return true;
      offset = next;
    } catch (const EExifError&) {
      return false;
    }
  }
}

bool TmdExifStream::ReadEntries(int kind, QStringList& lines, int depth)
{
  const std::uint16_t entries = GetWord();
  for (std::uint32_t i = 0; i < entries; ++i) {
    Spend(kEntrySize);
    const std::int64_t entryPos = Position();
    const std::uint16_t tag = GetWord();
    const std::uint16_t type = GetWord();
    const std::uint32_t count = GetInt();
    const std::uint32_t value = GetInt();
    bool known = true;
    std::array<char, 8> room;
    const QLatin1StringView name = TagNameText(kind, tag, room);
    QString line = ReadLine(name, type, count, value, entryPos, known);
    if (!known)
      return false;

    int subKind = -1;
    if (tag == kTagExifPointer)
      subKind = 1;
    else if (tag == kTagGpsPointer)
      subKind = 2;
    else if (tag == kTagInteropPointer)
      subKind = 3;

    if (subKind < 0) {
      lines.append(std::move(line));
    } else if (subKind != kind) {
      if (!ReadIFDAt(value, subKind, lines, depth + 1))
        lines.append(QString(name) + QLatin1String("=[ ERROR ]"));
    }
    Seek(entryPos + kEntrySize);
  }
  return true;
}

namespace {

// The longest text of one element of each numeric type ("-2147483648").
constexpr std::size_t kLongestNumber = 11;

template<class T>
void AppendNumber(std::string& text, T number)
{
  char digits[kLongestNumber];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

struct TRawValues {
  const std::vector<std::uint8_t>& bytes;
  TEndian endian;

  [[nodiscard]] std::uint16_t Word(std::size_t i) const
  {
    const std::uint16_t a = bytes[2 * i];
    const std::uint16_t b = bytes[2 * i + 1];
    return endian == TEndian::Big ? std::uint16_t(a << 8 | b) : std::uint16_t(b << 8 | a);
  }
  [[nodiscard]] std::uint32_t Int(std::size_t i) const
  {
    const std::uint32_t a = bytes[4 * i];
    const std::uint32_t b = bytes[4 * i + 1];
    const std::uint32_t c = bytes[4 * i + 2];
    const std::uint32_t d = bytes[4 * i + 3];
    return endian == TEndian::Big ? a << 24 | b << 16 | c << 8 | d : d << 24 | c << 16 | b << 8 | a;
  }
};

template <class Element>
void AppendNumberList(std::string& text, std::size_t count, Element element)
{
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0)
      text += ',';
    AppendNumber(text, element(i));
  }
}

template <class Element>
void AppendFractionList(std::string& text, std::size_t count, Element element)
{
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0)
      text += ',';
    const auto [numerator, denominator] = element(i);
    AppendNumber(text, numerator);
    text += '/';
    AppendNumber(text, denominator);
  }
}

// "name=" and a value of `length` characters that `write` puts from the
// pointer it is given on: the line is made once, at its size (a maker note
// of a few kilobytes makes a line of a hundred).
template <class Write>
QString MakeLine(QLatin1StringView name, std::size_t length, Write write)
{
  QString line(name.size() + 1 + qsizetype(length), Qt::Uninitialized);
  QChar* out = line.data();
  for (const char c : name)
    *out++ = QLatin1Char(c);
  *out++ = QLatin1Char('=');
  write(out);
  return line;
}

// A value of characters 0..255.
QString TextLine(QLatin1StringView name, const std::string& text)
{
  return MakeLine(name, text.size(), [&text](QChar* out) {
    for (const char c : text)
      *out++ = QLatin1Char(c);
  });
}

// Undefined bytes: upper-case hexadecimal pairs parted by spaces.
QString HexLine(QLatin1StringView name, const std::vector<std::uint8_t>& bytes)
{
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return MakeLine(name, bytes.empty() ? 0 : bytes.size() * 3 - 1, [&bytes](QChar* out) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i > 0)
        *out++ = QLatin1Char(' ');
      *out++ = QLatin1Char(kDigits[bytes[i] >> 4]);
      *out++ = QLatin1Char(kDigits[bytes[i] & 15]);
    }
  });
}

}  // namespace

const std::vector<std::uint8_t>& TmdExifStream::ReadElements(std::int64_t pos, std::uint32_t count,
                                                             std::size_t size)
{
  Seek(pos);
  ReadBytes(std::uint64_t(count) * size, FRaw);
  Spend(std::int64_t(FRaw.size()));
  return FRaw;
}

QString TmdExifStream::ReadLine(QLatin1StringView name, std::uint16_t type, std::uint32_t count,
                                std::uint32_t value, std::int64_t entryPos, bool& known)
{
  const std::int64_t inlinePos = entryPos + 8;
  const std::int64_t farPos = std::int64_t(FExifOffset) + value;
  const auto raw = [&](std::int64_t pos, std::uint32_t elements, std::size_t size) {
    return TRawValues{ReadElements(pos, elements, size), Endian()};
  };
  FText.clear();
  switch (type) {
    case 1: {  // unsigned bytes
      const TRawValues values = raw(count > 4 ? farPos : inlinePos, count, 1);
      AppendNumberList(FText, count, [&](std::size_t i) { return unsigned(values.bytes[i]); });
      break;
    }
    case 2: {  // text; control characters, the closing zero among them, dropped
      Seek(count > 4 ? farPos : inlinePos);
      // The 64 KB bound stops a huge count long before it overflows an int.
      const int read = ReadEach(static_cast<int>(std::min<std::uint32_t>(count, 0x7FFFFFFF)),
                                [this](std::uint8_t byte) {
                                  if (byte >= 32)
                                    FText += char(byte);
                                });
      Spend(read);
      break;
    }
    case 3: {  // unsigned 16-bit
      const TRawValues values = raw(count > 2 ? farPos : inlinePos, count, 2);
      AppendNumberList(FText, count, [&](std::size_t i) { return values.Word(i); });
      break;
    }
    case 4: {  // unsigned 32-bit
      if (count <= 1) {
        AppendNumber(FText, value);
        break;
      }
      const TRawValues values = raw(farPos, count, 4);
      AppendNumberList(FText, count, [&](std::size_t i) { return values.Int(i); });
      break;
    }
    case 5: {  // unsigned fractions
      const TRawValues values = raw(farPos, count, 8);
      AppendFractionList(FText, count, [&](std::size_t i) {
        return std::pair(values.Int(2 * i), values.Int(2 * i + 1));
      });
      break;
    }
    case 7:  // undefined: hexadecimal byte pairs
      return HexLine(name, ReadElements(count > 4 ? farPos : inlinePos, count, 1));
    case 9: {  // signed 32-bit
      if (count <= 1) {
        AppendNumber(FText, static_cast<std::int32_t>(value));
        break;
      }
      const TRawValues values = raw(farPos, count, 4);
      AppendNumberList(FText, count,
                       [&](std::size_t i) { return static_cast<std::int32_t>(values.Int(i)); });
      break;
    }
    case 10: {  // signed fractions
      const TRawValues values = raw(farPos, count, 8);
      AppendFractionList(FText, count, [&](std::size_t i) {
        return std::pair(static_cast<std::int32_t>(values.Int(2 * i)),
                         static_cast<std::int32_t>(values.Int(2 * i + 1)));
      });
      break;
    }
    default:
      known = false;
      return QString();
  }
  return TextLine(name, FText);
}

// ---------------------------------------------------------------- names

QString ExifTagName(int kind, std::uint16_t tag)
{
  std::array<char, 8> room;
  return QString(TagNameText(kind, tag, room));
}

// ---------------------------------------------------------------- ReadExifTags

namespace {

bool ReadExifFromStream(TmdExifStream& stream, QStringList& lines)
{
  if (stream.Eof())
    return false;
  if (stream.GetByte() != 0xFF || stream.GetByte() != 0xD8)
    return false;

  // Segments in order up to the first APP1 that holds EXIF; an APP1 of
  // another kind (XMP, which some editors write first) is passed over.
  for (;;) {
    if (stream.GetByte() != 0xFF)
      return false;
    const std::uint8_t marker = stream.GetByte();
    if (marker == 0xD9 || marker == 0xDA)
      return false;
    const std::int64_t lengthPos = stream.Position();
    const std::uint16_t length = stream.GetWord();
    if (marker == 0xE1) {
      QString signature;
      if (stream.Read(signature, 4) == 4 && signature == QLatin1String("Exif") &&
          stream.GetWord() == 0) {
        // The block as its length gives it, as far as the file holds it, in
        // one read; a value the block's directories place outside it is
        // still read where it lies.
        stream.Keep(lengthPos, lengthPos + length);
        break;
      }
    }
    if (length < 2)
      return false;
    stream.Seek(lengthPos + length);
  }

  // Offsets inside the block are 32-bit and counted from here.
  if (stream.Position() > std::int64_t(UINT32_MAX) - kExifBlockSpan)
    return false;
  stream.SetExifOffset(static_cast<std::uint32_t>(stream.Position()));
  const std::uint8_t order1 = stream.GetByte();
  const std::uint8_t order2 = stream.GetByte();
  if (order1 == 0x49 && order2 == 0x49)
    stream.SetEndian(TEndian::Little);
  else if (order1 == 0x4D && order2 == 0x4D)
    stream.SetEndian(TEndian::Big);
  else
    return false;
  if (stream.GetWord() != 42)
    return false;
  const std::uint32_t ifd0 = stream.GetInt();
  return stream.ReadIFD(ifd0, 0, lines);
}

}  // namespace

bool ReadExifTags(TExifSource& source, QStringList& lines)
{
  TmdExifStream stream(source, QString());
  return ReadExifFromStream(stream, lines);
}

bool ReadExifTags(QIODevice& device, QStringList& lines)
{
  TmdExifStream stream(device, QString());
  return ReadExifFromStream(stream, lines);
}

bool ReadExifTags(QByteArrayView bytes, QStringList& lines)
{
  TMemorySource source(bytes);
  return ReadExifTags(source, lines);
}

bool ReadExifTags(const QString& fileName, QStringList& lines)
{
  const TRegularOpen file = TRegularFile::Open(fileName, O_RDONLY);
  if (!file.IsOpen())
    throw EExifError(
      QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.Reason()).toStdString());
  TDescriptorSource source(file.Fd.Get(), file.Status.st_size);
  TmdExifStream stream(source, fileName);
  return ReadExifFromStream(stream, lines);
}
