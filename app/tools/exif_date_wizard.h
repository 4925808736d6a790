#pragma once
// TfmExifDateWizard, "Exif Time Stamp Wizard": the files whose modification
// time differs from their EXIF recording time; "Time Stamp Now!" sets the
// selected files' modification time to it.
#include "app/logic/exif_date_scan.h"
#include "app/tools/wizard_file_list.h"

class TfmExifDateWizard : public TfmWizardFileList {
  Q_OBJECT
 public:
  explicit TfmExifDateWizard(QWidget* owner = nullptr);

  // Shows the wizard modally over the scanned list (which keeps the files
  // not done); Modified tells that a file's time was set, so that what the
  // window shows of that file is read again.
  bool Execute(TExifDateList& AFileList, TBmpFileImageList* ABmpList, const QString& CurrentFile,
               bool& Modified);
  // A file's time was set since Prepare.
  [[nodiscard]] bool Modified() const { return FModified; }
  // What Execute does before the modal loop.
  void Prepare(TExifDateList& AFileList, TBmpFileImageList* ABmpList, const QString& CurrentFile);

 protected:
  [[nodiscard]] qsizetype EntryCount() const override;
  [[nodiscard]] QString EntryFileName(qsizetype entry) const override;
  [[nodiscard]] QStringList EntryTexts(qsizetype entry) const override;
  bool RunEntry(qsizetype entry) override;
  void DropEntries(const std::vector<bool>& drop) override;

 private:
  TExifDateList* FFileList = nullptr;
  QString FCurrentFile;
  bool FModified = false;
};

// The main window's order: the scan of the files under the wait window,
// the message when none is left, else the wizard. Nothing is shown when the
// scan was cancelled. True when the wizard changed files.
bool ExecuteExifDateWizard(QWidget* AOwner, const QStringList& AFiles, TBmpFileImageList* ABmpList,
                           const QString& ACurrentFile);
