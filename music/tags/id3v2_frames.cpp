#include "music/tags/id3v2_frames.h"

#include "core/files/streams.h"
#include "music/tags/tag_io.h"

#include <QBuffer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// Chapter frames hold frames of their own; a chapter inside a table of
// contents is as deep as the format goes.
constexpr int kMaxNesting = 2;

// Version 2.2 identifiers with a version 2.3 frame of the same layout
// (PIC has its own conversion; CRM and LNK have no version 2.3 form).
constexpr std::array<std::pair<std::string_view, std::string_view>, 62> kVersion2IDs = {{
  {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"},
  {"EQU", "EQUA"}, {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"MCI", "MCDI"}, {"MLL", "MLLT"},
  {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"},
  {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"},
  {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"},
  {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOA", "TOPE"},
  {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"},
  {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"},
  {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"},
  {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"},
  {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"},
  {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
  {"PCS", "PCST"}, {"TCP", "TCMP"},
}};

// Frames of version 2.4 that a rewritten tag cannot carry. The seek, seek
// index and signature frames point into, or sign, the old tag's bytes: a
// rewritten tag has other bytes, so they would only lie. The link frame
// names the frame it links by 4 characters, where version 2.3 has 3: a
// version 2.3 reader would take the rest of the name for the URL. Every
// other frame is carried, under its own identifier where version 2.3 has
// none for it.
constexpr std::array<std::string_view, 4> kNotCarried = {"ASPI", "SEEK", "SIGN", "LINK"};

// Where the texts lie in a frame that starts with an encoding byte, one code
// per field: a digit, that many bytes; L, a Latin-1 text ended by a zero
// byte; T, a text in the frame's encoding with its terminator; R, text in
// that encoding to the end; P, texts each with its terminator to the end,
// the last one's optional; B, bytes to the end; S, synchronised texts (a T
// and four bytes each) to the end.
struct TLayout {
  std::string_view id;
  const char* fields;
};
// The people lists pair a role with a name: parted by "/" as the other text
// frames' values are, a reader could no longer tell which is which.
constexpr std::array<TLayout, 12> kEncodedLayouts = {{
  {"TXXX", "TR"}, {"COMM", "3TR"}, {"USLT", "3TR"}, {"USER", "3R"}, {"WXXX", "TB"},
  {"APIC", "L1TB"}, {"GEOB", "LTTB"}, {"OWNE", "L8R"}, {"COMR", "L8L1TTLB"},
  {"SYLT", "311TS"}, {"TIPL", "P"}, {"TMCL", "P"},
}};

std::string_view View(const QByteArray& bytes)
{
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool IsLeftOut(const QByteArray& id)
{
  return std::find(kNotCarried.begin(), kNotCarried.end(), View(id)) != kNotCarried.end();
}

bool IsValidID(const QByteArray& id)
{
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Every FF 00 of unsynchronised bytes back to FF.
QByteArray Resync(const QByteArray& data)
{
  QByteArray out;
  out.reserve(data.size());
  for (qsizetype i = 0; i < data.size(); ++i) {
    out.append(data[i]);
    if (static_cast<unsigned char>(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == 0)
      ++i;
  }
  return out;
}

// Collects what the decompressor gives, up to a limit; a write past it
// fails, which ends the decompression.
class TCappedSink : public QIODevice {
public:
  explicit TCappedSink(qint64 limit) : FLimit(limit) { open(QIODevice::WriteOnly); }
  const QByteArray& Data() const { return FData; }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override
  {
    if (size > FLimit - FData.size())
      return -1;
    FData.append(data, size);
    return size;
  }

private:
  QByteArray FData;
  qint64 FLimit;
};

// A zlib frame's bytes, with the size the frame claims (-1: none).
std::optional<QByteArray> Inflate(const QByteArray& data, qint64 expected)
{
  // Deflate shrinks nothing by much more than 1032 to 1: a claim beyond that
  // is a lie that would only make us allocate.
  const qint64 limit =
      std::min<qint64>(kID3v2MaxBodySize, 1032 * static_cast<qint64>(data.size()) + 1024);
  if (expected > limit)
    return std::nullopt;
  QBuffer source;
  source.setData(data);
  if (!source.open(QIODevice::ReadOnly))
    return std::nullopt;
  TCappedSink sink(expected >= 0 ? expected : limit);
  try {
    DecompressStream(source, sink);
  } catch (const EStreamError&) {
    return std::nullopt;
  } catch (const EZLibError&) {
    return std::nullopt;
  }
  if (expected >= 0 && sink.Data().size() != expected)
    return std::nullopt;
  return sink.Data();
}

bool IsUtf16(int encoding)
{
  return encoding == 1 || encoding == 2;
}

// The texts from `pos` to the end, each ended by a terminator, the last
// one's optional: the values of a version 2.4 text frame. In UTF-16 each
// value may begin with a byte-order mark of its own.
QStringList Values(const QByteArray& in, int encoding, qsizetype pos)
{
  QStringList values;
  while (pos < in.size()) {
    const qsizetype end = ID3v2TerminatorAt(in, encoding, pos);
    const qsizetype stop = end < 0 ? in.size() : end;
    values.append(DecodeID3v2Text(encoding, in.constData() + pos, stop - pos));
    pos = end < 0 ? in.size() : end + ID3v2TerminatorSize(encoding);
  }
  return values;
}

// Several values in one text field: version 2.3 parts them by "/". The
// terminators after the last value end it and part nothing.
QString JoinedValues(const QByteArray& in, int encoding, qsizetype pos, qsizetype* count = nullptr)
{
  QStringList values = Values(in, encoding, pos);
  while (values.size() > 1 && values.back().isEmpty())
    values.removeLast();
  if (count)
    *count = values.size();
  return values.join(u'/');
}

void AppendUtf16(QByteArray& out, const QString& text)
{
  out.append("\xFF\xFE", 2);
  music_io::AppendUtf16LE(out, text);
}

// One text field of a UTF-8 or UTF-16BE frame from `pos` on, appended as
// UTF-16 with a byte-order mark; false when a terminated text has none.
bool AppendReencoded(const QByteArray& in, int encoding, bool terminated, qsizetype& pos,
                     QByteArray& out)
{
  if (!terminated) {
    if (pos < in.size())
      AppendUtf16(out, JoinedValues(in, encoding, pos));
    pos = in.size();
    return true;
  }
  const qsizetype end = ID3v2TerminatorAt(in, encoding, pos);
  if (end < 0)
    return false;
  AppendUtf16(out, DecodeID3v2Text(encoding, in.constData() + pos, end - pos));
  out.append(QByteArray(2, '\0'));
  pos = end + ID3v2TerminatorSize(encoding);
  return true;
}

// The frame with its texts in UTF-16; nothing when the content does not
// follow its layout.
std::optional<QByteArray> ToUtf16(const char* fields, const QByteArray& in)
{
  const int encoding = static_cast<unsigned char>(in[0]);
  QByteArray out(1, '\1');
  qsizetype pos = 1;
  for (const char* code = fields; *code; ++code) {
    switch (*code) {
    case 'L': {
      const qsizetype zero = in.indexOf('\0', pos);
      if (zero < 0)
        return std::nullopt;
      out.append(in.mid(pos, zero + 1 - pos));
      pos = zero + 1;
      break;
    }
    case 'T':
    case 'R':
      if (!AppendReencoded(in, encoding, *code == 'T', pos, out))
        return std::nullopt;
      break;
    case 'P':
      for (const QString& text : Values(in, encoding, pos)) {
        AppendUtf16(out, text);
        out.append(QByteArray(2, '\0'));
      }
      pos = in.size();
      break;
    case 'B':
      out.append(in.mid(pos));
      pos = in.size();
      break;
    case 'S':
      while (pos < in.size()) {
        if (!AppendReencoded(in, encoding, true, pos, out) || in.size() - pos < 4)
          return std::nullopt;
        out.append(in.mid(pos, 4));
        pos += 4;
      }
      break;
    default: {
      const int count = *code - '0';
      if (in.size() - pos < count)
        return std::nullopt;
      out.append(in.mid(pos, count));
      pos += count;
    }
    }
  }
  return out;
}

constexpr std::string_view kTextLayout = "R";
// The user text frame: a description, then values as a text frame's.
constexpr std::string_view kUserTextLayout = "TR";

const char* EncodedLayout(const QByteArray& id)
{
  for (const TLayout& layout : kEncodedLayouts) {
    if (layout.id == View(id))
      return layout.fields;
  }
  return id.startsWith('T') ? kTextLayout.data() : nullptr;
}

// A text frame in Latin-1 or UTF-16 with a mark, version 2.3's own
// encodings: only several values are parted by "/" instead, in the same
// encoding. Anything else stays byte for byte.
QByteArray JoinedInItsEncoding(std::string_view fields, const QByteArray& in)
{
  const int encoding = static_cast<unsigned char>(in[0]);
  qsizetype pos = 1;
  if (fields == kUserTextLayout) {
    const qsizetype end = ID3v2TerminatorAt(in, encoding, pos);
    if (end < 0)
      return in;
    pos = end + ID3v2TerminatorSize(encoding);
  } else if (fields != kTextLayout) {
    return in;
  }
  qsizetype count = 0;
  const QString joined = JoinedValues(in, encoding, pos, &count);
  if (count < 2)
    return in;
  QByteArray out = in.left(pos);
  if (encoding == 0)
    out.append(joined.toLatin1());
  else
    AppendUtf16(out, joined);
  return out;
}

std::optional<TID3v2Frame> FromVersion4(const TID3v2StoredFrame& stored, int depth);

// Parts the bytes a frame's format flags put before its data from it.
void ParseFormat(int version, bool tagUnsynchronised, TID3v2StoredFrame& frame)
{
  const std::uint8_t flags = frame.FormatFlags;
  QByteArray data = frame.Stored;
  qsizetype pos = 0;
  const auto take = [&](int count) -> const char* {
    if (!frame.Complete || data.size() - pos < count) {
      frame.Complete = false;
      return nullptr;
    }
    const char* p = data.constData() + pos;
    pos += count;
    return p;
  };
  const auto takeByte = [&](bool present, char& into) {
    if (present) {
      if (const char* p = take(1))
        into = *p;
    }
  };
  if (version == 3) {
    frame.Compressed = flags & 0x80;
    frame.Encrypted = flags & 0x40;
    frame.Grouped = flags & 0x20;
    // The decompressed size, the method and the group, in that order.
    if (frame.Compressed) {
      if (const char* p = take(4))
        frame.DataLength = music_io::BigEndian(p, 4);
    }
    takeByte(frame.Encrypted, frame.Method);
    takeByte(frame.Grouped, frame.Group);
  } else if (version == 4) {
    // Unsynchronisation covers the frame from its header on, the bytes the
    // flags add included.
    if ((flags & 0x02) || tagUnsynchronised)
      data = Resync(data);
    frame.Grouped = flags & 0x40;
    frame.Compressed = flags & 0x08;
    frame.Encrypted = flags & 0x04;
    takeByte(frame.Grouped, frame.Group);
    takeByte(frame.Encrypted, frame.Method);
    if (flags & 0x01) {
      if (const char* p = take(4))
        frame.DataLength = music_io::Synchsafe(p);
    }
  }
  if (frame.Complete)
    frame.Data = data.mid(pos);
}

// The bytes of a frame sequence: in memory, or read from a device as the
// scan reaches them, so that a frame no one asked for (a picture of some
// megabytes) is never read.
class TFrameSource {
public:
  virtual ~TFrameSource() = default;
  virtual qint64 Size() const = 0;
  // The `count` bytes at `pos`; fewer where they are not there or the read
  // fails.
  virtual QByteArray Read(qint64 pos, qint64 count) const = 0;
};

class TMemorySource final : public TFrameSource {
public:
  explicit TMemorySource(const QByteArray& bytes) : FBytes(bytes) {}
  qint64 Size() const override { return FBytes.size(); }
  QByteArray Read(qint64 pos, qint64 count) const override { return FBytes.mid(pos, count); }

private:
  const QByteArray& FBytes;
};

class TDeviceSource final : public TFrameSource {
public:
  TDeviceSource(QIODevice& device, qint64 offset, qint64 size)
      : FDevice(device), FOffset(offset), FSize(size)
  {
  }
  qint64 Size() const override { return FSize; }
  // Frames are read one after another, so the device is mostly where the
  // next one begins; the size was bounded by the file's once, up front,
  // since asking a file its size again costs a system call per frame.
  QByteArray Read(qint64 pos, qint64 count) const override
  {
    QByteArray out;
    if (pos < 0 || pos >= FSize)
      return out;
    const qint64 at = FOffset + pos;
    if (FDevice.pos() != at && !FDevice.seek(at))
      return out;
    // A short read keeps what came, as the frame scan expects of a cut file.
    music_io::ReadExact(FDevice, std::min(count, FSize - pos), out);
    return out;
  }

private:
  QIODevice& FDevice;
  qint64 FOffset;
  qint64 FSize;
};

// Where a frame sequence is read from: its first frame header, and whether
// the frame sizes are plain 32-bit numbers instead of synchsafe ones.
struct TFrameLayout {
  qint64 Start = 0;  // -1: nowhere, an extended header of an impossible size
  bool PlainSizes = false;
};

// A frame header that a walk through a frame sequence passed.
struct TFramePlace {
  qint64 Pos = 0;   // of the header
  qint64 Size = 0;  // of the content after it
  QByteArray Header;
};

// The frame headers of a frame sequence in order, and whether the walk came
// to its end: through frames of valid identifiers to the last byte, or to
// padding, zero bytes to the end.
struct TFrameWalk {
  std::vector<TFramePlace> Frames;
  bool Complete = false;
};

// Whether the bytes from `pos` to the end are all zero and could be read.
bool ZerosToTheEnd(const TFrameSource& body, qint64 pos)
{
  constexpr qint64 kChunk = 4096;
  for (; pos < body.Size(); pos += kChunk) {
    const qint64 count = std::min(kChunk, body.Size() - pos);
    const QByteArray bytes = body.Read(pos, count);
    if (bytes.size() < count ||
        std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != 0; }))
      return false;
  }
  return true;
}

// Walks the frame headers of a sequence as `layout` reads them. The walk
// ends at padding, at bytes that are no frame header, at a frame that
// claims more bytes than the sequence has, or at a read that fails; only
// the first two or the end itself make it complete.
TFrameWalk WalkFrames(const TFrameSource& body, TFrameLayout layout, int version)
{
  const int headerSize = version == 2 ? 6 : kID3v2HeaderSize;
  const int idLength = version == 2 ? 3 : 4;
  TFrameWalk walk;
  qint64 pos = layout.Start;
  if (pos < 0 || pos > body.Size())
    return walk;
  bool validIDs = true;
  while (pos < body.Size()) {
    const qint64 left = body.Size() - pos;
    const QByteArray header = body.Read(pos, std::min<qint64>(headerSize, left));
    if (header.size() < std::min<qint64>(headerSize, left))
      return walk;
    const char* h = header.constData();
    if (h[0] == 0) {
      walk.Complete = validIDs && ZerosToTheEnd(body, pos);
      return walk;
    }
    if (header.size() < headerSize || h[0] < 'A' || h[0] > 'Z')
      return walk;
    const qint64 size = version == 2                          ? music_io::BigEndian(h + 3, 3)
                        : version == 3 || layout.PlainSizes ? music_io::BigEndian(h + 4, 4)
                                                              : music_io::Synchsafe(h + 4);
    if (size > left - headerSize)
      return walk;
    validIDs = validIDs && IsValidID(QByteArray(h, idLength));
    walk.Frames.push_back({pos, size, header});
    pos += headerSize + size;
  }
  walk.Complete = validIDs;
  return walk;
}

// The walk of the first layout that reaches the sequence's end; when none
// does, that of the first, the standard reading.
TFrameWalk ChooseWalk(const TFrameSource& body, const std::vector<TFrameLayout>& layouts,
                      int version)
{
  TFrameWalk first;
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    TFrameWalk walk = WalkFrames(body, layouts[i], version);
    if (walk.Complete)
      return walk;
    if (i == 0)
      first = std::move(walk);
  }
  return first;
}

// The frames a walk passed that `wanted` takes by their identifier (all
// when it is empty), read and handed to `take` as stored; false when a read
// fails, which ends the reading.
template <class Take>
bool TakeFrames(const TFrameSource& body, const TFrameWalk& walk, int version,
                bool unsynchronised, const TID3v2Wanted& wanted, Take&& take)
{
  const int headerSize = version == 2 ? 6 : kID3v2HeaderSize;
  const int idLength = version == 2 ? 3 : 4;
  for (const TFramePlace& place : walk.Frames) {
    const char* h = place.Header.constData();
    TID3v2StoredFrame frame;
    frame.ID = QByteArray(h, idLength);
    if (wanted && !wanted(frame.ID))
      continue;
    frame.StatusFlags = static_cast<std::uint8_t>(version == 2 ? 0 : h[8]);
    frame.FormatFlags = static_cast<std::uint8_t>(version == 2 ? 0 : h[9]);
    frame.Stored = body.Read(place.Pos + headerSize, place.Size);
    if (frame.Stored.size() < place.Size)
      return false;
    ParseFormat(version, unsynchronised, frame);
    take(std::move(frame));
  }
  return true;
}

// The frames of the tag whose first 10 bytes are `header`, its other bytes
// (as many as its header says, or fewer) in `body`.
TID3v2StoredTag ReadStoredTag(const QByteArray& header, const TFrameSource& body,
                              const TID3v2Wanted& wanted)
{
  TID3v2StoredTag stored;
  if (header.size() < kID3v2HeaderSize || !header.startsWith("ID3"))
    return stored;
  const int version = static_cast<unsigned char>(header[3]);
  const auto flags = static_cast<unsigned char>(header[5]);
  if (version < 2 || version > 4)
    return stored;
  stored.Version = version;
  // Flag 0x40 of version 2.2 said compressed, by a scheme that was never
  // defined.
  if (version == 2 && (flags & 0x40))
    return stored;
  // Versions 2.2 and 2.3 unsynchronise the whole tag, frame headers and the
  // extended header included: no frame can be found without all bytes
  // before it.
  const bool wholeTagUnsynchronised = version != 4 && (flags & 0x80);
  const QByteArray resynced =
      wholeTagUnsynchronised ? Resync(body.Read(0, body.Size())) : QByteArray();
  const TMemorySource resyncedSource(resynced);
  const TFrameSource& frames = wholeTagUnsynchronised ? resyncedSource : body;
  // Some writers set the extended header's flag without writing one, so
  // that the frames begin right after the tag header; and one widely used
  // writer went on writing the frame sizes of version 2.4 as plain numbers
  // for years, where version 2.4 made them synchsafe. Of the layouts the
  // tag may have, the one that walks it to its end is read, the standard
  // one when several or none do.
  const bool extended = version != 2 && (flags & 0x40);
  qint64 start = 0;
  if (extended) {
    // The extended header's size: in version 2.4 synchsafe and counting its
    // own 4 bytes, in version 2.3 neither.
    const QByteArray size = frames.Read(0, 4);
    start = size.size() < 4    ? -1
            : version == 3 ? 4 + static_cast<qint64>(music_io::BigEndian(size.constData(), 4))
                           : static_cast<qint64>(music_io::Synchsafe(size.constData()));
    if (start < 6)
      start = -1;
  }
  std::vector<TFrameLayout> layouts = {{start, false}};
  if (extended)
    layouts.push_back({0, false});
  if (version == 4) {
    layouts.push_back({start, true});
    if (extended)
      layouts.push_back({0, true});
  }
  const TFrameWalk walk = ChooseWalk(frames, layouts, version);
  stored.Complete =
      TakeFrames(frames, walk, version, version == 4 && (flags & 0x80), wanted,
                 [&](TID3v2StoredFrame frame) { stored.Frames.push_back(std::move(frame)); }) &&
      walk.Complete;
  return stored;
}

// The size of the bytes after the header that its size counts, in a tag of
// `available` bytes.
qint64 BodySize(const QByteArray& header, qint64 available)
{
  return std::min<qint64>(static_cast<qint64>(music_io::Synchsafe(header.constData() + 6)),
                          available - kID3v2HeaderSize);
}

// A chapter or table of contents of version 2.4: its own fields as they are,
// its frames given their version 2.3 form.
QByteArray ChapterToVersion3(const QByteArray& id, const QByteArray& payload, int depth)
{
  qsizetype pos = payload.indexOf('\0');
  if (pos < 0)
    return payload;
  ++pos;
  if (id == "CHAP") {
    pos += 16;  // start and end time, start and end offset
  } else {
    if (payload.size() - pos < 2)
      return payload;
    const int entries = static_cast<unsigned char>(payload[pos + 1]);
    pos += 2;
    for (int i = 0; i < entries && pos >= 0; ++i) {
      const qsizetype zero = payload.indexOf('\0', pos);
      pos = zero < 0 ? -1 : zero + 1;
    }
  }
  if (pos < 0 || pos > payload.size())
    return payload;
  QByteArray out = payload.left(pos);
  if (depth + 1 > kMaxNesting)
    return out;
  const TMemorySource source(payload);
  TakeFrames(source, ChooseWalk(source, {{pos, false}, {pos, true}}, 4), 4, false, {},
             [&](TID3v2StoredFrame sub) {
               if (!IsValidID(sub.ID))
                 return;
               if (auto frame = FromVersion4(sub, depth + 1))
                 AppendID3v2Frame(out, *frame);
             });
  return out;
}

QByteArray ContentToVersion3(const QByteArray& id, const QByteArray& payload, int depth)
{
  if (id == "CHAP" || id == "CTOC")
    return ChapterToVersion3(id, payload, depth);
  const char* fields = EncodedLayout(id);
  if (!fields || payload.isEmpty())
    return payload;
  const int encoding = static_cast<unsigned char>(payload[0]);
  if (encoding == 0 || encoding == 1)
    return JoinedInItsEncoding(fields, payload);
  if (encoding != 2 && encoding != 3)
    return payload;
  const std::optional<QByteArray> converted = ToUtf16(fields, payload);
  // Content that does not follow its layout is kept as it is.
  return converted ? *converted : payload;
}

std::optional<TID3v2Frame> FromVersion4(const TID3v2StoredFrame& stored, int depth)
{
  const QByteArray& id = stored.ID;
  if (IsLeftOut(id))
    return std::nullopt;
  // Flags that promise bytes the frame does not have: nothing to convert.
  if (!stored.Complete)
    return std::nullopt;
  const bool encrypted = stored.Encrypted;
  bool compressed = stored.Compressed;
  const qint64 dataLength = stored.DataLength;
  QByteArray payload = stored.Data;
  if (compressed && !encrypted) {
    if (std::optional<QByteArray> plain = Inflate(payload, dataLength)) {
      payload = *plain;
      compressed = false;
    }
  }
  // A frame still compressed must say its size, which version 2.3 needs.
  if (compressed && dataLength < 0)
    return std::nullopt;
  if (!compressed && !encrypted)
    payload = ContentToVersion3(id, payload, depth);

  const std::uint8_t status = stored.StatusFlags;
  TID3v2Frame frame;
  frame.ID = id;
  frame.Stored = stored.Stored;
  frame.StatusFlags = static_cast<std::uint8_t>(((status & 0x40) ? 0x80 : 0) |
                                                ((status & 0x20) ? 0x40 : 0) |
                                                ((status & 0x10) ? 0x20 : 0));
  // Version 2.3 puts the decompressed size, the method and the group in
  // that order after the frame header.
  if (compressed) {
    frame.FormatFlags |= 0x80;
    frame.Content.append(music_io::BigEndianBytes(static_cast<quint32>(dataLength), 4));
  }
  if (encrypted) {
    frame.FormatFlags |= 0x40;
    frame.Content.append(stored.Method);
  }
  if (stored.Grouped) {
    frame.FormatFlags |= 0x20;
    frame.Content.append(stored.Group);
  }
  frame.Content.append(payload);
  return frame;
}

// The picture of version 2.2 names its image format by three letters where
// version 2.3 has a MIME type.
std::optional<TID3v2Frame> PictureFromVersion2(const QByteArray& stored)
{
  if (stored.size() < 5)
    return std::nullopt;
  const QByteArray format = stored.mid(1, 3);
  QByteArray mime;
  if (format.compare("JPG", Qt::CaseInsensitive) == 0)
    mime = "image/jpeg";
  else if (format == "-->")
    mime = format;  // a link to the picture
  else
    mime = "image/" + format.trimmed().toLower();
  TID3v2Frame frame;
  frame.ID = "APIC";
  frame.Stored = stored;
  frame.Content = stored.left(1) + mime + '\0' + stored.mid(4);
  return frame;
}

std::optional<TID3v2Frame> FromVersion2(const QByteArray& id, const QByteArray& stored)
{
  if (id == "PIC")
    return PictureFromVersion2(stored);
  for (const auto& [v2, v3] : kVersion2IDs) {
    if (v2 == View(id)) {
      TID3v2Frame frame;
      frame.ID = QByteArray(v3.data(), static_cast<qsizetype>(v3.size()));
      frame.Stored = stored;
      frame.Content = stored;
      return frame;
    }
  }
  return std::nullopt;
}

}  // namespace

qsizetype ID3v2TerminatorAt(const QByteArray& content, int encoding, qsizetype pos)
{
  if (!IsUtf16(encoding))
    return content.indexOf('\0', pos);
  for (qsizetype i = pos; i + 1 < content.size(); i += 2) {
    if (content[i] == 0 && content[i + 1] == 0)
      return i;
  }
  return -1;
}

qsizetype ID3v2TerminatorSize(int encoding)
{
  return IsUtf16(encoding) ? 2 : 1;
}

bool ID3v2ByteOrderMarked(const char* p, qsizetype size)
{
  if (size < 2)
    return false;
  const auto a = static_cast<unsigned char>(p[0]);
  const auto b = static_cast<unsigned char>(p[1]);
  return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF);
}

qint64 ID3v2TotalSize(const QByteArray& header, qint64 fileSize)
{
  if (header.size() < kID3v2HeaderSize || !header.startsWith("ID3"))
    return 0;
  qint64 total = static_cast<qint64>(music_io::Synchsafe(header.constData() + 6)) +
                 kID3v2HeaderSize;
  if (static_cast<unsigned char>(header[5]) & 0x10)
    total += kID3v2HeaderSize;
  return total > fileSize ? 0 : total;
}

TID3v2StoredTag ReadID3v2StoredTag(const QByteArray& tag)
{
  if (tag.size() < kID3v2HeaderSize)
    return {};
  const QByteArray body = tag.mid(kID3v2HeaderSize, BodySize(tag, tag.size()));
  return ReadStoredTag(tag.left(kID3v2HeaderSize), TMemorySource(body), {});
}

TID3v2StoredTag ReadID3v2StoredTag(QIODevice& device, qint64 size, const TID3v2Wanted& wanted)
{
  QByteArray header;
  if (size < kID3v2HeaderSize || !music_io::ReadBlock(device, 0, kID3v2HeaderSize, header) ||
      header.size() < kID3v2HeaderSize)
    return {};
  return ReadStoredTag(header, TDeviceSource(device, kID3v2HeaderSize, BodySize(header, size)),
                       wanted);
}

TID3v2Carry CarryID3v2Frames(const QByteArray& tag)
{
  const TID3v2StoredTag stored = ReadID3v2StoredTag(tag);
  TID3v2Carry carry;
  carry.Complete = stored.Complete;
  for (const TID3v2StoredFrame& frame : stored.Frames) {
    std::optional<TID3v2Frame> carried;
    if (IsValidID(frame.ID)) {
      switch (stored.Version) {
      case 2:
        carried = FromVersion2(frame.ID, frame.Stored);
        break;
      case 3:
        carried = TID3v2Frame{frame.ID, frame.StatusFlags, frame.FormatFlags, frame.Stored,
                              frame.Stored};
        break;
      default:
        carried = FromVersion4(frame, 0);
        break;
      }
    }
    if (carried)
      carry.Frames.push_back(std::move(*carried));
    else if (!(stored.Version == 4 && IsLeftOut(frame.ID)))
      ++carry.Lost;
  }
  return carry;
}

std::vector<TID3v2Frame> ReadID3v2Frames(const QByteArray& tag)
{
  return CarryID3v2Frames(tag).Frames;
}

QString DecodeID3v2Text(int encoding, const char* p, qsizetype size)
{
  const auto marked = [&](unsigned char first, unsigned char second) {
    return size >= 2 && static_cast<unsigned char>(p[0]) == first &&
           static_cast<unsigned char>(p[1]) == second;
  };
  switch (encoding) {
  case 0:
    return QString::fromLatin1(p, size);
  case 1:
    if (marked(0xFE, 0xFF))
      return music_io::DecodeUtf16(p + 2, size - 2, true);
    if (marked(0xFF, 0xFE))
      return music_io::DecodeUtf16(p + 2, size - 2, false);
    return music_io::DecodeUtf16(p, size, false);
  case 2:
    return music_io::DecodeUtf16(p, size, true);
  default:
    return QString::fromUtf8(p, size);
  }
}

void AppendID3v2Frame(QByteArray& out, const TID3v2Frame& frame)
{
  out.append(frame.ID);
  out.append(music_io::BigEndianBytes(static_cast<quint32>(frame.Content.size()), 4));
  out.append(static_cast<char>(frame.StatusFlags));
  out.append(static_cast<char>(frame.FormatFlags));
  out.append(frame.Content);
}

QString DecodeID3v2Values(const QByteArray& content)
{
  if (content.isEmpty())
    return QString();
  return JoinedValues(content, static_cast<unsigned char>(content[0]), 1);
}
