#include "app/logic/icon_theme_cache.h"

#include "core/file_replace.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Deeper than any theme's folders; a bound against a loop of bind mounts.
constexpr int kMaxFolderDepth = 8;
// Folder indexes are 16 bits wide.
constexpr std::size_t kMaxFolders = 65535;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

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
    int Depth;
  };
  const QByteArray root = QFile::encodeName(AThemeFolder);
  std::deque<TPending> pending{{QByteArray(), 0}};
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
      struct stat st {};
      if (fstatat(dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
      if (S_ISDIR(st.st_mode)) {
        if (folder.Depth + 1 <= kMaxFolderDepth)
          pending.push_back(
              {folder.Relative.isEmpty() ? name : folder.Relative + '/' + name, folder.Depth + 1});
        continue;
      }
      // Pictures at the top are in no folder of the theme's index.
      if (index < 0)
        continue;
      // A link to a picture is a picture to the loaders.
      if (S_ISLNK(st.st_mode) && fstatat(dirfd(dir.get()), entry->d_name, &st, 0) != 0)
        continue;
      if (!S_ISREG(st.st_mode))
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

bool UpdateIconThemeCache(const QString& AThemeFolder, QString* AError)
{
  const QByteArray bytes = IconThemeCacheBytes(ScanIconTheme(AThemeFolder));
  if (bytes.isEmpty()) {
    if (AError)
      *AError = QStringLiteral("too many folders for an icon cache");
    return false;
  }
  const QString cache = AThemeFolder + u'/' + QLatin1String(kIconThemeCacheName);
  // The program's own file in a folder others write too: a link in its
  // place is replaced, never written through.
  if (!ReplaceFileContents(cache, bytes, false, AError, false, TReplaceCheck::FolderOnly))
    return false;
  // Putting the cache in place made the folder newer than the cache; the
  // loaders would take the cache for outdated. The folder takes the cache's
  // time instead, as the desktop's own cache tool does.
  struct stat st {};
  if (::stat(QFile::encodeName(cache).constData(), &st) == 0) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (utimensat(AT_FDCWD, QFile::encodeName(AThemeFolder).constData(), times, 0) == 0)
      return true;
  }
  if (AError)
    *AError = QString::fromLocal8Bit(std::strerror(errno));
  return false;
}
