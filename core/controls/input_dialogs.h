#pragma once
// The small modal input dialogs, built in code: a text or number with
// validation, one of several options, several of several options, a free
// text sized by the dialog font, and the save dialog for text listings. The
// layouts and the "all" box logic are plain functions, so they are checked
// without widgets.
#include "core/controls/key_filters.h"

#include <QDialog>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class TTextMetrics;

// ---- layouts

// A prompt over a block of radio buttons or check boxes (see SetTexts).
struct TChoiceLayout {
  QRect prompt;
  std::vector<QRect> items;
  QSize used;  // the right and bottom edges the group reaches, from the parent's origin
};

// The prompt at (left, top), wrapped to the right edge; the items `extraWidth`
// wider than the widest text, in columns filled top to bottom, 24 pixels a
// row, the first row 20 pixels below the prompt and 8 pixels right of left.
TChoiceLayout LayoutChoiceTexts(const TTextMetrics& metrics, int left, int top,
                                const QString& prompt, const QStringList& texts, int count,
                                int columns, int extraWidth, int minRight, int maxRight,
                                int itemHeight);

// The height of a text word-wrapped to a width, by its lines.
int WrappedTextHeight(const TTextMetrics& metrics, const QString& text, int width);

// TGenericInputForm: prompt on the left, edit 20 pixels right of it, OK and
// Cancel under them at the right.
struct TGenericInputLayout {
  QRect prompt;
  QRect edit;
  QRect ok;
  QRect cancel;
  QSize client;
};
TGenericInputLayout LayoutGenericInput(QSize promptSize, int editWidth, int editHeight,
                                       int captionWidth);

// InputQueryDlg: everything in units of the dialog font's average character
// (cx, cy).
struct TInputQueryLayout {
  QRect prompt;
  QRect edit;
  QRect ok;
  QRect cancel;
  QSize client;
};
TInputQueryLayout LayoutInputQuery(int cx, int cy, int promptHeight, int editHeight);
// The widest the prompt may be, for wrapping it.
int InputQueryPromptWidth(int cx);

// SelectChecksDlg's client width for the widest entry's text width.
int SelectChecksFormWidth(int widestEntry);

// ---- the "all" box of SelectChecksDlg

using TCheckStates = std::vector<Qt::CheckState>;

// The state the all box (index 0) shows for the others: unchecked when none
// is checked, checked when all are, grey otherwise.
Qt::CheckState AllBoxState(const TCheckStates& states);
// The reaction to a user click on box `clicked`, given the states after the
// platform toggled it: the all box (a grey state counting as unchecked and
// turned into checked) sets every other box; any other box sets the all box.
void ReactToCheckClick(TCheckStates& states, int clicked);

// ---- building blocks

using TValidateInputEvent = std::function<bool(const QString& input)>;
using TButtonClickEvent = std::function<void(QAbstractButton* sender)>;

// A prompt and a group of radio buttons on a parent (the parent owns the
// widgets); the first is checked.
class TRadioButtons {
 public:
  // Raises std::invalid_argument for no buttons.
  TRadioButtons(QWidget* parent, int left, int top, int numRadios);

  QSize SetTexts(const TTextMetrics& metrics, const QString& prompt, const QStringList& radios,
                 int minRight, int maxRight);
  // Measured with the parent's font.
  QSize SetTexts(const QString& prompt, const QStringList& radios, int minRight, int maxRight);

  [[nodiscard]] int Columns() const { return FColumns; }
  void SetColumns(int columns) { FColumns = columns; }
  // The first checked index, 0 when none.
  [[nodiscard]] int CheckedIndex() const;
  // Checks the button at the index, clamped to the buttons there are.
  void SetCheckedIndex(int index);
  [[nodiscard]] const TButtonClickEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TButtonClickEvent handler);

  [[nodiscard]] int Count() const { return static_cast<int>(FRadioButtons.size()); }
  [[nodiscard]] QRadioButton* Button(int index) const { return FRadioButtons.at(index); }
  [[nodiscard]] QLabel* Prompt() const { return FLbPrompt; }

 private:
  QWidget* FParent;
  QLabel* FLbPrompt;
  std::vector<QRadioButton*> FRadioButtons;
  QButtonGroup* FGroup;
  int FLeft;
  int FTop;
  int FColumns = 1;
  TButtonClickEvent FOnClick;
  std::unique_ptr<QObject> FClickContext;
};

// A prompt and a column of check boxes on a parent, all unchecked. At most
// 31, so that their bit set fits a signed 32-bit value.
class TCheckBoxes {
 public:
  static constexpr int kMaxChecks = 31;
  // Raises std::invalid_argument for more than kMaxChecks or fewer than 0.
  TCheckBoxes(QWidget* parent, int left, int top, int numChecks);

  QSize SetTexts(const TTextMetrics& metrics, const QString& prompt, const QStringList& checks,
                 int minRight, int maxRight);
  QSize SetTexts(const QString& prompt, const QStringList& checks, int minRight, int maxRight);

  // Bit i is box i.
  [[nodiscard]] quint32 Checked() const;
  // Checks the boxes whose bits are set; leaves the others.
  void SetChecked(quint32 bits);

  [[nodiscard]] int Count() const { return static_cast<int>(FCheckBoxes.size()); }
  [[nodiscard]] QCheckBox* Box(int index) const { return FCheckBoxes.at(index); }
  [[nodiscard]] QLabel* Prompt() const { return FLbPrompt; }

 private:
  QWidget* FParent;
  QLabel* FLbPrompt;
  std::vector<QCheckBox*> FCheckBoxes;
  int FLeft;
  int FTop;
};

// ---- dialogs

// Placed on the monitor of the active window and centred there, fixed size,
// only the system menu, the dialog font.
void PrepareDialogForm(QDialog* form);

class TGenericInputForm : public QDialog {
  Q_OBJECT
 public:
  TGenericInputForm(QWidget* owner, const QString& caption, const QString& prompt,
                    const QString& value, TKeyPressEvent edKeyPress);

  void SetEditWidth(int width);
  void SetOnValidateInput(TValidateInputEvent handler) { FOnValidateInput = std::move(handler); }
  [[nodiscard]] QString Text() const;
  [[nodiscard]] QLineEdit* Edit() const { return FEdit; }
  [[nodiscard]] QPushButton* OkButton() const { return FBtnOK; }

  // The range of the integer inputs and the text of their range message.
  void SetRange(double minInt, double maxInt, const QString& format);
  // Accepts a text that is a 32-bit integer within the range; otherwise
  // shows the range message and refuses.
  bool ValidateIntegerRange(const QString& input) const;

  void accept() override;

 private:
  void ApplyLayout();

  QLabel* FLbPrompt;
  QLineEdit* FEdit;
  QPushButton* FBtnOK;
  QPushButton* FBtnCancel;
  TValidateInputEvent FOnValidateInput;
  double FMinInt = 0;
  double FMaxInt = 0;
  QString FFormat;
  int FEditWidth = 80;
};

// The text of a conversion failure, as the integer inputs show it.
QString NotAnIntegerMessage(const QString& text);
// "Value out of range [%0.0n..%0.0n]!" with the bounds in the locale's style.
QString RangeMessage(const QString& format, double minInt, double maxInt);

bool InputTextDlg(const QString& caption, const QString& prompt, QString& value,
                  TValidateInputEvent onValidateInput = {}, TKeyPressEvent edKeyPress = {});
bool InputInteger(const QString& caption, const QString& prompt, bool allowNegative, int& value);
bool InputIntegerRange(const QString& caption, const QString& prompt, bool allowNegative,
                       int& value, int min, int max);

bool SelectOptionDlg(const QString& caption, const QString& prompt, const QStringList& options,
                     int& index);
bool SelectOptionDlgEx(const QString& caption, const QString& prompt, const QStringList& options,
                       int& index, const QString& helpJump);

// Raises std::invalid_argument for more boxes than TCheckBoxes holds.
bool SelectChecksDlg(const QString& caption, const QString& prompt, const QStringList& options,
                     const QString& allText, int& bits);
bool SelectChecksDlgEx(const QString& caption, const QString& prompt, const QStringList& options,
                       const QString& allText, int& bits, const QString& helpJump);

bool InputQueryDlg(const QString& caption, const QString& prompt, QString& value, int maxLength);

bool ExecuteSaveTextFileDlg(const QString& caption, const QString& folder,
                            const QString& fileName, QString& resultName);
