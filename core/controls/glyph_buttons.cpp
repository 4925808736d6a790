/*
 * Push buttons that take their glyph from a bitmap resource, and a group box that sets such a
 * button beside a caption cut to fit. A style is turned into a resource name, the resource into an
 * icon, and the glyph's width is kept because the group box sizes its button from it. In
 * TGroupButton, changes of style, button text, size or font run through AlignControls, which
 * places both children, stores the label's width and then has ApplyCaption cut the caption to it.
 * The uncut caption stays in FLabelCaption, so a wider group shows more of it again.
 */
#include "core/controls/glyph_buttons.h"

#include "core/controls/about_box.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/form_f1help.h"
#include "core/controls/program_cursors.h"
#include "core/text/text_metrics.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>

// ---- TBitBtnResource

TBitBtnResource::TBitBtnResource(QWidget* parent) : QPushButton(parent)
{
  resize(75, 25);
  setMinimumHeight(25);
  connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

QString TBitBtnResource::ResName(TBitBtnStyle style)
{
  switch (style) {
    case bbsCustom: return {};
    case bbsHelp: return QStringLiteral("bmpglBtnHelp");
    case bbsInfo: return QStringLiteral("bmpglBtnInfo");
    case bbsPlus: return QStringLiteral("bmpglBtnPlus");
    case bbsMinus: return QStringLiteral("bmpglBtnMinus");
    case bbsPrint: return QStringLiteral("bmpglBtnPrint");
    case bbsReport: return QStringLiteral("bmpglBtnReport");
    case bbsCopy: return QStringLiteral("bmpglBtnCopy");
    case bbsPaste: return QStringLiteral("bmpglBtnPaste");
    case bbsSave: return QStringLiteral("bmpglBtnSave");
    case bbsOpen: return QStringLiteral("bmpglBtnOpen");
    case bbsNotePad: return QStringLiteral("bmpglBtnNotepad");
    case bbsDelete: return QStringLiteral("bmpglBtnDelete");
  }
  return {};
}

void TBitBtnResource::SetBitBtnStyle(TBitBtnStyle style)
{
  // Setting the same style again does nothing, so a glyph chosen since through SetResourceName
  // stays.
  if (style == FBitBtnStyle)
    return;
  FBitBtnStyle = style;
  SetResourceName(ResName(style));
}

void TBitBtnResource::SetResourceName(const QString& name)
{
  FResourceName = name;
  if (name.isEmpty()) {
    setIcon(QIcon());
    FGlyphWidth = 0;
    return;
  }
  InitDialogBitmaps();
  TBitmap bitmap;
  LoadBitmapResource(name, bitmap, false);
  // Two glyphs side by side: normal, then disabled.
  const QImage& both = bitmap.Image();
  // A 32 pixel wide picture gives two glyphs of 16; with 33 the last column is dropped.
  const int width = std::max(both.width() / 2, 1);
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(both.copy(0, 0, width, both.height())), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(both.copy(width, 0, width, both.height())), QIcon::Disabled);
  setIcon(icon);
  setIconSize(QSize(width, both.height()));
  FGlyphWidth = width;
}

void TBitBtnResource::Click()
{
  if (FOnClick)
    FOnClick(this);
}

// ---- TBtnInfo

TBtnInfo::TBtnInfo(QWidget* parent) : TBitBtnResource(parent)
{
  setText(QStringLiteral("&About..."));
  SetBitBtnStyle(bbsInfo);
}

// The FOnClick handler runs first, and the about box opens once it returns.
void TBtnInfo::Click()
{
  TBitBtnResource::Click();
  ShowAboutBox();
}

// ---- TBtnHelp

TBtnHelp::TBtnHelp(QWidget* parent) : TBitBtnResource(parent)
{
  setText(QStringLiteral("&Help"));
  SetBitBtnStyle(bbsHelp);
}

// With a help topic set, FOnClick is not called, and without a help hook the click then has no
// effect.
void TBtnHelp::Click()
{
  if (FHelpJump.isEmpty())
    TBitBtnResource::Click();
  else
    ShowHelpTopic(FHelpJump);
}

// ---- ellipsis

QString EllipsisText(const TTextMetrics& metrics, const QString& text, qreal maxWidth)
{
  if (metrics.TextWidth(text) <= maxWidth)
    return text;
  const QString dots = QStringLiteral("...");
  // Width grows with the length, so the longest fitting beginning is found
  // by halving.
  qsizetype low = 1;
  // The whole text is already known to be too wide, so at least one character goes. With 8
  // characters of 10 each, dots of 30 and a limit of 65, the tries are 4 (70, too wide), 2 (50)
  // and 3 (60), leaving three characters and the dots.
  qsizetype high = text.size() - 1;
  while (low < high) {
    // Rounded up: with low 2 and high 3, rounding down would try 2 again and never end.
    const qsizetype mid = (low + high + 1) / 2;
    if (metrics.TextWidth(text.left(mid) + dots) <= maxWidth)
      low = mid;
    else
      high = mid - 1;
  }
  // One character and the dots remain even when they exceed maxWidth.
  return text.left(std::max<qsizetype>(low, 1)) + dots;
}

void SetLabelEllipsis(QLabel* label, const QString& text, int maxWidth)
{
  label->setText(EllipsisText(TFontTextMetrics(label->font(), label), text, maxWidth));
}

// ---- TGroupButton

int GroupButtonWidth(int captionAndGlyphWidth)
{
  // Rounds up to a multiple of 30, with 90 as the least: 95 gives 120, 90 stays 90.
  const int steps = (std::max(captionAndGlyphWidth, 0) + 29) / 30;
  return std::max(90, steps * 30);
}

TGroupButtonLayout LayoutGroupButton(const QRect& contents, int buttonWidth, int buttonHeight,
                                     int labelHeight)
{
  // The top edge moves 6 pixels above the contents, and sizeHint counts on the same 6 and 4. For
  // contents at 0, 20 of width 200 and a 90 wide button, the button starts at 106, 14 and the
  // label gets 98.
  const QRect inner = contents.adjusted(4, -6, -4, -4);
  TGroupButtonLayout layout;
  const int buttonLeft = inner.left() + inner.width() - buttonWidth;
  layout.button = QRect(buttonLeft, inner.top(), buttonWidth, buttonHeight);
  // A group narrower than its button leaves the label a width of 0, not a negative one.
  const int labelWidth = std::max(buttonLeft - 4 - inner.left(), 0);
  const int middle = inner.top() + buttonHeight / 2;
  layout.label = QRect(inner.left(), middle - labelHeight / 2, labelWidth, labelHeight);
  return layout;
}

TGroupButton::TGroupButton(QWidget* parent) : QGroupBox(parent)
{
  FButton = new TBitBtnResource(this);
  FLabel = new QLabel(this);
  FLabel->setTextFormat(Qt::PlainText);
  FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  FLabelMaxWidth = width();
  AlignControls();
}

void TGroupButton::SetBitBtnStyle(TBitBtnStyle style)
{
  FButton->SetBitBtnStyle(style);
  AlignControls();
}

void TGroupButton::SetLbCaption(const QString& caption)
{
  FLabelCaption = caption;
  ApplyCaption();
}

void TGroupButton::SetBtnCaption(const QString& caption)
{
  FButton->setText(caption);
  AlignControls();
}

// A hidden button keeps its place, since the layout doesn't look at visibility.
void TGroupButton::SetBtnVisible(bool visible)
{
  FButton->setVisible(visible);
}

void TGroupButton::SetEnabled(bool enabled)
{
  // The button is disabled in its own right, so enabling only the group through Qt's setEnabled
  // would leave it disabled.
  FButton->setEnabled(enabled);
  setEnabled(enabled);
}

QColor TGroupButton::TextColor() const
{
  return FLabel->palette().color(QPalette::WindowText);
}

void TGroupButton::SetTextColor(const QColor& color)
{
  QPalette palette = FLabel->palette();
  palette.setColor(QPalette::WindowText, color);
  FLabel->setPalette(palette);
}

void TGroupButton::SetCanCut(bool canCut)
{
  FCanCut = canCut;
  ApplyCaption();
}

void TGroupButton::ApplyCaption()
{
  if (FLabelMaxWidth <= 0) {
    FLabel->setText(FLabelCaption);
    return;
  }
  const TFontTextMetrics metrics(FLabel->font(), FLabel);
  QString text = FLabelCaption;
  // Folders are dropped first, which keeps the file name readable; the ellipsis then cuts only
  // what is still too wide.
  if (FCanCut)
    text = MinimizePathToWidth(&metrics, text, FLabelMaxWidth);
  SetLabelEllipsis(FLabel, text, FLabelMaxWidth);
}

void TGroupButton::AlignControls()
{
  const TFontTextMetrics metrics(FButton->font(), FButton);
  const int w = static_cast<int>(std::ceil(metrics.TextWidth(FButton->text()))) +
                FButton->GlyphWidth();
  const int buttonHeight = std::max(FButton->height(), FButton->minimumHeight());
  const TGroupButtonLayout layout =
      LayoutGroupButton(contentsRect(), GroupButtonWidth(w), buttonHeight,
                        FLabel->sizeHint().height());
  FButton->setGeometry(layout.button);
  FLabel->setGeometry(layout.label);
  // Must be stored before ApplyCaption, which cuts to this width.
  FLabelMaxWidth = layout.label.width();
  ApplyCaption();
}

QSize TGroupButton::sizeHint() const
{
  // Only the height follows the contents; the width stays the group's.
  const QMargins margins = contentsMargins();
  const int buttonHeight = std::max(FButton->height(), FButton->minimumHeight());
  // Leaves exactly the button's height inside the rectangle LayoutGroupButton works in.
  return QSize(width(), margins.top() + margins.bottom() - 6 + 4 + buttonHeight);
}

void TGroupButton::resizeEvent(QResizeEvent* event)
{
  QGroupBox::resizeEvent(event);
  AlignControls();
}

void TGroupButton::changeEvent(QEvent* event)
{
  QGroupBox::changeEvent(event);
  // The label takes the group's font from its parent; its own colour lives
  // in its own palette and stays.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
    AlignControls();
}
