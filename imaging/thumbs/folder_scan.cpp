/*
 * Fills a file list from a folder tree and builds the filter text of the open dialogs. Both use
 * extension tables parsed from one filter text, built on first use under a mutex and handed out as
 * copies. A scan turns the extensions into sets of lower-cased bytes once, then tests each raw
 * directory name against them, and where the directory itself reports a regular file it asks for
 * size and time only after that test. Folders wait in a queue, which gives the breadth-first
 * order.
 */
#include "imaging/thumbs/folder_scan.h"

#include "core/text/bd_timer.h"
#include "core/files/file_helpers.h"
#include "imaging/readers/format_registry.h"
#include "imaging/thumbs/thumb_cache_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TSoundRow {
  const char* extension;
  const char* description;
  TBmpFileType type;
};
// The extensions must stay in lower case: the scan compares them byte for byte with lowered names.
constexpr TSoundRow kSoundFiles[] = {
  {"mid", "Midi Sound file", tfbSoundMID},
  {"mp3", "MP3 Sound file", tfbSoundMP3},
  {"wav", "Wave Sound", tfbSoundWAV},
};

constexpr const char* kJpegFamily[] = {".jpg", ".jpeg", ".jp2", ".jpc"};

std::atomic<std::uint32_t> gScanProgressMs{250};

struct TGraphicTables {
  QStringList extensions;
  QStringList descriptions;
};

// Guards the source, the flag and the tables. It is not recursive and is held while the source
// runs, so a source must not call back into the table functions here.
std::mutex gTablesLock;
TGraphicFilterSource gFilterSource;
bool gTablesBuilt = false;
TGraphicTables gTables;

QString RegistryFilter()
{
  const TFileFormatList* list = GlobalFileFormatList();
  return list ? list->Mirror().GraphicFilter() : QString();
}

// For "All|*.bmp|Bitmap (*.bmp)|*.bmp" the first pair is skipped and the second gives the
// description "Bitmap" and the extension "bmp". When an extension occurs twice, ignoring case, the
// first description wins.
TGraphicTables ParseFilter(const QString& filter)
{
  TGraphicTables tables;
  const QStringList parts = filter.split(u'|');
  QSet<QString> seen;
  // The first pair is the entry of all formats.
  for (qsizetype i = 2; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    if (description.endsWith(u')')) {
      const qsizetype open = description.lastIndexOf(u'(');
      if (open >= 0) {
        description.truncate(open);
        if (description.endsWith(u' '))
          description.chop(1);
      }
    }
    const QString extension = parts[i + 1].mid(2);
    if (description.isEmpty() || extension.isEmpty())
      continue;
    const QString key = LowerCaseAZ(extension);
    if (seen.contains(key))
      continue;
    seen.insert(key);
    tables.extensions.append(extension);
    tables.descriptions.append(description);
  }
  return tables;
}

TGraphicTables GraphicTables()
{
  std::lock_guard<std::mutex> guard(gTablesLock);
  if (!gTablesBuilt) {
    const QString filter = gFilterSource ? gFilterSource() : RegistryFilter();
    gTables = ParseFilter(filter);
    // Asked before the registry is filled: try again next time.
    gTablesBuilt = !filter.isEmpty();
  }
  return gTables;
}

QByteArray LowerBytesAZ(QByteArray bytes)
{
  for (char& c : bytes)
    if (c >= 'A' && c <= 'Z')
      c = char(c + 32);
  return bytes;
}

// The extension of a directory entry's name, with its dot, A to Z lowered.
QByteArray EntryExtension(const char* name)
{
  // The last dot counts, so "a.b.JPG" gives ".jpg". A name without a dot gives an empty text,
  // which is in neither set of the scan.
  const char* dot = std::strrchr(name, '.');
  return dot ? LowerBytesAZ(QByteArray(dot)) : QByteArray();
}

bool LessAZ(const QString& a, const QString& b)
{
  return CompareTextAZ(a, b) < 0;
}

// closedir also closes the descriptor that the directory stream was made from.
struct TDirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

void SetGraphicFilterSource(TGraphicFilterSource source)
{
  std::lock_guard<std::mutex> guard(gTablesLock);
  gFilterSource = std::move(source);
  gTablesBuilt = false;
  gTables = TGraphicTables();
}

TBmpFileType GetSoundFileType(const QString& FileName)
{
  // Only the part after the folder is searched, so a dot in a folder name is not taken for the
  // start of an extension.
  const QStringView name = QStringView(FileName).mid(FileNameStart(FileName));
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot >= 0) {
    const QStringView extension = name.mid(dot + 1);
    for (const TSoundRow& row : kSoundFiles)
      if (CompareTextAZ(extension, QString::fromLatin1(row.extension)) == 0)
        return row.type;
  }
  return tfbImage;
}

void GetGraphicExtensions(QStringList& List)
{
  List = GraphicTables().extensions;
  std::stable_sort(List.begin(), List.end(), LessAZ);
}

QString GetGraphicDescription(const QString& Ext)
{
  const TGraphicTables tables = GraphicTables();
  for (qsizetype i = 0; i < tables.extensions.size(); ++i)
    if (CompareTextAZ(tables.extensions[i], Ext) == 0)
      return tables.descriptions[i];
  return QString();
}

void BuildGraphicOpenFilter(bool IncludeSounds, QString& Filter)
{
  const TGraphicTables tables = GraphicTables();
  QStringList items;
  for (qsizetype i = 0; i < tables.extensions.size(); ++i)
    items.append(tables.descriptions[i] + QStringLiteral("|*.") + tables.extensions[i].toLower());
  if (IncludeSounds)
    for (const TSoundRow& row : kSoundFiles)
      items.append(QLatin1String(row.description) + QStringLiteral("|*.") +
                   QLatin1String(row.extension));
  // Each item begins with its description, so sorting brings the masks of equal descriptions
  // together for the grouping below.
  std::stable_sort(items.begin(), items.end(), LessAZ);

  QStringList allMasks;
  QStringList groups;
  QString groupDescription;
  QStringList groupMasks;
  // Turns the masks gathered so far into one item: "JPEG" with *.jpeg and *.jpg becomes "JPEG
  // (*.jpeg;*.jpg)|*.jpeg;*.jpg". It runs whenever the description changes and once more after the
  // loop for the last group.
  const auto flushGroup = [&] {
    if (groupMasks.isEmpty())
      return;
    const QString masks = groupMasks.join(u';');
    groups.append(groupDescription + QStringLiteral(" (") + masks + QStringLiteral(")|") + masks);
    groupMasks.clear();
  };
  for (const QString& item : items) {
    const qsizetype bar = item.indexOf(u'|');
    const QString description = item.left(bar);
    const QString mask = item.mid(bar + 1);
    if (!groupMasks.isEmpty() && description != groupDescription)
      flushGroup();
    groupDescription = description;
    groupMasks.append(mask);
    allMasks.append(mask);
  }
  flushGroup();
  Filter = QStringLiteral("All supported file types|") + allMasks.join(u';') + u'|' +
           groups.join(u'|');
}

void SetScanProgressInterval(std::uint32_t AMs)
{
  gScanProgressMs.store(AMs);
}

void ScanFolderFiles(const QString& Folder, TThumbFileFilter FileFilter, TBmpFileList& List,
                     const TScanProgress& OnProgress, bool Recurse, int* UnshownNames)
{
  List.Clear();
  int unshown = 0;
  // The destructor hands the count to the caller on every way out, the early return for an empty
  // folder name included.
  struct TCountOut {
    int* out;
    const int& count;
    ~TCountOut()
    {
      if (out)
        *out = count;
    }
  } countOut{UnshownNames, unshown};
  if (Folder.isEmpty())
    return;

  QSet<QByteArray> images;
  QSet<QByteArray> sounds;
  QStringList extensions;
  GetGraphicExtensions(extensions);
  for (const QString& extension : extensions)
    images.insert(LowerBytesAZ(QFile::encodeName(u'.' + extension)));
  for (const TSoundRow& row : kSoundFiles)
    sounds.insert(QByteArray(".") + row.extension);
  switch (FileFilter) {
  case ffImages: sounds.clear(); break;
  case ffImagesJPG:
    sounds.clear();
    images.clear();
    for (const char* extension : kJpegFamily)
      images.insert(extension);
    break;
  case ffSounds: images.clear(); break;
  case ffImagesAndSounds:
  case ffAll: break;
  }
  const bool listAll = FileFilter == ffAll;

  TBdTimer timer;
  // The interval is read once here, so a change made during a scan applies from the next one.
  timer.SetTime(gScanProgressMs.load());
  bool cancel = false;
  std::deque<QString> queue;
  // Queued folders end in a slash, so a path is simply folder plus name.
  queue.push_back(Folder.endsWith(u'/') ? Folder : Folder + u'/');
  bool first = true;

  while (!queue.empty() && !cancel) {
    const QString folder = queue.front();
    queue.pop_front();
    // Sub-folders were seen as folders without following links; O_NOFOLLOW
    // keeps one swapped for a link meanwhile from being entered.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (first ? 0 : O_NOFOLLOW);
    // Only the folder the caller named may itself be a link.
    first = false;
    const int fd = ::open(QFile::encodeName(folder).constData(), flags);
    if (fd < 0)
      continue;
    // From here the stream owns the descriptor; when fdopendir fails it is still ours and must be
    // closed by hand.
    std::unique_ptr<DIR, TDirCloser> dir(::fdopendir(fd));
    if (!dir) {
      ::close(fd);
      continue;
    }
    // Looking names up relative to the open folder keeps them tied to it even if its path is
    // renamed during the scan.
    const int dfd = ::dirfd(dir.get());

    while (!cancel) {
      const dirent* entry = ::readdir(dir.get());
      if (!entry)
        break;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
        continue;

      struct stat st {};
      bool statDone = false;
      // Some file systems report no type, and a link's type says nothing about its target, so
      // these entries are examined at once. Plain files wait until their extension has passed.
      if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
          continue;
        statDone = true;
        if (S_ISDIR(st.st_mode)) {
          // Only folders are held back for a leading dot; files with such names are listed like
          // others.
          if (Recurse && name[0] != '.') {
            if (FileNameRoundTrips(name))
              queue.push_back(folder + QFile::decodeName(name) + u'/');
            else
              ++unshown;
          }
          continue;
        }
        // A link is listed as the file it names; a link to a folder is
        // never entered, so a link loop cannot make the scan endless.
        if (S_ISLNK(st.st_mode) && (::fstatat(dfd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)))
          continue;
        if (!S_ISREG(st.st_mode))
          continue;
      } else if (entry->d_type != DT_REG) {
        continue;
      }

      QString path;
      // This comes before the extension test, so a folder full of unwanted files still reports and
      // can be cancelled. Files added before a cancel stay in the list.
      if (OnProgress && timer.TimeOut()) {
        path = folder + QFile::decodeName(name);
        OnProgress(path, cancel);
        if (QCoreApplication::instance())
          QCoreApplication::processEvents();
        // Restarted after the callback and the events, so the time they took does not count
        // towards the next interval.
        timer.Restart();
        if (cancel)
          break;
      }

      const QByteArray extension = EntryExtension(name);
      // An extension in both sets counts as an image; with ffAll one in neither set is listed as
      // tfbUnknown.
      TBmpFileType type = tfbUnknown;
      if (images.contains(extension))
        type = tfbImage;
      else if (sounds.contains(extension))
        type = GetSoundFileType(QFile::decodeName(extension));
      else if (!listAll)
        continue;
      // The path made of such a name would name nothing, or another file.
      if (!FileNameRoundTrips(name)) {
        // Counted after the filter, so a file the filter would leave out anyway does not raise the
        // number.
        ++unshown;
        continue;
      }

      if (!statDone && ::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
      // The name may have been given to something else since the directory was read, so the type
      // is checked again.
      if (!statDone && !S_ISREG(st.st_mode))
        continue;
      if (path.isEmpty())
        path = folder + QFile::decodeName(name);
      List.AddFile(path, st.st_mtim, std::int64_t(st.st_size), type);
    }
  }
}
