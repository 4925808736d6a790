#include "music/m3u_playlist.h"

#include "core/file_replace.h"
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
  const QDir base(folder);
  QStringList found;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Lists written on Windows separate folders with backslashes.
    const QString entry = music_io::TrimControls(lines[i]).replace(u'\\', u'/');
    if (!IsMP3Entry(entry)) {
      if (i == 0)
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
