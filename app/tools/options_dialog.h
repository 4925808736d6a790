#pragma once
// TfmOptions, "Preferences": edits the main window's preferences record on
// five pages, switches the language at once and registers the image file
// types; beside it the two guards of the external image editor: choosing
// its program file, and the warning before a program outside the system
// starts.
#include "app/logic/options_rules.h"
#include "app/logic/preferences.h"
#include "core/language/common_texts.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <utility>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFocusPanel;

// The translatable texts of the unit "fmoption".
extern QString slngRegExt;
extern QString slngRegDescription;
extern QString slngImgInfoRotated0;
extern QString slngImgInfoRotated1;
extern QString slngSelectImageEditor;

inline constexpr QStringView kOptionsUnitId = u"fmoption";
[[nodiscard]] std::span<const TTextVariable> OptionsTexts();

// The store value that says whether the warning before an external program
// is shown.
inline constexpr char kMsgShow3rdPartyWarning[] = "MsgShow3rdPartyWarning";

// Lets the user choose the image editor's program: an open dialog over all
// files, starting in the folder of the present one, that takes only an
// executable regular file; the choice must then pass ConfirmExternalApp
// (true). The warning is shown again from then on. True when the file name
// was changed.
bool SelectImageEditor(QString& FileName, QWidget* AOwner = nullptr);

// The warning before a program outside the system starts. Always: asked
// every time (Yes and No, No preselected). Otherwise not asked once the
// user ticked "Don't show this message again."; true when the program may
// start.
bool ConfirmExternalApp(bool Always);

class TfmOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TfmOptions(QWidget* AOwner = nullptr);
  ~TfmOptions() override;

  // Edits a copy of the record; OK writes the copy back, Cancel leaves the
  // record. True either way: the language and the file types have changed
  // at once, so the caller always applies the record.
  static bool Execute(TPicrovaOptions& AOptions, QWidget* AOwner = nullptr);

  // The form's part of Execute: the copy, the file type rows and every
  // value shown, on the page shown last.
  void Prepare(const TPicrovaOptions& AOptions);
  // OK's part: every control read back into the copy.
  void ReadControls();
  [[nodiscard]] const TPicrovaOptions& Options() const { return FOptions; }
  [[nodiscard]] const QStringList& Extensions() const { return FExtList; }

  // Asks for a colour starting at the given one; the platform's colour
  // dialog unless replaced (tests do).
  std::function<bool(TColor& color)> PickColor;
  // The desktop's file types the association page works on.
  void SetAssociations(TSetupAssociations* AAssociations);

  QTabWidget* PageControl;
  // General
  QComboBox* CobLanguage;
  QCheckBox* ChkStartLoadImage;
  QCheckBox* ChkStartLoadMP3;
  QCheckBox* ChkPrnFileName;
  QCheckBox* ChkPrnFilePath;
  QCheckBox* ChkPrnFileSize;
  QCheckBox* ChkUseCtxExplorer;
  QCheckBox* ChkShowHiddenFolders;
  QCheckBox* ChkQuitWithEsc;
  QCheckBox* ChkDeleteConfirm;
  // Display
  QCheckBox* ChkFitShrinkOnly;
  QCheckBox* ChkHideCursor;
  QCheckBox* ChkImageInfo;
  QComboBox* CobInfoAlign;
  QLineEdit* EdSlideShowDelay;
  QCheckBox* ChkSlideShowFullScreen;
  QCheckBox* ChkSlideShowNoSaver;
  QCheckBox* ChkSlideShowAutoRestart;
  // More Options
  QLabel* LbImageEditor;
  QPushButton* BtnImageEditor;
  QLineEdit* EdCropFactor;
  QCheckBox* ChkHideMP3Explorer;
  QCheckBox* ChkUseMP3CrossFade;
  QLineEdit* EdMP3CrossFade;
  // Thumbnails
  QComboBox* CobThumbSize;
  QLineEdit* EdThumbPrnSize;
  QLineEdit* EdThumbPrnOffset;
  QCheckBox* ChkThumbsSave;
  QCheckBox* ChkThumbsHide;
  // File Associations
  QTreeWidget* LvFileAssos;
  QPushButton* BtnRegister;
  QPushButton* BtnSelectAll;
  QPushButton* BtnUnselectAll;

  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QPushButton* BtnHelp;

 protected:
  bool event(QEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void BuildGeneralPage();
  void BuildDisplayPage();
  void BuildMorePage();
  void BuildThumbnailsPage();
  void BuildAssociationPage();
  void FillAssociations();
  // Complete: every value; partial: the numbers, the editor and what is
  // enabled, after an edit.
  void ShowValues(bool AComplete);
  void ApplyTexts();
  // Each check box with the field of the record it edits.
  [[nodiscard]] std::vector<std::pair<QCheckBox*, bool*>> CheckFields(TPicrovaOptions& AOptions) const;
  // "Select All" and "Unselect All" belong to the association page.
  void PageChanged(int AIndex);
  void CheckAll(bool AChecked);
  void RegisterClick();
  void HelpClick();
  void LanguageChange(int AIndex);
  void ImageEditorClick();
  void ColorPanelClick(TFocusPanel* APanel);
  // A number field that lost the focus (or OK): its value into the copy.
  // False for a text that is no number: the field keeps it and the focus.
  bool TakeField(QLineEdit* AField, bool AShow = true);
  bool TakeEditedFields();

  QStringList FExtList;
  TPicrovaOptions FOptions;
  TFocusPanel* FPnColFullScreen;
  TFocusPanel* FPnColWindow;
  TDesktopAssociations FDesktopAssociations;
  TSetupAssociations* FAssociations = &FDesktopAssociations;
  std::vector<TAssociationRow> FRows;
  QLabel* FLbThumbSizeHint = nullptr;
  bool FShowing = false;
  // The field whose text was refused, until it is typed in again: OK or
  // Enter right after the refusal does not report it a second time.
  QLineEdit* FRefused = nullptr;
  // The row the mouse went down on and its check state then.
  QTreeWidgetItem* FPressedItem = nullptr;
  Qt::CheckState FPressedCheck = Qt::Unchecked;
};
