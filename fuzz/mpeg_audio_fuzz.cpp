// The MPEG audio reader (with both tags) on arbitrary bytes as a whole file,
// and every value derived from what it found; read from memory and read as
// the program reads a file, through the windows of one descriptor, it finds
// the same.
#include "fuzz/fuzz_target.h"
#include "music/tags/file_window.h"
#include "music/tags/mpeg_audio.h"

#include <QBuffer>

#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The bytes in a file of their own, for the reader of open files.
int FileOf(const QByteArray& bytes)
{
  const int fd = ::memfd_create("mpeg_audio_fuzz", MFD_CLOEXEC);
  if (fd < 0)
    return -1;
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written,
                              static_cast<size_t>(bytes.size() - written));
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    written += n;
  }
  return fd;
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly))
    return;
  TMPEGaudio mpeg;
  const bool found = mpeg.ReadFromDevice(buffer);
  volatile double sink = mpeg.Duration() + mpeg.BitRate() + mpeg.SampleRate() + mpeg.Frames() +
                         mpeg.EncoderID() + (mpeg.Valid() ? 1 : 0);
  (void)sink;
  (void)(mpeg.Encoder().size() + mpeg.Version().size() + mpeg.Layer().size() +
         mpeg.ChannelMode().size() + mpeg.Emphasis().size());

  const int fd = FileOf(bytes);
  if (fd < 0)
    return;
  {
    TFileWindow file(fd);
    TMPEGaudio read;
    if (!file.isOpen() || read.ReadFromDevice(file) != found || read.Valid() != mpeg.Valid() || read.Frames() != mpeg.Frames() ||
        read.BitRate() != mpeg.BitRate() || read.SampleRate() != mpeg.SampleRate() ||
        read.Duration() != mpeg.Duration() || read.Encoder() != mpeg.Encoder() ||
        read.ID3v2().Title() != mpeg.ID3v2().Title() ||
        read.ID3v1().Title() != mpeg.ID3v1().Title())
      std::abort();
  }
  ::close(fd);
}
