/*
 * Turns values and text into finished lines and touches no file. Text is first split at its line
 * breaks, and each piece is then wrapped on its own, so a wrapped line never joins two source
 * lines. The header and footer are assembled from the same small helpers for delimiters and times.
 * Nothing is kept between calls; the current time comes in as a parameter.
 */
#include "printing/text_layout.h"

#include <QLocale>

namespace textlayout {

namespace {

bool IsBlankOrControl(QChar c)
{
  return c.unicode() <= 0x20;
}

bool IsBreakChar(QChar c)
{
  return c == u' ' || c == u'\t' || c == u'-' || c == u'.';
}

bool IsBlank(QChar c)
{
  return c == u' ' || c == u'\t';
}

// Gives 0 when the first `length` characters are all blanks, which WrapLine takes as the sign of
// mere indentation.
qsizetype LengthWithoutTrailingBlanks(const QString& text, qsizetype length)
{
  while (length > 0 && IsBlank(text[length - 1]))
    --length;
  return length;
}

// Each pass removes at least one character from `rest`, so the loop ends. With maxCol 7, "aaa bbb
// ccc" has breaks at 3 and 7; the blank at 7 does not count towards the width, so "aaa bbb" goes
// out and "ccc" remains.
void WrapLine(const QString& line, int maxCol, QStringList& out)
{
  QString rest = line;
  while (rest.size() > maxCol) {
    // The last break that keeps the piece within the line, else the first
    // one after it (a word longer than a line is never cut).
    qsizetype cut = -1;
    for (qsizetype i = 0; i < rest.size(); ++i) {
      if (!IsBreakChar(rest[i]))
        continue;
      const qsizetype length = LengthWithoutTrailingBlanks(rest, i + 1);
      if (length == 0)
        continue;  // only indentation so far
      if (length <= maxCol) {
        cut = i;
      } else {
        if (cut < 0)
          cut = i;
        break;
      }
    }
    // No break, or only one at the very end, leaves nothing to move to a next line: "abcdefgh."
    // stays whole with maxCol 5.
    if (cut < 0 || cut + 1 >= rest.size())
      break;
    out << rest.left(LengthWithoutTrailingBlanks(rest, cut + 1));
    qsizetype next = cut + 1;
    while (next < rest.size() && IsBlank(rest[next]))
      ++next;
    rest = rest.mid(next);
  }
  out << rest;
}

}  // namespace

QString LineNumberText(int lineNumber)
{
  // Four is a minimum width: 7 gives "   7: ", while 12345 makes the prefix one character longer.
  return QString::asprintf("%4d: ", lineNumber);
}

QString DatePrefix(const QDateTime& now)
{
  return now.toString(QStringLiteral("yyyy-MM-dd "));
}

QString TimePrefix(const QDateTime& now)
{
  return now.toString(QStringLiteral("HH:mm:ss")) + u'|';
}

QString DateTimeText(const QDateTime& now)
{
  const QLocale locale = QLocale::system();
  return locale.toString(now.date(), QLocale::LongFormat) + QStringLiteral(" - ") +
         locale.toString(now.time(), QLocale::ShortFormat);
}

QString TrimRight(const QString& text)
{
  qsizetype length = text.size();
  while (length > 0 && IsBlankOrControl(text[length - 1]))
    --length;
  return text.left(length);
}

QStringList SplitLines(const QString& text)
{
  QStringList lines;
  qsizetype start = 0;
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n')
      continue;
    lines << text.mid(start, i - start);
    // The LF of a CR LF is skipped here, or the pair would count as two breaks and add an empty
    // line.
    if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  if (start < size || lines.isEmpty())
    lines << text.mid(start);
  return lines;
}

QStringList WrapLines(const QString& text, int maxCol)
{
  const QStringList lines = SplitLines(text);
  if (maxCol <= 0)
    return lines;
  QStringList out;
  for (const QString& line : lines)
    WrapLine(line, maxCol, out);
  return out;
}

QString DelimiterLine(int length)
{
  return QString(qMax(length, 0), u'-');
}

QStringList CommandLineLines(const QStringList& arguments)
{
  // value(0) gives an empty string for an empty list, where arguments[0] would be out of range.
  QStringList lines{QStringLiteral("Command line:"), arguments.value(0)};
  for (qsizetype i = 1; i < arguments.size(); ++i)
    lines << QStringLiteral("Option: \"%1\"").arg(arguments[i]);
  return lines;
}

QStringList SystemInfoLines(const QString& systemInfo, const QString& additionalInfo)
{
  QStringList lines{systemInfo};
  if (!additionalInfo.isEmpty())
    lines << additionalInfo;
  return lines;
}

// Without the optional blocks this gives five lines for a new file and four when appending. An
// empty line parts the two blocks only if both are wanted, and the second delimiter appears only
// if at least one is.
QStringList HeaderLines(const THeaderInfo& info)
{
  QStringList lines;
  const QString when = DateTimeText(info.now);
  lines << info.productRelease;
  if (info.appending) {
    lines << QStringLiteral("Opened:  ") + when;
  } else {
    lines << QStringLiteral("Report File: ") + info.fileName;
    lines << QStringLiteral("Created: ") + when;
  }
  lines << DelimiterLine(info.lineLength);

  const bool cmdLine = info.includeCmdLine;
  if (cmdLine)
    lines << CommandLineLines(info.arguments);
  if (info.includeSysInfo) {
    if (cmdLine)
      lines << QString();
    lines << SystemInfoLines(info.systemInfo, info.additionalInfo);
  }
  if (cmdLine || info.includeSysInfo)
    lines << DelimiterLine(info.lineLength);
  lines << QString();
  return lines;
}

QStringList FooterLines(const QDateTime& now, int lineLength)
{
  return {QString(), DelimiterLine(lineLength), QStringLiteral("Closed:  ") + DateTimeText(now),
          QStringLiteral("<End of file>")};
}

}  // namespace textlayout
