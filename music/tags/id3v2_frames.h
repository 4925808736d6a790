#pragma once
// The frames of an ID3v2 tag as the tag stores them, read once for the field
// reader and the carrier of a rewritten tag (id3v2_convert.h): the
// unsynchronisation undone and the bytes their flags add taken off; and the
// texts of their contents in the four encodings.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// A frame as the tag stores it. A tag-wide unsynchronisation (versions 2.2
// and 2.3: the frame headers included) is undone before the frames are
// parted; a version 2.4 frame's own one in `Data` only.
struct TID3v2StoredFrame {
  QByteArray ID;  // 3 characters in version 2.2, else 4, as stored
  std::uint8_t StatusFlags = 0;  // the two flag bytes of the tag's version; 0 in 2.2
  std::uint8_t FormatFlags = 0;
  QByteArray Stored;  // the content as the tag holds it
  // The content without what the flags put before it; still compressed or
  // encrypted when they say so.
  QByteArray Data;
  bool Compressed = false;
  bool Encrypted = false;
  bool Grouped = false;
  char Group = 0;
  char Method = 0;  // of the encryption
  qint64 DataLength = -1;  // the size the flags give the plain data; -1 when none
  bool Complete = true;  // false when the flags promise bytes the frame lacks
};

struct TID3v2StoredTag {
  int Version = 0;  // 2, 3 or 4; 0 when the bytes hold no tag of those
  std::vector<TID3v2StoredFrame> Frames;
  // The frames were read to the tag's end: through frames of valid
  // identifiers to its last byte, or to padding, what follows the last
  // frame once the bytes form none (zeros, or another program's bytes).
  // False when a frame of no valid identifier or bytes that are no frame
  // stand before a frame, a frame claims more bytes than the tag has, or a
  // read failed.
  bool Complete = false;
};

// Header, extended header and frame header sizes of the format.
constexpr int kID3v2HeaderSize = 10;
// The largest tag size the header's 28 bits can say.
constexpr qint64 kID3v2MaxBodySize = 0x0FFFFFFF;

// Total size of the tag whose first 10 bytes are `header`, footer included;
// 0 when it is no tag or does not fit in a file of `fileSize` bytes.
qint64 ID3v2TotalSize(const QByteArray& header, qint64 fileSize);

// The frames of `tag` (a whole tag from its header on; bytes past the size
// in its header are ignored) in tag order, as stored. An extended header is
// skipped by its size; the scan ends at padding, at a frame that claims
// more bytes than the tag has, or at the end; of several readings the one
// that reaches furthest when none reaches zero padding or the end. A tag whose header announces
// an extended header that is not there, or a version 2.4 tag with plain
// frame sizes, is read as it was written when only that reading walks the
// tag to its end.
TID3v2StoredTag ReadID3v2StoredTag(const QByteArray& tag);

// Whether a frame of this identifier, as stored, is to be read.
using TID3v2Wanted = std::function<bool(const QByteArray& id)>;

// The same for the tag of `size` bytes at the start of `device`, reading
// only the frames `wanted` takes (and the bytes a tag-wide
// unsynchronisation needs); a read that fails ends the scan.
TID3v2StoredTag ReadID3v2StoredTag(QIODevice& device, qint64 size, const TID3v2Wanted& wanted);

// Where the text from `pos` on ends in the content of a frame in
// `encoding`: the offset of its terminator, a zero byte in Latin-1 and
// UTF-8, a zero 16-bit unit in UTF-16; -1 when it has none.
qsizetype ID3v2TerminatorAt(const QByteArray& content, int encoding, qsizetype pos);
// The size of that terminator.
qsizetype ID3v2TerminatorSize(int encoding);

// Whether UTF-16 bytes begin with a byte-order mark (either order).
bool ID3v2ByteOrderMarked(const char* p, qsizetype size);

// Text in one of the four encodings, without the encoding byte: 0 Latin-1,
// 1 UTF-16 after a byte-order mark (little-endian without one), 2 UTF-16
// big-endian, 3 UTF-8.
QString DecodeID3v2Text(int encoding, const char* p, qsizetype size);

// The texts from `pos` to the end of a frame's content in `encoding`, each
// ended by a terminator, the last one's optional: the values of a version
// 2.4 text frame.
QStringList ID3v2Values(const QByteArray& content, int encoding, qsizetype pos);

// The same values parted by "/", as a version 2.3 tag holds several; the
// terminators after the last value end it and part nothing. `count` gets
// the number of values joined.
QString ID3v2JoinedValues(const QByteArray& content, int encoding, qsizetype pos,
                          qsizetype* count = nullptr);

// Whether a frame identifier as stored is one: capital letters and digits.
bool ID3v2ValidID(const QByteArray& id);

// The version 2.4 frames of a chapter or table of contents, from `pos` of
// its content to the end, in the size reading that walks them furthest.
std::vector<TID3v2StoredFrame> ReadID3v2FrameSequence(const QByteArray& content, qsizetype pos);
