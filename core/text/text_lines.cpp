/*
 * Replaces CR LF before lone CRs, since the other order would make two breaks of one, and splits
 * lines only after that.
 */
#include "core/text/text_lines.h"

QString NormalizeLineBreaks(QString text)
{
  if (text.contains(u'\r')) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
  }
  return text;
}

QStringList SplitTextLines(const QString& text)
{
  if (text.isEmpty())
    return {};
  const QString normalized = NormalizeLineBreaks(text);
  QStringList lines = normalized.split(u'\n');
  if (normalized.endsWith(u'\n'))
    lines.removeLast();
  return lines;
}
