/*
 * Draws a legend whose entries, each a symbol, an optional math sign and a text, stand in rows
 * under a header. FLines, FInfos and the graph styles run in parallel, the first two counted from
 * 0 and the styles from 1. LayoutLegend computes places and size without drawing. Layout feeds it
 * the evaluated texts and refreshes the measures that DoPaint reads afterwards, so it has to run
 * before entries are drawn; GetAlignExtents reports the size from the same call.
 */
#include "printing/legend_control.h"

#include "core/controls/control_helpers.h"
#include "core/message_sink.h"
#include "printing/control_align.h"
#include "printing/field_evaluator.h"
#include "printing/label_legend.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QString MathSymbolText(TMathSymbol symbol)
{
  switch (symbol) {
  case msGreaterEqual:
    return QStringLiteral("\u2265");
  case msLowerEqual:
    return QStringLiteral("\u2264");
  case msNone:
    break;
  }
  return QString();
}

TLegendMeasures LegendMeasures(const TTextMetrics& metrics)
{
  const qreal cw = metrics.AverageCharWidth();
  TLegendMeasures m;
  // With characters 8 wide the symbol gets 24, the distance 4 and the left distance 12; narrow
  // fonts still leave a distance of 1.
  m.SymbolWidth = 3 * cw;
  m.SymbolDist = std::max<qreal>(1, cw / 2);
  m.LeftDist = cw + m.SymbolDist;
  m.TextHeight = metrics.Height();
  return m;
}

// Entries flow from both ends of a row towards each other, with leftFront and rightFront marking
// the free space between them. An entry that does not fit opens a new row for both flows; earlier
// rows are not filled up afterwards.
TLegendLayout LayoutLegend(const TTextMetrics& metrics, const QString& header,
                           const QStringList& texts, const QList<bool>& isRight,
                           TMathSymbol mathSymbol, float frameTopLines, float frameBotLines,
                           const QRect& rect, bool centredVertically, bool rightAligned)
{
  const TLegendMeasures m = LegendMeasures(metrics);
  const qreal mathWidth = metrics.TextWidth(MathSymbolText(mathSymbol));
  const qreal gap = metrics.TextWidth(QStringLiteral("000"));
  const qreal left = rect.left();
  const qreal right = rect.left() + rect.width();

  TLegendLayout layout;
  layout.Places.resize(texts.size());
  layout.HeaderX = left + m.SymbolDist;
  int row = header.isEmpty() ? 0 : 1;
  layout.Rows = row;
  qreal leftFront = left + m.LeftDist;
  qreal rightFront = right - m.LeftDist;
  bool rowEmpty = true;
  auto newRow = [&] {
    ++row;
    leftFront = left + m.LeftDist;
    rightFront = right - m.LeftDist;
    rowEmpty = true;
  };
  auto place = [&](qsizetype i, bool fromRight) {
    const qreal need = m.SymbolWidth + m.SymbolDist + mathWidth + metrics.TextWidth(texts[i]);
    // In a rectangle from 0 to 200 with a left distance of 12, a left entry needing 80 goes to 12
    // and, with a gap of 20, moves leftFront to 112. A right entry of 80 would start at 188 - 80 =
    // 108, which is less, so it goes to 108 in the next row.
    const bool fits = fromRight ? rightFront - need >= leftFront : leftFront + need <= rightFront;
    // An entry wider than a whole row is placed anyway when the row is empty; a new row would not
    // help and would leave a blank one.
    if (!fits && !rowEmpty)
      newRow();
    if (fromRight) {
      layout.Places[i] = {row, rightFront - need};
      rightFront -= need + gap;
    } else {
      layout.Places[i] = {row, leftFront};
      leftFront += need + gap;
    }
    rowEmpty = false;
    layout.Rows = row + 1;
  };
  // The two flows take turns, left first.
  QList<qsizetype> lefts;
  QList<qsizetype> rights;
  // A missing side counts as left, and a right-aligned legend puts its entries into the left flow
  // alone. The lists hold indexes, so Places stays in the order of texts.
  for (qsizetype i = 0; i < texts.size(); ++i)
    ((i < isRight.size() && isRight[i] && !rightAligned) ? rights : lefts) << i;
  qsizetype li = 0;
  qsizetype ri = 0;
  bool leftTurn = true;
  while (li < lefts.size() || ri < rights.size()) {
    // When one flow has run out, the other takes its turns too: lefts a, c, d and right b are
    // placed a, b, c, d.
    if ((leftTurn && li < lefts.size()) || ri >= rights.size())
      place(lefts[li++], false);
    else
      place(rights[ri++], true);
    leftTurn = !leftTurn;
  }

  // The width asks for the widest single entry, not for the packed rows, while the height comes
  // from the rows that fit rect's present width.
  qreal widest = 0;
  for (const QString& text : texts)
    widest = std::max(widest, metrics.TextWidth(text));
  const qreal width = std::max(metrics.TextWidth(header),
                               widest + m.LeftDist + m.SymbolWidth + m.SymbolDist) +
                      mathWidth;
  const int height =
      int(std::nearbyint(m.TextHeight * (layout.Rows + frameTopLines + frameBotLines)));
  layout.Size = QSize(int(std::ceil(width)), height);
  layout.Top = rect.top() + m.TextHeight * frameTopLines;
  // Centring replaces the top frame set above, though both frames still count in the size. Three
  // rows of 20 in a height of 100 start 20 below the top.
  if (centredVertically)
    layout.Top = rect.top() + (rect.height() - layout.Rows * m.TextHeight) / 2;
  return layout;
}

TLegendControl::TLegendControl(QWidget* parent) : TBasicControl(parent)
{
  FDrawStyle.EditGraphStyle().DotStyle = dsSquare;
  SetBorderStyle(TBorderStyle::bsNone);
  SetAutoSize(true);
  setEnabled(true);
}

void TLegendControl::Changed()
{
  ModifyAndInvalidate();
  if (AutoSize())
    RequestAlign();
}

void TLegendControl::Assign(const TLegendControl* source)
{
  if (!source)
    return;
  FGraphStyles.CopyFrom(source->FGraphStyles);
  FLines = source->FLines;
  FInfos = source->FInfos;
  FSymbolWidth = source->FSymbolWidth;
  FTextHeight = source->FTextHeight;
  FSymbolDist = source->FSymbolDist;
  FLeftDist = source->FLeftDist;
  SetAutoSize(source->AutoSize());
  FFrameTopLines = source->FFrameTopLines;
  FFrameBotLines = source->FFrameBotLines;
  FEvaluator = source->FEvaluator;
  FMathSymbol = source->FMathSymbol;
  FHeader = source->FHeader;
  setVisible(!source->isHidden());
  Changed();
}

void TLegendControl::Clear()
{
  FLines.clear();
  FInfos.clear();
  FGraphStyles.Clear();
  Changed();
}

void TLegendControl::Add(const QString& line, void* evObject, bool isRight)
{
  FLines << line;
  // Added in step with FLines, as EvaluatedTexts reads both by one index. evObject is kept as a
  // plain pointer and not owned.
  FInfos << TLegendInfo{isRight, evObject, -1};
  Changed();
}

void TLegendControl::AddLeft(const QString& line, void* evObject)
{
  Add(line, evObject, false);
}

void TLegendControl::AddRight(const QString& line, void* evObject)
{
  Add(line, evObject, true);
}

QString TLegendControl::GetLegend(int index) const
{
  return index >= 1 && index <= FLines.size() ? FLines[index - 1] : QString();
}

void TLegendControl::SetLegend(int index, const QString& text)
{
  if (index < 1 || index > FLines.size())
    return;
  FLines[index - 1] = text;
  Changed();
}

void TLegendControl::SetGraphStyle(int index, const TGraphStyle* style)
{
  FGraphStyles.SetGraphStyle(index, style);
  // No new alignment is needed: the symbol's room depends on the font, not on the style.
  ModifyAndInvalidate();
}

void TLegendControl::SetFrameTopLines(float value)
{
  FFrameTopLines = value;
  Changed();
}

void TLegendControl::SetFrameBotLines(float value)
{
  FFrameBotLines = value;
  Changed();
}

void TLegendControl::SetFieldEvaluator(TFieldEvaluator* value)
{
  FEvaluator = value;
  Changed();
}

void TLegendControl::SetMathSymbol(TMathSymbol value)
{
  FMathSymbol = value;
  Changed();
}

void TLegendControl::SetHeader(const QString& value)
{
  FHeader = value;
  Changed();
}

const TTextMetrics& TLegendControl::LegendMetrics()
{
  return ControlFontMetrics(*this, FFallbackMetrics);
}

QStringList TLegendControl::EvaluatedTexts()
{
  QStringList texts;
  for (qsizetype i = 0; i < FLines.size(); ++i) {
    QString text = FLines[i];
    if (FEvaluator) {
      // Guarded per entry, so one failing line does not stop the others. The assignment is then
      // skipped, so that line keeps all its macros as typed.
      try {
        text = FEvaluator->EvaluateString(FInfos[i].FEvObject, text);
      } catch (const std::exception&) {
        // A macro that fails to evaluate keeps its text; the user hears it.
        CurrentMessageSink().Beep();
      }
    }
    texts << text;
  }
  return texts;
}

TLegendLayout TLegendControl::Layout(const TTextMetrics& metrics)
{
  const TLegendMeasures m = LegendMeasures(metrics);
  FSymbolWidth = m.SymbolWidth;
  FSymbolDist = m.SymbolDist;
  FLeftDist = m.LeftDist;
  FTextHeight = m.TextHeight;
  FDrawStyle.SetTargetInfo(TargetInfo());
  const TAlign align = ControlAlign(this);
  QList<bool> sides;
  for (const TLegendInfo& info : FInfos)
    sides << info.FIsRight;
  TLegendLayout layout =
      LayoutLegend(metrics, FHeader, EvaluatedTexts(), sides, FMathSymbol, FFrameTopLines,
                   FFrameBotLines, OutRect(), align == alLeft || align == alRight,
                   align == alRight);
  for (qsizetype i = 0; i < FInfos.size(); ++i)
    FInfos[i].FGrIndex = int(i) + 1;
  return layout;
}

bool TLegendControl::GetAlignExtents(QSize& size)
{
  TBasicControl::GetAlignExtents(size);
  // Without entries the size stays as the base class left it, even if there is a header.
  if (FLines.isEmpty())
    return false;
  const TLegendLayout layout = Layout(LegendMetrics());
  size = layout.Size;
  return AutoSize() && !isHidden();
}

void TLegendControl::DoPaint()
{
  TBasicControl::DoPaint();
  TCanvas* canvas = Canvas();
  if (!canvas || !canvas->HandleAllocated())
    return;
  const TTextMetrics& metrics = LegendMetrics();
  const TLegendLayout layout = Layout(metrics);
  const QStringList texts = EvaluatedTexts();
  QPainter* painter = canvas->Painter();
  painter->save();
  painter->setClipRect(OutRect(), Qt::IntersectClip);
  painter->setBackgroundMode(Qt::TransparentMode);
  const QColor ink = TargetDisplay() == tdScreen
                         ? palette().color(QPalette::Normal, QPalette::WindowText)
                         : QColor(Qt::black);
  // Drawn as set: macros in the header are not evaluated.
  if (!FHeader.isEmpty()) {
    painter->setPen(ink);
    canvas->TextOut(layout.HeaderX, layout.Top, FHeader);
  }
  const QString math = MathSymbolText(FMathSymbol);
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const TLegendEntryPlace& place = layout.Places[i];
    const qreal y = layout.Top + place.Row * FTextHeight;
    TGraphStyle* style = FGraphStyles.GraphStyle(int(i) + 1);
    FDrawStyle.SetGraphStyle(*style);
    const QPoint centre(int(std::nearbyint(place.X + FSymbolWidth / 2)),
                        int(std::nearbyint(y + FTextHeight / 2)));
    // The line goes first so that the dot lies over it, and each tool is set just before its mark.
    SetPaintTool(style->Line(), true);
    FDrawStyle.DrawLegendLineMark(centre, int(FSymbolWidth), style->DotStyle == dsNone,
                                  FTextHeight);
    SetPaintTool(style->Symbol(), false);
    FDrawStyle.DrawLegendDotMark(centre);
    painter->setPen(ink);
    // Follows the parts of need in LayoutLegend (symbol, distance, sign and text), so the text
    // ends where the layout reserved its room.
    qreal x = place.X + FSymbolWidth + FSymbolDist;
    if (!math.isEmpty()) {
      canvas->TextOut(x, y, math);
      x += metrics.TextWidth(math);
    }
    canvas->TextOut(x, y, texts[i]);
  }
  painter->restore();
}
