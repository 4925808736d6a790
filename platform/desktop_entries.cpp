/*
 * Edits key files line by line and turns desktop entries into argument lists. Parse cuts the bytes
 * into lines and Classify tags each with its group and key, while the text stays untouched for
 * Serialize to join again. Lookups and edits go by these tags, so a line put into FLines needs
 * them right. A command passes two layers: Value resolves the string escapes, then SplitExec
 * resolves quotes and field codes. Writing goes the other way, QuoteExecArgument first and
 * SetValue's escaping last. FindDesktopFile tries the spellings of an id in each of the
 * ApplicationFolders.
 */
#include "platform/desktop_entries.h"

#include "platform/strict_utf8.h"
#include "platform/xdg_paths.h"

#include <QFileInfo>

namespace desktop {

namespace {

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

QByteArray TrimBlanks(const QByteArray& text)
{
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin]))
    ++begin;
  while (end > begin && IsBlank(text[end - 1]))
    --end;
  return text.mid(begin, end - begin);
}

// In a file with "\r\n" line ends the "\r" stays in the stored text, so that Serialize gives it
// back. It is dropped only for reading.
QByteArray WithoutCR(const QByteArray& text)
{
  return text.endsWith('\r') ? text.first(text.size() - 1) : text;
}

// One piece of an Exec argument: literal text, or a field code to expand.
struct ExecPiece {
  QString text;
  // Zero marks literal text; otherwise the character that followed "%", with text left empty.
  char16_t code = 0;
};

struct ExecToken {
  std::vector<ExecPiece> pieces;
  // Set by a quote anywhere in the token. It keeps an empty "" as an argument and stops a field
  // code beside it from becoming several arguments.
  bool quoted = false;
};

// Extends the last literal piece, or starts one after a field code: a%fb becomes the pieces "a",
// code f and "b".
void AddLiteral(ExecToken& token, QChar c)
{
  if (token.pieces.empty() || token.pieces.back().code != 0)
    token.pieces.push_back({});
  token.pieces.back().text.append(c);
}

// Splits at blanks outside quotes; inside quotes a backslash takes the next
// character literally. Field codes are recognised outside quotes only.
std::optional<std::vector<ExecToken>> TokenizeExec(QStringView exec)
{
  std::vector<ExecToken> tokens;
  // Empty between tokens. This tells "no token yet" from a token without text, such as "".
  std::optional<ExecToken> current;
  bool inQuotes = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuotes) {
      if (c == u'"') {
        inQuotes = false;
      } else if (c == u'\\' && i + 1 < exec.size()) {
        AddLiteral(*current, exec[++i]);
      } else if (c == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%') {
        // "%%" shrinks to "%" here too, which undoes the doubling of QuoteExecArgument, while a
        // quoted "%f" stays as these two characters.
        AddLiteral(*current, c);
        ++i;
      } else {
        AddLiteral(*current, c);
      }
      continue;
    }
    if (c == u' ' || c == u'\t' || c == u'\n') {
      if (current)
        tokens.push_back(std::move(*current));
      current.reset();
      continue;
    }
    if (!current)
      current.emplace();
    // A quote does not end the token: a"b c"d is the single argument "ab cd".
    if (c == u'"') {
      inQuotes = true;
      current->quoted = true;
    } else if (c == u'%' && i + 1 < exec.size()) {
      const QChar code = exec[++i];
      if (code == u'%')
        AddLiteral(*current, code);
      else
        current->pieces.push_back({QString(), code.unicode()});
    } else {
      AddLiteral(*current, c);
    }
  }
  // A quote left open makes the whole value invalid.
  if (inQuotes)
    return std::nullopt;
  if (current)
    tokens.push_back(std::move(*current));
  return tokens;
}

}  // namespace

// ---- TKeyFile

TKeyFile::Line TKeyFile::Classify(const QByteArray& text, const QByteArray& group)
{
  Line line;
  line.text = text;
  line.group = group;
  const QByteArray trimmed = TrimBlanks(WithoutCR(text));
  // A header takes its own name as group, and Parse hands that on to the lines below it. Lines
  // before the first header have an empty group.
  if (trimmed.size() >= 2 && trimmed.startsWith('[') && trimmed.endsWith(']')) {
    line.header = true;
    line.group = trimmed.mid(1, trimmed.size() - 2);
    return line;
  }
  if (trimmed.isEmpty() || trimmed.startsWith('#'))
    return line;
  // Only the first "=" counts, and a line starting with "=" gets no key, so lookups pass over it
  // but it is still written back.
  const qsizetype equals = trimmed.indexOf('=');
  if (equals > 0)
    line.key = TrimBlanks(trimmed.first(equals));
  return line;
}

TKeyFile TKeyFile::Parse(const QByteArray& bytes)
{
  if (bytes.size() > kMaxKeyFileBytes)
    throw EKeyFileError("key file too large");
  TKeyFile file;
  if (bytes.isEmpty())
    return file;
  QList<QByteArray> lines = bytes.split('\n');
  // "a\nb\n" splits into "a", "b" and an empty piece. That piece stands for the final line end, so
  // it is removed and remembered as a flag.
  file.FFinalNewline = lines.back().isEmpty();
  if (file.FFinalNewline)
    lines.removeLast();
  QByteArray group;
  file.FLines.reserve(static_cast<std::size_t>(lines.size()));
  for (const QByteArray& text : lines) {
    Line line = Classify(text, group);
    group = line.group;
    file.FLines.push_back(std::move(line));
  }
  return file;
}

QByteArray TKeyFile::Serialize() const
{
  QByteArray out;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    if (i > 0)
      out.append('\n');
    out.append(FLines[i].text);
  }
  // With no lines left the output is empty rather than a lone line end.
  if (FFinalNewline && !FLines.empty())
    out.append('\n');
  return out;
}

bool TKeyFile::HasGroup(const QByteArray& group) const
{
  for (const Line& line : FLines) {
    if (line.header && line.group == group)
      return true;
  }
  return false;
}

QList<QByteArray> TKeyFile::Keys(const QByteArray& group) const
{
  QList<QByteArray> keys;
  for (const Line& line : FLines) {
    if (!line.header && !line.key.isEmpty() && line.group == group && !keys.contains(line.key))
      keys << line.key;
  }
  return keys;
}

// Searches all blocks of the group from the top. The index holds only until a line is inserted or
// erased.
std::optional<qsizetype> TKeyFile::Find(const QByteArray& group, const QByteArray& key) const
{
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    const Line& line = FLines[i];
    if (!line.header && !line.key.isEmpty() && line.group == group && line.key == key)
      return static_cast<qsizetype>(i);
  }
  return std::nullopt;
}

std::optional<QByteArray> TKeyFile::RawValue(const QByteArray& group, const QByteArray& key) const
{
  const std::optional<qsizetype> index = Find(group, key);
  if (!index)
    return std::nullopt;
  const QByteArray text = WithoutCR(FLines[static_cast<std::size_t>(*index)].text);
  // Find returns only lines with a key, so "=" is there. The first one ends the key: "Exec=env A=1
  // x" gives "env A=1 x". Blanks after the value are kept.
  qsizetype pos = text.indexOf('=') + 1;
  while (pos < text.size() && IsBlank(text[pos]))
    ++pos;
  return text.mid(pos);
}

std::optional<QString> TKeyFile::Value(const QByteArray& group, const QByteArray& key) const
{
  const std::optional<QByteArray> raw = RawValue(group, key);
  if (!raw)
    return std::nullopt;
  const std::optional<QString> text = DecodeStrictUtf8(*raw);
  if (!text)
    return std::nullopt;
  return UnescapeString(*text);
}

void TKeyFile::SetRawValue(const QByteArray& group, const QByteArray& key, const QByteArray& value)
{
  // The value must hold no line end, as it is stored as one line but would be read back as two.
  // SetValue ensures this by escaping.
  const QByteArray text = key + '=' + value;
  if (const std::optional<qsizetype> index = Find(group, key)) {
    const auto at = static_cast<std::size_t>(*index);
    FLines[at].text = text;
    // Runs backwards so that erasing shifts only lines already visited. With the kept line at 2 of
    // 6 lines, i takes 5, 4 and 3.
    for (std::size_t i = FLines.size(); i-- > at + 1;) {
      const Line& line = FLines[i];
      if (!line.header && line.group == group && line.key == key)
        FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
  Line entry = Classify(text, group);
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    if (!FLines[i].header || FLines[i].group != group)
      continue;
    // After the block's last entry (or its header), before the blank lines
    // and comments that lead to the next group.
    std::size_t insertAt = i + 1;
    // For "[A]", "x=1", "", "# b", "[B]" the scan stops at index 4 with insertAt at 2, right below
    // "x=1".
    for (std::size_t j = i + 1; j < FLines.size() && !FLines[j].header; ++j) {
      if (!FLines[j].key.isEmpty())
        insertAt = j + 1;
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
    return;
  }
  // Sets the new group off with a blank line, unless the last line is blank already. That line
  // lies above the new header, so it gets the previous group.
  if (!FLines.empty() && !TrimBlanks(WithoutCR(FLines.back().text)).isEmpty())
    FLines.push_back(Classify(QByteArray(), FLines.back().group));
  FLines.push_back(Classify('[' + group + ']', group));
  FLines.push_back(std::move(entry));
  FFinalNewline = true;
}

void TKeyFile::SetValue(const QByteArray& group, const QByteArray& key, const QString& value)
{
  SetRawValue(group, key, EscapeString(value).toUtf8());
}

bool TKeyFile::RemoveKey(const QByteArray& group, const QByteArray& key)
{
  const auto before = FLines.size();
  std::erase_if(FLines, [&](const Line& line) {
    return !line.header && !line.key.isEmpty() && line.group == group && line.key == key;
  });
  return FLines.size() != before;
}

// ---- values

QString EscapeString(const QString& value)
{
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    switch (c.unicode()) {
    case '\\': out += QLatin1String("\\\\"); break;
    case '\n': out += QLatin1String("\\n"); break;
    case '\t': out += QLatin1String("\\t"); break;
    case '\r': out += QLatin1String("\\r"); break;
    // A leading blank would be taken for the space around "=".
    case ' ': out += i == 0 ? QLatin1String("\\s") : QLatin1String(" "); break;
    default: out += c;
    }
  }
  return out;
}

QString UnescapeString(QStringView value)
{
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    // A backslash at the very end has nothing to escape and is kept.
    if (c != u'\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    // Both characters are consumed in one step, so a doubled backslash followed by "n" gives a
    // backslash and an "n", not a line end.
    const QChar e = value[++i];
    switch (e.unicode()) {
    case 's': out += u' '; break;
    case 'n': out += u'\n'; break;
    case 't': out += u'\t'; break;
    case 'r': out += u'\r'; break;
    case '\\': out += u'\\'; break;
    default:  // kept for the list splitter ("\;") and the Exec quoting
      out += c;
      out += e;
    }
  }
  return out;
}

QStringList SplitList(QStringView value)
{
  QStringList items;
  QString item;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c == u'\\' && i + 1 < value.size() && value[i + 1] == u';') {
      item += u';';
      ++i;
    } else if (c == u';') {
      // Empty items are dropped, so "a;;b" gives "a" and "b". The last item counts even without
      // its ";".
      if (!item.isEmpty())
        items << item;
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.isEmpty())
    items << item;
  return items;
}

QString JoinList(const QStringList& items)
{
  QString out;
  for (QString item : items) {
    item.replace(u';', QLatin1String("\\;"));
    out += item + u';';
  }
  return out;
}

QString QuoteExecArgument(const QString& argument)
{
  static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  // An empty argument needs quotes, or it would vanish when the line is split.
  bool quote = argument.isEmpty();
  for (const QChar c : argument) {
    if (kReserved.contains(c)) {
      quote = true;
      break;
    }
  }
  QString out;
  if (quote)
    out += u'"';
  for (const QChar c : argument) {
    // Inside quotes only these four need a backslash: a b$c becomes "a b\$c".
    if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
      out += u'\\';
    out += c;
    if (c == u'%')
      out += u'%';
  }
  if (quote)
    out += u'"';
  return out;
}

// ---- entries

std::optional<TDesktopEntry> ReadDesktopEntry(const QByteArray& bytes)
{
  TKeyFile file;
  try {
    file = TKeyFile::Parse(bytes);
  } catch (const EKeyFileError&) {
    return std::nullopt;
  }
  const QByteArray group = kDesktopEntryGroup;
  if (!file.HasGroup(group))
    return std::nullopt;
  // A missing key reads as empty text, so an entry without Exec is still returned and callers have
  // to check the fields they need.
  const auto text = [&](const char* key) { return file.Value(group, key).value_or(QString()); };
  // Only the exact text "true" sets a flag; "True" or "1" leaves it false.
  const auto flag = [&](const char* key) { return text(key) == QLatin1String("true"); };
  TDesktopEntry entry;
  entry.Type = text("Type");
  entry.Name = text("Name");
  entry.Exec = text("Exec");
  entry.Path = text("Path");
  entry.Icon = text("Icon");
  entry.TryExec = text("TryExec");
  entry.MimeType = SplitList(text("MimeType"));
  entry.Terminal = flag("Terminal");
  entry.NoDisplay = flag("NoDisplay");
  entry.Hidden = flag("Hidden");
  return entry;
}

std::optional<QStringList> SplitExec(const QString& exec, const QStringList& files,
                                     const TDesktopEntry& entry)
{
  const std::optional<std::vector<ExecToken>> tokens = TokenizeExec(exec);
  if (!tokens)
    return std::nullopt;
  // The program itself is named, never a field code.
  if (tokens->empty() || (tokens->front().pieces.size() == 1 && tokens->front().pieces[0].code != 0 &&
                          !tokens->front().quoted))
    return std::nullopt;
  QStringList arguments;
  for (const ExecToken& token : *tokens) {
    // Each case ends in continue, which moves on to the next token, so nothing here reaches the
    // joining below. With files a and b, "view %F" gives "view", "a", "b".
    if (token.pieces.size() == 1 && token.pieces.front().code != 0 && !token.quoted) {
      // A field code standing alone may become several arguments, or none.
      switch (token.pieces.front().code) {
      case 'F':
      case 'U': arguments += files; continue;
      case 'f':
      case 'u':
        if (!files.isEmpty())
          arguments << files.front();
        continue;
      case 'i':
        if (!entry.Icon.isEmpty())
          arguments << QStringLiteral("--icon") << entry.Icon;
        continue;
      case 'c':
        if (!entry.Name.isEmpty())
          arguments << entry.Name;
        continue;
      default: continue;
      }
    }
    QString argument;
    // Inside a longer argument a code cannot become several, so even %F takes just the first file:
    // "--file=%F" gives "--file=a", or "--file=" without files. %i and unknown codes add nothing.
    for (const ExecPiece& piece : token.pieces) {
      switch (piece.code) {
      case 0: argument += piece.text; break;
      case 'f':
      case 'F':
      case 'u':
      case 'U': argument += files.value(0); break;
      case 'c': argument += entry.Name; break;
      default: break;
      }
    }
    // Text that expanded to nothing is dropped unless it was quoted.
    if (!argument.isEmpty() || token.quoted)
      arguments << argument;
  }
  if (arguments.isEmpty() || arguments.front().isEmpty())
    return std::nullopt;
  return arguments;
}

QStringList ApplicationFolders()
{
  // The order is the priority: FindDesktopFile takes the first hit, so the user's own entries hide
  // those of the system.
  QStringList roots{xdg::DataHome()};
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dirs.isEmpty())
    dirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts))
    roots << dir;
  QStringList folders;
  for (const QString& root : roots) {
    QString folder = root;
    // Without this "/usr/share/" and "/usr/share" would be listed as two folders.
    while (folder.size() > 1 && folder.endsWith(u'/'))
      folder.chop(1);
    folder += QStringLiteral("/applications");
    if (!folders.contains(folder))
      folders << folder;
  }
  return folders;
}

QString FindDesktopFile(const QString& desktopId)
{
  if (desktopId.isEmpty() || desktopId.contains(u'/') || desktopId.startsWith(u'.') ||
      !desktopId.endsWith(QLatin1String(".desktop")))
    return QString();
  // An id names a file below the folder, with "-" where a sub-folder's "/"
  // stood: "kde-a.desktop" may be "kde/a.desktop". Every choice of dashes is
  // tried, up to a bound that keeps a hostile id cheap.
  std::vector<qsizetype> dashes;
  // The loop ends at -1 when no dash is left, and at once for an id that starts with a dash, which
  // is then tried only as it stands. Eight dashes give at most 256 names.
  for (qsizetype dash = desktopId.indexOf(u'-'); dash > 0 && dashes.size() < 8;
       dash = desktopId.indexOf(u'-', dash + 1))
    dashes.push_back(dash);
  QStringList names;
  // Each bit of mask turns one dash into "/". For "a-b-c.desktop" the names are a-b-c, a/b-c,
  // a-b/c and a/b/c, so the id as written comes first.
  for (unsigned mask = 0; mask < (1u << dashes.size()); ++mask) {
    QString name = desktopId;
    for (std::size_t bit = 0; bit < dashes.size(); ++bit) {
      if (mask & (1u << bit))
        name[dashes[bit]] = u'/';
    }
    names << name;
  }
  // Folders form the outer loop, so any spelling in an earlier folder wins over the plain id in a
  // later one.
  for (const QString& folder : ApplicationFolders()) {
    for (const QString& candidate : names) {
      const QString path = folder + u'/' + candidate;
      if (QFileInfo(path).isFile())
        return path;
    }
  }
  return QString();
}

QString MimeAppsListPath()
{
  return xdg::ConfigHome() + QStringLiteral("/mimeapps.list");
}

}  // namespace desktop
