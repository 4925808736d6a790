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

// Lists written by players here may name their files as URLs. Only a file
// on this machine (no host, or "localhost") gives a path, from its
// percent-encoded bytes; the query and fragment are no part of it. Anything
// else, and bytes that would name no file or another one (a zero byte, text
// the file system's encoding cannot give back), is no local file URL:
// empty then.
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
  return QFile::decodeName(bytes);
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
    // Lists written on Windows separate folders with backslashes.
    QString entry = music_io::TrimControls(lines[i]).replace(u'\\', u'/');
    const QString local = LocalFileUrlPath(entry);
    if (!local.isEmpty())
      entry = local;
    if (!IsMP3Entry(entry)) {
      if (i == first)
        return false;
      continue;
    }
    found.append(QDir::cleanPath(base.absoluteFilePath(entry)));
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
