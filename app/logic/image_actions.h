#pragma once
// The main window's actions on the shown image: JPEGs turned and flipped
// losslessly in place (the view turned instead where no file could be),
// opening, saving, the clipboard, resampling, the quick downsizer and the
// EXIF window. The window sits behind TImageActionsHost, so that the rules
// run without it.
#include "app/logic/down_size_rules.h"
#include "app/logic/mainstate.h"
#include "app/logic/resample_setup.h"
#include "imaging/jpeg_transform.h"

#include <QString>
#include <QStringList>

#include <functional>

class TBitmapRes;

// The turns of the shown bitmap, in the order of the five actions.
enum class TViewTurn { FlipHorz, FlipVert, Rot180, RotLeft, RotRight };

// The lossless operation of each turn of the view.
TJpegTransform JpegTransformOf(TViewTurn ATurn);

// What the open and the save dialog keep between their uses; the loading,
// the paste, the scan and the capture set the names.
struct TImageDialogs {
  QString OpenFileName;
  QString SaveFileName;
  // The save dialog's filter, counted from 1.
  int SaveFilterIndex = 1;
};

class TImageActionsHost {
public:
  virtual ~TImageActionsHost() = default;
  // The entries' Selected flags from the list, then their files.
  virtual QStringList GetSelectedFiles() = 0;
  virtual void StopSlideShow() = 0;
  // The transform wait window: shown without Cancel, its progress, freed.
  virtual void ShowTransformWait(const QString& ACaption, const QString& AHeader) = 0;
  // True when the window was cancelled.
  virtual bool TransformWaitProgress(int APercent, const QString& AText) = 0;
  virtual void FreeTransformWait() = 0;
  virtual void ThumbModified(const QString& AFileName) = 0;
  virtual void ShellChange() = 0;
  virtual void PostDelayedLoad(int APage) = 0;
  // The view shows the current file (its load may still have failed).
  virtual void EnsureImageLoaded() = 0;
  // Turns the shown bitmap and repaints it.
  virtual void TurnView(TViewTurn ATurn) = 0;
  virtual void ShowImageTab() = 0;
  virtual void ShowError(const QString& AText) = 0;
  virtual void ShowInformation(const QString& AText) = 0;
  virtual void RefreshFolder(const QString& AFolder, const QString& AFileName) = 0;
  // Run the dialogs on the kept state; true when the user confirmed.
  virtual bool ExecuteOpenDialog(TImageDialogs& ADialogs) = 0;
  virtual bool ExecuteSaveDialog(TImageDialogs& ADialogs) = 0;
  // The image options dialog on the save options.
  virtual bool ExecuteImageOptions(TSaveOptionsImage& AOptions) = 0;
  // Any loader queued or an image being queued.
  [[nodiscard]] virtual bool LoadUnderWay() const = 0;
  // The shown bitmap with its resolution; nullptr when none is shown.
  [[nodiscard]] virtual const TBitmapRes* ViewBitmap() const = 0;
  // The EXIF lines the view holds with its bitmap.
  [[nodiscard]] virtual QStringList ViewExifs() const = 0;
  virtual void Repaint() = 0;
  virtual void CopyViewToClipboard() = 0;
  [[nodiscard]] virtual bool ClipboardHasImage() const = 0;
  virtual void PasteIntoView() = 0;
  // The steps of a paste: image master page, the image closed, the tree's
  // selection cleared, the "Image" page in the flipped layout.
  virtual void ActivateImageMasterPage() = 0;
  virtual void CloseImage() = 0;
  virtual void ClearTreeSelection() = 0;
  virtual void ActivateImagePageWhenFlipped() = 0;
  virtual void ResampleView(const TImgRebuildSetup& ASetup) = 0;
  virtual void UpdateItems() = 0;
};

// The tool windows of other parts of the program; an empty one does nothing.
struct TImageActionSeams {
  // The rotation wizard: narrows the files to those whose EXIF orientation
  // asks for a turn (false when cancelled), its text for none left, and the
  // wizard itself, true when it changed a file.
  std::function<bool(QStringList& AFiles)> CollectRotateFiles;
  std::function<QString()> NoRotateFilesText;
  std::function<bool(const QStringList& AFiles)> RunRotateWizard;
  // The resample dialog on the shown bitmap; true on OK.
  std::function<bool(const TBitmapRes& ABitmap, TImgRebuildSetup& ASetup)> ResampleDialog;
  // The downsize dialog and the downsizer.
  std::function<bool(TDownSizeOpt& AOption)> DownSizeDialog;
  std::function<void(const QStringList& AFiles, TDownSizeOpt AOption)> QuickDownSize;
  // The EXIF window for a file and its lines.
  std::function<void(const QString& AFileName, const QStringList& ALines)> ExifWindow;
};

class TImageActions {
public:
  TImageActions(TMainState& AState, TImageActionsHost& AHost);

  // Turns every selected JPEG in place; true when at least one was turned.
  bool TransformSelectedJpegs(TJpegTransform AOperation);
  // The five transform actions: the selected JPEGs, else the view.
  void ActImgFlipHorzExecute() { TransformOrTurnView(TViewTurn::FlipHorz); }
  void ActImgFlipVertExecute() { TransformOrTurnView(TViewTurn::FlipVert); }
  void ActImgRot180Execute() { TransformOrTurnView(TViewTurn::Rot180); }
  void ActImgRotLeftExecute() { TransformOrTurnView(TViewTurn::RotLeft); }
  void ActImgRotRightExecute() { TransformOrTurnView(TViewTurn::RotRight); }
  void ActImgRotAutoExecute();
  void ActFileOpenExecute();
  void ActFileSaveAsExecute();
  // The save dialog's Options button.
  void SaveDialogOptions();
  // Saves the shown bitmap; an empty name takes the save dialog's. False,
  // with the error shown, when it could not be written.
  bool SaveImageFromDlg(const QString& AFileName = QString());
  void ActEditCopyExecute();
  void ActEditPasteExecute();
  void ActImgResampleExecute();
  void ActImgDownSizeExecute();
  void ActImgExifInfoExecute();

  // The loading, the paste, the scan and the capture name the image here.
  void SetDialogFileName(const QString& AFileName);
  void SetSaveFileName(const QString& AFileName) { FDialogs.SaveFileName = AFileName; }
  [[nodiscard]] TImageDialogs& Dialogs() { return FDialogs; }
  // Remembered until the program ends.
  [[nodiscard]] TDownSizeOpt& LastDownSize() { return FLastDownSize; }

  TImageActionSeams Seams;

private:
  void TransformOrTurnView(TViewTurn ATurn);

  TMainState& S;
  TImageActionsHost& FHost;
  TImageDialogs FDialogs;
  TDownSizeOpt FLastDownSize{};
};
