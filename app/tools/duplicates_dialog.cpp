/*
 * Shows a search's pairs of identical files in two lists and moves the files selected on one side
 * to the trash. Prepare keeps a pointer to the caller's pair list and FillLists turns pair n into
 * row n of both lists, so a row number is the key that FileOfRow, ShowPreview and RowHint use to
 * get back to a file. SelectionChanged lets one side at a time hold a selection, and the actions
 * work on that side. A delete looks at the disk again, drops broken pairs from the caller's list
 * and refills both lists. Ending with mrRetry asks the caller for a new search.
 */
#include "app/tools/duplicates_dialog.h"

#include "app/tools/duplicates_search.h"
#include "app/tools/tool_forms.h"
#include "core/language/common_texts.h"
#include "core/file_operations.h"
#include "core/text/list_helpers.h"
#include "core/message_sink.h"
#include "core/controls/position_saver.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "imaging/ui/thumb_entry_hint.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <optional>

// Not a constant: the table below holds its address, and Prepare reads it anew each time it builds
// the heading.
QString slngInfo = QStringLiteral(
    "Identical file pairs are shown in list boxes below. Select files to delete from either left "
    "or right list box.");

namespace {

const QString kDuplicatesUnitId = QStringLiteral("fmduplic");
// The same id must serve loading and saving in Execute, or the window would not come back where it
// was left.
const QString kPositionId = QStringLiteral("DeleteDuplicateImages");
const QString kHelpTopic = QStringLiteral("picrova/wizards/wiz_Duplicates");

// The third member repeats the English text above word for word; a change to one belongs in both.
const TTextVariable kDuplicatesTexts[] = {
    {u"*slngInfo", &slngInfo,
     u"Identical file pairs are shown in list boxes below. Select files to delete from either "
     u"left or right list box."},
};

// The grid's record of a file, copied under the list's lock: a builder
// may be linking a thumbnail to it meanwhile.
std::optional<TBmpFileEntry> GridEntry(TBmpFileImageList* list, const QString& fileName)
{
  if (!list)
    return std::nullopt;
  const std::lock_guard<QRecursiveMutex> lock(list->ListLock());
  const PBmpFileEntry entry = list->FastFindEntryByFileName(fileName);
  // A hit counts only when its name matches to the letter, so a record whose name differs in case
  // is not taken for this file.
  if (!entry || entry->FileName != fileName)
    return std::nullopt;
  // The copy is made while the lock is still held; the caller can then read it after the lock is
  // gone.
  return *entry;
}

// Gives a null image when there is no grid list, no record of exactly this name, no thumbnail
// linked to the record, or the bitmap cannot be had. The lock covers both the lookup and the
// fetch, so the entry stays valid between them.
QImage CachedThumbnail(TBmpFileImageList* list, const QString& fileName)
{
  if (!list)
    return {};
  const std::lock_guard<QRecursiveMutex> lock(list->ListLock());
  const PBmpFileEntry entry = list->FastFindEntryByFileName(fileName);
  TBitmap bitmap;
  if (!entry || entry->FileName != fileName || !entry->JPGEntry ||
      !list->GetBitmap(entry->JPGEntry, bitmap))
    return {};
  return bitmap.Image();
}

// Collects selected and unselected rows alike. The items still belong to the list, so the result
// must not be used after a clear.
QList<QTreeWidgetItem*> Rows(QTreeWidget* list)
{
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    rows.append(list->topLevelItem(i));
  return rows;
}

}  // namespace

// Builds the controls, ties buttons and menus to shared actions and leaves the lists empty. The
// pairs come with Prepare, which has to run before the window is of use.
TfmDuplicates::TfmDuplicates(QWidget* owner) : TFormF1Help(owner)
{
  setObjectName(QStringLiteral("fmDuplicates"));
  setWindowTitle(QStringLiteral("Delete Duplicates"));
  SetHelpJump(kHelpTopic);
  resize(640, 480);
  TLanguagesManager::TTranslateList& unit = RegisterToolTexts(kDuplicatesUnitId, kDuplicatesTexts);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QWidget(this);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(8, 5, 8, 5);
  LbInfo = new QLabel(top);
  LbInfo->setObjectName(QStringLiteral("LbInfo"));
  LbInfo->setWordWrap(true);
  topLayout->addWidget(LbInfo);
  layout->addWidget(top);

  auto* lists = new QHBoxLayout;
  LvLeft = NewList(QStringLiteral("LvLeft"));
  LvRight = NewList(QStringLiteral("LvRight"));
  lists->addWidget(LvLeft, 1);
  lists->addWidget(LvRight, 1);
  layout->addLayout(lists, 1);

  GbPreview = new QGroupBox(QStringLiteral("Preview area:"), this);
  GbPreview->setObjectName(QStringLiteral("GbPreview"));
  auto* previewLayout = new QVBoxLayout(GbPreview);
  Image = new QLabel(GbPreview);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setAlignment(Qt::AlignCenter);
  Image->setMinimumHeight(110);
  previewLayout->addWidget(Image);
  layout->addWidget(GbPreview);

  ActSelAll = new QAction(QStringLiteral("Select All"), this);
  ActSelAll->setObjectName(QStringLiteral("ActSelAll"));
  ActSelAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  ActSelInvert = new QAction(QStringLiteral("Invert Selection"), this);
  ActSelInvert->setObjectName(QStringLiteral("ActSelInvert"));
  ActDelete = new QAction(QIcon(QStringLiteral(":/bitmaps/bmpglBtnDelete.png")),
                          QStringLiteral("Delete Files"), this);
  ActDelete->setObjectName(QStringLiteral("ActDelete"));
  ActDelete->setShortcut(QKeySequence(Qt::Key_Delete));
  ActRecompare = new QAction(QStringLiteral("Compare again"), this);
  ActRecompare->setObjectName(QStringLiteral("ActRecompare"));
  // The shortcuts work while the focus is in the widget that carries the action or in one of its
  // children. ActRecompare has no shortcut and so needs no context.
  for (QAction* action : {ActSelAll, ActSelInvert, ActDelete})
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addActions({ActSelAll, ActSelInvert, ActDelete, ActRecompare});
  // With this policy a list's context menu is made of the list's own actions, so they are added
  // here as well as to the dialog.
  for (QTreeWidget* list : {LvLeft, LvRight}) {
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    list->addActions({ActSelAll, ActSelInvert, ActDelete});
  }
  connect(ActSelAll, &QAction::triggered, this, [this] { ActSelAllExecute(); });
  connect(ActSelInvert, &QAction::triggered, this, [this] { ActSelInvertExecute(); });
  connect(ActDelete, &QAction::triggered, this, [this] { ActDeleteExecute(); });
  connect(ActRecompare, &QAction::triggered, this, [this] { ActRecompareExecute(); });

  auto* buttons = new QHBoxLayout;
  const auto button = [this, buttons](const QString& name, const QString& caption) {
    return AddToolButton(this, buttons, name, caption);
  };
  BtnDelete = button(QStringLiteral("BtnDelete"), ActDelete->text());
  BtnDelete->setIcon(ActDelete->icon());
  BtnRecompare = button(QStringLiteral("BtnRecompare"), ActRecompare->text());
  buttons->addStretch(1);
  BtnClose = button(QStringLiteral("BtnClose"), QStringLiteral("Close"));
  BtnHelp = button(QStringLiteral("BtnHelp"), QStringLiteral("&Help"));
  layout->addLayout(buttons);
  // The button goes through the action, so a click does nothing while UpdateActions has the action
  // disabled.
  connect(BtnDelete, &QPushButton::clicked, ActDelete, &QAction::trigger);
  connect(BtnRecompare, &QPushButton::clicked, ActRecompare, &QAction::trigger);
  // Any result other than mrRetry makes Execute report no redo.
  connect(BtnClose, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

  // Each handler names its own list first and the opposite one second; SelectionChanged relies on
  // that order to know which side to clear.
  connect(LvLeft, &QTreeWidget::itemSelectionChanged, this,
          [this] { SelectionChanged(LvLeft, LvRight); });
  connect(LvRight, &QTreeWidget::itemSelectionChanged, this,
          [this] { SelectionChanged(LvRight, LvLeft); });
  // The two lists show the same top row.
  connect(LvLeft->verticalScrollBar(), &QScrollBar::valueChanged, LvRight->verticalScrollBar(),
          &QScrollBar::setValue);
  // The two connections do not chase each other: a scroll bar emits valueChanged only when its
  // value really changes, so the echo stops at once.
  connect(LvRight->verticalScrollBar(), &QScrollBar::valueChanged, LvLeft->verticalScrollBar(),
          &QScrollBar::setValue);

  TranslateToolForm(unit, this);
  // Nothing is selected yet, so this starts the dialog with the delete and selection actions
  // disabled.
  UpdateActions();
}

TfmDuplicates::~TfmDuplicates() = default;

QTreeWidget* TfmDuplicates::NewList(const QString& AName)
{
  auto* list = new QTreeWidget(this);
  list->setObjectName(AName);
  list->setColumnCount(2);
  list->setHeaderLabels({slngDefFileName, slngDefLocation});
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setUniformRowHeights(true);
  // Tool tip events of a scroll area reach its viewport, not the list itself, so the filter has to
  // sit there.
  list->viewport()->installEventFilter(this);
  return list;
}

// Redo is set both by "Compare again" and by a delete that leaves no pair, since both end with
// mrRetry. The position is saved whichever way the window was closed.
bool TfmDuplicates::Execute(const QString& AHeader, QStringList& AFileList, bool& Redo,
                            bool& Changed, TBmpFileImageList* ABmpList)
{
  Prepare(AHeader, AFileList, ABmpList);
  LoadFormPosition(this, kPositionId);
  const int result = exec();
  SaveFormPosition(this, kPositionId);
  Redo = result == mrRetry;
  Changed = FDeleted;
  return true;
}

void TfmDuplicates::Prepare(const QString& AHeader, QStringList& AFileList,
                            TBmpFileImageList* ABmpList)
{
  FDeleted = false;
  // Only the address is kept: the caller's list must outlive the dialog's use of it, and deletes
  // change it directly.
  FFileList = &AFileList;
  FBmpList = ABmpList;
  FLastImg = -1;
  GbPreview->setVisible(ABmpList != nullptr);
  LbInfo->setText(AHeader + QStringLiteral("\n\n") + slngInfo);
  FillLists();
}

void TfmDuplicates::FillLists()
{
  for (QTreeWidget* list : {LvLeft, LvRight}) {
    // Clearing must not run SelectionChanged on half-filled lists; the UpdateActions at the end
    // settles the buttons once.
    const QSignalBlocker block(list);
    list->clear();
  }
  if (FFileList) {
    for (const QString& pair : *FFileList) {
      for (QTreeWidget* list : {LvLeft, LvRight}) {
        // The pair is split by side: "/p/a/x.jpg" gives the name "x.jpg" in the first column and
        // the folder "/p/a" in the second.
        const QFileInfo file(list == LvLeft ? DuplicatePairLeft(pair) : DuplicatePairRight(pair));
        const QSignalBlocker block(list);
        // Constructing the item with the list as parent appends it and hands it over. Both lists
        // get a row for each pair, which keeps their row numbers equal to the pair's index.
        new QTreeWidgetItem(list, {file.fileName(), file.path()});
      }
    }
  }
  for (QTreeWidget* list : {LvLeft, LvRight})
    AutoSizeListViewColumns(list, true);
  // After a refill the same row number may stand for another pair. Without this reset ShowPreview
  // would take it for the row already shown and leave the preview empty.
  FLastImg = -1;
  Image->clear();
  UpdateActions();
}

// SelectionChanged keeps at most one side selected, so asking the left list first decides nothing
// in normal use. Null means there is nothing to act on.
QTreeWidget* TfmDuplicates::SelectedList() const
{
  if (!LvLeft->selectedItems().isEmpty())
    return LvLeft;
  if (!LvRight->selectedItems().isEmpty())
    return LvRight;
  return nullptr;
}

// An index outside the pair list, such as -1 for an item not found, gives an empty name.
QString TfmDuplicates::FileOfRow(const QTreeWidget* AList, int ARow) const
{
  if (!FFileList || ARow < 0 || ARow >= FFileList->size())
    return {};
  const QString& pair = FFileList->at(ARow);
  return AList == LvLeft ? DuplicatePairLeft(pair) : DuplicatePairRight(pair);
}

void TfmDuplicates::UpdateActions()
{
  // The two "is empty" answers differ exactly when one side alone has a selection; none or both
  // disable the actions.
  const bool one = LvLeft->selectedItems().isEmpty() != LvRight->selectedItems().isEmpty();
  ActDelete->setEnabled(one);
  ActSelAll->setEnabled(one);
  ActSelInvert->setEnabled(one);
  BtnDelete->setEnabled(one);
}

void TfmDuplicates::SelectionChanged(QTreeWidget* AList, QTreeWidget* AOther)
{
  if (!AList->selectedItems().isEmpty()) {
    {
      // Blocked so that clearing the opposite side does not call back into this method.
      const QSignalBlocker block(AOther);
      AOther->clearSelection();
      AOther->viewport()->update();
    }
    // The current row can be an unselected one, for instance after a Ctrl+click took it out of the
    // selection. The preview then follows the first selected row instead.
    QTreeWidgetItem* current = AList->currentItem();
    if (!current || !current->isSelected())
      current = AList->selectedItems().constFirst();
    ShowPreview(AList->indexOfTopLevelItem(current));
  }
  UpdateActions();
}

void TfmDuplicates::ShowPreview(int ARow)
{
  // Extending a selection around the same current row comes here repeatedly; the thumbnail is not
  // fetched again for it.
  if (ARow == FLastImg)
    return;
  FLastImg = ARow;
  QImage thumb;
  if (FBmpList && FFileList && ARow >= 0 && ARow < FFileList->size()) {
    // The two files have the same content, so the right one's thumbnail serves when the grid holds
    // none for the left.
    thumb = CachedThumbnail(FBmpList, DuplicatePairLeft(FFileList->at(ARow)));
    if (thumb.isNull())
      thumb = CachedThumbnail(FBmpList, DuplicatePairRight(FFileList->at(ARow)));
  }
  if (thumb.isNull())
    Image->clear();
  else
    Image->setPixmap(QPixmap::fromImage(thumb));
}

void TfmDuplicates::ActSelAllExecute()
{
  QTreeWidget* list = SelectedList();
  if (list)
    list->selectAll();
}

void TfmDuplicates::ActSelInvertExecute()
{
  // The side is fetched before the change: inverting a fully selected list leaves no selection,
  // and SelectedList could no longer tell which side was meant.
  QTreeWidget* list = SelectedList();
  if (!list)
    return;
  {
    // One update for the whole change, not one per row.
    const QSignalBlocker block(list);
    for (QTreeWidgetItem* row : Rows(list))
      row->setSelected(!row->isSelected());
  }
  // Stands in for the signal held back above. With nothing left selected it just updates the
  // actions.
  SelectionChanged(list, list == LvLeft ? LvRight : LvLeft);
}

// Trashes the selected side's files, then keeps the pairs of which both files still exist. The
// disk decides, not the call's result, so a refused or partial delete leaves the right rows
// standing.
void TfmDuplicates::ActDeleteExecute()
{
  QTreeWidget* list = SelectedList();
  if (!list || !FFileList)
    return;
  // Set before the files go and whatever comes of it, so the caller hears of a change after any
  // attempt.
  FDeleted = true;
  QStringList files;
  for (QTreeWidgetItem* row : list->selectedItems())
    files.append(FileOfRow(list, list->indexOfTopLevelItem(row)));
  // Paths keep their case: only exact repeats go, so two names that differ
  // in case are two files.
  files.sort();
  // One file can stand in several rows: three identical files A, B and C make the pairs A-B and
  // A-C, and selecting both left rows collects A twice. Sorting has put the repeats side by side,
  // as unique needs.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  ShellDeleteToRecycleBin(this, files, true);
  // Goes backwards so that a removal does not shift the indexes still to be visited.
  for (qsizetype i = FFileList->size() - 1; i >= 0; --i) {
    const QString& pair = FFileList->at(i);
    if (!QFileInfo::exists(DuplicatePairLeft(pair)) || !QFileInfo::exists(DuplicatePairRight(pair)))
      FFileList->removeAt(i);
  }
  FillLists();
  // No pair left does not mean no duplicates left: with A-B and A-C, deleting A drops both pairs
  // though B and C are still identical. The retry lets a new search find B-C.
  if (FFileList->isEmpty())
    done(mrRetry);
}

void TfmDuplicates::ActRecompareExecute()
{
  done(mrRetry);
}

QString TfmDuplicates::RowHint(const QTreeWidget* AList, int ARow) const
{
  // Works on GridEntry's copy, so the hint is read without holding the list's lock.
  const std::optional<TBmpFileEntry> entry = GridEntry(FBmpList, FileOfRow(AList, ARow));
  if (!entry)
    return {};
  // The tool tip breaks lines at line feeds, so carriage returns are turned into them.
  return ReadThumbEntryHint(*entry).replace(u'\r', u'\n');
}

bool TfmDuplicates::eventFilter(QObject* AWatched, QEvent* AEvent)
{
  if (AEvent->type() == QEvent::ToolTip) {
    for (QTreeWidget* list : {LvLeft, LvRight}) {
      if (AWatched != list->viewport())
        continue;
      auto* help = static_cast<QHelpEvent*>(AEvent);
      // The event comes from the viewport, so its position is already in the coordinates itemAt
      // expects.
      QTreeWidgetItem* item = list->itemAt(help->pos());
      const QString hint = item ? RowHint(list, list->indexOfTopLevelItem(item)) : QString();
      if (hint.isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(help->globalPos(), hint, list->viewport());
      // The event is finished here even without a hint; otherwise the list's own tool tip handling
      // would still follow.
      return true;
    }
  }
  return TFormF1Help::eventFilter(AWatched, AEvent);
}
