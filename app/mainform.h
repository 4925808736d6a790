#pragma once
// The main window: it owns the widgets and routes their events; its state is
// TMainState, what the commands do lives in TMainCommands, the preferences in
// TPreferencesStore and the end in TMainShutdown.
#include "app/logic/commands.h"
#include "app/logic/drop_rules.h"
#include "app/logic/file_actions.h"
#include "app/logic/explorer_popup.h"
#include "app/logic/file_list_model.h"
#include "app/logic/folder_navigator.h"
#include "app/logic/folder_sound.h"
#include "app/logic/folder_watch.h"
#include "app/logic/full_screen.h"
#include "app/logic/image_actions.h"
#include "app/logic/image_load_queue.h"
#include "app/logic/master_timer.h"
#include "app/logic/mainstate.h"
#include "app/logic/preferences.h"
#include "app/logic/shell_tree_view_ex.h"
#include "app/logic/shutdown.h"
#include "app/logic/slide_show_control.h"
#include "app/logic/status_texts.h"
#include "core/text/time_left.h"
#include "platform/run_checker.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableView;
class QDropEvent;
class QTimer;
class QToolBar;
class QActionGroup;
class TfmWait;
class TfmFullScreen;
class TScreenSaverInhibitor;
class THintFilter;
class TMRUFolders;
class TMainFormMusic;
class TMusicPage;
class TPnMP3Explorer;
class TPnPlayerMP3;
class TMRUList;
class TBitmapScroller;
class TBitmapRes;
class TSaneScanner;
class TThumbGrid;
class TFileListKeySearch;
class TLvFilesView;
class TThumbsView;
class TMainActionsHost;
// The actions' host is the window's own (app/mainform_actions.cpp).
struct TMainActionsDeleter {
  void operator()(TMainActionsHost* AHost) const;
};
class TLed;
class TMainActions;
class TMainLayout;
class TToolBar;
struct TActionRow;
class TPrintActions;
class TMainFormPrintHost;
// The printing's host is the window's own (app/mainform_print_tools.cpp).
struct TPrintHostDeleter {
  void operator()(TMainFormPrintHost* AHost) const;
};
struct TActionSnapshot;

class TMainForm : public QMainWindow,
                  private TCommandHost,
                  private TFolderNavHost,
                  private TSelectionHost,
                  private TImageLoadHost,
                  private TMasterTimerHost,
                  private TFolderChangeHost,
                  private TFolderSoundHost,
                  private TExplorerPopupHost,
                  private TFullScreenHost,
                  private TSlideShowHost {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* owner = nullptr);
  ~TMainForm() override;

  [[nodiscard]] TMainState& State() { return FState; }
  [[nodiscard]] TMainCommands& Commands() { return FCommands; }
  [[nodiscard]] TMainShutdown& Shutdown() { return FShutdown; }

  // Runs on every activation; the first one completes the start-up.
  void FormActivate();
  // WM_USER+2: the switches that need a finished window.
  void WMDelayedStart();
  void UpdateItems() override;
  void RefreshFolder(const QString& folder, const QString& fileName) override;
  bool MRULoadImage(const QString& AFileName) { return FCommands.MRULoadImage(AFileName); }
  bool MRUFolder(const QString& AFolder) { return FCommands.MRUFolder(AFolder); }
  bool MRUFolderImg(const QString& AFolder);
  void MRUFolderMP3(const QString& folder) override;
  void SavePreferences();
  // The Preferences action: the dialog edits the record, and what it
  // confirmed is saved and applied.
  Q_INVOKABLE void ActFilePrefersExecute();
  // What the window changes when the dialog is confirmed.
  void ApplyPreferences();
  // The preferences dialog (TfmOptions::Execute unless replaced).
  std::function<bool(TPicrovaOptions&)> RunOptionsDialog;
  // The "Image" page becomes active where it shows.
  void ShowImageTab();

 public slots:
  // ---- the image and file actions (app/mainform_actions.cpp)
  void ActImgFlipHorzExecute();
  void ActImgFlipVertExecute();
  void ActImgRot180Execute();
  void ActImgRotLeftExecute();
  void ActImgRotRightExecute();
  void ActImgRotAutoExecute();
  void ActFileOpenExecute();
  void ActFileSaveAsExecute();
  void ActEditCopyExecute();
  void ActEditPasteExecute();
  void ActImgResampleExecute();
  void ActImgDownSizeExecute();
  void ActImgExifInfoExecute();
  void ActFileDeleteClick();
  void ActFileDeleteNoRecycleExecute();
  void ActFileRenameExecute();
  void ActFileCopyClick();
  void ActFileMoveClick();
  void ActFileNewFolderExecute();
  void ActWPCenterExecute();
  void ActWPTileExecute();
  void ActWPStretchExecute();
  void ActWPClearExecute();
  void ActEditEditExecute();
  // ---- the wizards (app/mainform_actions.cpp)
  void ActImgAutoDateExifExecute();

 public:
  // ---- the actions (mainform_actions_ui.cpp) and layouts (mainform_layout.cpp)
  [[nodiscard]] TMainActions& Actions() const { return *FMainActions; }
  void SetFlipThumbs(bool AFlipped);
  void PageControlChange();
  // Re-applies what the language unit does not reach, then UpdateItems.
  void TranslateTexts();

 public Q_SLOTS:
  void ActFileBrowseExecute() { BrowseAction(); }
  void ActFileUpdateExecute();
  void ActFileUpdateThumbsExecute();
  void ActFileNextExecute();
  void ActFilePrevExecute();
  void ActFileCloseExecute();
  void ActFileExitExecute();
  void ActEditSelectAllExecute();
  void ActSortByClick();
  void ActSlideShowExecute();
  void ActViewFullScreenExecute();
  void ActViewFullScreenImageExecute();
  void ActViewMinimizeExecute();
  void ActViewToolbarExecute();
  void ActViewToolTipsExecute();
  void ActFlipThumbsExecute();
  void ActScaleExecute();
  void ActScaleZoomInExecute();
  void ActScaleZoomOutExecute();
  void ActViewPgNextExecute();
  void ActViewPgPrevExecute();
  void ScrollerZoomIn();
  void ScrollerZoomOut();
  void ScrollerScaleChanged();
  void PopPageSelectPopup();
  void MitPageSelectClick(int APage);
  void UpdatePageButton();
  void LvPopupMenuPopup();

  // ---- printing (mainform_print_tools.cpp)
  void ActFilePrintImgNoPrevExecute();
  void ActFilePrintCardsExecute();
  void ActFilePrintThumbExecute();
  void ActFilePrintImageExecute();
  // ---- the tools (mainform_tool_actions.cpp)
  void ActHelpOverviewExecute();
  void ActHelpAboutExecute();
  void ActHelpSoundExecute();
  void ActToolsDuplicatesExecute();
  void ActHelpUpdateExecute();
  void ActHelpContactExecute();
  void ActFileClearMRUExecute();
  void ActHelpSetupExecute();
  void ActFileSendtoExecute();
  void ActScreenshotExecute();
  void CaptureScreen();
  // Until the hidden window is off the screen, then the delay, with the
  // event loop running.
  void WaitHiddenAndDelay(int ADelayMs);
  void ActTwainSourceExecute();
  void ActTwainAcquireExecute();
  void TwainAcquire(const TBitmapRes& ABitmap);
  void TwainAcquireCancel() {}

  // ---- the music side (mainform_music.cpp)
  void MP3ExplorerChange();
  void MP3ExplorerBrowseProgress(QObject* sender, int progress, const QString& text, bool& abort);
  void MP3ExplorerBrowseCompleted();
  void MP3ExplorerCopyPlayListFiles(QObject* sender, const QStringList& files);
  void MP3ExplorerAfterTranslate();
  void ActMP3FindExecute();
  // The three export actions and the tool button; the parent item does
  // nothing.
  void ActFileMP3ExcelExecute(QObject* sender);
  void ActFileMP3ExcelExportExecute();
  void ActFileMP3ExcelAllExecute();
  void ActFileMP3ExcelListExecute();
  void ActFileMP3ExcelPlayListExecute();
  void ActFileSyncMP3Execute();
  void ActFileSyncBMPExecute();
 public:
  // The music explorer, made now if its page has not been shown yet.
  [[nodiscard]] TPnMP3Explorer* MP3Explorer() const;
  [[nodiscard]] TPnPlayerMP3* PnPlayerMP3() const { return FPnPlayerMP3; }
  [[nodiscard]] TMainFormMusic& Music() { return *FMusic; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Drags in over the tree, the list and the grid, and the drag out of
  // the list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMasterPages();
  void BuildImagePages();
  void BuildFilesPanel();
  void BuildImageView();
  void BuildStatusBars();
  void BuildMenus();
  // The image and file actions with their hosts and tool windows, and
  // their interim menu items.
  void BuildActions();
  friend class TMainActionsHost;
  // The music page's widgets, their events and the music scan as a worker.
  void BuildMusic();
  // The window's handlers on the explorer, once it is made.
  void WireMP3Explorer(TPnMP3Explorer& AExplorer);
  // The music actions of the table, for their enabling and captions.
  void BuildMusicActions();
  // The sort action of the key gets the check mark; none for another key.
  void CheckSortAction(TSortBy AKey);
  void LoadPreferences();
  void CMFocusChanged();
  void BuildNavigation();
  // The close rule over the window's state and workers; the first call
  // also tells every worker to stop and clears the grid, writing its
  // caches.
  bool FormCloseQuery();
  // Which names of the folder the filter lists.
  [[nodiscard]] TPreferencesWrite WindowSettings() const;
  void ConnectChangeEvents(bool connect);
  void ApplyHiddenFolders(bool show);
  void ApplyThumbnailBuffer();

  // ---- TCommandHost
  void ActivateImageMasterPage(bool runPageChange) override;
  void ActivateMusicMasterPage() override;
  [[nodiscard]] int ActiveMasterPage() const override;
  void ActivateImagePage() override;
  [[nodiscard]] int GetDisplayMode() const override;
  void SetDisplayMode(int mode) override;
  void HideMasterTabs(int pageIndex) override;
  [[nodiscard]] bool ImageFullScreen() const override;
  void EnterFullScreen() override;
  void FocusFirstControl() override;
  void Repaint() override;
  void Maximize() override;
  void RestoreAndBringToFront() override;
  [[nodiscard]] QString ShellTreePath() const override;
  void PrepareTreeAfterStart() override;
  [[nodiscard]] QString RecentImageFile() const override;
  [[nodiscard]] bool RecentImageFileValid() const override;
  [[nodiscard]] QString RecentMusicFolder() const override;
  [[nodiscard]] bool RecentMusicFolderValid() const override;
  void BindShellChange() override {}
  // The image page's Browse (mainform_tools.cpp).
  void BrowseAction() override;
  [[nodiscard]] bool HasImageView() const override { return FBMPScroller != nullptr; }
  void SetViewScale(float scale) override;
  void ShowViewMessage(const QString& message) override;
  void StopSlideShow() override;
  // ---- TFolderNavHost
  void ShowTreeFolder(const QString& AFolder) override;
  [[nodiscard]] QString TreePath() const override { return ShellTreePath(); }
  void RefreshShellTree() override;
  void RereadTreeFolder(const QString& AFolder) override;
  void WatchFolder(const QString& AFolder) override;
  void ShowStatusText(const QString& AText) override;
  void ShowListingNote(const QString& ANote) override;
  // The status bar back to its panels, or to the listing note while it lasts.
  void ClearStatusMessage();
  // The lamp and the panels, where no message covers them.
  void ShowStatusPanels();
  void SetBusy(bool ABusy) override;
  void ShowRecurseBox(bool AChecked) override;
  void UncheckRecurseBox() override;
  void FillGrid(const TBmpFileList& AList, bool ANewFolder, bool ARebuild) override;
  void PrefetchThumbnails(const QString& AFolder) override;
  void UpdateGridSortOrder(const TBmpFileList& AList) override;
  void ClearGrid() override;
  // ThumbLoadProgress and ThumbSaveProgress: true when the user cancelled.
  bool ThumbCacheProgress(TThumbCacheWork AWork, int APercent, const QString& AFolder);
  void FreeThumbWait();
  void SetListCount(int ACount) override;
  void LoadImage(const QString& AFileName, int APage) override;
  void PostDelayedLoad(int APage) override;
  [[nodiscard]] bool ViewHasBitmap() const override;
  void ClearView() override;
  void ShowLoadError(const QString& AText) override;
  void PlayFolderSound() override;
  void ResetSoundPlayers() override;
  [[nodiscard]] bool FullScreenImageOpen() const override { return ImageFullScreen(); }
  void LeaveFullScreen() override;
  void Beep() override;
  // ---- TImageLoadHost
  std::unique_ptr<TImageLoaderJob> CreateLoader(const QString& AFileName, int APage) override;
  void ShowLoading(const QString& AFileName) override;
  void EndLoading() override;
  void ShowBitmap(TImageLoaderJob& AJob, bool ATransform, int ARotation, int AFlip) override;
  [[nodiscard]] bool ShowsImage() const override;
  void AddRecentImage(const QString& AFileName) override;
  void LoadEnded() override;
  void SyncListSelection() override;
  void StartSuspendedSlideShow() override;
  void SetDefaultCursor() override;
  // ---- TMasterTimerHost
  [[nodiscard]] bool IsBusy() const override;
  void SetBusyLamp(bool AOn) override;
  void RetryClose() override;
  [[nodiscard]] bool IsClosing() const override { return FState.FClosing; }
  void BringToFront() override { RestoreAndBringToFront(); }
  [[nodiscard]] bool DropNodeUnchanged() const override;
  void ExpandDropNode() override;
  [[nodiscard]] bool IsApplicationActive() const override;
  [[nodiscard]] bool ForceUpdateFiles() const override { return FState.FForceUpdateFiles; }
  [[nodiscard]] bool FileOperationRunning() const override { return FState.FFileOperation; }
  void RelistFolder() override;
  // ---- TFolderSoundHost
  bool ShowCheckMessage(const QString& ACaption, const QString& AText,
                        const QString& ACheckText) override;
  void PlaySoundFile(const QString& AFileName, bool AByFolder) override;
  void StartSlideShow() override;
  void PasteAction() override;
  void LoadPlayListAndPlay(const QString& AFileName) override;
  void RestartBringToFrontTimer() override;
  void CloseMainWindow() override { close(); }
  [[nodiscard]] bool ModalDialogOpen() const override;
  [[nodiscard]] bool OtherInstanceRunning() const override;
  void ProcessMessages() override;
  void PostQuit() override;
  void PostDelayedStart() override;

  // ---- drag and drop, the files' context menu
  void BuildDragDrop();
  [[nodiscard]] TDropRequest DropRequest(TDropOver AOver, const QDropEvent& AEvent) const;
  bool DropTargetEvent(TDropOver AOver, QEvent* AEvent);
  void DropTargetDrop(const TDropDecision& ADecision);
  void DropTargetLeave();
  // The drag of the list's selected files; true when one was started.
  bool FilesMouseMove(const QPoint& APos);
  void ExplorerContextPopup(QWidget* AControl, const QPoint& APos);
  // ---- TExplorerPopupHost
  // The rename of the files (app/mainform_rename.cpp).
  bool RenameFile(const QStringList& AFiles) override;
  bool DeleteToTrash(const QStringList& AFiles) override;
  void CopyPaths(const QStringList& AFiles, bool ACut) override;
  void FilesChanged() override;

  // ---- full screen and the slide show (mainform_full_screen.cpp)
  void BuildFullScreen();
  void FilesKeyPress(QChar& AKey);
  void KeySearchIndexChange();
  void UpdateFullScreenItems();
  [[nodiscard]] bool SlideShowRunning() const;
  // On activation: the full-screen image window takes the focus.
  void FocusFullScreenForm();
  [[nodiscard]] TImageStatus CurrentImageStatus() const;
  bool BitmapScrollerImageInfo(QString& AText, bool& ARotated);
  // The image view shows: on the image page, in a layout that shows it or
  // in the full-screen window.
  [[nodiscard]] bool ImageViewShown() const;
  // ---- TFullScreenHost
  [[nodiscard]] bool WindowBorderless() const override;
  [[nodiscard]] bool WindowMaximized() const override;
  void SaveWindowPosition() override;
  void LoadWindowPosition() override;
  void ShowWindowFullScreen() override;
  void ShowWindowNormal() override;
  void MinimizeApplication() override;
  void BringMainWindowToFront() override;
  void SetRedrawLock(bool ALocked) override;
  void SetChangeEventsConnected(bool AConnected) override { ConnectChangeEvents(AConnected); }
  void RememberActiveControl() override;
  bool FocusRememberedControl() override;
  bool FocusGrid() override;
  bool FocusFileList() override;
  bool FocusView() override;
  [[nodiscard]] bool TreeVisible() const override;
  void RestoreTreePath(const QString& APath) override;
  void ShowCurrentItem() override;
  void PostKeyToFiles(int AKey, Qt::KeyboardModifiers AShift) override;
  [[nodiscard]] bool MusicScanRunning() const override;
  [[nodiscard]] bool FullScreenFormExists() const override;
  void CreateFullScreenWindow() override;
  void ShowFullScreenWindow() override;
  void FreeFullScreenWindow() override;
  void SetViewColor(TColor AColor) override;
  void SetCursorHidden(bool AHidden) override;
  void TabImageShow() override;
  void TerminateLoaders() override;
  void SetFullScreenChecks(bool AWindow, bool AImage) override;
  [[nodiscard]] bool FullScreenEnabled() const override;
  [[nodiscard]] bool NextImageEnabled() const override;
  [[nodiscard]] bool PrevImageEnabled() const override { return NextImageEnabled(); }
  void NextImage() override;
  void PrevImage() override;
  // ---- TSlideShowHost
  void MarkSelectedEntries() override;
  [[nodiscard]] bool ImageLoadUnderWay() const override;
  void ShowSlide(const TBitmap& ABitmap) override;
  void ShowMainMenu(bool AShow) override;
  [[nodiscard]] int ListSelectedCount() const override;
  void ClearListSelection() override;
  void InhibitScreenSaver(bool AOn) override;

  // The state first and the commands second: the execute channel opens
  // before anything else is built.
  TMainState FState;
  TMainCommands FCommands;
  TRunChecker FRunChecker;
  TPreferencesStore FPreferencesStore;
  TMainShutdown FShutdown;

  QTabWidget* FPageControl = nullptr;
  QWidget* FTabMasterImg = nullptr;
  QWidget* FTabMasterSnd = nullptr;
  TPnPlayerMP3* FPnPlayerMP3 = nullptr;
  TMusicPage* FMusicPage = nullptr;
  QTabWidget* FPageControlImg = nullptr;
  QWidget* FTabFileList = nullptr;
  QWidget* FTabThumbNails = nullptr;
  QWidget* FTabImage = nullptr;
  QCheckBox* FChkSubdirs = nullptr;
  TShellTreeViewEx* FTvShellTree = nullptr;
  TShellTreeModel* FShellModel = nullptr;
  QTableView* FLvFiles = nullptr;
  TFileListModel* FFilesModel = nullptr;
  QComboBox* FCobFileFilter = nullptr;
  QFrame* FPnFiles = nullptr;
  QFrame* FPnImage = nullptr;
  QFrame* FPnThumb = nullptr;
  TThumbGrid* FThumbNails = nullptr;
  QSplitter* FSplitterBmp = nullptr;
  QSplitter* FSplitterFld = nullptr;
  TBitmapScroller* FBMPScroller = nullptr;
  QStatusBar* StatusBarImg = nullptr;
  QStatusBar* StatusBarSnd = nullptr;
  std::array<QLabel*, 6> FImgPanels{};
  TLed* FBusyLed = nullptr;
  // Made on demand by the long operations, inside their status bar.
  QProgressBar* FProgressBarImg = nullptr;
  QProgressBar* FProgressBarSnd = nullptr;
  QToolBar* ToolBar = nullptr;
  QMenu* FFileMenu = nullptr;
  QMenu* FImgFoldersMenu = nullptr;
  QMenu* FMP3FoldersMenu = nullptr;
  QAction* FActFileExit = nullptr;
  QAction* FActToolTips = nullptr;
  QActionGroup* FSortActions = nullptr;
  TMRUList* FMRUList = nullptr;
  TMRUFolders* FMRUFoldersImg = nullptr;
  TMRUFolders* FMRUFoldersMP3 = nullptr;
  TMRUFolders* FCopyTarget = nullptr;
  TMasterTimer* FMasterTimer = nullptr;
  TFolderWatch* FFolderWatch = nullptr;
  TImageLoadQueue* FLoadQueue = nullptr;
  // The tree's change delay: restarted at every change of its current node.
  QTimer* FTreeChangeDelay = nullptr;
  std::unique_ptr<TLvFilesView> FListView;
  std::unique_ptr<TThumbsView> FGridView;
  std::unique_ptr<TSelectionMirror> FMirror;
  std::unique_ptr<TFolderNavigator> FNavigator;
  std::unique_ptr<TFolderChangeRule> FChangeRule;
  bool FGridCleared = false;
  bool FChangeEventsConnected = true;
  // A folder was made current in the tree before the model had read it.
  bool FTreeScrollPending = false;
  int FWatchTicks = 0;
  THintFilter* FHints = nullptr;
  // Drag and drop: the press that may start a drag out of the list, the
  // tree node under a drag (FLastDropNode the one timer 3 waits on).
  QPoint FDragStartPos;
  bool FDragArmed = false;
  QPersistentModelIndex FDropNode;
  QPersistentModelIndex FLastDropNode;
  QStringList FGraphicExtensions;
  // Shown while the thumbnail caches are read or written back, made at
  // their first progress report and freed when that work ends.
  QPointer<TfmWait> FfmWaitThumbs;
  TTimeLeft FThumbTimeLeft;
  // Full screen and the slide show; the show's control refers to the full
  // screen's, so it comes second and goes first.
  std::unique_ptr<TFullScreenControl> FFullScreen;
  std::unique_ptr<TSlideShowControl> FSlideShowCtl;
  // The type-ahead of the list and the grid, over the grid's entries: they
  // carry the selection the search starts after.
  std::unique_ptr<TFileListKeySearch> FKeySearch;
  QPointer<TfmFullScreen> FFullForm;
  TScreenSaverInhibitor* FInhibitor = nullptr;
  QPointer<QWidget> FActiveControl;
  QList<int> FViewSplitSizes;
  int FRedrawLocks = 0;
  QAction* FActViewFullScreen = nullptr;
  QAction* FActViewFullScreenImage = nullptr;
  QAction* FActSlideShow = nullptr;
  QAction* FActViewMinimize = nullptr;
  // The note of the last listing, until its time is up.
  QString FListingNote;
  QDeadlineTimer FListingNoteEnd;
  // Whether the busy lamp stands when no message covers it: not during a
  // listing or an image load's progress.
  bool FBusyLampShown = true;
  // Connections to the application's signals, which outlive the window, and
  // to the status bar's, which dies with its children after the window's
  // own part: cut first thing in the destructor, so that none reaches a
  // window whose widgets are being deleted.
  std::vector<QMetaObject::Connection> FAppConnections;
  // The image and file actions; the host first, so that it goes last.
  std::unique_ptr<TMainActionsHost, TMainActionsDeleter> FActionsHost;
  std::unique_ptr<TImageActions> FImageActions;
  std::unique_ptr<TFileActions> FFileActions;

  // ---- actions and layouts
  [[nodiscard]] QIcon ActionGlyph(const TActionRow& ARow);
  QHash<QString, QIcon> FGlyphs;
  [[nodiscard]] TActionSnapshot ActionSnapshot() const;
  void UpdateScaleChecks();
  void UpdateMusicStatusBar();
  void BuildLayout();
  void BuildPopups();
  void ImageLoaderProgress(int APercent, const QString& AFileName);
  void FreeImageProgress();
  TMainActions* FMainActions = nullptr;
  std::unique_ptr<TMainLayout> FLayout;
  QMenu* LvPopupMenu = nullptr;
  QMenu* PopupMenuBmp = nullptr;
  bool FClipboardBitmap = false;

  // The music side, and the table's music actions it enables and names.
  friend class TMainFormMusic;
  std::unique_ptr<TMainFormMusic> FMusic;
  // ---- printing (mainform_print_tools.cpp)
  friend class TMainFormPrintHost;
  friend class TMainFormScanHost;
  TPrintActions& PrintActions();
  void CommandLinePrint() override;
  std::unique_ptr<TMainFormPrintHost, TPrintHostDeleter> FPrintHost;
  // The scanner interface, made on first use (mainform_tool_actions.cpp).
  TSaneScanner& TwainComponent();
  std::shared_ptr<TSaneScanner> FTwainComponent;
  QAction* FActMP3Find = nullptr;
  QAction* FActFileMP3ExcelExport = nullptr;
  QAction* FActFileMP3ExcelAll = nullptr;
  QAction* FActFileMP3ExcelList = nullptr;
  QAction* FActFileMP3ExcelPlayList = nullptr;
  QAction* FActFileSyncMP3 = nullptr;
  QAction* FActFileSyncBMP = nullptr;
  // The window's suite reads the state its keys and clicks leave.
  friend class TMainFormProbe;
};
