#pragma once
// TfmResampleImage, "Resample Image": a new width and height for the image in
// the view, in pixels, millimetres or per cent, with a resolution and the
// anti-aliasing choice. The field rules are app/logic/resample_setup's.
#include "app/logic/resample_setup.h"
#include "core/controls/form_f1help.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TBitmap;
class TBtnHelp;

extern QString slngDimPixels;
extern QString slngDimMM;

class TfmResampleImage : public TFormF1Help {
  Q_OBJECT
 public:
  explicit TfmResampleImage(QWidget* parent = nullptr);
  ~TfmResampleImage() override;

  // The bitmap's size and resolution (the screen's where it has none) to
  // start from; true on OK with the chosen setup.
  static bool Execute(const TBitmap& ABitmap, TImgRebuildSetup& RebuildSetup,
                      QWidget* parent = nullptr);

  void Prepare(const TImgRebuildSetup& setup);
  [[nodiscard]] const TImgRebuildSetup& Setup() const { return FSetup; }

  // Takes the field being edited, as leaving it does; false (after the
  // conversion error) when it holds no number.
  bool TakePendingField();

  void accept() override;

  QComboBox* CobDimensions;
  QLineEdit* EdWidth;
  QLineEdit* EdHeight;
  QLineEdit* EdScaleWidth;
  QLineEdit* EdScaleHeight;
  QLineEdit* EdResHorz;
  QCheckBox* ChkAntiAlias;
  QCheckBox* ChkAspectRatio;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  TBtnHelp* BtnHelp;

 private:
  void ShowFields();
  bool TakeField(TResampleField field);
  void UnitsChanged();

  TImgRebuildSetup FSetup;
  // The field typed in since it was last shown, if any.
  QLineEdit* FEdited = nullptr;
  // The field whose text was refused, until it is typed in again: OK or
  // Enter right after the refusal does not report it a second time.
  QLineEdit* FRefused = nullptr;
};
