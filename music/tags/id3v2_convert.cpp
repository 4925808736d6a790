#include "music/tags/id3v2_convert.h"

#include "core/files/streams.h"
#include "music/tags/tag_io.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace {

// Chapter frames hold frames of their own; a chapter inside a table of
// contents is as deep as the format goes.
constexpr int kMaxNesting = 2;

// Version 2.2 identifiers and the later frames of the same layout, those
// of the standard and the sort, grouping and movement frames a widely used
// player added (PIC and LNK have their own conversions; CRM, an encrypted
// frame's key, has no later form).
constexpr std::array<std::pair<std::string_view, std::string_view>, 70> kVersion2IDs = {{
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
  {"PCS", "PCST"}, {"TCP", "TCMP"}, {"TST", "TSOT"}, {"TSA", "TSOA"}, {"TS2", "TSO2"},
  {"TSP", "TSOP"}, {"TSC", "TSOC"}, {"GP1", "GRP1"}, {"MVI", "MVIN"}, {"MVN", "MVNM"},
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
      AppendUtf16(out, ID3v2JoinedValues(in, encoding, pos));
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
      for (const QString& text : ID3v2Values(in, encoding, pos)) {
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
  const QString joined = ID3v2JoinedValues(in, encoding, pos, &count);
  if (count < 2)
    return in;
  QByteArray out = in.left(pos);
  if (encoding == 0)
    out.append(joined.toLatin1());
  else
    AppendUtf16(out, joined);
  return out;
}

// Whether a frame sequence holds a frame of an identifier itself.
using TID3v2Holds = std::function<bool(const QByteArray& id)>;

TID3v2Holds HoldsFrame(const std::vector<TID3v2StoredFrame>& frames)
{
  return [&frames](const QByteArray& id) {
    return std::any_of(frames.begin(), frames.end(),
                       [&](const TID3v2StoredFrame& frame) { return frame.ID == id; });
  };
}

// A frame of version 2.4 as version 2.3 frames; none for a frame left out
// on purpose, nothing for one that cannot be carried.
using TCarried = std::optional<std::vector<TID3v2Frame>>;
TCarried FromVersion4(const TID3v2StoredFrame& stored, int depth, const TID3v2Holds& holds);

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
  const std::vector<TID3v2StoredFrame> subFrames = ReadID3v2FrameSequence(payload, pos);
  for (const TID3v2StoredFrame& sub : subFrames) {
    for (const TID3v2Frame& frame :
         FromVersion4(sub, depth + 1, HoldsFrame(subFrames)).value_or(std::vector<TID3v2Frame>{}))
      AppendID3v2Frame(out, frame);
  }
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

// The frames a version 2.4 date becomes in version 2.3, which has a frame
// for each part: the recording time's year, day and month, hour and minute,
// as far as the date goes; the original release's year. Nothing for a date
// of another frame, or one that is no date (kept as it is then).
std::vector<std::pair<QByteArray, QString>> DateToVersion3(const QByteArray& id,
                                                           const QByteArray& payload)
{
  if ((id != "TDRC" && id != "TDOR") || payload.isEmpty())
    return {};
  const QStringList values = ID3v2Values(payload, static_cast<unsigned char>(payload[0]), 1);
  if (values.isEmpty())
    return {};
  static const QRegularExpression kDate(
      QStringLiteral("^([0-9]{4})(?:-([0-9]{2})(?:-([0-9]{2})"
                     "(?:[T ]([0-9]{2})(?::([0-9]{2})(?::[0-9]{2})?)?)?)?)?$"));
  const QRegularExpressionMatch date = kDate.match(music_io::TrimControls(values.front()));
  if (!date.hasMatch())
    return {};
  if (id == "TDOR")
    return {{"TORY", date.captured(1)}};
  std::vector<std::pair<QByteArray, QString>> parts;
  parts.emplace_back("TYER", date.captured(1));
  if (date.hasCaptured(3))
    parts.emplace_back("TDAT", date.captured(3) + date.captured(2));
  if (date.hasCaptured(5))
    parts.emplace_back("TIME", date.captured(4) + date.captured(5));
  return parts;
}

TCarried FromVersion4(const TID3v2StoredFrame& stored, int depth, const TID3v2Holds& holds)
{
  const QByteArray& id = stored.ID;
  if (IsLeftOut(id))
    return std::vector<TID3v2Frame>{};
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
  std::vector<std::pair<QByteArray, QByteArray>> payloads;
  if (!compressed && !encrypted) {
    const auto parts = DateToVersion3(id, payload);
    // Each part of a date in its own frame, unless the tag has that frame
    // already: a second one would show the year twice.
    for (const auto& [partID, text] : parts) {
      if (!holds(partID))
        payloads.emplace_back(partID, QByteArray(1, '\0') + text.toLatin1());
    }
    if (parts.empty())
      payloads.emplace_back(id, ContentToVersion3(id, payload, depth));
  } else {
    payloads.emplace_back(id, payload);
  }

  const std::uint8_t status = stored.StatusFlags;
  std::vector<TID3v2Frame> frames;
  for (const auto& [frameID, content] : payloads) {
    TID3v2Frame frame;
    frame.ID = frameID;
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
    frame.Content.append(content);
    frames.push_back(std::move(frame));
  }
  return frames;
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

std::optional<QByteArray> Version2Name(std::string_view id)
{
  for (const auto& [v2, v3] : kVersion2IDs) {
    if (v2 == id)
      return QByteArray(v3.data(), static_cast<qsizetype>(v3.size()));
  }
  if (id == "PIC")
    return QByteArray("APIC");
  return std::nullopt;
}

std::optional<TID3v2Frame> FromVersion2(const QByteArray& id, const QByteArray& stored)
{
  if (id == "PIC")
    return PictureFromVersion2(stored);
  TID3v2Frame frame;
  frame.Stored = stored;
  // The link names the frame it links by its version 2.2 name; it gets the
  // later name, in the 4 characters the readers that carry it read.
  if (id == "LNK") {
    const std::optional<QByteArray> linked =
        stored.size() >= 3 ? Version2Name(View(stored.left(3))) : std::nullopt;
    if (!linked)
      return std::nullopt;
    frame.ID = "LINK";
    frame.Content = *linked + stored.mid(3);
    return frame;
  }
  const std::optional<QByteArray> name = Version2Name(View(id));
  if (!name)
    return std::nullopt;
  frame.ID = *name;
  frame.Content = stored;
  return frame;
}

}  // namespace

TID3v2Carry CarryID3v2Frames(const QByteArray& tag)
{
  const TID3v2StoredTag stored = ReadID3v2StoredTag(tag);
  TID3v2Carry carry;
  carry.Complete = stored.Complete;
  for (const TID3v2StoredFrame& frame : stored.Frames) {
    TCarried carried;
    if (ID3v2ValidID(frame.ID)) {
      switch (stored.Version) {
      case 2:
        if (std::optional<TID3v2Frame> renamed = FromVersion2(frame.ID, frame.Stored))
          carried = std::vector<TID3v2Frame>{std::move(*renamed)};
        break;
      case 3:
        carried = std::vector<TID3v2Frame>{TID3v2Frame{
            frame.ID, frame.StatusFlags, frame.FormatFlags, frame.Stored, frame.Stored}};
        break;
      default:
        carried = FromVersion4(frame, 0, HoldsFrame(stored.Frames));
        break;
      }
    }
    if (!carried) {
      ++carry.Lost;
      continue;
    }
    for (TID3v2Frame& one : *carried)
      carry.Frames.push_back(std::move(one));
  }
  return carry;
}

std::vector<TID3v2Frame> ReadID3v2Frames(const QByteArray& tag)
{
  return CarryID3v2Frames(tag).Frames;
}

void AppendID3v2Frame(QByteArray& out, const TID3v2Frame& frame)
{
  out.append(frame.ID);
  out.append(music_io::BigEndianBytes(static_cast<quint32>(frame.Content.size()), 4));
  out.append(static_cast<char>(frame.StatusFlags));
  out.append(static_cast<char>(frame.FormatFlags));
  out.append(frame.Content);
}

