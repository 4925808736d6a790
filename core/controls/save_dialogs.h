#pragma once
// Save dialogs with an Options button below Cancel (its owner handles the
// click), and the image save dialog that keeps the extension of the name in
// step with the chosen file type (BMP, JPEG, PNG).
#include "core/controls/glyph_buttons.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;

// The program's save dialogs: Qt's own dialog (not the desktop's, so the
// Options button can be added), saving, overwriting asked first.
void PrepareSaveDialog(QFileDialog& dialog);

// The name with the extension of an image filter index (1 ".bmp", 2 ".jpg",
// 3 ".png"); an extension that is the index's in other letters ("beach.JPG"
// for 2) is kept, and other indexes leave the name unchanged.
QString ChangeExtForFilterIndex(const QString& fileName, int filterIndex);

class TSaveDialogOptions : public QFileDialog {
  Q_OBJECT
 public:
  explicit TSaveDialogOptions(QWidget* parent = nullptr);

  void SetOnOptions(TSenderEvent handler) { FOnOptions = std::move(handler); }
  [[nodiscard]] QPushButton* OptionsButton() const { return FBtnOptions; }

  [[nodiscard]] QString FileName() const { return FFileName; }
  void SetFileName(const QString& fileName) { FFileName = fileName; }
  // The selected filter, counted from 1 (0 when none is selected).
  [[nodiscard]] int FilterIndex() const;
  void SetFilterIndex(int index);

  // Runs the dialog; true and FileName when the user confirmed.
  virtual bool Execute();

 protected:
  void showEvent(QShowEvent* event) override;
  // A file type was chosen (also once when the dialog is shown).
  virtual void TypeChange();
  // The name in the dialog's file-name edit.
  [[nodiscard]] QString EditedName() const;
  // Selects a full name: its folder shown, its name in the edit.
  void ShowName(const QString& fileName);

 private:
  void PlaceOptionsButton();

  QPushButton* FBtnOptions;
  TSenderEvent FOnOptions;
  QString FFileName;
  bool FPlaced = false;
};

class TSaveDialogImage : public TSaveDialogOptions {
  Q_OBJECT
 public:
  explicit TSaveDialogImage(QWidget* parent = nullptr);

  // True only for the filters 1 to 3, the name then carrying their extension.
  bool Execute() override;

  // OK: the name takes the chosen type's extension before the dialog
  // closes, and when a file of that name exists the user is asked (through
  // the message seam) whether to replace it; No keeps the dialog open.
  void accept() override;

 protected:
  void TypeChange() override;
};

// The image types of the image save dialog, in the order of the filter
// indexes 1 to 3: "Windows Bitmap (*.bmp)", "JPG File (*.jpg)", "PNG File
// (*.png)".
[[nodiscard]] const QStringList& ImageSaveNameFilters();

// The main window's image save dialog over those types, starting at the
// name and the filter index given. On OK true, with the chosen name (its
// extension the chosen type's) and the chosen index, which decides the type
// written. AOnOptions is called with the index shown when Options is
// clicked.
bool ExecuteImageSaveDialog(QWidget* AParent, QString& AFileName, int& AFilterIndex,
                            const std::function<void(int AFilterIndex)>& AOnOptions = {});
