/*
 * Keeps a list of file paths and shows its head through a fixed set of menu items, made once in
 * the constructor and afterwards only retitled, shown or hidden. FImages holds two runs: glyphs up
 * to FImgFirstFile, then one icon for each file in list order, and the menu relies on that split.
 * Changes to the list therefore end in UpdateMenuItems(true), which rebuilds the second run before
 * the items are set. A click asks OnMRUClick, whose answer decides whether the file moves to the
 * front or leaves the list. The store functions serve the recent folders as well.
 */
#include "core/controls/mru_list.h"

#include "core/text/bd_timer.h"
#include "core/controls/deferred_icon.h"
#include "core/controls/draw_helpers.h"
#include "core/files/file_helpers.h"
#include "core/files/file_icon_provider.h"
#include "core/controls/position_saver.h"
#include "core/system/user_registry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>

#include <algorithm>
#include <cstdint>

// The glyphs sit in a static library; without a reference the linker drops
// them.
static void InitMRUResources()
{
  // The static value makes the registration run once, however many lists are made. The macro must
  // stay outside any namespace, hence the plain static function.
  static const bool done = [] {
    Q_INIT_RESOURCE(mru_list);
    return true;
  }();
  (void)done;
}

namespace {

const QString kFilesKey = QStringLiteral("MRU-Files");
const QString kInitialDirValue = QStringLiteral("MRU-InitialDir");
const QString kCountValue = QStringLiteral("MRU-Count");

QIcon IconOf(const QImage& image)
{
  // A null image has to give a null icon, since AddGlyph reads that as "no such glyph".
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// Compares exactly, so the caller passes the suffix in lower case.
bool HasOwnIcon(const QString& suffix)
{
  return suffix == QLatin1String("ico") || suffix == QLatin1String("exe");
}

}  // namespace

// ---- rules

QString MRUKeyName(const QString& ABase, const QString& AID)
{
  return AID.isEmpty() ? ABase : ABase + u'-' + AID;
}

QString MRUValueName(int ANumber)
{
  // Pads to two digits: 3 gives "MRU-03", 12 gives "MRU-12".
  return QStringLiteral("MRU-%1").arg(ANumber, 2, 10, QLatin1Char('0'));
}

bool IsNetworkPath(const QString& APath)
{
  return APath.startsWith(QLatin1String("//"));
}

// For example "//srv/a/../b" is cleaned as "/srv/a/../b" to "/srv/b" and gets its slash back:
// "//srv/b".
QString ExpandMRUFileName(const QString& AFileName)
{
  // Qt's clean path would fold the leading "//" of a network path into one.
  if (IsNetworkPath(AFileName))
    return u'/' + QDir::cleanPath(AFileName.mid(1));
  return QDir::cleanPath(QFileInfo(AFileName).absoluteFilePath());
}

bool PutMRUEntryFirst(QStringList& AList, const QString& AItem, int AMaxCount)
{
  if (!AList.isEmpty() && AList.first() == AItem)
    return false;
  AList.removeAll(AItem);
  AList.prepend(AItem);
  // The lower bound of 0 matters for a negative maximum: the size would stay above it even with
  // the list empty, and removeLast needs an entry.
  while (AList.size() > std::max(0, AMaxCount))
    AList.removeLast();
  return true;
}

QString MRUFileCaption(int ANumber, const QString& APath)
{
  // Shortened before the "&" are doubled, so that the doubling does not count towards the length
  // and no pair is cut apart.
  QString path = ShortenPathName(APath, kMRUMenuPathLength);
  path.replace(u'&', QLatin1String("&&"));
  return QStringLiteral("&%1 %2").arg(ANumber).arg(path);
}

QStringList SelectStoredMRUFiles(const QStringList& AEntries,
                                 const std::function<bool(const QString&)>& AExists,
                                 const TTickClock* AClock)
{
  // An unreachable server can take long to answer each check; past the
  // limit the start-up no longer waits for network paths.
  TBdTimer timer(kMRUNetworkCheckMs, AClock);
  QStringList taken;
  for (const QString& entry : AEntries) {
    // Only network paths look at the clock; local ones are still checked after the time is up.
    if (IsNetworkPath(entry) && timer.TimeOut())
      continue;
    if (!entry.isEmpty() && AExists(entry))
      taken.append(entry);
  }
  return taken;
}

void SaveMRUEntries(const QString& AKey, const QStringList& AEntries, const QString* AInitialDir)
{
  // The order matters: the application key is opened first, and AKey is then deleted and made
  // below it. Each failure warns and returns, so one save gives at most one warning.
  TUserRegistry reg{QString()};
  if (!reg.OpenApplicationKey(true)) {
    WarnNoRegistryRights();
    return;
  }
  // Made anew, so that no entry of a longer list stays behind.
  reg.DeleteKey(AKey);
  if (!reg.OpenKey(AKey, true)) {
    WarnNoRegistryRights();
    return;
  }
  try {
    if (AInitialDir)
      reg.WriteString(kInitialDirValue, *AInitialDir);
    reg.WriteInteger(kCountValue, static_cast<std::int32_t>(AEntries.size()));
    for (qsizetype i = 0; i < AEntries.size(); ++i)
      reg.WriteString(MRUValueName(static_cast<int>(i) + 1), AEntries.at(i));
  } catch (const ERegistryException&) {
    WarnNoRegistryRights();
    return;
  }
  if (!reg.Flush())
    WarnNoRegistryRights();
}

QStringList ReadMRUEntries(const QString& AKey, int AMaxCount, QString* AInitialDir)
{
  // A value of another type, written by hand, counts as missing.
  TUserRegistry reg{QString()};
  if (!reg.OpenApplicationKey(false) || !reg.KeyExists(AKey) || !reg.OpenKey(AKey, false) ||
      reg.GetDataType(kCountValue) != rdInteger)
    return {};
  if (AInitialDir) {
    // The folder is checked before it is read; on this or an earlier return the caller's
    // *AInitialDir keeps its old value.
    if (reg.GetDataType(kInitialDirValue) != rdString)
      return {};
    *AInitialDir = reg.ReadString(kInitialDirValue);
  }
  // A stored count of 30 with a maximum of 25 reads 25 entries; a negative count reads none.
  // Numbers without a text value are skipped and the rest close up in order.
  const int count = std::min(AMaxCount, static_cast<int>(reg.ReadInteger(kCountValue)));
  QStringList entries;
  for (int i = 1; i <= count; ++i)
    if (reg.GetDataType(MRUValueName(i)) == rdString)
      entries.append(reg.ReadString(MRUValueName(i)));
  return entries;
}

// ---- icons

int TIconList::CachedIndex(const QString& AFileName, const std::function<QIcon()>& AMake)
{
  // Files without an extension share one entry under the empty suffix.
  const QString suffix = QFileInfo(AFileName).suffix().toLower();
  const auto found = FExtensions.find(suffix);
  if (found != FExtensions.end())
    return found->second;
  FIcons.push_back(AMake());
  const int index = static_cast<int>(FIcons.size()) - 1;
  FExtensions.emplace(suffix, index);
  return index;
}

void TIconList::GetIcon(const QString& AFileName, QIcon& AIcon)
{
  const QFileInfo info(AFileName);
  // The file's own icon, which the shared provider keeps by its type.
  if (HasOwnIcon(info.suffix().toLower())) {
    AIcon = TFileIconProvider::Shared().icon(info);
    return;
  }
  AIcon = FIcons[static_cast<std::size_t>(GetIconIndex(AFileName))];
}

// Unlike GetIcon this makes no exception for ".ico" and ".exe": they get one shared icon per
// extension here.
int TIconList::GetIconIndex(const QString& AFileName)
{
  return CachedIndex(AFileName,
                     [&] { return TFileIconProvider::Shared().FileTypeIcon(AFileName); });
}

// Both go together, because the map holds positions in FIcons. Indexes handed out earlier no
// longer hold.
void TIconList::Clear()
{
  FExtensions.clear();
  FIcons.clear();
}

// ---- the list

TMRUList::TMRUList(QMenu* AMenu, QAction* ARefItem, const QString& AID)
    : FMenu(AMenu), FRefItem(ARefItem), FID(AID)
{
  // Must run before the glyph table below, whose lookups would otherwise not find the resources.
  InitMRUResources();
  if (AMenu && ARefItem) {
    FEndLine = new QAction(AMenu);
    FEndLine->setSeparator(true);
    FEndLine->setVisible(false);
    AMenu->insertAction(ARefItem, FEndLine);
    for (int i = 0; i < FMaxVisible; ++i) {
      auto* item = new QAction(AMenu);
      item->setVisible(false);
      // Each item goes right before the separator, so they end up in the order 1 to 5, separator,
      // reference item.
      AMenu->insertAction(FEndLine, item);
      // Holds the position, not the file: ItemClick looks up what stands there at the time of the
      // click.
      connect(item, &QAction::triggered, this, [this, i] { ItemClick(i); });
      FMenuList.emplace_back(item);
    }
  }
  const struct {
    const char* name;
    int TMRUList::*index;
  } glyphs[] = {
      {"resbmpstdBrowse", &TMRUList::FImgExplorer},
      {"resbmpstdInfo", &TMRUList::FImgInfo},
      {"resbmpstdHelp", &TMRUList::FImgHelp},
      {"resbmpstdFldClose", &TMRUList::FImgFldClose},
      {"resbmpstdFldOpen", &TMRUList::FImgFldOpen},
      {"resbmpstdHelpBook", &TMRUList::FImgHelpBook},
      {"resbmpstdHelpOnHelp", &TMRUList::FImgHelpOnHelp},
      {"resbmpstdFileOpen", &TMRUList::FImgOpen},
      {"resbmpstdFileSave", &TMRUList::FImgSave},
      {"resbmpstdNew", &TMRUList::FImgNew},
      {"resbmpstdPrint", &TMRUList::FImgPrint},
      {"resbmpstdReport", &TMRUList::FImgReport},
      {"resbmpstdClipCut", &TMRUList::FImgCut},
      {"resbmpstdClipCopy", &TMRUList::FImgCopy},
      {"resbmpstdClipPaste", &TMRUList::FImgPaste},
  };
  // Each index lands in its member through the member pointer; a glyph without a resource leaves
  // -1 there.
  for (const auto& glyph : glyphs)
    this->*glyph.index = AddMaskedBmpResource(QLatin1String(glyph.name));
}

TMRUList::~TMRUList()
{
  // The menu owns the items; take them out when the list goes first.
  for (const QPointer<QAction>& item : FMenuList)
    delete item.data();
  delete FEndLine.data();
}

int TMRUList::AddGlyph(const QIcon& AIcon)
{
  return AIcon.isNull() ? -1 : InsertGlyph(AIcon);
}

int TMRUList::InsertGlyph(const QIcon& AIcon)
{
  // Glyphs stay in front of the file icons, so that their indexes hold.
  const int index = FImgFirstFile;
  // With 15 glyphs and 2 file icons the new glyph gets index 15 and the file icons move to 16 and
  // 17; raising FImgFirstFile keeps the menu in step.
  FImages.insert(FImages.begin() + index, AIcon);
  ++FImgFirstFile;
  return index;
}

int TMRUList::AddMaskedBmpResource(const QString& lpBitmapName)
{
  // The window's menus hold most of its glyphs, and a menu is seen only
  // when it opens.
  if (!BitmapResourceExists(lpBitmapName))
    return -1;
  // Existence is checked beforehand because the index must be known now, while the picture is
  // decoded later. The name is captured by value, as the function runs after this call has
  // returned.
  return InsertGlyph(DeferredIcon([lpBitmapName] {
    TImageList images;
    const int added = ImageListAddResGlyph(images, lpBitmapName);
    return added < 0 ? QImage() : images.Image(added);
  }));
}

int TMRUList::AddGlyphBmpResource(const QString& lpBitmapName)
{
  TImageList images;
  const int added = ImageListAddResMasked(images, lpBitmapName, false);
  return added < 0 ? -1 : AddGlyph(IconOf(images.Image(added)));
}

QString TMRUList::MRUFile() const
{
  return FFileList.isEmpty() ? QString() : FFileList.first();
}

void TMRUList::SetMRUFile(const QString& AFileName)
{
  if (FMenu) {
    if (QWidget* popup = QApplication::activePopupWidget())
      popup->close();
  }
  // Only the last part of the path is compared. The list is left alone and the items are refreshed
  // with the icons they have.
  if (QFileInfo(AFileName).fileName() == kMRUNoneName) {
    UpdateMenuItems(false);
    return;
  }
  const QString full = ExpandMRUFileName(AFileName);
  // Set before the early return, so the folder follows the file even when that was first already.
  FInitialDir = QFileInfo(full).path();
  if (!PutMRUEntryFirst(FFileList, full, FMaxList))
    return;
  UpdateMenuItems(true);
}

bool TMRUList::MRUFileValid() const
{
  const QString file = MRUFile();
  return !file.isEmpty() && file != kMRUNoneName && QFileInfo(file).isFile();
}

QString TMRUList::GetFileName(int Index) const
{
  return Index >= 1 && Index <= FFileList.size() ? FFileList.at(Index - 1) : QString();
}

void TMRUList::Clear()
{
  FFileList.clear();
  UpdateMenuItems(true);
}

void TMRUList::UpdateImages(bool NeedUpdateImages)
{
  if (!NeedUpdateImages)
    return;
  // Cuts off the old file icons and keeps the glyphs. Icons are made for the whole list, not just
  // for the files shown.
  FImages.resize(static_cast<std::size_t>(FImgFirstFile));
  for (const QString& file : FFileList) {
    QIcon icon;
    FIconList.GetIcon(file, icon);
    FImages.push_back(icon);
  }
}

void TMRUList::UpdateMenuItems(bool NeedUpdateImages)
{
  UpdateImages(NeedUpdateImages);
  bool anyShown = false;
  for (std::size_t i = 0; i < FMenuList.size(); ++i) {
    QAction* item = FMenuList[i];
    if (!item)
      continue;
    item->setVisible(false);
    if (static_cast<qsizetype>(i) >= FFileList.size())
      continue;
    item->setText(MRUFileCaption(static_cast<int>(i) + 1, FFileList.at(static_cast<qsizetype>(i))));
    const std::size_t image = static_cast<std::size_t>(FImgFirstFile) + i;
    // The icons may be fewer than the files when the caller asked for no image update; such an
    // item gets an empty icon.
    item->setIcon(image < FImages.size() ? FImages[image] : QIcon());
    item->setVisible(true);
    anyShown = true;
  }
  if (FEndLine)
    FEndLine->setVisible(anyShown);
}

void TMRUList::EnableMRUClick(bool IsEnabled)
{
  for (const QPointer<QAction>& item : FMenuList)
    if (item)
      item->setEnabled(IsEnabled);
}

void TMRUList::ItemClick(int APosition)
{
  if (APosition < 0 || APosition >= FFileList.size())
    return;
  // A copy, because the handler, SetMRUFile and removeAll may all change the list while the name
  // is still needed.
  const QString file = FFileList.at(APosition);
  if (!OnMRUClick)
    return;
  if (OnMRUClick(file)) {
    SetMRUFile(file);
  } else {
    FFileList.removeAll(file);
    UpdateMenuItems(true);
  }
}

void TMRUList::SetInitialDir(const QString& AFolder)
{
  FInitialDir = AFolder;
  if (!FInitialDir.isEmpty() && !FInitialDir.endsWith(u'/'))
    FInitialDir += u'/';
}

QString TMRUList::KeyName() const
{
  return MRUKeyName(kFilesKey, FID);
}

void TMRUList::SaveToRegistry()
{
  SaveMRUEntries(KeyName(), FFileList, &FInitialDir);
}

void TMRUList::LoadFromRegistry(const QStringList& DefaultBrowse)
{
  // Reading also fills FInitialDir, which keeps its earlier value when nothing usable is stored.
  FFileList = SelectStoredMRUFiles(ReadMRUEntries(KeyName(), FMaxList, &FInitialDir),
                                   [](const QString& file) { return QFileInfo(file).isFile(); });
  if (FFileList.isEmpty()) {
    for (const QString& mask : DefaultBrowse)
      FindFilesFlat(mask, FFileList);
    FFileList.sort(Qt::CaseInsensitive);
    // Trimmed after sorting, so the first names in the alphabet stay.
    while (FFileList.size() > FMaxList)
      FFileList.removeLast();
  }
  // A start folder that is empty or gone is replaced by the folder of the first file, which is why
  // this waits until the list is final.
  if (!QFileInfo(FInitialDir).isDir())
    FInitialDir = FFileList.isEmpty() ? QString() : QFileInfo(FFileList.first()).path();
  FInitialized = true;
  UpdateMenuItems(true);
}
