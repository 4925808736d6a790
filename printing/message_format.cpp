/*
 * Fills arguments into a message in one left-to-right scan that appends to a new string, so a
 * percent sign inside an argument is never read as a placeholder.
 */
#include "printing/message_format.h"

QString FormatMessage(const QString& format, const QStringList& args)
{
  QString result;
  result.reserve(format.size() + 16);
  qsizetype next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c != u'%' || i + 1 >= format.size()) {
      result.append(c);
      continue;
    }
    const QChar kind = format.at(i + 1);
    if (kind == u'%') {
      result.append(u'%');
      ++i;
    } else if ((kind == u'd' || kind == u's') && next < args.size()) {
      result.append(args.at(next++));
      ++i;
    } else {
      result.append(c);
    }
  }
  return result;
}
