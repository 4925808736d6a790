#pragma once
// TfmBatchRename, "Batch Rename": new names for several files from one mask
// (app/logic/rename_mask), previewed in the text lister and carried out
// without ever overwriting a file; by default the originals go to the trash
// and copies carry the new names.
#include "core/controls/form_f1help.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLinkLabel;

// The texts of the unit "fmbatchren".
namespace fmbatchren {
extern QString slngErrorFileExists;
extern QString slngErrorNoNumber;
extern QString slngErrorMaskChars;
extern QString slngErrorRename;
extern QString slngComplete;
extern QString slngCompleteMove;
extern QString slngRenaming;
extern QString slngLbNumbers;
extern QString slngValueStart;
extern QString slngValueInc;
}  // namespace fmbatchren

// The visible name of the Verify listing.
inline constexpr QLatin1String kRenameListingFileName("~Rename.txt");

class TfmBatchRename : public TFormF1Help {
  Q_OBJECT
 public:
  explicit TfmBatchRename(QWidget* owner = nullptr);
  ~TfmBatchRename() override;

  // The dialog over the files, in their order; true when the renaming ran
  // to its end.
  static bool Execute(const QStringList& Files, QWidget* Owner);

  void SetSourceFiles(const QStringList& AFiles) { FSourceFiles = AFiles; }
  [[nodiscard]] const QStringList& SourceFiles() const { return FSourceFiles; }
  [[nodiscard]] const QStringList& DestFiles() const { return FDestFiles; }
  [[nodiscard]] int Start() const { return FStart; }
  [[nodiscard]] int Inc() const { return FInc; }

  // The new names and their check, with the check's message; on success
  // the five settings are stored.
  bool BuildDestNames();
  void BtnVerifyClick();
  void BtnStartClick();
  // A link of LbInfo ("help") or LbNumbers ("start", "inc").
  void LinkClick(const QString& ALink);
  // The counter text of LbNumbers, renewed when start or increment change.
  void ShowCounterText();

  QGroupBox* GbOptions = nullptr;
  QLabel* LbMask = nullptr;
  QLineEdit* EdMask = nullptr;
  TLinkLabel* LbInfo = nullptr;
  TLinkLabel* LbNumbers = nullptr;
  QCheckBox* ChkExifDate = nullptr;
  QCheckBox* ChkBackup = nullptr;
  QPushButton* BtnStart = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnVerify = nullptr;
  QPushButton* BtnHelp = nullptr;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void EnableControls(bool AEnabled);
  bool RenameFiles();

  QStringList FSourceFiles;
  QStringList FDestFiles;
  int FStart = 1;
  int FInc = 1;
};
