#pragma once
// TfmDuplicates, "Delete Duplicates": the pairs of identical files a search
// found, side by side in two lists with a thumbnail preview; the files
// selected on one side go to the trash.
#include "core/controls/form_f1help.h"

#include <QString>
#include <QStringList>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TBmpFileImageList;

extern QString slngInfo;

class TfmDuplicates : public TFormF1Help {
  Q_OBJECT
 public:
  explicit TfmDuplicates(QWidget* owner = nullptr);
  ~TfmDuplicates() override;

  // Shows the pairs modally. The pairs whose files are gone are dropped
  // from AFileList (the caller's). Redo: the dialog ended with "retry"
  // (search again); Changed: files were deleted. True when it ran.
  bool Execute(const QString& AHeader, QStringList& AFileList, bool& Redo, bool& Changed,
               TBmpFileImageList* ABmpList);

  // What Execute does before the modal loop: the header, the lists filled
  // and the grid's list kept (the preview shows only with it).
  void Prepare(const QString& AHeader, QStringList& AFileList, TBmpFileImageList* ABmpList);

  void ActSelAllExecute();
  void ActSelInvertExecute();
  void ActDeleteExecute();
  void ActRecompareExecute();
  void UpdateActions();

  [[nodiscard]] bool Deleted() const { return FDeleted; }
  [[nodiscard]] int LastImg() const { return FLastImg; }
  // The tip of a row of one side: the grid's hint for that file, empty when
  // the grid's list does not hold it.
  [[nodiscard]] QString RowHint(const QTreeWidget* AList, int ARow) const;

  QLabel* LbInfo = nullptr;
  QTreeWidget* LvLeft = nullptr;
  QTreeWidget* LvRight = nullptr;
  QGroupBox* GbPreview = nullptr;
  QLabel* Image = nullptr;
  QPushButton* BtnDelete = nullptr;
  QPushButton* BtnRecompare = nullptr;
  QPushButton* BtnClose = nullptr;
  QPushButton* BtnHelp = nullptr;
  QAction* ActSelAll = nullptr;
  QAction* ActSelInvert = nullptr;
  QAction* ActDelete = nullptr;
  QAction* ActRecompare = nullptr;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  QTreeWidget* NewList(const QString& AName);
  void FillLists();
  void SelectionChanged(QTreeWidget* AList, QTreeWidget* AOther);
  void ShowPreview(int ARow);
  [[nodiscard]] QTreeWidget* SelectedList() const;
  [[nodiscard]] QString FileOfRow(const QTreeWidget* AList, int ARow) const;

  QStringList* FFileList = nullptr;
  TBmpFileImageList* FBmpList = nullptr;
  bool FDeleted = false;
  int FLastImg = -1;
};
