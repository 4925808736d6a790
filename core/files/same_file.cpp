#include "core/files/same_file.h"

#include "core/file_replace.h"
#include "core/files/posix_io.h"
#include "platform/temp_siblings.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TLooked {
  std::optional<TFileId> Id;
  bool SymLink = false;
};

TLooked Look(const QString& name)
{
  const QByteArray path = QFile::encodeName(name);
  struct stat target {};
  struct stat own {};
  if (::stat(path.constData(), &target) != 0 || ::lstat(path.constData(), &own) != 0)
    return {};
  return {TFileId{target.st_dev, target.st_ino}, S_ISLNK(own.st_mode)};
}

// A new name beside `name` in the shape of the replacement's own siblings,
// so that a killed run leaves nothing of a shape of its own.
QString SiblingName(const QString& name)
{
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString random;
  for (int i = 0; i < kSiblingTempRandomChars; ++i)
    random += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
  const QString folder = posixio::FolderOf(name);
  return folder + u'/' + SiblingTempPrefix(name) + random;
}

struct TRelinked {
  bool Renamed = false;
  int Error = 0;
};

// `name` becomes a name of `file`; the errno of the step that failed.
TRelinked Relink(const QString& file, const QString& name)
{
  const QByteArray source = QFile::encodeName(file);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray temp = QFile::encodeName(SiblingName(name));
    if (::link(source.constData(), temp.constData()) != 0) {
      if (errno == EEXIST)
        continue;
      return {false, errno};
    }
    if (::rename(temp.constData(), QFile::encodeName(name).constData()) != 0) {
      const int err = errno;
      ::unlink(temp.constData());
      return {false, err};
    }
    if (const int err = FlushFolder(posixio::FolderOf(name)); err != 0)
      return {true, err};
    return {true, 0};
  }
  return {false, EEXIST};
}

}  // namespace

std::optional<TFileId> FileIdOf(const QString& name)
{
  return Look(name).Id;
}

bool SameFile(const QString& a, const QString& b)
{
  if (a == b)
    return true;
  const std::optional<TFileId> first = FileIdOf(a);
  return first && first == FileIdOf(b);
}

std::vector<std::size_t> FileKeepers(const QStringList& names)
{
  std::vector<TLooked> looked;
  looked.reserve(std::size_t(names.size()));
  for (const QString& name : names)
    looked.push_back(Look(name));
  std::map<std::pair<dev_t, ino_t>, std::size_t> seen;
  for (std::size_t i = 0; i < looked.size(); ++i) {
    if (!looked[i].Id)
      continue;
    const auto [at, inserted] = seen.try_emplace({looked[i].Id->Device, looked[i].Id->Inode}, i);
    // A name that is the file itself stands for it rather than a link to
    // it: removing or renaming that name is what changes the file.
    if (!inserted && looked[at->second].SymLink && !looked[i].SymLink)
      at->second = i;
  }
  std::vector<std::size_t> keepers(looked.size());
  for (std::size_t i = 0; i < looked.size(); ++i)
    keepers[i] = looked[i].Id ? seen.at({looked[i].Id->Device, looked[i].Id->Inode}) : i;
  return keepers;
}

std::vector<bool> RepeatedFileNames(const QStringList& names)
{
  const std::vector<std::size_t> keepers = FileKeepers(names);
  std::vector<bool> repeated(keepers.size(), false);
  for (std::size_t i = 0; i < keepers.size(); ++i)
    repeated[i] = keepers[i] != i;
  return repeated;
}

std::vector<TFileNames> DistinctFiles(const QStringList& names)
{
  const std::vector<std::size_t> keepers = FileKeepers(names);
  std::vector<TFileNames> files;
  std::map<std::size_t, std::size_t> fileOf;
  for (std::size_t i = 0; i < keepers.size(); ++i)
    if (keepers[i] == i) {
      fileOf[i] = files.size();
      files.push_back({names[qsizetype(i)], {}, {}});
    }
  for (std::size_t i = 0; i < keepers.size(); ++i) {
    if (keepers[i] == i)
      continue;
    TFileNames& file = files[fileOf.at(keepers[i])];
    const QString& name = names[qsizetype(i)];
    if (Look(name).SymLink)
      file.SymLinks << name;
    else
      file.HardLinks << name;
  }
  return files;
}

bool RelinkHardLinks(const QString& file, const TFileId& was, const QStringList& hardLinks,
                     QString* error)
{
  const std::optional<TFileId> now = FileIdOf(file);
  QStringList failed;
  for (const QString& name : hardLinks) {
    struct stat own {};
    // Only a name that still is the former file itself: a link made or a
    // file put there meanwhile is someone else's.
    if (::lstat(QFile::encodeName(name).constData(), &own) != 0 || !S_ISREG(own.st_mode) ||
        TFileId{own.st_dev, own.st_ino} != was || (now && *now == was))
      continue;
    const TRelinked relinked = Relink(file, name);
    if (relinked.Error == 0)
      continue;
    failed << (relinked.Renamed
                   ? QStringLiteral("%1 leads to the new file, but the folder could not be flushed: %2")
                   : QStringLiteral("%1 still holds the file as it was: %2"))
                  .arg(name, posixio::ErrnoText(relinked.Error));
  }
  if (error && !failed.isEmpty())
    *error = failed.join(u'\n');
  return failed.isEmpty();
}

TCommitResult CommitToAllNames(TSiblingFile& sibling, bool keepDate, const QStringList& hardLinks,
                               QString* error)
{
  // The original is in place until the rename: its names are told by it.
  // Held open meanwhile, so that its number cannot pass to a file made
  // after it is gone.
  const QString target = sibling.Target();
  posixio::TUniqueFd held;
  std::optional<TFileId> was;
  if (!hardLinks.isEmpty()) {
    held.Reset(::open(QFile::encodeName(target).constData(), O_PATH | O_CLOEXEC));
    struct stat st {};
    if (held.IsValid() && ::fstat(held.Get(), &st) == 0)
      was = TFileId{st.st_dev, st.st_ino};
  }
  QString commitError;
  TCommitResult committed = sibling.Commit(keepDate, &commitError);
  QString relinkError;
  if (committed.Replaced() && was && !RelinkHardLinks(target, *was, hardLinks, &relinkError))
    committed.Outcome = TCommitResult::crReplacedUnsynced;
  if (error) {
    QStringList reasons;
    for (const QString& reason : {commitError, relinkError})
      if (!reason.isEmpty())
        reasons << reason;
    *error = reasons.join(u'\n');
  }
  return committed;
}
