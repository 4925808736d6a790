/*
 * Lays out, measures and paints a caption inside a blank frame. LayoutLabelText does the geometry
 * for both uses: GetAlignExtents takes the size from it and DoPaint draws its pieces, both passing
 * the same kind of arguments so that the room asked for matches the drawing. The metrics belong to
 * the current target, so a print is measured between BeginPrint and EndPrint. Setters store a
 * value and call Changed, which repaints and, with auto size on, asks for a new alignment.
 */
#include "printing/label_legend.h"

#include "printing/field_evaluator.h"

#include <QPainter>

#include <cmath>

const QLocale& LabelNumberFormat()
{
  static const QLocale format = QLocale::c();
  return format;
}

namespace {

int Nearest(double value)
{
  return int(std::nearbyint(value));
}

// Tabs of horizontal label text go to the next stop of eight characters,
// counted from the start of their line.
QString ExpandLabelTabs(const QString& text)
{
  if (!text.contains(u'\t'))
    return text;
  QString out;
  out.reserve(text.size() + 16);
  qsizetype column = 0;
  for (const QChar c : text) {
    if (c == u'\t') {
      // From column 3 this gives 5 spaces, to column 8; a tab at column 8 gives a full 8, to
      // column 16.
      const qsizetype spaces = 8 - column % 8;
      out += QString(spaces, u' ');
      column += spaces;
      continue;
    }
    out += c;
    column = (c == u'\n' || c == u'\r') ? 0 : column + 1;
  }
  return out;
}

}  // namespace

// Takes the frame off rect, places the text in what remains, fits the right and bottom edges to
// the measured text and adds the frame again. The top left corner of rect stays put.
TLabelTextLayout LayoutLabelText(const TTextMetrics& metrics, const QString& text,
                                 const TLabelFrames& frames, TAlignment alignment,
                                 TTextOrientation orientation, const QString& addOnLeft,
                                 const QString& addOnRight, const QRect& rect)
{
  const qreal cw = metrics.AverageCharWidth();
  const qreal th = metrics.Height();
  const int fl = Nearest(cw * frames.LeftChars);
  const int fr = Nearest(cw * frames.RightChars);
  const int ft = Nearest(th * frames.TopLines);
  const int fb = Nearest(th * frames.BotLines);
  // Exclusive edges, as the frame is taken off and put back.
  int left = rect.left() + fl;
  int top = rect.top() + ft;
  int right = rect.left() + rect.width() - fr;
  int bottom = rect.top() + rect.height() - fb;
  // Frames larger than the rectangle would turn the inner area inside out; it keeps at least one
  // text height and one average character.
  if (bottom - top < Nearest(th))
    bottom = top + Nearest(th);
  if (right - left < Nearest(cw))
    right = left + Nearest(cw);

  TLabelTextLayout layout;
  const qreal tw = metrics.TextWidth(text);
  switch (orientation) {
  case toRot_0: {
    if (right <= left || bottom <= top)
      break;
    TDrawTextFlags flags = dtWordBreak;
    if (alignment == taCenter)
      flags |= dtCenter;
    else if (alignment == taRightJustify)
      flags |= dtRight;
    const QRect inner(left, top, right - left, bottom - top);
    const bool sides = !addOnLeft.isEmpty() || !addOnRight.isEmpty();
    const QString expanded = ExpandLabelTabs(text);
    const TTextLayout lines =
        sides ? LayoutTextWithSideTexts(metrics, expanded, -1, flags, inner, addOnRight, addOnLeft)
              : LayoutDrawText(metrics, expanded, -1, inner, flags);
    layout.Pieces = lines.Pieces;
    // With side texts the rectangle keeps its full width; without them it shrinks to the wrapped
    // lines, so left 6 and a width of 42.3 give right 49.
    if (!sides)
      right = left + int(std::ceil(lines.Width));
    bottom = top + int(std::ceil(lines.Height));
    break;
  }
  case toRot_90: {
    // The text runs upwards from y. With top 0, bottom 100 and a text 40 long, centring gives y 70
    // and the text ends at 30; right justified it starts at 40 and ends at 0.
    qreal y = bottom - cw;
    if (alignment == taCenter)
      y = (tw + bottom + top) / 2;
    else if (alignment == taRightJustify)
      y = top + tw;
    layout.Pieces.append({qreal(left), y, text});
    layout.Angle = 90;
    right = left + Nearest(th);
    bottom = top + int(std::ceil(tw));
    break;
  }
  case toRot_270: {
    qreal y = top;
    if (alignment == taCenter)
      y = (bottom + top - tw) / 2;
    else if (alignment == taRightJustify)
      y = bottom - tw;
    // Turned clockwise, the cell reaches to the left of its corner, so the corner lies one text
    // height in from the left edge.
    layout.Pieces.append({left + th, y, text});
    layout.Angle = -90;
    right = left + Nearest(th);
    bottom = top + int(std::ceil(tw));
    break;
  }
  case toRot_180:
    break;
  }
  // QRect corners are inclusive, hence the minus one. Left 6, right 49 and frames of 6 give the
  // corners 0 and 54, a width of 55.
  layout.Rect = QRect(QPoint(left - fl, top - ft), QPoint(right + fr - 1, bottom + fb - 1));
  return layout;
}

TLabelLegend::TLabelLegend(QWidget* parent)
    : TBasicControl(parent), FCaption(QStringLiteral("TLabelLegend"))
{
  SetBorderStyle(TBorderStyle::bsNone);
  SetAutoSize(true);
  setEnabled(false);
}

void TLabelLegend::Changed()
{
  ModifyAndInvalidate();
  if (AutoSize())
    RequestAlign();
}

void TLabelLegend::SetCaption(const QString& value)
{
  if (value == FCaption)
    return;
  FCaption = value;
  Changed();
}

void TLabelLegend::SetAlignment(TAlignment value)
{
  if (value == FAlignment)
    return;
  FAlignment = value;
  Changed();
}

void TLabelLegend::SetOrientation(TTextOrientation value)
{
  if (value == FOrientation)
    return;
  FOrientation = value;
  Changed();
}

void TLabelLegend::SetFrameLeftChars(float value)
{
  if (value == FFrames.LeftChars)
    return;
  FFrames.LeftChars = value;
  Changed();
}

void TLabelLegend::SetFrameRightChars(float value)
{
  if (value == FFrames.RightChars)
    return;
  FFrames.RightChars = value;
  Changed();
}

void TLabelLegend::SetFrameTopLines(float value)
{
  if (value == FFrames.TopLines)
    return;
  FFrames.TopLines = value;
  Changed();
}

void TLabelLegend::SetFrameBotLines(float value)
{
  if (value == FFrames.BotLines)
    return;
  FFrames.BotLines = value;
  Changed();
}

void TLabelLegend::SetFieldEvaluator(TFieldEvaluator* value)
{
  // The evaluator is not owned and must outlive its use here. Fields added later to the same
  // evaluator cause no repaint from this class.
  if (value == FEvaluator)
    return;
  FEvaluator = value;
  Changed();
}

void TLabelLegend::SetAddOnTextLeft(const QString& value)
{
  if (value == FAddOnTextLeft)
    return;
  FAddOnTextLeft = value;
  Changed();
}

void TLabelLegend::SetAddOnTextRight(const QString& value)
{
  if (value == FAddOnTextRight)
    return;
  FAddOnTextRight = value;
  Changed();
}

void TLabelLegend::Assign(const TLabelLegend* source)
{
  if (!source)
    return;
  FCaption = source->FCaption;
  FAlignment = source->FAlignment;
  SetAutoSize(source->AutoSize());
  FFrames = source->FFrames;
  FOrientation = source->FOrientation;
  FEvaluator = source->FEvaluator;
  FAddOnTextLeft = source->FAddOnTextLeft;
  FAddOnTextRight = source->FAddOnTextRight;
  // isHidden asks about the widget's own state; isVisible would also be false while a parent is
  // hidden.
  setVisible(!source->isHidden());
  Changed();
}

QString TLabelLegend::EvaluatedCaption()
{
  return FEvaluator ? FEvaluator->EvaluateString(this, FCaption) : FCaption;
}

const TTextMetrics& ControlFontMetrics(TBasicControl& control,
                                       std::optional<TFontTextMetrics>& fallback)
{
  control.SelectFont(control.font());
  if (control.TargetInfo()->TextMetrics)
    return *control.TargetInfo()->TextMetrics;
  // Rebuilt on each call for the current font, so a reference from an earlier call with the same
  // fallback no longer holds.
  fallback.emplace(control.font(), nullptr);
  return *fallback;
}

const TTextMetrics& TLabelLegend::LabelMetrics()
{
  return ControlFontMetrics(*this, FFallbackMetrics);
}

bool TLabelLegend::GetAlignExtents(QSize& size)
{
  const bool result = TBasicControl::GetAlignExtents(size);
  const TTextMetrics& metrics = LabelMetrics();
  // Tests the caption as typed, before evaluation. An empty label asks for one average character
  // by one text height, without its frames.
  if (FCaption.isEmpty() && FAddOnTextLeft.isEmpty() && FAddOnTextRight.isEmpty()) {
    size = QSize(Nearest(metrics.AverageCharWidth()), Nearest(metrics.Height()));
    return result;
  }
  const TLabelTextLayout layout =
      LayoutLabelText(metrics, EvaluatedCaption(), FFrames, FAlignment, FOrientation,
                      FAddOnTextLeft, FAddOnTextRight, OutRect());
  size = layout.Rect.size();
  return result;
}

bool TLabelLegend::GetPrintAlignExtents(TTargetInfo* printTargetInfo, QSize& size)
{
  if (!printTargetInfo)
    return false;
  // While printing, the current target is kept and printTargetInfo is not used for measuring; only
  // a print begun here is ended here.
  const bool printing = Printing();
  if (!printing)
    BeginPrint(printTargetInfo);
  const bool result = GetAlignExtents(size);
  if (!printing)
    EndPrint();
  return result;
}

void TLabelLegend::DoPaint()
{
  TBasicControl::DoPaint();
  TCanvas* canvas = Canvas();
  if (!canvas || !canvas->HandleAllocated())
    return;
  const TTextMetrics& metrics = LabelMetrics();
  const TLabelTextLayout layout =
      LayoutLabelText(metrics, EvaluatedCaption(), FFrames, FAlignment, FOrientation,
                      FAddOnTextLeft, FAddOnTextRight, OutRect());
  QPainter* painter = canvas->Painter();
  painter->save();
  // Intersecting keeps a clip already set on the painter in force; restore() takes this one off
  // again.
  painter->setClipRect(OutRect(), Qt::IntersectClip);
  // A label stays disabled for its parent's sake; it still shows as enabled.
  const QColor ink = TargetDisplay() == tdScreen
                         ? palette().color(QPalette::Normal, QPalette::WindowText)
                         : QColor(Qt::black);
  painter->setPen(ink);
  painter->setBackgroundMode(Qt::TransparentMode);
  for (const TTextPiece& piece : layout.Pieces)
    TextOutRotated(*canvas, piece.X, piece.Y, piece.Text, layout.Angle);
  painter->restore();
}
