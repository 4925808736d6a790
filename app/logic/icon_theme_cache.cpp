#include "app/logic/icon_theme_cache.h"

#include "core/file_replace.h"
#include "platform/run_tool.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Deeper than any theme's folders; a bound against a loop of bind mounts.
constexpr int kMaxFolderDepth = 8;
// Folder indexes are 16 bits wide.
constexpr std::size_t kMaxFolders = 65535;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// Larger than any index of icons; a cache with picture data stays below.
constexpr off_t kMaxCacheBytes = off_t(256) << 20;

bool NotOlder(const struct timespec& a, const struct timespec& b)
{
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

struct TSuffix {
  const char* Text;
  unsigned Flag;
};
constexpr TSuffix kSuffixes[] = {
    {".png", iffPng}, {".svg", iffSvg}, {".xpm", iffXpm}, {".icon", iffIconData}};

struct TDirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The icon name and flag of a file name, or no flag for another file.
unsigned IconOfFile(const QByteArray& file, QByteArray& name)
{
  for (const TSuffix& suffix : kSuffixes) {
    const qsizetype length = qsizetype(std::strlen(suffix.Text));
    if (file.size() > length && file.endsWith(suffix.Text)) {
      name = file.left(file.size() - length);
      return suffix.Flag;
    }
  }
  return 0;
}

// The loaders' hash of a name (over signed characters).
std::uint32_t NameHash(const QByteArray& name)
{
  if (name.isEmpty())
    return 0;
  std::uint32_t hash = std::uint32_t(static_cast<signed char>(name[0]));
  for (qsizetype i = 1; i < name.size(); ++i)
    hash = (hash << 5) - hash + std::uint32_t(static_cast<signed char>(name[i]));
  return hash;
}

std::uint32_t BucketCount(std::size_t icons)
{
  std::uint32_t n = std::uint32_t(std::max<std::size_t>(icons, 11)) | 1u;
  const auto prime = [](std::uint32_t value) {
    for (std::uint32_t d = 3; d * d <= value; d += 2)
      if (value % d == 0)
        return false;
    return true;
  };
  while (!prime(n))
    n += 2;
  return n;
}

class TWriter {
public:
  [[nodiscard]] std::size_t Size() const { return std::size_t(FBytes.size()); }
  void Put16(std::uint32_t value)
  {
    FBytes.append(char((value >> 8) & 0xFF));
    FBytes.append(char(value & 0xFF));
  }
  void Put32(std::uint32_t value)
  {
    Put16(value >> 16);
    Put16(value & 0xFFFF);
  }
  void Set32(std::size_t at, std::uint32_t value)
  {
    for (int i = 0; i < 4; ++i)
      FBytes[qsizetype(at) + i] = char((value >> (24 - 8 * i)) & 0xFF);
  }
  // A string ended by a zero, padded to four bytes.
  void PutString(const QByteArray& text)
  {
    FBytes.append(text);
    FBytes.append('\0');
    while (FBytes.size() % 4 != 0)
      FBytes.append('\0');
  }
  [[nodiscard]] const QByteArray& Bytes() const { return FBytes; }

private:
  QByteArray FBytes;
};

}  // namespace

TIconThemeContent ScanIconTheme(const QString& AThemeFolder)
{
  TIconThemeContent content;
  struct TPending {
    QByteArray Relative;
    // The folders it lies in, the theme folder first, and itself last.
    std::vector<std::pair<dev_t, ino_t>> Path;
  };
  const QByteArray root = QFile::encodeName(AThemeFolder);
  struct stat rootStat {};
  if (::stat(root.constData(), &rootStat) != 0)
    return content;
  std::deque<TPending> pending{{QByteArray(), {{rootStat.st_dev, rootStat.st_ino}}}};
  while (!pending.empty()) {
    const TPending folder = pending.front();
    pending.pop_front();
    const QByteArray path = folder.Relative.isEmpty() ? root : root + '/' + folder.Relative;
    const std::unique_ptr<DIR, TDirCloser> dir(opendir(path.constData()));
    if (!dir)
      continue;
    int index = -1;
    if (!folder.Relative.isEmpty()) {
      // One more than the format holds is enough to refuse it.
      if (content.Folders.size() > kMaxFolders)
        break;
      index = int(content.Folders.size());
      content.Folders.push_back(folder.Relative);
    }
    while (const dirent* entry = readdir(dir.get())) {
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..")
        continue;
      // A link is what it points to, for folders as for pictures.
      struct stat st {};
      if (fstatat(dirfd(dir.get()), entry->d_name, &st, 0) != 0)
        continue;
      if (S_ISDIR(st.st_mode)) {
        const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
        // A link back into its own path would be a loop.
        if (int(folder.Path.size()) <= kMaxFolderDepth &&
            std::find(folder.Path.begin(), folder.Path.end(), id) == folder.Path.end()) {
          TPending inner{folder.Relative.isEmpty() ? name : folder.Relative + '/' + name, folder.Path};
          inner.Path.push_back(id);
          pending.push_back(std::move(inner));
        }
        continue;
      }
      // Pictures at the top are in no folder of the theme's index.
      if (index < 0 || !S_ISREG(st.st_mode))
        continue;
      QByteArray icon;
      if (const unsigned flag = IconOfFile(name, icon))
        content.Icons[icon][index] |= flag;
    }
  }
  return content;
}

QByteArray IconThemeCacheBytes(const TIconThemeContent& AContent)
{
  if (AContent.Folders.size() > kMaxFolders)
    return QByteArray();
  TWriter out;
  out.Put16(1);   // major version
  out.Put16(0);   // minor version
  out.Put32(12);  // the hash table right after the header
  const std::size_t folderListAt = out.Size();
  out.Put32(0);

  const std::uint32_t buckets = BucketCount(AContent.Icons.size());
  out.Put32(buckets);
  const std::size_t bucketsAt = out.Size();
  for (std::uint32_t i = 0; i < buckets; ++i)
    out.Put32(kNone);

  // The last record of each bucket's chain, to link the next one to.
  std::vector<std::size_t> chainEnd(buckets, 0);
  for (const auto& [name, images] : AContent.Icons) {
    const std::uint32_t bucket = NameHash(name) % buckets;
    const std::size_t record = out.Size();
    if (chainEnd[bucket] == 0)
      out.Set32(bucketsAt + 4 * bucket, std::uint32_t(record));
    else
      out.Set32(chainEnd[bucket], std::uint32_t(record));
    chainEnd[bucket] = record;
    out.Put32(kNone);
    out.Put32(std::uint32_t(record + 12));
    out.Put32(0);
    out.PutString(name);
    out.Set32(record + 8, std::uint32_t(out.Size()));
    out.Put32(std::uint32_t(images.size()));
    for (const auto& [folder, flags] : images) {
      out.Put16(std::uint32_t(folder));
      out.Put16(flags);
      out.Put32(0);  // no picture data inside the cache
    }
    if (out.Size() > std::numeric_limits<std::uint32_t>::max())
      return QByteArray();
  }

  out.Set32(folderListAt, std::uint32_t(out.Size()));
  out.Put32(std::uint32_t(AContent.Folders.size()));
  const std::size_t offsetsAt = out.Size();
  for (std::size_t i = 0; i < AContent.Folders.size(); ++i)
    out.Put32(0);
  for (std::size_t i = 0; i < AContent.Folders.size(); ++i) {
    out.Set32(offsetsAt + 4 * i, std::uint32_t(out.Size()));
    out.PutString(AContent.Folders[i]);
    if (out.Size() > std::numeric_limits<std::uint32_t>::max())
      return QByteArray();
  }
  return out.Bytes();
}

std::optional<TIconThemeContent> ReadIconThemeCache(const QByteArray& ABytes)
{
  const auto size = std::uint64_t(ABytes.size());
  const auto* data = reinterpret_cast<const unsigned char*>(ABytes.constData());
  bool fits = true;
  const auto read16 = [&](std::uint64_t at) -> std::uint32_t {
    if (at + 2 > size) {
      fits = false;
      return 0;
    }
    return std::uint32_t(data[at]) << 8 | data[at + 1];
  };
  const auto read32 = [&](std::uint64_t at) { return read16(at) << 16 | read16(at + 2); };
  // A string ends inside the file.
  const auto readString = [&](std::uint64_t at) -> QByteArray {
    if (at >= size) {
      fits = false;
      return QByteArray();
    }
    const void* end = std::memchr(data + at, 0, std::size_t(size - at));
    if (!end) {
      fits = false;
      return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char*>(data + at),
                      qsizetype(static_cast<const unsigned char*>(end) - (data + at)));
  };

  if (read16(0) != 1 || !fits)
    return std::nullopt;
  TIconThemeContent content;
  const std::uint32_t folderList = read32(8);
  const std::uint32_t folders = read32(folderList);
  // Each folder takes four bytes of the list at least.
  if (!fits || folders > (size - folderList) / 4)
    return std::nullopt;
  for (std::uint32_t i = 0; i < folders && fits; ++i)
    content.Folders.push_back(readString(read32(std::uint64_t(folderList) + 4 + 4 * i)));

  const std::uint32_t hash = read32(4);
  const std::uint32_t buckets = read32(hash);
  if (!fits || buckets > (size - hash) / 4)
    return std::nullopt;
  // Every record takes twelve bytes: a chain longer than the file holds
  // records loops.
  std::uint64_t records = 0;
  for (std::uint32_t b = 0; b < buckets && fits; ++b) {
    for (std::uint32_t record = read32(std::uint64_t(hash) + 4 + 4 * b); fits && record != kNone;
         record = read32(record)) {
      if (++records > size / 12)
        return std::nullopt;
      const QByteArray name = readString(read32(std::uint64_t(record) + 4));
      const std::uint32_t images = read32(std::uint64_t(record) + 8);
      const std::uint32_t count = read32(images);
      if (!fits || count > (size - images) / 8)
        return std::nullopt;
      auto& icon = content.Icons[name];
      for (std::uint32_t i = 0; i < count && fits; ++i) {
        const std::uint32_t folder = read16(std::uint64_t(images) + 4 + 8 * i);
        if (folder >= folders)
          return std::nullopt;
        icon[int(folder)] |= read16(std::uint64_t(images) + 6 + 8 * i);
      }
    }
  }
  if (!fits)
    return std::nullopt;
  return content;
}

bool IsIconThemeCacheCurrent(const QString& AThemeFolder)
{
  const QString cache = AThemeFolder + u'/' + QLatin1String(kIconThemeCacheName);
  struct stat cacheStat {};
  struct stat folderStat {};
  if (::stat(QFile::encodeName(cache).constData(), &cacheStat) != 0 ||
      ::stat(QFile::encodeName(AThemeFolder).constData(), &folderStat) != 0 ||
      !S_ISREG(cacheStat.st_mode) || !NotOlder(cacheStat.st_mtim, folderStat.st_mtim) ||
      cacheStat.st_size > kMaxCacheBytes)
    return false;
  QFile file(cache);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const std::optional<TIconThemeContent> content = ReadIconThemeCache(file.readAll());
  if (!content)
    return false;
  for (const QByteArray& folder : content->Folders) {
    struct stat st {};
    if (::stat((QFile::encodeName(AThemeFolder) + '/' + folder).constData(), &st) == 0 &&
        !NotOlder(cacheStat.st_mtim, st.st_mtim))
      return false;
  }
  return true;
}

bool DateFolderAs(const QString& AFolder, const QString& AFile, QString* AError)
{
  struct stat st {};
  if (::stat(QFile::encodeName(AFile).constData(), &st) == 0) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (utimensat(AT_FDCWD, QFile::encodeName(AFolder).constData(), times, 0) == 0)
      return true;
  }
  if (AError)
    *AError = QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

bool UpdateIconThemeCache(const QString& AThemeFolder, QString* AError)
{
  const QByteArray bytes = IconThemeCacheBytes(ScanIconTheme(AThemeFolder));
  if (bytes.isEmpty()) {
    if (AError)
      *AError = QStringLiteral("too many folders for an icon cache");
    return false;
  }
  const QString cache = AThemeFolder + u'/' + QLatin1String(kIconThemeCacheName);
  // A file in a folder others write too: a link in its place is replaced,
  // never written through.
  if (!ReplaceFileContents(cache, bytes, false, AError, false, TReplaceCheck::FolderOnly))
    return false;
  // Putting the cache in place made the folder newer than the cache; the
  // loaders would take the cache for outdated. The folder takes the cache's
  // time instead, as the desktop's own cache tool does; any later change of
  // the folder makes it newer again.
  return DateFolderAs(AThemeFolder, cache, AError);
}

bool RebuildIconThemeCache(const QString& AThemeFolder, QString* AError)
{
  // The folder of a user's icons holds no theme index; the tool writes the
  // cache with the folder's time, and --force since the icons came into
  // folders below it, which the tool does not look at to call it current.
  if (RunTool(QStringLiteral("gtk-update-icon-cache"),
              {QStringLiteral("--force"), QStringLiteral("--ignore-theme-index"),
               QStringLiteral("--quiet"), AThemeFolder}))
    return true;
  return UpdateIconThemeCache(AThemeFolder, AError);
}
