// The main window's image and file actions: the window behind the two
// hosts, the tool windows filled into their seams, and the slots that the
// actions table binds by name.
#include "mainform.h"

#include "app/logic/display_modes.h"
#include "app/logic/rotate_scan.h"
#include "app/logic/status_panels.h"
#include "app/tools/batch_rename_dialog.h"
#include "app/tools/down_size_dialog.h"
#include "app/tools/down_sizer.h"
#include "app/tools/folder_browser.h"
#include "app/tools/options_dialog.h"
#include "app/tools/resample_dialog.h"
#include "app/tools/rotate_wizard.h"
#include "app/tools/tool_actions.h"
#include "core/system/desktop_settings.h"
#include "core/controls/input_dialogs.h"
#include "core/controls/message_dlg.h"
#include "core/controls/mru_folders.h"
#include "core/controls/save_dialogs.h"
#include "core/controls/wait_form.h"
#include "imaging/thumbs/folder_scan.h"
#include "imaging/ui/bitmap_scroller.h"
#include "imaging/ui/exif_window.h"
#include "app/ui/full_screen_form.h"
#include "imaging/ui/options_image_dialog.h"
#include "imaging/ui/thumb_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QTreeView>

namespace {

// "All (*.a;*.b)|*.a;*.b|..." as the name filters of a file dialog.
QStringList DialogNameFilters(const QString& AFilter)
{
  // For "All (*.a;*.b)|*.a;*.b" the split gives a label and its patterns; the label is cut at its
  // first bracket to "All " and the patterns are put back with spaces, which makes "All (*.a
  // *.b)", the form Qt's file dialog expects.
  QStringList filters;
  const QStringList parts = AFilter.split(u'|');
  // Parts are taken in pairs, so a last label without patterns is dropped, and an empty filter
  // string gives an empty list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts.at(i).section(u'(', 0, 0) + u'(' + QString(parts.at(i + 1)).replace(u';', u' ') +
                   u')';
  return filters;
}

}  // namespace

// The window as both hosts see it.
class TMainActionsHost : public TImageActionsHost, public TFileActionsHost {
public:
  // The host keeps a reference to the form and owns none of its parts, so it must not outlive the
  // form.
  explicit TMainActionsHost(TMainForm& AForm) : F(AForm) {}

  // ---- both
  QStringList GetSelectedFiles() override
  {
    // The order matters: the selection is first marked in the entries, then the marked state is
    // read back as names.
    F.FMirror->MarkSelectedEntries();
    return F.FMirror->GetSelectedFiles();
  }
  void StopSlideShow() override { F.StopSlideShow(); }
  void ShellChange() override { F.FChangeRule->ShellChange(); }
  void EnsureImageLoaded() override { F.FLoadQueue->EnsureImageLoaded(); }
  const TBitmapRes* ViewBitmap() const override
  {
    // The pointer is borrowed from the scroller and is null while no valid bitmap is shown, so a
    // caller has to test it and should not keep it across a load.
    return F.FBMPScroller->BitmapValid() ? &F.FBMPScroller->Bitmap() : nullptr;
  }
  void ShowError(const QString& AText) override { ShowMessageDlg(AText, mtError, mbOK, 0); }

  // ---- TImageActionsHost
  void ShowTransformWait(const QString& ACaption, const QString& AHeader) override
  {
    // The wait window stays open between calls: ShowTransformWait makes it, TransformWaitProgress
    // feeds it and FreeTransformWait ends it.
    FWait = new TfmWait(&F);
    // After Show, which enables the button for every run: a transform cannot
    // be stopped half-way.
    FWait->Show(ACaption, AHeader);
    FWait->DisableCancel();
  }
  bool TransformWaitProgress(int APercent, const QString& AText) override
  {
    // Without a wait window the answer is false, which means "not cancelled", so a transform that
    // shows no window simply runs on.
    if (!FWait)
      return false;
    FWait->ProgressStatus(APercent, AText, QString());
    // Handling events here keeps the window painted, but it can also run other handlers that
    // destroy it; therefore FWait is tested again before Cancelled is asked.
    QCoreApplication::processEvents();
    return FWait && FWait->Cancelled();
  }
  void FreeTransformWait() override
  {
    if (FWait) {
      FWait->Close();
      FWait->Release();
    }
  }
  void ThumbModified(const QString& AFileName) override
  {
    F.FThumbNails->FileList().ThumbModified(AFileName);
  }
  void PostDelayedLoad(int APage) override { F.PostDelayedLoad(APage); }
  void TurnView(TViewTurn ATurn) override
  {
    TBitmapScroller* view = F.FBMPScroller;
    switch (ATurn) {
      case TViewTurn::FlipHorz:
        view->FlipHorizontal();
        break;
      case TViewTurn::FlipVert:
        view->FlipVertical();
        break;
      case TViewTurn::Rot180:
        view->Rotate180();
        break;
      case TViewTurn::RotLeft:
        view->RotateLeft();
        break;
      case TViewTurn::RotRight:
        view->RotateRight();
        break;
    }
    // The drawing area of a scroll area is its viewport; an update of the scroller itself would
    // not repaint the picture.
    view->viewport()->update();
  }
  void ShowImageTab() override { F.ShowImageTab(); }
  void ShowInformation(const QString& AText) override
  {
    ShowMessageDlg(AText, mtInformation, mbOK, 0);
  }
  void RefreshFolder(const QString& AFolder, const QString& AFileName) override
  {
    F.RefreshFolder(AFolder, AFileName);
  }
  bool ExecuteOpenDialog(TImageDialogs& ADialogs) override
  {
    QString filter;
    BuildGraphicOpenFilter(false, filter);
    QFileDialog dialog(&F, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("FOpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(DialogNameFilters(filter));
    // The last opened file is preselected when it still is a real file; otherwise the dialog
    // starts in the current folder, and with no folder either it keeps its own default.
    if (!ADialogs.OpenFileName.isEmpty() && HasRealFile(ADialogs.OpenFileName))
      dialog.selectFile(ADialogs.OpenFileName);
    else if (!F.FState.FPath.isEmpty())
      dialog.setDirectory(F.FState.FPath);
    // On a cancelled dialog ADialogs stays as it was, so the previous file name remains the
    // suggestion for the next time.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    ADialogs.OpenFileName = dialog.selectedFiles().first();
    return true;
  }
  bool ExecuteSaveDialog(TImageDialogs& ADialogs) override
  {
    QString name = ADialogs.SaveFileName;
    // A suggested name that is no real file yet is placed in the current folder. The two strings
    // are joined as they are, so FPath has to end with its separator: "pics/" and "a.jpg" give
    // "pics/a.jpg".
    if (!HasRealFile(name) && !F.FState.FPath.isEmpty())
      name = F.FState.FPath + name;
    int index = ADialogs.SaveFilterIndex;
    // The callback runs while the dialog is open. It stores the filter now on show before
    // SaveDialogOptions is called, so that the options can follow the chosen format. This index
    // stays stored even if the dialog is then cancelled, while the file name is taken over on
    // success alone.
    if (!ExecuteImageSaveDialog(&F, name, index, [this, &ADialogs](int AShown) {
          ADialogs.SaveFilterIndex = AShown;
          F.FImageActions->SaveDialogOptions();
        }))
      return false;
    ADialogs.SaveFileName = name;
    ADialogs.SaveFilterIndex = index;
    return true;
  }
  bool ExecuteImageOptions(TSaveOptionsImage& AOptions) override
  {
    return TfmOptionsImage::Execute(AOptions, false, &F);
  }
  bool LoadUnderWay() const override
  {
    // A load counts as under way both while one is running, by the counter, and while one still
    // waits in the queue.
    return F.FState.FLoadImageCtr > 0 || F.FLoadQueue->QueuedCount() > 0;
  }
  QStringList ViewExifs() const override { return F.FBMPScroller->Exifs(); }
  void Repaint() override { F.Repaint(); }
  void CopyViewToClipboard() override
  {
    if (F.FBMPScroller->BitmapValid())
      F.FBMPScroller->Bitmap().CopyToClipboard();
  }
  bool ClipboardHasImage() const override
  {
    // The clipboard may hand out no data object at all; this counts as no image.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
  }
  void PasteIntoView() override { F.FBMPScroller->PasteFromClipboard(); }
  void ActivateImageMasterPage() override { F.ActivateImageMasterPage(false); }
  void CloseImage() override { F.FNavigator->CloseImage(); }
  void ClearTreeSelection() override
  {
    // The guard lives to the end of the method, so both changes to the tree below fall within it
    // and are not taken for a choice of the user.
    const TChangeEventsGuard quiet([this](bool c) { F.ConnectChangeEvents(c); });
    F.FTvShellTree->clearSelection();
    // In Qt clearSelection leaves the current index where it is, so that has to be reset
    // separately.
    F.FTvShellTree->setCurrentIndex(QModelIndex());
  }
  void ActivateImagePageWhenFlipped() override
  {
    // The flipped layout with the grid shown hides the view.
    if (F.GetDisplayMode() == DisplayModeOf(true, TImgPage::Thumbnails))
      F.ActivateImagePage();
  }
  void ResampleView(const TImgRebuildSetup& ASetup) override
  {
    // AntiAlias chooses the filter: Lanczos when set, the triangle filter when not.
    F.FBMPScroller->Resample(ASetup.Width, ASetup.Height, ASetup.XPelsPerMeter,
                             ASetup.YPelsPerMeter, ASetup.AntiAlias ? TResamplingFilter::sfLanczos3 : TResamplingFilter::sfTriangle);
  }
  void UpdateItems() override { F.UpdateItems(); }

  // ---- TFileActionsHost
  QWidget* OwnerWindow() override
  {
    // A dialog stays above its parent, so while the full-screen window exists it has to be the
    // owner; owned by the main window, a dialog could open hidden behind it.
    if (F.FullScreenFormExists())
      return F.FFullForm.data();
    return &F;
  }
  void TerminateThumbThreads() override { F.FThumbNails->TerminateThread(); }
  bool InputQuery(const QString& ACaption, const QString& APrompt, QString& AValue,
                  int AMaxLength) override
  {
    return InputQueryDlg(ACaption, APrompt, AValue, AMaxLength);
  }
  int PickItem(const QStringList& AItems) override
  {
    // The popup takes screen coordinates, hence the mapping of the window's centre.
    const QPoint centre = F.mapToGlobal(F.rect().center());
    return PopupPickItem(AItems, centre.x(), centre.y());
  }
  QString SelectFolder(const QString& ACaption, const QString& ALabel,
                       const QString& AStartFolder) override
  {
    QString folder;
    // An empty string tells the caller that the dialog was cancelled.
    return SelectFolderDlg(ACaption, ALabel, AStartFolder, folder) ? folder : QString();
  }
  void RefreshShellTree() override { F.RefreshShellTree(); }
  void RefreshTreeAfterNewFolder() override
  {
    // The refresh comes first, and the current index is asked afterwards, because an index taken
    // before could be stale once the tree has been read again.
    F.RefreshShellTree();
    F.FTvShellTree->expand(F.FTvShellTree->currentIndex());
  }
  bool SetDesktopWallpaper(const QString& AFileName, int AMode) override
  {
    // The leading :: is needed: without it the name would find this method and call itself without
    // end.
    return ::SetDesktopWallpaper(AFileName, AMode);
  }

private:
  TMainForm& F;
  // A QPointer turns null by itself when the window is destroyed, which the tests in the progress
  // and free methods rely on.
  QPointer<TfmWait> FWait;
};

// TMainActionsHost is defined in this source alone, so the delete must stand here, where the type
// is complete; elsewhere the compiler would not know its destructor.
void TMainActionsDeleter::operator()(TMainActionsHost* AHost) const
{
  delete AHost;
}

// The host is made first because both action objects are given a reference to it, and it has to
// stay alive as long as they do. FCopyTarget is dereferenced here and so must already exist.
void TMainForm::BuildActions()
{
  FActionsHost.reset(new TMainActionsHost(*this));
  FImageActions = std::make_unique<TImageActions>(FState, *FActionsHost);
  FFileActions = std::make_unique<TFileActions>(FState, *FActionsHost, *FCopyTarget);

  // The seams are callbacks that the actions call to open tool dialogs, so the action classes need
  // not know the dialogs or their parent window. Those that capture this are valid only during the
  // life of the form.
  TImageActionSeams& image = FImageActions->Seams;
  image.ResampleDialog = [this](const TBitmapRes& ABitmap, TImgRebuildSetup& ASetup) {
    return TfmResampleImage::Execute(ABitmap.Bitmap(), ASetup, this);
  };
  image.DownSizeDialog = [this](TDownSizeOpt& AOption) { return TfmDownSize::Execute(AOption, this); };
  image.QuickDownSize = [](const QStringList& AFiles, TDownSizeOpt AOption) {
    TDownSizer::QuickDownSize(AFiles, AOption);
  };
  // The window lives on the stack and is gone when the callback returns, so Execute has to finish
  // its work before that.
  image.ExifWindow = [this](const QString& AFileName, const QStringList& ALines) {
    TfmExifInfo window(this);
    window.Execute(AFileName, ALines);
  };

  // The wizard's own call scans the files behind its wait window and says
  // when none needs turning.
  image.CollectRotateFiles = [](QStringList&) { return true; };
  image.NoRotateFilesText = [] { return GetRotWizNoFilesText(); };
  image.RunRotateWizard = [this](const QStringList& AFiles) {
    return ExecuteRotWizard(this, AFiles, &FThumbNails->FileList(), FState.FFileName);
  };

  TFileActionSeams& file = FFileActions->Seams;
  file.BatchRename = [this](const QStringList& AFiles) { return TfmBatchRename::Execute(AFiles, this); };
  file.ConfirmExternalApp = [] { return ConfirmExternalApp(false); };
  file.SelectImageEditor = [this] {
    // The dialog works on a copy; the preference is not changed here, and the chosen editor goes
    // back to the caller, or an empty string on cancel.
    QString editor = FState.FPreferences.ImageEditor;
    return ::SelectImageEditor(editor, this) ? editor : QString();
  };
}

void TMainForm::ShowImageTab()
{
  // indexOf gives -1 if the tab is not in the control. A hidden tab, a full-screen image or a
  // closing window also leave the current page alone.
  const int page = FPageControlImg->indexOf(FTabImage);
  if (page >= 0 && FPageControlImg->isTabVisible(page) && !ImageFullScreen() && !FState.FClosing)
    FPageControlImg->setCurrentIndex(page);
}

void TMainForm::PasteAction()
{
  FImageActions->ActEditPasteExecute();
}

bool TMainForm::RenameFile(const QStringList& AFiles)
{
  // False also stands for "nothing to do" here. Otherwise the result comes from the overload that
  // takes a list, while the slot ActFileRenameExecute calls the one without arguments.
  if (AFiles.isEmpty() || FState.FClosing)
    return false;
  return FFileActions->ActFileRenameExecute(AFiles);
}

// ---- the handlers, by their names

void TMainForm::ActImgFlipHorzExecute() { FImageActions->ActImgFlipHorzExecute(); }
// These slots are found by name when the action table is bound, so one may not be renamed without
// its row in the table. They hold no logic and pass the call on.
void TMainForm::ActImgFlipVertExecute() { FImageActions->ActImgFlipVertExecute(); }
void TMainForm::ActImgRot180Execute() { FImageActions->ActImgRot180Execute(); }
void TMainForm::ActImgRotLeftExecute() { FImageActions->ActImgRotLeftExecute(); }
void TMainForm::ActImgRotRightExecute() { FImageActions->ActImgRotRightExecute(); }
void TMainForm::ActImgRotAutoExecute() { FImageActions->ActImgRotAutoExecute(); }
void TMainForm::ActFileOpenExecute() { FImageActions->ActFileOpenExecute(); }
void TMainForm::ActFileSaveAsExecute() { FImageActions->ActFileSaveAsExecute(); }
void TMainForm::ActEditCopyExecute() { FImageActions->ActEditCopyExecute(); }
void TMainForm::ActEditPasteExecute() { FImageActions->ActEditPasteExecute(); }
void TMainForm::ActImgResampleExecute() { FImageActions->ActImgResampleExecute(); }
void TMainForm::ActImgDownSizeExecute() { FImageActions->ActImgDownSizeExecute(); }
void TMainForm::ActImgExifInfoExecute() { FImageActions->ActImgExifInfoExecute(); }
// From here on the work goes to FFileActions, which covers files, folders, wallpaper and the
// external editor.
void TMainForm::ActFileDeleteClick() { FFileActions->ActFileDeleteClick(); }
void TMainForm::ActFileDeleteNoRecycleExecute() { FFileActions->ActFileDeleteNoRecycleExecute(); }
void TMainForm::ActFileRenameExecute() { FFileActions->ActFileRenameExecute(); }
void TMainForm::ActFileCopyClick() { FFileActions->ActFileCopyClick(); }
void TMainForm::ActFileMoveClick() { FFileActions->ActFileMoveClick(); }
void TMainForm::ActFileNewFolderExecute() { FFileActions->ActFileNewFolderExecute(); }
void TMainForm::ActWPCenterExecute() { FFileActions->ActWPCenterExecute(); }
void TMainForm::ActWPTileExecute() { FFileActions->ActWPTileExecute(); }
void TMainForm::ActWPStretchExecute() { FFileActions->ActWPStretchExecute(); }
void TMainForm::ActWPClearExecute() { FFileActions->ActWPClearExecute(); }
void TMainForm::ActEditEditExecute() { FFileActions->ActEditEditExecute(); }

void TMainForm::ActImgAutoDateExifExecute()
{
  // A second file operation must not start while one is running, nor may one start while the
  // window closes.
  if (FState.FFileOperation || FState.FClosing)
    return;
  StopSlideShow();
  QStringList files;
  // The names of the whole list are collected, not just the selected ones. The callbacks passed
  // along let the operation report changed files and ask for a new load without knowing the form.
  FState.FFileList.GetFileNames(files);
  ::ActImgAutoDateExifExecute(this, files, &FThumbNails->FileList(), FState.FFileName,
                              FState.FFileOperation, [this] { FilesChanged(); },
                              [this] { PostDelayedLoad(-1); });
}

void TMainForm::FilesChanged()
{
  if (FState.FClosing)
    return;
  // The flag is set before ShellChange is called, so that it is already in place when the change
  // is handled.
  FState.FForceUpdateFiles = true;
  FChangeRule->ShellChange();
}
