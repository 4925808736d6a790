#pragma once
// Choosing a folder: the program's own browser (a header, an optional check
// box, a path field with completion over a tree of folders that is filled
// while an animation runs), the desktop's folder dialog, and the completion
// of folder paths for any edit.
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class TBusyAnimation;

// What AutoComplete completes.
enum TAutoCompleteFlag : unsigned {
  SHACF_FILESYSTEM = 0x1,             // files and folders
  SHACF_FILESYS_DIRS = 0x20,          // folders only
  SHACF_AUTOSUGGEST_FORCE_ON = 0x10000000,  // the suggestions drop down as one types
};

// Puts a path completion on an edit, or on the edit of an editable combo
// box; the edit that got it, nullptr for a window that has no edit.
QLineEdit* AutoComplete(QWidget* AWindow, unsigned AFlags);

class TfmBrowseForFolder : public QDialog {
  Q_OBJECT
 public:
  explicit TfmBrowseForFolder(QWidget* AOwner = nullptr);
  // Remembers the size for the next dialog of the run.
  ~TfmBrowseForFolder() override;

  // The folder selected when the dialog opens.
  QString FInitialDir;
  // The tree's folder; empty when none is selected.
  [[nodiscard]] QString Path() const;
  // Whether the tree is still being filled towards FInitialDir.
  [[nodiscard]] bool Filling() const { return FFilling; }

  QLabel* LbHeader;
  QCheckBox* CheckBox;
  QWidget* PnClient;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QComboBox* FCobShell;
  QTreeView* FTvShellTree;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  // A folder typed but not yet entered is the one OK chooses.
  void accept() override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  // Once the window has painted: the animation, and the tree filled off the
  // main thread folder by folder towards FInitialDir.
  void StartFill();
  void FolderLoaded(const QString& AFolder);
  void EndFill();
  void TreeChange();
  // Enter in the path field: a folder that exists is selected, centred
  // and made the process's current folder.
  void ComboEnter();
  // The typed folder selected in the tree; false when it names none.
  bool SelectTypedFolder();
  void SelectFolder(const QString& AFolder);
  void FillCombo(const QString& AFolder);

  QFileSystemModel* FModel;
  // The tree's folder the path field was last filled with.
  QString FShownPath;
  TBusyAnimation* FAnimation = nullptr;
  // The folders from the root down to FInitialDir, and the next one the
  // fill waits for.
  QStringList FChain;
  int FNext = 0;
  bool FStarted = false;
  bool FFilling = false;
};

// The program's folder browser. AFolder is emptied, and on OK receives the
// chosen folder ending with "/" ("/" for the root); AChecked the box's state
// (false when ACheckText is empty, which shows no box). An empty AHeader
// shows the general "&Browse folder...". True when closed with OK.
bool BrowseForFolderDlg(const QString& ACaption, const QString& AHeader, const QString& ACheckText,
                        QString& AFolder, bool& AChecked, const QString& AStartFolder);

// The desktop's folder dialog with APrompt as its only text (ATitle is not
// used), starting at AStartFolder; AFolder is the start folder unless one
// was chosen. True when a folder was chosen.
bool SelectFolderDlg(const QString& ATitle, const QString& APrompt, const QString& AStartFolder,
                     QString& AFolder);

// The image page's "&Browse...": the browser with the recurse box bound to
// ARecursive; a chosen folder goes to AOpenFolder (the window's recent image
// folder). True when a folder was chosen.
bool BrowseImageFolder(bool& ARecursive, const QString& AStartFolder,
                       const std::function<bool(const QString& AFolder)>& AOpenFolder);
