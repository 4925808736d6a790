// The ID3v2 reader on arbitrary bytes as a whole file.
#include "fuzz/fuzz_target.h"
#include "music/id3v2_tag.h"

#include <QBuffer>

PICROVA_FUZZ_TARGET(bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly))
    return;
  TID3v2 tag;
  tag.ReadFromDevice(buffer);
}
