#pragma once
// The geometry and the scrolling rules of a list that knows only the range
// of its line numbers: how many lines fit, which line lies under a point,
// and where the view, the index line and the marked line go for each key,
// wheel turn and scroll request. No widget; the list control drives it.
#include <QRect>

#include <cstdint>

enum TListStyle { lstIndex = 1, lstMark = 2, lstRIndex = 4 };
using TListStyles = unsigned;

// What a step asks its control to do afterwards.
enum class TListNotify { None, Changed, Scrolled, ScrolledToEnd };

class TListLayout {
public:
  int MinIndex = 1;
  int MaxIndex = 1000;
  int TopLineIndex = 1;
  std::uint16_t NoOfLines = 0;  // visible list lines
  int IndexLine = -1;
  int MarkedLine = -1;
  TListStyles ListStyles = 0;
  int TopLines = 0;     // legend lines above the list
  int BottomLines = 0;  // and below it
  int Indent = 4;
  int LineHeight = 0;
  int XOffset = 0;
  int MaxXOffset = 0;
  int CharWidth = 1;  // average character width
  QRect OutRect;

  bool Has(TListStyle style) const { return (ListStyles & style) != 0; }
  bool InRange(int index) const { return index >= MinIndex && index <= MaxIndex; }
  int LastTopIndex() const;
  bool IsLineVisible(int index) const;

  // Fits the lines into the output rectangle and keeps the view in range;
  // true when the number of visible lines changed (then the index line and
  // the marked line have been brought into view).
  bool Layout();
  int GetLineIndexAt(int x, int y) const;

  // The scrolling rules; each answers what the control must do next.
  TListNotify ScrollOneUp(bool force);
  TListNotify ScrollOneDown(bool force);
  TListNotify ScrollPageUp();
  TListNotify ScrollPageDown();
  TListNotify ScrollToStart();
  TListNotify ScrollToEnd();
  TListNotify ScrollLeft(bool isMin, int steps);
  TListNotify ScrollRight(bool isMax, int steps);
  // The furthest horizontal offset: the widest line's end two characters
  // inside the right edge.
  int RightLimit() const;
  TListNotify ScrollToIndex(int index);
  TListNotify ScrollToCenterIndex(int index);
  TListNotify ScrollToTopIndex(int index);
  TListNotify EnsureLineVisible(int index);
  TListNotify VertScrollerScroll(int newPos);
  TListNotify HorzScrollerScroll(int newPos);
  // Index and marked line none; Changed when one was set.
  TListNotify ClearMarkedLine();

private:
  void SetMarks(int index);
  int FollowIndexLine();
};
