#pragma once
// TfmDownSize, "Quick Downsize": chooses the box of the reduced copies, the
// file-date option and the downsizer's JPEG options; the user box is edited
// through the two links of its line.
#include "app/logic/down_size_rules.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TLinkLabel;

class TfmDownSize : public QDialog {
  Q_OBJECT
 public:
  explicit TfmDownSize(QWidget* parent = nullptr);
  ~TfmDownSize() override;

  // True on OK, with the chosen box and file-date option written back.
  static bool Execute(TDownSizeOpt& ADownSize, QWidget* parent = nullptr);

  // Puts the option into the controls and loads the user box.
  void Prepare(TDownSizeOpt option);
  [[nodiscard]] TDownSizeOpt Chosen() const;
  // A click on the user box's first (0, width) or second (1, height) link.
  void EditUserBox(int link);

  QLabel* LbCaption;
  std::array<QRadioButton*, kDownSizeCount> RadSize;  // the last is RadOther
  TLinkLabel* LbOther;
  QCheckBox* ChkKeepFileDate;
  QPushButton* BtnOptions;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 private:
  void ShowUserBox();

  TDownSizeBox FUserBox = kDefaultDownSizeUserBox;
};
