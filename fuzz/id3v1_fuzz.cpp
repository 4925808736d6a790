// The ID3v1 reader on arbitrary bytes as a whole file.
#include "fuzz/fuzz_target.h"
#include "music/tags/id3v1_tag.h"

#include <QBuffer>

PICROVA_FUZZ_TARGET(bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly))
    return;
  TID3v1 tag;
  if (tag.ReadFromDevice(buffer))
    (void)tag.Genre().size();
}
