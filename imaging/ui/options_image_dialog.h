#pragma once
// TfmOptionsImage, "Image Format Options": edits the image save options on
// three pages (BMP, JPG, PNG), one of which the caller usually shows alone.
#include "core/controls/color.h"
#include "imaging/bitmap/save_options.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class TFocusPanel;

// The unit's translatable texts, English until a language is applied.
extern QString slngJPGQuality;  // "%d" takes the quality
extern QString slngPF1bit;
extern QString slngPF4bit;
extern QString slngPF8bit;
extern QString slngPF16bit;
extern QString slngPF24bit;

class TfmOptionsImage : public QDialog {
  Q_OBJECT
 public:
  explicit TfmOptionsImage(QWidget* parent = nullptr);

  // Runs the dialog on a copy of the options; true, with the edited copy
  // written back, only when the user closed it with OK. Without all pages
  // only the page of the selected type is shown.
  static bool Execute(TSaveOptionsImage& AOptions, bool EnableAllPages, QWidget* parent = nullptr);
  // The JPG page alone for a JPG record.
  static bool ExecuteJPG(TSaveOptionsJPG& AJPGOptions, QWidget* parent = nullptr);

  // Puts the options into the controls (the form's part of Execute).
  void Prepare(const TSaveOptionsImage& options, bool enableAllPages);
  [[nodiscard]] const TSaveOptionsImage& Options() const { return FOptions; }

  // Asks for a colour, starting at the given one; the platform's colour
  // dialog unless replaced (tests do).
  std::function<bool(TColor& color)> PickColor;

  QTabWidget* PageControl;
  QComboBox* CobBMPColors;
  QCheckBox* ChkJpgProgressive;
  QCheckBox* ChkJpgGrayScale;
  QSlider* TrackBar;
  QLabel* LbJPGQuality;
  QComboBox* CobPngColors;
  QComboBox* CobPngCompression;
  QCheckBox* ChkPngInterlaced;
  QCheckBox* ChkPngTransparency;
  QLabel* LbPngColTransparent;
  QWidget* PnPngColTransparent;
  TFocusPanel* ColorPanel;  // fills PnPngColTransparent
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 private:
  void ShowOptions();
  void AllClick();
  void ColorPanelClick();

  TSaveOptionsImage FOptions = kSaveOptionsImageDefault;
  bool FInUpdate = false;
};
