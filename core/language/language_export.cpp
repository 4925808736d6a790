/*
 * Builds a Pascal unit of string constants from a language unit's text variables and writes it to
 * a file. PascalUnitText walks the items twice, first for the name column's width, then to emit a
 * constant for each starred item that has a caption. WrapLine cuts long text into source lines,
 * and Quoted makes each one a literal. ExportAsPascal has the whole text ready before anything is
 * written, so a reference loop leaves the file untouched.
 */
#include "core/language/language_export.h"

#include "core/language/language_unit.h"
#include "core/files/streams.h"
#include "core/text/text_lines.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr qsizetype kWrapColumn = 100;

bool IsBreakChar(QChar c)
{
  return c == u' ' || c == u'-' || c == u'\t';
}

// Breaks a line longer than the column after its last blank, hyphen or tab
// that fits; the break character stays on the line, so that the pieces
// joined again give the text back. A word longer than the column is not
// broken.
QStringList WrapLine(const QString& line)
{
  QStringList pieces;
  qsizetype from = 0;
  while (line.size() - from > kWrapColumn) {
    qsizetype cut = -1;
    // Starts at the last column that fits and stops short of from, so a piece has 2 to 100
    // characters: a blank at index 99 gives cut 100.
    for (qsizetype i = from + kWrapColumn - 1; i > from; --i) {
      if (IsBreakChar(line[i])) {
        cut = i + 1;
        break;
      }
    }
    // The search below leaves out the last character, since a cut after it would leave an empty
    // piece.
    if (cut < 0) {
      // No break within the column: at the next break character, if any.
      for (qsizetype i = from + kWrapColumn; i < line.size() - 1 && cut < 0; ++i)
        if (IsBreakChar(line[i]))
          cut = i + 1;
      if (cut < 0)
        break;
    }
    pieces.append(line.mid(from, cut - from));
    from = cut;
  }
  pieces.append(line.mid(from));
  return pieces;
}

QString Quoted(const QString& text)
{
  // Pascal doubles a quote inside a literal: don't becomes 'don''t'.
  return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

}  // namespace

QByteArray PascalUnitText(TLanguage& ALanguage)
{
  static const QString kLineBreakMark = QStringLiteral("\\n");
  QStringList out;
  out.append(QStringLiteral("unit %1;\r\ninterface\r\nconst").arg(ALanguage.LngFileID()));
  qsizetype width = 0;
  for (const TLangItem* item : ALanguage.Items())
    width = std::max(width, item->Name().size());
  for (TLangItem* item : ALanguage.Items()) {
    if (!item->Name().startsWith(u'*'))
      continue;
    const QString caption = item->ReferenceCaption();
    if (caption.isEmpty())
      continue;
    // The width counts the star that mid(1) drops and covers unstarred items too, so no name
    // overruns the column.
    const QString name = item->Name().mid(1).leftJustified(width);
    QStringList lines;
    const QStringList captionLines = SplitTextLines(caption);
    for (qsizetype i = 0; i < captionLines.size(); ++i) {
      // The mark holds no break character, so wrapping cannot split it and it ends the line's last
      // piece.
      const QString line =
          i + 1 < captionLines.size() ? captionLines[i] + kLineBreakMark : captionLines[i];
      lines += WrapLine(line);
    }
    if (lines.size() == 1) {
      // Both values go in with one call, so a %2 inside the caption is not taken for a
      // placeholder.
      out.append(QStringLiteral("  %1 = %2;").arg(name, Quoted(lines.front())));
      continue;
    }
    out.append(QStringLiteral("  %1 =").arg(name));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QString line = lines[i];
      QString after;
      // A caption of the lines Yes and No comes out as 'Yes'#13#10 + followed by 'No';
      if (line.endsWith(kLineBreakMark)) {
        line.chop(kLineBreakMark.size());
        after = QStringLiteral("#13#10");
      }
      out.append(QStringLiteral("    %1%2%3").arg(Quoted(line), after,
                                                 i + 1 < lines.size() ? QStringLiteral(" +")
                                                                      : QStringLiteral(";")));
    }
  }
  out.append(QStringLiteral("implementation\r\nend."));
  return QByteArray("\xEF\xBB\xBF") + (out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

bool TLanguage::ExportAsPascal(const QString& AFileName)
{
  try {
    return WriteBytesToFile(AFileName, PascalUnitText(*this));
  } catch (const ELanguageError&) {
    return false;
  }
}
