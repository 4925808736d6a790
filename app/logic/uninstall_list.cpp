/*
 * Carries the removal of the program from a set of names to an ordered list of steps. On the
 * writing side the relative file and folder names become absolute lines and then the bytes of the
 * list file. On the reading side those bytes are parsed back into entries, which UninstallSteps
 * puts in an order that takes files before the folders holding them and leaves the list itself
 * until late. Nothing is deleted here: the results are only names, text and steps.
 */
#include "app/logic/uninstall_list.h"

#include "app/logic/help_pages.h"
#include "music/media/media_back_end.h"
#include "platform/strict_utf8.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kFileKey = QStringLiteral("File=");
const QString kFolderKey = QStringLiteral("Folder=");

QString WithSlash(const QString& folder)
{
  // Names are appended straight to the result, so a folder that already ends in a slash, such as
  // "/", must not get a second one.
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString Clean(const QString& path)
{
  // Makes two spellings of a path comparable as strings: "/a//b/../c/" becomes "/a/c". It works on
  // the text alone, so links are not resolved.
  return QDir::cleanPath(path);
}

// The pages the program ships below its "help" folder (by their topics'
// names, never whatever else lies there: a user's own notes stay), and the
// folders on their way, deepest first, then "help"; a folder goes only when
// it is empty by then. All relative to the program's folder.
void HelpFolderEntries(const QString& programFolder, QStringList* files, QStringList* folders)
{
  const QDir program(programFolder);
  const QString help = program.filePath(QStringLiteral("help"));
  const QFileInfo helpInfo(help);
  // A "help" that is a link leads to a folder elsewhere, so neither its pages nor the link itself
  // is listed.
  if (!helpInfo.isDir() || helpInfo.isSymLink())
    return;
  QStringList pages;
  QStringList subFolders;
  for (const QString& topic : ProgramHelpTopics()) {
    const QString page = FindHelpPage(help, topic);
    const QFileInfo info(page);
    // isFile() follows links and is false for one whose target is gone; isSymLink() keeps such a
    // link in the list.
    if (page.isEmpty() || !(info.isFile() || info.isSymLink()))
      continue;
    const QString relative = program.relativeFilePath(page);
    // Several topics may lead to the same page, which is to be listed once.
    if (!pages.contains(relative))
      pages << relative;
    // Climbs from the page towards "help": "help/en/a/x.html" adds "help/en/a" and "help/en". The
    // climb ends at "help", which has no slash and is added last, after the sort.
    for (QString folder = QFileInfo(relative).path(); folder.contains(u'/');
         folder = QFileInfo(folder).path())
      if (!subFolders.contains(folder))
        subFolders << folder;
  }
  if (files)
    *files << pages;
  if (!folders)
    return;
  // More slashes means deeper, and a folder can be empty only after its sub-folders are gone.
  // Names break ties, so the order does not depend on the topics' order.
  std::sort(subFolders.begin(), subFolders.end(), [](const QString& a, const QString& b) {
    const auto depth = [](const QString& s) { return s.count(u'/'); };
    return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
  });
  *folders << subFolders << QStringLiteral("help");
}

}  // namespace

QStringList ProgramUninstallFiles(const QString& programFolder)
{
  QStringList files{QStringLiteral("picrova"),
                    MediaModuleName(),
                    QStringLiteral("AUTORUN.INF"),
                    QStringLiteral("filelist.txt"),
                    QStringLiteral("README.TXT"),
                    QStringLiteral("cd_start/tollwick"),
                    QStringLiteral("cd_start/tollwick.ini"),
                    QStringLiteral("cd_start/tollwick.jpg"),
                    QStringLiteral("cd_start/picrovai.dat"),
                    QStringLiteral("images/picrovai.dat"),
                    QStringLiteral("images/sample1.jpg"),
                    QStringLiteral("images/sample2.jpg")};
  // The fixed names above are listed whether or not they exist; the help pages are looked up on
  // disk, so this must run while they are still there.
  HelpFolderEntries(programFolder, &files, nullptr);
  return files;
}

QStringList ProgramUninstallFolders(const QString& programFolder)
{
  QStringList folders{QStringLiteral("cd_start"), QStringLiteral("images")};
  HelpFolderEntries(programFolder, nullptr, &folders);
  return folders;
}

QStringList UninstallListLines(const QString& programFolder, const QStringList& files,
                               const QStringList& folders)
{
  const QString base = WithSlash(programFolder);
  QStringList lines;
  for (const QString& name : files)
    lines << kFileKey + base + name;
  for (const QString& name : folders) {
    QString folder = base + name;
    // Trailing slashes are cut so that only the program's own folder keeps one; the size check
    // keeps a bare "/" from becoming empty.
    while (folder.size() > 1 && folder.endsWith(u'/'))
      folder.chop(1);
    lines << kFolderKey + folder;
  }
  lines << kFolderKey + base;
  return lines;
}

QByteArray UninstallListText(const QString& listFile, const QStringList& lines)
{
  // The list names itself so that UninstallSteps finds it among the entries and adds its removal.
  QByteArray text = (kFileKey + listFile).toUtf8() + "\r\n";
  for (const QString& line : lines)
    text += line.toUtf8() + "\r\n";
  return text;
}

std::vector<TUninstallEntry> ReadUninstallList(const QByteArray& bytes)
{
  if (bytes.size() > kMaxUninstallListBytes)
    throw EUninstallListError("The uninstall list is too large.");
  std::vector<TUninstallEntry> entries;
  // Skips a UTF-8 byte order mark, which would otherwise keep the first line from matching its
  // key.
  qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    // A last line without a line feed still counts; start then passes the size and ends the loop.
    if (end < 0)
      end = bytes.size();
    QByteArray line = bytes.mid(start, end - start);
    start = end + 1;
    if (line.endsWith('\r'))
      line.chop(1);
    // Decoding goes line by line, so a malformed line costs only itself and not the rest of the
    // list.
    const std::optional<QString> text = DecodeStrictUtf8(line);
    if (!text)
      continue;
    TUninstallEntry entry;
    if (text->startsWith(kFileKey)) {
      entry = {TUninstallKind::File, text->mid(kFileKey.size())};
    } else if (text->startsWith(kFolderKey)) {
      entry = {TUninstallKind::Folder, text->mid(kFolderKey.size())};
    } else {
      continue;
    }
    // A relative path would be taken from wherever the helper runs.
    if (!entry.Path.startsWith(u'/') || entry.Path.contains(QChar(u'\0')))
      continue;
    entries.push_back(entry);
  }
  return entries;
}

std::vector<TUninstallEntry> UninstallSteps(const std::vector<TUninstallEntry>& entries,
                                            const QString& listFile, const QString& helperFile)
{
  const QString list = Clean(listFile);
  const QString helper = Clean(helperFile);
  const QString listFolder = QFileInfo(list).path();
  // True when the helper runs from the folder that holds the list; that folder can then go only
  // after both files in it.
  const bool ownCopy = !helper.isEmpty() && QFileInfo(helper).path() == listFolder;
  bool listNamed = false;
  std::vector<TUninstallEntry> steps;
  for (const TUninstallEntry& e : entries) {
    if (e.Kind != TUninstallKind::File)
      continue;
    const QString path = Clean(e.Path);
    // Compared in cleaned form, so another spelling of the list's path is held back too. Steps for
    // other entries keep the path as written.
    if (path == list) {
      listNamed = true;
      continue;
    }
    if (ownCopy && path == helper)
      continue;
    steps.push_back(e);
  }
  // A second pass puts the folders behind all listed files while keeping their order in the list,
  // which has the deeper ones first.
  for (const TUninstallEntry& e : entries)
    if (e.Kind == TUninstallKind::Folder && !(ownCopy && Clean(e.Path) == listFolder))
      steps.push_back(e);
  if (listNamed)
    steps.push_back({TUninstallKind::File, list});
  if (ownCopy) {
    // The helper's file goes before its folder, which could not be empty otherwise.
    steps.push_back({TUninstallKind::File, helper});
    steps.push_back({TUninstallKind::Folder, listFolder});
  }
  return steps;
}
