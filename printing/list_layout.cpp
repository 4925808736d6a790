/*
 * Works out which lines a list shows and where its index line, marked line and sideways offset
 * stand, without drawing anything. The scrolling methods change these fields and return a
 * TListNotify for the caller to act on. Layout() has to run once the measures are set: it derives
 * NoOfLines, on which paging and visibility rest, and pulls TopLineIndex back into range.
 * ClearMarkedLine() stores -1 for no line.
 */
#include "printing/list_layout.h"

#include <algorithm>
#include <cmath>

int TListLayout::LastTopIndex() const
{
  return std::max(MinIndex, MaxIndex - int(NoOfLines) + 1);
}

bool TListLayout::IsLineVisible(int index) const
{
  return index >= TopLineIndex && index < TopLineIndex + int(NoOfLines);
}

bool TListLayout::Layout()
{
  // The fixed lines take their rows first: 200 pixels inside the indents at 13 a line make 15
  // rows, and 2 top and 1 bottom line leave 12.
  const int height = OutRect.height() - 2 * Indent;
  int lines = 0;
  if (LineHeight > 0)
    lines = std::max(0, height / LineHeight - (TopLines + BottomLines));
  lines = std::min(lines, 0xFFFF);
  const bool changed = lines != NoOfLines;
  NoOfLines = std::uint16_t(lines);
  TopLineIndex = std::clamp(TopLineIndex, MinIndex, LastTopIndex());
  // Only a changed row count brings these lines back into view; doing it on every call would undo
  // scrolling away from them.
  if (changed) {
    EnsureLineVisible(IndexLine);
    EnsureLineVisible(MarkedLine);
  }
  return changed;
}

int TListLayout::GetLineIndexAt(int /*x*/, int y) const
{
  if (LineHeight <= 0)
    return -1;
  // Rows count from the first top line: with an Indent of 2, 10 pixels a line and 2 top lines, y
  // 45 is row 4, the third list line.
  const int r = int(std::trunc(double(y - Indent) / LineHeight));
  if (r < TopLines || r >= TopLines + int(NoOfLines))
    return -1;
  const int line = TopLineIndex + r - TopLines;
  return InRange(line) ? line : -1;
}

int TListLayout::FollowIndexLine()
{
  EnsureLineVisible(IndexLine);
  return IndexLine;
}

TListNotify TListLayout::ScrollOneUp(bool force)
{
  if (Has(lstIndex) && !force) {
    if (IndexLine <= MinIndex)
      return TListNotify::None;
    IndexLine = std::min(IndexLine, MaxIndex + 1) - 1;
    FollowIndexLine();
    return TListNotify::Scrolled;
  }
  if (TopLineIndex <= MinIndex)
    return TListNotify::None;
  --TopLineIndex;
  return TListNotify::Scrolled;
}

TListNotify TListLayout::ScrollOneDown(bool force)
{
  if (Has(lstIndex) && !force) {
    if (IndexLine >= MaxIndex)
      return TListNotify::ScrolledToEnd;
    IndexLine = IndexLine < MinIndex ? MinIndex : IndexLine + 1;
    FollowIndexLine();
    return TListNotify::Changed;
  }
  if (IsLineVisible(MaxIndex))
    return TListNotify::None;
  TopLineIndex = std::min(TopLineIndex + 1, LastTopIndex());
  return TListNotify::Changed;
}

namespace {

// A page moves the last visible line to the top; a view of one line still
// moves by one.
int PageStep(int lines)
{
  return std::max(1, lines - 1);
}

}  // namespace

TListNotify TListLayout::ScrollPageUp()
{
  if (Has(lstIndex)) {
    const int line = std::max(MinIndex, IndexLine - int(NoOfLines));
    if (line == IndexLine)
      return TListNotify::None;
    IndexLine = line;
    FollowIndexLine();
    return TListNotify::Scrolled;
  }
  const int top = std::max(MinIndex, TopLineIndex - int(NoOfLines));
  if (top == TopLineIndex)
    return TListNotify::None;
  TopLineIndex = top;
  return TListNotify::Scrolled;
}

TListNotify TListLayout::ScrollPageDown()
{
  if (Has(lstIndex)) {
    if (IndexLine >= MaxIndex)
      return TListNotify::ScrolledToEnd;
    IndexLine = std::min(MaxIndex, std::max(IndexLine, MinIndex - 1) + PageStep(NoOfLines));
    FollowIndexLine();
    return TListNotify::Changed;
  }
  if (IsLineVisible(MaxIndex))
    return TListNotify::None;
  TopLineIndex = std::max(MinIndex, std::min(TopLineIndex + PageStep(NoOfLines), LastTopIndex()));
  return TListNotify::Changed;
}

TListNotify TListLayout::ScrollToStart()
{
  bool changed = false;
  if (TopLineIndex != MinIndex) {
    TopLineIndex = MinIndex;
    changed = true;
  }
  if (Has(lstIndex) && IndexLine != MinIndex) {
    IndexLine = MinIndex;
    changed = true;
  }
  return changed ? TListNotify::Scrolled : TListNotify::None;
}

TListNotify TListLayout::ScrollToEnd()
{
  bool moved = false;
  if (Has(lstIndex) && IndexLine != MaxIndex) {
    IndexLine = MaxIndex;
    moved = true;
  }
  if (IsLineVisible(MaxIndex) && !moved)
    return TListNotify::None;
  TopLineIndex = LastTopIndex();
  return TListNotify::ScrolledToEnd;
}

TListNotify TListLayout::ScrollLeft(bool isMin, int steps)
{
  if (XOffset <= 0)
    return TListNotify::None;
  XOffset = isMin ? 0 : std::max(0, XOffset - steps * CharWidth);
  return TListNotify::Changed;
}

int TListLayout::RightLimit() const
{
  // OutRect.left() cancels out, leaving the widest line plus two characters less the view width:
  // 500 + 16 - 300 = 216.
  return std::max(0, MaxXOffset + OutRect.left() + 2 * CharWidth -
                         (OutRect.left() + OutRect.width()));
}

TListNotify TListLayout::ScrollRight(bool isMax, int steps)
{
  const int limit = RightLimit();
  if (XOffset >= limit)
    return TListNotify::None;
  XOffset = isMax ? limit : std::min(limit, XOffset + steps * CharWidth);
  return TListNotify::Changed;
}

void TListLayout::SetMarks(int index)
{
  if (Has(lstMark))
    MarkedLine = index;
  if (Has(lstIndex))
    IndexLine = index;
}

TListNotify TListLayout::ScrollToIndex(int index)
{
  if (!InRange(index))
    return TListNotify::None;
  SetMarks(index);
  EnsureLineVisible(index);
  return TListNotify::Changed;
}

TListNotify TListLayout::ScrollToCenterIndex(int index)
{
  if (!InRange(index))
    return TListNotify::None;
  TopLineIndex = std::max(MinIndex, std::min(index - int(NoOfLines) / 2, LastTopIndex()));
  SetMarks(index);
  return TListNotify::Changed;
}

TListNotify TListLayout::ScrollToTopIndex(int index)
{
  if (!InRange(index))
    return TListNotify::None;
  TopLineIndex = index;
  SetMarks(index);
  return TListNotify::Changed;
}

TListNotify TListLayout::EnsureLineVisible(int index)
{
  if (!InRange(index) || NoOfLines == 0 || IsLineVisible(index))
    return TListNotify::None;
  TopLineIndex = index < TopLineIndex ? index : index - int(NoOfLines) + 1;
  return TListNotify::Changed;
}

TListNotify TListLayout::VertScrollerScroll(int newPos)
{
  if (newPos == TopLineIndex)
    return TListNotify::None;
  // Taken as it comes from the bar; the next Layout() clamps it.
  TopLineIndex = newPos;
  return TListNotify::Scrolled;
}

TListNotify TListLayout::HorzScrollerScroll(int newPos)
{
  if (newPos == XOffset)
    return TListNotify::None;
  XOffset = newPos;
  return TListNotify::Changed;
}

TListNotify TListLayout::ClearMarkedLine()
{
  const bool was = IndexLine != -1 || MarkedLine != -1;
  IndexLine = -1;
  MarkedLine = -1;
  return was ? TListNotify::Changed : TListNotify::None;
}
