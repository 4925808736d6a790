#pragma once
// TfmRotWizard, the rotation wizard's window: the JPEGs whose EXIF
// orientation asks for a quarter turn; "Rotate now!" turns the selected
// files upright, losslessly.
#include "app/logic/rotate_scan.h"
#include "app/tools/wizard_file_list.h"

class TfmRotWizard : public TfmWizardFileList {
  Q_OBJECT
 public:
  explicit TfmRotWizard(QWidget* owner = nullptr);

  // Shows the wizard modally over the scanned list (which keeps the files
  // not turned); Modified: CurrentFile was turned.
  bool Execute(TRotateList& AFileList, TBmpFileImageList* ABmpList, const QString& CurrentFile,
               bool& Modified);
  void Prepare(TRotateList& AFileList, TBmpFileImageList* ABmpList, const QString& CurrentFile);

  [[nodiscard]] bool Modified() const { return FModified; }
  // The turn of one file; tests hand in one with their own trash copy.
  void SetJob(TRotateFileJob job) { FJob = std::move(job); }

 protected:
  [[nodiscard]] qsizetype EntryCount() const override;
  [[nodiscard]] QString EntryFileName(qsizetype entry) const override;
  [[nodiscard]] QStringList EntryTexts(qsizetype entry) const override;
  bool RunEntry(qsizetype entry) override;
  void DropEntries(const std::vector<bool>& drop) override;
  void TurnPreview(qsizetype entry, TBitmap& bitmap) override;
  void RunEnded() override;

 private:
  TRotateList* FFileList = nullptr;
  QString FCurrentFile;
  bool FModified = false;
  // "file: reason" of each file of the run that could not be turned and is
  // to be told.
  QStringList FFailures;
  TRotateFileJob FJob;
};

// The main window's order: the scan under the wait window, the message when
// nothing is to be turned, else the wizard. True when the current file was
// turned (the caller reloads it).
bool ExecuteRotWizard(QWidget* AOwner, const QStringList& AFiles, TBmpFileImageList* ABmpList,
                      const QString& ACurrentFile);
