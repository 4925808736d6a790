/*
 * Stores a tree of named keys and typed values in one text file per root, and gives callers a
 * registry-style cursor over it. TRegistry turns key strings into paths and calls a RegistryStore,
 * which takes its lock, re-reads the file if it changed on disk, and answers from memory. A change
 * is applied to the tree in memory and also queued; a flush writes the tree out, first replaying
 * the queue on a fresh read if another process changed the file. Methods ending in Locked expect
 * FLock to be held, and apart from FlushLocked they rely on an earlier RefreshLocked.
 */
#include "platform/registry_store.h"

#include "platform/temp_siblings.h"
#include "platform/xdg_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regstore {

namespace {

// The parser compares the whole first line with this text, so changing it makes existing files
// read as damaged.
const QByteArray kHeader = "orvane-settings 1";

// Never returns, which is why the parsing code below carries on after a check without a return of
// its own. The line number is one-based.
[[noreturn]] void Damaged(int line, const char* what)
{
  throw ERegistryFileError(QStringLiteral("settings file line %1: %2")
                               .arg(line)
                               .arg(QLatin1String(what))
                               .toStdString());
}

// Takes both letter cases, since a file may be edited by hand; the writer itself emits lower case.
// Returns -1 for a character that is not a digit, and callers must test for it.
int HexDigit(QChar c)
{
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  if (u >= 'A' && u <= 'F')
    return u - 'A' + 10;
  return -1;
}

// Reads the fields of one line after its keyword; every field is preceded by
// exactly one space.
class LineReader {
public:
  // `pos` must be the index just after the keyword, so that the first field read meets its leading
  // space. The line is only viewed, so its text must outlive the reader.
  LineReader(QStringView line, qsizetype pos, int number) : FLine(line), FPos(pos), FNumber(number)
  {
  }

  bool AtEnd() const { return FPos >= FLine.size(); }

  void Space()
  {
    if (AtEnd() || FLine[FPos] != u' ')
      Damaged(FNumber, "a field is missing");
    ++FPos;
  }

  // Reads one quoted field and undoes the escapes AppendQuoted writes. An empty field is accepted
  // here; callers that need a non-empty name check for it themselves. `maxLength` counts UTF-16
  // units after unescaping, so `\n` counts as one.
  QString Quoted(qsizetype maxLength)
  {
    Space();
    if (AtEnd() || FLine[FPos] != u'"')
      Damaged(FNumber, "a quoted field is expected");
    ++FPos;
    QString out;
    for (;;) {
      if (AtEnd())
        Damaged(FNumber, "a quoted field is not closed");
      const QChar c = FLine[FPos++];
      if (c == u'"')
        break;
      // The writer escapes these characters, so a raw one shows that the text was not written by
      // it or was altered.
      if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        Damaged(FNumber, "a control character is not escaped");
      if (c != u'\\') {
        out.append(c);
      } else {
        if (AtEnd())
          Damaged(FNumber, "an escape is cut");
        const QChar e = FLine[FPos++];
        switch (e.unicode()) {
        case '\\': out.append(u'\\'); break;
        case '"': out.append(u'"'); break;
        case 'n': out.append(u'\n'); break;
        case 'r': out.append(u'\r'); break;
        case 't': out.append(u'\t'); break;
        case 'u': {
          // Checked before the loop, because the four digits are read without further bounds
          // tests.
          if (FLine.size() - FPos < 4)
            Damaged(FNumber, "an escape is cut");
          char16_t unit = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(FLine[FPos++]);
            if (d < 0)
              Damaged(FNumber, "an escape is not hexadecimal");
            unit = char16_t(unit * 16 + d);
          }
          out.append(QChar(unit));
          break;
        }
        default: Damaged(FNumber, "an unknown escape");
        }
      }
      // Tested after each character, so an overlong field stops the read at once instead of
      // growing to the end of the line.
      if (out.size() > maxLength)
        Damaged(FNumber, "a name or text is too long");
    }
    return out;
  }

  // Returns the characters up to the next space or the line's end, as a view into the line. The
  // result can be empty, so the parser of the field has to cope with that.
  QStringView Bare()
  {
    Space();
    const qsizetype start = FPos;
    while (!AtEnd() && FLine[FPos] != u' ')
      ++FPos;
    return FLine.mid(start, FPos - start);
  }

  // Called once a line's fields are read, so that surplus text counts as damage rather than being
  // dropped silently at the next write.
  void End()
  {
    if (!AtEnd())
      Damaged(FNumber, "text after the last field");
  }

private:
  QStringView FLine;
  qsizetype FPos;
  int FNumber;
};

std::int32_t ParseInteger(QStringView text, int line)
{
  qsizetype i = 0;
  const bool negative = !text.isEmpty() && text[0] == u'-';
  if (negative)
    ++i;
  // Ten digits are enough for any 32-bit value, and the limit keeps the sum below far from
  // overflowing 64 bits. A lone minus sign fails here, since nothing follows it.
  if (i == text.size() || text.size() - i > 10)
    Damaged(line, "an integer is malformed");
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u < '0' || u > '9')
      Damaged(line, "an integer is malformed");
    value = value * 10 + (u - '0');
  }
  if (negative)
    value = -value;
  // The range is tested after the sign is applied: -2147483648 passes, while 2147483648 without
  // the sign does not.
  if (value < INT32_MIN || value > INT32_MAX)
    Damaged(line, "an integer is out of range");
  return std::int32_t(value);
}

// Turns two digits into one byte, high half first: `0aff` becomes the bytes 10 and 255. Empty text
// gives an empty array.
QByteArray ParseHex(QStringView text, int line)
{
  if (text.size() % 2 != 0)
    Damaged(line, "binary data has an odd number of digits");
  // Checked before the array is allocated, so an oversized field costs no extra memory.
  if (text.size() / 2 > kMaxValueSize)
    Damaged(line, "binary data is too long");
  QByteArray out(text.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < out.size(); ++i) {
    const int hi = HexDigit(text[2 * i]);
    const int lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0)
      Damaged(line, "binary data is not hexadecimal");
    out[i] = char(hi * 16 + lo);
  }
  return out;
}

// Writes the quoted form that LineReader::Quoted reads back to the same text. The `continue`
// statements inside the switch move on to the next character, skipping the tests below it.
void AppendQuoted(QString& out, const QString& text)
{
  static const char kHex[] = "0123456789abcdef";
  out.append(u'"');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const char16_t u = c.unicode();
    // A complete surrogate pair is one valid character and is copied as it stands. It has to be
    // caught before the surrogate test further down, which would escape both halves.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out.append(c);
      out.append(text[++i]);
      continue;
    }
    switch (u) {
    case '\\': out.append(u"\\\\"); continue;
    case '"': out.append(u"\\\""); continue;
    case '\n': out.append(u"\\n"); continue;
    case '\r': out.append(u"\\r"); continue;
    case '\t': out.append(u"\\t"); continue;
    default: break;
    }
    // A lone surrogate has no UTF-8 form; control characters would break the
    // line structure or be invisible in an editor.
    if (u < 0x20 || u == 0x7F || c.isSurrogate()) {
      out.append(u"\\u");
      for (int shift = 12; shift >= 0; shift -= 4)
        out.append(QChar(kHex[(u >> shift) & 0xF]));
      continue;
    }
    out.append(c);
  }
  out.append(u'"');
}

// Writes a key's own values before descending, because a value line belongs to the latest key line
// above it. `path` holds the names from the root to `key`, and each call leaves it as it found it.
void SerializeKey(const Key& key, QStringList& path, QString& out)
{
  // A key without values needs no line of its own when a sub-key's line
  // names it; so no path is written more often than the reader saw it.
  if (!key.values.empty() || (!path.isEmpty() && key.subKeys.empty())) {
    out.append(u"key");
    for (const QString& name : path) {
      out.append(u' ');
      AppendQuoted(out, name);
    }
    out.append(u'\n');
  }
  for (const auto& [folded, value] : key.values) {
    switch (value.type) {
    case rdString:
      out.append(u"string ");
      AppendQuoted(out, value.name);
      out.append(u' ');
      AppendQuoted(out, value.text);
      break;
    case rdInteger:
      out.append(u"integer ");
      AppendQuoted(out, value.name);
      out.append(u' ');
      out.append(QString::number(value.integer));
      break;
    case rdBinary:
      out.append(u"binary ");
      AppendQuoted(out, value.name);
      // Empty data is written with no third field at all, and the reader takes the missing field
      // as empty data.
      if (!value.binary.isEmpty()) {
        out.append(u' ');
        out.append(QLatin1String(value.binary.toHex()));
      }
      break;
    // A value without a known type has no line form; this `continue` skips the line break too, so
    // no blank line is left.
    case rdUnknown: continue;
    }
    out.append(u'\n');
  }
  for (const auto& [folded, sub] : key.subKeys) {
    path.append(sub->name);
    SerializeKey(*sub, path, out);
    path.removeLast();
  }
}

}  // namespace

// Gives the form under which names are stored in the maps and looked up, so `Software` and
// `SOFTWARE` reach the same entry. The spelling to show is kept separately in the `name` field.
QString Fold(const QString& name)
{
  return name.toCaseFolded();
}

// A backslash separates the parts of a path in TRegistry::Resolve, so a name containing one could
// not be addressed.
bool IsValidKeyName(const QString& name)
{
  return !name.isEmpty() && name.size() <= kMaxKeyNameLength && !name.contains(u'\\');
}

// Unlike a key name, a value name may be empty or contain backslashes; only its length is limited.
bool IsValidValueName(const QString& name)
{
  return name.size() <= kMaxValueNameLength;
}

// An empty path yields the root itself. The pointer refers into the tree and is good only until
// that key is removed or the tree replaced.
const Key* FindKey(const Key& root, const QStringList& path)
{
  const Key* key = &root;
  for (const QString& name : path) {
    const auto it = key->subKeys.find(Fold(name));
    if (it == key->subKeys.end())
      return nullptr;
    key = it->second.get();
  }
  return key;
}

// Compares spelling as well as content, so two trees whose names differ only in case are not the
// same. The sizes are compared first, which lets the loop advance both iterators while testing
// only one for its end.
bool SameTree(const Key& a, const Key& b)
{
  if (a.name != b.name || a.values != b.values || a.subKeys.size() != b.subKeys.size())
    return false;
  auto ia = a.subKeys.begin();
  auto ib = b.subKeys.begin();
  for (; ia != a.subKeys.end(); ++ia, ++ib) {
    if (ia->first != ib->first || !SameTree(*ia->second, *ib->second))
      return false;
  }
  return true;
}

// Reads the whole file or throws ERegistryFileError; no partial tree is ever returned. A key named
// on several lines is one key, and its values are gathered together.
Key ParseStoreFile(const QByteArray& bytes)
{
  if (bytes.size() > kMaxFileSize)
    throw ERegistryFileError("settings file is too large");
  QByteArrayView view(bytes);
  // One byte order mark, as some editors add, is dropped by hand, because the decoder is set to
  // keep such a mark as a character and the header comparison would then fail.
  if (view.startsWith("\xEF\xBB\xBF"))
    view = view.sliced(3);
  // Strict decoding: a byte that is not UTF-8 means the file was damaged, not
  // a text to be guessed at.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                   QStringDecoder::Flag::ConvertInitialBom);
  // The type must be spelled out: decode() returns a lazy object, and the conversion to QString is
  // what runs the decoder. With `auto`, hasError() would be asked before anything was decoded.
  const QString text = decoder.decode(view);
  if (decoder.hasError())
    throw ERegistryFileError("settings file is not UTF-8");

  Key root;
  Key* current = nullptr;
  bool header = false;
  bool ended = false;
  int number = 0;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype stop = text.indexOf(u'\n', start);
    if (stop < 0)
      stop = text.size();
    QStringView line = QStringView(text).mid(start, stop - start);
    start = stop + 1;
    ++number;
    // Accepts files saved with CRLF line ends.
    if (line.endsWith(u'\r'))
      line.chop(1);
    // The header must be the very first line; blank lines are tolerated only after it.
    if (!header) {
      if (line != QLatin1String(kHeader))
        Damaged(number, "not a settings file of a known format");
      header = true;
      continue;
    }
    if (line.isEmpty())
      continue;
    if (ended)
      Damaged(number, "text after the end line");
    const qsizetype space = line.indexOf(u' ');
    const QStringView word = space < 0 ? line : line.left(space);
    LineReader reader(line, word.size(), number);
    if (word == u"end") {
      reader.End();
      ended = true;
    } else if (word == u"key") {
      // Each key line starts again from the root, so its path is absolute. A line with no names
      // selects the root.
      current = &root;
      int depth = 0;
      while (!reader.AtEnd()) {
        const QString name = reader.Quoted(kMaxKeyNameLength);
        if (!IsValidKeyName(name))
          Damaged(number, "a key name is empty or holds a backslash");
        if (++depth > kMaxKeyDepth)
          Damaged(number, "keys nest too deep");
        // Creates missing levels as it goes. If the key is already there, the spelling seen first
        // is kept, as it is for values.
        auto& slot = current->subKeys[Fold(name)];
        if (!slot) {
          slot = std::make_unique<Key>();
          slot->name = name;
        }
        // The pointer stays good while more keys are inserted, since each Key is held by its own
        // unique_ptr.
        current = slot.get();
      }
    } else if (word == u"string" || word == u"integer" || word == u"binary") {
      if (!current)
        Damaged(number, "a value before the first key");
      Value value;
      value.name = reader.Quoted(kMaxValueNameLength);
      if (word == u"string") {
        value.type = rdString;
        // The limit is in bytes and a text unit takes two, hence half of it. SetValue applies the
        // same limits, so what it accepts can be read back.
        value.text = reader.Quoted(kMaxValueSize / 2);
      } else if (word == u"integer") {
        value.type = rdInteger;
        value.integer = ParseInteger(reader.Bare(), number);
      } else {
        value.type = rdBinary;
        if (!reader.AtEnd())
          value.binary = ParseHex(reader.Bare(), number);
      }
      reader.End();
      auto it = current->values.find(Fold(value.name));
      if (it == current->values.end()) {
        const QString folded = Fold(value.name);
        current->values.emplace(folded, std::move(value));
      } else {
        // The later line wins, the first spelling of the name stays.
        value.name = it->second.name;
        it->second = std::move(value);
      }
    } else {
      Damaged(number, "an unknown line");
    }
  }
  if (!header)
    throw ERegistryFileError("settings file is empty");
  // Without the closing line, a file cut off exactly between two lines would pass as complete and
  // its remaining settings would be lost at the next write.
  if (!ended)
    throw ERegistryFileError("settings file is cut short");
  return root;
}

QByteArray SerializeStoreFile(const Key& root)
{
  QString out = QLatin1String(kHeader);
  out.append(u'\n');
  QStringList path;
  SerializeKey(root, path, out);
  out.append(u"end\n");
  return out.toUtf8();
}

}  // namespace regstore

namespace {

using regstore::Key;
using regstore::Value;

// The file of each root below the company folder.
struct RootFile {
  TRegistryRoot root;
  const char* fileName;
};
// The file names are part of where settings are found; renaming one makes the settings saved under
// the old name disappear from view.
constexpr RootFile kRootFiles[] = {
    {TRegistryRoot::HKEY_CURRENT_USER, "current-user.settings"},
    {TRegistryRoot::HKEY_CLASSES_ROOT, "classes-root.settings"},
    {TRegistryRoot::HKEY_LOCAL_MACHINE, "local-machine.settings"},
};

QString ErrnoText(int err)
{
  return QString::fromLocal8Bit(std::strerror(err));
}

// write() may take only part of the data: of 100 bytes it may accept 60, and the loop then offers
// the other 40. On failure it returns false with errno still set, which callers report.
bool WriteAll(int fd, const char* data, qsizetype size)
{
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

// The general file replacement lives in core; the store sits below core, so
// it keeps these few lines of its own: a new file beside the target, flushed,
// renamed over it, and the folder flushed so the rename itself is on disk.
// The settings are the user's file: a link to them is followed (resolved by
// the replacement's own rule) and stays a link, and the temporary file has
// the replacement's name and mark, so that leftovers of a killed write are
// found by the same rule.
bool WriteFileAtomically(const QString& linkOrPath, const QByteArray& data, struct stat& written)
{
  QString error;
  const QString path = ResolveLinkedFile(linkOrPath, &error);
  if (path.isEmpty()) {
    qWarning("Settings file %s: %s", qPrintable(linkOrPath), qPrintable(error));
    // The caller prints errno for any failure, so it needs a meaningful value here too.
    errno = ENOENT;
    return false;
  }
  const QFileInfo info(path);
  QString temp;
  // The temporary file sits in the target's folder because rename() cannot move a file between
  // file systems.
  const int fd = CreateSiblingTemp(info.absoluteFilePath(), TSiblingMark::Marked, &temp);
  if (fd < 0)
    return false;
  const QByteArray pattern = QFile::encodeName(temp);
  // The file is flushed before the rename, so the name cannot come to refer to data not yet on
  // disk. The identity is taken from the open file; renaming keeps inode, size and modification
  // time, so the store recognises its own write later.
  bool ok = WriteAll(fd, data.constData(), data.size()) && ::fsync(fd) == 0 &&
            ::fstat(fd, &written) == 0;
  UnmarkSiblingTemp(fd);
  // close() stands first so that the descriptor is released even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  if (ok)
    ok = ::rename(pattern.constData(), QFile::encodeName(path).constData()) == 0;
  if (!ok) {
    // unlink() may change errno, and the caller needs the reason for the original failure.
    const int saved = errno;
    ::unlink(pattern.constData());
    errno = saved;
    return false;
  }
  const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    // Some file systems cannot flush folders; the rename has happened anyway.
    ::fsync(dir);
    ::close(dir);
  }
  RemoveStaleSiblings(path);
  return true;
}

// Keeps a damaged file's bytes under a new name beside it before the file is
// replaced, so a hand edit gone wrong can still be mended.
bool KeepDamagedCopy(const QString& path)
{
  const QByteArray source = QFile::encodeName(path);
  const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
  // A file that has vanished leaves nothing to keep, so that counts as success.
  if (in < 0)
    return errno == ENOENT;
  int out = -1;
  QByteArray target;
  // Tries `.damaged`, then `.damaged-2` up to `.damaged-100`. O_EXCL makes the open fail on a name
  // already in use, so an earlier copy is never overwritten; an error other than that ends the
  // search.
  for (int i = 1; i <= 100 && out < 0; ++i) {
    const QString suffix = i == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(i);
    target = QFile::encodeName(path + suffix);
    out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0 && errno != EEXIST)
      break;
  }
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // Zero means the end of the file was reached; a negative count is a read error and makes the
      // copy a failure.
      ok = n == 0;
      break;
    }
    if (!WriteAll(out, buffer, n)) {
      ok = false;
      break;
    }
  }
  // The system calls come before `ok` in both lines, so they run whatever happened earlier. An
  // incomplete copy is then removed, so it cannot be mistaken for a full one.
  ok = ::fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (!ok)
    ::unlink(target.constData());
  return ok;
}

// Makes the folder and its missing parents; the company folder itself is
// private, the settings may hold paths and names.
bool MakeFolder(const QString& folder)
{
  const QFileInfo info(folder);
  if (info.isDir())
    return true;
  const QString parent = info.absolutePath();
  if (parent == folder || !MakeFolder(parent))
    return false;
  // EEXIST is accepted because another process may have made the folder since the test above.
  return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

// Whether a file could be made in `folder`: the nearest part of the path that
// exists must be a folder we may write to.
bool CanCreateIn(QString folder)
{
  for (;;) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(folder);
    if (::stat(name.constData(), &st) == 0)
      return S_ISDIR(st.st_mode) && ::access(name.constData(), W_OK | X_OK) == 0;
    if (errno != ENOENT)
      return false;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder)
      return false;
    folder = parent;
  }
}

}  // namespace

// --- RegistryStore ---------------------------------------------------------

RegistryStore::RegistryStore(QString filePath) : FFilePath(std::move(filePath)) {}

// Builds the path afresh on every call and throws for a root that is not in the table.
QString RegistryStore::RootFilePath(TRegistryRoot root)
{
  for (const RootFile& row : kRootFiles) {
    if (row.root == root)
      return xdg::ConfigHome() + QStringLiteral("/Orvane Group/") + QLatin1String(row.fileName);
  }
  throw ERegistryException("unknown registry root");
}

// One store per file path is shared by the whole process, so its users see each other's unflushed
// changes. Entries are never removed and each store has its own allocation, so the returned
// reference stays good while the map grows.
RegistryStore& RegistryStore::ForRoot(TRegistryRoot root)
{
  static QMutex lock;
  static std::map<QString, std::unique_ptr<RegistryStore>> stores;
  const QString path = RootFilePath(root);
  QMutexLocker locker(&lock);
  auto& slot = stores[path];
  if (!slot)
    slot = std::make_unique<RegistryStore>(path);
  return *slot;
}

// Last chance to write queued changes. The result cannot be reported from here, so a caller that
// cares must flush beforehand.
RegistryStore::~RegistryStore()
{
  Flush();
}

// Describes a file well enough to notice that it was replaced or edited: a renamed-in file has
// another inode, and an edit in place shows in size or time. Seconds are widened to 64 bits before
// scaling: 2 s and 5 ns give 2000000005.
RegistryStore::FileIdentity RegistryStore::IdentityOf(const struct stat& st)
{
  FileIdentity id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

// Follows links, as opening the file does. When stat() fails the blank identity is returned, the
// same one ReadFile leaves for a missing file, so the two compare equal.
RegistryStore::FileIdentity RegistryStore::CurrentIdentity() const
{
  struct stat st {};
  if (::stat(QFile::encodeName(FFilePath).constData(), &st) != 0)
    return FileIdentity();
  return IdentityOf(st);
}

RegistryStore::TFileState RegistryStore::ReadFile(Key& root, FileIdentity& identity) const
{
  // Both results are reset first, so the outcomes other than fsRead leave an empty tree.
  root = Key();
  identity = FileIdentity();
  const int fd = ::open(QFile::encodeName(FFilePath).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? TFileState::fsMissing : TFileState::fsUnreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return TFileState::fsUnreadable;
  }
  // The identity of the file actually read, not of whatever the name shows
  // a moment later.
  identity = IdentityOf(st);
  QByteArray bytes;
  bool readError = false;
  char buffer[65536];
  // Reads until the limit is passed, not merely reached, so that an oversized file is refused by
  // the parser's size check instead of being cut silently. At most one buffer beyond the limit is
  // held.
  while (bytes.size() <= regstore::kMaxFileSize) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    readError = n < 0;
    if (n <= 0)
      break;
    bytes.append(buffer, n);
  }
  ::close(fd);
  if (readError)
    return TFileState::fsUnreadable;
  try {
    root = regstore::ParseStoreFile(bytes);
    return TFileState::fsRead;
  } catch (const ERegistryFileError& e) {
    qWarning("Settings file %s is damaged and reads as empty: %s", qPrintable(FFilePath),
             e.what());
    root = Key();
    return TFileState::fsDamaged;
  }
}

// Queued changes block a reload, because they exist only in memory and replacing the tree would
// lose them; FlushLocked merges them instead. FLoaded forces the first read even when the file is
// missing and both identities are blank.
void RegistryStore::RefreshLocked()
{
  if (FLoaded && (!FPending.empty() || CurrentIdentity() == FIdentity))
    return;
  FPending.clear();
  FState = ReadFile(FRoot, FIdentity);
  FLoaded = true;
}

// The cast is sound because FRoot is not a const object. The pointer must not be used after the
// lock is released.
Key* RegistryStore::FindLocked(const QStringList& path)
{
  return const_cast<Key*>(regstore::FindKey(FRoot, path));
}

// Runs on FRoot when a change is made, and again on a freshly read tree if a flush has to merge.
// It therefore uses nothing but its arguments. Returns false when the change has nothing to act
// on.
bool RegistryStore::ApplyTo(Key& root, const Change& change)
{
  switch (change.kind) {
  case Change::ckCreateKey: {
    Key* key = &root;
    for (const QString& name : change.path) {
      auto& slot = key->subKeys[regstore::Fold(name)];
      if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = name;
      }
      key = slot.get();
    }
    return true;
  }
  case Change::ckDeleteKey: {
    // The root has no parent to be erased from, so it cannot be deleted.
    if (change.path.isEmpty())
      return false;
    // For the path A, B, C this finds A, B and erases C there. Everything below C goes with it,
    // since a key owns its sub-keys.
    Key* parent = const_cast<Key*>(regstore::FindKey(root, change.path.mid(0, change.path.size() - 1)));
    return parent && parent->subKeys.erase(regstore::Fold(change.path.last())) > 0;
  }
  case Change::ckSetValue: {
    Key* key = const_cast<Key*>(regstore::FindKey(root, change.path));
    // A value does not bring its key into being; the key must already exist.
    if (!key)
      return false;
    const QString folded = regstore::Fold(change.value.name);
    const auto it = key->values.find(folded);
    if (it == key->values.end()) {
      key->values.emplace(folded, change.value);
    } else {
      // Copied out before the assignment, which would overwrite it.
      const QString firstSpelling = it->second.name;
      it->second = change.value;
      it->second.name = firstSpelling;
    }
    return true;
  }
  case Change::ckDeleteValue: {
    Key* key = const_cast<Key*>(regstore::FindKey(root, change.path));
    return key && key->values.erase(regstore::Fold(change.value.name)) > 0;
  }
  }
  return false;
}

// Only a change that took effect is queued, so deleting something absent leaves nothing to flush.
// The change is moved into the queue last, because ApplyTo still reads it.
bool RegistryStore::RecordLocked(Change change)
{
  if (!CanWriteLocked() || !ApplyTo(FRoot, change))
    return false;
  FPending.push_back(std::move(change));
  return true;
}

RegistryStore::TFileState RegistryStore::FileState()
{
  QMutexLocker locker(&FLock);
  RefreshLocked();
  return FState;
}

bool RegistryStore::KeyExists(const QStringList& path)
{
  QMutexLocker locker(&FLock);
  RefreshLocked();
  return FindLocked(path) != nullptr;
}

// Checks the same depth and name rules as the parser, since one key that breaks them would make
// the whole file read as damaged. An existing key gives true without queueing anything, even if
// the store cannot be written.
bool RegistryStore::CreateKey(const QStringList& path)
{
  if (path.size() > regstore::kMaxKeyDepth)
    return false;
  for (const QString& name : path) {
    if (!regstore::IsValidKeyName(name))
      return false;
  }
  QMutexLocker locker(&FLock);
  RefreshLocked();
  if (FindLocked(path))
    return true;
  return RecordLocked({Change::ckCreateKey, path, {}});
}

bool RegistryStore::DeleteKey(const QStringList& path)
{
  QMutexLocker locker(&FLock);
  RefreshLocked();
  return RecordLocked({Change::ckDeleteKey, path, {}});
}

// Returns names in their stored spelling. A missing key gives an empty list, just like a key with
// no entries.
QStringList RegistryStore::Names(const QStringList& path, bool keys)
{
  QMutexLocker locker(&FLock);
  RefreshLocked();
  QStringList names;
  if (const Key* key = FindLocked(path)) {
    if (keys) {
      for (const auto& entry : key->subKeys)
        names.append(entry.second->name);
    } else {
      for (const auto& entry : key->values)
        names.append(entry.second.name);
    }
  }
  return names;
}

QStringList RegistryStore::SubKeyNames(const QStringList& path)
{
  return Names(path, true);
}

QStringList RegistryStore::ValueNames(const QStringList& path)
{
  return Names(path, false);
}

// Returns a copy, so the caller holds nothing inside the tree once the lock is released.
std::optional<Value> RegistryStore::GetValue(const QStringList& path, const QString& name)
{
  QMutexLocker locker(&FLock);
  RefreshLocked();
  const Key* key = FindLocked(path);
  if (!key)
    return std::nullopt;
  const auto it = key->values.find(regstore::Fold(name));
  if (it == key->values.end())
    return std::nullopt;
  return it->second;
}

bool RegistryStore::SetValue(const QStringList& path, Value value)
{
  if (!regstore::IsValidValueName(value.name) || value.type == rdUnknown)
    return false;
  if (value.text.size() > regstore::kMaxValueSize / 2 ||
      value.binary.size() > regstore::kMaxValueSize)
    return false;
  QMutexLocker locker(&FLock);
  RefreshLocked();
  return RecordLocked({Change::ckSetValue, path, std::move(value)});
}

bool RegistryStore::DeleteValue(const QStringList& path, const QString& name)
{
  // Only the name matters for a deletion; ApplyTo ignores the type and content.
  Value value;
  value.name = name;
  QMutexLocker locker(&FLock);
  RefreshLocked();
  return RecordLocked({Change::ckDeleteValue, path, std::move(value)});
}

bool RegistryStore::CanWriteLocked()
{
  // A file that could not be read may hold good settings, and replacing it would destroy them. A
  // damaged file remains writable, because a flush keeps a copy of it first.
  if (FState == TFileState::fsUnreadable)
    return false;
  // Through a link, the new file is made where the linked file is.
  const QString path = ResolveLinkedFile(FFilePath);
  if (path.isEmpty())
    return false;
  // The file is replaced by renaming a new one over it, so the folder must be writable too.
  const QFileInfo info(path);
  if (!CanCreateIn(info.absolutePath()))
    return false;
  const QByteArray name = QFile::encodeName(path);
  // A missing file is fine. An existing one must be writable itself: the rename would not require
  // that, so a file marked read-only is respected only through this test.
  return ::access(name.constData(), F_OK) != 0 || ::access(name.constData(), W_OK) == 0;
}

bool RegistryStore::CanWrite()
{
  QMutexLocker locker(&FLock);
  RefreshLocked();
  return CanWriteLocked();
}

bool RegistryStore::HasPendingChanges()
{
  QMutexLocker locker(&FLock);
  return !FPending.empty();
}

// Writes the queue's effect to disk. A failure at any step leaves the queue in place, so a later
// flush can try again.
bool RegistryStore::FlushLocked()
{
  if (FPending.empty())
    return true;
  if (!CanWriteLocked() || !MakeFolder(QFileInfo(FFilePath).absolutePath()))
    return false;
  if (CurrentIdentity() != FIdentity) {
    // Another process replaced the file since it was read: start from its
    // version and make our changes on top of it.
    Key fresh;
    FileIdentity identity;
    const TFileState state = ReadFile(fresh, identity);
    if (state == TFileState::fsUnreadable)
      return false;
    // Results are ignored on purpose of the merge: a change that no longer applies, such as a
    // value whose key the other process deleted, is skipped and the rest still go in.
    for (const Change& change : FPending)
      ApplyTo(fresh, change);
    // The merged tree is adopted together with its identity before anything is written, so if a
    // later step fails the next attempt starts from it.
    FRoot = std::move(fresh);
    FState = state;
    FIdentity = identity;
  }
  // What could not be read is replaced only once its bytes are kept elsewhere.
  if (FState == TFileState::fsDamaged && !KeepDamagedCopy(FFilePath)) {
    qWarning("Settings file %s: cannot keep the damaged copy: %s", qPrintable(FFilePath),
             qPrintable(ErrnoText(errno)));
    return false;
  }
  const QByteArray bytes = regstore::SerializeStoreFile(FRoot);
  if (bytes.size() > regstore::kMaxFileSize) {
    // It could not be read back; keep the old file and the changes in memory.
    qWarning("Settings file %s would grow beyond its limit; not written", qPrintable(FFilePath));
    return false;
  }
  struct stat written {};
  if (!WriteFileAtomically(FFilePath, bytes, written)) {
    qWarning("Settings file %s cannot be written: %s", qPrintable(FFilePath),
             qPrintable(ErrnoText(errno)));
    return false;
  }
  FPending.clear();
  FState = TFileState::fsRead;
  // Records our own write as the known version; otherwise the next access would take it for
  // someone else's and read the file again.
  FIdentity = IdentityOf(written);
  return true;
}

bool RegistryStore::Flush()
{
  QMutexLocker locker(&FLock);
  return FlushLocked();
}

// --- TRegistry -------------------------------------------------------------

TRegistry::TRegistry(TRegistryRoot root) : FStore(&RegistryStore::ForRoot(root)), FRoot(root) {}

// Works on a store chosen by the caller, which must outlive this object as only its address is
// kept. The root is a fixed label here and does not select the file.
TRegistry::TRegistry(RegistryStore& store)
    : FStore(&store), FRoot(TRegistryRoot::HKEY_CURRENT_USER)
{
}

TRegistry::TRegistry(TRegistry&& other) noexcept
    : FStore(other.FStore),
      FRoot(other.FRoot),
      FAccess(other.FAccess),
      FCurrent(std::move(other.FCurrent)),
      FOpen(other.FOpen),
      FChanged(other.FChanged)
{
  // The source gives up its pending flush, so its destructor does not write to the store.
  other.FOpen = false;
  other.FChanged = false;
}

// Flushes only if this object made changes, but the store then writes all that is queued,
// including changes made through other objects on the same store.
TRegistry::~TRegistry()
{
  if (FChanged)
    FStore->Flush();
}

void TRegistry::SetRootKey(TRegistryRoot root)
{
  // Must come before the store is switched, since closing flushes through FStore.
  CloseKey();
  FStore = &RegistryStore::ForRoot(root);
  FRoot = root;
}

// With Software, App open, `View` gives Software, App, View, while `\View` gives just View. An
// empty key means the open key, and a lone backslash the root. One trailing backslash is dropped,
// but a doubled one inside leaves an empty part and yields nothing.
std::optional<QStringList> TRegistry::Resolve(const QString& key) const
{
  QStringView view(key);
  const bool absolute = view.startsWith(u'\\');
  if (absolute)
    view = view.sliced(1);
  if (view.endsWith(u'\\'))
    view.chop(1);
  QStringList path = (absolute || !FOpen) ? QStringList() : FCurrent;
  if (!view.isEmpty()) {
    for (const QStringView part : view.split(u'\\')) {
      const QString name = part.toString();
      if (!regstore::IsValidKeyName(name))
        return std::nullopt;
      path.append(name);
    }
  }
  if (path.size() > regstore::kMaxKeyDepth)
    return std::nullopt;
  return path;
}

// The key is resolved relative to the one open now. Until every check has passed the current key
// is left alone, so a failed call leaves it open.
bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
  const std::optional<QStringList> path = Resolve(key);
  if (!path)
    return false;
  if ((FAccess & KEY_SET_VALUE) && !FStore->CanWrite())
    return false;
  if (!FStore->KeyExists(*path)) {
    if (!canCreate || !(FAccess & KEY_CREATE_SUB_KEY) || !FStore->CreateKey(*path))
      return false;
    FChanged = true;
  }
  FCurrent = *path;
  FOpen = true;
  // The rights are fixed at opening; writes test this copy, so changing FAccess later does not
  // affect the key already open.
  FOpenAccess = FAccess;
  return true;
}

// On success the read-only access stays set for later calls; on failure the earlier access is
// restored.
bool TRegistry::OpenKeyReadOnly(const QString& key)
{
  const std::uint32_t saved = FAccess;
  FAccess = KEY_READ;
  if (OpenKey(key, false))
    return true;
  FAccess = saved;
  return false;
}

void TRegistry::CloseKey()
{
  // If the flush fails the flag stays set, so the destructor tries once more.
  if (FChanged && FStore->Flush())
    FChanged = false;
  FOpen = false;
  FCurrent.clear();
}

// An empty result can mean either that no key is open or that the root is.
QString TRegistry::CurrentPath() const
{
  return FOpen ? FCurrent.join(u'\\') : QString();
}

// Creates the key without opening it. The right is taken from FAccess, not from the open key, and
// a key that already exists counts as success without marking a change.
bool TRegistry::CreateKey(const QString& key)
{
  const std::optional<QStringList> path = Resolve(key);
  if (!path || path->isEmpty() || !(FAccess & KEY_CREATE_SUB_KEY))
    return false;
  if (FStore->KeyExists(*path))
    return true;
  if (!FStore->CreateKey(*path))
    return false;
  FChanged = true;
  return true;
}

bool TRegistry::DeleteKey(const QString& key)
{
  const std::optional<QStringList> path = Resolve(key);
  if (!path || !FStore->DeleteKey(*path))
    return false;
  FChanged = true;
  return true;
}

bool TRegistry::KeyExists(const QString& key) const
{
  const std::optional<QStringList> path = Resolve(key);
  return path && FStore->KeyExists(*path);
}

bool TRegistry::HasSubKeys() const
{
  return !GetKeyNames().isEmpty();
}

// With no key open this lists the root's sub-keys, whereas GetValueNames returns nothing in that
// case.
QStringList TRegistry::GetKeyNames() const
{
  return FStore->SubKeyNames(FOpen ? FCurrent : QStringList());
}

QStringList TRegistry::GetValueNames() const
{
  return FOpen ? FStore->ValueNames(FCurrent) : QStringList();
}

bool TRegistry::ValueExists(const QString& name) const
{
  return GetDataType(name) != rdUnknown;
}

// rdUnknown stands for an absent value; that is unambiguous because SetValue refuses to store that
// type.
TRegDataType TRegistry::GetDataType(const QString& name) const
{
  if (!FOpen)
    return rdUnknown;
  const std::optional<Value> value = FStore->GetValue(FCurrent, name);
  return value ? value->type : rdUnknown;
}

bool TRegistry::DeleteValue(const QString& name)
{
  if (!FOpen || !(FOpenAccess & KEY_SET_VALUE) || !FStore->DeleteValue(FCurrent, name))
    return false;
  FChanged = true;
  return true;
}

// Shared by the typed readers: a closed key, a missing value and a value of another type all end
// in the same exception.
Value TRegistry::Required(const QString& name, TRegDataType type) const
{
  std::optional<Value> value;
  if (FOpen)
    value = FStore->GetValue(FCurrent, name);
  if (!value || value->type != type)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
  return std::move(*value);
}

// A missing value reads as empty text, unlike in the other readers, which throw. A value of
// another type still throws.
QString TRegistry::ReadString(const QString& name) const
{
  if (!ValueExists(name))
    return QString();
  return Required(name, rdString).text;
}

std::int32_t TRegistry::ReadInteger(const QString& name) const
{
  return Required(name, rdInteger).integer;
}

bool TRegistry::ReadBool(const QString& name) const
{
  return ReadInteger(name) != 0;
}

double TRegistry::ReadFloat(const QString& name) const
{
  const QByteArray bytes = Required(name, rdBinary).binary;
  double result = 0;
  // Floats have no type of their own and are kept as binary data, so the length is the only sign
  // that the bytes are a double.
  if (bytes.size() != qsizetype(sizeof result))
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name).toStdString());
  std::memcpy(&result, bytes.constData(), sizeof result);
  return result;
}

QByteArray TRegistry::ReadBinaryData(const QString& name) const
{
  return Required(name, rdBinary).binary;
}

void TRegistry::Write(Value value)
{
  // The value is passed as a copy, not moved, because its name is still needed for the message if
  // the store refuses it.
  if (!FOpen || !(FOpenAccess & KEY_SET_VALUE) || !FStore->SetValue(FCurrent, value))
    throw ERegistryException(
        QStringLiteral("Failed to set data for '%1'").arg(value.name).toStdString());
  FChanged = true;
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
  Value v;
  v.name = name;
  v.type = rdString;
  v.text = value;
  Write(std::move(v));
}

void TRegistry::WriteInteger(const QString& name, std::int32_t value)
{
  Value v;
  v.name = name;
  v.type = rdInteger;
  v.integer = value;
  Write(std::move(v));
}

void TRegistry::WriteBool(const QString& name, bool value)
{
  // Stored as an integer, so ReadBool also takes any other non-zero integer as true.
  WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteFloat(const QString& name, double value)
{
  // The double's bytes as they lie in memory (little-endian here), as the
  // registry holds them.
  QByteArray bytes(sizeof value, Qt::Uninitialized);
  // For 1.0 the file then holds the digits `000000000000f03f`.
  std::memcpy(bytes.data(), &value, sizeof value);
  WriteBinaryData(name, bytes);
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value)
{
  Value v;
  v.name = name;
  v.type = rdBinary;
  v.binary = value;
  Write(std::move(v));
}

// Writes the store's whole queue at once without closing the key, and on failure keeps the flag so
// that closing tries again.
bool TRegistry::Flush()
{
  const bool ok = FStore->Flush();
  if (ok)
    FChanged = false;
  return ok;
}
