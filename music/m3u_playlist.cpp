#include "music/m3u_playlist.h"

#include "core/file_replace.h"
#include "core/files/file_helpers.h"
#include "core/files/regular_file.h"
#include "core/text/text_codec.h"
#include "music/tags/tag_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace {

QString DecodePlayList(const QByteArray& bytes)
{
  if (bytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  const bool le = bytes.startsWith("\xFF\xFE");
  if (le || bytes.startsWith("\xFE\xFF"))
    return music_io::DecodeUtf16(bytes.constData() + 2, bytes.size() - 2, !le);
  // Without a mark: what players here write is UTF-8, what they write on
  // Windows the ANSI code page. Bytes above 127 that happen to be valid
  // UTF-8 are all but never text of a code page.
  return DecodeRawBytesText(bytes);
}

// Lines end at CR LF, LF or a lone CR.
QStringList SplitLines(const QString& text)
{
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n')
      continue;
    lines.append(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  if (start < text.size())
    lines.append(text.mid(start));
  return lines;
}

bool IsMP3Entry(const QString& entry)
{
  const qsizetype slash = entry.lastIndexOf(u'/');
  const QString name = entry.mid(slash + 1);
  return name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
}

bool IsSeparator(QChar c)
{
  return c == u'/' || c == u'\\';
}

// A list written on Windows names a file of another machine by a network
// path ("\\host\share\...", also with forward slashes or behind "\\?\"),
// and one of its writer's own drives by the drive's letter. Neither is a
// file of this machine, whatever local path the same characters would
// spell here once the backslashes are separators.
bool NamesAnotherMachine(QStringView path)
{
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
    return true;
  return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == u':' &&
         IsSeparator(path[2]);
}

// "scheme://" as URLs begin; a drive letter is no scheme.
bool IsUrl(QStringView entry)
{
  const qsizetype colon = entry.indexOf(QLatin1String("://"));
  if (colon < 2)
    return false;
  const auto schemeChar = [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'+' || c == u'-' || c == u'.';
  };
  const QStringView scheme = entry.left(colon);
  return scheme[0].isLetter() && std::all_of(scheme.begin(), scheme.end(), schemeChar);
}

// Lists written by players here may name their files as URLs. Only a file
// on this machine (no host, or "localhost") gives a path, from its
// percent-encoded bytes; the query and fragment are no part of it. Anything
// else, and bytes that would name no file or another one (a zero byte, text
// the file system's encoding cannot give back, a network path or a drive
// behind the empty host), is no local file URL: empty then.
QString LocalFileUrlPath(const QString& entry)
{
  static constexpr QLatin1String kScheme("file://");
  if (!entry.startsWith(kScheme, Qt::CaseInsensitive))
    return QString();
  const qsizetype slash = entry.indexOf(u'/', kScheme.size());
  if (slash < 0)
    return QString();
  const QStringView host = QStringView(entry).mid(kScheme.size(), slash - kScheme.size());
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return QString();
  const QStringView rest = QStringView(entry).mid(slash);
  const auto end = std::find_if(rest.begin(), rest.end(),
                                [](QChar c) { return c == u'?' || c == u'#'; });
  const QByteArray bytes =
      QByteArray::fromPercentEncoding(rest.left(end - rest.begin()).toUtf8());
  if (bytes.contains('\0') || !FileNameRoundTrips(bytes))
    return QString();
  const QString path = QFile::decodeName(bytes);
  if (NamesAnotherMachine(path) || NamesAnotherMachine(QStringView(path).mid(1)))
    return QString();
  return path;
}

struct TEntry {
  QString name;  // what the MP3 test looks at
  QString path;  // the full local path; empty when the entry names no file here
};

// An entry that names no file of this machine stays an entry of the list
// (the first-entry test counts it) but gives no path: never a local file
// that happens to have the same letters.
TEntry ResolveEntry(const QString& line, const QDir& base)
{
  // Lists written on Windows separate folders with backslashes.
  const QString entry = QString(line).replace(u'\\', u'/');
  if (NamesAnotherMachine(line))
    return {entry, QString()};
  if (IsUrl(entry)) {
    const QString local = LocalFileUrlPath(entry);
    if (local.isEmpty())
      return {entry, QString()};
    return {local, QDir::cleanPath(local)};
  }
  return {entry, QDir::cleanPath(base.absoluteFilePath(entry))};
}

// Other players put the list's title ("#PLAYLIST:"), directives of their
// own or empty lines in front of the first entry; the first-entry check
// starts behind them.
bool IsPassedOverBeforeFirstEntry(const QString& line)
{
  return line.isEmpty() ||
         (line.startsWith(u'#') && !line.startsWith(QLatin1String("#EXTINF:")));
}

}  // namespace

bool ParseM3UPlayList(const QByteArray& bytes, const QString& folder, QStringList& files)
{
  files.clear();
  QStringList lines = SplitLines(DecodePlayList(bytes));
  if (!lines.isEmpty() && lines.first() == QLatin1String("#EXTM3U")) {
    lines.removeFirst();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) {
                                 return line.startsWith(QLatin1String("#EXTINF:"));
                               }),
                lines.end());
  }
  qsizetype first = 0;
  while (first < lines.size() &&
         IsPassedOverBeforeFirstEntry(music_io::TrimControls(lines[first])))
    ++first;
  const QDir base(folder);
  QStringList found;
  for (qsizetype i = first; i < lines.size(); ++i) {
    const TEntry entry = ResolveEntry(music_io::TrimControls(lines[i]), base);
    if (!IsMP3Entry(entry.name)) {
      if (i == first)
        return false;
      continue;
    }
    if (!entry.path.isEmpty())
      found.append(entry.path);
  }
  files = found;
  return true;
}

bool LoadM3UPlayList(const QString& fileName, QStringList& files)
{
  files.clear();
  TRegularFile file;
  QString reason;
  if (!file.OpenRead(fileName, &reason))
    throw std::runtime_error(
        QStringLiteral("Cannot open the play list %1: %2").arg(fileName, reason).toStdString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw std::runtime_error(
        QStringLiteral("Cannot read the play list %1: %2").arg(fileName, file.errorString()).toStdString());
  return ParseM3UPlayList(bytes, QFileInfo(fileName).absolutePath(), files);
}

bool SaveM3UPlayList(const QString& fileName, const QStringList& lines, bool ansi,
                     QString* unencodable)
{
  if (ansi) {
    for (const QString& line : lines) {
      if (AnsiToString(StringToAnsi(line)) != line) {
        if (unencodable)
          *unencodable = line;
        return false;
      }
    }
  }
  QString text = QStringLiteral("#EXTM3U\r\n");
  for (const QString& line : lines)
    text += line + QLatin1String("\r\n");
  QByteArray bytes;
  if (ansi) {
    bytes = StringToAnsi(text);
  } else {
    bytes.append("\xFF\xFE", 2);
    music_io::AppendUtf16LE(bytes, text);
  }
  return ReplaceFileContents(fileName, bytes, false);
}
