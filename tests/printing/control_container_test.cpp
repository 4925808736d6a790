/*
 * Tests how containers lay out, print and drag the controls in them. AlignBands is checked as a
 * plain function from an area and wanted sizes to rectangles; the same sharing out is then checked
 * on real children, as printed pixels and as screen geometry. The drag tests need no mouse:
 * TDragDriver replaces the static DragRunner and DragCanceller functions and sends the enter and
 * drop events itself, so a BeginDrag call returns with the drag finished. TTwoContainers supplies
 * the arranger whose order shows what a drop has done.
 */
#include "printing/control_container.h"

#include "printing/arranger.h"
#include "printing/diagram_container.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// An empty size stands for a control that reports no extents.
struct BandItem {
  TAlign align;
  std::optional<QSize> size;
};

struct BandRow {
  const char* name;
  QRect area;
  std::vector<BandItem> items;
  bool print;
  std::vector<QRect> bands;  // an empty QRect() where nothing is printed
};
PICROVA_PRINT_ROW_BY_NAME(BandRow)

class AlignBandsTest : public ::testing::TestWithParam<BandRow> {};

TEST_P(AlignBandsTest, Bands)
{
  const BandRow& row = GetParam();
  QList<TAlignItem> items;
  for (const BandItem& item : row.items) {
    // The callback keeps its own copy of the size and ignores the rectangle it is offered, so the
    // wanted size stays fixed.
    const std::optional<QSize> size = item.size;
    items.append({item.align, [size](const QRect&) { return size; }});
  }
  const QList<TAlignBand> bands = AlignBands(row.area, items, row.print);
  ASSERT_EQ(bands.size(), qsizetype(row.bands.size()));
  for (std::size_t i = 0; i < row.bands.size(); ++i) {
    // isNull is true only when both width and height are 0. A band such as QRect(0, 400, 300, 0)
    // is empty but not null, so it counts as printed, while the default QRect() marks an item
    // without a band.
    const bool printed = !row.bands[i].isNull();
    EXPECT_EQ(bands[qsizetype(i)].Printed, printed) << "item " << i;
    if (printed) {
      EXPECT_EQ(bands[qsizetype(i)].Rect, row.bands[i]) << "item " << i;
    }
    // Checked for unprinted items too: when the area is used up, sizes must stop at 0 and not turn
    // negative.
    EXPECT_GE(bands[qsizetype(i)].Rect.width(), 0) << "item " << i;
    EXPECT_GE(bands[qsizetype(i)].Rect.height(), 0) << "item " << i;
  }
}

const QRect k300x400(0, 0, 300, 400);

// Results stand in the order of the items, but space is given out top, bottom, left, right, then
// the rest. In the first row the top takes 30 of 400, and the bottom gets at most half of the
// remaining 370, so 185 from y = 215. GroupsInTheirOrder leaves 400 - 20 - 10 = 370 in height for
// the sides and 300 - 50 - 40 = 210 in width for the last item. An oversized band keeps its wanted
// size: a top of 500 stays 500 high and the rest starts at 400 with height 0.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AlignBandsTest,
    ::testing::Values(
        BandRow{"BottomLimitedToHalfOfWhatRemains",
                k300x400,
                {{alTop, QSize(300, 30)}, {alBottom, QSize(300, 500)}, {alClient, {}}},
                true,
                {QRect(0, 0, 300, 30), QRect(0, 215, 300, 185), QRect(0, 30, 300, 185)}},
        BandRow{"OnTheScreenNoHalfLimit",
                k300x400,
                {{alTop, QSize(300, 30)}, {alBottom, QSize(300, 100)}, {alClient, {}}},
                false,
                {QRect(0, 0, 300, 30), QRect(0, 300, 300, 100), QRect(0, 30, 300, 270)}},
        BandRow{"GroupsInTheirOrder",
                k300x400,
                {{alRight, QSize(40, 1)},
                 {alLeft, QSize(50, 1)},
                 {alTop, QSize(1, 20)},
                 {alBottom, QSize(1, 10)},
                 {alNone, {}}},
                true,
                {QRect(260, 20, 40, 370), QRect(0, 20, 50, 370), QRect(0, 0, 300, 20),
                 QRect(0, 390, 300, 10), QRect(50, 20, 210, 370)}},
        BandRow{"TwoTopsStack",
                k300x400,
                {{alTop, QSize(1, 20)}, {alTop, QSize(1, 30)}},
                true,
                {QRect(0, 0, 300, 20), QRect(0, 20, 300, 30)}},
        BandRow{"TallTopLeavesAnEmptyRest",
                k300x400,
                {{alTop, QSize(1, 500)}, {alBottom, QSize(1, 50)}, {alClient, {}}},
                true,
                {QRect(0, 0, 300, 500), QRect(0, 400, 300, 0), QRect(0, 400, 300, 0)}},
        BandRow{"WideLeftLeavesAnEmptyRest",
                k300x400,
                {{alLeft, QSize(400, 1)}, {alRight, QSize(40, 1)}, {alClient, {}}},
                true,
                {QRect(0, 0, 400, 400), QRect(260, 0, 40, 400), QRect(300, 0, 0, 400)}},
        BandRow{"NoExtentsTakeNoBand",
                k300x400,
                {{alTop, std::nullopt}, {alClient, {}}},
                true,
                {QRect(), QRect(0, 0, 300, 400)}},
        BandRow{"CustomIsNotPrinted",
                k300x400,
                {{alCustom, QSize(10, 10)}},
                true,
                {QRect()}}));

TEST(AlignList, SortsEachAlignmentItsOwnWay)
{
  QWidget parent;
  auto make = [&](TAlign align, QRect geometry) {
    auto* w = new QWidget(&parent);
    // The alignment is stored on a plain QWidget, so the list can be tested without any printing
    // class.
    SetControlAlign(w, align);
    w->setGeometry(geometry);
    return w;
  };
  QWidget* lowBottom = make(alBottom, QRect(0, 90, 10, 10));
  QWidget* highBottom = make(alBottom, QRect(0, 50, 10, 10));
  TAlignList bottoms;
  bottoms.Add(highBottom);
  bottoms.Add(lowBottom);
  // Outer edges come first: the lowest widget leads for alBottom and the rightmost for alRight.
  // Both lists are filled the wrong way round, so an unsorted list fails.
  bottoms.Sort();
  EXPECT_EQ(bottoms.Items(), QList<QWidget*>({lowBottom, highBottom}));
  QWidget* outerRight = make(alRight, QRect(80, 0, 20, 10));
  QWidget* innerRight = make(alRight, QRect(50, 0, 20, 10));
  TAlignList rights;
  rights.Add(innerRight);
  rights.Add(outerRight);
  rights.Sort();
  EXPECT_EQ(rights.Items(), QList<QWidget*>({outerRight, innerRight}));
}

// A drawn child that asks for a fixed size and fills its band.
class TBlock : public TBasicControl {
public:
  TBlock(QWidget* parent, TAlign align, QSize wanted, QColor fill)
      : TBasicControl(parent), FWanted(wanted), FFill(fill)
  {
    SetBorderStyle(TBorderStyle::bsNone);
    SetAutoSize(true);
    SetControlAlign(this, align);
  }
  // The base class result is overwritten by the fixed size. A hidden block returns false and so
  // asks for no band.
  bool GetAlignExtents(QSize& size) override
  {
    TBasicControl::GetAlignExtents(size);
    size = FWanted;
    return !isHidden();
  }
  void DoPaint() override
  {
    TBasicControl::DoPaint();
    Canvas()->Painter()->fillRect(OutRect(), FFill);
  }

private:
  QSize FWanted;
  QColor FFill;
};

// Black is none of the block colours, so a pixel nobody painted stands out. The target points to
// the canvas and the canvas paints on the image, hence the order of the members.
struct TPrintPage {
  QImage image{300, 400, QImage::Format_RGB32};
  TCanvas canvas;
  std::optional<TTargetInfo> target;
  TPrintPage()
  {
    image.fill(Qt::black);
    canvas.Begin(&image);
    target.emplace(tdBitmap, 96, &canvas);
    target->OutRect = image.rect();
  }
  QRgb At(int x, int y)
  {
    canvas.Release();
    return image.pixel(x, y);
  }
};

TEST(ControlContainer, PrintsItsChildrenByAlignment)
{
  QWidget window;
  auto* container = new TControlContainer(&window);
  container->SetBorderStyle(TBorderStyle::bsNone);
  container->resize(300, 400);
  new TBlock(container, alTop, QSize(300, 30), Qt::red);
  // Wants 500 but gets 185, half of the 370 left below the top block, so blue starts at y = 215.
  new TBlock(container, alBottom, QSize(300, 500), Qt::blue);
  new TBlock(container, alClient, QSize(1, 1), Qt::green);
  // If this block or the next one took a band, the pixel at (10, 30) would be yellow or magenta
  // instead of green. One is left out because it is hidden, the other because it is not Printable.
  auto* hidden = new TBlock(container, alTop, QSize(300, 50), Qt::yellow);
  hidden->hide();
  auto* silent = new TBlock(container, alLeft, QSize(50, 1), Qt::magenta);
  silent->Printable = false;
  window.show();
  TPrintPage page;
  container->Print(&*page.target);
  EXPECT_EQ(page.At(150, 10), qRgb(255, 0, 0)) << "label at the top";
  EXPECT_EQ(page.At(150, 29), qRgb(255, 0, 0));
  EXPECT_EQ(page.At(10, 30), qRgb(0, 255, 0)) << "no band for the hidden and the silent";
  EXPECT_EQ(page.At(150, 214), qRgb(0, 255, 0));
  EXPECT_EQ(page.At(150, 215), qRgb(0, 0, 255)) << "legend in the lower 185";
  EXPECT_EQ(page.At(150, 399), qRgb(0, 0, 255));
}

TEST(ControlContainer, LaysOutItsAlignedChildrenOnTheScreen)
{
  QWidget window;
  auto* container = new TControlContainer(&window);
  container->SetBorderStyle(TBorderStyle::bsNone);
  auto* top = new TBlock(container, alTop, QSize(10, 25), Qt::red);
  auto* client = new TBlock(container, alClient, QSize(1, 1), Qt::green);
  container->resize(200, 100);
  window.show();
  QCoreApplication::processEvents();
  // The top block gets the full width of 200 and keeps only its wanted height of 25; the client
  // block takes the remaining 75.
  EXPECT_EQ(top->geometry(), QRect(0, 0, 200, 25));
  EXPECT_EQ(client->geometry(), QRect(0, 25, 200, 75));
}

TEST(ControlContainer, ToolsFollowTheFocusAfterTheChange)
{
  QWidget window;
  auto* container = new TControlContainer(&window);
  container->SetToolsOnEnter(true);
  EXPECT_EQ(container->focusPolicy(), Qt::TabFocus);
  auto* inside = new TFocusControl(container);
  // Qt gives no focus to a disabled widget, so both controls are enabled explicitly.
  inside->setEnabled(true);
  inside->setFocusPolicy(Qt::StrongFocus);
  auto* outside = new TFocusControl(&window);
  outside->setEnabled(true);
  outside->setFocusPolicy(Qt::StrongFocus);
  outside->move(0, 200);
  window.show();
  // Keyboard focus belongs to the active window, so without this the setFocus calls would have no
  // visible effect on the container.
  QApplication::setActiveWindow(&window);
  outside->setFocus();
  QCoreApplication::processEvents();
  EXPECT_FALSE(container->ToolsVisible());
  // Focus moves at once but the tools follow only when events are processed. The check in between
  // pins that delay down.
  inside->setFocus();
  EXPECT_FALSE(container->ToolsVisible()) << "not before the focus change is dealt with";
  QCoreApplication::processEvents();
  EXPECT_TRUE(container->ToolsVisible());
  outside->setFocus();
  QCoreApplication::processEvents();
  EXPECT_FALSE(container->ToolsVisible());
}

TEST(DiagramContainer, ChildrenAsCreated)
{
  TDiagramContainer container;
  EXPECT_EQ(container.HeaderTop()->objectName(), "HeaderTop");
  EXPECT_EQ(ControlAlign(container.HeaderTop()), alTop);
  EXPECT_EQ(ControlAlign(container.HeaderInfo()), alTop);
  EXPECT_EQ(ControlAlign(container.HeaderBot()), alBottom);
  // 0.1 has no exact binary form, so the equality check needs the float literal; 0.25 is exact.
  EXPECT_EQ(container.HeaderBot()->Frames().BotLines, 0.1f);
  EXPECT_EQ(ControlAlign(container.Legend()), alBottom);
  EXPECT_EQ(container.HeaderLeft()->Orientation(), toRot_90);
  // The side headers mirror each other: the left one is turned by 90 degrees with its margin on
  // the left, the right one by 270 degrees with its margin on the right.
  EXPECT_EQ(container.HeaderLeft()->Frames().LeftChars, 0.25f);
  EXPECT_EQ(container.HeaderLeft()->Frames().RightChars, 0);
  EXPECT_EQ(container.HeaderRight()->Orientation(), toRot_270);
  EXPECT_EQ(container.HeaderRight()->Frames().RightChars, 0.25f);
  EXPECT_EQ(ControlAlign(container.LegendR()), alRight);
  EXPECT_EQ(ControlAlign(container.Comment()), alBottom);
  EXPECT_TRUE(container.HeaderTop()->isHidden());
  EXPECT_EQ(container.HeaderTop()->FieldEvaluator(), container.FieldEvaluator());
  EXPECT_EQ(container.Legend()->FieldEvaluator(), container.FieldEvaluator());
}

TEST(DiagramContainer, HotMacroListHoldsOnlyHotMacros)
{
  TDiagramContainer container;
  // The field is registered as Clock, but the legend below writes it in lower case, so the lookup
  // must ignore case.
  container.FieldEvaluator()->AddFieldHot("=[Clock]", "clock",
                                          [](void*, const QString&) { return QString("12:00"); });
  container.HeaderTop()->SetCaption("Now =[Clock]");
  container.HeaderInfo()->SetCaption("=[Time]");
  container.HeaderBot()->SetCaption("plain");
  container.Legend()->AddLeft("at =[clock]");
  // Collects the labels that use a hot macro. It has to run after the captions are set; HeaderInfo
  // has a macro too, but not a hot one, and stays out.
  container.InvalidateMacroLabels();
  EXPECT_EQ(container.LabelHotList(),
            QList<TBasicControl*>({container.HeaderTop(), container.Legend()}));
  // Clears the flags left by setting the captions, so that the flags checked below come from
  // InvalidateHotMacroLabels alone.
  for (TBasicControl* control : container.findChildren<TBasicControl*>())
    control->SetModified(false);
  container.InvalidateHotMacroLabels();
  EXPECT_TRUE(container.HeaderTop()->Modified());
  EXPECT_TRUE(container.Legend()->Modified());
  EXPECT_FALSE(container.HeaderInfo()->Modified());
  EXPECT_FALSE(container.HeaderBot()->Modified());
}

// Delivers a drag the way the platform does: an enter event and a drop on
// the widget under the pointer, carrying the drag's data.
struct TDragDriver {
  // Gets the events directly, so a test has to set it before it starts a drag.
  QWidget* target = nullptr;
  bool accepted = false;
  // Runs between the enter and the drop, as a key pressed while dragging.
  std::function<void()> midway;
  int platformCancels = 0;
  TDragDriver()
  {
    // The replaced functions are static and capture this driver, so they hold for every container,
    // and only one driver may exist at a time.
    TDiagramContainer::DragCanceller() = [this] { ++platformCancels; };
    TDiagramContainer::DragRunner() = [this](QDrag* drag) {
      const QPointF at(5, 5);
      QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, drag->mimeData(), Qt::LeftButton,
                            Qt::NoModifier);
      QCoreApplication::sendEvent(target, &enter);
      accepted = enter.isAccepted();
      // A refused enter ends the drag here without a drop, so for such a target the tests see
      // accepted as false and an unchanged order.
      if (!accepted)
        return Qt::IgnoreAction;
      if (midway)
        midway();
      // A platform may still deliver the drop after a cancel.
      QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &drop);
      return Qt::MoveAction;
    };
  }
  // Puts the real Qt calls back, since the functions outlive the driver and would otherwise use a
  // destroyed object.
  ~TDragDriver()
  {
    TDiagramContainer::DragRunner() = [](QDrag* drag) { return drag->exec(Qt::MoveAction); };
    TDiagramContainer::DragCanceller() = [] { QDrag::cancel(); };
  }
};

class TDrawnDiagram : public TBasicControl {
public:
  using TBasicControl::TBasicControl;
};

// Holds three containers despite its name, so that an exchange and a shift of the first onto the
// last give different orders: c, b, a and b, c, a.
struct TTwoContainers {
  QWidget window;
  TArranger* arranger;
  TDiagramContainer* a;
  TDiagramContainer* b;
  TDiagramContainer* c;
  TTwoContainers()
  {
    window.resize(600, 200);
    arranger = new TArranger(&window);
    arranger->resize(600, 200);
    a = new TDiagramContainer(arranger);
    b = new TDiagramContainer(arranger);
    c = new TDiagramContainer(arranger);
    // Each container gets a diagram, because drops and key presses are also aimed at the child
    // that covers the container.
    for (TDiagramContainer* container : {a, b, c}) {
      container->SetDiagram(new TDrawnDiagram);
      container->SetEnableDragDrop(true);
    }
    a->setObjectName("a");
    b->setObjectName("b");
    c->setObjectName("c");
    arranger->SetNoOfClients(3);
    window.show();
    QCoreApplication::processEvents();
  }
  QStringList Order() const
  {
    QList<QWidget*> list;
    arranger->BuildControlList(list);
    QStringList names;
    for (QWidget* w : list)
      names << w->objectName();
    return names;
  }
};

TEST(DiagramContainer, DragExchangesTwoContainers)
{
  TTwoContainers layout;
  TDragDriver driver;
  int modified = 0;
  // The container that receives the drop reports the change, not the one that was dragged.
  layout.c->OnModified = [&](TDiagramContainer* sender) {
    EXPECT_EQ(sender, layout.c);
    ++modified;
  };
  // The drop lands on the diagram inside c, and c has to treat it as its own.
  driver.target = layout.c->Diagram();
  layout.a->BeginDragPositionExchange();
  EXPECT_TRUE(driver.accepted);
  EXPECT_EQ(layout.Order(), QStringList({"c", "b", "a"}));
  EXPECT_EQ(modified, 1);
  // The operation is reset when the drag has ended, so the container is ready for the next one.
  EXPECT_EQ(layout.a->DragOperation(), ddoNOP);
  EXPECT_EQ(layout.a->geometry(), layout.arranger->ClientRects()[2]);
}

TEST(DiagramContainer, DragShiftsAContainer)
{
  TTwoContainers layout;
  TDragDriver driver;
  driver.target = layout.c;
  layout.a->BeginDragPositionShift();
  // A shift moves a into the place of c, and b and c each move up by one.
  EXPECT_EQ(layout.Order(), QStringList({"b", "c", "a"}));
}

TEST(DiagramContainer, DropsOnItselfOrWithoutDragDropDoNothing)
{
  TTwoContainers layout;
  TDragDriver driver;
  // The diagram inside a counts as a itself, so the container refuses its own drag even through a
  // child.
  driver.target = layout.a->Diagram();
  layout.a->BeginDragPositionExchange();
  EXPECT_FALSE(driver.accepted);
  // Here the target is another container, but one that has drag and drop switched off; the dragged
  // one still has it on.
  layout.b->SetEnableDragDrop(false);
  driver.target = layout.b;
  layout.a->BeginDragPositionExchange();
  EXPECT_FALSE(driver.accepted);
  EXPECT_EQ(layout.Order(), QStringList({"a", "b", "c"}));
}

// Esc pressed while dragging, in the dragging container, in the target or
// in a child of either, cancels the drag: the drop changes nothing.
struct EscRow {
  const char* name;
  const char* pressedIn;  // "a", "a.diagram", "c", "c.diagram"
};
PICROVA_PRINT_ROW_BY_NAME(EscRow)

class DiagramEscTest : public ::testing::TestWithParam<EscRow> {};

TEST_P(DiagramEscTest, CancelsTheDrag)
{
  TTwoContainers layout;
  TDragDriver driver;
  int modified = 0;
  layout.c->OnModified = [&](TDiagramContainer*) { ++modified; };
  const QString where = GetParam().pressedIn;
  // The part before the dot picks the container, and the ending says whether its diagram gets the
  // key.
  TDiagramContainer* container = where.startsWith('a') ? layout.a : layout.c;
  QWidget* pressed = where.endsWith("diagram") ? container->Diagram() : container;
  driver.target = layout.c->Diagram();
  // Runs after the enter was accepted and before the drop, so the operation is still set. Esc must
  // reset it at once, since the driver delivers the drop regardless and only the missing operation
  // keeps it from changing the order.
  driver.midway = [&] {
    EXPECT_EQ(layout.a->DragOperation(), ddoPositionExchange);
    QTest::keyClick(pressed, Qt::Key_Escape);
    EXPECT_EQ(layout.a->DragOperation(), ddoNOP) << "cancelled at once";
  };
  layout.a->BeginDragPositionExchange();
  EXPECT_TRUE(driver.accepted);
  EXPECT_EQ(driver.platformCancels, 1);
  EXPECT_EQ(layout.Order(), QStringList({"a", "b", "c"}));
  EXPECT_EQ(modified, 0);

  // The next drag runs as usual.
  driver.midway = nullptr;
  // Without midway no key is pressed. The exchange works again, which shows that the cancel left
  // nothing behind.
  layout.a->BeginDragPositionExchange();
  EXPECT_EQ(layout.Order(), QStringList({"c", "b", "a"}));
  EXPECT_EQ(modified, 1);
}

INSTANTIATE_TEST_SUITE_P(DiagramContainer, DiagramEscTest,
                         ::testing::Values(EscRow{"InTheDraggedContainer", "a"},
                                           EscRow{"InTheDraggedDiagram", "a.diagram"},
                                           EscRow{"InTheTarget", "c"},
                                           EscRow{"InTheTargetDiagram", "c.diagram"}),
                         [](const ::testing::TestParamInfo<EscRow>& info) {
                           // The name becomes part of the test name, so it must be unique and
                           // consist of letters, digits and underscores, without spaces or dots.
                           return std::string(info.param.name);
                         });

// Without a drag, Esc is not the container's: the window can still close on it.
TEST(DiagramContainer, EscWithoutADragGoesOn)
{
  TTwoContainers layout;
  TDragDriver driver;
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(layout.a, &esc);
  // A key event starts out accepted, so false means that the container and its parents have
  // ignored it.
  EXPECT_FALSE(esc.isAccepted());
  EXPECT_EQ(driver.platformCancels, 0);
  // CancelDrag reports whether there was a drag to cancel.
  EXPECT_FALSE(TDiagramContainer::CancelDrag());
}

TEST(DiagramContainer, ForeignDragDataIsRefused)
{
  TTwoContainers layout;
  // Set to true beforehand, so that false can only come from the call.
  bool accept = true;
  QMimeData data;
  // The type is right and the content has the shape of a drag, but no container is dragging, so
  // the data alone must not be enough.
  data.setData(kDiagramDragMimeType, "exchange 1 1");
  layout.b->DragOverClient(layout.b, layout.a, 0, 0, TDragState::dsDragEnter, &data, accept);
  EXPECT_FALSE(accept) << "not this process, or no drag running";
  QMimeData text;
  text.setText("b");
  layout.b->DragOverClient(layout.b, layout.a, 0, 0, TDragState::dsDragEnter, &text, accept);
  EXPECT_FALSE(accept);
}

TEST(DiagramContainer, UndoMouseZoomItemStaysHidden)
{
  TDiagramContainer container;
  container.AddZoomMenu();
  container.AddPropertiesMenu();
  QAction* undo = container.AddUndoMouseZoomMenu();
  EXPECT_EQ(container.AddUndoMouseZoomMenu(), undo);
  const QList<QAction*> items = container.PopupMenu()->actions();
  // The item goes directly behind Zoom although Properties was added earlier, and the second call
  // returns the same action.
  EXPECT_EQ(items.indexOf(undo), 1) << "right after Zoom";
  container.PopupShown();
  EXPECT_FALSE(undo->isVisible());
  // The text is global, so the last line sets the usual caption again for the tests that follow.
  slngCCUndoMouseZoom = "Zurück";
  container.UpdateControlUI();
  EXPECT_EQ(undo->text(), "Zurück");
  slngCCUndoMouseZoom = "&Undo Mouse Zoom";
}

}  // namespace
