#pragma once
// The frames of an old ID3v2 tag in their version 2.3 form: what a rewritten
// tag carries over. Frames of versions 2.2 and 2.4 get the identifier, flags
// and text encodings version 2.3 knows, a version 2.4 recording date its
// year, date and time frames. A version 2.4 frame version 2.3 has no
// identifier for keeps its own; only the frames that point into or sign the
// old tag's bytes, and the link frame whose identifier field is longer in
// version 2.4, are left out, and version 2.2 frames without a later form.
#include "music/tags/id3v2_frames.h"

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

// The frames of `tag` (a whole tag from its header on) in tag order, each
// in its version 2.3 form.
std::vector<TID3v2Frame> ReadID3v2Frames(const QByteArray& tag);

// What a rewritten tag carries over from `tag`: the frames of
// ReadID3v2Frames, whether they were read to the tag's end, and how many
// frames it would lose, those with no version 2.3 form (an identifier that
// is none, a version 2.2 frame version 2.3 has no frame for, flags that
// promise bytes the frame lacks). The frames left out on purpose (the seek,
// seek index, signature and link frames of version 2.4) are not lost.
struct TID3v2Carry {
  std::vector<TID3v2Frame> Frames;
  bool Complete = false;
  int Lost = 0;
};
TID3v2Carry CarryID3v2Frames(const QByteArray& tag);

// Appends the frame as it stands in a version 2.3 tag.
void AppendID3v2Frame(QByteArray& out, const TID3v2Frame& frame);
