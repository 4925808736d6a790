/*
 * Joins a tag tree, a player panel, a track list and a play list in one widget and carries out the
 * actions between them. A folder browse fills FTagList on a worker thread, the tree is built from
 * that index, and LvMP3 lists tracks from it; FPlayList has records of its own, shown in
 * LvPlayList. FBusy keeps browsing, saving and tag updates from overlapping, and UpdateItems turns
 * the flags and counts into enabled actions. Views keep pointers to records, so they are detached
 * with Setup(nullptr) before records are freed. Tag edits are made on copies and go through
 * UpdateTags, then the tree is resynchronized.
 */
#include "music/ui/music_explorer.h"

#include "core/controls/color.h"
#include "core/language/common_texts.h"
#include "core/file_operations.h"
#include "core/language/language_manager.h"
#include "core/controls/message_dlg.h"
#include "core/controls/wait_form.h"
#include "music/explorer_bitmaps.h"
#include "music/m3u_playlist.h"
#include "music/mp3_texts.h"
#include "music/music_explorer_texts.h"
#include "music/ui/mp3_finder.h"
#include "music/ui/mp3_tag_editor.h"
#include "music/ui/music_tree.h"
#include "music/ui/track_list.h"
#include "printing/message_format.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// A panel with a raised outer and a lowered inner bevel and a border of 3
// pixels between them, holding one child layout.
QFrame* NewBevelPanel(QWidget* parent, QVBoxLayout*& content)
{
  auto* outer = new QFrame(parent);
  outer->setFrameStyle(QFrame::Panel | QFrame::Raised);
  outer->setLineWidth(1);
  auto* outerLayout = new QVBoxLayout(outer);
  outerLayout->setContentsMargins(3, 3, 3, 3);
  outerLayout->setSpacing(0);
  auto* inner = new QFrame(outer);
  inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  inner->setLineWidth(1);
  outerLayout->addWidget(inner);
  // The caller adds its widgets to this inner layout, not to the returned outer frame. A widget
  // created with the outer frame as its parent moves to the inner frame when the layout takes it.
  content = new QVBoxLayout(inner);
  content->setContentsMargins(1, 1, 1, 1);
  content->setSpacing(0);
  return outer;
}

// Counts a Busy phase (and with `also`, a second flag) that ends with its
// scope.
class TBusyScope {
public:
  // The flags are set before the callback runs, so a callback that reads them sees the busy state;
  // the destructor keeps the same order. The end of the scope sets the flags to false and does not
  // restore an earlier value, so open a scope only while the flag is false.
  TBusyScope(bool& busy, const std::function<void()>& changed, bool* also = nullptr)
      : FBusy(busy), FAlso(also), FChanged(changed)
  {
    FBusy = true;
    if (FAlso)
      *FAlso = true;
    FChanged();
  }
  // Runs also when the guarded work throws, so that the flag cannot stay set and keep the actions
  // disabled.
  ~TBusyScope()
  {
    FBusy = false;
    if (FAlso)
      *FAlso = false;
    FChanged();
  }
  // A copy would clear the flags at its own end, while the first scope is still running.
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

private:
  bool& FBusy;
  bool* FAlso;
  // Held by value, because callers pass a temporary lambda that is gone after the constructor
  // call. The flags are held by address and must outlive the scope.
  std::function<void()> FChanged;
};

// Runs `change` on a list view and selects the records that were selected
// before, with the current one, again where they are still listed.
void KeepSelection(TLvMP3* list, const std::function<void()>& change)
{
  // The selection is remembered as records and not as rows, because `change` may reorder, add or
  // drop rows. Afterwards RowOf gives the new row of a record, and a negative result means that it
  // is no longer listed and is left out.
  TMP3TagRefList selected;
  list->GetSelectedTags(selected);
  const PMP3Tag current = list->Model().Tag(list->currentIndex().row());
  change();
  QList<int> rows;
  for (PMP3Tag tag : selected.Items()) {
    const int row = list->Model().RowOf(tag);
    if (row >= 0)
      rows.append(row);
  }
  if (!rows.isEmpty())
    list->SelectRows(rows);
  // The current row is restored after the selection and with NoUpdate; otherwise setting it would
  // replace the rows selected just before.
  const int currentRow = list->Model().RowOf(current);
  if (currentRow >= 0)
    list->selectionModel()->setCurrentIndex(list->Model().index(currentRow, 0),
                                            QItemSelectionModel::NoUpdate);
}

// The wait window of a long tag update.
class TTagUpdateWaitForm : public TTagUpdateWait {
public:
  explicit TTagUpdateWaitForm(QWidget* owner) : FOwner(owner) {}
  // Takes the window down also when the update ends early without calling Hide. Hide may run
  // twice, since it returns at once when no window is left.
  ~TTagUpdateWaitForm() override { Hide(); }

  void Show(const QString& header) override
  {
    FForm = new TfmWait(FOwner);
    FForm->Show(QApplication::applicationDisplayName(), header);
  }
  void Progress(int percent, const QString& status, const QString& timeLeft) override
  {
    if (FForm)
      FForm->ProgressStatus(percent, status, timeLeft);
  }
  // Until the window shows, no input at all: a key or click could free the
  // records being written. The window then keeps the input to itself, so
  // that only its Cancel is answered.
  void ProcessMessages() override
  {
    QApplication::processEvents(FForm ? QEventLoop::AllEvents
                                      : QEventLoop::ExcludeUserInputEvents);
  }
  // Before Show and after Hide there is no window, and the answer is then false: an update without
  // a window cannot be cancelled here.
  bool Cancelled() override { return FForm && FForm->Cancelled(); }
  void Hide() override
  {
    if (!FForm)
      return;
    FForm->Close();
    FForm->Release();
    FForm = nullptr;
  }

private:
  QWidget* FOwner;
  // Null until Show and after Hide, and Qt also sets it to null when the window is destroyed by
  // other means, for example with its owner. The methods therefore test it before each use.
  QPointer<TfmWait> FForm;
};

// An edit per record, both sides as the record stands.
QList<TTagEdit> EditsOf(const TMP3TagRefList& records)
{
  QList<TTagEdit> edits;
  edits.reserve(records.Count());
  for (PMP3Tag tag : records.Items())
    edits.append({*tag, *tag});
  return edits;
}

// The edited sides, for the code that changes them.
QList<PMP3Tag> AfterRecords(QList<TTagEdit>& edits)
{
  // The pointers lead into the storage of `edits`. The list must outlive them and must not grow,
  // shrink or be reassigned while they are in use, or they would point to freed memory.
  QList<PMP3Tag> after;
  after.reserve(edits.size());
  for (TTagEdit& edit : edits)
    after.append(&edit.After);
  return after;
}

// An empty result stands for a cancelled dialog; ActLvPlayLoadExecute then stops without a
// message.
QString DefaultOpenPlayList(QWidget* owner, const QString& folder)
{
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDirectory(folder);
  dialog.setNameFilter(slngMP3FilterM3U + QStringLiteral(" (*.m3u)"));
  dialog.setDefaultSuffix(QStringLiteral("m3u"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().first();
}

// Both filters have the same pattern, so the extension says nothing about the encoding: the filter
// the user picked decides it. `ansi` is written only when a file was chosen; a cancelled dialog
// leaves it as it was and returns an empty string.
QString DefaultSavePlayList(QWidget* owner, const QString& fileName, bool& ansi)
{
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QString ansiFilter = slngMP3FilterAnsi + QStringLiteral(" (*.m3u)");
  const QString unicodeFilter = slngMP3FilterUnicode + QStringLiteral(" (*.m3u)");
  dialog.setNameFilters({ansiFilter, unicodeFilter});
  dialog.setDefaultSuffix(QStringLiteral("m3u"));
  if (!fileName.isEmpty())
    dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  // Compared with the Unicode filter, so that an unexpected filter text falls back to ANSI, which
  // is also the preset of ActLvPlaySaveExecute.
  ansi = dialog.selectedNameFilter() != unicodeFilter;
  return dialog.selectedFiles().first();
}

// The editor works on the records it is given, and EditRecords passes copies. `unicode` brings in
// the preset of the check box and takes out its final state when the user saved.
bool DefaultEditTags(QWidget* owner, const QList<PMP3Tag>& records, bool& unicode)
{
  TfmMP3Editor editor(owner);
  return editor.ExecuteEx(records, unicode);
}

// The search in the track list passes the listed tracks as `part` and the whole index as `full`.
// The search in the play list passes a null `full` and an empty `onAdd`, as its records are in the
// play list already.
void DefaultFind(TPnMP3Explorer* explorer, const TMP3TagRefList& part, const TMP3TagRefList* full,
                 TMP3TagEvent onPlay, TMP3TagEvent onAdd)
{
  TfmFindMP3 finder(explorer);
  finder.OnPlay = std::move(onPlay);
  finder.OnAdd = std::move(onAdd);
  finder.Execute(explorer, part, full, &explorer->Images());
}

}  // namespace

// ---- creation

TPnMP3Explorer::TPnMP3Explorer(QWidget* parent, TAudioPlayerFactory playerFactory,
                               const TTickClock* clock)
    : QWidget(parent), FClock(clock), FBuildTimer(kFirstBuildDelay, clock)
{
  setObjectName(QStringLiteral("PnMP3Explorer"));
  TLanguagesManager::TTranslateList& unit = RegisterTexts();
  try {
    // Done before any action or menu exists, so that the first DoTranslate already reads
    // translated variables.
    unit.TranslateVars();
  } catch (const ELanguageError&) {
    // A language without the explorer's unit leaves its texts in English.
  }

  // The actions reach their dialogs through these members, so an owner can replace them. The
  // methods that use them test for an empty function and then do nothing.
  Dialogs.OpenPlayList = DefaultOpenPlayList;
  Dialogs.SavePlayList = DefaultSavePlayList;
  Dialogs.EditTags = DefaultEditTags;
  Dialogs.Find = DefaultFind;
  // Gives a number from 0 to count - 1, so 5 yields 0 to 4. The count must be above zero.
  // NextTitle hands this function on for the choice of a shuffled title.
  Random = [](int count) { return static_cast<int>(QRandomGenerator::global()->bounded(count)); };

  InitExplorerBitmaps();
  LoadExplorerImages(FImages);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FSplitterV = new QSplitter(Qt::Horizontal, this);
  FSplitterV->setHandleWidth(3);
  FSplitterV->setChildrenCollapsible(true);
  FSplitterV->setOpaqueResize(true);
  layout->addWidget(FSplitterV);

  QVBoxLayout* leftContent = nullptr;
  QFrame* left = NewBevelPanel(FSplitterV, leftContent);
  TvTreeMP3 = new TTvTreeMP3(left);
  TvTreeMP3->setObjectName(QStringLiteral("TvTreeMP3"));
  TvTreeMP3->Model().SetImages(&FImages);
  QPalette treeColors = TvTreeMP3->palette();
  treeColors.setColor(QPalette::Base, color::ToQColor(color::clMoneyGreen));
  TvTreeMP3->setPalette(treeColors);
  leftContent->addWidget(TvTreeMP3, 1);
  FPlayer = new TPnPlayerMP3(left, std::move(playerFactory));
  FPlayer->setObjectName(QStringLiteral("PnPlayerMP3"));
  leftContent->addWidget(FPlayer);
  FSplitterV->addWidget(left);

  QVBoxLayout* rightContent = nullptr;
  QFrame* right = NewBevelPanel(FSplitterV, rightContent);
  FSplitterH = new QSplitter(Qt::Vertical, right);
  FSplitterH->setHandleWidth(3);
  FSplitterH->setOpaqueResize(true);
  rightContent->addWidget(FSplitterH);
  LvMP3 = new TLvMP3(FSplitterH);
  LvMP3->setObjectName(QStringLiteral("LvMP3"));
  LvMP3->SetImages(&FImages);
  LvPlayList = new TLvMP3(FSplitterH);
  LvPlayList->setObjectName(QStringLiteral("LvPlayList"));
  LvPlayList->SetImages(&FImages);
  FSplitterH->addWidget(LvMP3);
  FSplitterH->addWidget(LvPlayList);
  // With factor 1 the track list takes the height gained when the window grows, and the play list
  // with factor 0 keeps its own. The vertical splitter below does the same with the width: the
  // right side grows and the left side stays.
  FSplitterH->setStretchFactor(0, 1);
  FSplitterH->setStretchFactor(1, 0);
  FSplitterH->setSizes({400, 150});
  FSplitterV->addWidget(right);
  FSplitterV->setStretchFactor(0, 0);
  FSplitterV->setStretchFactor(1, 1);
  FSplitterV->setSizes({200, 600});

  TvTreeMP3->LvMP3 = LvMP3;
  TvTreeMP3->OnListChange = [this](TTvTreeMP3*) { UpdateItems(); };
  TvTreeMP3->OnDragOver = [this](TTreeViewSpecial*, QDragMoveEvent* e) { TreeDragOver(e); };
  TvTreeMP3->OnDrop = [this](TTreeViewSpecial*, QDropEvent* e) { TreeDrop(e); };
  for (TLvMP3* list : {LvMP3, LvPlayList}) {
    // Connected to the selection model the list has at this moment. The destructor disconnects by
    // asking the list for its model again, so the list has to keep the same one for its whole
    // life.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateItems(); });
    list->OnStartDrag = [this](TLvMP3* sender) {
      QMimeData* data = BeginDrag(sender);
      if (!data)
        return;
      auto* drag = new QDrag(sender);
      drag->setMimeData(data);
      // exec returns only when the drag is over, so PlayListDrop and TreeDrop run between
      // BeginDrag and EndDrag and find FDragTags filled. Qt owns the QDrag and its data from here
      // on and deletes them.
      drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
      EndDrag();
    };
  }
  LvPlayList->OnDragOver = [this](TLvMP3*, QDragMoveEvent* e) { PlayListDragOver(e); };
  LvPlayList->OnDrop = [this](TLvMP3*, QDropEvent* e) { PlayListDrop(e); };
  // The filter sees the keys before the list does, which eventFilter needs to take Ctrl+Up and
  // Ctrl+Down away from the list's own navigation.
  LvPlayList->installEventFilter(this);
  connect(LvMP3, &QAbstractItemView::doubleClicked, this, [this] { ActLvMP3AddExecute(); });
  connect(LvPlayList, &QAbstractItemView::doubleClicked, this, [this] { ActLvPlayPlayExecute(); });

  FPlayer->OnNextTitle = [this](QObject*, QString& fileName) { NextTitle(fileName); };
  FPlayer->OnSongComplete = [this](QObject*) { SongComplete(); };

  // From here on UpdateItems may run: it uses the action pointers without a test, so they must
  // exist before the tree is set up below and can report a change.
  CreateActions();
  CreateMenus();
  TvTreeMP3->Setup(nullptr);

  try {
    unit.TranslateComponent(this, [this](TLanguage&) { DoTranslate(); });
  } catch (const ELanguageError&) {
    // As above: English stays.
  }
  // Called whether or not TranslateComponent got as far as its callback, so that the actions and
  // menus have their texts even after the exception above.
  DoTranslate();
  UpdateItems();
}

TLanguagesManager::TTranslateList& TPnMP3Explorer::RegisterTexts()
{
  // The variables have to be registered with the unit before TranslateVars can reach them. The
  // constructor uses the returned unit twice, first for the variables and at its end for the
  // component.
  TLanguagesManager::TTranslateList& unit =
      LanguagesManager().UnitTranslation(kMP3ExplorerUnitId.toString());
  unit.RegVars(MP3CaptionTexts());
  unit.RegVars(MP3ExplorerTexts());
  return unit;
}

TPnMP3Explorer::~TPnMP3Explorer()
{
  // Set before anything else is taken apart: UpdateItems, ThreadProgress and RefreshResult test
  // this flag and then leave the half-destroyed explorer alone.
  FDestroying = true;
  // The children go after this body: nothing of theirs may call back.
  for (TLvMP3* list : {LvMP3, LvPlayList}) {
    list->selectionModel()->disconnect(this);
    list->OnStartDrag = nullptr;
    list->OnDragOver = nullptr;
    list->OnDrop = nullptr;
  }
  TvTreeMP3->OnDragOver = nullptr;
  TvTreeMP3->OnDrop = nullptr;
  FPlayer->OnNextTitle = nullptr;
  FPlayer->OnSongComplete = nullptr;
  // The thread's calls into the explorer find it going and only stop the
  // thread; the thread is waited for before anything it uses goes.
  if (FThread) {
    FThread->Abort();
    FThread.reset();
  }
  TvTreeMP3->LvMP3 = nullptr;
  TvTreeMP3->OnListChange = nullptr;
  // The lists' records go before the views, which must not read them then.
  FDragTags.Clear();
  LvMP3->Setup(nullptr);
  LvPlayList->Setup(nullptr);
  TvTreeMP3->Setup(nullptr);
}

QAction* TPnMP3Explorer::NewAction(const QString& glyph, QWidget* owner,
                                   const QKeySequence& shortcut)
{
  // The explorer is the parent in any case and so deletes the action. `owner` matters only with a
  // shortcut: it is the widget that must have the focus, itself or through a child, for the key to
  // work.
  auto* action = new QAction(this);
  if (!glyph.isEmpty()) {
    TBitmap image;
    try {
      LoadBitmapResource(glyph, image, false);
      action->setIcon(QIcon(QPixmap::fromImage(image.Image())));
    } catch (const EDrawError&) {
      // An action without its picture still works.
    }
  }
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    // Qt runs none of several actions of one window that share a key, so
    // each view owns the shortcuts it answers to.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
  }
  return action;
}

void TPnMP3Explorer::CreateActions()
{
  const QKeySequence enter(Qt::Key_Return);
  // Owned by the explorer itself, so Ctrl+B works with the focus in any of its views. Ctrl+F, in
  // contrast, is given to the tree, the play list and the track list separately and leads to the
  // search that fits the focused view.
  ActTvBrowse = NewAction(QStringLiteral("resbmpstdBrowse"), this, QKeySequence(Qt::CTRL | Qt::Key_B));
  ActTvExpand = NewAction(QString(), TvTreeMP3);
  ActTvCollapse = NewAction(QString(), TvTreeMP3);
  ActTvFind = NewAction(QStringLiteral("resbmpstdFind"), TvTreeMP3, QKeySequence(Qt::CTRL | Qt::Key_F));

  ActLvPlayPlay = NewAction(QStringLiteral("resbmpplayerplay"), LvPlayList, enter);
  ActLvPlayFind = NewAction(QStringLiteral("resbmpstdFind"), LvPlayList, QKeySequence(Qt::CTRL | Qt::Key_F));
  ActLvPlayDel = NewAction(QStringLiteral("resbmpstdDelete"), LvPlayList, QKeySequence(Qt::Key_Delete));
  ActLvPlayDelAll = NewAction(QString(), LvPlayList);
  ActLvPlaySelAll = NewAction(QString(), LvPlayList, QKeySequence(Qt::CTRL | Qt::Key_A));
  ActLvPlayEdit = NewAction(QStringLiteral("resbmpstdComment"), LvPlayList, QKeySequence(Qt::CTRL | Qt::Key_E));
  ActLvPlayLoad = NewAction(QStringLiteral("resbmpstdFileOpen"), LvPlayList);
  ActLvPlaySave = NewAction(QStringLiteral("resbmpstdFileSave"), LvPlayList);
  ActLvPlayExport = NewAction(QStringLiteral("resbmpstdClipCopy"), LvPlayList);
  ActLvPlayCopy = NewAction(QStringLiteral("resbmpstdFldCopy"), LvPlayList);
  // Shuffle and repeat are connected to no work below. They only hold a check mark, which
  // NextTitle reads each time the player asks for a title, so a change takes effect with the next
  // title.
  ActLvPlayShuffle = NewAction(QString(), LvPlayList);
  ActLvPlayShuffle->setCheckable(true);
  ActLvPlayRepeat = NewAction(QString(), LvPlayList);
  ActLvPlayRepeat->setCheckable(true);

  ActLvMP3Play = NewAction(QStringLiteral("resbmpplayerplay"), LvMP3, enter);
  // The keypad modifier limits this to the plus key of the number pad; the plus of the main
  // keyboard does not trigger it.
  ActLvMP3Add = NewAction(QStringLiteral("resbmpstdBtnPlus"), LvMP3,
                          QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
  ActLvMP3Find = NewAction(QStringLiteral("resbmpstdFind"), LvMP3, QKeySequence(Qt::CTRL | Qt::Key_F));
  ActLvMP3SelAll = NewAction(QString(), LvMP3, QKeySequence(Qt::CTRL | Qt::Key_A));
  ActLvMP3Edit = NewAction(QStringLiteral("resbmpstdComment"), LvMP3, QKeySequence(Qt::CTRL | Qt::Key_E));
  // Has no shortcut, unlike the play list's delete action: there the Delete key removes entries
  // from the list, while this one moves files to the trash.
  ActLvMP3FileDel = NewAction(QStringLiteral("resbmpstdDelete"), LvMP3);
  // Needs FImages filled, so the constructor loads the images before it creates the actions.
  const auto imageIcon = [this](int index) {
    return QIcon(QPixmap::fromImage(FImages.Image(index)));
  };
  ActLvMp3InGenre = NewAction(QString(), LvMP3);
  ActLvMp3InGenre->setIcon(imageIcon(mp3img::kGenre));
  ActLvMp3InArtist = NewAction(QString(), LvMP3);
  ActLvMp3InArtist->setIcon(imageIcon(mp3img::kArtist));
  ActLvMp3InAlbum = NewAction(QString(), LvMP3);
  ActLvMp3InAlbum->setIcon(imageIcon(mp3img::kAlbum));
  // Enter on the number pad plays as Return does.
  for (QAction* play : {ActLvPlayPlay, ActLvMP3Play})
    play->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)});

  const auto on = [this](QAction* action, auto&& work) {
    connect(action, &QAction::triggered, this, std::forward<decltype(work)>(work));
  };
  on(ActTvBrowse, [this] { ActTvBrowseExecute(); });
  on(ActTvExpand, [this] { TvTreeMP3->FullExpand(); });
  on(ActTvCollapse, [this] { TvTreeMP3->FullCollapse(); });
  // The tree has no search of its own; it starts that of the track list, which also covers the
  // whole index.
  on(ActTvFind, [this] { ActLvMP3FindExecute(); });
  on(ActLvPlayPlay, [this] { ActLvPlayPlayExecute(); });
  on(ActLvPlayFind, [this] { ActLvPlayFindExecute(); });
  on(ActLvPlayDel, [this] { DeleteFromPlayList(); });
  on(ActLvPlayDelAll, [this] { ActLvPlayDelAllExecute(); });
  on(ActLvPlaySelAll, [this] { LvPlayList->selectAll(); });
  on(ActLvPlayEdit, [this] { ActLvPlayEditExecute(); });
  on(ActLvPlayLoad, [this] { ActLvPlayLoadExecute(); });
  on(ActLvPlaySave, [this] { ActLvPlaySaveExecute(); });
  on(ActLvPlayExport, [this] { ActLvPlayExportExecute(); });
  on(ActLvPlayCopy, [this] { ActLvPlayCopyExecute(); });
  on(ActLvMP3Play, [this] { ActLvMP3PlayExecute(); });
  on(ActLvMP3Add, [this] { ActLvMP3AddExecute(); });
  on(ActLvMP3Find, [this] { ActLvMP3FindExecute(); });
  on(ActLvMP3SelAll, [this] { LvMP3->selectAll(); });
  on(ActLvMP3Edit, [this] { ActLvMP3EditExecute(); });
  on(ActLvMP3FileDel, [this] { DeleteFile(); });
  // Without a selection the tag can be null; LocateTag, behind these three calls, returns at once
  // then.
  on(ActLvMp3InGenre, [this] { LvMP3LocateTagInGenre(LvMP3->SelectedTag()); });
  on(ActLvMp3InArtist, [this] { LvMP3LocateTagInArtist(LvMP3->SelectedTag()); });
  on(ActLvMp3InAlbum, [this] { LvMP3LocateTagInAlbum(LvMP3->SelectedTag()); });
}

void TPnMP3Explorer::CreateMenus()
{
  // The menus contain the same action objects that carry the shortcuts. Enabling an action in
  // UpdateItems or naming it in DoTranslate therefore changes its menu entry too, with no further
  // step.
  PmTree = new QMenu(this);
  PmTree->addAction(ActTvBrowse);
  PmTree->addSeparator();
  PmTree->addAction(ActTvFind);
  PmTree->addSeparator();
  PmTree->addAction(ActTvExpand);
  PmTree->addAction(ActTvCollapse);

  PmPlayList = new QMenu(this);
  PmPlayList->addAction(ActLvPlayPlay);
  PmPlayList->setDefaultAction(ActLvPlayPlay);
  PmPlayList->addAction(ActLvPlayShuffle);
  PmPlayList->addAction(ActLvPlayRepeat);
  PmPlayList->addAction(ActLvPlayFind);
  PmPlayList->addSeparator();
  PmPlayList->addAction(ActLvPlaySelAll);
  PmPlayList->addAction(ActLvPlayDel);
  PmPlayList->addAction(ActLvPlayDelAll);
  PmPlayList->addSeparator();
  PmPlayList->addAction(ActLvPlayEdit);
  PmPlayList->addSeparator();
  PmPlayList->addAction(ActLvPlayLoad);
  PmPlayList->addAction(ActLvPlaySave);
  PmPlayList->addAction(ActLvPlayExport);
  PmPlayList->addAction(ActLvPlayCopy);

  MitLocateIn = new QMenu(this);
  MitLocateIn->addAction(ActLvMp3InArtist);
  MitLocateIn->addAction(ActLvMp3InAlbum);
  MitLocateIn->addAction(ActLvMp3InGenre);

  PmTrackList = new QMenu(this);
  PmTrackList->addAction(ActLvMP3Add);
  PmTrackList->setDefaultAction(ActLvMP3Add);
  PmTrackList->addAction(ActLvMP3Play);
  PmTrackList->addAction(ActLvMP3Find);
  PmTrackList->addMenu(MitLocateIn);
  PmTrackList->addSeparator();
  PmTrackList->addAction(ActLvMP3Edit);
  PmTrackList->addSeparator();
  PmTrackList->addAction(ActLvMP3SelAll);
  PmTrackList->addSeparator();
  PmTrackList->addAction(ActLvMP3FileDel);

  const auto popup = [this](QAbstractItemView* view, QMenu* menu) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view, menu](const QPoint& at) {
      // Refreshed just before the menu opens, so that its entries match the selection and counts
      // of this moment.
      UpdateItems();
      // Qt reports the position for a scrolling view in coordinates of its viewport, so it is the
      // viewport that maps it to the screen. Mapping from the view itself would be off by its
      // frame and header.
      menu->popup(view->viewport()->mapToGlobal(at));
    });
  };
  popup(TvTreeMP3, PmTree);
  popup(LvPlayList, PmPlayList);
  popup(LvMP3, PmTrackList);
}

// Copies the current text variables into the actions and menus, so it has to run again after each
// change of language. It needs CreateActions and CreateMenus done before.
void TPnMP3Explorer::DoTranslate()
{
  ActTvBrowse->setText(slngMP3Browse);
  ActTvExpand->setText(slngMP3FullExpand);
  ActTvCollapse->setText(slngMP3FullCollapse);
  ActTvFind->setText(slngMP3Find);
  ActLvPlayPlay->setText(slngMP3Play);
  ActLvPlayFind->setText(slngMP3Find);
  ActLvPlayDel->setText(slngMP3PlayDel);
  ActLvPlayDelAll->setText(slngMP3PlayDelAll);
  ActLvPlaySelAll->setText(slngMP3SelectAll);
  ActLvPlayEdit->setText(slngMP3EditTag);
  ActLvPlayLoad->setText(slngMP3PlayLoad);
  ActLvPlaySave->setText(slngMP3PlaySave);
  ActLvPlayExport->setText(slngMP3PlayExport);
  ActLvPlayCopy->setText(GetMP3PlayListCopyCaption());
  ActLvPlayShuffle->setText(slngMP3Shuffle);
  ActLvPlayRepeat->setText(slngMP3Repeat);
  ActLvMP3Play->setText(slngMP3Play);
  ActLvMP3Add->setText(slngMP3Add);
  ActLvMP3Find->setText(slngMP3Find);
  ActLvMP3SelAll->setText(slngMP3SelectAll);
  ActLvMP3Edit->setText(slngMP3EditTag);
  ActLvMP3FileDel->setText(slngMP3FileDel);
  ActLvMP3FileDel->setToolTip(slngMP3FileDelHint);
  ActLvMp3InGenre->setText(GetMP3GenreCaption());
  ActLvMp3InGenre->setToolTip(slngMP3InGenreHint);
  ActLvMp3InArtist->setText(GetMP3ArtistCaption());
  ActLvMp3InArtist->setToolTip(slngMP3InArtistHint);
  ActLvMp3InAlbum->setText(GetMP3AlbumCaption());
  ActLvMp3InAlbum->setToolTip(slngMP3InAlbumHint);
  MitLocateIn->setTitle(slngMP3LocateIn);
  TvTreeMP3->DoTranslate();
  LvMP3->Model().AllChanged();
  LvPlayList->Model().AllChanged();
  // Comes last, so that texts set by the handler are not overwritten by the lines above.
  if (AfterTranslate)
    AfterTranslate(this);
}

// ---- state

bool TPnMP3Explorer::UseCrossFade() const
{
  // The cross-fade settings live in the player panel alone. The four accessors pass them through,
  // so there is no second copy that could get out of step.
  return FPlayer->UseCrossFade;
}

void TPnMP3Explorer::SetUseCrossFade(bool value)
{
  FPlayer->UseCrossFade = value;
}

int TPnMP3Explorer::CrossFadeMS() const
{
  return FPlayer->CrossFadeMS;
}

void TPnMP3Explorer::SetCrossFadeMS(int value)
{
  FPlayer->CrossFadeMS = value;
}

// Collects a snapshot of flags and counts, lets ExplorerActionStates decide from it and applies
// the answer. No rule about an action belongs here. Call it after any change to the flags, lists
// or selections, as no action is re-evaluated otherwise.
void TPnMP3Explorer::UpdateItems()
{
  if (FDestroying)
    return;
  TExplorerState state;
  state.Busy = FBusy;
  state.Browsing = FBrowsing;
  // For browsing and copying, the work is done by a handler of the owner. The rules are told
  // whether it is set, because the action would do nothing without it.
  state.BrowseRequestSet = bool(OnBrowseRequest);
  state.CopyFilesSet = bool(OnCopyFiles);
  state.TreeNodes = TvTreeMP3->Count();
  state.TreeBranch = BranchOf(TvTreeMP3->SelectedKind());
  state.Updating = FUpdating;
  // Asked through FileCount and not from FTagList directly, because a folder thread may be adding
  // records at this moment.
  state.IndexCount = FileCount();
  state.TrackCount = LvMP3->Count();
  state.TrackSelected = LvMP3->SelCount();
  state.PlayListCount = FPlayList.Count();
  state.PlayCount = LvPlayList->Count();
  state.PlaySelected = LvPlayList->SelCount();
  const TExplorerActionStates a = ExplorerActionStates(state);
  ActTvBrowse->setEnabled(a.TvBrowse);
  ActTvExpand->setEnabled(a.TvExpand);
  ActTvCollapse->setEnabled(a.TvCollapse);
  ActTvFind->setEnabled(a.TvFind);
  ActLvPlayPlay->setEnabled(a.LvPlayPlay);
  ActLvPlayFind->setEnabled(a.LvPlayFind);
  ActLvPlayDel->setEnabled(a.LvPlayDel);
  ActLvPlayDelAll->setEnabled(a.LvPlayDelAll);
  ActLvPlaySelAll->setEnabled(a.LvPlaySelAll);
  ActLvPlayEdit->setEnabled(a.LvPlayEdit);
  ActLvPlayLoad->setEnabled(a.LvPlayLoad);
  ActLvPlaySave->setEnabled(a.LvPlaySave);
  ActLvPlayExport->setEnabled(a.LvPlayExport);
  ActLvPlayCopy->setEnabled(a.LvPlayCopy);
  ActLvPlayShuffle->setEnabled(a.LvPlayShuffle);
  ActLvPlayRepeat->setEnabled(a.LvPlayRepeat);
  ActLvMP3Play->setEnabled(a.LvMP3Play);
  ActLvMP3Add->setEnabled(a.LvMP3Add);
  ActLvMP3Find->setEnabled(a.LvMP3Find);
  ActLvMP3SelAll->setEnabled(a.LvMP3SelAll);
  ActLvMP3Edit->setEnabled(a.LvMP3Edit);
  ActLvMP3FileDel->setEnabled(a.LvMP3FileDel);
  ActLvMp3InGenre->setEnabled(a.LvMp3InGenre);
  ActLvMp3InArtist->setEnabled(a.LvMp3InArtist);
  ActLvMp3InAlbum->setEnabled(a.LvMp3InAlbum);
  if (OnChange)
    OnChange(this);
}

void TPnMP3Explorer::Setup(const TMP3TagRefList* index)
{
  // Sets up the tree alone. FTagList, which browsing, searching and deleting work with, is not
  // changed by this call.
  TvTreeMP3->Setup(index);
  UpdateItems();
}

// ---- browsing

void TPnMP3Explorer::BrowseFolder(const QString& folder)
{
  if (FBusy)
    return;
  // Ends the folder with exactly the separator it may lack: "D:/Music" becomes "D:/Music/", and
  // "D:/Music/" stays as it is.
  FFolder = folder.endsWith(u'/') ? folder : folder + u'/';
  // The views and a drag let go of the records before they are freed.
  FDragTags.Clear();
  LvMP3->Setup(nullptr);
  TvTreeMP3->Setup(nullptr);
  FTagList.Clear();
  FDialogFolder = FFolder;
  // The flags are set before the thread starts, because its progress calls read them.
  // FGeneralBuild marks a folder browse: ThreadProgress then rebuilds the tree from time to time
  // and ThreadFinished does so at the end. A play list refresh leaves it false.
  FBusy = true;
  FBrowsing = true;
  FGeneralBuild = true;
  FBuildTimer.SetTime(kFirstBuildDelay);
  StartThread(std::make_unique<TMp3BrowseThread>(FTagList, FFolder, FClock));
  UpdateItems();
}

bool TPnMP3Explorer::LoadPlayList(const QString& m3uFile, bool autoStart)
{
  // A second thread, or records appended to a list a thread fills, would
  // break the one-thread rule.
  if (FBusy)
    return false;
  // Read into a separate list first, so that a file that cannot be read returns false with the
  // play list, its name and the flags unchanged.
  QStringList files;
  try {
    if (!LoadM3UPlayList(m3uFile, files))
      return false;
  } catch (const std::runtime_error&) {
    return false;
  }
  FPlayListFileName = m3uFile;
  FBusy = true;
  FBrowsing = true;
  UpdateItems();
  // The entries are appended behind those already listed and at first hold nothing but the file
  // name. They can be shown and played at once, while the thread reads their tags.
  for (const QString& file : std::as_const(files)) {
    TMP3Tag tag;
    tag.FileName = file;
    FPlayList.AddTag(tag);
  }
  // Also the entries an earlier refresh did not reach (it was cancelled).
  QList<TMp3BrowseThread::TRefreshJob> jobs;
  for (PMP3Tag tag : FPlayList.Items()) {
    if (!tag->Filled)
      jobs.append({tag, tag->FileName});
  }
  ShowPlayList();
  // Started even when `jobs` is empty, because only the end of the thread clears FBusy and
  // FBrowsing again. The results come in through RefreshResult, one record at a time.
  StartThread(std::make_unique<TMp3BrowseThread>(
      std::move(jobs), this,
      [this](PMP3Tag target, const TMP3Tag& tag) { RefreshResult(target, tag); }, FClock));
  // Row 0 is the first row of the whole view. If the play list had entries before, that can be one
  // of them and not the first title of the file just loaded.
  if (autoStart && FPlayList.Count() > 0) {
    LvPlayList->SelectRow(0);
    ActLvPlayPlayExecute();
  }
  return true;
}

void TPnMP3Explorer::StartThread(std::unique_ptr<TMp3BrowseThread> thread)
{
  // This replaces the pointer to the former thread, so none may be running. Both callers make sure
  // of that by returning early while FBusy is set.
  FThread = std::move(thread);
  FThread->OnProgress = [this](QObject*, int progress, const QString& fileName, bool& abort) {
    ThreadProgress(progress, fileName, abort);
  };
  TMp3BrowseThread* started = FThread.get();
  // Queued, so that ThreadFinished, which destroys the thread object, runs from the event loop and
  // not inside the thread's own signal. The comparison drops a late signal that belongs to a
  // thread no longer held in FThread.
  connect(started, &QThread::finished, this, [this, started] {
    if (FThread.get() == started)
      ThreadFinished();
  }, Qt::QueuedConnection);
  FThread->start();
}

// Only asks the thread to stop and returns without waiting. FBusy stays set until ThreadFinished
// has run, so a new browse cannot start directly after this call.
void TPnMP3Explorer::StopBrowse()
{
  if (FThread)
    FThread->Abort();
}

void TPnMP3Explorer::ThreadProgress(int progress, const QString& fileName, bool& abort)
{
  if (FDestroying) {
    abort = true;
    return;
  }
  // The handler gets `abort` by reference and can end the browse by setting it.
  if (OnBrowseProgress)
    OnBrowseProgress(this, progress, fileName, abort);
  // A play list refresh stops here, as it does not touch the tree. For a folder browse the timer
  // limits the rebuilds: the first comes after kFirstBuildDelay, the later ones after
  // kBuildInterval.
  if (!FGeneralBuild || !FBuildTimer.TimeOut())
    return;
  // The thread waits in this call, so the index can be read now.
  if (TvTreeMP3->Model().Tags().Count() > 0)
    ResynchronizeTree();
  else
    TvTreeMP3->Setup(&FTagList);
  // Restarted after the rebuild and not before it, so that the time a slow rebuild takes is not
  // counted and the thread gets a full interval to go on.
  FBuildTimer.SetTime(kBuildInterval);
  UpdateItems();
}

void TPnMP3Explorer::ThreadFinished()
{
  // Taken out of FThread first, so that FileCount and TotalDuration read FTagList directly from
  // here on. The wait is needed because the finished signal comes shortly before the thread has
  // really ended, and destroying a running QThread aborts the program.
  std::unique_ptr<TMp3BrowseThread> thread = std::move(FThread);
  thread->wait();
  thread.reset();
  const bool general = FGeneralBuild;
  FGeneralBuild = false;
  if (general)
    ResynchronizeTree();
  else
    // The user's selection in the play list stays.
    KeepSelection(LvPlayList, [this] { ShowPlayList(); });
  // Cleared before OnBrowseCompleted is called, so that the handler can start the next browse or
  // load a play list; both are refused while FBusy is set.
  FBusy = false;
  FBrowsing = false;
  UpdateItems();
  if (OnBrowseCompleted)
    OnBrowseCompleted(this);
}

void TPnMP3Explorer::ResynchronizeTree()
{
  // Resynchronizing the tree can list the tracks anew. The wrapper puts the user's selection back,
  // which matters most during a browse, when this happens repeatedly.
  KeepSelection(LvMP3, [this] { TvTreeMP3->Resynchronize(FTagList); });
}

int TPnMP3Explorer::FileCount() const
{
  // A folder browse adds to the index on its own thread; its size is then
  // read as the thread last left it, under the thread's lock.
  if (FThread && FThread->FolderMode())
    return FThread->IndexSize().Count;
  // Reached without a thread or with a refresh thread. The latter works on play list entries and
  // was never given the index, so the index can be read without the lock.
  return FTagList.Count();
}

qint64 TPnMP3Explorer::TotalDuration() const
{
  if (FThread && FThread->FolderMode())
    return FThread->IndexSize().Duration;
  return FTagList.TotalDuration();
}

void TPnMP3Explorer::RefreshResult(PMP3Tag target, const TMP3Tag& tag)
{
  if (FDestroying)
    return;
  // The record may have left the play list meanwhile (and its memory may
  // hold another record since): only a record still listed, still waiting
  // for the same file, takes the result.
  const qsizetype at = FPlayList.Items().indexOf(target);
  // The order of the tests matters: `target` may point to freed memory, and only the search by
  // address before this line shows that it may be read. With a negative position the later
  // conditions are not evaluated.
  if (at < 0 || target->Filled || target->FileName != tag.FileName)
    return;
  FPlayList.UpdateTag(target, tag);
  const int row = LvPlayList->Model().RowOf(target);
  LvPlayList->Model().RowChanged(row);
}

// ---- the play list

void TPnMP3Explorer::ShowPlayList()
{
  // The mark of the active title is remembered as a record, because Setup can change the rows. It
  // is cleared and then set again only if the record is still listed; a kept row number could mark
  // another title.
  const PMP3Tag active = LvPlayList->ActiveTag();
  LvPlayList->Setup(&FPlayList);
  LvPlayList->SetActiveIdx(-1);
  if (active && LvPlayList->Model().RowOf(active) >= 0)
    LvPlayList->SetActiveTag(active);
  UpdateItems();
}

// A title that is loaded but not playing does not count, so PlayFile opens it again, while a title
// that is playing goes on undisturbed.
bool TPnMP3Explorer::PlayerPlays(const QString& fileName) const
{
  return FPlayer->Playing() && FPlayer->FileName() == fileName;
}

void TPnMP3Explorer::PlayFile(const QString& fileName)
{
  if (!PlayerPlays(fileName))
    FPlayer->SetFileName(fileName);
}

void TPnMP3Explorer::MakeActive(PMP3Tag playListRecord)
{
  // A record that is not listed has a negative row, and with that no title is marked as active.
  LvPlayList->SetActiveIdx(LvPlayList->Model().RowOf(playListRecord));
}

void TPnMP3Explorer::SelectInPlayList(PMP3Tag playListRecord)
{
  LvPlayList->SelectRow(LvPlayList->Model().RowOf(playListRecord));
}

void TPnMP3Explorer::ActLvMP3PlayExecute()
{
  TMP3TagRefList selected;
  LvMP3->GetSelectedTags(selected);
  if (selected.Count() == 0)
    return;
  const QString first = selected.GetEntry(0)->FileName;
  // Decided before the play list grows. If the first selected title is already playing, the
  // selection is still appended, but the player and the active mark stay as they are.
  const bool open = !PlayerPlays(first);
  // The old count is the position of the first new record: with 3 entries and 2 tracks selected,
  // the new ones land at 3 and 4, and GetEntry(3) is the one to mark as active.
  const int firstNew = FPlayList.Count();
  FPlayList.AddFromList(selected);
  const PMP3Tag added = FPlayList.GetEntry(firstNew);
  if (open)
    FPlayer->SetFileName(first);
  ShowPlayList();
  if (open)
    MakeActive(added);
  // Selects the title just opened or, if nothing was opened, the one that was active before.
  const int active = LvPlayList->ActiveIdx();
  if (active >= 0)
    LvPlayList->SelectRow(active);
  UpdateItems();
}

void TPnMP3Explorer::ActLvMP3AddExecute()
{
  TMP3TagRefList selected;
  LvMP3->GetSelectedTags(selected);
  if (selected.Count() == 0)
    return;
  // Has to be read before the append. Adding to an empty list also hands the first title to the
  // player; otherwise the current title goes on and only the last added entry is selected.
  const bool wasEmpty = FPlayList.Count() == 0;
  FPlayList.AddFromList(selected);
  ShowPlayList();
  if (wasEmpty) {
    const PMP3Tag first = FPlayList.GetEntry(0);
    SelectInPlayList(first);
    FPlayer->SetFileName(first->FileName);
    MakeActive(first);
  } else {
    SelectInPlayList(FPlayList.LastTag());
  }
  UpdateItems();
}

void TPnMP3Explorer::ActLvPlayPlayExecute()
{
  const PMP3Tag tag = LvPlayList->SelectedTag();
  if (!tag)
    return;
  // PlayFile does nothing for a file already playing, so playing a second entry with the same file
  // moves the mark without a restart.
  PlayFile(tag->FileName);
  MakeActive(tag);
  UpdateItems();
}

void TPnMP3Explorer::DeleteFromPlayList()
{
  // The focus is required so that the key or menu entry acts on the play list alone. During a tag
  // update the records are in use and must stay.
  if (FUpdating || !LvPlayList->hasFocus() || LvPlayList->SelCount() == 0)
    return;
  TMP3TagRefList selected;
  LvPlayList->GetSelectedTags(selected);
  const int oldRow = LvPlayList->SelectedRows().value(0, 0);
  const PMP3Tag active = LvPlayList->ActiveTag();
  // Found out while the records still exist. After DeleteTags the pointers in `selected` are dead,
  // and `active` is used again only if it was not among them.
  const bool activeGoes = active && selected.Items().contains(active);
  // The view lets go of the records before they are freed.
  LvPlayList->SetActiveIdx(-1);
  LvPlayList->Setup(nullptr);
  FPlayList.DeleteTags(selected);
  LvPlayList->Setup(&FPlayList);
  if (!activeGoes && active)
    LvPlayList->SetActiveTag(active);
  if (activeGoes && FPlayer->Playing())
    FPlayer->Reset();
  // Selects the row that moved up into the gap, or the last one. With 5 rows and rows 3 and 4
  // deleted, 3 are left and min(3, 2) selects row 2. An empty list gives -1.
  LvPlayList->SelectRow(std::min(oldRow, LvPlayList->Count() - 1));
  UpdateItems();
}

void TPnMP3Explorer::ActLvPlayDelAllExecute()
{
  // The records of a tag update stay until it ends.
  if (FUpdating)
    return;
  LvPlayList->SetActiveIdx(-1);
  LvPlayList->Setup(nullptr);
  FPlayList.Clear();
  if (FPlayer->Playing())
    FPlayer->Reset();
  ShowPlayList();
}

void TPnMP3Explorer::NextTitle(QString& fileName)
{
  // Cleared first, because an empty name tells the player that no title follows.
  fileName.clear();
  const int next = NextTitleIndex(LvPlayList->ActiveIdx(), LvPlayList->Count(),
                                  ActLvPlayShuffle->isChecked(), ActLvPlayRepeat->isChecked(),
                                  Random);
  if (next < 0)
    return;
  // The index counts the rows of the view, so titles follow each other as they are listed on
  // screen, also in a sorted view. The mark and the selection move along before the name is
  // returned.
  LvPlayList->SetActiveIdx(next);
  LvPlayList->SelectRow(next);
  fileName = LvPlayList->Model().Tag(next)->FileName;
}

void TPnMP3Explorer::SongComplete()
{
  // The panel tells the end of every title, also when the next one already
  // plays; only an end without a next title clears the play list's marks.
  if (FPlayer->Playing())
    return;
  LvPlayList->selectionModel()->clearSelection();
  LvPlayList->SetActiveIdx(-1);
  UpdateItems();
}

void TPnMP3Explorer::MovePlayListSelection(bool up)
{
  // An empty list of moves means that nothing can move in this direction, and the play list is
  // left untouched.
  const QList<TRowMove> moves = SelectionMoves(LvPlayList->Count(), LvPlayList->SelectedRows(), up);
  if (moves.isEmpty())
    return;
  TMP3TagRefList selected;
  LvPlayList->GetSelectedTags(selected);
  const PMP3Tag current = LvPlayList->Model().Tag(LvPlayList->currentIndex().row());
  const PMP3Tag active = LvPlayList->ActiveTag();
  // The rows are those of the view; the play list takes the same steps by
  // record, so a view sorted by a column moves what the user sees.
  for (const TRowMove& move : moves) {
    const PMP3Tag moving = LvPlayList->Model().Tag(move.From);
    const PMP3Tag over = LvPlayList->Model().Tag(move.To);
    const qsizetype to = FPlayList.Items().indexOf(over);
    TMP3TagRefList one;
    one.Add(moving);
    FPlayList.MoveTagsTo(static_cast<int>(to), one);
  }
  // The view is set up again from the reordered list. Active title, selection and current row were
  // kept as records above and are put back by looking up their new rows.
  LvPlayList->Setup(&FPlayList);
  LvPlayList->SetActiveIdx(-1);
  LvPlayList->SetActiveTag(active);
  QList<int> rows;
  for (PMP3Tag tag : selected.Items())
    rows.append(LvPlayList->Model().RowOf(tag));
  LvPlayList->SelectRows(rows);
  const int currentRow = LvPlayList->Model().RowOf(current);
  if (currentRow >= 0) {
    LvPlayList->selectionModel()->setCurrentIndex(LvPlayList->Model().index(currentRow, 0),
                                                  QItemSelectionModel::NoUpdate);
    LvPlayList->MakeVisible(currentRow);
  }
  UpdateItems();
}

bool TPnMP3Explorer::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == LvPlayList && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is masked out, so the arrows of the number pad count as well. The rest
    // must be Ctrl alone: Ctrl+Shift+Up goes on to the list.
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
      MovePlayListSelection(key->key() == Qt::Key_Up);
      // Consumes the key even when nothing could move, so that the list does not shift its current
      // row instead.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TPnMP3Explorer::ActLvPlayLoadExecute()
{
  if (FBusy || !Dialogs.OpenPlayList)
    return;
  const QString file = Dialogs.OpenPlayList(this, FDialogFolder);
  if (file.isEmpty())
    return;
  // Remembered before loading, so the next dialog opens in this folder even if the play list could
  // not be read.
  FDialogFolder = QFileInfo(file).absolutePath();
  if (!LoadPlayList(file, false))
    ShowMessageDlg(FormatMessage(slngMP3PlayListError, {file}), mtError, mbOK, 0);
}

void TPnMP3Explorer::ActLvPlaySaveExecute()
{
  if (FBusy || !Dialogs.SavePlayList)
    return;
  bool ansi = true;
  const QString file = Dialogs.SavePlayList(this, FPlayListFileName, ansi);
  if (file.isEmpty())
    return;
  FPlayListFileName = file;
  FDialogFolder = QFileInfo(file).absolutePath();
  SavePlayListAs(file, ansi);
}

bool TPnMP3Explorer::SavePlayListAs(const QString& m3uFile, bool ansi)
{
  bool saved = false;
  QString unencodable;
  {
    // The inner block ends the busy state before a message box opens. The box runs its own event
    // loop, and the actions would stay disabled behind it.
    TBusyScope busy(FBusy, [this] { UpdateItems(); });
    saved = SaveM3UPlayList(m3uFile, PlayListFileLines(FPlayList, m3uFile), ansi, &unencodable);
  }
  // A text in `unencodable` means that ANSI could not hold it; the message then names it, so the
  // user can choose Unicode instead. Other failures get the general message.
  if (!saved && !unencodable.isEmpty())
    ShowMessageDlg(FormatMessage(slngMP3SaveAnsiError, {m3uFile, unencodable}), mtError, mbOK, 0);
  else if (!saved)
    ShowMessageDlg(FormatMessage(slngMP3SaveError, {m3uFile}), mtError, mbOK, 0);
  return saved;
}

void TPnMP3Explorer::ActLvPlayExportExecute()
{
  QApplication::clipboard()->setText(PlayListClipboardText(FPlayList));
}

void TPnMP3Explorer::ActLvPlayCopyExecute()
{
  if (!OnCopyFiles)
    return;
  QStringList files;
  // Takes the whole play list in its own order, whatever is selected or however the view is
  // sorted.
  for (PMP3Tag tag : FPlayList.Items())
    files.append(tag->FileName);
  OnCopyFiles(this, files);
}

// ---- tags and files

TTagUpdater TPnMP3Explorer::NewTagUpdater()
{
  TTagUpdateServices services;
  services.PlayerFileName = [this] {
    // Names a file only while the player has it open; an empty name says that there is none. The
    // two services below stop the player for the writing and let it continue afterwards.
    return FPlayer->Player()->IsOpen() ? FPlayer->FileName() : QString();
  };
  services.StopForTagEdit = [this] { FPlayer->StopForTagEdit(); };
  services.ResumeAfterTagEdit = [this] { FPlayer->ResumeAfterTagEdit(); };
  TTagUpdater updater(FTagList, FPlayList, std::move(services));
  updater.UnicodeOption = UnicodeOption;
  return updater;
}

void TPnMP3Explorer::UpdateTags(const QList<TTagEdit>& edits)
{
  if (FBusy || edits.isEmpty())
    return;
  TTagUpdater updater = NewTagUpdater();
  {
    // The second flag guards the play list: the wait window processes events during the update,
    // and FUpdating keeps DeleteFromPlayList and ActLvPlayDelAllExecute from freeing records
    // meanwhile.
    const TBusyScope busy(FBusy, [this] { UpdateItems(); }, &FUpdating);
    // A single edit is written directly, without a wait window or a chance to cancel.
    if (edits.size() == 1) {
      updater.UpdateTag(edits.first());
    } else {
      TTagUpdateWaitForm wait(this);
      updater.UpdateTags(edits, &wait, FClock);
    }
  }
  LvPlayList->Model().AllChanged();
  LvMP3->Model().AllChanged();
}

void TPnMP3Explorer::ReadUnread(const TMP3TagRefList& records)
{
  for (PMP3Tag tag : records.Items()) {
    if (tag->Filled)
      continue;
    TMP3Tag read;
    // A file that cannot be read leaves its record unfilled, and the loop goes on with the next
    // one.
    if (!ReadMP3Tag(tag->FileName, read))
      continue;
    // The records come from one of the two views and belong to the list behind it. The update must
    // go through the owning list, and membership in FPlayList tells which one that is.
    TMP3TagList& owner = FPlayList.Items().contains(tag) ? FPlayList : FTagList;
    owner.UpdateTag(tag, read);
  }
  LvPlayList->Model().AllChanged();
  LvMP3->Model().AllChanged();
}

void TPnMP3Explorer::EditRecords(TLvMP3* list)
{
  if (FBusy || !Dialogs.EditTags)
    return;
  TMP3TagRefList selected;
  list->GetSelectedTags(selected);
  if (selected.Count() == 0)
    return;
  // Remembered because the update and the rebuilt tree can change the rows; the same record is
  // selected again at the end.
  const PMP3Tag focused = list->SelectedTag();
  // The editor shows what the files hold, and works on copies: the lists'
  // records change only with their files.
  ReadUnread(selected);
  QList<TTagEdit> edits = EditsOf(selected);
  bool unicode = UnicodeOption == uoExactRequired;
  if (!Dialogs.EditTags(this, AfterRecords(edits), unicode))
    return;
  // Set before UpdateTags, because NewTagUpdater copies the option into the updater. It also
  // presets the check box the next time.
  UnicodeOption = unicode ? uoExactRequired : uoNever;
  UpdateTags(edits);
  // A changed artist, album or genre can belong under another node, so the tree has to be brought
  // in line with the index.
  TvTreeMP3->Resynchronize(FTagList);
  if (list == LvPlayList)
    list->SetSelectedTag(focused);
  else
    LvMP3->SetSelectedTag(focused);
  UpdateItems();
}

void TPnMP3Explorer::ActLvMP3EditExecute()
{
  EditRecords(LvMP3);
}

void TPnMP3Explorer::ActLvPlayEditExecute()
{
  EditRecords(LvPlayList);
}

void TPnMP3Explorer::DeleteFile()
{
  // While a browse or refresh runs, the index may not be changed from here. The focus test keeps
  // the command from deleting files when the user is working in another view.
  if (FBrowsing || !LvMP3->hasFocus() || LvMP3->SelCount() == 0)
    return;
  TMP3TagRefList selected;
  LvMP3->GetSelectedTags(selected);
  const int oldRow = LvMP3->SelectedRows().value(0, 0);
  QStringList names;
  for (PMP3Tag tag : selected.Items())
    names.append(tag->FileName);
  const bool deleted = ShellDeleteToRecycleBin(this, names, true);
  if (!deleted) {
    // A refusal part way leaves some files in the trash; their records go,
    // those of the files still there stay.
    TMP3TagRefList gone;
    for (PMP3Tag tag : selected.Items()) {
      if (!QFileInfo::exists(tag->FileName))
        gone.Add(tag);
    }
    // Narrowed to the files that are really gone. If the user refused right away, nothing is left
    // here and no record is removed.
    selected.FastAssign(gone);
  }
  if (selected.Count() > 0) {
    // The track list lets go of the records before they are freed; the
    // tree's copy is only read again by the refresh below, which replaces
    // it first.
    FDragTags.Clear();
    LvMP3->Setup(nullptr);
    // Removes the records from the index only; entries of the play list for the same files stay
    // where they are.
    FTagList.DeleteTags(selected);
  }
  TvTreeMP3->Resynchronize(FTagList);
  // The row moves up as in DeleteFromPlayList: of 5 tracks the last, row 4, is deleted, and min(4,
  // 3) selects row 3.
  LvMP3->SelectRow(std::min(oldRow, LvMP3->Count() - 1));
  UpdateItems();
}

// ---- finding and locating

void TPnMP3Explorer::ActLvMP3FindExecute()
{
  // Refused during a browse, because the finder reads FTagList while the thread would be adding to
  // it.
  if (FBrowsing || !Dialogs.Find)
    return;
  TMP3TagRefList part;
  part.FastAssign(LvMP3->MP3TagList());
  Dialogs.Find(this, part, &FTagList, [this](QObject*, PMP3Tag tag) { FinderPlay(tag); },
               [this](QObject*, PMP3Tag tag) { FinderAdd(tag); });
  UpdateItems();
}

void TPnMP3Explorer::ActLvPlayFindExecute()
{
  if (!Dialogs.Find)
    return;
  TMP3TagRefList part;
  part.FastAssign(FPlayList);
  Dialogs.Find(this, part, nullptr, [this](QObject*, PMP3Tag tag) { FinderPlayPlayList(tag); },
               TMP3TagEvent());
  UpdateItems();
}

void TPnMP3Explorer::FinderPlay(PMP3Tag tag)
{
  if (!tag)
    return;
  // A listed track is played as if the user had chosen it in the track list, which also appends it
  // to the play list. The code below is for a hit that is in the index but not listed at present.
  if (LvMP3->Model().RowOf(tag) >= 0) {
    LvMP3->SetSelectedTag(tag);
    ActLvMP3PlayExecute();
    return;
  }
  if (PlayerPlays(tag->FileName))
    return;
  FPlayer->SetFileName(tag->FileName);
  // Adds by value, so the play list gets a record of its own and does not depend on the one in the
  // index. The returned record is the one to mark and select, not `tag`.
  const PMP3Tag added = FPlayList.AddTag(*tag);
  ShowPlayList();
  MakeActive(added);
  SelectInPlayList(added);
  UpdateItems();
}

void TPnMP3Explorer::FinderAdd(PMP3Tag tag)
{
  if (!tag)
    return;
  // Only adds and selects. Unlike ActLvMP3AddExecute it does not open the title in the player,
  // even when the play list was empty.
  const PMP3Tag added = FPlayList.AddTag(*tag);
  ShowPlayList();
  SelectInPlayList(added);
  if (LvMP3->Model().RowOf(tag) >= 0)
    LvMP3->SetSelectedTag(tag);
  UpdateItems();
}

void TPnMP3Explorer::FinderPlayPlayList(PMP3Tag tag)
{
  // The finder works on a list taken when it opened, so the record is looked up before it is used.
  if (!tag || LvPlayList->Model().RowOf(tag) < 0)
    return;
  LvPlayList->SetSelectedTag(tag);
  ActLvPlayPlayExecute();
}

void TPnMP3Explorer::LocateTag(TMP3NodeKind root, PMP3Tag tag)
{
  if (!tag)
    return;
  // `root` chooses the branch to search, so the same track can be found under its artist, its
  // album or its genre. Without a matching node the selection stays as it is.
  TTreeNode* node = TvTreeMP3->Model().LocateNode(root, *tag);
  if (!node)
    return;
  // The node comes first, because it decides which tracks are listed; only then can the track be
  // selected in LvMP3.
  TvTreeMP3->SelectNode(node);
  LvMP3->SetSelectedTag(tag);
  UpdateItems();
}

void TPnMP3Explorer::LvMP3LocateTagInGenre(PMP3Tag tag)
{
  LocateTag(nkGenreRoot, tag);
}

void TPnMP3Explorer::LvMP3LocateTagInArtist(PMP3Tag tag)
{
  LocateTag(nkArtistRoot, tag);
}

void TPnMP3Explorer::LvMP3LocateTagInAlbum(PMP3Tag tag)
{
  LocateTag(nkAlbumRoot, tag);
}

void TPnMP3Explorer::ActTvBrowseExecute()
{
  if (!FBusy && OnBrowseRequest)
    OnBrowseRequest(this);
}

TVarArray TPnMP3Explorer::BuildVarArray(const TMP3RowTypes& rowTypes,
                                        const QString& fileNameTitle, int& rows, int& cols,
                                        TMP3List list)
{
  // mlAll takes the whole index and mlPlay the play list; any other value takes the tracks listed
  // now.
  const TMP3TagRefList& source =
      list == mlAll ? FTagList : (list == mlPlay ? FPlayList : LvMP3->MP3TagList());
  // The leading `::` calls the free function of the same name. Without it the compiler would find
  // this method, whose last parameter does not fit.
  return ::BuildVarArray(rowTypes, fileNameTitle, rows, cols, source);
}

// ---- drag and drop

QMimeData* TPnMP3Explorer::BeginDrag(TLvMP3* source)
{
  // Fills the record list, the source view and the token that DragSourceOf checks later. With
  // nothing selected it returns null and no drag starts; otherwise EndDrag has to follow.
  FDragTags.Clear();
  source->GetSelectedTags(FDragTags);
  if (FDragTags.Count() == 0)
    return nullptr;
  FDragList = source;
  auto* data = new QMimeData;
  // Unique to this drag, and not to be guessed by another program.
  FDragToken = QByteArray::number(QRandomGenerator::system()->generate64(), 16) + '-' +
               QByteArray::number(++FDragSerial);
  data->setData(kRecordsMimeType, FDragToken);
  return data;
}

void TPnMP3Explorer::EndDrag()
{
  // Afterwards DragSourceOf answers Other, so the token of a finished drag is no longer accepted.
  FDragTags.Clear();
  FDragList = nullptr;
  FDragToken.clear();
}

TDropSource TPnMP3Explorer::DragSourceOf(const QDropEvent* event) const
{
  const QMimeData* data = event->mimeData();
  // The data holds no records, only the token of a drag: the records are
  // those this explorer keeps for its own drag under way, and a drop under
  // that type that is not that drag is refused.
  if (!data || !data->hasFormat(kRecordsMimeType) || !FDragList ||
      data->data(kRecordsMimeType) != FDragToken)
    return TDropSource::Other;
  return FDragList == LvMP3 ? TDropSource::TrackList : TDropSource::PlayList;
}

QStringList TPnMP3Explorer::DroppedFiles(const QDropEvent* event) const
{
  QStringList files;
  const QMimeData* data = event->mimeData();
  if (!data || !data->hasUrls())
    return files;
  for (const QUrl& url : data->urls()) {
    // One address that is not a local file empties the whole answer: two local files dropped
    // together with a web link count as no files at all.
    if (!url.isLocalFile())
      return QStringList();
    files.append(url.toLocalFile());
  }
  return files;
}

void TPnMP3Explorer::PlayListDragOver(QDropEvent* event)
{
  const TDropSource source = DragSourceOf(event);
  // Data of the record type is settled here even when its token is not accepted. It never reaches
  // the test for files below, also if it carries file addresses too.
  if (source != TDropSource::Other || event->mimeData()->hasFormat(kRecordsMimeType)) {
    const bool overItem = LvPlayList->indexAt(event->position().toPoint()).isValid();
    if (AcceptPlayListDrop(source, FBusy, overItem)) {
      // Entries dragged within the play list are moved; tracks from the track list are copied and
      // stay there.
      event->setDropAction(source == TDropSource::PlayList ? Qt::MoveAction : Qt::CopyAction);
      event->accept();
      return;
    }
    event->ignore();
    return;
  }
  if (!FBusy && AcceptDroppedFiles(DroppedFiles(event))) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  event->ignore();
}

void TPnMP3Explorer::PlayListDrop(QDropEvent* event)
{
  // The rules for hovering are applied once more at the place of the drop, because the state may
  // have changed since the last move. The result is read from the event.
  PlayListDragOver(event);
  if (!event->isAccepted())
    return;
  const bool wasEmpty = FPlayList.Count() == 0;
  const TDropSource source = DragSourceOf(event);
  const PMP3Tag active = LvPlayList->ActiveTag();
  PMP3Tag target = nullptr;
  if (source != TDropSource::Other) {
    const QModelIndex at = LvPlayList->indexAt(event->position().toPoint());
    const PMP3Tag over = at.isValid() ? LvPlayList->Model().Tag(at.row()) : nullptr;
    // The row is turned into a record and then into its place in FPlayList, since a sorted view
    // has other positions than the list. A drop below the last row gives -1.
    const int index = over ? static_cast<int>(FPlayList.Items().indexOf(over)) : -1;
    if (source == TDropSource::TrackList) {
      if (index >= 0) {
        // The first inserted record takes the place of the one under the mouse, which is why it is
        // found again at the same index. Without such a record the tracks are appended, and the
        // old count is the position of the first.
        FPlayList.InsertFromListAt(index, FDragTags);
        target = FPlayList.GetEntry(index);
      } else {
        const int first = FPlayList.Count();
        FPlayList.AddFromList(FDragTags);
        target = FPlayList.GetEntry(first);
      }
    } else {
      FPlayList.MoveTagsTo(index, FDragTags);
      target = FPlayList.GetEntry(index);
    }
  } else {
    const int first = FPlayList.Count();
    for (const QString& file : DroppedFiles(event)) {
      // A dropped play list is replaced by its entries, in upper or lower case spelling of the
      // extension; other files become one entry each. A play list that cannot be read is reported,
      // and the loop goes on.
      if (!file.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive)) {
        FPlayList.AddTag(file);
        continue;
      }
      try {
        FPlayList.AddM3U(file);
      } catch (const std::runtime_error&) {
        ShowMessageDlg(FormatMessage(slngMP3PlayListError, {file}), mtError, mbOK, 0);
      }
    }
    target = FPlayList.GetEntry(first);
    // Files come from outside this explorer, so its window is brought to the front to show the
    // result.
    if (QWidget* top = window()) {
      top->raise();
      top->activateWindow();
    }
  }
  event->acceptProposedAction();
  ShowPlayList();
  if (active)
    LvPlayList->SetActiveTag(active);
  if (target)
    SelectInPlayList(target);
  // Only records dragged into an empty play list open the first title in the player. Dropped files
  // are listed and wait for the user.
  if (wasEmpty && source != TDropSource::Other && FPlayList.Count() > 0) {
    const PMP3Tag first = FPlayList.GetEntry(0);
    FPlayer->SetFileName(first->FileName);
    MakeActive(first);
  }
  UpdateItems();
}

void TPnMP3Explorer::TreeDragOver(QDropEvent* event)
{
  TTreeNode* node = TvTreeMP3->NodeAt(event->position().toPoint());
  const TTreeDropTarget target = TreeDropTargetOf(TvTreeMP3->Model(), node);
  // The node under the mouse, the source of the drag and FBusy decide together. Files from outside
  // arrive here as the source Other.
  if (AcceptTreeDrop(target, DragSourceOf(event), FBusy)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  event->ignore();
}

void TPnMP3Explorer::TreeDrop(QDropEvent* event)
{
  TreeDragOver(event);
  if (!event->isAccepted())
    return;
  TTreeNode* node = TvTreeMP3->NodeAt(event->position().toPoint());
  const TTreeDropTarget target = TreeDropTargetOf(TvTreeMP3->Model(), node);
  event->acceptProposedAction();
  // The drop changes copies; the records change with their files.
  QList<TTagEdit> edits = EditsOf(FDragTags);
  // Returns the copies that the drop really changed. They are pointers into `edits`, so the list
  // must not be resized before the loop below.
  const QList<PMP3Tag> changed = ApplyTreeDrop(target, AfterRecords(edits));
  if (changed.isEmpty())
    return;
  QList<TTagEdit> changedEdits;
  for (TTagEdit& edit : edits) {
    // Compared by address, not by content, which leads from a changed copy back to its own edit.
    // Unchanged records are left out, so their files are not written.
    if (changed.contains(&edit.After))
      changedEdits.append(edit);
  }
  UpdateTags(changedEdits);
  TvTreeMP3->Resynchronize(FTagList);
  UpdateItems();
}
