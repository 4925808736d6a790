/*
 * Shows a wizard's entries as sortable rows and runs the wizard's action on the selected ones. A
 * derived class supplies the entries by number, and each row carries its entry's number, so
 * sorting can move rows freely. PrepareList must fill the window before RunModal shows it. A run
 * collects the selected numbers, walks them behind a progress object, marks the entries that are
 * done, has the derived class drop them and fills the rows anew. Selection changes drive both the
 * enabled state of the actions and the preview.
 */
#include "app/tools/wizard_file_list.h"

#include "app/tools/tool_forms.h"
#include "core/bitmap.h"
#include "core/text/list_helpers.h"
#include "core/controls/list_view_sort.h"
#include "core/message_sink.h"
#include "core/controls/position_saver.h"
#include "core/controls/wait_form.h"
#include "imaging/thumbs/bmp_file_image_list.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kEntryRole = Qt::UserRole + 1;

// The grid's cached thumbnail of a file, copied under the list's lock: a
// builder may be linking a thumbnail to it meanwhile.
bool CachedThumbnail(TBmpFileImageList* list, const QString& fileName, TBitmap& bitmap)
{
  if (!list)
    return false;
  // The lock covers the lookup as well as the copy, since both entry and its JPGEntry are read
  // until GetBitmap returns.
  const std::lock_guard<QRecursiveMutex> lock(list->ListLock());
  const PBmpFileEntry entry = list->FastFindEntryByFileName(fileName);
  // The name is compared again so that only an exact match counts; an entry without a linked
  // thumbnail gives false.
  return entry && entry->FileName == fileName && entry->JPGEntry &&
         list->GetBitmap(entry->JPGEntry, bitmap);
}

}  // namespace

// ---------------------------------------------------------------- progress

TWaitFormProgress::TWaitFormProgress(QWidget* owner) : FWait(new TfmWait(owner)) {}

TWaitFormProgress::~TWaitFormProgress()
{
  // FWait is a QPointer: when the owner has already deleted the wait window it is null, and there
  // is nothing left to close.
  if (FWait) {
    FWait->Close();
    FWait->Release();
  }
}

void TWaitFormProgress::Show(const QString& caption, const QString& header)
{
  if (!FWait)
    return;
  // Only the first call opens the window; later ones just change its title and header.
  if (!FShown) {
    FWait->Show(caption, header);
    FShown = true;
  } else {
    FWait->setWindowTitle(caption);
    FWait->SetHeader(header);
  }
}

void TWaitFormProgress::ProgressStatus(int progress, const QString& status, const QString& timeLeft)
{
  if (FWait)
    FWait->ProgressStatus(progress, status, timeLeft);
}

bool TWaitFormProgress::Cancelled() const
{
  // A wait window that no longer exists counts as cancelled, so a walk does not go on without one.
  return !FWait || FWait->Cancelled();
}

void TWaitFormProgress::ProcessMessages()
{
  QApplication::processEvents();
}

// ---------------------------------------------------------------- window

TfmWizardFileList::TfmWizardFileList(QWidget* owner, const TWizardFileListParams& params)
    : TFormF1Help(owner), FParams(params)
{
  setObjectName(params.ObjectName);
  setWindowTitle(params.Caption);
  SetHelpJump(params.HelpTopic);
  resize(560, 460);
  // The factory is called once per run, so SetProgressFactory can replace it at any time before
  // the run starts.
  FProgressFactory = [this] { return std::make_unique<TWaitFormProgress>(this); };

  auto* layout = new QVBoxLayout(this);
  LbInfo = new QLabel(params.Info, this);
  LbInfo->setObjectName(QStringLiteral("LbInfo"));
  LbInfo->setWordWrap(true);
  LbInfo->setContentsMargins(8, 5, 8, 5);
  layout->addWidget(LbInfo);

  Splitter = new QSplitter(Qt::Vertical, this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  LvFiles = new TListViewSort(Splitter);
  LvFiles->setObjectName(QStringLiteral("LvFiles"));
  LvFiles->setColumnCount(int(params.Columns.size()));
  LvFiles->setHeaderLabels(params.Columns);
  LvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LvFiles->SetOnSortData([this](int column, bool forward) {
    // The sign holds the direction and the 1 added keeps column 0 apart from "none chosen": column
    // 2 gives 3 ascending and -3 descending.
    FCompareCol = forward ? column + 1 : -(column + 1);
    SortRows();
  });
  GbPreview = new QGroupBox(QStringLiteral("Preview area:"), Splitter);
  GbPreview->setObjectName(QStringLiteral("GbPreview"));
  auto* previewLayout = new QVBoxLayout(GbPreview);
  Image = new QLabel(GbPreview);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setAlignment(Qt::AlignCenter);
  Image->setMinimumSize(120, 110);
  previewLayout->addWidget(Image);
  Splitter->setStretchFactor(0, 3);
  Splitter->setStretchFactor(1, 2);
  layout->addWidget(Splitter, 1);

  ActSelAll = new QAction(QStringLiteral("Select All"), this);
  ActSelAll->setObjectName(QStringLiteral("ActSelAll"));
  ActSelAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  ActSelInvert = new QAction(QStringLiteral("Invert Selection"), this);
  ActSelInvert->setObjectName(QStringLiteral("ActSelInvert"));
  ActRun = new QAction(params.ActionCaption, this);
  ActRun->setObjectName(params.ActionName);
  for (QAction* action : {ActSelAll, ActSelInvert, ActRun})
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addActions({ActSelAll, ActSelInvert, ActRun});
  LvFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
  LvFiles->addActions({ActSelAll, ActSelInvert, ActRun});
  connect(ActSelAll, &QAction::triggered, this, [this] { ActSelAllExecute(); });
  connect(ActSelInvert, &QAction::triggered, this, [this] { ActSelInvertExecute(); });
  connect(ActRun, &QAction::triggered, this, [this] { ActRunExecute(); });

  auto* buttons = new QHBoxLayout;
  BtnRotate = AddToolButton(this, buttons, QStringLiteral("BtnRotate"), params.ActionCaption);
  buttons->addStretch(1);
  BtnClose = AddToolButton(this, buttons, QStringLiteral("BtnClose"), QStringLiteral("Close"));
  BtnHelp = AddToolButton(this, buttons, QStringLiteral("BtnHelp"), QStringLiteral("&Help"));
  layout->addLayout(buttons);
  // The button goes through the action, so a disabled ActRun does nothing here either.
  connect(BtnRotate, &QPushButton::clicked, ActRun, &QAction::trigger);
  connect(BtnClose, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(FParams.HelpTopic); });
  // Code that blocks the list's signals skips this handler and has to call what it needs of it
  // itself.
  connect(LvFiles, &QTreeWidget::itemSelectionChanged, this, [this] {
    UpdateActions();
    ShowPreview();
  });

  LoadFormPosition(this, params.PositionId);
  UpdateActions();
}

TfmWizardFileList::~TfmWizardFileList()
{
  SaveFormPosition(this, FParams.PositionId);
}

void TfmWizardFileList::PrepareList(TBmpFileImageList* bmpList)
{
  FBmpList = bmpList;
  Image->setVisible(bmpList != nullptr);
  LbInfo->setFixedWidth(std::max(0, width() - 16));
  FillList();
  AutoSizeListViewColumns(LvFiles, false);
  // FillList leaves new, unselected rows, so the selection has to come after it.
  LvFiles->selectAll();
  UpdateActions();
}

int TfmWizardFileList::RunModal()
{
  return exec();
}

void TfmWizardFileList::FillList()
{
  // With signals blocked, the selection handler cannot run on a half-built list; UpdateActions is
  // called by hand at the end instead.
  const QSignalBlocker blocker(LvFiles);
  LvFiles->setUpdatesEnabled(false);
  LvFiles->clear();
  QList<QTreeWidgetItem*> items;
  for (qsizetype entry = 0; entry < EntryCount(); ++entry) {
    auto* item = new QTreeWidgetItem(EntryTexts(entry));
    // This number is an index into the wizard's entries and holds only until DropEntries changes
    // them, which is why the rows are rebuilt after a run.
    item->setData(0, kEntryRole, QVariant::fromValue(entry));
    items.append(item);
  }
  LvFiles->addTopLevelItems(items);
  SortRows();
  LvFiles->setUpdatesEnabled(true);
  // After a refill the same number may mean another file, so the preview must not take it for the
  // one already shown.
  FLastImg = -1;
  ClearPreview();
  UpdateActions();
}

void TfmWizardFileList::SortRows()
{
  const QSignalBlocker blocker(LvFiles);
  QList<QTreeWidgetItem*> items;
  // Taking an item out hands it over without deleting it; adding the sorted items below gives them
  // back to the list.
  while (LvFiles->topLevelItemCount() > 0)
    items.append(LvFiles->takeTopLevelItem(0));
  // Undoes the coding of FCompareCol: -3 becomes column 2 descending, and 0 sorts by column 0
  // ascending.
  const int column = FCompareCol == 0 ? 0 : std::abs(FCompareCol) - 1;
  const bool descending = FCompareCol < 0;
  // Rows with equal texts, such as "A.jpg" and "a.jpg", keep their former order, because the sort
  // is stable and ignores case.
  std::stable_sort(items.begin(), items.end(),
                   [column, descending](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                     const int order = a->text(column).compare(b->text(column), Qt::CaseInsensitive);
                     return descending ? order > 0 : order < 0;
                   });
  LvFiles->addTopLevelItems(items);
}

std::vector<qsizetype> TfmWizardFileList::SelectedEntries() const
{
  std::vector<qsizetype> entries;
  for (const QTreeWidgetItem* item : LvFiles->selectedItems())
    entries.push_back(item->data(0, kEntryRole).value<qsizetype>());
  return entries;
}

void TfmWizardFileList::UpdateActions()
{
  const bool any = !LvFiles->selectedItems().isEmpty();
  for (QAction* action : {ActSelAll, ActSelInvert, ActRun})
    action->setEnabled(any);
  BtnRotate->setEnabled(any);
  if (!any)
    ClearPreview();
}

void TfmWizardFileList::ActSelAllExecute()
{
  LvFiles->selectAll();
}

void TfmWizardFileList::ActSelInvertExecute()
{
  // Blocking the signals avoids one update and preview for each row turned; both follow once after
  // the loop.
  const QSignalBlocker blocker(LvFiles);
  for (int i = 0; i < LvFiles->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = LvFiles->topLevelItem(i);
    item->setSelected(!item->isSelected());
  }
  UpdateActions();
  ShowPreview();
}

void TfmWizardFileList::ClearPreview()
{
  FLastImg = -1;
  Image->clear();
}

void TfmWizardFileList::ShowPreview()
{
  QTreeWidgetItem* item = LvFiles->currentItem();
  // The current row can be unselected, for instance after a Ctrl click; the picture already shown
  // then stays.
  if (!FBmpList || !item || !item->isSelected())
    return;
  const auto entry = item->data(0, kEntryRole).value<qsizetype>();
  if (entry == FLastImg)
    return;
  TBitmap bitmap;
  if (!CachedThumbnail(FBmpList, EntryFileName(entry), bitmap)) {
    // This also resets FLastImg, so a thumbnail cached later is found when the entry is next asked
    // for.
    ClearPreview();
    return;
  }
  TurnPreview(entry, bitmap);
  Image->setPixmap(QPixmap::fromImage(bitmap.Image()));
  FLastImg = int(entry);
}

void TfmWizardFileList::ActRunExecute()
{
  const std::vector<qsizetype> entries = SelectedEntries();
  if (entries.empty())
    return;
  // Entries are only marked here, as removing one during the walk would shift the numbers still to
  // come. With five entries, 1 and 3 selected and both done, drop becomes 0 1 0 1 0; an entry that
  // is never reached stays false and keeps its row.
  std::vector<bool> drop(std::size_t(EntryCount()), false);
  BtnClose->setEnabled(false);
  // Events are still delivered while the run lasts; a disabled window keeps the user from starting
  // a second run or changing the selection meanwhile.
  setEnabled(false);
  {
    // The inner block ends the progress object's life, and with it the wait window, before this
    // window is enabled again.
    const std::unique_ptr<TWizardProgress> progress = FProgressFactory();
    const auto nameOf = [this](qsizetype entry) { return EntryFileName(entry); };
    const auto step = [this, &drop](qsizetype entry) { drop[std::size_t(entry)] = RunEntry(entry); };
    (void)WalkWizardRun(entries, nameOf, step, *progress, {FParams.Caption, QString()});
  }
  setEnabled(true);
  BtnClose->setEnabled(true);
  // The order matters: the entries go first, the rows are then built from what remains, and
  // RunEnded finds the list up to date.
  DropEntries(drop);
  FillList();
  RunEnded();
  if (EntryCount() == 0)
    done(mrOk);
}
