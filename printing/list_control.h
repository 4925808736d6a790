#pragma once
// TListControl shows a list of text lines that it never stores: it knows
// only the range of line numbers and asks for the text and colour of the
// lines it is about to draw, so a list of millions of lines scrolls as fast
// as one of ten. Fixed legend lines sit above and below the list, behind a
// rule; an index line, a marked line, horizontal scrolling and its own
// scroll bars are supported, and it paints on every drawing target.
#include "core/controls/basic_control.h"
#include "printing/list_layout.h"

#include <QPointer>
#include <QScrollBar>
#include <QStringList>

#include <functional>



class TListControl : public TBasicControl {
  Q_OBJECT
public:
  using TListEvent = std::function<void(TListControl* sender)>;
  using TDblClickSL = std::function<void(TListControl* sender, int index)>;

  explicit TListControl(QWidget* parent = nullptr);
  ~TListControl() override;

  // ---- overridable, in this order
  virtual void BeforeDrawLines();
  virtual bool GetFirstListLine(int index, QString& line, TColor& color);
  virtual bool GetNextListLine(int index, QString& line, TColor& color);
  virtual void SelectLine(int index);
  virtual void ScrolledToEnd();
  virtual void Scrolled();

  // ---- the list
  int MinIndex() const { return FLayout.MinIndex; }
  void SetMinIndex(int value);
  int MaxIndex() const { return FLayout.MaxIndex; }
  void SetMaxIndex(int value);
  int TopLineIndex() const { return FLayout.TopLineIndex; }
  int NoOfVisibleLines() const { return FLayout.NoOfLines; }
  int IndexLine() const { return FLayout.IndexLine; }
  void SetIndexLine(int value);
  int MarkedLine() const { return FLayout.MarkedLine; }
  void SetMarkedLine(int value);
  TListStyles ListStyles() const { return FLayout.ListStyles; }
  void SetListStyles(TListStyles value) { FLayout.ListStyles = value; }
  int XOffset() const { return FLayout.XOffset; }
  int MaxXOffset() const { return FLayout.MaxXOffset; }
  int MaxCharsPerLine() const { return FMaxCharsPerLine; }
  const TListLayout& ListLayout() const { return FLayout; }

  QStringList& TopLines() { return FTopLines; }
  QStringList& BottomLines() { return FBottomLines; }
  TColor ColorTop = color::clBlack;
  TColor ColorBottom = color::clBlack;
  TColor ColorMark;
  TColor ColorSelect = color::RGB(0, 0, 255);
  bool InfoEnabled = false;
  bool WantWhite = false;
  bool CompactHeight = false;

  bool ScrollBars() const { return FScrollBars; }
  void SetScrollBars(bool value);
  QScrollBar* VertScrollBar() const { return FVertScrollBar; }
  QScrollBar* HorzScrollBar() const { return FHorzScrollBar; }

  // ---- scrolling
  void ScrollOneUp(bool forceScroll);
  void ScrollOneDown(bool forceScroll);
  void ScrollPageUp();
  void ScrollPageDown();
  void ScrollToStart();
  void ScrollToEnd();
  void ScrollLeft(bool isMin, int steps);
  void ScrollRight(bool isMax, int steps);
  void ScrollToIndex(int index);
  void ScrollToCenterIndex(int index);
  void ScrollToTopIndex(int index);
  void VertScrollerScroll(int newPos);
  void HorzScrollerScroll(int newPos);
  bool IsLineVisible(int index) const { return FLayout.IsLineVisible(index); }
  void EnsureLineVisible(int index);

  void MouseSelectCurrentLine();
  void DblClickCurrentLine();
  void ClearMarkedLine();
  void Reset();
  // A top legend line (from 0) in ColorTop; false outside.
  bool GetLegendLine(int index, QString& line, TColor& textColor) const;
  int GetLineIndexAt(int x, int y) const { return FLayout.GetLineIndexAt(x, y); }

  void PaintBackground() override;
  void BeginPrint(TTargetInfo* targetInfo) override;
  void EndPrint() override;
  void DoPaint() override;

  TListEvent OnScroll;
  TListEvent OnUpdated;
  TDblClickSL OnDblClickSelectedLine;

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  // The change notification: repaint and OnScroll.
  void Changed();
  void Dispatch(TListNotify notify);

private:
  void ResetWidths();
  void EnsureScrollBars();
  void UpdateScrollBars();
  void PlaceScrollBars(bool vertical, bool horizontal);
  void ClickAt(QPoint at, bool withIndex, bool clear);

  TListLayout FLayout;
  QStringList FTopLines;
  QStringList FBottomLines;
  int FMaxCharsPerLine = 0;
  bool FScrollBars = false;
  bool FDestroying = false;
  QPointer<QScrollBar> FVertScrollBar;
  QPointer<QScrollBar> FHorzScrollBar;
};
