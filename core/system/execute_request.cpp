/*
 * Turns request text into a TCommand and builds the request texts that a sender needs.
 * DoExecuteMacro cuts out the bracketed text, MatchMacro compares it with each macro name, and
 * Dequoted undoes what Quoted did to a path. The two sides must keep the same quoting rules, or a
 * forwarded path would arrive changed.
 */
#include "core/system/execute_request.h"

#include <array>

namespace {

bool IsBlankOrControl(QChar c)
{
  return c.unicode() <= 0x20;
}

QStringView TrimBlanks(QStringView text)
{
  // Both loops stop when the ends meet, so a text of nothing but blanks gives an empty view.
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlankOrControl(text[begin]))
    ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1]))
    --end;
  return text.sliced(begin, end - begin);
}

// A text enclosed in double quotes loses them, and each doubled quote inside
// stands for one; any other text stays as it is.
QString Dequoted(QStringView text)
{
  // The length test matters for a single quote character, which is both first and last.
  if (text.size() < 2 || text.front() != u'"' || text.back() != u'"')
    return text.toString();
  const QStringView inside = text.sliced(1, text.size() - 2);
  QString out;
  out.reserve(inside.size());
  for (qsizetype i = 0; i < inside.size(); ++i) {
    out.append(inside[i]);
    // Skips the second quote of a pair: a""b becomes a"b. A lone quote inside is kept.
    if (inside[i] == u'"' && i + 1 < inside.size() && inside[i + 1] == u'"')
      ++i;
  }
  return out;
}

QString Quoted(const QString& path)
{
  QString doubled = path;
  doubled.replace(u'"', QStringLiteral("\"\""));
  return u'"' + doubled + u'"';
}

}  // namespace

bool MatchMacro(QStringView inner, QStringView name, QString& argument)
{
  // Only the beginning is compared, so "pasted" also matches "paste", and the argument is then the
  // whole text.
  if (!inner.startsWith(name, Qt::CaseInsensitive))
    return false;
  const QStringView rest = inner.sliced(name.size());
  // For FileOpen("/a b") the rest is ("/a b"), and the argument becomes /a b.
  if (rest.size() >= 2 && rest.front() == u'(' && rest.back() == u')')
    argument = Dequoted(rest.sliced(1, rest.size() - 2));
  else
    argument = inner.toString();
  return true;
}

std::optional<TCommand> DoExecuteMacro(QStringView request)
{
  qsizetype lineEnd = 0;
  while (lineEnd < request.size() && request[lineEnd] != u'\r' && request[lineEnd] != u'\n')
    ++lineEnd;
  const QStringView line = TrimBlanks(request.first(lineEnd));
  if (line.size() < 2 || line.front() != u'[' || line.back() != u']')
    return std::nullopt;
  const QStringView inner = line.sliced(1, line.size() - 2);

  struct Macro {
    const char16_t* name;
    TCmd cmd;
  };
  static constexpr std::array<Macro, 4> kMacros{{{u"fileopen", cmd_FileOpen},
                                                 {u"folderopen", cmd_FolderOpen},
                                                 {u"paste", cmd_Paste},
                                                 {u"quit", cmd_QuitApp}}};
  // No name is the beginning of another, so the order of the table does not matter. A new name
  // must keep to this or stand before the shorter one.
  for (const Macro& macro : kMacros) {
    QString argument;
    if (MatchMacro(inner, QStringView(macro.name), argument))
      return TCommand{macro.cmd, 0, argument};
  }
  return std::nullopt;
}

QString FileOpenRequest(const QString& path)
{
  // For the path /a"b this gives [FileOpen("/a""b")]. The capitals do no harm, since names are
  // matched ignoring case.
  return QStringLiteral("[FileOpen(") + Quoted(path) + QStringLiteral(")]");
}

QString FolderOpenRequest(const QString& path)
{
  return QStringLiteral("[FolderOpen(") + Quoted(path) + QStringLiteral(")]");
}
