/*
 * Draws a window of numbered lines and turns keys, wheel, clicks and scroll bar moves into changes
 * of that window. The scrolling methods leave the work to FLayout, which holds the position and
 * answers with a TListNotify; Dispatch() turns that into Changed() or a virtual hook, and the
 * hooks here end in Changed() too. DoPaint() feeds font and area measures back into FLayout before
 * it fetches lines, so paging and hit tests rest on the last paint. The scroll bars live in the
 * parent widget and are set from FLayout.
 */
#include "printing/list_control.h"

#include "printing/control_align.h"
#include "printing/control_container.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Kept as a platform colour value: blue 0x6F, green 0xC0, red 0xFF.
constexpr TColor kMarkColorManyColors = 0x6FC0FF;

}  // namespace

TListControl::TListControl(QWidget* parent) : TBasicControl(parent)
{
  ColorMark = ScreenHasManyColors() ? kMarkColorManyColors : color::RGB(255, 255, 0);
  resize(200, 100);
  setEnabled(true);
  setFocusPolicy(Qt::StrongFocus);
  EnsureScrollBars();
}

TListControl::~TListControl()
{
  // Set first so that Changed() does nothing while the bars go. A bar the parent has already
  // deleted leaves its QPointer null, and deleting null does nothing.
  FDestroying = true;
  // The bars sit in the parent but belong to this control.
  delete FVertScrollBar.data();
  delete FHorzScrollBar.data();
}

// ---- the line source of the base class: demonstration text

bool TListControl::GetFirstListLine(int index, QString& line, TColor& color)
{
  line = QStringLiteral("%1 Very Long long long long long long Line: %1").arg(index);
  color = 0;
  return true;
}

// Returning false would end the fetch in DoPaint(). Colour values hold blue in the high byte, so
// these lines are blue while the first one is black.
bool TListControl::GetNextListLine(int index, QString& line, TColor& color)
{
  line = QStringLiteral("%1 Very Long long long long long long Line: %1").arg(index);
  color = 0xFF0000;
  return true;
}

void TListControl::BeforeDrawLines() {}

// Stores the line for the styles that are set, then repaints without OnScroll. The callback runs
// last, so it sees the new state.
void TListControl::SelectLine(int index)
{
  if (FLayout.Has(lstIndex))
    FLayout.IndexLine = index;
  if (FLayout.Has(lstMark))
    FLayout.MarkedLine = index;
  ModifyAndInvalidate();
  if (OnDblClickSelectedLine)
    OnDblClickSelectedLine(this, index);
}

// An override has to call Changed() or this method, or the new position is neither repainted nor
// reported.
void TListControl::ScrolledToEnd()
{
  Changed();
}

void TListControl::Scrolled()
{
  Changed();
}

void TListControl::Changed()
{
  if (FDestroying)
    return;
  ModifyAndInvalidate();
  if (OnScroll)
    OnScroll(this);
}

// The layout knows nothing of widgets, so its answer becomes action here: None does nothing, while
// Scrolled and ScrolledToEnd go through their virtual hooks.
void TListControl::Dispatch(TListNotify notify)
{
  switch (notify) {
  case TListNotify::None:
    break;
  case TListNotify::Changed:
    Changed();
    break;
  case TListNotify::Scrolled:
    Scrolled();
    break;
  case TListNotify::ScrolledToEnd:
    ScrolledToEnd();
    break;
  }
}

// ---- properties

void TListControl::SetMinIndex(int value)
{
  FLayout.MinIndex = value;
  if (FLayout.TopLineIndex < value)
    FLayout.TopLineIndex = value;
  ModifyAndInvalidate();
}

void TListControl::SetMaxIndex(int value)
{
  // TopLineIndex may lie past the new end for now; Layout() clamps it in the next paint.
  FLayout.MaxIndex = value;
  ModifyAndInvalidate();
}

void TListControl::SetIndexLine(int value)
{
  FLayout.IndexLine = value;
  ModifyAndInvalidate();
}

void TListControl::SetMarkedLine(int value)
{
  FLayout.MarkedLine = value;
  ModifyAndInvalidate();
}

void TListControl::SetScrollBars(bool value)
{
  FScrollBars = value;
  UpdateScrollBars();
}

// ---- scrolling

void TListControl::ScrollOneUp(bool forceScroll)
{
  Dispatch(FLayout.ScrollOneUp(forceScroll));
}

void TListControl::ScrollOneDown(bool forceScroll)
{
  Dispatch(FLayout.ScrollOneDown(forceScroll));
}

void TListControl::ScrollPageUp()
{
  Dispatch(FLayout.ScrollPageUp());
}

void TListControl::ScrollPageDown()
{
  Dispatch(FLayout.ScrollPageDown());
}

void TListControl::ScrollToStart()
{
  Dispatch(FLayout.ScrollToStart());
}

void TListControl::ScrollToEnd()
{
  Dispatch(FLayout.ScrollToEnd());
}

void TListControl::ScrollLeft(bool isMin, int steps)
{
  Dispatch(FLayout.ScrollLeft(isMin, steps));
}

void TListControl::ScrollRight(bool isMax, int steps)
{
  Dispatch(FLayout.ScrollRight(isMax, steps));
}

void TListControl::ScrollToIndex(int index)
{
  Dispatch(FLayout.ScrollToIndex(index));
}

void TListControl::ScrollToCenterIndex(int index)
{
  Dispatch(FLayout.ScrollToCenterIndex(index));
}

void TListControl::ScrollToTopIndex(int index)
{
  Dispatch(FLayout.ScrollToTopIndex(index));
}

void TListControl::VertScrollerScroll(int newPos)
{
  Dispatch(FLayout.VertScrollerScroll(newPos));
}

void TListControl::HorzScrollerScroll(int newPos)
{
  Dispatch(FLayout.HorzScrollerScroll(newPos));
}

void TListControl::EnsureLineVisible(int index)
{
  Dispatch(FLayout.EnsureLineVisible(index));
}

void TListControl::ClearMarkedLine()
{
  Dispatch(FLayout.ClearMarkedLine());
}

void TListControl::DblClickCurrentLine()
{
  if (FLayout.Has(lstIndex) && FLayout.IndexLine != -1)
    SelectLine(FLayout.IndexLine);
}

// Painting only raises these two values, so they must go back to 0 before shorter lines or another
// font can give smaller widths.
void TListControl::ResetWidths()
{
  FMaxCharsPerLine = 0;
  FLayout.MaxXOffset = 0;
}

void TListControl::Reset()
{
  ResetWidths();
  FLayout.TopLineIndex = 1;
  ClearMarkedLine();
  // ClearMarkedLine() repaints only when a line was set, so this call covers the other case.
  ModifyAndInvalidate();
}

bool TListControl::GetLegendLine(int index, QString& line, TColor& textColor) const
{
  // Outside the range, line comes back empty and textColor is left as it was.
  line.clear();
  if (index < 0 || index >= FTopLines.size())
    return false;
  line = FTopLines[index];
  textColor = ColorTop;
  return true;
}

// ---- input

void TListControl::keyPressEvent(QKeyEvent* event)
{
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
  case Qt::Key_Space:
    DblClickCurrentLine();
    break;
  case Qt::Key_PageUp:
    ScrollPageUp();
    break;
  case Qt::Key_PageDown:
    ScrollPageDown();
    break;
  case Qt::Key_Home:
    if (ctrl)
      ScrollToStart();
    ScrollLeft(true, 0);
    break;
  case Qt::Key_End:
    if (ctrl) {
      ScrollToEnd();
      ScrollLeft(true, 0);
    } else {
      ScrollRight(true, 0);
    }
    break;
  case Qt::Key_Left:
    ScrollLeft(false, ctrl ? 5 : 1);
    break;
  case Qt::Key_Right:
    ScrollRight(false, ctrl ? 5 : 1);
    break;
  case Qt::Key_Up:
    ScrollOneUp(ctrl);
    break;
  case Qt::Key_Down:
    ScrollOneDown(ctrl);
    break;
  default:
    TBasicControl::keyPressEvent(event);
    return;
  }
  event->accept();
}

void TListControl::wheelEvent(QWheelEvent* event)
{
  // Some platforms turn a wheel with Shift into a sideways one.
  const QPoint delta = event->angleDelta();
  const int turn = delta.y() != 0 ? delta.y() : delta.x();
  const bool up = turn > 0;
  if (event->modifiers() & Qt::ShiftModifier) {
    if (up)
      ScrollPageUp();
    else
      ScrollPageDown();
  } else {
    const bool force = event->modifiers() & Qt::ControlModifier;
    if (up)
      ScrollOneUp(force);
    else
      ScrollOneDown(force);
  }
  event->accept();
}

// clear wins over withIndex. A hit line is on screen already, so the index line is set without
// scrolling; a click on a top, bottom or empty row changes nothing.
void TListControl::ClickAt(QPoint at, bool withIndex, bool clear)
{
  if (clear) {
    ClearMarkedLine();
    return;
  }
  if (!withIndex)
    return;
  const int line = GetLineIndexAt(at.x(), at.y());
  if (line == -1)
    return;
  FLayout.IndexLine = line;
  Changed();
}

void TListControl::mousePressEvent(QMouseEvent* event)
{
  setFocus(Qt::MouseFocusReason);
  if (event->modifiers() & Qt::ControlModifier)
    ClearMarkedLine();
  event->accept();
  if (!InfoEnabled)
    return;
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton)
    ClickAt(at, FLayout.Has(lstIndex), !FLayout.Has(lstIndex));
  else if (event->button() == Qt::RightButton && FLayout.Has(lstRIndex))
    ClickAt(at, true, false);
}

void TListControl::mouseDoubleClickEvent(QMouseEvent* event)
{
  setFocus(Qt::MouseFocusReason);
  if (event->modifiers() & Qt::ControlModifier)
    ClearMarkedLine();
  event->accept();
  if (!InfoEnabled)
    return;
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (!FLayout.Has(lstIndex))
      ClearMarkedLine();
    const int line = GetLineIndexAt(at.x(), at.y());
    if (line != -1)
      SelectLine(line);
  } else if (event->button() == Qt::RightButton && FLayout.Has(lstRIndex)) {
    ClickAt(at, true, false);
  }
}

void TListControl::MouseSelectCurrentLine()
{
  if (!InfoEnabled)
    return;
  ClickAt(mapFromGlobal(QCursor::pos()), FLayout.Has(lstIndex), !FLayout.Has(lstIndex));
}

// ---- scroll bars

void TListControl::EnsureScrollBars()
{
  // Can run repeatedly: existing bars only follow the control to its new parent, and
  // UniqueConnection keeps a signal from being connected twice, which would call the scroll slot
  // twice.
  QWidget* parent = parentWidget();
  if (!parent)
    return;
  auto make = [&](QPointer<QScrollBar>& bar, Qt::Orientation orientation, TAlign align,
                  int smallChange) {
    if (bar) {
      if (bar->parentWidget() != parent)
        bar->setParent(parent);
      return;
    }
    bar = new QScrollBar(orientation, parent);
    bar->setSingleStep(smallChange);
    bar->setPageStep(25);
    bar->hide();
    SetControlAlign(bar, align);
  };
  make(FVertScrollBar, Qt::Vertical, alRight, 1);
  make(FHorzScrollBar, Qt::Horizontal, alBottom, 5);
  connect(FVertScrollBar, &QScrollBar::valueChanged, this, &TListControl::VertScrollerScroll,
          Qt::UniqueConnection);
  connect(FHorzScrollBar, &QScrollBar::valueChanged, this, &TListControl::HorzScrollerScroll,
          Qt::UniqueConnection);
}

void TListControl::PlaceScrollBars(bool vertical, bool horizontal)
{
  QWidget* parent = parentWidget();
  // isHidden() equal to the wanted visibility means the bar has to switch. It tells the bar's own
  // setting, whereas isVisible() is also false under a hidden parent.
  const bool changed = FVertScrollBar->isHidden() == vertical ||
                       FHorzScrollBar->isHidden() == horizontal;
  FVertScrollBar->setVisible(vertical);
  FHorzScrollBar->setVisible(horizontal);
  // The layout request is posted, not sent, because this also runs from DoPaint(); without the
  // check each paint would ask for another layout.
  if (qobject_cast<TControlContainer*>(parent)) {
    // The container lays them at its right and bottom edges.
    if (changed)
      QCoreApplication::postEvent(parent, new QEvent(QEvent::LayoutRequest));
    return;
  }
  const QRect area = parent->contentsRect();
  const int vw = FVertScrollBar->sizeHint().width();
  const int hh = FHorzScrollBar->sizeHint().height();
  // QRect::right() is the last column inside, hence the + 1: in columns 0 to 199 a bar 16 wide
  // starts at 184. The corner where both bars would meet stays free.
  FVertScrollBar->setGeometry(area.right() - vw + 1, area.top(), vw,
                              area.height() - (horizontal ? hh : 0));
  FHorzScrollBar->setGeometry(area.left(), area.bottom() - hh + 1,
                              area.width() - (vertical ? vw : 0), hh);
}

void TListControl::UpdateScrollBars()
{
  if (!FVertScrollBar || !FHorzScrollBar || !parentWidget())
    return;
  if (!FScrollBars) {
    PlaceScrollBars(false, false);
    return;
  }
  // Setting the bars would otherwise fire valueChanged, which comes back as scrolling from inside
  // a paint.
  const QSignalBlocker blockVert(FVertScrollBar.data());
  const QSignalBlocker blockHorz(FHorzScrollBar.data());
  const int n = FLayout.NoOfLines;
  const bool vertical =
      FLayout.MinIndex < FLayout.MaxIndex && FLayout.MaxIndex - FLayout.MinIndex >= n;
  if (vertical)
    SetScrollBarParams(FVertScrollBar, FLayout.TopLineIndex, FLayout.MinIndex, n,
                       FLayout.MaxIndex);
  // Two characters narrower than the view, the same slack as in RightLimit(), so the bar shows
  // just when that limit is above 0.
  const int width = OutRect().width() - 2 * FLayout.CharWidth;
  const bool horizontal = FLayout.MaxXOffset > width;
  if (horizontal)
    SetScrollBarParams(FHorzScrollBar, FLayout.XOffset, 0, width, FLayout.MaxXOffset);
  else
    FHorzScrollBar->setValue(0);
  PlaceScrollBars(vertical, horizontal);
}

bool TListControl::event(QEvent* event)
{
  if (event->type() == QEvent::ParentChange) {
    EnsureScrollBars();
    UpdateScrollBars();
  }
  return TBasicControl::event(event);
}

// ---- painting

void TListControl::PaintBackground()
{
  if (!WantWhite) {
    TBasicControl::PaintBackground();
    return;
  }
  if (TargetDisplay() != tdScreen && TargetDisplay() != tdBitmap)
    return;
  if (Canvas() && Canvas()->HandleAllocated())
    Canvas()->Painter()->fillRect(OutRect(), Qt::white);
}

void TListControl::BeginPrint(TTargetInfo* targetInfo)
{
  // Widths measured for the screen must not mix with those of the print target; EndPrint() drops
  // the print widths again for the same reason.
  ResetWidths();
  TBasicControl::BeginPrint(targetInfo);
}

void TListControl::EndPrint()
{
  TBasicControl::EndPrint();
  ResetWidths();
}

void TListControl::DoPaint()
{
  TBasicControl::DoPaint();
  TCanvas* canvas = Canvas();
  if (!canvas || !canvas->HandleAllocated() || !TargetInfo()->TextMetrics)
    return;
  const TTextMetrics& metrics = *TargetInfo()->TextMetrics;
  const bool screen = TargetDisplay() == tdScreen;

  FLayout.LineHeight =
      int(std::ceil(CompactHeight ? metrics.Ascent() : metrics.Height()));
  FLayout.CharWidth = std::max(1, int(std::nearbyint(metrics.AverageCharWidth())));
  FLayout.OutRect = OutRect();
  FLayout.TopLines = int(FTopLines.size());
  FLayout.BottomLines = int(FBottomLines.size());
  // Layout() needs the measures set above, and the fetch below needs the TopLineIndex and
  // NoOfLines it leaves.
  if (FLayout.Layout() && screen)
    update();
  if (screen)
    UpdateScrollBars();
  // Targets other than the screen start at the left edge, however far the view is scrolled
  // sideways.
  const int xOffset = screen ? FLayout.XOffset : 0;

  // Only the lines about to be drawn are asked for, in ascending order.
  struct TFetched {
    QString Line;
    TColor Color = 0;
  };
  QList<TFetched> lines;
  const int first = FLayout.TopLineIndex;
  const int count = std::max(0, std::min<int>(FLayout.NoOfLines, FLayout.MaxIndex - first + 1));
  lines.reserve(count);
  for (int i = 0; i < count; ++i) {
    TFetched fetched;
    // A source can seek on the first call and simply read on for the others.
    const bool ok = i == 0 ? GetFirstListLine(first + i, fetched.Line, fetched.Color)
                           : GetNextListLine(first + i, fetched.Line, fetched.Color);
    if (!ok)
      break;
    if (Modified())
      return;  // a line source changed the control: a new paint follows
    // Only a line with more characters than those before it is measured, which spares a
    // TextWidth() call for the rest.
    if (fetched.Line.size() > FMaxCharsPerLine) {
      FMaxCharsPerLine = int(fetched.Line.size());
      FLayout.MaxXOffset =
          std::max(FLayout.MaxXOffset, int(std::ceil(metrics.TextWidth(fetched.Line))));
    }
    lines.append(std::move(fetched));
  }

  QPainter* painter = canvas->Painter();
  const QRect out = OutRect();
  const int indent = FLayout.Indent;
  const QRect textArea = out.adjusted(indent, indent, -indent, -indent);
  const int h = FLayout.LineHeight;
  painter->save();
  painter->setClipRect(textArea, Qt::IntersectClip);
  painter->setBackgroundMode(Qt::TransparentMode);
  const int x = out.left() + indent - xOffset;
  const int y0 = out.top() + indent;
  // The hook runs after the fetch, with the clip set; painter changes it makes are undone by
  // restore() below.
  BeforeDrawLines();
  auto pen = [&](TColor c) { painter->setPen(QPen(color::ToQColor(c), 0)); };

  const int top = int(FTopLines.size());
  pen(ColorTop);
  for (int i = 0; i < top; ++i)
    canvas->TextOut(x, y0 + i * h, FTopLines[i]);
  if (top > 0)
    painter->drawLine(x, y0 + top * h - 1, x + FLayout.MaxXOffset, y0 + top * h - 1);

  if (!FBottomLines.isEmpty()) {
    // Counted from the rows, not the lines fetched, so a short list does not pull the bottom lines
    // up: 2 top lines and 12 rows of 13 pixels put them 182 below y0.
    const int start = y0 + (top + FLayout.NoOfLines) * h;
    pen(ColorBottom);
    for (qsizetype i = 0; i < FBottomLines.size(); ++i)
      canvas->TextOut(x, start + int(i) * h, FBottomLines[i]);
    painter->drawLine(x, start, x + FLayout.MaxXOffset, start);
  }

  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int index = first + int(i);
    const int y = y0 + (top + int(i)) * h;
    TColor ink = lines[i].Color;
    // The marked line wins when it is also the index line. The height of h - 1 leaves one pixel
    // row free under the bar.
    if (index == FLayout.MarkedLine) {
      painter->fillRect(QRect(x, y, FLayout.MaxXOffset, h - 1), color::ToQColor(ColorSelect));
      ink = color::clWhite;
    } else if (index == FLayout.IndexLine) {
      painter->fillRect(QRect(x, y, FLayout.MaxXOffset, h - 1), color::ToQColor(ColorMark));
    }
    pen(ink);
    canvas->TextOut(x, y, lines[i].Line);
  }
  painter->restore();

  if (screen) {
    // Done again because the fetch may have found a wider line and raised MaxXOffset.
    UpdateScrollBars();
    if (OnUpdated)
      OnUpdated(this);
  }
}
