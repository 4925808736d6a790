#pragma once
// The one list window of the time stamp and rotation wizards: the files a
// scan kept, in a sortable report list with a thumbnail preview; the
// selected files are handled from the last row to the first behind the wait
// window, and the rows of the files done leave the list.
#include "app/logic/wizard_scan_walk.h"
#include "core/controls/form_f1help.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class TBitmap;
class TBmpFileImageList;
class TListViewSort;
class TfmWait;

// TfmWait as the walks see it: shown on the first Show, closed and released
// with the adapter.
class TWaitFormProgress : public TWizardProgress {
 public:
  explicit TWaitFormProgress(QWidget* owner);
  ~TWaitFormProgress() override;
  TWaitFormProgress(const TWaitFormProgress&) = delete;
  TWaitFormProgress& operator=(const TWaitFormProgress&) = delete;

  void Show(const QString& caption, const QString& header) override;
  void ProgressStatus(int progress, const QString& status, const QString& timeLeft) override;
  [[nodiscard]] bool Cancelled() const override;
  void ProcessMessages() override;

 private:
  QPointer<TfmWait> FWait;
  bool FShown = false;
};

// What sets one wizard's window apart.
struct TWizardFileListParams {
  QString ObjectName;
  QString Caption;
  QString Info;
  QStringList Columns;
  QString ActionName;
  QString ActionCaption;
  QString PositionId;
  QString HelpTopic;
};

class TfmWizardFileList : public TFormF1Help {
  Q_OBJECT
 public:
  TfmWizardFileList(QWidget* owner, const TWizardFileListParams& params);
  ~TfmWizardFileList() override;

  // The wait window of a run; tests hand in a scripted one.
  using TProgressFactory = std::function<std::unique_ptr<TWizardProgress>()>;
  void SetProgressFactory(TProgressFactory factory) { FProgressFactory = std::move(factory); }

  void ActSelAllExecute();
  void ActSelInvertExecute();
  // Handles the selected rows, from the last to the first.
  void ActRunExecute();
  void UpdateActions();

  [[nodiscard]] int LastImg() const { return FLastImg; }
  // -(column + 1) descending, column + 1 ascending, 0 none chosen.
  [[nodiscard]] int CompareCol() const { return FCompareCol; }

  QLabel* LbInfo = nullptr;
  TListViewSort* LvFiles = nullptr;
  QSplitter* Splitter = nullptr;
  QGroupBox* GbPreview = nullptr;
  QLabel* Image = nullptr;
  QPushButton* BtnRotate = nullptr;
  QPushButton* BtnClose = nullptr;
  QPushButton* BtnHelp = nullptr;
  QAction* ActSelAll = nullptr;
  QAction* ActSelInvert = nullptr;
  QAction* ActRun = nullptr;

 protected:
  // The wizard's entries.
  [[nodiscard]] virtual qsizetype EntryCount() const = 0;
  [[nodiscard]] virtual QString EntryFileName(qsizetype entry) const = 0;
  [[nodiscard]] virtual QStringList EntryTexts(qsizetype entry) const = 0;
  // Handles one file; true when its entry is to leave the list.
  virtual bool RunEntry(qsizetype entry) = 0;
  virtual void DropEntries(const std::vector<bool>& drop) = 0;
  // After a run, its rows refilled: what is to be told about it.
  virtual void RunEnded() {}
  // The preview of an entry as its file will look.
  virtual void TurnPreview(qsizetype /*entry*/, TBitmap& /*bitmap*/) {}

  // What Execute does before the modal loop: the list filled, sized and
  // all selected.
  void PrepareList(TBmpFileImageList* bmpList);
  int RunModal();

 private:
  void FillList();
  void SortRows();
  void ShowPreview();
  void ClearPreview();
  [[nodiscard]] std::vector<qsizetype> SelectedEntries() const;

  TWizardFileListParams FParams;
  TBmpFileImageList* FBmpList = nullptr;
  TProgressFactory FProgressFactory;
  int FLastImg = -1;
  int FCompareCol = 0;
};
