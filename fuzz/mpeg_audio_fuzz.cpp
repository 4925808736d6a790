// The MPEG audio reader (with both tags) on arbitrary bytes as a whole file,
// and every value derived from what it found.
#include "fuzz/fuzz_target.h"
#include "music/tags/mpeg_audio.h"

#include <QBuffer>

PICROVA_FUZZ_TARGET(bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly))
    return;
  TMPEGaudio mpeg;
  mpeg.ReadFromDevice(buffer);
  volatile double sink = mpeg.Duration() + mpeg.BitRate() + mpeg.SampleRate() + mpeg.Frames() +
                         mpeg.EncoderID() + (mpeg.Valid() ? 1 : 0);
  (void)sink;
  (void)(mpeg.Encoder().size() + mpeg.Version().size() + mpeg.Layer().size() +
         mpeg.ChannelMode().size() + mpeg.Emphasis().size());
}
