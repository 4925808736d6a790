#pragma once
// TfmScanner, "Scan Settings": where scanned images go, in which format with
// which options, and whether each is offered for turning before it is saved.
#include "imaging/bitmap/save_options.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class TGroupButton;

extern QString slngBrowseTitle;
extern QString slngBrowseCaption;

// The folder dialog the scan settings open: a title, a prompt, the start
// folder and the chosen folder; true when one was chosen. Program-wide, so
// that the folder browser can take its place and tests a stub; by default the
// platform's folder dialog with the prompt as its title.
using TSelectFolderFunc = std::function<bool(const QString& title, const QString& prompt,
                                             const QString& start, QString& folder)>;
TSelectFolderFunc& ScanTargetFolderDialog();

class TfmScanner : public QDialog {
  Q_OBJECT
 public:
  explicit TfmScanner(QWidget* parent = nullptr);

  // AIndex is the format's place in the combo (0 BMP, 1 JPG, 2 PNG). On OK
  // everything is written back (the folder with a trailing separator) and
  // true returned; on Cancel nothing changes.
  static bool Execute(QString& TargetFolder, bool& AskForRotate, int& AIndex,
                      TSaveOptionsImage& AOptions, QWidget* parent = nullptr);

  void Prepare(const QString& targetFolder, bool askForRotate, int index,
               const TSaveOptionsImage& options);
  [[nodiscard]] const QString& TargetFolder() const { return FTargetFolder; }
  [[nodiscard]] const TSaveOptionsImage& Options() const { return FOptions; }

  // The folder dialog at the present folder; a choice becomes the target.
  void BrowseFolder();
  // "Options...": the working copy's page of its type; the folder dialog
  // follows.
  void EditOptions();

  TGroupButton* GbTargetFolder;
  QCheckBox* ChkAsk;
  QComboBox* CobFileFormat;
  QPushButton* BtnOptions;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowFolder();

  QString FTargetFolder;
  TSaveOptionsImage FOptions = kSaveOptionsImageDefault;
  bool FShownOnce = false;
};
