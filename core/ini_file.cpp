/*
 * Loads INI text into an ordered model of lines and turns that model back into bytes.
 * LoadFromBytes settles the encoding and line-break style, then files each raw line under the
 * preamble or the latest section, with key and value parsed beside the raw text. Lookups go
 * through SectionIndex and EntryIndex and use the parsed fields, while ToBytes writes the raw
 * text, so a change must keep both in step, as WriteString does. Edits stay in memory until
 * UpdateFile is called.
 */
#include "core/ini_file.h"

#include "core/file_replace.h"
#include "core/text/text_lines.h"
#include "core/text/text_codec.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LEMark[] = "\xFF\xFE";
constexpr char kUtf16BEMark[] = "\xFE\xFF";

QStringConverter::Encoding Utf16Of(bool bigEndian)
{
  return bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
}

}  // namespace

TIniFile::TIniFile(const QString& AFileName) : FFileName(AFileName)
{
  // When the file can't be opened, the members keep their defaults, so a later UpdateFile writes
  // to this name as UTF-8 without a mark and with LF line ends.
  QFile file(AFileName);
  if (file.open(QIODevice::ReadOnly))
    LoadFromBytes(file.readAll());
}

void TIniFile::LoadFromBytes(const QByteArray& ABytes)
{
  // Clearing first makes a second load replace the contents instead of adding to them.
  FPreamble.clear();
  FSections.clear();
  QString text;
  const bool utf16LE = ABytes.startsWith(kUtf16LEMark);
  if (utf16LE || ABytes.startsWith(kUtf16BEMark)) {
    FEncoding = utf16LE ? TEncoding::Utf16LE : TEncoding::Utf16BE;
    // Only the first mark is the file's; a second one is text. An odd last
    // byte is half a unit and is dropped.
    QStringDecoder decoder(Utf16Of(!utf16LE), QStringConverter::Flag::ConvertInitialBom);
    // The mask rounds down to whole units: 7 bytes leave 5 after the mark, of which 4 are decoded.
    const QByteArray units = ABytes.sliced(2, (ABytes.size() - 2) & ~qsizetype(1));
    text = decoder.decode(units);
  } else if (ABytes.startsWith(kUtf8Mark)) {
    FEncoding = TEncoding::Utf8Mark;
    text = DecodeRawBytesText(ABytes.sliced(3));
  } else {
    FEncoding = TEncoding::Utf8;
    text = DecodeRawBytesText(ABytes);
  }
  const qsizetype firstBreak = text.indexOf(u'\n');
  // The first line break alone decides the style for the whole file; the test for > 0 keeps at()
  // off index -1 when the text starts with a break.
  FCrLf = firstBreak > 0 && text.at(firstBreak - 1) == u'\r';

  for (const QString& raw : SplitTextLines(text)) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      TSection section;
      // A header without "]" takes the rest of the line as its name. Text after "]" is not part of
      // the name but survives in the raw line.
      section.Name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      section.Lines.push_back({raw, QString(), QString()});
      FSections.push_back(std::move(section));
      continue;
    }
    TLine entry{raw, QString(), QString()};
    const qsizetype equals = line.indexOf(u'=');
    // Requiring a character before "=" means an entry's key is never empty, so an empty Key marks
    // the other lines. "a = b=c" splits at the first "=" into "a" and "b=c".
    if (!line.startsWith(u';') && equals > 0) {
      entry.Key = line.left(equals).trimmed();
      entry.Value = line.mid(equals + 1).trimmed();
    }
    (FSections.empty() ? FPreamble : FSections.back().Lines).push_back(std::move(entry));
  }
}

QByteArray TIniFile::ToBytes() const
{
  const QString lineEnd = FCrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString text;
  const auto add = [&](const std::vector<TLine>& lines) {
    for (const TLine& line : lines)
      text += line.Text + lineEnd;
  };
  add(FPreamble);
  for (const TSection& section : FSections)
    add(section.Lines);
  switch (FEncoding) {
  case TEncoding::Utf8: return text.toUtf8();
  case TEncoding::Utf8Mark: return kUtf8Mark + text.toUtf8();
  case TEncoding::Utf16LE:
  case TEncoding::Utf16BE: {
    const bool bigEndian = FEncoding == TEncoding::Utf16BE;
    // The encoder adds no byte-order mark by default, so the mark is put in front by hand.
    QStringEncoder encoder(Utf16Of(bigEndian));
    return QByteArray(bigEndian ? kUtf16BEMark : kUtf16LEMark) + QByteArray(encoder.encode(text));
  }
  }
  return text.toUtf8();
}

bool TIniFile::UpdateFile(QString* AError) const
{
  // The program's own settings: rewritten whatever their mode, as always.
  return ReplaceFileContents(FFileName, ToBytes(), false, AError, true, TReplaceCheck::FolderOnly);
}

int TIniFile::SectionIndex(const QString& ASection) const
{
  // A repeated section is reached by neither reads nor writes, as the first match wins, yet
  // ToBytes still writes it back.
  for (std::size_t i = 0; i < FSections.size(); ++i)
    if (FSections[i].Name.compare(ASection, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

int TIniFile::EntryIndex(const TSection& ASection, const QString& AKey)
{
  for (std::size_t i = 0; i < ASection.Lines.size(); ++i) {
    const QString& key = ASection.Lines[i].Key;
    // Skipping empty keys keeps an empty AKey from matching the header or a comment line.
    if (!key.isEmpty() && key.compare(AKey, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

bool TIniFile::SectionExists(const QString& ASection) const
{
  return SectionIndex(ASection) >= 0;
}

bool TIniFile::ValueExists(const QString& ASection, const QString& AKey) const
{
  const int section = SectionIndex(ASection);
  return section >= 0 && EntryIndex(FSections[section], AKey) >= 0;
}

QString TIniFile::ReadString(const QString& ASection, const QString& AKey,
                             const QString& ADefault) const
{
  const int section = SectionIndex(ASection);
  if (section < 0)
    return ADefault;
  const int entry = EntryIndex(FSections[section], AKey);
  // An entry such as "key=" yields an empty string, not the default.
  return entry < 0 ? ADefault : FSections[section].Lines[entry].Value;
}

void TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue)
{
  QString value = AValue;
  value.replace(u'\r', u' ').replace(u'\n', u' ');
  value = value.trimmed();
  int index = SectionIndex(ASection);
  if (index < 0) {
    // The header line goes in at once because the insertion below relies on Lines never being
    // empty.
    FSections.push_back({ASection, {{u'[' + ASection + u']', QString(), QString()}}});
    index = static_cast<int>(FSections.size()) - 1;
  }
  // Taken only after the push_back above, which may move the sections in memory.
  TSection& section = FSections[index];
  const int entry = EntryIndex(section, AKey);
  if (entry >= 0) {
    TLine& line = section.Lines[entry];
    line.Value = value;
    // The stored spelling of the key is kept, but blanks around it go: " Key = old" becomes
    // "Key=new".
    line.Text = line.Key + u'=' + value;
    return;
  }
  // After the section's last non-blank line, so that a blank line that
  // separates it from the next section stays at its end.
  auto at = section.Lines.end();
  // Stops at the header at the latest: with "[A]", "x=1" and a blank line, the new entry lands at
  // index 2, before the blank.
  while (at - 1 != section.Lines.begin() && (at - 1)->Text.trimmed().isEmpty())
    --at;
  section.Lines.insert(at, {AKey + u'=' + value, AKey, value});
}
