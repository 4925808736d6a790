/*
 * Builds the main window with its image and music pages and connects them to the objects that do
 * the work. The navigator, selection mirror, load queue and master timer hold this window as their
 * host and call back into the methods here; a file given to LoadImage goes to the queue, which
 * gets its job from CreateLoader and shows the result through ShowBitmap. They share FState, whose
 * flags and counters tell one part what another is doing. The constructor builds the widgets
 * before the objects that refer to them, and the first activation, not the constructor, reads the
 * preferences and runs the start-up queue. Closing may take several attempts: a refused close
 * hides the window and is tried again while the workers end.
 */
#include "mainform.h"
#include "mainform_music.h"

#include "app/logic/first_start.h"
#include "app/logic/setup_sequence.h"
#include "app/tools/first_run_setup.h"
#include "app/tools/options_dialog.h"
#include "app/ui/explorer_menu.h"
#include "app/ui/led.h"
#include "app/ui/main_actions.h"
#include "app/ui/main_layout.h"
#include "app/ui/paint_hold.h"
#include "app/logic/folder_watch.h"
#include "app/logic/image_loader_job.h"
#include "app/logic/hints.h"
#include "app/logic/main_texts.h"
#include "app/logic/path_compare.h"
#include "app/logic/status_panels.h"
#include "app/tools/uninstall_launch.h"
#include "app/shutdown_signals.h"
#include "core/system/command_line.h"
#include "core/language/common_texts.h"
#include "core/file_operations.h"
#include "core/controls/wait_form.h"
#include "core/files/shell_helpers.h"
#include "core/language/language_manager.h"
#include "core/controls/message_dlg.h"
#include "core/controls/page_control.h"
#include "core/system/desktop_settings.h"
#include "core/controls/mru_folders.h"
#include "core/controls/mru_list.h"
#include "core/controls/position_saver.h"
#include "core/text/text_metrics.h"
#include "core/system/user_registry.h"
#include "core/system/version_info.h"
#include "imaging/exif_info.h"
#include "imaging/thumbs/file_list_key_search.h"
#include "imaging/ui/bitmap_scroller.h"
#include "imaging/thumbs/folder_scan.h"
#include "imaging/ui/thumb_grid.h"
#include "platform/execute_channel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QInputDialog>
#include <QActionGroup>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <random>

namespace {

// BuildImageView adds 120 to this, so the page control starts at 300 against 800 for the image
// view. QSplitter scales the pair when the real width differs.
constexpr int kImagePageControlWidth = 180;
// Each change of the tree's current folder restarts this delay, so running through the tree with
// the arrow keys lists the folder where the user stops for 250 ms and skips those passed on the
// way.
constexpr int kTreeChangeDelayMs = 250;
// How long the first activation may keep the window from painting.
constexpr int kFirstPaintHoldMs = 100;
// The light relisting every 3 s.
constexpr int kWatchEveryTicks = 12;

// The program's own uninstall entry below the machine-wide root.
const QString kUninstallEntryKey = QStringLiteral("{6F1D3A52-9C4B-4E27-8B1A-5D2C7E0F4A93}");

QFrame* MakePanel(QWidget* parent, bool lowered)
{
  auto* panel = new QFrame(parent);
  panel->setFrameShape(lowered ? QFrame::StyledPanel : QFrame::NoFrame);
  panel->setFrameShadow(lowered ? QFrame::Sunken : QFrame::Plain);
  return panel;
}

// Constructing the layout with its host also installs it there, so a host may be passed once: Qt
// refuses a second layout on the same widget. The host owns the result.
QVBoxLayout* FillLayout(QWidget* host)
{
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

// The name switch is tested first, so a command line that carries both sort:name and sort:random
// yields Name.
TSortSwitch SortSwitchOfCommandLine(const QStringList& arguments)
{
  if (HasCmdSwitch(QStringLiteral("sort:name"), arguments))
    return TSortSwitch::Name;
  if (HasCmdSwitch(QStringLiteral("sort:random"), arguments))
    return TSortSwitch::Random;
  return TSortSwitch::None;
}

// Handed to ApplyStartupSetup as a callback. The destructor's uninstall step builds its list of
// traces from the same kUninstallEntryKey, so the two must keep using one key or the entry would
// be left behind.
void WriteProgramUninstallEntry()
{
  // A store without write access leaves the entry out silently.
  const QString web = ovinfo::GetSupportWebAddress();
  WriteUninstallEntry(kUninstallEntryKey, ApplicationTitle(), ovinfo::GetVersionText(true), QString(),
                      QStringLiteral("Orvane Group"), web, web, web,
                      UninstallCommand(QCoreApplication::applicationFilePath()));
}

}  // namespace

// The owner-data file list as the selection mirror sees it.
class TLvFilesView : public TFileListView {
public:
  explicit TLvFilesView(QTableView* AView) : FView(AView) {}
  int ItemCount() const override { return FView->model()->rowCount(); }
  QString ItemFileName(int AIndex) const override
  {
    // The cast is unchecked. It holds because BuildFilesPanel sets a TFileListModel on this very
    // table; a proxy model put in between would break it.
    return static_cast<const TFileListModel*>(FView->model())->FileNameOfRow(AIndex);
  }
  int SelectedCount() const override
  {
    return int(FView->selectionModel()->selectedRows().size());
  }
  bool IsSelected(int AIndex) const override
  {
    return FView->selectionModel()->isRowSelected(AIndex, QModelIndex());
  }
  int FirstSelected() const override
  {
    // selectedRows promises no order, so the lowest row is searched for: with rows 7, 3 and 5 the
    // value goes from 7 to 3 and stays there. The result is -1 when nothing is selected.
    int first = -1;
    for (const QModelIndex& index : FView->selectionModel()->selectedRows())
      if (first < 0 || index.row() < first)
        first = index.row();
    return first;
  }
  void SetSelected(int AIndex, bool ASelected) override
  {
    // The Rows flag widens the change from the cell in column 0 to the whole row. selectedRows
    // reports a row when all its cells are selected, so without the flag SelectedCount and
    // FirstSelected would miss it.
    FView->selectionModel()->select(
        Row(AIndex), (ASelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                         QItemSelectionModel::Rows);
  }
  void ClearSelection() override { FView->selectionModel()->clearSelection(); }
  void SelectAndFocus(int AIndex) override
  {
    // Adds the row to the selection and makes it current. Rows selected before stay selected, so a
    // caller that wants this row alone calls ClearSelection first.
    FView->selectionModel()->setCurrentIndex(
        Row(AIndex), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  void ScrollIntoView(int AIndex) override { FView->scrollTo(Row(AIndex)); }

private:
  QModelIndex Row(int AIndex) const { return FView->model()->index(AIndex, 0); }
  QTableView* FView;
};

// The thumbnail grid as the selection mirror sees it.
class TThumbsView : public TThumbGridView {
public:
  explicit TThumbsView(TThumbGrid* AGrid) : FGrid(AGrid) {}
  void SetFocusedIndex(int AIndex) override { FGrid->SetFocusedIndex(AIndex); }
  void SetItemSelected(int AIndex, bool ASelected) override { FGrid->SelectItem(AIndex, ASelected); }
  bool IsItemSelected(int AIndex) const override
  {
    const TBmpFileImageList& list = FGrid->FileList();
    // The range check makes -1, or an index left over from a longer list, count as not selected.
    return AIndex >= 0 && AIndex < list.Count() && list.Items(AIndex)->Selected;
  }
  void ScrollFocusedIntoView() override { FGrid->ScrollIntoVisibleRange(-1); }

private:
  TThumbGrid* FGrid;
};

// ---- construction

TMainForm::TMainForm(QWidget* owner)
    : QMainWindow(owner), FState(), FCommands(FState, *this), FRunChecker(), FPreferencesStore()
{
  // CMFocusChanged does nothing until both flags are true, which keeps focus moves during the
  // start from updating a window that is not ready.
  FState.FInitialized = false;
  FState.FActivated = false;
  // Seeds std::rand for the whole process; without it each run would draw the same sequence.
  std::srand(std::random_device{}());

  setWindowTitle(ApplicationTitle() + u' ' + ovinfo::GetVersionText(false));
  resize(1105, 645);
  setMinimumSize(160, 25);

  FHints = new THintFilter(this);
  // Installed on the application, the filter sees the events of the dialogs as well as those of
  // this window. As a child of the window it is deleted with it, and Qt then removes it from the
  // application.
  qApp->installEventFilter(FHints);
  RunOptionsDialog = [this](TPicrovaOptions& AOptions) { return TfmOptions::Execute(AOptions, this); };

  // The order follows what each step uses. BuildImagePages fills the page made by
  // BuildMasterPages, BuildFilesPanel works inside FPnFiles, BuildImageView appends to
  // FSplitterBmp and so becomes its pane 1, and BuildStatusBars takes over the central widget set
  // by the first of them.
  BuildMenus();
  BuildMasterPages();
  BuildImagePages();
  BuildFilesPanel();
  BuildImageView();
  BuildStatusBars();
  BuildMusic();
  BuildMusicActions();
  BuildLayout();

  FMRUList->OnMRUClick = [this](const QString& f) { return MRULoadImage(f); };
  FMRUList->LoadFromRegistry();
  FMRUFoldersImg->LoadFromRegistry();
  FMRUFoldersMP3->LoadFromRegistry();
  // DropTargetDrop enters the target of each copy here, and the list is saved with the other
  // histories. setParent gives it to the window, which deletes it.
  FCopyTarget = new TMRUFolders(nullptr, nullptr, QStringLiteral("TargetFolders"));
  FCopyTarget->setParent(this);
  FCopyTarget->LoadFromRegistry();
  BuildActions();

  UpdateItems();

  // The window's own language unit comes with its translated texts; the
  // general unit and the start-up language are set up here.
  LanguagesManager().EnableMultiLanguage(ApplicationTitle(), true, false,
                                         FCommands.Arguments());

  // FSwSetup stays only when the user completed the setup.
  const TFirstStart first =
      ApplyStartupSetup(QString(), HasCmdSwitch(QStringLiteral("setup"), FCommands.Arguments()),
                        {WriteProgramUninstallEntry, [] { return RunFirstRunSetup(); }});
  FState.FSwSetup = first.FSwSetup;
  FState.FSwFirstStart = first.FSwFirstStart;

  FState.FSwNoHistory = HasCmdSwitch(QStringLiteral("nohist"), FCommands.Arguments());

  if (TExecuteServer* server = CommandLine().DDEServer())
    server->SetOnRestore([this] { RestoreAndBringToFront(); });

  // BuildNavigation comes before BuildDragDrop because the drop and drag handlers use the master
  // timer, the load queue and the mirror without testing most of them for null.
  BuildNavigation();
  BuildDragDrop();
  BuildFullScreen();
  BuildPopups();

  FAppConnections.push_back(
      connect(qApp, &QApplication::focusChanged, this, [this] { CMFocusChanged(); }));

  // The destructor hands over to these through FShutdown.Destroy. They may read the widgets there,
  // because Qt deletes child widgets after the destructor's body and the members have gone.
  FShutdown.SetSaves({[this] { SavePreferences(); }, [this] { SaveMainFormPosition(this); },
                      [this] {
                        FMRUList->SaveToRegistry();
                        FMRUFoldersImg->SaveToRegistry();
                        FMRUFoldersMP3->SaveToRegistry();
                        FCopyTarget->SaveToRegistry();
                      }});
  FShutdown.SetUninstall([] {
    RemoveProgramTraces(ProgramTraces(kUninstallEntryKey));
    RunUninstaller();
  });
}

TMainForm::~TMainForm()
{
  // Cut first: the application and the status bar can still signal while the window is being taken
  // apart, and Qt's own disconnection comes only in the QObject base, after the members these
  // handlers use are destroyed.
  for (const QMetaObject::Connection& connection : FAppConnections)
    disconnect(connection);
  FState.FClosing = true;
  FMasterTimer->Stop();
  FShutdown.Destroy(FState.FSwUninstall, FState.FSwNoHistory);
  // The queue's loaders end before the state they report into.
  delete FLoadQueue;
  // The end callback made in CreateLoader tests this pointer before it posts to the queue, so it
  // must not keep the freed address. The queue has left the window's child list by its own
  // destruction and is not deleted twice.
  FLoadQueue = nullptr;
}

void TMainForm::BuildNavigation()
{
  // The mirror is given references to both adapters, and the navigator references to the mirror
  // and the list adapter. They are therefore created in this order.
  FListView = std::make_unique<TLvFilesView>(FLvFiles);
  FGridView = std::make_unique<TThumbsView>(FThumbNails);
  FMirror = std::make_unique<TSelectionMirror>(FState, *FListView, *FGridView,
                                               static_cast<TSelectionHost&>(*this));
  FNavigator = std::make_unique<TFolderNavigator>(FState, static_cast<TFolderNavHost&>(*this),
                                                  *FMirror, *FListView);
  FLoadQueue = new TImageLoadQueue(FState, static_cast<TImageLoadHost&>(*this), this);
  // A worker is entered as a name, a call that tells it to end and a question whether it is still
  // at work.
  FShutdown.AddWorker({QStringLiteral("image loaders"), [this] { FLoadQueue->TerminateLoaders(); },
                       [this] { return FLoadQueue->QueuedCount() > 0; }});

  FMasterTimer = new TMasterTimer(FState.FTimers, static_cast<TMasterTimerHost&>(*this), this);
  connect(FMasterTimer, &TMasterTimer::Ticked, this, [this] {
    // After a refused close the window lives on hidden and the timer keeps ticking; a pending
    // command must not start new work then.
    if (FState.FClosing)
      return;
    FCommands.ProcessPendingCommands();
    // The light relisting, now and then: the watcher misses a file
    // rewritten in place.
    if (++FWatchTicks >= kWatchEveryTicks && !FState.FSorting && !FState.FPath.isEmpty() &&
        !FState.FDirModified) {
      // The count goes on while a listing runs or no folder is open and is reset only when a check
      // is made, so the first suitable tick after such a pause checks at once. Twelve ticks in 3 s
      // make a tick of 250 ms.
      FWatchTicks = 0;
      FFolderWatch->CheckListing(FState.FFileList, FState.FPreferences.FileFilter);
    }
  });
  FChangeRule = std::make_unique<TFolderChangeRule>(FState, *FMasterTimer,
                                                    static_cast<TFolderChangeHost&>(*this));
  FFolderWatch = new TFolderWatch(this);
  connect(FFolderWatch, &TFolderWatch::Changed, this, [this] { FChangeRule->ShellChange(); });
  FAppConnections.push_back(connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                    [this](Qt::ApplicationState state) {
                                      if (state == Qt::ApplicationActive)
                                        FChangeRule->AppEventsActivate();
                                    }));
  // Started once the folder watch exists, since the tick handler calls it without a test.
  FMasterTimer->Start();

  FTreeChangeDelay = new QTimer(this);
  FTreeChangeDelay->setSingleShot(true);
  FTreeChangeDelay->setInterval(kTreeChangeDelayMs);
  connect(FTreeChangeDelay, &QTimer::timeout, this, [this] { FNavigator->ShellTreeChange(); });
  connect(FTvShellTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] {
            if (FChangeEventsConnected)
              FTreeChangeDelay->start();
          });
  connect(FLvFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!FChangeEventsConnected)
      return;
    // The current row is -1 when the selection model has no current index. The lowest selected row
    // is passed instead, which is -1 as well when nothing is selected.
    const int row = FLvFiles->selectionModel()->currentIndex().row();
    FMirror->LvFilesChange(row >= 0 ? row : FListView->FirstSelected());
  });
  // LvFilesColumnClick answers with a sort key, which CheckSortAction uses to tick the matching
  // sort action, so header and menu agree.
  connect(FLvFiles->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { CheckSortAction(FNavigator->LvFilesColumnClick(column)); });
  FLvFiles->horizontalHeader()->setSectionsClickable(true);
  FThumbNails->SetOnSelectItem(
      [this](QObject*, PBmpFileEntry, int index) { FMirror->ThumbSelectItem(index); });
  connect(FCobFileFilter, &QComboBox::currentIndexChanged, this,
          [this](int index) { FNavigator->FilterChange(index, FChkSubdirs->isChecked()); });
  // clicked comes from the user's click and not from setChecked, so ShowRecurseBox can set the box
  // without a new listing. UncheckRecurseBox, which does want one, has to call FilterChange
  // itself.
  connect(FChkSubdirs, &QCheckBox::clicked, this, [this](bool checked) {
    FNavigator->FilterChange(FCobFileFilter->currentIndex(), checked);
  });
  // Tab 2 is FTabImage by the order of the addTab calls in BuildImagePages. A tab inserted before
  // it would shift this test, ActivateImagePage and the setTabVisible call.
  connect(FPageControlImg, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 2)
      FLoadQueue->TabImageShow();
  });
}

void TMainForm::BuildMasterPages()
{
  FPageControl = new TPageControl(this);
  FPageControl->setTabPosition(QTabWidget::North);
  FPageControl->setDocumentMode(true);
  setCentralWidget(FPageControl);
  FTabMasterImg = new QWidget;
  FTabMasterSnd = new QWidget;
  // The order of these two calls fixes the page numbers: 0 is the image page and 1 the music page,
  // and the rest of the code passes them as plain numbers.
  FPageControl->addTab(FTabMasterImg, slngTabImgExplorer);
  FPageControl->addTab(FTabMasterSnd, slngTabSndExplorer);
  FillLayout(FTabMasterSnd);
}

void TMainForm::BuildImagePages()
{
  FSplitterBmp = new QSplitter(Qt::Horizontal, FTabMasterImg);
  FSplitterBmp->setHandleWidth(4);
  // A pane dragged to the edge stops at its minimum size instead of vanishing.
  FSplitterBmp->setChildrenCollapsible(false);
  FillLayout(FTabMasterImg)->addWidget(FSplitterBmp);

  FPageControlImg = new TPageControl;
  FPageControlImg->setTabPosition(QTabWidget::North);
  FTabFileList = new QWidget;
  FTabThumbNails = new QWidget;
  FTabImage = new QWidget;
  FPageControlImg->addTab(FTabFileList, slngFiles);
  FPageControlImg->addTab(FTabThumbNails, slngThumbnails);
  FPageControlImg->addTab(FTabImage, slngImage);
  // A hidden tab keeps its place, so index 2 stays valid whether or not the image tab can be seen.
  FPageControlImg->setTabVisible(2, false);
  FSplitterBmp->addWidget(FPageControlImg);

  FPnImage = MakePanel(FTabImage, true);
  FillLayout(FTabImage)->addWidget(FPnImage);
  FPnFiles = MakePanel(FTabFileList, false);
  FillLayout(FTabFileList)->addWidget(FPnFiles);

  FPnThumb = MakePanel(FTabThumbNails, true);
  FillLayout(FTabThumbNails)->addWidget(FPnThumb);
  FThumbNails = new TThumbGrid(FPnThumb);
  FThumbNails->setObjectName(QStringLiteral("ThumbNails"));
  FillLayout(FPnThumb)->addWidget(FThumbNails);
  // Its builders are workers the end of the window waits for.
  FShutdown.AddWorker({QStringLiteral("thumbnail builders"), [this] { FThumbNails->TerminateThread(); },
                       [this] { return FThumbNails->ThreadsRunning(); }});
}

void TMainForm::BuildFilesPanel()
{
  QVBoxLayout* layout = FillLayout(FPnFiles);

  FChkSubdirs = new QCheckBox(slngBrowseRecurse, FPnFiles);
  FChkSubdirs->setChecked(false);
  layout->addWidget(FChkSubdirs);
  layout->setContentsMargins(2, 0, 2, 0);

  FSplitterFld = new QSplitter(Qt::Vertical, FPnFiles);
  FSplitterFld->setHandleWidth(4);
  FSplitterFld->setOpaqueResize(true);
  layout->addWidget(FSplitterFld, 1);

  FShellModel = new TShellTreeModel(this);
  FTvShellTree = new TShellTreeViewEx(FState.FFileOperation, FSplitterFld);
  FTvShellTree->setModel(FShellModel);
  // This has to follow setModel: a view rejects a root index that does not belong to the model it
  // shows.
  FTvShellTree->setRootIndex(FShellModel->index(QStringLiteral("/")));
  for (int column = 1; column < FShellModel->columnCount(); ++column)
    FTvShellTree->hideColumn(column);
  FTvShellTree->setHeaderHidden(true);
  FSplitterFld->addWidget(FTvShellTree);
  // The model lists folders on a thread of its own: a folder just made
  // current is brought into view again as its parents are read, until its
  // own listing is in. Later listings leave the tree where the user put it.
  connect(FShellModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
    const QModelIndex current = FTvShellTree->currentIndex();
    if (!FTreeScrollPending || !current.isValid())
      return;
    FTvShellTree->scrollTo(current, QAbstractItemView::PositionAtCenter);
    // With /home/a/b current, the listing of /home scrolls and leaves the wait on; the listing of
    // /home/a/b itself scrolls a last time and ends it.
    if (folder == FShellModel->filePath(current))
      FTreeScrollPending = false;
  });
  // A folder opened in the tree shows its sub-folders as they are now.
  connect(FTvShellTree, &QTreeView::expanded, this, [this](const QModelIndex& node) {
    if (FChangeEventsConnected)
      FShellModel->Reread({FShellModel->filePath(node)});
  });

  // The model draws on the shared file list, but its row count is set apart from it through
  // SetItemCount. A change in the list's length therefore has to be followed by such a call.
  FFilesModel = new TFileListModel(FState.FFileList, this);
  FLvFiles = new QTableView(FSplitterFld);
  FLvFiles->setModel(FFilesModel);
  FLvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  FLvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FLvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FLvFiles->setShowGrid(false);
  FLvFiles->verticalHeader()->hide();
  FLvFiles->setColumnWidth(TFileListModel::colFileName, 120);
  FLvFiles->setColumnWidth(TFileListModel::colSize, 60);
  FLvFiles->setColumnWidth(TFileListModel::colModified, 110);
  FLvFiles->setColumnWidth(TFileListModel::colLocation, 110);
  FSplitterFld->addWidget(FLvFiles);
  FSplitterFld->setSizes({215, 430});

  FCobFileFilter = new QComboBox(FPnFiles);
  // The text holds one filter per line and FilterChange receives the index alone, so a translation
  // must keep the number and the order of the lines.
  FCobFileFilter->addItems(slngFileFilter.split(u'\n'));
  FCobFileFilter->setCurrentIndex(0);
  layout->addWidget(FCobFileFilter);

  setTabOrder(FTvShellTree, FLvFiles);
}

void TMainForm::BuildImageView()
{
  FBMPScroller = new TBitmapScroller(FTabMasterImg);
  FBMPScroller->setObjectName(QStringLiteral("BMPScroller"));
  // The colour of the preferences as they stand, zeroed until they are read.
  FBMPScroller->SetColor(FState.FPreferences.BkColorWindow);
  // Scale 0 is the fit mode, in which the view works out the scale from its own size.
  FBMPScroller->SetScale(0);
  FBMPScroller->SetUseHalfTone(true);
  FSplitterBmp->addWidget(FBMPScroller);
  // Pane 0 keeps the default factor of 0, so a growing window gives its extra width to the image
  // view and the page control keeps its own.
  FSplitterBmp->setStretchFactor(1, 1);
  FSplitterBmp->setSizes({kImagePageControlWidth + 120, 800});
}

void TMainForm::BuildStatusBars()
{
  // The two master pages swap their status bars under the pages.
  auto* host = new QWidget(this);
  QVBoxLayout* column = FillLayout(host);
  // takeCentralWidget releases the page control without deleting it. Calling
  // setCentralWidget(host) alone would delete the old central widget together with both pages.
  column->addWidget(takeCentralWidget(), 1);
  StatusBarImg = new QStatusBar(host);
  StatusBarImg->setObjectName(QStringLiteral("StatusBarImg"));
  column->addWidget(StatusBarImg);
  FBusyLed = new TLed(StatusBarImg);
  FBusyLed->setObjectName(QStringLiteral("BusyLed"));
  FBusyLed->SetLedColor(clLedYellow);
  FBusyLed->setFixedSize(kBusyLampPanelWidth, 18);
  FBusyLed->setToolTip(slngLedImageHint);
  StatusBarImg->addWidget(FBusyLed);
  // Panel 0 is the lamp, so the labels start at 1 and index 0 gets none here. Panel 1 alone has a
  // stretch factor and takes the free width.
  for (int i = 1; i < kImageStatusPanels; ++i) {
    FImgPanels[i] = new QLabel(StatusBarImg);
    FImgPanels[i]->setMinimumWidth(50);
    StatusBarImg->addWidget(FImgPanels[i], i == 1 ? 1 : 0);
  }
  // QStatusBar hides the widgets added with addWidget while a temporary message shows. The signal
  // comes when a message appears and when it goes, so the panels are brought up to date both
  // times.
  FAppConnections.push_back(
    connect(StatusBarImg, &QStatusBar::messageChanged, this, [this] { ShowStatusPanels(); }));
  StatusBarSnd = new QStatusBar(host);
  StatusBarSnd->setObjectName(QStringLiteral("StatusBarSnd"));
  column->addWidget(StatusBarSnd);
  StatusBarSnd->hide();
  setCentralWidget(host);
}

// ---- activation and start-up

bool TMainForm::event(QEvent* event)
{
  // The base class handles the event first, since FormActivate may run the whole start-up, which
  // processes events of its own.
  const bool result = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate)
    FormActivate();
  return result;
}

void TMainForm::showEvent(QShowEvent* event)
{
  // The fallback below tests FActivated twice, once before posting and again when the call runs,
  // because an ordinary activation may come in between and the start-up must run once.
  QMainWindow::showEvent(event);
  // Without a window manager no activation may come; the start-up must not
  // wait for one.
  if (!FState.FActivated)
    QMetaObject::invokeMethod(
        this, [this] { if (!FState.FActivated) FormActivate(); }, Qt::QueuedConnection);
}

void TMainForm::FormActivate()
{
  {
    // The counter is raised for the whole start-up. FormCloseQuery passes it to MayCloseNow, so a
    // close that arrives from inside the work is judged with the knowledge that this procedure is
    // still on the stack.
    const TCounterGuard procedure(FState.FInProcedure);
    if (!FState.FActivated) {
      // The start's folder is listed before the window's first paint, so
      // that the window is painted once, with its folder, rather than
      // empty first and then step by step. A start that takes longer shows
      // the window as it goes.
      const TPaintHold hold(*this, kFirstPaintHoldMs);
      FFilesModel->SetItemCount(FState.FFileList.Count());
      // Set before the work below, which can process events and so bring another activation; with
      // the flag still false the start-up would begin a second time inside itself.
      FState.FActivated = true;
      // The position comes before the preferences, because LoadPreferences divides the splitters
      // by their present total size, which depends on the size of the window. The start-up queue
      // comes last and so finds the preferences in place.
      LoadMainFormPosition(this);
      LoadPreferences();
      FCommands.RunStartupQueue();
      FCommands.FinishFirstActivation();
    }
  }
  UpdateItems();
  FocusFullScreenForm();
}

void TMainForm::WMDelayedStart()
{
  FCommands.WMDelayedStart();
}

// Values the store did not have come back empty, and the widgets they belong to then keep the
// state they were built with. The sort order and the display mode are applied at the end, over a
// window already laid out.
void TMainForm::LoadPreferences()
{
  const TPreferencesRead read = FPreferencesStore.LoadPreferences(
      FState.FPreferences, SortSwitchOfCommandLine(FCommands.Arguments()), FState.FCompare,
      FState.FCompareForward);
  FState.FSaveOptionsImg = read.SaveOptions;
  if (read.ShowToolbar)
    ToolBar->setVisible(*read.ShowToolbar);
  if (read.ShowToolTips) {
    Actions().Action(TActionId::ActViewToolTips)->setChecked(*read.ShowToolTips);
    FHints->SetHintsShown(*read.ShowToolTips);
  }
  const TPicrovaOptions& p = FState.FPreferences;
  if (p.HideMP3Explorer) {
    FPageControl->tabBar()->hide();
    FPageControl->setCurrentIndex(0);
  }
  FBMPScroller->SetColor(p.BkColorWindow);
  FBMPScroller->SetFitShrinkOnly(p.FitShrinkOnly);
  FThumbNails->SetThumbWidthHeight(p.ThumbNailSize, p.ThumbNailSize);
  ApplyHiddenFolders(p.ShowHiddenFolders);
  SetExifCropFactor(p.CropFactor);
  ApplyThumbnailBuffer();
  if (read.PageControlWidth) {
    // The total stays the same: panes of 300 and 800 with a stored width of 400 become 400 and
    // 700. A stored width above the total gives the second pane 0 instead of a negative size.
    QList<int> sizes = FSplitterBmp->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    sizes = {*read.PageControlWidth, std::max(0, total - *read.PageControlWidth)};
    FSplitterBmp->setSizes(sizes);
  }
  if (read.FolderHeight) {
    QList<int> sizes = FSplitterFld->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    FSplitterFld->setSizes({*read.FolderHeight, std::max(0, total - *read.FolderHeight)});
  }
  FMusic->ApplyCrossFade();
  if (read.ActivateMusicPage)
    FPageControl->setCurrentIndex(1);
  FState.FCompare = read.Compare;
  FState.FCompareForward = read.CompareForward;
  CheckSortAction(FState.FCompare);
  if (read.DisplayMode != 0)
    SetDisplayMode(read.DisplayMode);
}

TPreferencesWrite TMainForm::WindowSettings() const
{
  TPreferencesWrite w;
  w.SaveOptions = FState.FSaveOptionsImg;
  // isVisible is false for each child of a hidden window, and the window may well be hidden when
  // this runs at the end. The toolbar's own hidden flag then decides; isVisible alone would store
  // a shown toolbar as switched off.
  w.ShowToolbar = ToolBar->isVisible() || (!isVisible() && !ToolBar->isHidden());
  w.ShowToolTips = FHints->HintsShown();
  w.PageControlWidth = FSplitterBmp->sizes().value(0);
  // isVisibleTo asks whether the tree would show if the window did. When it is hidden within the
  // window, its splitter size says nothing about the user's choice, so the field is left unset.
  if (FTvShellTree->isVisibleTo(this))
    w.FolderHeight = FSplitterFld->sizes().value(0);
  w.DisplayMode = GetDisplayMode();
  w.ActivePageIndex = FPageControl->currentIndex();
  w.Compare = FState.FCompare;
  w.CompareForward = FState.FCompareForward;
  const TLanguagesManager& languages = LanguagesManager();
  if (!languages.ActiveLng().isEmpty()) {
    w.Language = languages.ActiveLng();
    w.LangCount = languages.ValidLanguagesDisplayCount();
  }
  return w;
}

void TMainForm::SavePreferences()
{
  FPreferencesStore.SavePreferences(FState.FPreferences, WindowSettings());
}

void TMainForm::ActFilePrefersExecute()
{
  StopSlideShow();
  // The dialog receives the live options by reference, and a result of true leads to
  // ApplyPreferences. The function object may be empty, hence the test before the call.
  if (RunOptionsDialog && RunOptionsDialog(FState.FPreferences))
    ApplyPreferences();
}

void TMainForm::ApplyPreferences()
{
  const TPicrovaOptions& p = FState.FPreferences;
  // Saved before anything is applied, so the window values written along with the options are
  // those from before the splitter may be widened below.
  SavePreferences();
  if (p.HideMP3Explorer) {
    FPageControl->tabBar()->hide();
    FPageControl->setCurrentIndex(0);
  } else {
    FPageControl->tabBar()->show();
  }
  ApplyHiddenFolders(p.ShowHiddenFolders);
  ApplyThumbnailBuffer();
  FMusic->ApplyCrossFade();
  // The question comes up only when the size really changes. The grid takes the new size whatever
  // the answer; the answer just sets FRebuildThumbs.
  if (p.ThumbNailSize != FThumbNails->ThumbWidth()) {
    FState.FRebuildThumbs =
        ShowMessageDlg(slngRebuildThumbs, mtConfirmation, mbYes | mbNo, 0) == mrYes;
    FThumbNails->SetThumbWidthHeight(p.ThumbNailSize, p.ThumbNailSize);
  }
  SetExifCropFactor(CorrectCropFactor(p.CropFactor));
  FBMPScroller->SetColor(ImageFullScreen() ? p.BkColorFullScreen : p.BkColorWindow);
  FBMPScroller->SetFitShrinkOnly(p.FitShrinkOnly);
  FBMPScroller->viewport()->update();
  QList<int> sizes = FSplitterBmp->sizes();
  // The page control is kept at least 40 wider than a thumbnail. With thumbnails of 160 and panes
  // of 180 and 800, 180 is below 200, so the panes become 200 and 780.
  if (sizes.size() == 2 && sizes[0] < p.ThumbNailSize + 40) {
    const int total = sizes[0] + sizes[1];
    sizes = {p.ThumbNailSize + 40, std::max(0, total - p.ThumbNailSize - 40)};
    FSplitterBmp->setSizes(sizes);
  }
  UpdateItems();
}

void TMainForm::ApplyHiddenFolders(bool show)
{
  const QDir::Filters base = QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot;
  const QDir::Filters wanted = show ? base | QDir::Hidden : base;
  if (FShellModel->filter() == wanted)
    return;
  // Kept as a path and not as an index, since a new filter changes the model's rows. The path is
  // looked up again afterwards to restore the current folder.
  const QString selected = ShellTreePath();
  {
    const TRedrawLockGuard redraw(FTvShellTree);
    FShellModel->setFilter(wanted);
  }
  if (!selected.isEmpty())
    FTvShellTree->setCurrentIndex(FShellModel->index(selected));
}

void TMainForm::ApplyThumbnailBuffer()
{
  TJPGBuffer& buffer = FThumbNails->FileList().Buffer();
  buffer.SetThumbsSave(FState.FPreferences.ThumbsSave);
  buffer.SetThumbsHide(FState.FPreferences.ThumbsHide);
}

void TMainForm::CheckSortAction(TSortBy AKey)
{
  // Entry i of kSortActions is matched with the action id ActSortName + i, so the table and the
  // ids from ActSortName on must keep the same order.
  for (std::size_t i = 0; i < std::size(kSortActions); ++i)
    Actions().Action(TActionId(int(TActionId::ActSortName) + int(i)))
        ->setChecked(kSortActions[i].Key == AKey);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
  QMainWindow::resizeEvent(event);
  // The menu bar has no actions before BuildMenus has run, so a resize during construction ends
  // here.
  if (menuBar()->actions().isEmpty())
    return;
  // Either bar may be null, and one on the hidden status bar is skipped: its parent would give a
  // size that is not laid out.
  for (QProgressBar* bar : {FProgressBarImg, FProgressBarSnd}) {
    if (bar && bar->isVisible() && bar->parentWidget() && bar->parentWidget()->isVisible())
      bar->setGeometry(StatusProgressRect(bar->parentWidget()->size()));
  }
}

void TMainForm::CMFocusChanged()
{
  if (FState.FInitialized && FState.FActivated && !FState.FClosing)
    UpdateItems();
}

bool TMainForm::FormCloseQuery()
{
  // Runs again at each attempt, and nothing here takes the flag back: from the first attempt on
  // the window is closing, even while closes are still refused.
  FState.FClosing = true;
  if (!FGridCleared) {
    // Once: what the builders delivered until now goes into the caches;
    // a later delivery finds no entry and is dropped.
    FGridCleared = true;
    // A tree change still waiting or a report from the watch could list a folder and fill the grid
    // again just after it was cleared, so both are stopped first.
    FTreeChangeDelay->stop();
    FFolderWatch->Watch(QString());
    ClearGrid();
  }
  FLoadQueue->TerminateLoaders();
  FThumbNails->TerminateThread();
  StopSlideShow();
  // Gathers what may still be running, and MayCloseNow decides from these values. FInProcedure
  // matters when the close arrives through events processed inside a running procedure, which has
  // to unwind before its window goes.
  TCloseState state;
  state.GridCanClose = FThumbNails->CanClose();
  state.SlideShowExists = SlideShowRunning();
  state.QueuedLoaders = FLoadQueue->QueuedCount();
  state.InProcedure = FState.FInProcedure;
  state.LoadImageCtr = FState.FLoadImageCtr;
  state.MusicBusy = MusicScanRunning();
  return MayCloseNow(state);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
  if (!FormCloseQuery()) {
    // The workers end through the event loop; the close comes again from
    // the master timer and from the grid's last builder.
    event->ignore();
    // The close is queued so that it does not run inside the grid's own callback, where the grid
    // is still at work on the stack.
    FThumbNails->SetOnCanClose([this](QObject*) {
      QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    });
    hide();
    setEnabled(false);
    FMasterTimer->StartSubTimer(stRetryClose);
    return;
  }
  // A retry may still be due from an earlier refusal; it would try to close a window that has
  // already accepted.
  FMasterTimer->StopSubTimer(stRetryClose);
  event->accept();
  // main switches off quitting with the last window, so an accepted close has to end the event
  // loop itself.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TMainForm::RefreshFolder(const QString& folder, const QString& fileName)
{
  // The navigator runs first, so the histories record the folder and file that are current
  // afterwards and not merely those asked for.
  FNavigator->RefreshFolder(folder, fileName);
  if (!FState.FPath.isEmpty())
    FMRUFoldersImg->SetMRUFolder(FState.FPath);
  if (!fileName.isEmpty() && SameFileName(fileName, FState.FFileName))
    FMRUList->SetMRUFile(fileName);
}

bool TMainForm::MRUFolderImg(const QString& AFolder)
{
  return FCommands.MRUFolder(AFolder);
}

void TMainForm::MRUFolderMP3(const QString& folder)
{
  FMusic->Actions().MRUFolderMP3(folder);
}

void TMainForm::ConnectChangeEvents(bool connect)
{
  // This is a switch and not a counter: one call with true undoes any number of calls with false.
  FTvShellTree->blockSignals(!connect);
  FLvFiles->blockSignals(!connect);
  // The views' selection models keep signalling (the views repaint from
  // them); their handlers here look at this flag instead.
  FChangeEventsConnected = connect;
  // Null until BuildNavigation has run. Stopping it drops a tree change that is still waiting,
  // which would otherwise list a folder after the program has moved the tree elsewhere.
  if (!connect && FTreeChangeDelay)
    FTreeChangeDelay->stop();
}

// ---- TCommandHost

void TMainForm::ActivateImageMasterPage(bool)
{
  FPageControl->setCurrentIndex(0);
}

void TMainForm::ActivateMusicMasterPage()
{
  FPageControl->setCurrentIndex(1);
}

int TMainForm::ActiveMasterPage() const
{
  return FPageControl->currentIndex();
}

void TMainForm::ActivateImagePage()
{
  FPageControlImg->setCurrentIndex(2);
}

void TMainForm::FocusFirstControl()
{
  // A widget on a tab that is not in front counts as not visible, so the order grid, list, tree,
  // image view picks the first control the user can see. Focus stays where it is when none
  // qualifies.
  for (QWidget* control : {static_cast<QWidget*>(FThumbNails), static_cast<QWidget*>(FLvFiles),
                           static_cast<QWidget*>(FTvShellTree), static_cast<QWidget*>(FBMPScroller)}) {
    if (control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus) {
      control->setFocus();
      return;
    }
  }
}

void TMainForm::Repaint()
{
  // What changed is painted now, before the work that follows. The rest of
  // the window is on the screen already: painting all of it again costs as
  // much as its first paint and shows nothing new.
  QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

void TMainForm::Maximize()
{
  showMaximized();
}

void TMainForm::RestoreAndBringToFront()
{
  // showNormal would also take a maximized window back to its smaller size, so it is kept for a
  // minimized one.
  if (isMinimized())
    showNormal();
  raise();
  activateWindow();
}

QString TMainForm::ShellTreePath() const
{
  const QModelIndex index = FTvShellTree->currentIndex();
  return index.isValid() ? FShellModel->filePath(index) : QString();
}

void TMainForm::PrepareTreeAfterStart()
{
  const TChangeEventsGuard quiet([this](bool c) { ConnectChangeEvents(c); });
  if (FState.FPath.isEmpty())
    FTvShellTree->clearSelection();
  FTvShellTree->setEnabled(true);
}

QString TMainForm::RecentImageFile() const
{
  return FMRUList->MRUFile();
}

bool TMainForm::RecentImageFileValid() const
{
  return FMRUList->MRUFileValid();
}

QString TMainForm::RecentMusicFolder() const
{
  return FMRUFoldersMP3->MRUFolder();
}

bool TMainForm::RecentMusicFolderValid() const
{
  return FMRUFoldersMP3->MRUFolderValid();
}

void TMainForm::ShowViewMessage(const QString& message)
{
  FBMPScroller->SetUserMessage(message);
}

void TMainForm::SetViewScale(float scale)
{
  FBMPScroller->SetScale(scale);
}

void TMainForm::RestartBringToFrontTimer()
{
  FMasterTimer->StartSubTimer(stToFront);
}

bool TMainForm::ModalDialogOpen() const
{
  return QApplication::activeModalWidget() != nullptr;
}

bool TMainForm::OtherInstanceRunning() const
{
  return FRunChecker.IsAlreadyRunning();
}

void TMainForm::ProcessMessages()
{
  // Takes the user's input too, unlike ShowStatusText and ClearGrid. A caller must be ready for a
  // command or a close arriving inside this call.
  QCoreApplication::processEvents();
}

void TMainForm::PostQuit()
{
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TMainForm::PostDelayedStart()
{
  // Runs once the present call has returned to the event loop. Qt drops the call if the window is
  // destroyed before that.
  QMetaObject::invokeMethod(this, &TMainForm::WMDelayedStart, Qt::QueuedConnection);
}

// ---- TFolderNavHost

void TMainForm::ShowTreeFolder(const QString& AFolder)
{
  // A trailing slash is cut off, so /home/a/ becomes /home/a, while the root "/" has length 1 and
  // stays whole.
  const QModelIndex index = FShellModel->index(AFolder.size() > 1 && AFolder.endsWith(u'/')
                                                   ? AFolder.chopped(1)
                                                   : AFolder);
  if (!index.isValid())
    return;
  // Without the guard, setCurrentIndex would start the delay timer and the folder would be listed
  // again as if the user had picked it.
  const TChangeEventsGuard quiet([this](bool c) { ConnectChangeEvents(c); });
  FTvShellTree->setCurrentIndex(index);
  // Read before expand, which can start the fetch. While the folder is still unread, the
  // directoryLoaded handler goes on bringing it into view; a folder already listed needs no such
  // wait.
  FTreeScrollPending = FShellModel->canFetchMore(index);
  FTvShellTree->expand(index);
  FTvShellTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TMainForm::RefreshShellTree()
{
  // Every folder the tree shows open is read again; a current folder that
  // is gone gives its place to its parent.
  FShellModel->Reread(FShellModel->ExpandedFolders(*FTvShellTree));
  // When /a/b is gone, the tree moves to /a. No guard is set here, so unless a caller holds one
  // the move counts as a change of folder and ShellTreeChange follows after the delay.
  const QString path = ShellTreePath();
  if (!path.isEmpty() && !QFileInfo(path).isDir())
    FTvShellTree->setCurrentIndex(FShellModel->index(QFileInfo(path).absolutePath()));
}

void TMainForm::RereadTreeFolder(const QString& AFolder)
{
  FShellModel->Reread({AFolder.size() > 1 && AFolder.endsWith(u'/') ? AFolder.chopped(1) : AFolder});
}

void TMainForm::WatchFolder(const QString& AFolder)
{
  FFolderWatch->Watch(AFolder);
}

void TMainForm::ShowStatusText(const QString& AText)
{
  if (AText.isEmpty()) {
    ClearStatusMessage();
    return;
  }
  StatusBarImg->showMessage(AText);
  // The listing runs on the main thread: paint and timers go on, input
  // waits, so nothing the user does meets a half-filled list.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainForm::SetBusy(bool ABusy)
{
  // Qt stacks override cursors, so calls with true pile up. A single call with false clears the
  // whole stack, whoever put the cursors there.
  if (ABusy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    while (QApplication::overrideCursor())
      QApplication::restoreOverrideCursor();
  FBusyLampShown = !ABusy;
  ShowStatusPanels();
}

void TMainForm::ShowRecurseBox(bool AChecked)
{
  const QSignalBlocker quiet(FChkSubdirs);
  FChkSubdirs->setChecked(AChecked);
}

void TMainForm::UncheckRecurseBox()
{
  FChkSubdirs->setChecked(false);
  FNavigator->FilterChange(FCobFileFilter->currentIndex(), false);
}

void TMainForm::FillGrid(const TBmpFileList& AList, bool ANewFolder, bool ARebuild)
{
  if (ANewFolder) {
    FThumbNails->ThreadCreateThumbNailsList(
        AList, ARebuild, [this](TJPGBuffer*, int percent, const QString& folder, bool& cancel) {
          // The call stands to the left of the || so that progress is shown even when cancel is
          // already set, and the right side keeps an earlier cancel from being lost.
          cancel = ThumbCacheProgress(TThumbCacheWork::Load, percent, folder) || cancel;
        });
    FreeThumbWait();
  } else {
    FThumbNails->ThreadUpdateThumbNailsList(AList, ARebuild);
  }
  FThumbNails->viewport()->update();
}

void TMainForm::PrefetchThumbnails(const QString& AFolder)
{
  FThumbNails->PrefetchThumbnails(AFolder);
}

void TMainForm::UpdateGridSortOrder(const TBmpFileList& AList)
{
  FThumbNails->UpdateSortOrderFrom(AList);
}

void TMainForm::ClearGrid()
{
  FThumbNails->Clear([this](TJPGBuffer*, int percent, const QString& folder, bool& cancel) {
    cancel = ThumbCacheProgress(TThumbCacheWork::Save, percent, folder) || cancel;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  FreeThumbWait();
  ClearStatusMessage();
}

bool TMainForm::ThumbCacheProgress(TThumbCacheWork AWork, int APercent, const QString& AFolder)
{
  // The wait window comes with the first report and stays until FreeThumbWait. Its heading is
  // chosen by the work of that first report, which is why loading and saving each end with
  // FreeThumbWait.
  if (!FfmWaitThumbs) {
    FfmWaitThumbs = new TfmWait(this);
    KeepThroughSessionEnd(*FfmWaitThumbs);
    FfmWaitThumbs->Show(QApplication::applicationDisplayName(),
                        AWork == TThumbCacheWork::Load ? slngLoadingThumbs : slngSavingThumbs);
    FThumbTimeLeft.Reset();
  }
  const int percent = std::clamp(APercent, 0, 100);
  FfmWaitThumbs->ProgressStatus(percent, AFolder, FThumbTimeLeft.EstimateTimeLeft(float(percent)));
  StatusBarImg->showMessage(ThumbCacheProgressText(AWork, APercent));
  return FfmWaitThumbs->Cancelled();
}

void TMainForm::FreeThumbWait()
{
  // Work that ended without a single report has made no wait window, so there is nothing to close.
  if (!FfmWaitThumbs)
    return;
  FfmWaitThumbs->Close();
  FfmWaitThumbs->Release();
  FfmWaitThumbs = nullptr;
}

void TMainForm::SetListCount(int ACount)
{
  // The selection refers to rows of the old listing, so it goes before the count changes. It is
  // cleared with signals blocked, or the mirror would take the change for the user's own.
  const QSignalBlocker quiet(FLvFiles->selectionModel());
  FLvFiles->selectionModel()->clear();
  FFilesModel->SetItemCount(ACount);
}

void TMainForm::LoadImage(const QString& AFileName, int APage)
{
  FImageActions->SetDialogFileName(AFileName);
  FLoadQueue->LoadImage(AFileName, APage);
}

void TMainForm::PostDelayedLoad(int APage)
{
  FLoadQueue->PostDelayedLoad(APage);
}

bool TMainForm::ViewHasBitmap() const
{
  return FBMPScroller->BitmapValid();
}

void TMainForm::ClearView()
{
  // Bitmap and loaded name are cleared together, because ShowsImage judges by both.
  FBMPScroller->SetBitmapRes(TBitmapRes());
  FState.FFileNameLoaded.clear();
}

void TMainForm::PlayFolderSound()
{
  ::PlayFolderSound(FState.FPath, FState.FShowSoundErrors, *this);
}

void TMainForm::Beep()
{
  QApplication::beep();
}

// ---- TImageLoadHost

std::unique_ptr<TImageLoaderJob> TMainForm::CreateLoader(const QString& AFileName, int APage)
{
  auto loader = std::make_unique<TThreadImageLoaderJob>(
      AFileName, APage, [this](TImageLoaderJob* job) {
        // The end handler runs inside the loader's own finished signal; the
        // queue frees the loader, so it hears of the end one turn later.
        // A queue that is gone by then drops the call with it.
        if (FLoadQueue)
          QMetaObject::invokeMethod(
              FLoadQueue, [queue = FLoadQueue, job] { queue->ImageLoaderTerminate(job); },
              Qt::QueuedConnection);
      });
  loader->Loader().SetOnProgress([this](TThImageLoader*, int percent, const QString& fileName) {
    ImageLoaderProgress(percent, fileName);
  });
  return loader;
}

void TMainForm::ShowLoading(const QString& AFileName)
{
  StatusBarImg->showMessage(SubstText(slngLoadingImage, AFileName));
}

void TMainForm::EndLoading()
{
  FreeImageProgress();
  ClearStatusMessage();
}

void TMainForm::ShowBitmap(TImageLoaderJob& AJob, bool ATransform, int ARotation, int AFlip)
{
  // The loaders made here are always TThreadImageLoaderJob.
  auto& job = static_cast<TThreadImageLoaderJob&>(AJob);
  // Null when the job brought no picture; the view then keeps what it shows.
  const TBitmapRes* bitmap = job.Loader().Bitmap();
  if (!bitmap)
    return;
  // The EXIF lines go with the bitmap, for the EXIF window.
  FBMPScroller->SetBitmap(bitmap->Bitmap(), &job.Loader().Exifs());
  if (!ATransform)
    return;
  // Another page of the same file keeps the turn and the mirroring the
  // user gave the first one.
  for (int i = 0; i < ARotation; ++i)
    FBMPScroller->RotateRight();
  // Bit 0 mirrors horizontally and bit 1 vertically, so 3 does both. The turns come before the
  // mirroring and must stay there: a right turn followed by a horizontal flip gives another
  // picture than the flip followed by the turn.
  if (AFlip & 1)
    FBMPScroller->FlipHorizontal();
  if (AFlip & 2)
    FBMPScroller->FlipVertical();
}

bool TMainForm::ShowsImage() const
{
  return FBMPScroller->BitmapValid() &&
         GetSoundFileType(FState.FFileNameLoaded) == tfbImage;
}

void TMainForm::AddRecentImage(const QString& AFileName)
{
  FMRUList->SetMRUFile(AFileName);
}

void TMainForm::LoadEnded()
{
  UpdatePageButton();
  UpdateItems();
}

void TMainForm::SyncListSelection()
{
  FMirror->SyncListSelection();
}

// ---- TMasterTimerHost

bool TMainForm::IsBusy() const
{
  return FState.FSorting || FThumbNails->ThreadsRunning();
}

void TMainForm::SetBusyLamp(bool AOn)
{
  FBusyLed->SetLedOn(AOn);
}

void TMainForm::RetryClose()
{
  // Passes through closeEvent, and so through FormCloseQuery, again; it may be refused once more.
  close();
}

bool TMainForm::IsApplicationActive() const
{
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void TMainForm::RelistFolder()
{
  FNavigator->RefreshFolder(QString(), QString());
}

// ---- TFolderSoundHost

bool TMainForm::ShowCheckMessage(const QString& ACaption, const QString& AText,
                                 const QString& ACheckText)
{
  QMessageBox box(QMessageBox::Information, ACaption, AText, QMessageBox::Ok, this);
  auto* check = new QCheckBox(ACheckText, &box);
  box.setCheckBox(check);
  box.exec();
  // The box owns the tick box, so the state is read before the box goes out of scope. The tick
  // counts however the message was closed.
  return check->isChecked();
}

// ---- drag and drop

void TMainForm::BuildDragDrop()
{
  GetGraphicExtensions(FGraphicExtensions);
  // The views' own drag and drop stays off: the filter below decides what
  // a drop does and moves the files through the shell's operations.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(FTvShellTree),
                                  static_cast<QAbstractItemView*>(FLvFiles)}) {
    view->setDragEnabled(false);
    view->setDragDropMode(QAbstractItemView::NoDragDrop);
  }
  // Qt delivers mouse and drag events of a scroll area to its viewport, so the filter and the
  // permission for drops belong there and not on the view itself.
  for (QWidget* target : {FTvShellTree->viewport(), FLvFiles->viewport(), FThumbNails->viewport()}) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
  }
  for (QAbstractScrollArea* files : {static_cast<QAbstractScrollArea*>(FLvFiles),
                                     static_cast<QAbstractScrollArea*>(FThumbNails)}) {
    files->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the reported position is relative to the viewport, which is why
    // ExplorerContextPopup maps it from there.
    connect(files, &QWidget::customContextMenuRequested, this,
            [this, files](const QPoint& pos) { ExplorerContextPopup(files, pos); });
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
  if (FTvShellTree && watched == FTvShellTree->viewport())
    return DropTargetEvent(TDropOver::Tree, event) || QMainWindow::eventFilter(watched, event);
  const bool list = FLvFiles && watched == FLvFiles->viewport();
  if (list || (FThumbNails && watched == FThumbNails->viewport())) {
    if (list) {
      if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A left press only arms the drag. The event itself goes on to the table, which selects
        // the row as usual, and a press with another button disarms.
        FDragArmed = mouse->button() == Qt::LeftButton;
        FDragStartPos = mouse->position().toPoint();
      } else if (event->type() == QEvent::MouseButtonDblClick ||
                 event->type() == QEvent::MouseButtonRelease) {
        FDragArmed = false;
      } else if (event->type() == QEvent::MouseMove && FDragArmed &&
                 (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) &&
                 FilesMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        // The move that led to a drag is swallowed; the table would otherwise use it to extend its
        // selection.
        return true;
      }
    }
    return DropTargetEvent(TDropOver::Files, event) || QMainWindow::eventFilter(watched, event);
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::FilesMouseMove(const QPoint& APos)
{
  // The distance is the sum of both axes: from (10, 10) to (14, 17) it is 4 + 7 = 11, which starts
  // a drag when the threshold is 10.
  if ((APos - FDragStartPos).manhattanLength() < QApplication::startDragDistance())
    return false;
  // Disarmed even if one of the tests below refuses the drag, so a refused drag is not tried again
  // until the next press.
  FDragArmed = false;
  // Nothing while a file is on its way into the view or the folder is
  // being listed: the selection may be about to change under the drag.
  if (FLoadQueue->QueuedCount() > 0 || (FBMPScroller && FBMPScroller->Processing()) ||
      FState.FSorting)
    return false;
  if (FListView->SelectedCount() == 0)
    return false;
  // Brings the table's selection into the entries' Selected flags, which the loop below reads.
  FMirror->MarkSelectedEntries();
  QList<QUrl> urls;
  for (int i = 0; i < FState.FFileList.Count(); ++i)
    if (FState.FFileList.Items(i)->Selected)
      urls.append(QUrl::fromLocalFile(FState.FFileList.Items(i)->FileName));
  if (urls.isEmpty())
    return false;
  // Neither object is deleted here: the drag takes over the data, and Qt deletes the drag after it
  // has ended. exec returns only when the user has dropped or given up.
  auto* data = new QMimeData;
  data->setUrls(urls);
  auto* drag = new QDrag(FLvFiles);
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  // The other side may have moved the files away.
  FState.FForceUpdateFiles = true;
  return true;
}

TDropRequest TMainForm::DropRequest(TDropOver AOver, const QDropEvent& AEvent) const
{
  TDropRequest r;
  if (AEvent.mimeData()->hasFormat(QStringLiteral("text/uri-list")))
    r.Urls = AEvent.mimeData()->urls();
  r.Over = AOver;
  if (AOver == TDropOver::Tree) {
    const QModelIndex node = FTvShellTree->indexAt(AEvent.position().toPoint());
    if (node.isValid())
      r.TreeFolder = FShellModel->filePath(node);
  }
  r.CurrentFolder = FState.FPath;
  // Only a drag of this program has a source object here.
  r.FromThisProgram = AEvent.source() != nullptr;
  r.ShiftDown = AEvent.modifiers().testFlag(Qt::ShiftModifier);
  r.CtrlDown = AEvent.modifiers().testFlag(Qt::ControlModifier);
  r.CopyAllowed = AEvent.possibleActions().testFlag(Qt::CopyAction);
  r.MoveAllowed = AEvent.possibleActions().testFlag(Qt::MoveAction);
  r.GraphicExtensions = FGraphicExtensions;
  r.IsFolder = [](const QString& path) { return QFileInfo(path).isDir(); };
  return r;
}

bool TMainForm::DropTargetEvent(TDropOver AOver, QEvent* AEvent)
{
  switch (AEvent->type()) {
    case QEvent::DragEnter: {
      auto* e = static_cast<QDragEnterEvent*>(AEvent);
      const TDropRequest r = DropRequest(AOver, *e);
      const QStringList files = LocalDropFiles(r.Urls);
      // The files are examined once, as the drag enters, and DragMove goes by this flag. An entry
      // without local files is refused as well.
      FState.FRejectImgDrop = files.isEmpty() || !AcceptDropItems(files, r.GraphicExtensions, r.IsFolder);
      if (FState.FRejectImgDrop)
        e->ignore();
      else
        e->acceptProposedAction();
      return true;
    }
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(AEvent);
      const TDropDecision d = FState.FRejectImgDrop ? TDropDecision{} : DecideDrop(DropRequest(AOver, *e));
      // Persistent, because the model may go on listing folders during the drag, and a plain index
      // could then name another row.
      FDropNode = AOver == TDropOver::Tree && !FState.FRejectImgDrop
                      ? QPersistentModelIndex(FTvShellTree->indexAt(e->position().toPoint()))
                      : QPersistentModelIndex();
      // The timer that opens a folder runs only over a closed node that would take the drop. Empty
      // space, an open node or a refused drop stops it.
      if (d.Effect == TDropEffect::None || !FDropNode.isValid() || FTvShellTree->isExpanded(FDropNode))
        FMasterTimer->StopSubTimer(stExpandDrop);
      else
        FMasterTimer->StartSubTimer(stExpandDrop);
      FLastDropNode = FDropNode;
      if (d.Effect == TDropEffect::None) {
        e->ignore();
      } else {
        e->setDropAction(d.Effect == TDropEffect::Move ? Qt::MoveAction : Qt::CopyAction);
        e->accept();
      }
      return true;
    }
    case QEvent::DragLeave:
      DropTargetLeave();
      return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(AEvent);
      // Decided afresh, since Shift or Ctrl may have changed after the last move. The decision
      // holds the files and the target folder, so it can be carried into the queued call after the
      // event is gone.
      const TDropDecision d = DecideDrop(DropRequest(AOver, *e));
      // Qt sends no DragLeave after a drop, so the waiting expansion is ended by hand.
      DropTargetLeave();
      if (d.Effect == TDropEffect::None) {
        e->ignore();
        return true;
      }
      e->setDropAction(d.Effect == TDropEffect::Move ? Qt::MoveAction : Qt::CopyAction);
      e->accept();
      // The files are moved once the drag has ended: the operation asks
      // questions and shows progress, which must not run inside the
      // source's drag loop.
      QMetaObject::invokeMethod(this, [this, d] { DropTargetDrop(d); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return false;
  }
}

void TMainForm::DropTargetDrop(const TDropDecision& ADecision)
{
  // This call was queued by the drop, and a close may have begun in the meantime.
  if (FState.FClosing)
    return;
  {
    // Marks the file operation for as long as this block lasts and then restores the former value.
    // The block ends before the tree and the list are refreshed below, so they run with the mark
    // taken back.
    const QScopedValueRollback<bool> running(FState.FFileOperation, true);
    if (ADecision.Effect == TDropEffect::Copy) {
      ShellCopyFilesToFolder(this, ADecision.Files, ADecision.TargetFolder);
      FCopyTarget->SetMRUFolder(ADecision.TargetFolder);
    } else {
      ShellMoveFilesToFolder(this, ADecision.Files, ADecision.TargetFolder);
    }
  }
  RestoreAndBringToFront();
  if (ADecision.HasFolder)
    RefreshShellTree();
  FilesChanged();
}

void TMainForm::DropTargetLeave()
{
  FDropNode = QPersistentModelIndex();
  FMasterTimer->StopSubTimer(stExpandDrop);
}

bool TMainForm::DropNodeUnchanged() const
{
  return FDropNode.isValid() && FDropNode == FLastDropNode;
}

void TMainForm::ExpandDropNode()
{
  // The persistent index turns invalid when its folder leaves the model during the wait.
  if (FLastDropNode.isValid())
    FTvShellTree->expand(FLastDropNode);
}

// ---- the files' context menu

void TMainForm::ExplorerContextPopup(QWidget* AControl, const QPoint& APos)
{
  // Without the desktop's menu the program's own pop-up opens.
  const auto ownPopup = [&] {
    LvPopupMenuPopup();
    LvPopupMenu->popup(static_cast<QAbstractScrollArea*>(AControl)->viewport()->mapToGlobal(APos));
  };
  if (!FState.FPreferences.UseCtxExplorer || FState.FFileName.isEmpty())
    return ownPopup();
  FMirror->MarkSelectedEntries();
  // The menu is made from this list and the chosen command runs on the same one, so files that no
  // longer exist are left out of both.
  const QStringList files = TExplorerPopup::ExistingFiles(FMirror->GetSelectedFiles());
  const std::vector<TExplorerMenuItem> items = TExplorerPopup::MenuItems(files);
  if (items.empty())
    return ownPopup();
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("ExplorerContextMenu"));
  FillExplorerMenu(&menu, items);
  const QPoint global = static_cast<QAbstractScrollArea*>(AControl)->viewport()->mapToGlobal(APos);
  QAction* chosen = nullptr;
  {
    // The mark covers the time the menu is open and is taken back before the chosen command runs.
    const QScopedValueRollback<bool> running(FState.FFileOperation, true);
    chosen = menu.exec(global);
  }
  if (chosen) {
    // The action's data holds the item's position in items, so that vector must stay unchanged
    // between filling the menu and this line. A menu dismissed without a choice returns null and
    // never gets here.
    const TExplorerMenuItem& item = items[std::size_t(chosen->data().toInt())];
    TExplorerPopup popup(*this);
    popup.ExecuteCommand(item.Verb, files, item.Application);
  }
}

bool TMainForm::DeleteToTrash(const QStringList& AFiles)
{
  const QScopedValueRollback<bool> running(FState.FFileOperation, true);
  return ShellDeleteToRecycleBin(this, AFiles, true);
}

void TMainForm::CopyPaths(const QStringList& AFiles, bool ACut)
{
  // The clipboard takes ownership of the data, so release gives it up here; otherwise it would be
  // deleted twice.
  QGuiApplication::clipboard()->setMimeData(FilesClipboardData(AFiles, ACut).release());
}
