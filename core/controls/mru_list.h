#pragma once
// The recent files of a program: TMRUList keeps them, most recent first, in
// the settings store and shows the first five as numbered items with file
// icons in a menu; TIconList caches the icons per extension. The list rules,
// key names and captions are plain functions, so that they are checked
// without a menu.
#include "core/system/command_line.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class TTickClock;

// ---- rules

inline constexpr int kMRUMaxFiles = 25;
inline constexpr int kMRUMaxVisible = 5;
inline constexpr int kMRUMenuPathLength = 40;
// Once loading has taken this long, network paths are no longer checked.
inline constexpr unsigned kMRUNetworkCheckMs = 2000;

// The text of a file that is no file.
inline constexpr QStringView kMRUNoneName = u"<none>";

// "MRU-Files" or "MRU-Files-<ID>" (and so for folders).
QString MRUKeyName(const QString& ABase, const QString& AID);
// "MRU-01", "MRU-02", ...
QString MRUValueName(int ANumber);
// A path on another machine, "//server/share/...".
bool IsNetworkPath(const QString& APath);
// The full, clean path of a file; a network path keeps its leading "//".
QString ExpandMRUFileName(const QString& AFileName);
// Puts the item first and removes the other entries equal to it (compared
// exactly: paths keep their case), then drops entries beyond AMaxCount. False
// when the item was first already and nothing changed.
bool PutMRUEntryFirst(QStringList& AList, const QString& AItem, int AMaxCount);
// "&<number> <path shortened to 40>", every "&" of the path doubled.
QString MRUFileCaption(int ANumber, const QString& APath);
// The stored entries that are taken on loading, in order: every entry only
// when it exists, and, once AClock says kMRUNetworkCheckMs have passed since
// the start, network paths are dropped without being checked.
QStringList SelectStoredMRUFiles(const QStringList& AEntries,
                                 const std::function<bool(const QString&)>& AExists,
                                 const TTickClock* AClock = nullptr);

// The store side of both kinds of list, below the application key. Saving
// deletes the key and makes it anew with "MRU-InitialDir" (when given),
// "MRU-Count" and the numbered entries; a store that cannot be written is
// reported once. Reading gives up to AMaxCount entries (fewer when the count
// says so), none when the key or its count is missing; with AInitialDir the
// key must hold "MRU-InitialDir" too, which lands there.
void SaveMRUEntries(const QString& AKey, const QStringList& AEntries, const QString* AInitialDir);
QStringList ReadMRUEntries(const QString& AKey, int AMaxCount, QString* AInitialDir);

// ---- icons

// Small icons of files, indexed per lower-case extension; the icons
// themselves come from the program's one file-icon provider.
class TIconList {
public:
  // The icon of the file; files ending in ".ico" or ".exe" get their own,
  // every other extension the icon of the first file met with it.
  void GetIcon(const QString& AFileName, QIcon& AIcon);
  // The index in Icons of the extension's icon, made from the extension
  // alone (the file need not exist).
  int GetIconIndex(const QString& AFileName);
  void Clear();
  [[nodiscard]] const std::vector<QIcon>& Icons() const { return FIcons; }

private:
  int CachedIndex(const QString& AFileName, const std::function<QIcon()>& AMake);

  std::map<QString, int> FExtensions;
  std::vector<QIcon> FIcons;
};

// ---- the list

class TMRUList : public QObject {
public:
  // With a reference item, a hidden separator goes into the menu right before
  // it and the five hidden file items before the separator. The standard
  // glyphs are loaded first.
  TMRUList(QMenu* AMenu, QAction* ARefItem, const QString& AID);
  ~TMRUList() override;
  TMRUList(const TMRUList&) = delete;
  TMRUList& operator=(const TMRUList&) = delete;

  // A further glyph (an alpha picture, or glyph and mask side by side); its
  // index, -1 when there is no such resource. It is decoded at its first
  // use. Glyphs stay in front of the file icons.
  int AddMaskedBmpResource(const QString& lpBitmapName);
  // A further glyph masked by the colour of its bottom-left pixel.
  int AddGlyphBmpResource(const QString& lpBitmapName);

  [[nodiscard]] QString MRUFile() const;
  // Adds a file as the most recent one.
  void SetMRUFile(const QString& AFileName);
  [[nodiscard]] bool MRUFileValid() const;
  // The file at the 1-based position; empty when there is none.
  [[nodiscard]] QString GetFileName(int Index) const;
  [[nodiscard]] int Count() const { return static_cast<int>(FFileList.size()); }
  [[nodiscard]] const QStringList& Files() const { return FFileList; }

  void Clear();
  void UpdateMenuItems(bool NeedUpdateImages);
  void UpdateImages(bool NeedUpdateImages);
  void EnableMRUClick(bool IsEnabled);

  [[nodiscard]] const QString& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString& AFolder);
  [[nodiscard]] const QString& ID() const { return FID; }
  [[nodiscard]] QString KeyName() const;

  TOnFileEvent OnMRUClick;

  // Writes the list; a store that cannot be written is reported once.
  void SaveToRegistry();
  // Reads the list; without files taken, the files matching the default
  // masks (flat searches) come in, sorted.
  void LoadFromRegistry(const QStringList& DefaultBrowse = QStringList());

  // Glyphs first, then one icon per file in list order.
  [[nodiscard]] const std::vector<QIcon>& Images() const { return FImages; }
  [[nodiscard]] int MaxList() const { return FMaxList; }
  [[nodiscard]] int MaxVisible() const { return FMaxVisible; }
  [[nodiscard]] bool Initialized() const { return FInitialized; }
  // The five file items and the separator after them (none without a menu).
  [[nodiscard]] const std::vector<QPointer<QAction>>& MenuItems() const { return FMenuList; }
  [[nodiscard]] QAction* EndLine() const { return FEndLine; }

  [[nodiscard]] int ImgExplorer() const { return FImgExplorer; }
  [[nodiscard]] int ImgInfo() const { return FImgInfo; }
  [[nodiscard]] int ImgFldClose() const { return FImgFldClose; }
  [[nodiscard]] int ImgFldOpen() const { return FImgFldOpen; }
  [[nodiscard]] int ImgHelp() const { return FImgHelp; }
  [[nodiscard]] int ImgHelpBook() const { return FImgHelpBook; }
  [[nodiscard]] int ImgHelpOnHelp() const { return FImgHelpOnHelp; }
  [[nodiscard]] int ImgOpen() const { return FImgOpen; }
  [[nodiscard]] int ImgSave() const { return FImgSave; }
  [[nodiscard]] int ImgNew() const { return FImgNew; }
  [[nodiscard]] int ImgPrint() const { return FImgPrint; }
  [[nodiscard]] int ImgReport() const { return FImgReport; }
  [[nodiscard]] int ImgCut() const { return FImgCut; }
  [[nodiscard]] int ImgCopy() const { return FImgCopy; }
  [[nodiscard]] int ImgPaste() const { return FImgPaste; }
  [[nodiscard]] int ImgFirstFile() const { return FImgFirstFile; }

private:
  int AddGlyph(const QIcon& AIcon);
  int InsertGlyph(const QIcon& AIcon);
  void ItemClick(int APosition);

  int FMaxList = kMRUMaxFiles;
  int FMaxVisible = kMRUMaxVisible;
  std::vector<QIcon> FImages;
  TIconList FIconList;
  QStringList FFileList;
  std::vector<QPointer<QAction>> FMenuList;
  QPointer<QMenu> FMenu;
  QPointer<QAction> FRefItem;
  QPointer<QAction> FEndLine;
  QString FInitialDir;
  QString FID;
  bool FInitialized = false;

  int FImgExplorer = -1;
  int FImgInfo = -1;
  int FImgFldClose = -1;
  int FImgFldOpen = -1;
  int FImgHelp = -1;
  int FImgHelpBook = -1;
  int FImgHelpOnHelp = -1;
  int FImgOpen = -1;
  int FImgSave = -1;
  int FImgNew = -1;
  int FImgPrint = -1;
  int FImgReport = -1;
  int FImgCut = -1;
  int FImgCopy = -1;
  int FImgPaste = -1;
  int FImgFirstFile = 0;
};
