#include "core/file_operations.h"

#include "core/file_replace.h"
#include "core/controls/message_dlg.h"
#include "core/files/posix_io.h"
#include "core/files/regular_file.h"
#include "core/controls/wait_form.h"
#include "platform/xdg_paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using posixio::ErrnoText;
using posixio::TUniqueFd;

namespace {

enum class TStep { Done, Skipped, Failed, Cancelled };

// The info file of a trash entry: where the file came from, percent-encoded
// as a desktop reads it back, and when it was deleted.
QByteArray TrashInfoText(const QString& origin)
{
  return "[Trash Info]\nPath=" + QFile::encodeName(origin).toPercentEncoding("/") +
         "\nDeletionDate=" +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() +
         "\n";
}

// The Path a trash entry names the file `source` by: absolute in the home
// trash; in a volume's own trash ($topdir/.Trash/$uid or $topdir/.Trash-$uid)
// relative to the volume's top folder, which is what a desktop looks for
// there (absolute when the file does not lie below it).
QString TrashOrigin(const QString& source, const QString& trash)
{
  const QString uid = QString::number(::getuid());
  const QString name = QFileInfo(trash).fileName();
  const QString parent = posixio::FolderOf(trash);
  QString top;
  if (name == QStringLiteral(".Trash-") + uid)
    top = parent;
  else if (name == uid && QFileInfo(parent).fileName() == QStringLiteral(".Trash"))
    top = posixio::FolderOf(parent);
  if (top.isEmpty())
    return source;
  // The volume is found by the file's real place, links resolved.
  const QString folder = QFileInfo(posixio::FolderOf(source)).canonicalFilePath();
  QString base = QFileInfo(top).canonicalFilePath();
  if (folder.isEmpty() || base.isEmpty())
    return source;
  if (!base.endsWith(u'/'))
    base += u'/';
  const QString real =
      (folder.endsWith(u'/') ? folder : folder + u'/') + QFileInfo(source).fileName();
  return real.startsWith(base) ? real.mid(base.size()) : source;
}

std::optional<struct stat> StatOf(const QString& path, bool followLinks)
{
  struct stat st{};
  const QByteArray name = QFile::encodeName(path);
  const int result = followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
  if (result != 0)
    return std::nullopt;
  return st;
}

// A name under Trash/info/ that was free: the info file is made with
// O_EXCL, so two entries made at once never share it. -1 when none could be
// made.
int CreateTrashInfo(const QString& infoFolder, const QString& filesFolder, const QString& name,
                    QString& trashName)
{
  const QFileInfo info(name);
  const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
  const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty()
                             ? QString()
                             : QLatin1Char('.') + info.completeSuffix();
  for (int n = 1; n < 10000; ++n) {
    trashName = n == 1 ? name : QStringLiteral("%1.%2%3").arg(base).arg(n).arg(suffix);
    // A copy left without its info file still holds the name.
    struct stat st {};
    if (::lstat(QFile::encodeName(filesFolder + QLatin1Char('/') + trashName).constData(), &st) == 0)
      continue;
    const QString path = infoFolder + QLatin1Char('/') + trashName + QStringLiteral(".trashinfo");
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
      return fd;
    if (errno != EEXIST)
      return -1;
  }
  return -1;
}

QString InFolder(const QString& folder, const QString& name)
{
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// A trash folder of this user, made when missing: a folder of its own, never
// a link, that no one else owns.
bool OwnTrashFolder(const QString& folder)
{
  const QByteArray name = QFile::encodeName(folder);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
    return false;
  struct stat st {};
  return ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The trash a desktop looks in for `path`: the home trash for a file on its
// volume; for a file of another volume that volume's own, $topdir/.Trash/$uid
// below a sticky $topdir/.Trash that is no link, else $topdir/.Trash-$uid;
// the home trash again when neither can be had (the move then fails rather
// than copy across volumes).
QString TrashFolderFor(const QString& path, const QString& dataHome)
{
  const QString home = dataHome + QStringLiteral("/Trash");
  const std::optional<struct stat> file = StatOf(path, false);
  const std::optional<struct stat> data = StatOf(dataHome, true);
  if (!file || !data || file->st_dev == data->st_dev)
    return home;
  const QString top = QStorageInfo(posixio::FolderOf(path)).rootPath();
  if (top.isEmpty())
    return home;
  const QString uid = QString::number(::getuid());
  const QString shared = InFolder(top, QStringLiteral(".Trash"));
  const std::optional<struct stat> sharedStat = StatOf(shared, false);
  if (sharedStat && S_ISDIR(sharedStat->st_mode) && (sharedStat->st_mode & S_ISVTX) &&
      OwnTrashFolder(InFolder(shared, uid)))
    return InFolder(shared, uid);
  const QString own = InFolder(top, QStringLiteral(".Trash-") + uid);
  return OwnTrashFolder(own) ? own : home;
}

// A trash entry that names its file before the file is there.
struct TTrashEntry {
  QString file;  // the place under files/
  QString info;  // its info file
};

// Makes the trash's folders when missing, then the entry's info file under a
// free name, created exclusively, with the percent-encoded Path of `source`,
// flushed to disk. Empty, with errno telling why, when it cannot be made
// (nothing is left then).
std::optional<TTrashEntry> OpenTrashEntry(const QString& trash, const QString& source)
{
  const QString infoFolder = trash + QStringLiteral("/info");
  const QString filesFolder = trash + QStringLiteral("/files");
  for (const QString& folder : {trash, infoFolder, filesFolder}) {
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
      return std::nullopt;
  }
  QString trashName;
  TUniqueFd fd(CreateTrashInfo(infoFolder, filesFolder, QFileInfo(source).fileName(), trashName));
  if (!fd.IsValid())
    return std::nullopt;
  const TTrashEntry entry{filesFolder + u'/' + trashName,
                          infoFolder + u'/' + trashName + QStringLiteral(".trashinfo")};
  const QByteArray text = TrashInfoText(TrashOrigin(source, trash));
  if (posixio::WriteAll(fd.Get(), text.constData(), text.size()) && ::fsync(fd.Get()) == 0) {
    const int err = fd.Close();
    if (err == 0)
      return entry;
    errno = err;
  }
  const int err = errno;
  ::unlink(QFile::encodeName(entry.info).constData());
  errno = err;
  return std::nullopt;
}

QString Cleaned(const QString& path)
{
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The bytes, permission bits and times of a regular file into an open
// descriptor, flushed to disk, all from one open of the source (a link
// followed only when `links` says so). errno tells what failed.
bool CopyContents(const QString& source, TLinkRule links, int targetFd)
{
  const TRegularOpen in = TRegularFile::Open(source, O_RDONLY, links);
  if (!in.IsOpen()) {
    errno = in.Error;
    return false;
  }
  if (!posixio::CopyFileInto(in.Fd.Get(), targetFd))
    return false;
  const timespec times[2] = {in.Status.st_atim, in.Status.st_mtim};
  return ::fchmod(targetFd, in.Status.st_mode & 07777) == 0 && ::futimens(targetFd, times) == 0 &&
         ::fsync(targetFd) == 0;
}

// Removes a path for good; a link goes itself, a folder with everything in
// it (never entered through a link).
bool RemoveTree(const QString& path, QString& error)
{
  const std::optional<struct stat> st = StatOf(path, false);
  if (!st) {
    error = ErrnoText(errno);
    return false;
  }
  const QByteArray name = QFile::encodeName(path);
  if (!S_ISDIR(st->st_mode)) {
    if (::unlink(name.constData()) != 0) {
      error = ErrnoText(errno);
      return false;
    }
    return true;
  }
  const QStringList entries =
      QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    if (!RemoveTree(path + u'/' + entry, error))
      return false;
  }
  if (::rmdir(name.constData()) != 0) {
    error = ErrnoText(errno);
    return false;
  }
  return true;
}

QStringList EntriesOf(const QString& folder)
{
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot, QDir::Name);
}

// One operation with its owner, its questions and its progress.
class TFileJob {
 public:
  TFileJob(QWidget* owner, bool quiet, bool failIfExists = false)
      : FOwner(owner), FQuiet(quiet), FFailIfExists(failIfExists) {}
  ~TFileJob()
  {
    // New names are made durable once per folder, not once per file: the
    // files themselves were flushed before they got their names.
    for (const QString& folder : FDirtyFolders)
      posixio::FsyncFolder(folder);
    if (FWait) {
      FWait->Close();
      FWait->Release();
    }
  }
  TFileJob(const TFileJob&) = delete;
  TFileJob& operator=(const TFileJob&) = delete;

  void Error(const QString& text)
  {
    if (!FQuiet)
      ShowMessageDlg(text, mtError, mbOK, 0);
  }

  // Progress of item `done` of `total`; false when the user cancelled.
  bool Progress(int done, int total, const QString& caption, const QString& status)
  {
    if (!FOwner || total < 2)
      return true;
    if (!FWait) {
      FWait = new TfmWait(FOwner);
      FWait->Show(caption, caption);
    }
    FWait->ProgressStatus(done * 100 / total, status, QString());
    QCoreApplication::processEvents();
    return !(FWait && FWait->Cancelled());
  }

  // The question about an existing target; "replace" when it may go.
  TStep AskReplace(const QString& target, bool overwrite, bool& replace)
  {
    replace = true;
    if (overwrite)
      return TStep::Done;
    const int answer = ShowMessageDlg(
        QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(target),
        mtConfirmation, mbYes | mbNo | mbCancel, 0);
    if (answer == mrYes)
      return TStep::Done;
    replace = false;
    return answer == mrNo ? TStep::Skipped : TStep::Cancelled;
  }

  // Copies or moves one item. At the top the source may be a link, which a
  // copy follows and a move takes as it is; below, links are links.
  TStep Transfer(const QString& source, const QString& target, bool move, bool overwrite,
                 bool top, bool makeFolder = true)
  {
    const QString verb = move ? QStringLiteral("move") : QStringLiteral("copy");
    // A missing target folder is made without a question.
    const QString folder = posixio::FolderOf(target);
    if (top && makeFolder && !QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
      Error(QStringLiteral("Cannot %1 \"%2\": the folder \"%3\" cannot be made.")
                .arg(verb, source, folder));
      return TStep::Failed;
    }
    const std::optional<struct stat> st = StatOf(source, top && !move);
    if (!st) {
      Error(QStringLiteral("Cannot %1 \"%2\": %3").arg(verb, source, ErrnoText(errno)));
      return TStep::Failed;
    }
    const QString from = Cleaned(source);
    const QString to = Cleaned(target);
    if (from == to || to.startsWith(from + u'/')) {
      Error(QStringLiteral("Cannot %1 \"%2\" to \"%3\": the target is the source itself or lies "
                           "inside it.")
                .arg(verb, source, target));
      return TStep::Failed;
    }
    const std::optional<struct stat> existing = StatOf(target, false);
    if (existing && existing->st_dev == st->st_dev && existing->st_ino == st->st_ino) {
      Error(QStringLiteral("Cannot %1 \"%2\" to \"%3\": both are the same file.")
                .arg(verb, source, target));
      return TStep::Failed;
    }
    const bool isDir = S_ISDIR(st->st_mode);
    if (existing && FFailIfExists) {
      Error(QStringLiteral("Cannot %1 \"%2\": \"%3\" already exists.").arg(verb, source, target));
      return TStep::Failed;
    }
    if (existing) {
      if (isDir && S_ISDIR(existing->st_mode))
        return Merge(source, target, move, overwrite);
      if (isDir || S_ISDIR(existing->st_mode)) {
        Error(QStringLiteral("Cannot %1 \"%2\": \"%3\" exists and is of another kind.")
                  .arg(verb, source, target));
        return TStep::Failed;
      }
      bool replace = false;
      const TStep answer = AskReplace(target, overwrite, replace);
      if (answer != TStep::Done)
        return answer;
    }
    if (move)
      return MoveItem(source, *st, target, existing.has_value());
    if (isDir)
      return CopyFolder(source, target);
    return CopyItem(source, *st, target, existing.has_value(), posixio::FolderOf(target),
                    top ? TLinkRule::Follow : TLinkRule::NoFollow);
  }

  TStep Delete(const QString& path, bool toTrash)
  {
    // A relative name would be taken from the working folder, which is
    // nothing the user chose.
    if (!QDir::isAbsolutePath(path)) {
      Error(QStringLiteral("Cannot delete \"%1\": it is not a full path.").arg(path));
      return TStep::Failed;
    }
    if (!StatOf(path, false)) {
      Error(QStringLiteral("Cannot delete \"%1\": %2").arg(path, ErrnoText(errno)));
      return TStep::Failed;
    }
    if (toTrash)
      return MoveToTrash(path);
    QString error;
    if (!RemoveTree(path, error)) {
      Error(QStringLiteral("Cannot delete \"%1\": %2").arg(path, error));
      return TStep::Failed;
    }
    return TStep::Done;
  }

 private:
  // The entry is written first and the file moved after it, so that at no
  // moment the trash holds the file under an entry that names another one
  // (or none). Once the file is moved the delete is done: a flush that
  // fails then cannot take it back.
  TStep MoveToTrash(const QString& path)
  {
    const auto fail = [&](const QString& reason) {
      Error(QStringLiteral("Cannot move \"%1\" to the trash: %2").arg(path, reason));
      return TStep::Failed;
    };
    // The home trash lies below the data folder, which may not exist yet.
    const QString dataHome = xdg::DataHome();
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
      return fail(QStringLiteral("the folder \"%1\" cannot be made.").arg(dataHome));
    const QString source = QDir::cleanPath(path);
    const QString trash = TrashFolderFor(source, dataHome);
    const std::optional<TTrashEntry> entry = OpenTrashEntry(trash, source);
    if (!entry)
      return fail(ErrnoText(errno));
    (void)FlushFolder(posixio::FolderOf(entry->info));
    QString error;
    if (!RenameNoReplace(source, entry->file, &error)) {
      ::unlink(QFile::encodeName(entry->info).constData());
      return fail(error);
    }
    (void)FlushFolder(posixio::FolderOf(entry->file));
    (void)FlushFolder(posixio::FolderOf(source));
    return TStep::Done;
  }

  // A regular file or a link, under a temporary name in the target's folder
  // first; then renamed into place (replacing the target in one step when
  // that was agreed). `links` tells whether `st` is of what a link at the
  // source leads to (a copy's top item), so that the bytes are read from
  // the file that was examined.
  TStep CopyItem(const QString& source, const struct stat& st, const QString& target, bool replace,
                 const QString& finalFolder, TLinkRule links = TLinkRule::NoFollow)
  {
    const auto fail = [&](const QString& reason) {
      Error(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(source, target, reason));
      return TStep::Failed;
    };
    QString error;
    QString temp;
    if (S_ISLNK(st.st_mode)) {
      temp = TempLink(source, target, error);
    } else if (S_ISREG(st.st_mode)) {
      // The copy takes the place of whatever stands at the name, a link
      // included, as a copy always did.
      temp = CreateSiblingTempFile(target, &error, false);
      if (!temp.isEmpty()) {
        TUniqueFd out(::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!out.IsValid() || !CopyContents(source, links, out.Get()) || out.Close() != 0) {
          error = ErrnoText(errno);
          QFile::remove(temp);
          temp.clear();
        }
      }
    } else {
      return fail(QStringLiteral("it is not a regular file."));
    }
    if (temp.isEmpty())
      return fail(error);
    bool placed = false;
    if (!replace) {
      placed = RenameNoReplace(temp, target, &error);
    } else if (S_ISLNK(st.st_mode)) {
      placed = ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) == 0;
      if (!placed)
        error = ErrnoText(errno);
    } else {
      // The user has agreed to have the target replaced.
      placed = ReplaceFileWithTemp(temp, target, false, &error, false, TReplaceCheck::FolderOnly);
    }
    if (!placed) {
      ::unlink(QFile::encodeName(temp).constData());
      return fail(error);
    }
    if (replace && S_ISREG(st.st_mode)) {
      // The replacement took the target's permission bits; the times are
      // the source's, as with every copy.
      const timespec times[2] = {st.st_atim, st.st_mtim};
      ::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, AT_SYMLINK_NOFOLLOW);
    }
    FDirtyFolders.insert(finalFolder);
    return TStep::Done;
  }

  // A copy of a link beside the target, under a name of its own.
  static QString TempLink(const QString& source, const QString& target, QString& error)
  {
    QByteArray contents(PATH_MAX, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(source).constData(), contents.data(),
                                 static_cast<std::size_t>(contents.size()));
    if (n < 0 || n >= contents.size()) {
      error = ErrnoText(n < 0 ? errno : ENAMETOOLONG);
      return QString();
    }
    contents.truncate(n);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QString temp = posixio::FolderOf(target) + QStringLiteral("/.picrova-link-") +
                           QString::number(QRandomGenerator::global()->generate(), 36);
      if (::symlink(contents.constData(), QFile::encodeName(temp).constData()) == 0)
        return temp;
      if (errno != EEXIST) {
        error = ErrnoText(errno);
        return QString();
      }
    }
    error = ErrnoText(EEXIST);
    return QString();
  }

  // A folder that does not exist at the target yet: built under a
  // temporary name beside it, then renamed into place, so that a half
  // copy never carries the target's name.
  TStep CopyFolder(const QString& source, const QString& target)
  {
    const QString parent = posixio::FolderOf(target);
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/.picrova-copy-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
      Error(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(source, target, ErrnoText(errno)));
      return TStep::Failed;
    }
    const QString temp = QFile::decodeName(pattern);
    const TStep step = FillFolder(source, temp, target);
    QString error;
    if (step == TStep::Done) {
      const std::optional<struct stat> st = StatOf(source, true);
      if (st)
        ::chmod(pattern.constData(), st->st_mode & 07777);
      if (RenameNoReplace(temp, target, &error)) {
        FDirtyFolders.insert(parent);
        return TStep::Done;
      }
      Error(QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(source, target, error));
    }
    RemoveTree(temp, error);
    return step == TStep::Done ? TStep::Failed : step;
  }

  // The contents of a folder into a new, empty one.
  TStep FillFolder(const QString& source, const QString& target, const QString& finalTarget)
  {
    for (const QString& name : EntriesOf(source)) {
      const QString from = source + u'/' + name;
      const QString to = target + u'/' + name;
      const std::optional<struct stat> st = StatOf(from, false);
      if (!st) {
        Error(QStringLiteral("Cannot copy \"%1\": %2").arg(from, ErrnoText(errno)));
        return TStep::Failed;
      }
      TStep step = TStep::Done;
      if (S_ISDIR(st->st_mode)) {
        if (::mkdir(QFile::encodeName(to).constData(), 0700) != 0) {
          Error(QStringLiteral("Cannot copy \"%1\": %2").arg(from, ErrnoText(errno)));
          return TStep::Failed;
        }
        FDirtyFolders.insert(finalTarget);
        step = FillFolder(from, to, finalTarget + u'/' + name);
        ::chmod(QFile::encodeName(to).constData(), st->st_mode & 07777);
      } else {
        step = CopyItem(from, *st, to, false, finalTarget);
      }
      if (step != TStep::Done)
        return step;
    }
    return TStep::Done;
  }

  // A folder onto an existing folder: entry by entry, each asked about.
  TStep Merge(const QString& source, const QString& target, bool move, bool overwrite)
  {
    TStep result = TStep::Done;
    for (const QString& name : EntriesOf(source)) {
      const TStep step =
          Transfer(source + u'/' + name, target + u'/' + name, move, overwrite, false);
      if (step == TStep::Failed || step == TStep::Cancelled)
        return step;
      if (step == TStep::Skipped)
        result = TStep::Skipped;
    }
    // What was moved out leaves its folder empty; skipped entries keep it.
    if (move && EntriesOf(source).isEmpty())
      ::rmdir(QFile::encodeName(source).constData());
    return result;
  }

  TStep MoveItem(const QString& source, const struct stat& st, const QString& target, bool replace)
  {
    const std::optional<struct stat> folder = StatOf(posixio::FolderOf(target), true);
    if (!folder) {
      Error(QStringLiteral("Cannot move \"%1\" to \"%2\": %3").arg(source, target, ErrnoText(errno)));
      return TStep::Failed;
    }
    if (folder->st_dev == st.st_dev) {
      QString error;
      bool moved = false;
      if (replace) {
        moved = ::rename(QFile::encodeName(source).constData(),
                         QFile::encodeName(target).constData()) == 0;
        if (!moved)
          error = ErrnoText(errno);
      } else {
        moved = RenameNoReplace(source, target, &error);
      }
      if (!moved) {
        Error(QStringLiteral("Cannot move \"%1\" to \"%2\": %3").arg(source, target, error));
        return TStep::Failed;
      }
      FDirtyFolders.insert(posixio::FolderOf(target));
      FDirtyFolders.insert(posixio::FolderOf(source));
      return TStep::Done;
    }
    // Another file system: a copy on disk first, then the source goes.
    const TStep copied =
        S_ISDIR(st.st_mode) ? CopyFolder(source, target)
                            : CopyItem(source, st, target, replace, posixio::FolderOf(target));
    if (copied != TStep::Done)
      return copied;
    QString error;
    if (!RemoveTree(source, error)) {
      Error(QStringLiteral("\"%1\" was copied to \"%2\" but cannot be removed: %3")
                .arg(source, target, error));
      return TStep::Failed;
    }
    return TStep::Done;
  }

  QWidget* FOwner;
  bool FQuiet;
  // An existing target fails the item instead of being asked about.
  bool FFailIfExists;
  QPointer<TfmWait> FWait;
  QSet<QString> FDirtyFolders;
};

// Sources onto targets; true when every item was done or skipped.
bool TransferAll(QWidget* owner, const QStringList& sources, const QStringList& targets, bool move,
                 bool overwrite)
{
  TFileJob job(owner, false);
  if (sources.size() > targets.size()) {
    job.Error(QStringLiteral("Cannot %1 \"%2\": no target is given for it.")
                  .arg(move ? QStringLiteral("move") : QStringLiteral("copy"),
                       sources[targets.size()]));
    return false;
  }
  const int total = static_cast<int>(sources.size());
  const QString caption = move ? QStringLiteral("Moving") : QStringLiteral("Copying");
  for (int i = 0; i < total; ++i) {
    if (!job.Progress(i, total, caption, QFileInfo(sources[i]).fileName()))
      return false;
    const TStep step = job.Transfer(sources[i], targets[i], move, overwrite, true);
    if (step == TStep::Failed || step == TStep::Cancelled)
      return false;
  }
  return true;
}

bool TransferList(QWidget* owner, const QStringList& sources, const QStringList& targets,
                  bool move)
{
  if (!TransferAll(owner, sources, targets, move, false))
    return false;
  for (const QString& target : targets) {
    if (!QFileInfo::exists(target)) {
      ShowMessageDlg((move ? QStringLiteral("File move error. Target file not created: ")
                           : QStringLiteral("File copy error. Target file not created: ")) +
                         target,
                     mtError, mbOK, 0);
      return false;
    }
  }
  return true;
}

bool TransferToFolder(QWidget* owner, const QStringList& files, const QString& folder, bool move)
{
  QString base = folder;
  if (!base.endsWith(u'/'))
    base += u'/';
  QStringList targets;
  for (const QString& file : files) {
    QString name = file;
    while (name.size() > 1 && name.endsWith(u'/'))
      name.chop(1);
    targets << base + QFileInfo(name).fileName();
  }
  return TransferAll(owner, files, targets, move, false);
}

bool DeleteAll(QWidget* owner, const QStringList& files, bool toTrash, bool ask, bool quiet)
{
  QStringList list;
  for (const QString& file : files)
    if (!file.isEmpty())
      list << file;
  if (list.isEmpty())
    return true;
  if (ask) {
    const QString where = toTrash ? QStringLiteral("move %1 to the trash")
                                  : QStringLiteral("delete %1 for good");
    const QString what = list.size() == 1 ? u'"' + list.front() + u'"'
                                          : QStringLiteral("these %1 items").arg(list.size());
    if (ShowMessageDlg(QStringLiteral("Do you want to ") + where.arg(what) + u'?', mtConfirmation,
                       mbYes | mbNo, 0) != mrYes)
      return false;
  }
  TFileJob job(owner, quiet);
  const int total = static_cast<int>(list.size());
  for (int i = 0; i < total; ++i) {
    if (!job.Progress(i, total, QStringLiteral("Deleting"), QFileInfo(list[i]).fileName()) ||
        job.Delete(list[i], toTrash) != TStep::Done)
      return false;
  }
  return true;
}

}  // namespace

bool ShellCopyFile(QWidget* Wnd, const QString& Source, const QString& Target, bool Overwrite,
                   bool FailIfExists)
{
  TFileJob job(Wnd, false, FailIfExists && !Overwrite);
  return job.Transfer(Source, Target, false, Overwrite, true) == TStep::Done;
}

bool ShellCopyFileList(QWidget* Wnd, const QStringList& Sources, const QStringList& Targets)
{
  return TransferList(Wnd, Sources, Targets, false);
}

bool ShellMoveFileList(QWidget* Wnd, const QStringList& Sources, const QStringList& Targets)
{
  return TransferList(Wnd, Sources, Targets, true);
}

bool ShellCopyFilesToFolder(QWidget* Wnd, const QStringList& Files, const QString& Folder)
{
  return TransferToFolder(Wnd, Files, Folder, false);
}

bool ShellMoveFilesToFolder(QWidget* Wnd, const QStringList& Files, const QString& Folder)
{
  return TransferToFolder(Wnd, Files, Folder, true);
}

bool ShellRenameFile(QWidget* Wnd, const QString& OldName, const QString& NewName)
{
  TFileJob job(Wnd, false);
  return job.Transfer(OldName, NewName, true, false, true, false) == TStep::Done;
}

bool ShellDeleteToRecycleBin(QWidget* Wnd, const QStringList& Files, bool Ask)
{
  return DeleteAll(Wnd, Files, true, Ask, !Ask);
}

bool ShellDeleteFiles(QWidget* Wnd, const QStringList& Files, bool Confirm)
{
  return DeleteAll(Wnd, Files, false, Confirm, false);
}

void RemoveDuplicateStrings(QStringList& List)
{
  List.sort(Qt::CaseInsensitive);
  for (qsizetype i = List.size() - 1; i > 0; --i) {
    if (List[i].compare(List[i - 1], Qt::CaseInsensitive) == 0)
      List.removeAt(i);
  }
}

bool CopyToTrash(const QString& FileName)
{
  const QString source = QFileInfo(FileName).absoluteFilePath();
  struct stat st {};
  if (::stat(QFile::encodeName(source).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  // As for the moves to the trash: no data folder, no trash below the
  // working folder.
  const QString dataHome = xdg::DataHome();
  if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
    return false;
  const std::optional<TTrashEntry> entry =
      OpenTrashEntry(dataHome + QStringLiteral("/Trash"), source);
  if (!entry)
    return false;
  TUniqueFd copy(::open(QFile::encodeName(entry->file).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  const bool copyMade = copy.IsValid();
  const bool done =
      copyMade && CopyContents(source, TLinkRule::Follow, copy.Get()) && copy.Close() == 0;
  if (!done) {
    if (copyMade)
      ::unlink(QFile::encodeName(entry->file).constData());
    ::unlink(QFile::encodeName(entry->info).constData());
    return false;
  }
  return true;
}
