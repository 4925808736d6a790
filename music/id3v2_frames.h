#pragma once
// The frames of an ID3v2 tag in their version 2.3 form: what a rewritten
// tag carries over from the old one. Frames of versions 2.2 and 2.4 get the
// identifier, flags and text encodings version 2.3 knows. A version 2.4
// frame version 2.3 has no identifier for keeps its own; only the frames
// that point into or sign the old tag's bytes are left out, and version 2.2
// frames without a version 2.3 form.
#include <QByteArray>

#include <cstdint>
#include <vector>

struct TID3v2Frame {
  QByteArray ID;  // four characters
  std::uint8_t StatusFlags = 0;  // the two flag bytes of version 2.3
  std::uint8_t FormatFlags = 0;
  QByteArray Content;
  // The content as the old tag held it, for matching the frame a reader took.
  QByteArray Stored;
};

// Header, extended header and frame header sizes of the format.
constexpr int kID3v2HeaderSize = 10;
// The largest tag size the header's 28 bits can say.
constexpr qint64 kID3v2MaxBodySize = 0x0FFFFFFF;

// Total size of the tag whose first 10 bytes are `header`, footer included;
// 0 when it is no tag or does not fit in a file of `fileSize` bytes.
qint64 ID3v2TotalSize(const QByteArray& header, qint64 fileSize);

// The frames of `tag` (a whole tag from its header on; bytes past the size
// in its header are ignored) in tag order, each in its version 2.3 form.
// Tag-wide unsynchronisation and an extended header are undone first; the
// scan ends at padding, at a frame that claims more bytes than the tag has,
// or at the end.
std::vector<TID3v2Frame> ReadID3v2Frames(const QByteArray& tag);

// Appends the frame as it stands in a version 2.3 tag.
void AppendID3v2Frame(QByteArray& out, const TID3v2Frame& frame);
