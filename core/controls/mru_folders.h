#pragma once
// The recent folders of a program: TMRUFolders keeps them, most recent first,
// in the settings store and shows them as a submenu, with the open-folder
// glyph of a recent-files list.
#include "core/system/command_line.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class TMRUList;

inline constexpr int kMRUMaxFolders = 25;
inline constexpr int kMRUMaxFoldersRead = 20;

// The folder with a trailing "/".
QString IncludeTrailingSlash(const QString& AFolder);
// "<number> <folder>", with "&" in front for the first ten and every "&" of
// the folder doubled.
QString MRUFolderCaption(int ANumber, const QString& AFolder);
// The stored entries that are taken on loading: non-empty ones that are
// network paths or for which AIsFolder holds.
QStringList SelectStoredMRUFolders(const QStringList& AEntries,
                                   const std::function<bool(const QString&)>& AIsFolder);

class TMRUFolders : public QObject {
public:
  // AMitParent is the submenu that holds the folder items; both it and the
  // recent-files list may be nothing.
  TMRUFolders(TMRUList* AMRUList, QMenu* AMitParent, const QString& AID);
  TMRUFolders(const TMRUFolders&) = delete;
  TMRUFolders& operator=(const TMRUFolders&) = delete;

  [[nodiscard]] QString MRUFolder() const;
  // Adds a folder as the most recent one.
  void SetMRUFolder(const QString& AFolder);
  // The folder at the 0-based position; empty when out of range.
  [[nodiscard]] QString GetMRUFolders(int Index) const;
  // The most recent folder is set, is not "<none>", and is a network path or
  // an existing folder.
  [[nodiscard]] bool MRUFolderValid() const;
  [[nodiscard]] int Count() const { return static_cast<int>(FList.size()); }
  [[nodiscard]] const QStringList& Folders() const { return FList; }
  [[nodiscard]] int MaxCount() const { return FMaxCount; }
  [[nodiscard]] QString KeyName() const;

  void Clear();
  void UpdateMenuItems();
  // Writes the list; a store that cannot be written is reported once.
  void SaveToRegistry();
  void LoadFromRegistry();

  TOnFileEvent OnMRUFolder;

private:
  void ItemClick(const QString& AFolder);

  QString FID;
  QStringList FList;
  QPointer<QMenu> FMitParent;
  int FMaxCount = kMRUMaxFoldersRead;
  QPointer<TMRUList> FMRUList;
};
