/*
 * Ties each field enumerator to one member of a record and builds the editor's rules on that
 * mapping. Merging, copying back and comparing loop over kMP3EditFields and reach the members
 * through EditField, so a new field needs an enumerator, an entry in that array and a case in the
 * switch. The merged record is a separate value: edits reach the records only through
 * CopyEditRecord.
 */
#include "music/mp3_tag_editor_rules.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

QString& EditField(TMP3Tag& tag, TMP3EditField field)
{
  switch (field) {
  case TMP3EditField::Title:
    return tag.Title;
  case TMP3EditField::Artist:
    return tag.Artist;
  case TMP3EditField::Album:
    return tag.Album;
  case TMP3EditField::Year:
    return tag.Year;
  case TMP3EditField::Genre:
    return tag.Genre;
  case TMP3EditField::Comment:
    return tag.Comment;
  case TMP3EditField::Composer:
    return tag.Composer;
  case TMP3EditField::Encoder:
    return tag.Encoder;
  case TMP3EditField::Copyright:
    return tag.Copyright;
  case TMP3EditField::Link:
    return tag.Link;
  case TMP3EditField::TrackString:
    break;
  }
  return tag.TrackString;
}

const QString& EditField(const TMP3Tag& tag, TMP3EditField field)
{
  // The const is cast away only to share the switch; nothing is written, and the result is const
  // again.
  return EditField(const_cast<TMP3Tag&>(tag), field);
}

TMP3Tag MergeEditRecord(const QList<PMP3Tag>& records)
{
  if (records.isEmpty() || !records.first())
    return TMP3Tag();
  // Members outside the eleven fields, such as FileName and Duration, stay those of the first
  // record.
  TMP3Tag edit = *records.first();
  for (qsizetype i = 1; i < records.size(); ++i) {
    for (TMP3EditField field : kMP3EditFields) {
      if (EditField(*records[i], field) != EditField(*records.first(), field))
        EditField(edit, field).clear();
    }
  }
  return edit;
}

void CopyEditRecord(const TMP3Tag& edit, const QList<PMP3Tag>& records)
{
  const bool single = records.size() == 1;
  for (PMP3Tag tag : records) {
    for (TMP3EditField field : kMP3EditFields) {
      const QString& value = EditField(edit, field);
      // With several records an empty field can mean that they differ, so it must not wipe their
      // own values.
      if (!single && value.isEmpty())
        continue;
      EditField(*tag, field) = value;
      // WriteMP3Tag puts Track into the ID3v1 tag and TrackString into the ID3v2 tag, so the two
      // have to change together.
      if (field == TMP3EditField::TrackString)
        tag->Track = TrackFromText(value);
    }
  }
}

std::uint16_t TrackFromText(const QString& text)
{
  const qsizetype slash = text.indexOf(u'/');
  bool ok = false;
  // "3/12" gives 3, "300" gives 300 & 0xFF = 44, and "abc" or an empty text gives 0.
  const int number = (slash < 0 ? text : text.left(slash)).trimmed().toInt(&ok);
  return ok ? static_cast<std::uint16_t>(number & 0xFF) : 0;
}

bool NeedsUnicode(const QString& text)
{
  QStringEncoder toLatin1(QStringEncoder::Latin1);
  QStringDecoder fromLatin1(QStringDecoder::Latin1);
  const QByteArray bytes = toLatin1(text);
  const QString back = fromLatin1(bytes);
  return toLatin1.hasError() || back != text;
}

bool EditFieldsEqual(const TMP3Tag& a, const TMP3Tag& b)
{
  return std::all_of(std::begin(kMP3EditFields), std::end(kMP3EditFields),
                     [&](TMP3EditField field) { return EditField(a, field) == EditField(b, field); });
}
