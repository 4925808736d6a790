/*
 * Keeps a list of folder paths and mirrors it into a submenu. Each change to the list ends in
 * UpdateMenuItems, which throws the menu's items away and builds them anew, so nothing has to be
 * patched in place. A chosen item goes through ItemClick, which drops a folder that is gone or
 * hands an existing one to OnMRUFolder. Storing uses the same functions as the recent files, under
 * a separate key.
 */
#include "core/controls/mru_folders.h"

#include "core/controls/mru_list.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace {

const QString kFoldersKey = QStringLiteral("MRU-Folders");

}  // namespace

QString IncludeTrailingSlash(const QString& AFolder)
{
  return AFolder.endsWith(u'/') ? AFolder : AFolder + u'/';
}

QString MRUFolderCaption(int ANumber, const QString& AFolder)
{
  QString folder = AFolder;
  folder.replace(u'&', QLatin1String("&&"));
  // The folder goes in last, so a "%1" or "%2" within its name is not taken for a place marker.
  // Folder 3, "/a&b/", gives "&3 /a&&b/"; folder 12 gets no leading "&".
  const QString caption = QStringLiteral("%1 %2").arg(ANumber).arg(folder);
  return ANumber <= 10 ? u'&' + caption : caption;
}

// The network test comes first, so AIsFolder, which may touch the disk, is not asked about a
// network path.
QStringList SelectStoredMRUFolders(const QStringList& AEntries,
                                   const std::function<bool(const QString&)>& AIsFolder)
{
  QStringList taken;
  for (const QString& entry : AEntries)
    if (!entry.isEmpty() && (IsNetworkPath(entry) || AIsFolder(entry)))
      taken.append(entry);
  return taken;
}

TMRUFolders::TMRUFolders(TMRUList* AMRUList, QMenu* AMitParent, const QString& AID)
    : FID(AID), FMitParent(AMitParent), FMRUList(AMRUList)
{
}

QString TMRUFolders::MRUFolder() const
{
  return FList.isEmpty() ? QString() : FList.first();
}

void TMRUFolders::SetMRUFolder(const QString& AFolder)
{
  // With the slash added first, "/a" and "/a/" count as one entry.
  const QString folder = IncludeTrailingSlash(AFolder);
  FList.removeAll(folder);
  FList.prepend(folder);
  while (FList.size() > kMRUMaxFolders)
    FList.removeLast();
  UpdateMenuItems();
}

QString TMRUFolders::GetMRUFolders(int Index) const
{
  return Index >= 0 && Index < FList.size() ? FList.at(Index) : QString();
}

bool TMRUFolders::MRUFolderValid() const
{
  const QString folder = MRUFolder();
  if (folder.isEmpty() || folder == kMRUNoneName || folder == kMRUNoneName.toString() + u'/')
    return false;
  return IsNetworkPath(folder) || QFileInfo(folder).isDir();
}

QString TMRUFolders::KeyName() const
{
  return MRUKeyName(kFoldersKey, FID);
}

void TMRUFolders::Clear()
{
  FList.clear();
  UpdateMenuItems();
}

void TMRUFolders::UpdateMenuItems()
{
  if (!FMitParent)
    return;
  // An item may be the one being chosen right now: it goes later, not here.
  for (QAction* item : FMitParent->actions()) {
    FMitParent->removeAction(item);
    // Actions that belong to another owner are only taken out of the menu, not deleted.
    if (item->parent() == FMitParent)
      item->deleteLater();
  }
  QIcon glyph;
  if (FMRUList && FMRUList->ImgFldOpen() >= 0)
    glyph = FMRUList->Images().at(static_cast<std::size_t>(FMRUList->ImgFldOpen()));
  for (qsizetype i = 0; i < FList.size(); ++i) {
    const QString folder = FList.at(i);
    auto* item = new QAction(MRUFolderCaption(static_cast<int>(i) + 1, folder), FMitParent);
    item->setData(static_cast<int>(i));
    item->setIcon(glyph);
    // The item keeps its own copy of the folder, not a position, so ItemClick may change FList
    // while using it.
    connect(item, &QAction::triggered, this, [this, folder] { ItemClick(folder); });
    FMitParent->addAction(item);
  }
  const bool any = !FList.isEmpty();
  FMitParent->menuAction()->setEnabled(any);
  FMitParent->menuAction()->setVisible(any);
}

void TMRUFolders::ItemClick(const QString& AFolder)
{
  if (!QFileInfo(AFolder).isDir()) {
    FList.removeAll(AFolder);
    UpdateMenuItems();
    return;
  }
  // The order stays as it is here; only SetMRUFolder moves a folder to the front.
  if (OnMRUFolder)
    OnMRUFolder(AFolder);
}

void TMRUFolders::SaveToRegistry()
{
  SaveMRUEntries(KeyName(), FList, nullptr);
}

void TMRUFolders::LoadFromRegistry()
{
  FList = SelectStoredMRUFolders(ReadMRUEntries(KeyName(), FMaxCount, nullptr),
                                 [](const QString& folder) { return QFileInfo(folder).isDir(); });
  UpdateMenuItems();
}
