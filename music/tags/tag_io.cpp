/*
 * Moves bytes between buffers and descriptors or Qt devices, and converts bytes to and from
 * numbers and text. The functions share no state, so they can be called in any order. The two
 * device readers treat an early end differently: ReadExact fails, while ReadBlock succeeds with a
 * smaller buffer, so its caller has to look at the size it got.
 */
#include "music/tags/tag_io.h"

#include <cerrno>

#include <unistd.h>

namespace music_io {

bool WriteAllAt(int fd, const char* data, qint64 size, qint64 offset)
{
  while (size > 0) {
    const ssize_t done = ::pwrite(fd, data, static_cast<size_t>(size), offset);
    if (done < 0 && errno == EINTR)
      continue;
    // A result of 0 counts as a failure too, as retrying it could loop forever.
    if (done <= 0)
      return false;
    data += done;
    size -= done;
    offset += done;
  }
  return true;
}

bool ReadExact(QIODevice& device, qint64 count, QByteArray& out)
{
  out.clear();
  if (count < 0)
    return false;
  out.resize(count);
  qint64 done = 0;
  while (done < count) {
    const qint64 got = device.read(out.data() + done, count - done);
    if (got <= 0)
      break;
    done += got;
  }
  // Cuts off the part of the buffer that no read filled.
  out.resize(done);
  return done == count;
}

bool ReadBlock(QIODevice& device, qint64 offset, qint64 count, QByteArray& out)
{
  out.clear();
  if (offset < 0 || count < 0 || !device.seek(offset))
    return false;
  const qint64 left = device.size() - offset;
  // An offset at or past the end is no error: the result is empty and true.
  if (left <= 0)
    return true;
  // The device's size bounds the buffer, so an oversized count allocates no more than is there:
  // 128 asked with 100 left gives 100.
  out.resize(qMin(count, left));
  qint64 done = 0;
  while (done < out.size()) {
    const qint64 got = device.read(out.data() + done, out.size() - done);
    if (got < 0)
      return false;
    if (got == 0)
      break;
    done += got;
  }
  out.resize(done);
  return true;
}

QByteArray TrimRightBytes(const QByteArray& bytes)
{
  qsizetype end = bytes.size();
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
  // trimmed as blanks.
  while (end > 0 && static_cast<unsigned char>(bytes[end - 1]) <= 32)
    --end;
  return bytes.left(end);
}

QString TrimControls(const QString& text)
{
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= 32)
    ++begin;
  while (end > begin && text[end - 1].unicode() <= 32)
    --end;
  return text.mid(begin, end - begin);
}

QString DecodeUtf16(const char* data, qsizetype bytes, bool bigEndian)
{
  QString text;
  text.resize(bytes / 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto a = static_cast<unsigned char>(data[2 * i]);
    const auto b = static_cast<unsigned char>(data[2 * i + 1]);
    // The bytes 01 41 give U+0141 in big-endian order and U+4101 in little-endian order.
    text[i] = QChar(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  return text;
}

void AppendUtf16LE(QByteArray& out, const QString& text)
{
  out.reserve(out.size() + 2 * text.size());
  for (QChar ch : text) {
    out.append(static_cast<char>(ch.unicode() & 0xFF));
    out.append(static_cast<char>(ch.unicode() >> 8));
  }
}

quint32 BigEndian(const char* p, int count)
{
  quint32 value = 0;
  for (int i = 0; i < count; ++i)
    value = (value << 8) | static_cast<unsigned char>(p[i]);
  return value;
}

quint32 Synchsafe(const char* p)
{
  quint32 value = 0;
  // Each byte adds seven bits: 00 00 02 01 gives 2 * 128 + 1 = 257.
  for (int i = 0; i < 4; ++i)
    value = (value << 7) | (static_cast<unsigned char>(p[i]) & 0x7F);
  return value;
}

QByteArray BigEndianBytes(quint32 value, int count)
{
  QByteArray b(count, '\0');
  // Filled from the last byte backwards; count may be 4 at most, as a 32-bit value cannot be
  // shifted by 32.
  for (int i = 0; i < count; ++i)
    b[count - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return b;
}

QByteArray SynchsafeBytes(quint32 value)
{
  QByteArray b(4, '\0');
  // Only the low 28 bits fit in four groups; higher ones are dropped.
  for (int i = 0; i < 4; ++i)
    b[3 - i] = static_cast<char>((value >> (7 * i)) & 0x7F);
  return b;
}

}  // namespace music_io
