/*
 * Drives TListControl through real Qt paints, key, wheel and mouse events and checks the state
 * that results. A counting subclass records which lines a paint fetches, and a window fixture
 * shows it and paints once, so that the visible line count and the line height are known before a
 * test sends input. Tables of rows cover keys, wheel and mouse buttons under different list
 * styles. The later tests compare paint routes: scroll bars, a print on a bitmap, the off-screen
 * bitmap, and the container that hosts a list. Expected positions are computed from the visible
 * line count, because that depends on the font.
 */
#include "printing/list_control.h"

#include "printing/list_container.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// A list that counts what it is asked for and can give lines of its own.
class TCountingList : public TListControl {
public:
  using TListControl::TListControl;
  // Calls of GetFirstListLine and GetNextListLine are counted apart, so a test can tell how a
  // paint began from how it went on.
  int first = 0;
  int next = 0;
  // The indexes in the order the control asked for them, across both calls.
  QList<int> asked;
  // Supplies the text of a line when set; otherwise the line is its own index in decimal.
  std::function<QString(int)> text;
  int scrolledToEnd = 0;
  int fontPixels = 0;

  bool GetFirstListLine(int index, QString& line, TColor& color) override
  {
    ++first;
    asked << index;
    return Fill(index, line, color);
  }
  bool GetNextListLine(int index, QString& line, TColor& color) override
  {
    ++next;
    asked << index;
    return Fill(index, line, color);
  }
  void ScrolledToEnd() override
  {
    ++scrolledToEnd;
    // The base behaviour is kept, so counting does not change what the control does at the end of
    // the list.
    TListControl::ScrolledToEnd();
  }
  // Notes the font size in use while lines are about to be drawn, so a test can compare a screen
  // paint with a print once both are over.
  void BeforeDrawLines() override { fontPixels = Canvas()->Font().pixelSize(); }

private:
  bool Fill(int index, QString& line, TColor& color)
  {
    line = text ? text(index) : QString::number(index);
    color = 0;
    return true;
  }
};

// Shows a counting list of 280 x 180 in a window. The list is a child of window, which deletes it
// unless a test moves it to another parent. The constructor paints once, so layout values can be
// read straight away.
struct TListWindow {
  QWidget window;
  TCountingList* list;
  explicit TListWindow(int max, TListStyles styles = 0)
  {
    window.resize(300, 200);
    list = new TCountingList(&window);
    list->setGeometry(0, 0, 280, 180);
    list->SetMaxIndex(max);
    list->SetListStyles(styles);
    window.show();
    Paint();
  }
  void Paint()
  {
    // grab() paints synchronously; the events posted meanwhile are handled before the caller looks
    // at the state.
    list->grab();
    QCoreApplication::processEvents();
  }
};

TEST(ListControl, CreateState)
{
  TListControl list;
  EXPECT_EQ(list.MinIndex(), 1);
  EXPECT_EQ(list.MaxIndex(), 1000);
  EXPECT_EQ(list.TopLineIndex(), 1);
  EXPECT_EQ(list.IndexLine(), -1);
  EXPECT_EQ(list.MarkedLine(), -1);
  EXPECT_TRUE(list.isEnabled());
  EXPECT_EQ(list.size(), QSize(200, 100));
  EXPECT_FALSE(list.ScrollBars());
  QString line;
  // Starts at 1 so that the 0 expected below must have been written by the call.
  TColor color = 1;
  ASSERT_TRUE(list.GetFirstListLine(7, line, color));
  EXPECT_EQ(line, "7 Very Long long long long long long Line: 7");
  EXPECT_EQ(color, 0u);
  list.GetNextListLine(8, line, color);
  EXPECT_EQ(color, 0xFF0000u);
}

// However long the list, a paint asks only for the lines it shows, in
// ascending order, the first through the first-line call.
TEST(ListControl, PaintFetchesOnlyTheVisibleLines)
{
  // The two lengths differ by a factor of 100000 while the expected number of fetches stays the
  // same.
  for (int max : {100, 10000000}) {
    TListWindow view(max);
    view.list->ScrollToTopIndex(max / 2);
    view.Paint();
    // Cleared after the scroll and its paint, so the counts below belong to the single grab that
    // follows. With 10 visible lines that grab makes 1 first call and 9 next calls.
    view.list->first = view.list->next = 0;
    view.list->asked.clear();
    view.list->ModifyAndInvalidate();
    view.list->grab();
    const int n = view.list->NoOfVisibleLines();
    ASSERT_GT(n, 3);
    EXPECT_EQ(view.list->first, 1) << max;
    EXPECT_EQ(view.list->next, n - 1) << max;
    EXPECT_EQ(view.list->asked.first(), view.list->TopLineIndex());
    EXPECT_EQ(view.list->asked.last(), view.list->TopLineIndex() + n - 1);
  }
}

// Two head lines and one foot line each cost one list line, hence plain - 3. GetLegendLine counts
// from 0 through the top lines; index 2 is refused although a bottom line exists, so bottom lines
// do not continue that numbering.
TEST(ListControl, LegendLinesTakeRoomAndAnswerGetLegendLine)
{
  TListWindow view(1000);
  const int plain = view.list->NoOfVisibleLines();
  view.list->TopLines() << "Head one" << "Head two";
  view.list->BottomLines() << "Foot";
  view.list->ModifyAndInvalidate();
  view.Paint();
  EXPECT_EQ(view.list->NoOfVisibleLines(), plain - 3);
  QString line;
  TColor color = 1;
  EXPECT_TRUE(view.list->GetLegendLine(1, line, color));
  EXPECT_EQ(line, "Head two");
  EXPECT_EQ(color, view.list->ColorTop);
  EXPECT_FALSE(view.list->GetLegendLine(-1, line, color));
  EXPECT_TRUE(line.isEmpty());
  EXPECT_FALSE(view.list->GetLegendLine(2, line, color));
}

// Only a line longer in characters than every line before is measured.
TEST(ListControl, WidestLineMeasuredByCharactersFirst)
{
  TListWindow view(3);
  view.list->text = [](int index) {
    return index == 1 ? QString("iiii") : index == 2 ? QString("WWW") : QString("ii");
  };
  view.list->ModifyAndInvalidate();
  view.Paint();
  EXPECT_EQ(view.list->MaxCharsPerLine(), 4);
  const TTextMetrics& metrics = *view.list->ScreenTarget()->TextMetrics;
  EXPECT_EQ(view.list->MaxXOffset(), int(std::ceil(metrics.TextWidth("iiii"))));
  EXPECT_LT(view.list->MaxXOffset(), int(std::ceil(metrics.TextWidth("WWW"))))
      << "the shorter line is never measured";
  // Both records must go back to 0 together: a character count left at 4 would keep shorter new
  // lines from being measured.
  view.list->Reset();
  EXPECT_EQ(view.list->MaxXOffset(), 0);
  EXPECT_EQ(view.list->MaxCharsPerLine(), 0);
}

// A key press from a given view, and the top and index line expected after it. An index line of -1
// means there is none. The end of the list is given by markers, since its top line depends on how
// many lines fit.
struct KeyRow {
  const char* name;
  TListStyles styles;
  int startTop;
  int startIndex;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int top;
  int index;
};
PICROVA_PRINT_ROW_BY_NAME(KeyRow)

class ListKeyTest : public ::testing::TestWithParam<KeyRow> {};

TEST_P(ListKeyTest, FromEitherEnd)
{
  const KeyRow& row = GetParam();
  TListWindow view(500, row.styles);
  const int n = view.list->NoOfVisibleLines();
  ASSERT_GT(n, 2);
  // The rows write -1 for a start at the end; whatever is not above 0 selects the last top line.
  // With 10 visible lines that is 500 - 10 + 1 = 491.
  const int top = row.startTop > 0 ? row.startTop : 500 - n + 1;
  const int index = row.startIndex == 0 ? 500 : row.startIndex;
  view.list->ScrollToTopIndex(top);
  // Set after the scroll, because with lstIndex scrolling to a top index can move the index line
  // as well.
  view.list->SetIndexLine(index);
  view.Paint();
  QTest::keyClick(view.list, row.key, row.modifiers);
  const int lastTop = 500 - n + 1;
  // Turns the end markers into line numbers and passes other values through, including -1 for no
  // index line. With 10 visible lines -100 becomes 491 and -101 becomes 490.
  auto resolve = [&](int value) {
    if (value == -100)
      return lastTop;
    if (value == -101)
      return lastTop - 1;
    return value;
  };
  EXPECT_EQ(view.list->TopLineIndex(), resolve(row.top));
  EXPECT_EQ(view.list->IndexLine(), resolve(row.index));
}

// -100 stands for the last top line, -101 for one above it; a start of 0
// (top) is the end of the list, an index of 0 the last line.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListKeyTest,
    ::testing::Values(KeyRow{"DownAtTheStart", 0, 1, -1, Qt::Key_Down, Qt::NoModifier, 2, -1},
                      KeyRow{"UpAtTheStart", 0, 1, -1, Qt::Key_Up, Qt::NoModifier, 1, -1},
                      KeyRow{"DownAtTheEnd", 0, -1, -1, Qt::Key_Down, Qt::NoModifier, -100, -1},
                      KeyRow{"UpAtTheEnd", 0, -1, -1, Qt::Key_Up, Qt::NoModifier, -101, -1},
                      KeyRow{"IndexUpAtTheStart", lstIndex, 1, 1, Qt::Key_Up, Qt::NoModifier, 1,
                             1},
                      KeyRow{"IndexDownAtTheEnd", lstIndex, -1, 0, Qt::Key_Down, Qt::NoModifier,
                             -100, 500},
                      KeyRow{"IndexCtrlDownMovesTheView", lstIndex, 1, 1, Qt::Key_Down,
                             Qt::ControlModifier, 2, 1},
                      KeyRow{"CtrlHomeFromTheEnd", lstIndex, -1, 0, Qt::Key_Home,
                             Qt::ControlModifier, 1, 1},
                      KeyRow{"CtrlEndFromTheStart", lstIndex, 1, 1, Qt::Key_End,
                             Qt::ControlModifier, -100, 500},
                      KeyRow{"PageUpAtTheStart", 0, 1, -1, Qt::Key_PageUp, Qt::NoModifier, 1,
                             -1},
                      KeyRow{"PageDownAtTheEnd", 0, -1, -1, Qt::Key_PageDown, Qt::NoModifier,
                             -100, -1}));

TEST(ListControl, PageKeysMoveByAPage)
{
  TListWindow view(500);
  const int n = view.list->NoOfVisibleLines();
  QTest::keyClick(view.list, Qt::Key_PageDown);
  EXPECT_EQ(view.list->TopLineIndex(), n);
  QTest::keyClick(view.list, Qt::Key_PageUp);
  EXPECT_EQ(view.list->TopLineIndex(), 1);
}

TEST(ListControl, IndexDownAtTheEndCallsScrolledToEnd)
{
  TListWindow view(500, lstIndex);
  view.list->ScrollToIndex(500);
  // Cleared so that only the key press below is counted, not a report from the scroll that set up
  // the position.
  view.list->scrolledToEnd = 0;
  QTest::keyClick(view.list, Qt::Key_Down);
  EXPECT_EQ(view.list->scrolledToEnd, 1);
  EXPECT_EQ(view.list->IndexLine(), 500);
}

TEST(ListControl, SidewaysKeys)
{
  TListWindow view(20);
  // Lines of 300 characters are far wider than the 280 pixel control. The repaint below has to
  // measure them first, because the right limit comes from the widest line measured.
  view.list->text = [](int) { return QString(300, u'x'); };
  view.list->ModifyAndInvalidate();
  view.Paint();
  const int cw = view.list->ListLayout().CharWidth;
  QTest::keyClick(view.list, Qt::Key_Right);
  EXPECT_EQ(view.list->XOffset(), cw);
  // Control moves five characters instead of one, so the offset goes from 1 to 6 character widths.
  QTest::keyClick(view.list, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(view.list->XOffset(), 6 * cw);
  QTest::keyClick(view.list, Qt::Key_End);
  EXPECT_EQ(view.list->XOffset(), view.list->ListLayout().RightLimit());
  // Shows that the limit lies beyond the earlier offset, so the End key really moved the view.
  EXPECT_GT(view.list->XOffset(), 6 * cw);
  QTest::keyClick(view.list, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(view.list->XOffset(), view.list->ListLayout().RightLimit() - 5 * cw);
  QTest::keyClick(view.list, Qt::Key_Home);
  EXPECT_EQ(view.list->XOffset(), 0);
}

// Sends one wheel event straight to the widget and returns after it is handled. The pixel delta is
// left empty, so the turn is carried by the angle delta alone: 120 is one notch, and a negative
// value turns down.
void Wheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers)
{
  const QPointF at(20, 20);
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &event);
}

// One wheel turn and the expected top and index line. Control moves the view even with lstIndex
// and leaves the index line at 100, though the top is then 101; Shift turns the step into a page.
struct WheelRow {
  const char* name;
  TListStyles styles;
  int delta;
  Qt::KeyboardModifiers modifiers;
  int top;
  int index;
};
PICROVA_PRINT_ROW_BY_NAME(WheelRow)

class ListWheelTest : public ::testing::TestWithParam<WheelRow> {};

// From top 100 and index line 100 of 500 lines; -1 for a page below.
TEST_P(ListWheelTest, Turn)
{
  const WheelRow& row = GetParam();
  TListWindow view(500, row.styles);
  view.list->ScrollToTopIndex(100);
  view.list->SetIndexLine(100);
  view.Paint();
  const int n = view.list->NoOfVisibleLines();
  Wheel(view.list, row.delta, row.modifiers);
  // A page down moves by n - 1 lines: with 10 visible lines, from 100 to 109. When the index line
  // moves instead, 109 is the last visible line, so the top stays at 100.
  EXPECT_EQ(view.list->TopLineIndex(), row.top == -1 ? 100 + n - 1 : row.top);
  EXPECT_EQ(view.list->IndexLine(), row.index == -1 ? 100 + n - 1 : row.index);
}

INSTANTIATE_TEST_SUITE_P(
    Wheels, ListWheelTest,
    ::testing::Values(WheelRow{"DownMovesTheView", 0, -120, Qt::NoModifier, 101, 100},
                      WheelRow{"UpMovesTheView", 0, 120, Qt::NoModifier, 99, 100},
                      WheelRow{"DownMovesTheIndex", lstIndex, -120, Qt::NoModifier, 100, 101},
                      WheelRow{"CtrlForcesTheView", lstIndex, -120, Qt::ControlModifier, 101,
                               100},
                      WheelRow{"ShiftPagesDown", 0, -120, Qt::ShiftModifier, -1, 100},
                      WheelRow{"ShiftPagesTheIndex", lstIndex, -120, Qt::ShiftModifier, 100,
                               -1}));

// One click or double click and the state it leaves. The index line and the mark both start at 2,
// so a 2 in the result means the click left that value alone, and -1 means it was cleared.
struct MouseRow {
  const char* name;
  TListStyles styles;
  bool info;
  Qt::MouseButton button;
  bool dbl;
  Qt::KeyboardModifiers modifiers;
  int index;   // after, from index 2 and marked 2
  int marked;
  int selected;  // the line reported as double-clicked, -1 for none
};
PICROVA_PRINT_ROW_BY_NAME(MouseRow)

class ListMouseTest : public ::testing::TestWithParam<MouseRow> {};

// Clicks land on the fifth line.
TEST_P(ListMouseTest, Buttons)
{
  const MouseRow& row = GetParam();
  TListWindow view(100, row.styles);
  view.list->InfoEnabled = row.info;
  view.list->SetIndexLine(2);
  view.list->SetMarkedLine(2);
  int selected = -1;
  view.list->OnDblClickSelectedLine = [&](TListControl*, int index) { selected = index; };
  const int h = view.list->ListLayout().LineHeight;
  // The middle of the fifth line: 4 pixels of indent, four whole lines, then half a line. With a
  // line height of 12 that is 4 + 48 + 6 = 58.
  const QPoint at(30, 4 + 4 * h + h / 2);
  ASSERT_EQ(view.list->GetLineIndexAt(at.x(), at.y()), 5);
  if (row.dbl)
    QTest::mouseDClick(view.list, row.button, row.modifiers, at);
  else
    QTest::mouseClick(view.list, row.button, row.modifiers, at);
  EXPECT_EQ(view.list->IndexLine(), row.index);
  EXPECT_EQ(view.list->MarkedLine(), row.marked);
  EXPECT_EQ(selected, row.selected);
  // Focus is expected for every row, also for those in which the click changes no line.
  EXPECT_TRUE(view.list->hasFocus());
}

// In the rows below lstIndex lets a left click move the index line, lstMark lets a double click
// set the mark, and lstRIndex lets a right click move the index line. With all three on, a row
// without effect owes that to InfoEnabled or to the button.
const TListStyles kAll = lstIndex | lstMark | lstRIndex;

INSTANTIATE_TEST_SUITE_P(
    Buttons, ListMouseTest,
    ::testing::Values(
        MouseRow{"WithoutInfoNothing", kAll, false, Qt::LeftButton, false, Qt::NoModifier, 2, 2,
                 -1},
        MouseRow{"CtrlClearsEvenWithoutInfo", kAll, false, Qt::LeftButton, false,
                 Qt::ControlModifier, -1, -1, -1},
        MouseRow{"LeftWithoutIndexClears", 0, true, Qt::LeftButton, false, Qt::NoModifier, -1,
                 -1, -1},
        MouseRow{"LeftMovesTheIndex", lstIndex, true, Qt::LeftButton, false, Qt::NoModifier, 5,
                 2, -1},
        MouseRow{"DoubleSelectsAndMarks", lstIndex | lstMark, true, Qt::LeftButton, true,
                 Qt::NoModifier, 5, 5, 5},
        MouseRow{"DoubleWithoutIndexClearsThenSelects", lstMark, true, Qt::LeftButton, true,
                 Qt::NoModifier, -1, 5, 5},
        MouseRow{"RightWithoutRIndexNothing", lstIndex, true, Qt::RightButton, false,
                 Qt::NoModifier, 2, 2, -1},
        MouseRow{"RightWithRIndexMovesTheIndex", lstRIndex, true, Qt::RightButton, false,
                 Qt::NoModifier, 5, 2, -1},
        MouseRow{"RightDoubleActsAsASingleClick", lstRIndex, true, Qt::RightButton, true,
                 Qt::NoModifier, 5, 2, -1},
        MouseRow{"MiddleNothing", kAll, true, Qt::MiddleButton, false, Qt::NoModifier, 2, 2,
                 -1}));

// The indent ends at y = 4, so y = 6 falls in the first row, which the legend line occupies.
// InfoEnabled and lstIndex are both on, so a click on a list line would have moved the index.
TEST(ListControl, ClickOnALegendLineKeepsTheIndex)
{
  TListWindow view(100, lstIndex);
  view.list->InfoEnabled = true;
  view.list->TopLines() << "Legend";
  view.list->SetIndexLine(3);
  view.Paint();
  QTest::mouseClick(view.list, Qt::LeftButton, Qt::NoModifier, QPoint(30, 6));
  EXPECT_EQ(view.list->IndexLine(), 3);
}

TEST(ListControl, ScrollBarsShowWhenNeededWithTheirRanges)
{
  TListWindow view(3);
  view.list->SetScrollBars(true);
  view.Paint();
  ASSERT_NE(view.list->VertScrollBar(), nullptr);
  // The bars are siblings of the list inside its parent, not children of the list.
  EXPECT_EQ(view.list->VertScrollBar()->parentWidget(), &view.window);
  // isHidden() reports the bar's own state, whether or not its parent is on screen.
  EXPECT_TRUE(view.list->VertScrollBar()->isHidden()) << "3 lines fit";
  EXPECT_TRUE(view.list->HorzScrollBar()->isHidden());
  QTest::keyClick(view.list, Qt::Key_PageDown);
  EXPECT_EQ(view.list->TopLineIndex(), 1);

  view.list->SetMaxIndex(500);
  view.list->text = [](int) { return QString(200, u'm'); };
  view.Paint();
  const int n = view.list->NoOfVisibleLines();
  QScrollBar* vertical = view.list->VertScrollBar();
  EXPECT_FALSE(vertical->isHidden());
  EXPECT_EQ(vertical->minimum(), 1);
  EXPECT_EQ(vertical->maximum(), 500 - n + 1);
  EXPECT_EQ(vertical->pageStep(), n);
  QScrollBar* horizontal = view.list->HorzScrollBar();
  EXPECT_FALSE(horizontal->isHidden());
  EXPECT_EQ(horizontal->minimum(), 0);
  EXPECT_EQ(horizontal->pageStep(),
            view.list->width() - 2 * view.list->ListLayout().CharWidth);
  vertical->setValue(40);
  EXPECT_EQ(view.list->TopLineIndex(), 40);
  horizontal->setValue(30);
  EXPECT_EQ(view.list->XOffset(), 30);

  view.list->SetScrollBars(false);
  EXPECT_TRUE(vertical->isHidden());
  EXPECT_TRUE(horizontal->isHidden());
}

// The bars exist even while they are switched off, and must move along with the list. Here other
// is declared after view, so it is destroyed first and takes the list with it; the window then no
// longer owns it.
TEST(ListControl, ScrollBarsFollowTheControlIntoANewParent)
{
  TListWindow view(500);
  QWidget other;
  view.list->setParent(&other);
  EXPECT_EQ(view.list->VertScrollBar()->parentWidget(), &other);
  EXPECT_EQ(view.list->HorzScrollBar()->parentWidget(), &other);
}

// A print measures with the target's own font and leaves the screen's
// measurement to be made again.
TEST(ListControl, PrintsOnABitmapWithTheTargetsFont)
{
  TListWindow view(50);
  view.list->text = [](int index) { return QString("line %1").arg(index); };
  view.list->ModifyAndInvalidate();
  view.Paint();
  const int screenPixels = view.list->fontPixels;
  const int screenWidth = view.list->MaxXOffset();
  QImage page(1200, 800, QImage::Format_RGB32);
  // Red, so that the white pixel checked below must come from the print painting its background.
  page.fill(Qt::red);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  TTargetInfo target(tdBitmap, 300, &canvas);
  target.OutRect = page.rect();
  int printedWidth = 0;
  view.list->OnScroll = nullptr;
  view.list->asked.clear();
  view.list->Print(&target);
  // Read after Print has returned, when the measurement has already been dropped; hence the 0
  // expected below.
  printedWidth = view.list->MaxXOffset();
  // Painting on the page ends here, before its pixels are read.
  canvas.Release();
  // 8 points at 300 dots per inch are 8 * 300 / 72 = 33.3, rounded to 33 pixels.
  EXPECT_EQ(view.list->fontPixels, int(std::lround(8 * 300 / 72.0)));
  EXPECT_GT(view.list->fontPixels, screenPixels);
  EXPECT_EQ(printedWidth, 0) << "measurements restart after the print";
  EXPECT_GT(screenWidth, 0);
  EXPECT_EQ(view.list->asked.first(), view.list->TopLineIndex());
  EXPECT_EQ(page.pixel(600, 400), qRgb(255, 255, 255)) << "printed on white";
  int ink = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (qGray(page.pixel(x, y)) < 100)
        ++ink;
  EXPECT_GT(ink, 20) << "the first line is printed";
}

// The largest difference of one colour channel between two pictures of one
// size; 255 for pictures of different sizes.
int MaxChannelDifference(const QImage& a, const QImage& b)
{
  if (a.size() != b.size())
    return 255;
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))});
    }
  return most;
}

// The off-screen bitmap must hold the same lines as a direct paint: the
// line fetch stops only for a change made during the paint, not for the
// change that asked for the paint.
TEST(ListControl, OffScreenPaintShowsTheSameLinesAsADirectOne)
{
  TListWindow view(50);
  view.list->text = [](int index) { return QString("line %1 of the list").arg(index); };
  view.list->ModifyAndInvalidate();
  const QImage direct = view.list->grab().toImage();
  const int n = view.list->NoOfVisibleLines();
  const int h = view.list->ListLayout().LineHeight;
  ASSERT_GT(n, 3);
  ASSERT_GT(h, 0);
  // Ink in the band of the first and of the last visible line.
  const QColor background = direct.pixelColor(direct.width() - 10, direct.height() / 2);
  // Counts pixels that differ from the background in one line's band. The first band starts at the
  // indent of 4, the last at 4 + (n - 1) * h, so a paint that stopped early would leave the last
  // one empty.
  auto inkIn = [&](int top) {
    int ink = 0;
    for (int y = top; y < top + h; ++y)
      for (int x = 4; x < 100; ++x)
        if (direct.pixelColor(x, y) != background)
          ++ink;
    return ink;
  };
  ASSERT_GT(inkIn(4), 10) << "the first line is shown";
  ASSERT_GT(inkIn(4 + (n - 1) * h), 10) << "the last line is shown";

  view.list->SetOffScreen(true);
  // Cleared after the switch to off-screen painting, so the counts show what filling the bitmap
  // fetched.
  view.list->first = view.list->next = 0;
  const QImage offScreen = view.list->grab().toImage();
  EXPECT_EQ(view.list->first, 1);
  EXPECT_EQ(view.list->next, n - 1) << "every visible line is fetched";
  EXPECT_FALSE(view.list->Modified());
  // The 24-bit bitmap rounds the text's anti-aliasing a shade apart.
  EXPECT_LE(MaxChannelDifference(offScreen, direct), 2) << "the same picture";

  // Unchanged, the next paint only copies the bitmap and shows the same.
  EXPECT_TRUE(view.list->grab().toImage() == offScreen);
  EXPECT_TRUE(view.list->PaintSkipped());
  // Still 1 from the paint before: the copy asked for no line.
  EXPECT_EQ(view.list->first, 1);
}

TEST(ListContainer, ItsListerScrollBarsFollowTheTools)
{
  QWidget window;
  auto* container = new TListContainer(&window);
  container->resize(300, 200);
  EXPECT_TRUE(container->ToolsOnEnter());
  EXPECT_TRUE(container->font().fixedPitch());
  EXPECT_EQ(container->font().pointSize(), 8);
  // Created without a parent and handed over by SetDiagram, after which its scroll bars belong to
  // the container. Their switch then follows SetToolsVisible in both directions.
  auto* list = new TListControl;
  container->SetDiagram(list);
  EXPECT_EQ(container->Lister(), list);
  EXPECT_EQ(list->VertScrollBar()->parentWidget(), container);
  EXPECT_FALSE(list->ScrollBars());
  container->SetToolsVisible(true);
  EXPECT_TRUE(list->ScrollBars());
  container->SetToolsVisible(false);
  EXPECT_FALSE(list->ScrollBars());
}

}  // namespace
