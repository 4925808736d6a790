/*
 * Tests how a TArranger gives child widgets their slots, nests further arrangers from an array of
 * codes, reorders, zooms and prints. TLayout puts a root arranger with numbered leaves into a
 * shown window; the tests change the root and compare slot rectangles or LeafNames, the leaf order
 * through all nesting levels. Some effects come only with QCoreApplication::processEvents, so a
 * few tests look before and after that call. TPage supplies a bitmap for the print tests, which
 * read single pixels back. GetClient, GetClientIndex, ClientAt and SetPosition count from 1, while
 * ClientRects and SetGlobalPosition count from 0.
 */
#include "printing/arranger.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <optional>
#include <vector>

namespace {

// A leaf client that can ask for a zoom.
class TLeaf : public TComplexControl {
public:
  explicit TLeaf(QWidget* parent, const char* name) : TComplexControl(parent)
  {
    // The object name identifies the leaf in the tests: expected orders are lists of these names,
    // not of pointers.
    setObjectName(QLatin1String(name));
  }
};

QStringList Names(const QList<QWidget*>& controls)
{
  QStringList names;
  for (QWidget* control : controls)
    names << control->objectName();
  return names;
}

// Nested arrangers do not show up in this list, only what they hold. The order of the leaves can
// therefore be compared before and after a rebuild even when the nesting has changed.
QStringList LeafNames(const TArranger& arranger)
{
  QList<QWidget*> list;
  arranger.BuildControlList(list);
  return Names(list);
}

// Read as hex, a code has four bytes: arrangers in its subtree with itself, order, nested
// arrangers, slots. 0x02000103 is a subtree of two arrangers, order 0, with one nested arranger
// among three slots. The list fills the array from the front and the tail stays value-initialised.
// Nothing checks the length, so a list must not exceed kArrangeCodeCount.
TArrangeCodeArray Codes(std::initializer_list<std::uint32_t> values)
{
  TArrangeCodeArray codes{};
  std::size_t i = 0;
  for (std::uint32_t value : values)
    codes[i++] = TArrangeCode::FromCode(value);
  return codes;
}

// Qt's parent links own everything: the window deletes the root and the root its children, so the
// raw pointers need no delete. A test that destroys a leaf itself must take it out of leaves. The
// list counts from 0 but the names from 1, so leaves[0] is leaf1.
struct TLayout {
  QWidget window;
  TArranger* root;
  QList<TLeaf*> leaves;

  explicit TLayout(int leafCount)
  {
    window.resize(400, 300);
    root = new TArranger(&window);
    root->setGeometry(0, 0, 400, 300);
    for (int i = 0; i < leafCount; ++i) {
      const QByteArray name = "leaf" + QByteArray::number(i + 1);
      leaves << new TLeaf(root, name.constData());
    }
    window.show();
    // Runs the events queued by adding and showing the widgets, so that a later processEvents in a
    // test delivers only what that test has caused.
    QCoreApplication::processEvents();
  }
};

TEST(Arranger, CreateState)
{
  TArranger arranger;
  // Slots and clients are separate numbers: a new arranger has four slots and no client.
  EXPECT_EQ(arranger.NoOfClients(), 4);
  EXPECT_EQ(arranger.Order(), aoAutoLines);
  EXPECT_FALSE(arranger.Zoomed());
  EXPECT_EQ(arranger.BorderStyle(), TBorderStyle::bsNone);
  EXPECT_TRUE(arranger.isEnabled());
}

// A request for 0 slots is raised to the number of clients, here 3, and to 1 where there are no
// clients.
TEST(Arranger, SlotCountNeverBelowOneNorBelowTheClients)
{
  TLayout layout(3);
  layout.root->SetNoOfClients(0);
  EXPECT_EQ(layout.root->NoOfClients(), 3);
  auto* alone = new TArranger(&layout.window);
  alone->SetNoOfClients(0);
  EXPECT_EQ(alone->NoOfClients(), 1);
}

TEST(Arranger, ClientsTakeTheirSlotsAndMoveWithSetPosition)
{
  TLayout layout(3);
  layout.root->SetNoOfClients(3);
  layout.root->Realign();
  const QList<QRect>& slotRects = layout.root->ClientRects();
  ASSERT_EQ(slotRects.size(), 3);
  EXPECT_EQ(layout.leaves[0]->geometry(), slotRects[0]);
  EXPECT_EQ(layout.leaves[2]->geometry(), slotRects[2]);
  // leaves[1] has position 2, but its rectangle would be slotRects[1]. A widget that is not a
  // client, as null here, gives -1.
  EXPECT_EQ(layout.root->GetClientIndex(layout.leaves[1]), 2);
  EXPECT_EQ(layout.root->GetClient(2), layout.leaves[1]);
  EXPECT_EQ(layout.root->GetClientIndex(nullptr), -1);

  // Position 1 pushes the others back by one, giving leaf3, leaf1, leaf2. The geometries follow at
  // once, without a run of the event loop.
  layout.root->SetPosition(layout.leaves[2], 1);
  EXPECT_EQ(layout.root->GetClientIndex(layout.leaves[2]), 1);
  EXPECT_EQ(layout.leaves[2]->geometry(), layout.root->ClientRects()[0]);
  EXPECT_EQ(layout.leaves[0]->geometry(), layout.root->ClientRects()[1]);
}

TEST(Arranger, ADestroyedClientIsCountedOutLater)
{
  TLayout layout(3);
  int orderChanged = 0;
  layout.root->OnOrderChanged = [&](TArranger*) { ++orderChanged; };
  // takeAt removes the pointer before the widget dies, so leaves[1] now means the former leaf3.
  // Its position is already 2 straight after the delete, while OnOrderChanged waits for the
  // events.
  delete layout.leaves.takeAt(1);
  EXPECT_EQ(layout.root->GetClientIndex(layout.leaves[1]), 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(orderChanged, 1);
}

struct CodingRow {
  const char* name;
  std::vector<std::uint32_t> codes;
  int leaves;
};
PICROVA_PRINT_ROW_BY_NAME(CodingRow)

class ArrangerCodingTest : public ::testing::TestWithParam<CodingRow> {};

// A valid coding builds a layout whose own coding is the same array, and
// keeps every client.
TEST_P(ArrangerCodingTest, ValidCodesRoundTrip)
{
  const CodingRow& row = GetParam();
  TLayout layout(row.leaves);
  TArrangeCodeArray codes{};
  for (std::size_t i = 0; i < row.codes.size(); ++i)
    codes[i] = TArrangeCode::FromCode(row.codes[i]);
  const QStringList before = LeafNames(*layout.root);
  int changed = 0;
  layout.root->OnLayoutChanged = [&](TArranger*) { ++changed; };
  layout.root->BuildByCodeKeepClients(codes);
  // One rebuild reports one change, however many nested arrangers it creates.
  EXPECT_EQ(changed, 1);
  TArrangeCodeArray back{};
  layout.root->RecursiveGetCoding(back);
  // The whole array is compared, not just the codes of the row, so a stray code left behind the
  // layout fails as well.
  for (int i = 0; i < kArrangeCodeCount; ++i)
    EXPECT_EQ(back[std::size_t(i)].Code(), codes[std::size_t(i)].Code()) << "code " << i;
  EXPECT_EQ(LeafNames(*layout.root), before);
}

// The codes stand depth-first, each parent before its nested arrangers. TwoNested is a root of
// three slots with two arrangers of two and three slots, which leaves 1 + 2 + 3 = 6 places for
// leaves. Grandchild has 1 + 1 + 2 = 4 places but only 3 leaves, so a layout with an empty slot
// must survive the round trip too.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ArrangerCodingTest,
    ::testing::Values(CodingRow{"Flat", {0x01000004}, 4},
                      CodingRow{"OneNested", {0x02000103, 0x01030002}, 4},
                      CodingRow{"TwoNested", {0x03000203, 0x01000002, 0x01010003}, 6},
                      CodingRow{"Grandchild", {0x03050102, 0x02000102, 0x01020002}, 3},
                      CodingRow{"BigTopOrder", {0x01040003}, 3}));

// Nested leaves come depth-first: a child arranger's clients before its
// parent's own free slots.
TEST(Arranger, BuildingInsertsClientsDepthFirst)
{
  TLayout layout(4);
  // The nested arranger takes the first of the root's three slots and offers two of its own. leaf1
  // and leaf2 go into it, leaf3 and leaf4 into root slots 2 and 3. The recursive count is 2 + 2 =
  // 4, since the nested arranger is not counted as a client there.
  layout.root->BuildByCodeKeepClients(Codes({0x02000103, 0x01030002}));
  ASSERT_EQ(layout.root->NoOfArrangers(), 1);
  auto* nested = qobject_cast<TArranger*>(layout.root->ClientAt(1));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetClient(1), layout.leaves[0]);
  EXPECT_EQ(nested->GetClient(2), layout.leaves[1]);
  EXPECT_EQ(layout.root->GetClient(2), layout.leaves[2]);
  EXPECT_EQ(layout.root->RecursiveNoOfClients(), 4);
  EXPECT_EQ(layout.root->RecursiveNoOfClientsInUse(), 4);
  // Geometry is relative to the parent widget, so each level has to be compared with the
  // rectangles of its own arranger.
  EXPECT_EQ(nested->geometry(), layout.root->ClientRects()[0]);
  EXPECT_EQ(layout.leaves[0]->geometry(), nested->ClientRects()[0]);
}

struct MalformedRow {
  const char* name;
  QString text;
};
PICROVA_PRINT_ROW_BY_NAME(MalformedRow)

class ArrangerMalformedTest : public ::testing::TestWithParam<MalformedRow> {};

TEST_P(ArrangerMalformedTest, GivesTheDefaultLayoutKeepingTheClients)
{
  TLayout layout(3);
  // Starting from a nested layout makes the fallback do real work: leaf1 and leaf2 sit in the
  // nested arranger and must come back as direct children of the root.
  layout.root->BuildByCodeKeepClients(Codes({0x02000103, 0x01030002}));
  ASSERT_EQ(layout.root->NoOfArrangers(), 1);
  const QStringList before = LeafNames(*layout.root);
  layout.root->BuildByCodeStrKeepClients(GetParam().text);
  EXPECT_EQ(layout.root->NoOfArrangers(), 0);
  EXPECT_EQ(layout.root->NoOfClients(), 3);
  EXPECT_EQ(layout.root->Order(), aoAutoLines);
  EXPECT_EQ(LeafNames(*layout.root), before);
  for (TLeaf* leaf : layout.leaves)
    EXPECT_EQ(leaf->parentWidget(), layout.root);
}

// Each text breaks one rule. SubtreeCountWrong announces three arrangers but gives two codes,
// OrderUnknown uses order 9, MoreArrangersThanSlots wants two arrangers in one slot, and
// SiblingOfCountZero has a nested arranger whose subtree count is 0 although it must count itself.
// TooShort has seven digits where a code takes eight.
INSTANTIATE_TEST_SUITE_P(
    Texts, ArrangerMalformedTest,
    ::testing::Values(MalformedRow{"TooShort", "0100004"},
                      MalformedRow{"TooManyGroups", QString(65 * 8, u'1')},
                      MalformedRow{"SubtreeCountWrong", "0300010301030002"},
                      MalformedRow{"OrderUnknown", "01090003"},
                      MalformedRow{"MoreArrangersThanSlots", "0200020101000001"},
                      MalformedRow{"SiblingOfCountZero", "030002030000000201000002"},
                      MalformedRow{"ChildMissing", QString(64, u'x') + "40000101"},
                      MalformedRow{"NoDigits", "zzzzzzzzzz"}));

TEST(Arranger, MalformedArraysGiveTheDefaultLayoutToo)
{
  TLayout layout(2);
  TArrangeCodeArray codes{};
  // The first codes are 0x40000101 and 0x3F000101: each announces one arranger fewer than the one
  // before, so the nesting goes as deep as the array is long.
  for (int i = 0; i < kArrangeCodeCount; ++i)  // every code one slot holding the next
    codes[std::size_t(i)] = TArrangeCode::FromCode(std::uint32_t(64 - i) << 24 | 0x0101);
  layout.root->BuildByCodeKeepClients(codes);
  EXPECT_EQ(layout.root->NoOfArrangers(), 0);
  EXPECT_EQ(layout.root->NoOfClients(), 2);

  QList<QWidget*> fresh{new TLeaf(nullptr, "a"), new TLeaf(nullptr, "b"),
                        new TLeaf(nullptr, "c")};
  // Two arrangers do not fit into one slot, so the codes are refused, but the given widgets still
  // go in. They replace the two leaves of before in the list.
  layout.root->BuildByCodeInsertClients(Codes({0x02000201, 0x01000001}), fresh);
  EXPECT_EQ(layout.root->NoOfArrangers(), 0);
  EXPECT_EQ(LeafNames(*layout.root), QStringList({"a", "b", "c"}));
}

TEST(Arranger, NotifyRebuildDefaultLayoutRunsLaterOnTheOutermost)
{
  TLayout layout(3);
  layout.root->BuildByCodeKeepClients(Codes({0x02000103, 0x01030002}));
  auto* nested = qobject_cast<TArranger*>(layout.root->ClientAt(1));
  ASSERT_NE(nested, nullptr);
  // The request comes from the nested arranger, yet the root is rebuilt, and only when events run.
  // The rebuild dissolves the nested arranger, so its pointer is not used after that.
  nested->NotifyRebuildDefaultLayout();
  EXPECT_EQ(layout.root->NoOfArrangers(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(layout.root->NoOfArrangers(), 0);
  EXPECT_EQ(layout.root->NoOfClients(), 3);
}

TEST(Arranger, ExchangeShiftAndGlobalPositionAcrossTheNesting)
{
  TLayout layout(4);
  layout.root->BuildByCodeKeepClients(Codes({0x02000103, 0x01030002}));
  TArrangeCodeArray before{};
  layout.root->RecursiveGetCoding(before);

  // An exchange swaps just the two places, even across levels: leaf1 leaves the nested arranger
  // and leaf4 enters it.
  layout.root->PosExchangeClients(layout.leaves[0], layout.leaves[3]);
  EXPECT_EQ(LeafNames(*layout.root), QStringList({"leaf4", "leaf2", "leaf3", "leaf1"}));
  // A shift takes leaf4 out and puts it where leaf3 was; leaf2 and leaf3 move up by one, so leaf2,
  // leaf3, leaf4, leaf1 results.
  layout.root->PosShiftClients(layout.leaves[3], layout.leaves[2]);
  EXPECT_EQ(LeafNames(*layout.root), QStringList({"leaf2", "leaf3", "leaf4", "leaf1"}));
  layout.root->SetGlobalPosition(layout.leaves[0], 0);
  EXPECT_EQ(LeafNames(*layout.root), QStringList({"leaf1", "leaf2", "leaf3", "leaf4"}));
  layout.root->SetGlobalPosition(layout.leaves[0], 4);  // out of range: ignored
  EXPECT_EQ(LeafNames(*layout.root), QStringList({"leaf1", "leaf2", "leaf3", "leaf4"}));

  TArrangeCodeArray after{};
  layout.root->RecursiveGetCoding(after);
  // Moving clients must leave the structure alone, so the coding is the same as at the start.
  EXPECT_EQ(after, before);
  auto* nested = qobject_cast<TArranger*>(layout.root->ClientAt(1));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetClient(1), layout.leaves[0]);
  EXPECT_EQ(layout.leaves[0]->geometry(), nested->ClientRects()[0]);
}

TEST(Arranger, ZoomAcrossNestingLevelsAndBack)
{
  TLayout layout(3);
  layout.root->BuildByCodeKeepClients(Codes({0x02000102, 0x01000002}));
  auto* nested = qobject_cast<TArranger*>(layout.root->ClientAt(1));
  ASSERT_NE(nested, nullptr);
  TLeaf* inner = layout.leaves[1];  // the nested arranger's second slot
  ASSERT_EQ(nested->GetClient(2), inner);
  // The slots are noted before zooming, as the unzoom must restore exactly these rectangles on
  // both levels.
  const QRect innerSlot = inner->geometry();
  const QRect nestedSlot = nested->geometry();
  int zoomEvents = 0;
  layout.root->OnZoomChanged = [&](TArranger*) { ++zoomEvents; };

  inner->AddZoomMenu();
  inner->PopupShown();
  EXPECT_TRUE(inner->MitZoom()->isEnabled());
  // Zooming the inner leaf has to zoom the nested arranger in the root as well, or the leaf would
  // only fill the nested slot. leaf1 is hidden by the nested arranger and leaf3 by the root, and
  // still the root reports a single zoom change.
  inner->Zoom();
  EXPECT_TRUE(nested->IsClientZoomed(inner));
  EXPECT_TRUE(layout.root->IsClientZoomed(nested));
  EXPECT_TRUE(inner->MitZoom()->isChecked());
  EXPECT_EQ(zoomEvents, 1);
  EXPECT_EQ(nested->geometry(), layout.root->contentsRect());
  EXPECT_EQ(inner->geometry(), nested->contentsRect());
  EXPECT_TRUE(layout.leaves[0]->isHidden());
  EXPECT_TRUE(layout.leaves[2]->isHidden());

  inner->UnZoom();
  EXPECT_FALSE(nested->Zoomed());
  EXPECT_FALSE(layout.root->Zoomed());
  EXPECT_FALSE(inner->MitZoom()->isChecked());
  EXPECT_FALSE(layout.leaves[0]->isHidden());
  EXPECT_FALSE(layout.leaves[2]->isHidden());
  EXPECT_EQ(nested->geometry(), nestedSlot);
  EXPECT_EQ(inner->geometry(), innerSlot);
}

TEST(Arranger, OneSlotCannotZoomWithoutAZoomingParent)
{
  TLayout layout(1);
  layout.root->SetNoOfClients(1);
  EXPECT_FALSE(layout.root->CanClientZoom(layout.leaves[0]));
  layout.leaves[0]->Zoom();
  EXPECT_FALSE(layout.root->Zoomed());
}

TEST(Arranger, KillUnusedWindowsFreesEmptyNestedArrangers)
{
  TLayout layout(1);
  layout.root->BuildByCodeKeepClients(Codes({0x02000102, 0x01000002}));
  // The one leaf went into the nested arranger; empty it.
  auto* nested = qobject_cast<TArranger*>(layout.root->ClientAt(1));
  ASSERT_NE(nested, nullptr);
  // The new parent takes the leaf out of the nested arranger, which is then empty.
  // KillUnusedWindows returns true because it removed something, and the root shrinks from two
  // slots to one.
  layout.leaves[0]->setParent(&layout.window);
  EXPECT_TRUE(layout.root->KillUnusedWindows());
  EXPECT_EQ(layout.root->NoOfArrangers(), 0);
  EXPECT_EQ(layout.root->NoOfClients(), 1);
}

// A page with a bitmap target on it.
struct TPage {
  // The order of the members matters: canvas paints on image and target points to canvas, so they
  // are built in this order and destroyed in reverse.
  QImage image;
  TCanvas canvas;
  std::optional<TTargetInfo> target;
  TPage(int w, int h) : image(w, h, QImage::Format_RGB32)
  {
    image.fill(Qt::green);
    canvas.Begin(&image);
    target.emplace(tdBitmap, 96, &canvas);
    target->OutRect = QRect(0, 0, w - 1, h - 1);
  }
  QRgb Pixel(int x, int y)
  {
    // The canvas is released before the image is read. Tests read several pixels from one page, so
    // a repeated release must do no harm.
    canvas.Release();
    return image.pixel(x, y);
  }
};

// Single frames let neighbours share a line, so 100 is the border of slots one and two. With
// double frames each slot draws its own right edge, which puts lines at 99 and 100, and the last
// one at 299 instead of 300.
struct FrameRow {
  const char* name;
  bool isDouble;
  std::vector<int> navyColumns;   // at y = 50
  std::vector<int> whiteColumns;  // at y = 50
};
PICROVA_PRINT_ROW_BY_NAME(FrameRow)

class ArrangerFramesTest : public ::testing::TestWithParam<FrameRow> {};

// Six empty slots of 100 x 100 in a 300 x 200 output rectangle.
TEST_P(ArrangerFramesTest, EmptySlotsPrintNavyFrames)
{
  const FrameRow& row = GetParam();
  TArranger arranger;
  arranger.resize(300, 200);
  arranger.SetNoOfClients(6);
  arranger.SetShowFrames(row.isDouble);
  arranger.show();
  // One pixel more than the output rectangle each way, because the last shared line falls on
  // column 300. The page starts green, so a white pixel was painted by the print.
  TPage page(301, 201);
  page.target->OutRect = QRect(0, 0, 300, 200);
  arranger.Print(&*page.target);
  for (int x : row.navyColumns)
    EXPECT_EQ(page.Pixel(x, 50), qRgb(0, 0, 128)) << "x " << x;
  for (int x : row.whiteColumns)
    EXPECT_EQ(page.Pixel(x, 50), qRgb(255, 255, 255)) << "x " << x;
  // The rows share their line the same way.
  EXPECT_EQ(page.Pixel(50, 100), qRgb(0, 0, 128));
  EXPECT_EQ(page.Pixel(50, 101), qRgb(255, 255, 255));
}

INSTANTIATE_TEST_SUITE_P(Frames, ArrangerFramesTest,
                         ::testing::Values(FrameRow{"SingleShareTheirLines", false,
                                                    {0, 100, 200, 300}, {1, 99, 101, 199, 201}},
                                           FrameRow{"DoubleKeepTheirOwn", true,
                                                    {0, 99, 100, 199, 200, 299}, {1, 98, 101}}));

TEST(Arranger, PrintWithoutFramesPrintsTheVisibleClientsInTheirSlots)
{
  struct TFill : TBasicControl {
    QColor fill;
    explicit TFill(QWidget* parent, QColor c) : TBasicControl(parent), fill(c)
    {
      SetBorderStyle(TBorderStyle::bsNone);
    }
    // The fill comes after the base class has painted, so the colour ends on top and a pixel in
    // the slot tells which client was printed there.
    void DoPaint() override
    {
      TBasicControl::DoPaint();
      Canvas()->Painter()->fillRect(OutRect(), fill);
    }
  };
  QWidget window;
  auto* arranger = new TArranger(&window);
  arranger->resize(200, 100);
  arranger->SetNoOfClients(2);
  new TFill(arranger, Qt::red);
  new TFill(arranger, Qt::blue);
  window.show();
  QCoreApplication::processEvents();
  TPage page(201, 101);
  page.target->OutRect = QRect(0, 0, 200, 100);
  arranger->Print(&*page.target);
  EXPECT_EQ(page.Pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(page.Pixel(150, 50), qRgb(0, 0, 255));
  // The screen slots come back after the print.
  EXPECT_EQ(arranger->ClientRects()[1], QRect(100, 0, 100, 100));
}

}  // namespace
