#include "music/tags/id3v2_frames.h"

#include "music/tags/tag_io.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace {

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

bool IsUtf16(int encoding)
{
  return encoding == 1 || encoding == 2;
}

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

// How a walk through a frame sequence ended: at its last byte or at
// padding of zero bytes to the end; at padding of other bytes; or where the
// bytes do not go on as a tag can, a frame claiming more bytes than the
// sequence has, a read that failed, bytes that are no frame between frames.
enum class TWalkEnd { Clean, Padding, Broken };

// The frame headers of a frame sequence in order, how the walk ended, and
// how far the frames it passed reach.
struct TFrameWalk {
  std::vector<TFramePlace> Frames;
  TWalkEnd End = TWalkEnd::Broken;
  qint64 Reach = 0;
  bool Complete() const { return End != TWalkEnd::Broken; }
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

qint64 FrameSize(const char* header, int version, bool plainSizes)
{
  return version == 2                  ? music_io::BigEndian(header + 3, 3)
         : version == 3 || plainSizes ? music_io::BigEndian(header + 4, 4)
                                       : music_io::Synchsafe(header + 4);
}

// Walks the frame headers of a sequence as `layout` reads them. A header
// that begins with a capital letter is a frame, its identifier read
// ignoring case; one that is no identifier at all makes the tag one a
// rewrite cannot carry whole. Once the bytes form no frame, what follows
// is padding, as other readers take it: taggers leave zeros there, but
// also their own bytes or a copy of the audio's first frame. Only a frame
// of a valid identifier right behind such bytes shows them to stand
// between frames: those are not padding, and a rewritten tag would lose
// them.
TFrameWalk WalkFrames(const TFrameSource& body, TFrameLayout layout, int version)
{
  const int headerSize = version == 2 ? 6 : kID3v2HeaderSize;
  const int idLength = version == 2 ? 3 : 4;
  TFrameWalk walk;
  qint64 pos = layout.Start;
  if (pos < 0 || pos > body.Size())
    return walk;
  bool validIDs = true;
  const auto padding = [&] {
    walk.End = !validIDs                 ? TWalkEnd::Broken
               : ZerosToTheEnd(body, pos) ? TWalkEnd::Clean
                                          : TWalkEnd::Padding;
    return walk;
  };
  while (pos < body.Size()) {
    walk.Reach = pos;
    const qint64 left = body.Size() - pos;
    const QByteArray header = body.Read(pos, std::min<qint64>(headerSize, left));
    if (header.size() < std::min<qint64>(headerSize, left))
      return walk;
    if (header.size() < headerSize)
      return padding();
    const char* h = header.constData();
    const QByteArray id(h, idLength);
    const bool validID = ID3v2ValidID(id);
    const qint64 size = FrameSize(h, version, layout.PlainSizes);
    const bool fits = size <= left - headerSize;
    if (h[0] >= 'A' && h[0] <= 'Z' && (fits || validID)) {
      // A frame cut off by the tag's end is no padding.
      if (!fits)
        return walk;
      validIDs = validIDs && validID;
      walk.Frames.push_back({pos, size, header});
      pos += headerSize + size;
      continue;
    }
    const qint64 next = pos + headerSize + size;
    if (id.count('\0') < idLength && fits && next <= body.Size() - idLength &&
        ID3v2ValidID(body.Read(next, idLength)))
      return walk;
    return padding();
  }
  walk.Reach = pos;
  walk.End = validIDs ? TWalkEnd::Clean : TWalkEnd::Broken;
  return walk;
}

// Of the walks of `layouts`, the first that reaches the sequence's end or
// zero padding; else the one whose frames reach furthest into other
// padding, since a wrong reading of the sizes lands inside a frame's bytes
// and takes them for padding; when none comes to an end, that of the
// first, the standard reading.
TFrameWalk ChooseWalk(const TFrameSource& body, const std::vector<TFrameLayout>& layouts,
                      int version)
{
  std::vector<TFrameWalk> walks;
  for (const TFrameLayout& layout : layouts) {
    walks.push_back(WalkFrames(body, layout, version));
    if (walks.back().End == TWalkEnd::Clean)
      return std::move(walks.back());
  }
  std::size_t best = 0;
  for (std::size_t i = 0; i < walks.size(); ++i) {
    if (walks[i].Complete() && (!walks[best].Complete() || walks[i].Reach > walks[best].Reach))
      best = i;
  }
  return walks.empty() ? TFrameWalk{} : std::move(walks[best]);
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
      walk.Complete();
  return stored;
}

// The size of the bytes after the header that its size counts, in a tag of
// `available` bytes.
qint64 BodySize(const QByteArray& header, qint64 available)
{
  return std::min<qint64>(static_cast<qint64>(music_io::Synchsafe(header.constData() + 6)),
                          available - kID3v2HeaderSize);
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

QStringList ID3v2Values(const QByteArray& in, int encoding, qsizetype pos)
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

QString ID3v2JoinedValues(const QByteArray& in, int encoding, qsizetype pos, qsizetype* count)
{
  QStringList values = ID3v2Values(in, encoding, pos);
  while (values.size() > 1 && values.back().isEmpty())
    values.removeLast();
  if (count)
    *count = values.size();
  return values.join(u'/');
}

bool ID3v2ValidID(const QByteArray& id)
{
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

std::vector<TID3v2StoredFrame> ReadID3v2FrameSequence(const QByteArray& content, qsizetype pos)
{
  std::vector<TID3v2StoredFrame> frames;
  const TMemorySource source(content);
  TakeFrames(source, ChooseWalk(source, {{pos, false}, {pos, true}}, 4), 4, false, {},
             [&](TID3v2StoredFrame frame) { frames.push_back(std::move(frame)); });
  return frames;
}
