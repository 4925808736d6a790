#pragma once
// Small byte-level helpers shared by the tag, header and play-list code:
// exact reads and writes, the trims of blanks and control codes, UTF-16 in
// either byte order.
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace music_io {

// pwrite of all bytes, retrying short writes; false on any error.
bool WriteAllAt(int fd, const char* data, qint64 size, qint64 offset);

// Reads exactly `count` bytes at the device's position into `out`; false on
// a short read or a read error (out then holds what came).
bool ReadExact(QIODevice& device, qint64 count, QByteArray& out);

// Reads up to `count` bytes at `offset`; the bytes that are really there.
// False when the seek or the read fails outright.
bool ReadBlock(QIODevice& device, qint64 offset, qint64 count, QByteArray& out);

// Removes trailing bytes of value 32 or less.
QByteArray TrimRightBytes(const QByteArray& bytes);

// Removes characters of code 32 or less at both ends.
QString TrimControls(const QString& text);

// UTF-16 code units from bytes in either order; an odd last byte is dropped.
QString DecodeUtf16(const char* data, qsizetype bytes, bool bigEndian);

// Appends the UTF-16 little-endian bytes of a text.
void AppendUtf16LE(QByteArray& out, const QString& text);

// Big-endian numbers of `count` bytes, and the synchsafe numbers of ID3v2
// (four 7-bit groups, the top bit of each byte ignored).
quint32 BigEndian(const char* p, int count);
quint32 Synchsafe(const char* p);
QByteArray BigEndianBytes(quint32 value, int count);
QByteArray SynchsafeBytes(quint32 value);

}  // namespace music_io
