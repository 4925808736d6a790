/*
 * Builds the multi-line hint text of a grid entry in two stages. ReadThumbEntryHint does the file
 * access, picking a reader by the entry's type, and hands the result to GetThumbEntryHint, which
 * only formats what it is given. That one writes the lines common to all entries and lets TagPart
 * or ExifPart add the rest. Both helpers return their lines without a trailing "\r", so the caller
 * alone decides on the separator before them.
 */
#include "imaging/ui/thumb_entry_hint.h"

#include "core/files/file_helpers.h"
#include "imaging/exif_info.h"
#include "imaging/jpeg/exif_reader.h"
#include "music/mp3_tag.h"
#include "music/mp3_texts.h"

#include <exception>

namespace {

// "/pics/a.jpg" gives "/pics" and "/a.jpg" gives "/", since cutting at the slash would leave
// nothing there; a bare name gives an empty string.
QString FolderOf(const QString& path)
{
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0)
    return {};
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString TagPart(const TMP3Tag& tag)
{
  QString text;
  for (const TMP3RowType row : {rtTitle, rtArtist, rtAlbum, rtGenre, rtYear, rtTrack}) {
    const QString value = GetMP3ColumnText(row, tag);
    if (!value.isEmpty())
      text += GetMP3ColumnCaption(row) + QStringLiteral(": ") + value + u'\r';
  }
  // In the numeric fields 0 means unknown, so their lines are left out.
  if (tag.Duration != 0)
    text += GetMP3ColumnCaption(rtDuration) + QStringLiteral(": <") +
            GetMP3ColumnText(rtDuration, tag) + QStringLiteral(">\r");
  // The rate is held in kbit/s and shown so, as in the music lists.
  if (tag.BitRate != 0)
    text += GetMP3ColumnCaption(rtBitRate) + QStringLiteral(": ") +
            GetMP3ColumnText(rtBitRate, tag) + u'\r';
  if (tag.SampleRate != 0)
    text += GetMP3ColumnCaption(rtSampleRate) + QStringLiteral(": ") +
            GetMP3ColumnText(rtSampleRate, tag) + u'\r';
  // Every line above ends in "\r"; the last one is dropped here, and a tag without any values
  // stays empty, which the caller tests for.
  if (text.endsWith(u'\r'))
    text.chop(1);
  return text;
}

QString ExifPart(const QStringList& lines)
{
  const TExifInfo info(lines);
  using TAccessor = bool (TExifInfo::*)(QString&, QString&) const;
  // The table order is the order of the lines in the hint.
  static constexpr TAccessor kOrder[] = {
    &TExifInfo::GetMake,         &TExifInfo::GetModel,       &TExifInfo::GetPixelXDimension,
    &TExifInfo::GetPixelYDimension, &TExifInfo::GetExposureTime, &TExifInfo::GetFNumber,
    &TExifInfo::GetFocalLength,  &TExifInfo::GetISOSpeedRatings, &TExifInfo::GetDateTime,
  };
  QStringList parts;
  for (const TAccessor accessor : kOrder) {
    QString property;
    QString value;
    // An accessor fills in both caption and value; when it returns false its line is skipped.
    if ((info.*accessor)(property, value))
      parts.append(property + QStringLiteral(": ") + value);
  }
  return parts.join(u'\r');
}

}  // namespace

QString GetThumbEntryHint(const TBmpFileEntry& Entry, const TMP3Tag* Tag,
                          const QStringList& ExifLines)
{
  const QString& path = Entry.FileName;
  // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path as the name.
  QString hint = path.mid(path.lastIndexOf(u'/') + 1) + QStringLiteral(" (") +
                 FormatByteSize(double(Entry.FileSize)) + QStringLiteral(")\r") +
                 FormatShortDateTime(Entry.FileDateLocal) + u'\r' + FolderOf(path);
  // The entry's type decides which argument counts: a tag passed for an image, or EXIF lines for a
  // sound, are ignored.
  if (Entry.FileType == tfbSoundMP3) {
    // A file without a tag only has its name for a title: nothing to add.
    if (Tag && Tag->Valid) {
      const QString part = TagPart(*Tag);
      if (!part.isEmpty())
        hint += QStringLiteral("\r\r") + part;
    }
  } else if (Entry.FileType == tfbImage && !ExifLines.isEmpty()) {
    hint += QStringLiteral("\r-----\r") + ExifPart(ExifLines);
  }
  return hint;
}

QString ReadThumbEntryHint(const TBmpFileEntry& Entry)
{
  if (Entry.FileType == tfbSoundMP3) {
    TMP3Tag tag;
    if (ReadMP3Tag(Entry.FileName, tag))
      return GetThumbEntryHint(Entry, &tag, {});
    return GetThumbEntryHint(Entry, nullptr, {});
  }
  QStringList lines;
  if (Entry.FileType == tfbImage) {
    try {
      ReadExifTags(Entry.FileName, lines);
    } catch (const std::exception&) {
      // A damaged, unreadable or vanished file gives its hint without the
      // EXIF part.
      lines.clear();
    }
  }
  return GetThumbEntryHint(Entry, nullptr, lines);
}
