#pragma once
// The tag editor's rules without its window: several records merged into
// one edit record (a field that differs between them is shown empty), the
// edit record copied back, the track number of a track text, and the test
// whether a text needs Unicode tags.
#include "music/mp3_tag.h"

#include <QList>
#include <QString>

#include <cstdint>

// The eleven fields the editor edits.
enum class TMP3EditField {
  Title,
  Artist,
  Album,
  Year,
  Genre,
  Comment,
  Composer,
  Encoder,
  Copyright,
  Link,
  TrackString,
};
inline constexpr TMP3EditField kMP3EditFields[] = {
    TMP3EditField::Title,    TMP3EditField::Artist,      TMP3EditField::Album,
    TMP3EditField::Year,     TMP3EditField::Genre,       TMP3EditField::Comment,
    TMP3EditField::Composer, TMP3EditField::Encoder,     TMP3EditField::Copyright,
    TMP3EditField::Link,     TMP3EditField::TrackString,
};

QString& EditField(TMP3Tag& tag, TMP3EditField field);
const QString& EditField(const TMP3Tag& tag, TMP3EditField field);

// A copy of the first record with every field emptied that is not the same
// in all records; an empty record for no records.
TMP3Tag MergeEditRecord(const QList<PMP3Tag>& records);

// One record takes every field (empty ones too), several records only the
// fields that are not empty; the track text also sets the track number.
void CopyEditRecord(const TMP3Tag& edit, const QList<PMP3Tag>& records);

// The number before the first "/" (0 when it is none), its low 8 bits.
std::uint16_t TrackFromText(const QString& text);

// The text changes on its way to ISO-8859-1 and back.
bool NeedsUnicode(const QString& text);

// The eleven fields of both records are equal.
bool EditFieldsEqual(const TMP3Tag& a, const TMP3Tag& b);
