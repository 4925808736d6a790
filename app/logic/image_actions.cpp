/*
 * Carries out the main window's picture commands: turning, opening, saving, copying, pasting,
 * resampling, downsizing and showing Exif lines. A turn goes first to the selected JPEG files on
 * disk; when none of them was replaced, the view is turned instead and the turn is recorded in the
 * shared TMainState. Window work goes through TImageActionsHost, dialogs and wizards partly
 * through Seams, which are tested before they are called. Commands that work on the shown picture
 * call EnsureImageLoaded before they ask for the bitmap. Guard objects mark an operation as
 * running for as long as their scope lasts.
 */
#include "app/logic/image_actions.h"
#include "app/logic/main_texts.h"
#include "app/logic/rotate_scan.h"

#include "app/logic/status_panels.h"
#include "core/controls/control_helpers.h"
#include "core/files/same_file.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/readers/format_registry.h"
#include "imaging/bitmap/image_writers.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/bitmap/palette_reduction.h"

#include <QCoreApplication>
#include <QFileInfo>


// Quarter turns are counted clockwise, so a turn to the left becomes 270 degrees, just as
// TransformOrTurnView adds 3 quarters for it. RotRight leaves the switch and shares the final
// return, which also gives any value outside the enumeration a result.
TJpegTransform JpegTransformOf(TViewTurn ATurn)
{
  switch (ATurn) {
    case TViewTurn::FlipHorz:
      return jt_FLIP_H;
    case TViewTurn::FlipVert:
      return jt_FLIP_V;
    case TViewTurn::Rot180:
      return jt_ROT_180;
    case TViewTurn::RotLeft:
      return jt_ROT_270;
    case TViewTurn::RotRight:
      break;
  }
  return jt_ROT_90;
}

namespace {

// The registry's class for the name's extension is the JPEG picture or one
// derived from it.
bool IsJpegByExtension(const QString& AFileName)
{
  // Only the name decides here, the file is not opened: suffix() is the part after the last dot,
  // so "a.b.jpg" is looked up as "jpg". Without a format list no file counts as JPEG.
  const TFileFormatList* formats = GlobalFileFormatList();
  if (!formats)
    return false;
  const TGraphicClass* cls = formats->GraphicFromExtension(QFileInfo(AFileName).suffix());
  return cls && cls->InheritsFrom(TJPEGImage::Class);
}

// Lowers the counter again however the operation ends.
class TFileOperationGuard {
public:
  explicit TFileOperationGuard(TMainState& AState) : FGuard(AState.FFileOperation) {}

private:
  TFlagGuard FGuard;
};

// The wait window is freed however the loop ends.
class TTransformWaitGuard {
public:
  explicit TTransformWaitGuard(TImageActionsHost& AHost) : FHost(AHost) {}
  ~TTransformWaitGuard() { FHost.FreeTransformWait(); }
  // A copy would free the wait window a second time.
  TTransformWaitGuard(const TTransformWaitGuard&) = delete;
  TTransformWaitGuard& operator=(const TTransformWaitGuard&) = delete;

private:
  TImageActionsHost& FHost;
};

}  // namespace

TImageActions::TImageActions(TMainState& AState, TImageActionsHost& AHost) : S(AState), FHost(AHost)
{
}

// True when at least one file was replaced on disk. False, also when every attempt failed, makes
// TransformOrTurnView turn the view instead. Selected files that are not JPEG by extension are
// passed over without a message.
bool TImageActions::TransformSelectedJpegs(TJpegTransform AOperation)
{
  const QStringList selected = FHost.GetSelectedFiles();
  if (selected.isEmpty() || !HasRealFile(S.FFileName))
    return false;
  // Each file once, however many of the selected names reach it: a second
  // turn through a link would turn the photo twice.
  const std::vector<TFileNames> files = DistinctFiles(selected);
  int count = 0;
  QStringList failed;
  QStringList unsynced;
  {
    // Created before the window is shown, so the window is freed on every way out of the block.
    // Being declared ahead of the file operation guard, it is destroyed after it.
    const TTransformWaitGuard waitGuard(FHost);
    FHost.ShowTransformWait(QCoreApplication::applicationName(),
                            QStringLiteral("Transformation in process..."));
    const TFileOperationGuard running(S);
    for (int c = 0; c < int(files.size()); ++c) {
      const TFileNames& names = files[std::size_t(c)];
      const QString& file = names.Name;
      if (IsJpegByExtension(file)) {
        S.FTransformMsg = QStringLiteral("Processing file '%1'...").arg(file);
        TJpegSibling turned = TransformJpegToSibling(file, AOperation);
        QString error;
        // The turn is written to a sibling file first, and the original is touched only when that
        // gave result 0. The file's other hard links are handed over as well, so that the commit
        // covers all its names.
        const TCommitResult committed =
            turned.Result == 0 ? CommitToAllNames(turned.Sibling, true, names.HardLinks, &error)
                               : TCommitResult{};
        if (committed.Replaced()) {
          // The turned bytes are in place even when the folder flush or the
          // date failed afterwards: counted, or the view would be turned as
          // well and the user's second try would turn the file once more.
          ++count;
          for (const QString& name : names.AllNames())
            FHost.ThumbModified(name);
          // Replaced() was true but the commit as a whole did not succeed: the file counts as
          // turned and is still reported, in a list apart from the failures.
          if (!committed)
            unsynced << QStringLiteral("%1: %2").arg(file, error);
        } else if (turned.Result == 3) {
          // Unreadable and untransformable files stay silent; a file that
          // could not be written or put in place is told, or a read-only
          // folder would look like a rotation done.
          failed << QStringLiteral("%1: %2").arg(file, turned.Error);
        } else if (turned.Result == 0) {
          failed << QStringLiteral("%1: %2").arg(file, error);
        }
      }
      // Told after each file, the percentage counts the files before this one: with 4 files it
      // runs 0, 25, 50, 75. A true answer ends the loop; files turned by then stay turned and are
      // still counted and reported below.
      if (FHost.TransformWaitProgress(c * 100 / int(files.size()), S.FTransformMsg))
        break;
    }
  }
  if (count > 0) {
    // Set before ShellChange so that the flag already stands when the host reacts to the change.
    S.FForceUpdateFiles = true;
    FHost.ShellChange();
    FHost.PostDelayedLoad(-1);
  }
  QStringList report;
  if (!failed.isEmpty())
    report << TurnFailuresText(failed);
  // Both lists go into one message, shown after the block above has freed the wait window.
  if (!unsynced.isEmpty())
    report << QStringLiteral("These files were turned, but a step after the turn failed:\n%1")
                  .arg(unsynced.join(u'\n'));
  if (!report.isEmpty())
    FHost.ShowError(report.join(QStringLiteral("\n\n")));
  return count > 0;
}

void TImageActions::TransformOrTurnView(TViewTurn ATurn)
{
  const TBusyCursorGuard busy;
  const TCounterGuard inProcedure(S.FInProcedure);
  if (TransformSelectedJpegs(JpegTransformOf(ATurn)))
    return;
  if (ATurn != TViewTurn::Rot180)
    FHost.EnsureImageLoaded();
  // The view is turned at once; FImgFlip and FImgRot note the same turn so that the load queue can
  // apply it to further pages of this file.
  FHost.TurnView(ATurn);
  switch (ATurn) {
    case TViewTurn::FlipHorz:
      // Bit 1 is the horizontal flip, bit 2 the vertical one. XOR makes a second flip of the same
      // kind cancel the first.
      S.FImgFlip ^= 1;
      break;
    case TViewTurn::FlipVert:
      S.FImgFlip ^= 2;
      break;
    case TViewTurn::Rot180:
      S.FImgRot += 2;
      break;
    case TViewTurn::RotLeft:
      // Three quarters clockwise equal one to the left. The sum is not reduced here: right then
      // left gives 1 + 3 = 4, which the load queue brings back to 0 when it shows a page.
      S.FImgRot += 3;
      break;
    case TViewTurn::RotRight:
      S.FImgRot += 1;
      break;
  }
  FHost.ShowImageTab();
}

void TImageActions::ActImgRotAutoExecute()
{
  if (!Seams.CollectRotateFiles || !Seams.RunRotateWizard)
    return;
  QStringList files;
  S.FFileList.GetFileNames(files);
  // False ends the action without a word; true with an empty list gets the information text, if
  // there is one.
  if (!Seams.CollectRotateFiles(files))
    return;
  if (files.isEmpty()) {
    if (Seams.NoRotateFilesText)
      FHost.ShowInformation(Seams.NoRotateFilesText());
    return;
  }
  bool modified = false;
  {
    // The block ends the file operation before ShellChange is called.
    const TFileOperationGuard running(S);
    modified = Seams.RunRotateWizard(files);
  }
  FHost.ShellChange();
  if (modified)
    FHost.PostDelayedLoad(-1);
}

void TImageActions::ActFileOpenExecute()
{
  FHost.StopSlideShow();
  if (!FHost.ExecuteOpenDialog(FDialogs))
    return;
  S.FRecursive = false;
  FHost.RefreshFolder(QString(), FDialogs.OpenFileName);
  FHost.ShowImageTab();
}

void TImageActions::ActFileSaveAsExecute()
{
  // Refuses to start inside another guarded procedure or during a load, since handlers can be
  // reached while events are being processed.
  if (S.FInProcedure > 0 || FHost.LoadUnderWay())
    return;
  const TCounterGuard inProcedure(S.FInProcedure);
  // The dialog counts its filters from 1, the formats from 0: format 2 is shown as filter 3 and
  // turned back into 2 after the dialog.
  FDialogs.SaveFilterIndex = int(S.FSaveOptionsImg.SelectedType) + 1;
  if (!FHost.ExecuteSaveDialog(FDialogs))
    return;
  FHost.Repaint();
  S.FSaveOptionsImg.SelectedType = TValidImageFormat(FDialogs.SaveFilterIndex - 1);
  SaveImageFromDlg();
}

// Takes over the filter chosen in the save dialog first, so that the options shown belong to that
// format.
void TImageActions::SaveDialogOptions()
{
  S.FSaveOptionsImg.SelectedType = TValidImageFormat(FDialogs.SaveFilterIndex - 1);
  FHost.ExecuteImageOptions(S.FSaveOptionsImg);
}

// An empty AFileName means the name from the save dialog. False when there is no picture or no
// name, without a message, or when writing failed, which is shown to the user.
bool TImageActions::SaveImageFromDlg(const QString& AFileName)
{
  FHost.EnsureImageLoaded();
  const QString name = AFileName.isEmpty() ? FDialogs.SaveFileName : AFileName;
  const TBitmapRes* shown = FHost.ViewBitmap();
  if (!shown || shown->Empty() || name.isEmpty())
    return false;
  const TBusyCursorGuard busy;
  const TSaveOptionsImage& options = S.FSaveOptionsImg;
  // Transparency and the reduced pixel format are set on this copy, as the view's own bitmap is
  // only read.
  TBitmap copy = shown->Bitmap();
  if (options.SelectedType == vifPNG && options.PNG.Transparency) {
    copy.Transparent = true;
    copy.TransparentMode = TTransparentMode::tmFixed;
    copy.TransparentColor = options.PNG.TransparentColor;
    SnapTransparentColor(copy);
  }
  SetPixelFormatReduced(copy, kDCPixelFormats[SaveOptionsPixelFormat(options)].Format);
  QString error;
  if (!SaveBitmapToImageFile(copy, name, options, &error)) {
    FHost.ShowError(QStringLiteral("Cannot save \"%1\": %2").arg(name, error));
    return false;
  }
  return true;
}

void TImageActions::ActEditCopyExecute()
{
  FHost.EnsureImageLoaded();
  FHost.CopyViewToClipboard();
  FHost.UpdateItems();
}

void TImageActions::ActEditPasteExecute()
{
  if (FHost.ClipboardHasImage()) {
    FHost.ActivateImageMasterPage();
    FHost.CloseImage();
    // Current and loaded name are made equal, so that EnsureImageLoaded finds the pasted picture
    // already loaded and does not look for a file of that name.
    S.FFileName = QString::fromLatin1(kClipboardFileName);
    S.FFileNameLoaded = S.FFileName;
    FDialogs.SaveFileName = slngClipboard;
    FHost.ClearTreeSelection();
    FHost.PasteIntoView();
    FHost.ActivateImagePageWhenFlipped();
  }
  FHost.UpdateItems();
}

void TImageActions::ActImgResampleExecute()
{
  FHost.EnsureImageLoaded();
  const TBitmapRes* shown = FHost.ViewBitmap();
  if (!shown || shown->Empty() || !Seams.ResampleDialog)
    return;
  TImgRebuildSetup setup;
  // The setup is filled by the dialog and used only when the dialog returns true.
  if (Seams.ResampleDialog(*shown, setup))
    FHost.ResampleView(setup);
}

void TImageActions::ActImgDownSizeExecute()
{
  const QStringList files = FHost.GetSelectedFiles();
  {
    const TFileOperationGuard running(S);
    // The order matters: without files or without the downsizing seam the dialog does not open.
    // FLastDownSize is a member, so the dialog starts from the settings of the last call.
    if (!files.isEmpty() && Seams.DownSizeDialog && Seams.QuickDownSize &&
        Seams.DownSizeDialog(FLastDownSize))
      Seams.QuickDownSize(files, FLastDownSize);
  }
  FHost.ShellChange();
}

void TImageActions::ActImgExifInfoExecute()
{
  FHost.EnsureImageLoaded();
  const TBitmapRes* shown = FHost.ViewBitmap();
  // Read after EnsureImageLoaded, so that the lines belong to the picture now in the view. Without
  // any lines no window opens.
  const QStringList lines = FHost.ViewExifs();
  if (shown && !shown->Empty() && !lines.isEmpty() && Seams.ExifWindow)
    Seams.ExifWindow(S.FFileName, lines);
}

void TImageActions::SetDialogFileName(const QString& AFileName)
{
  FDialogs.OpenFileName = AFileName;
  FDialogs.SaveFileName = AFileName;
}
