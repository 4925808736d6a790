#pragma once
// M3U play lists: read with or without the "#EXTM3U" line, in UTF-8 or
// UTF-16 by their byte-order marks; without a mark, bytes that are valid
// UTF-8 as UTF-8 and any others in the ANSI code page. Written as "#EXTM3U"
// and the given lines, in ANSI or UTF-16.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Fills `files` with the full paths of the play list's MP3 entries, in order;
// an entry may be a local "file://" URL. An entry that names a file of
// another machine (a network path, a URL with another host or of another
// scheme, a drive letter) is missing here: it gives no path. Empty lines and comment lines other
// than "#EXTINF:" before the first entry are passed over; false, with
// nothing added, when that first entry is not an MP3 file. A file
// that cannot be read, or that is no regular file (a pipe is never waited
// on), throws std::runtime_error.
bool LoadM3UPlayList(const QString& fileName, QStringList& files);

// The same for the bytes of a play list whose relative entries are resolved
// against `folder`.
bool ParseM3UPlayList(const QByteArray& bytes, const QString& folder, QStringList& files);

// Writes "#EXTM3U" and the lines, each ended by CR LF: in the ANSI code page
// without a byte-order mark when `ansi`, else UTF-16 little-endian with one.
// An existing play list is replaced in one step; false on any error. A line
// the code page cannot hold would name another file: then nothing is
// written, the result is false and `unencodable` (when given) takes the
// first such line.
bool SaveM3UPlayList(const QString& fileName, const QStringList& lines, bool ansi,
                     QString* unencodable = nullptr);
