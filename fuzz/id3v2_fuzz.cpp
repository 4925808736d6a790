// The ID3v2 reader on arbitrary bytes as a whole file, then the tag a write
// would put in its place: the old frames carried over in version 2.3 form,
// or none when the old tag cannot be carried over whole.
// Both read the frames through the one frame reader, which gives the same
// frames from memory as from the device. Read and written again, the new
// tag settles: a field left empty may first show a frame the old tag hid
// from the reader (a fallback frame, a compressed one the carrier inflates),
// but the tag written after that is written again unchanged.
#include "fuzz/fuzz_target.h"
#include "music/tags/id3v2_convert.h"
#include "music/tags/id3v2_tag.h"

#include <QBuffer>

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly))
    return;
  TID3v2 tag;
  tag.ReadFromDevice(buffer);
  // Read from memory or from the device as the scan goes, the frames are
  // the same.
  const QByteArray oldTag = bytes.left(tag.Size());
  const TID3v2StoredTag inMemory = ReadID3v2StoredTag(oldTag);
  const TID3v2StoredTag fromDevice = ReadID3v2StoredTag(buffer, tag.Size(), {});
  const std::vector<TID3v2StoredFrame>& frames = inMemory.Frames;
  const std::vector<TID3v2StoredFrame>& read = fromDevice.Frames;
  // Both take the same layout of the frames, and walk it as far.
  if (read.size() != frames.size() || fromDevice.Complete != inMemory.Complete)
    std::abort();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const TID3v2StoredFrame& frame = frames[i];
    if (read[i].ID != frame.ID || read[i].Stored != frame.Stored || read[i].Data != frame.Data)
      std::abort();
    // The bytes the flags add come off the front: what is left is never more.
    if (frame.Complete && frame.Data.size() > frame.Stored.size())
      std::abort();
  }
  (void)ReadID3v2Frames(bytes);
  // A tag the carrier cannot take whole is not rewritten.
  const TID3v2Image image = tag.BuildTag(oldTag);
  if (image.Refused && !image.Bytes.isEmpty())
    std::abort();
  if (image.Bytes.isEmpty())
    return;
  if (image.InPlace && image.Bytes.size() != oldTag.size())
    std::abort();

  const auto rewrite = [](const QByteArray& tagBytes) {
    QBuffer written;
    written.setData(tagBytes);
    TID3v2 again;
    if (!written.open(QIODevice::ReadOnly) || !again.ReadFromDevice(written))
      std::abort();
    return again.BuildTag(tagBytes).Bytes;
  };
  const QByteArray second = rewrite(image.Bytes);
  if (second.isEmpty() || rewrite(second) != second)
    std::abort();
}
