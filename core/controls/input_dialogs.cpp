/*
 * Builds small modal dialogs in code: text and number input, a choice by radio buttons or check
 * boxes, a query box and a save-file prompt. The layout functions compute rectangles from font
 * metrics and sizes without touching widgets; the dialog functions create the widgets, apply those
 * rectangles, fix the form's size through PrepareDialogForm and run exec. Entered texts and
 * numbers reach the caller's variable after OK. The radio and check box groups keep pointers to
 * widgets that their parent owns, so they are of use only while the form exists. Check box choices
 * travel as a bit mask, box 0 in bit 0.
 */
#include "core/controls/input_dialogs.h"

#include "core/language/common_texts.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/form_f1help.h"
#include "core/message_sink.h"
#include "core/controls/save_dialogs.h"
#include "core/text/text_metrics.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
constexpr int kRowStep = 24;
constexpr int kFirstRowGap = 20;
constexpr int kItemIndent = 8;

// Rounds up, so that a text 61.2 pixels wide gets 62 and does not lose its edge.
int Ceil(qreal value)
{
  return static_cast<int>(std::ceil(value));
}

int WidestText(const TTextMetrics& metrics, const QStringList& texts)
{
  qreal widest = 0;
  for (const QString& text : texts)
    widest = std::max(widest, metrics.TextWidth(text));
  return Ceil(widest);
}

TFontTextMetrics MetricsOf(QWidget* widget)
{
  return TFontTextMetrics(widget->font(), widget);
}

// OK, Cancel and an optional Help, right-aligned on one row.
struct TButtonRow {
  QRect ok, cancel, help;
};

// Works from the right edge inwards, so leaving out Help moves the other two to the right instead
// of leaving a hole. With a clientWidth of 350 and Help the left edges are 267 for Help, 186 for
// Cancel and 105 for OK; without Help, Cancel is at 267, OK at 186 and help stays a null
// rectangle.
TButtonRow LayoutButtonRow(int clientWidth, int top, bool withHelp)
{
  TButtonRow row;
  int right = clientWidth - kMargin;
  if (withHelp) {
    row.help = QRect(right - kButtonWidth, top, kButtonWidth, kButtonHeight);
    right = row.help.left() - kButtonGap;
  }
  row.cancel = QRect(right - kButtonWidth, top, kButtonWidth, kButtonHeight);
  row.ok = QRect(row.cancel.left() - kButtonGap - kButtonWidth, top, kButtonWidth,
                 kButtonHeight);
  return row;
}

QPushButton* AddOkButton(QDialog* form)
{
  auto* ok = new QPushButton(slngDefOkCap, form);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  // QDialog::accept is virtual, so a form with its own accept, such as TGenericInputForm, gets its
  // check run on OK.
  QObject::connect(ok, &QPushButton::clicked, form, &QDialog::accept);
  return ok;
}

QPushButton* AddCancelButton(QDialog* form)
{
  auto* cancel = new QPushButton(slngDefCancelCap, form);
  // Push buttons in a dialog are auto-default unless told otherwise and would then take over the
  // Enter key from OK while focused.
  cancel->setAutoDefault(false);
  QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
  return cancel;
}

QPushButton* AddHelpButton(TFormF1Help* form)
{
  auto* help = new QPushButton(slngDefBtnHelp, form);
  help->setAutoDefault(false);
  QObject::connect(help, &QPushButton::clicked, form,
                   [form] { ShowHelpTopic(form->HelpJump()); });
  // Visibility is settled here, once, while the click handler reads the topic anew. The form
  // therefore needs its help topic before the button is added.
  help->setVisible(!form->HelpJump().isEmpty());
  return help;
}

// OK, Cancel and Help (shown with a help topic) below the choices; sizes
// and places the form.
void AddChoiceButtons(TFormF1Help& form, int width, int choicesBottom)
{
  QPushButton* ok = AddOkButton(&form);
  QPushButton* cancel = AddCancelButton(&form);
  QPushButton* help = AddHelpButton(&form);
  // The row reserves room for Help by the same test that shows the button, so a hidden Help takes
  // no space.
  const TButtonRow row = LayoutButtonRow(width, choicesBottom + 12, !form.HelpJump().isEmpty());
  ok->setGeometry(row.ok);
  cancel->setGeometry(row.cancel);
  help->setGeometry(row.help);
  form.resize(width, row.ok.top() + row.ok.height() + kMargin);
  // Comes after the resize, because it fixes the form at the size it has at that moment.
  PrepareDialogForm(&form);
}

int ItemHeight(QWidget* item)
{
  return item->sizeHint().height();
}

// Prompts break their lines at "\r" as well as "\n"; a label only knows "\n".
QString PromptLines(const QString& text)
{
  QString lines = text;
  // The pair is replaced first; a lone "\r" first would turn each "\r\n" into two line breaks.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  return lines;
}

// Sets the texts and places prompt and items by LayoutChoiceTexts.
template <typename Item>
QSize SetChoiceTexts(const TTextMetrics& metrics, QLabel* prompt, const std::vector<Item*>& items,
                     int left, int top, const QString& promptText, const QStringList& texts,
                     int columns, int extraWidth, int minRight, int maxRight)
{
  prompt->setText(PromptLines(promptText));
  // value() yields an empty string past the end of the list, so buttons without a text become
  // blank instead of failing.
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i]->setText(texts.value(static_cast<qsizetype>(i)));
  const int count = static_cast<int>(items.size());
  // The first item's height stands for all of them, read after its text is set.
  const int itemHeight = items.empty() ? 0 : ItemHeight(items.front());
  const TChoiceLayout layout = LayoutChoiceTexts(metrics, left, top, promptText, texts, count,
                                                 columns, extraWidth, minRight, maxRight,
                                                 itemHeight);
  prompt->setGeometry(layout.prompt);
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i]->setGeometry(layout.items[i]);
  return layout.used;
}

QLabel* NewPrompt(QWidget* parent)
{
  auto* label = new QLabel(parent);
  // The label wraps within its width, as WrappedTextHeight assumes when it reserves the height.
  label->setWordWrap(true);
  // Keeps a prompt holding "<" or "&lt;" from being read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

// ---- layouts

int WrappedTextHeight(const TTextMetrics& metrics, const QString& text, int width)
{
  // The explicit breaks are split first, then WrapTextLines breaks the lines that are too wide, so
  // the count covers both kinds. An empty text still counts as one line going in.
  QStringList lines = PromptLines(text).split(u'\n');
  WrapTextLines(metrics, lines, width, 0);
  return Ceil(lines.size() * metrics.Height());
}

// Places the prompt at the top and the items below it in equal columns, each as wide as the widest
// text plus extraWidth. A minRight or maxRight of 0 or less sets no limit; maxRight is applied
// last and wins for the prompt's right edge. Neither changes the item width, so used can reach
// beyond maxRight.
TChoiceLayout LayoutChoiceTexts(const TTextMetrics& metrics, int left, int top,
                                const QString& prompt, const QStringList& texts, int count,
                                int columns, int extraWidth, int minRight, int maxRight,
                                int itemHeight)
{
  TChoiceLayout layout;
  columns = std::max(columns, 1);
  const int itemWidth = WidestText(metrics, texts.mid(0, count)) + extraWidth;
  const int itemsLeft = left + kItemIndent;
  int right = itemsLeft + itemWidth;
  if (minRight > 0)
    right = std::max(right, minRight);
  if (maxRight > 0)
    right = std::min(right, maxRight);
  const int promptWidth = std::max(right - left, 0);
  layout.prompt = QRect(left, top, promptWidth, WrappedTextHeight(metrics, prompt, promptWidth));

  // Rounds up and fills column by column: 5 items in 2 columns give 3 rows, items 0 to 2 in the
  // first column and 3 and 4 in the second. With no items rows is 0, but the loop that divides by
  // it does not run.
  const int rows = count > 0 ? (count - 1) / columns + 1 : 0;
  const int firstTop = layout.prompt.top() + layout.prompt.height() + kFirstRowGap;
  int usedRight = std::max(right, minRight);
  int usedBottom = layout.prompt.top() + layout.prompt.height();
  for (int i = 0; i < count; ++i) {
    const int column = i / rows;
    const int row = i % rows;
    const QRect item(itemsLeft + column * itemWidth, firstTop + row * kRowStep, itemWidth,
                     itemHeight);
    layout.items.push_back(item);
    usedRight = std::max(usedRight, item.left() + item.width());
  }
  // The lowest button, not the last: with several columns the last one can
  // sit in the top row of its column.
  for (const QRect& item : layout.items)
    usedBottom = std::max(usedBottom, item.top() + item.height());
  layout.used = QSize(usedRight, usedBottom);
  return layout;
}

// Centres prompt and edit on a common row as high as the taller one. A prompt of 60 by 16 and an
// edit of 150 by 24 put the prompt at 8, 12 and the edit at 88, 8; the width is 238 + 8 = 246
// unless the caption needs more, the buttons start at 44 and the client height is 77.
TGenericInputLayout LayoutGenericInput(QSize promptSize, int editWidth, int editHeight,
                                       int captionWidth)
{
  TGenericInputLayout layout;
  const int rowHeight = std::max(promptSize.height(), editHeight);
  layout.prompt = QRect(QPoint(kMargin, kMargin + (rowHeight - promptSize.height()) / 2),
                        promptSize);
  const int editLeft = layout.prompt.left() + promptSize.width() + 20;
  layout.edit = QRect(editLeft, kMargin + (rowHeight - editHeight) / 2, editWidth, editHeight);
  const int width =
      std::max(std::max(layout.edit.left() + layout.edit.width(), 188) + kMargin,
               captionWidth + 80);
  const TButtonRow row = LayoutButtonRow(width, kMargin + rowHeight + 12, false);
  layout.ok = row.ok;
  layout.cancel = row.cancel;
  layout.client = QSize(width, row.ok.top() + row.ok.height() + kMargin);
  return layout;
}

// Multiplies before dividing to keep the precision: cx 7 gives 287, while 7 / 4 first would give
// 164. The caller needs this width to measure the prompt's height before the layout exists.
int InputQueryPromptWidth(int cx)
{
  return 164 * cx / 4;
}

// Stacks prompt, edit and buttons, with the sizes scaled by the font's cx and cy while margins and
// buttons stay in pixels. With cx 7, cy 16, a prompt height of 16 and an edit height of 24 the
// form is 350 wide, the edit is at 37, the buttons are at 69 and the client height is 102.
TInputQueryLayout LayoutInputQuery(int cx, int cy, int promptHeight, int editHeight)
{
  TInputQueryLayout layout;
  const int width = 200 * cx / 4;
  layout.prompt = QRect(kMargin, 8 * cy / 8, InputQueryPromptWidth(cx), promptHeight);
  layout.edit = QRect(kMargin, layout.prompt.top() + promptHeight + 5, width - 2 * kMargin,
                      editHeight);
  const int top = layout.edit.top() + editHeight + 8;
  layout.cancel = QRect(width - kMargin - 90, top, 90, 25);
  layout.ok = QRect(layout.cancel.left() - kMargin - 90, top, 90, 25);
  layout.client = QSize(width, top + 25 + kMargin);
  return layout;
}

// Around a wide entry the layout needs 16 pixels on the left, 32 for the box and 8 for the margin,
// 56 in all, so 60 leaves 4 to spare. Both branches meet at 290, which gives 350.
int SelectChecksFormWidth(int widestEntry)
{
  return widestEntry >= 290 ? widestEntry + 60 : 350;
}

// ---- the all box

Qt::CheckState AllBoxState(const TCheckStates& states)
{
  // Counts from 1, since entry 0 is the all box itself and its old state must not matter. Two of
  // three checked give PartiallyChecked; with no other boxes the count is 0 and the result
  // Unchecked.
  int checked = 0;
  for (std::size_t i = 1; i < states.size(); ++i)
    if (states[i] == Qt::Checked)
      ++checked;
  if (checked == 0)
    return Qt::Unchecked;
  return checked == static_cast<int>(states.size()) - 1 ? Qt::Checked : Qt::PartiallyChecked;
}

void ReactToCheckClick(TCheckStates& states, int clicked)
{
  if (states.empty() || clicked < 0 || clicked >= static_cast<int>(states.size()))
    return;
  if (clicked == 0) {
    // A click moves a tristate box from unchecked to partial, then to checked. Raising partial to
    // checked makes one click on an empty all box select everything, and the next one clear it.
    if (states[0] == Qt::PartiallyChecked)
      states[0] = Qt::Checked;
    for (std::size_t i = 1; i < states.size(); ++i)
      states[i] = states[0];
  } else {
    // A click on another box leaves the others alone; the all box merely follows them.
    states[0] = AllBoxState(states);
  }
}

// ---- TRadioButtons

TRadioButtons::TRadioButtons(QWidget* parent, int left, int top, int numRadios)
    : FParent(parent), FLeft(left), FTop(top)
{
  if (numRadios <= 0)
    throw std::invalid_argument("fmwait.TRadioButtons.Create: NumRadios must not be zero!");
  FLbPrompt = NewPrompt(parent);
  FLbPrompt->move(left, top);
  // A group of their own, so radio buttons elsewhere on the parent stay apart.
  FGroup = new QButtonGroup(parent);
  for (int i = 0; i < numRadios; ++i) {
    auto* button = new QRadioButton(parent);
    FGroup->addButton(button, i);
    FRadioButtons.push_back(button);
  }
  // One button is checked from the start and the group keeps the choice exclusive, so CheckedIndex
  // finds a button.
  FRadioButtons.front()->setChecked(true);
}

QSize TRadioButtons::SetTexts(const TTextMetrics& metrics, const QString& prompt,
                              const QStringList& radios, int minRight, int maxRight)
{
  // Mended here because FColumns divides the count in the layout.
  FColumns = std::max(FColumns, 1);
  return SetChoiceTexts(metrics, FLbPrompt, FRadioButtons, FLeft, FTop, prompt, radios, FColumns,
                        24, minRight, maxRight);
}

QSize TRadioButtons::SetTexts(const QString& prompt, const QStringList& radios, int minRight,
                              int maxRight)
{
  return SetTexts(MetricsOf(FParent), prompt, radios, minRight, maxRight);
}

int TRadioButtons::CheckedIndex() const
{
  for (int i = 0; i < Count(); ++i)
    if (FRadioButtons[i]->isChecked())
      return i;
  return 0;
}

void TRadioButtons::SetCheckedIndex(int index)
{
  // Out-of-range values go to the nearest end: with 3 buttons, -1 checks the first and 7 the last.
  // Count() is at least 1, as the constructor refuses less, so the clamp range is valid.
  FRadioButtons[std::clamp(index, 0, Count() - 1)]->setChecked(true);
}

void TRadioButtons::SetOnClick(TButtonClickEvent handler)
{
  FOnClick = std::move(handler);
  // The connections live with the context, so a new handler drops the old.
  FClickContext = std::make_unique<QObject>();
  if (!FOnClick)
    return;
  // Each connection holds its own copy of the handler. clicked follows the user's clicks, not
  // setChecked, so SetCheckedIndex does not call it.
  for (QRadioButton* button : FRadioButtons)
    QObject::connect(button, &QRadioButton::clicked, FClickContext.get(),
                     [handler = FOnClick, button] { handler(button); });
}

// ---- TCheckBoxes

TCheckBoxes::TCheckBoxes(QWidget* parent, int left, int top, int numChecks)
    : FParent(parent), FLeft(left), FTop(top)
{
  // Each box needs a bit of its own in the 32-bit mask of Checked and SetChecked, hence the upper
  // limit. Zero is allowed, unlike for radio buttons, and leaves just the prompt.
  if (numChecks < 0 || numChecks > kMaxChecks)
    throw std::invalid_argument(
        "fmwait.TCheckBoxes.Create: NumChecks must lie between 0 and 31!");
  FLbPrompt = NewPrompt(parent);
  FLbPrompt->move(left, top);
  for (int i = 0; i < numChecks; ++i)
    FCheckBoxes.push_back(new QCheckBox(parent));
}

QSize TCheckBoxes::SetTexts(const TTextMetrics& metrics, const QString& prompt,
                            const QStringList& checks, int minRight, int maxRight)
{
  return SetChoiceTexts(metrics, FLbPrompt, FCheckBoxes, FLeft, FTop, prompt, checks, 1, 32,
                        minRight, maxRight);
}

QSize TCheckBoxes::SetTexts(const QString& prompt, const QStringList& checks, int minRight,
                            int maxRight)
{
  return SetTexts(MetricsOf(FParent), prompt, checks, minRight, maxRight);
}

quint32 TCheckBoxes::Checked() const
{
  // A partially checked box counts as not checked. Boxes 0 and 2 checked give 1 + 4 = 5.
  quint32 bits = 0;
  for (int i = 0; i < Count(); ++i)
    if (FCheckBoxes[i]->checkState() == Qt::Checked)
      bits |= quint32(1) << i;
  return bits;
}

// Adds checks but takes none away: a zero bit leaves its box as it is, and bits beyond the last
// box are ignored.
void TCheckBoxes::SetChecked(quint32 bits)
{
  for (int i = 0; i < Count(); ++i)
    if (bits & (quint32(1) << i))
      FCheckBoxes[i]->setChecked(true);
}

// ---- dialogs

void PrepareDialogForm(QDialog* form)
{
  // CustomizeWindowHint switches off the default title bar parts, so just the ones named here
  // appear. Changing the flags hides a visible window, so this belongs before the form is shown.
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Whoever calls this must have given the form its final size.
  form->setFixedSize(form->size());
  QWidget* active = QApplication::activeWindow();
  // The form opens on the screen the user is working on; without an active window the primary one
  // serves.
  QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    QRect frame = form->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
  }
}

TGenericInputForm::TGenericInputForm(QWidget* owner, const QString& caption,
                                     const QString& prompt, const QString& value,
                                     TKeyPressEvent edKeyPress)
    : QDialog(owner)
{
  setWindowTitle(caption);
  FLbPrompt = new QLabel(PromptLines(prompt), this);
  FLbPrompt->setTextFormat(Qt::PlainText);
  FEdit = new QLineEdit(value, this);
  FEdit->setMaxLength(255);
  // Follows setMaxLength, which resets the selection; typing then replaces the proposed value.
  FEdit->selectAll();
  if (edKeyPress)
    SetEditKeyPress(FEdit, std::move(edKeyPress));
  FBtnOK = AddOkButton(this);
  FBtnCancel = AddCancelButton(this);
  // Measures the title, the prompt and the edit, so all of them must exist by now.
  ApplyLayout();
  FEdit->setFocus();
}

void TGenericInputForm::ApplyLayout()
{
  const TFontTextMetrics metrics = MetricsOf(this);
  const QSize promptSize(Ceil(metrics.TextWidth(FLbPrompt->text())), Ceil(metrics.Height()));
  const TGenericInputLayout layout =
      LayoutGenericInput(promptSize, FEditWidth, FEdit->sizeHint().height(),
                         Ceil(metrics.TextWidth(windowTitle())));
  FLbPrompt->setGeometry(layout.prompt);
  FEdit->setGeometry(layout.edit);
  FBtnOK->setGeometry(layout.ok);
  FBtnCancel->setGeometry(layout.cancel);
  // Lifts a fixed size set earlier, which would otherwise hold back the resize below.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  resize(layout.client);
}

void TGenericInputForm::SetEditWidth(int width)
{
  FEditWidth = width;
  ApplyLayout();
  // ApplyLayout has released the size limits, so they are fixed again at the new size.
  setFixedSize(size());
}

QString TGenericInputForm::Text() const
{
  return FEdit->text();
}

void TGenericInputForm::SetRange(double minInt, double maxInt, const QString& format)
{
  FMinInt = minInt;
  FMaxInt = maxInt;
  FFormat = format;
}

// Both bounds are part of the range, and an int converts to double exactly, so the comparison
// loses nothing. Text that is no integer, such as an empty one or "1.5", gets the same range
// message.
bool TGenericInputForm::ValidateIntegerRange(const QString& input) const
{
  bool ok = false;
  const int value = input.toInt(&ok);
  if (ok && value >= FMinInt && value <= FMaxInt)
    return true;
  CurrentMessageSink().ShowMessage({RangeMessage(FFormat, FMinInt, FMaxInt), mtError, mbOK, 0,
                                    TMessageDlgMode::Platform});
  return false;
}

void TGenericInputForm::accept()
{
  // Returning without the base call keeps the dialog open with the text still in the edit. Without
  // a validator any text is accepted.
  if (FOnValidateInput && !FOnValidateInput(FEdit->text()))
    return;
  QDialog::accept();
}

QString NotAnIntegerMessage(const QString& text)
{
  return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString RangeMessage(const QString& format, double minInt, double maxInt)
{
  // "%0.0n": a number without decimals, with the locale's group separators.
  const QLocale locale;
  QString text = format;
  for (double bound : {minInt, maxInt}) {
    const qsizetype at = text.indexOf(QLatin1String("%0.0n"));
    if (at < 0)
      break;
    // 5 is the length of the placeholder. Each replacement removes one, so searching from the
    // start finds the next: "[%0.0n..%0.0n]" with 1 and 5000 becomes "[1..5,000]" in an English
    // locale. A format with fewer placeholders ends the loop early.
    text.replace(at, 5, locale.toString(bound, 'f', 0));
  }
  return text;
}

namespace {

TKeyPressEvent NumberKeyFilter(bool allowNegative)
{
  return allowNegative ? TKeyPressEvent(TKeyBeepChecker::KeyPressFloatPosNeg)
                       : TKeyPressEvent(TKeyBeepChecker::KeyPressFloatPos);
}

// Runs the form and copies the text out after OK; on Cancel value keeps what it had.
bool RunInputForm(TGenericInputForm& form, QString& value)
{
  PrepareDialogForm(&form);
  if (form.exec() != QDialog::Accepted)
    return false;
  value = form.Text();
  return true;
}

}  // namespace

bool InputTextDlg(const QString& caption, const QString& prompt, QString& value,
                  TValidateInputEvent onValidateInput, TKeyPressEvent edKeyPress)
{
  TGenericInputForm form(nullptr, caption, prompt, value, std::move(edKeyPress));
  form.SetOnValidateInput(std::move(onValidateInput));
  return RunInputForm(form, value);
}

// The key filter admits separators and exponents, and pasted text passes it,
// so both number inputs check the text and keep the dialog open until it is
// a 32-bit integer; Value changes only then.
bool InputInteger(const QString& caption, const QString& prompt, bool allowNegative, int& value)
{
  QString text = QString::number(value);
  const bool confirmed = InputTextDlg(caption, prompt, text, [](const QString& input) {
    bool ok = false;
    input.toInt(&ok);
    if (!ok)
      CurrentMessageSink().ShowMessage(
          {NotAnIntegerMessage(input), mtError, mbOK, 0, TMessageDlgMode::Platform});
    return ok;
  }, NumberKeyFilter(allowNegative));
  // The validator has already converted this same text, so toInt cannot fail here.
  if (confirmed)
    value = text.toInt();
  return confirmed;
}

bool InputIntegerRange(const QString& caption, const QString& prompt, bool allowNegative,
                       int& value, int min, int max)
{
  QString text = QString::number(value);
  TGenericInputForm form(nullptr, caption, prompt, text, NumberKeyFilter(allowNegative));
  form.SetRange(min, max, QStringLiteral("Value out of range [%0.0n..%0.0n]!"));
  // The handler refers to the form that stores it, so the reference lives as long as the handler
  // is needed. SetRange comes first because the check reads its bounds and format.
  form.SetOnValidateInput(
      [&form](const QString& input) { return form.ValidateIntegerRange(input); });
  if (!RunInputForm(form, text))
    return false;
  value = text.toInt();
  return true;
}

bool SelectOptionDlg(const QString& caption, const QString& prompt, const QStringList& options,
                     int& index)
{
  return SelectOptionDlgEx(caption, prompt, options, index, QString());
}

bool SelectOptionDlgEx(const QString& caption, const QString& prompt, const QStringList& options,
                       int& index, const QString& helpJump)
{
  // An index outside the options selects the first one, and the caller's variable is set to 0
  // before the dialog opens.
  if (index < 0 || index >= options.size())
    index = 0;
  TFormF1Help form;
  form.setWindowTitle(caption);
  form.SetHelpJump(helpJump);
  // TRadioButtons throws on a count of 0, so an empty option list shows a single blank button.
  TRadioButtons radios(&form, kMargin, 20, std::max<int>(options.size(), 1));
  // The right edge is at least 342 and has no upper limit, so long options widen the form beyond
  // 350 instead of being cut.
  const QSize used = radios.SetTexts(prompt, options, 350 - kMargin, 0);
  radios.SetCheckedIndex(index);
  const int width = std::max(used.width() + kMargin, 350);
  AddChoiceButtons(form, width, used.height());
  if (form.exec() != QDialog::Accepted)
    return false;
  index = radios.CheckedIndex();
  return true;
}

bool SelectChecksDlg(const QString& caption, const QString& prompt, const QStringList& options,
                     const QString& allText, int& bits)
{
  return SelectChecksDlgEx(caption, prompt, options, allText, bits, QString());
}

bool SelectChecksDlgEx(const QString& caption, const QString& prompt, const QStringList& options,
                       const QString& allText, int& bits, const QString& helpJump)
{
  const bool withAll = !allText.isEmpty();
  QStringList entries = options;
  quint32 incoming = static_cast<quint32>(bits);
  if (withAll) {
    entries.prepend(allText);
    // The all box takes position 0 and pushes the options up by one. Bits 5, options 0 and 2,
    // become 10 and check boxes 1 and 3.
    incoming <<= 1;
  }
  TFormF1Help form;
  form.setWindowTitle(caption);
  form.SetHelpJump(helpJump);
  TCheckBoxes boxes(&form, kMargin, kMargin, static_cast<int>(entries.size()));
  for (int i = 0; i < boxes.Count(); ++i) {
    boxes.Box(i)->setObjectName(QStringLiteral("Chk%1").arg(i));
    boxes.Box(i)->setProperty("tag", i);
  }
  const TFontTextMetrics metrics = MetricsOf(&form);
  const int width = SelectChecksFormWidth(WidestText(metrics, entries));
  // Equal limits pin the prompt's right edge to the form's inner width, which already has room for
  // the widest entry.
  const QSize used = boxes.SetTexts(metrics, prompt, entries, width - kMargin, width - kMargin);
  boxes.SetChecked(incoming);

  if (withAll) {
    boxes.Box(0)->setTristate(true);
    // The lambda is copied into each connection, so the flag is shared to be one and the same for
    // all of them.
    auto reacting = std::make_shared<bool>(false);
    const auto react = [&boxes, reacting](int clicked) {
      if (*reacting)
        return;
      *reacting = true;
      TCheckStates states;
      for (int i = 0; i < boxes.Count(); ++i)
        states.push_back(boxes.Box(i)->checkState());
      ReactToCheckClick(states, clicked);
      for (int i = 0; i < boxes.Count(); ++i)
        boxes.Box(i)->setCheckState(states[i]);
      *reacting = false;
    };
    for (int i = 0; i < boxes.Count(); ++i)
      QObject::connect(boxes.Box(i), &QCheckBox::clicked, &form, [react, i] { react(i); });
    // Brought in line once: the all box shows the state of the others.
    if (boxes.Count() > 1)
      react(1);
  }

  AddChoiceButtons(form, width, used.height());
  const bool confirmed = form.exec() == QDialog::Accepted;
  quint32 result = boxes.Checked();
  // Drops the all box's bit and brings the options back to the caller's numbering, so 10 or 11
  // becomes 5.
  if (withAll)
    result >>= 1;
  bits = static_cast<int>(result);
  return confirmed;
}

bool InputQueryDlg(const QString& caption, const QString& prompt, QString& value, int maxLength)
{
  QDialog form;
  form.setWindowTitle(caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption);
  const TFontTextMetrics metrics = MetricsOf(&form);
  // The width of one letter and the line height serve as the units of the layout. At least 1 keeps
  // the form from shrinking to nothing when the font reports no size.
  const int cx = std::max(1, qRound(metrics.TextWidth(QStringLiteral("k"))));
  const int cy = std::max(1, qRound(metrics.Height()));
  QLabel* label = NewPrompt(&form);
  label->setText(PromptLines(prompt));
  auto* edit = new QLineEdit(value, &form);
  // Zero or a negative maxLength leaves the edit at Qt's own limit.
  if (maxLength > 0)
    edit->setMaxLength(maxLength);
  edit->selectAll();
  QPushButton* ok = AddOkButton(&form);
  QPushButton* cancel = AddCancelButton(&form);
  // The prompt's height is measured at the very width the layout gives it, so the wrapped lines
  // fit above the edit.
  const TInputQueryLayout layout =
      LayoutInputQuery(cx, cy, WrappedTextHeight(metrics, prompt, InputQueryPromptWidth(cx)),
                       edit->sizeHint().height());
  label->setGeometry(layout.prompt);
  edit->setGeometry(layout.edit);
  ok->setGeometry(layout.ok);
  cancel->setGeometry(layout.cancel);
  form.resize(layout.client);
  edit->setFocus();
  PrepareDialogForm(&form);
  if (form.exec() != QDialog::Accepted)
    return false;
  value = edit->text();
  return true;
}

bool ExecuteSaveTextFileDlg(const QString& caption, const QString& folder,
                            const QString& fileName, QString& resultName)
{
  // Cleared first, so that after Cancel the caller finds an empty name and not an old one.
  resultName.clear();
  QFileDialog dialog(nullptr, caption);
  PrepareSaveDialog(dialog);
  dialog.setNameFilter(QStringLiteral("Text File (*.txt)"));
  // A name typed without an extension gets this one.
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  const QFileInfo proposed(fileName);
  // A given folder takes precedence over the one in fileName. That is why selectFile below
  // receives the bare name: a full path would lead the dialog back to the file's own folder.
  dialog.setDirectory(folder.isEmpty() ? proposed.absolutePath() : folder);
  if (!fileName.isEmpty())
    dialog.selectFile(proposed.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  resultName = dialog.selectedFiles().front();
  return true;
}
