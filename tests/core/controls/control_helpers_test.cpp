/*
 * Checks the helpers that drawn controls lean on: matching pixel formats, applying paint tools,
 * building menus and actions, copying to the clipboard, a focusable panel and a popup picker. The
 * first three suites are tables, where each row names a case and holds the input with the expected
 * result, and one test body runs them all. The remaining tests build real widgets and work them
 * with simulated keys and clicks. For the picker, the keys are queued before the popup opens,
 * because the call returns after the menu has closed.
 */
#include "core/controls/control_helpers.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <limits>

namespace {

// ---- pixel formats of devices

struct ColorsRow {
  // Becomes part of the test's name, so within a table it has to be unique and made of letters,
  // digits and underscores.
  const char* name;
  // 64 bits wide because 2^32 and the largest value in the table do not fit in an int.
  std::int64_t colors;
  TPixelFormat format;
};
PICROVA_PRINT_ROW_BY_NAME(ColorsRow)

class NearestFormatTest : public ::testing::TestWithParam<ColorsRow> {};

TEST_P(NearestFormatTest, PicksTheNearestCount)
{
  EXPECT_EQ(NearestPixelFormatEntry(GetParam().colors).Format, GetParam().format);
}

// The smaller distance wins and a tie goes to the smaller count. 9 is 7 away from both 2 and 16
// and gets pf1bit; 10 is 8 from 2 but 6 from 16 and gets pf4bit; 136 is 120 away from both 16 and
// 256. The largest value and the negative one check that the distance holds up at the ends of the
// range.
INSTANTIATE_TEST_SUITE_P(
    Rows, NearestFormatTest,
    ::testing::Values(
        ColorsRow{"two_colours", 2, TPixelFormat::pf1bit},
        ColorsRow{"tie_between_2_and_16_takes_the_earlier", 9, TPixelFormat::pf1bit},
        ColorsRow{"just_past_the_tie", 10, TPixelFormat::pf4bit},
        ColorsRow{"tie_between_16_and_256", 136, TPixelFormat::pf4bit},
        ColorsRow{"256", 256, TPixelFormat::pf8bit},
        ColorsRow{"64k", 65536, TPixelFormat::pf16bit},
        ColorsRow{"true_colour", 16777216, TPixelFormat::pf24bit},
        ColorsRow{"32_bit_screen_is_24", std::int64_t(1) << 32, TPixelFormat::pf24bit},
        ColorsRow{"largest", std::numeric_limits<std::int64_t>::max(), TPixelFormat::pf24bit},
        ColorsRow{"negative_is_nearest_two", -5, TPixelFormat::pf1bit}),
    [](const auto& info) { return std::string(info.param.name); });

struct DeviceRow {
  const char* name;
  QImage::Format format;
  TPixelFormat pixelFormat;
  const char* entryName;
};
PICROVA_PRINT_ROW_BY_NAME(DeviceRow)

class DevicePixelFormatTest : public ::testing::TestWithParam<DeviceRow> {};

TEST_P(DevicePixelFormatTest, TiesTheDeviceDepthToAFormat)
{
  // Just the format of the image matters, so its pixels are left unset.
  const QImage image(4, 4, GetParam().format);
  EXPECT_EQ(GetDCPixelFormat(&image), GetParam().pixelFormat);
  EXPECT_STREQ(GetDCPixelFormatEntry(&image).Name, GetParam().entryName);
}

// Format_RGB32 is 32 bits deep and still comes out as True Color, the same answer that 2^32
// colours get in the table above.
INSTANTIATE_TEST_SUITE_P(
    Rows, DevicePixelFormatTest,
    ::testing::Values(
        DeviceRow{"mono", QImage::Format_Mono, TPixelFormat::pf1bit, "Black and White"},
        DeviceRow{"indexed", QImage::Format_Indexed8, TPixelFormat::pf8bit, "256 Colors"},
        DeviceRow{"sixteen", QImage::Format_RGB16, TPixelFormat::pf16bit, "64K Colors"},
        DeviceRow{"twenty_four", QImage::Format_RGB888, TPixelFormat::pf24bit, "True Color"},
        DeviceRow{"thirty_two", QImage::Format_RGB32, TPixelFormat::pf24bit, "True Color"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DevicePixelFormat, NoDeviceCountsTwoColours)
{
  EXPECT_EQ(GetDCPixelFormat(nullptr), TPixelFormat::pf1bit);
}

// ---- paint tools on targets

struct ToolRow {
  const char* name;
  TTargetDisplay display;
  // Selects which of the tool's two colour sets is used.
  TBkgndColorType scheme;
  TPaintTool tool;
  // True takes the pen from the third colour of the set, false from the first, the frame colour.
  bool penOnly;
  QColor pen;
  QColor brush;
  int penWidth;
  // The defaults stand last so that rows with a solid pen and a solid brush can leave them out.
  Qt::PenStyle penStyle = Qt::SolidLine;
  Qt::BrushStyle brushStyle = Qt::SolidPattern;
};
PICROVA_PRINT_ROW_BY_NAME(ToolRow)

constexpr TColor kWorkSpace = color::RGB(10, 20, 30);

// The arguments fill the dark scheme; the width is shared by both schemes.
TPaintTool Tool(TColor frame, TColor fill, TColor pen, int width = 3)
{
  TPaintTool tool;
  tool.Color[bcBlack] = {frame, fill, pen};
  // The light scheme has colours of its own, to tell them apart.
  tool.Color[bcWhite] = {color::RGB(128, 128, 128), color::RGB(0, 0, 255), color::RGB(1, 1, 1)};
  tool.PenWidth = static_cast<std::uint16_t>(width);
  return tool;
}

// Works on a copy, so a shared tool such as kRedGreen stays as it is. The change is a plain
// function pointer, so the lambdas passed in cannot capture anything.
TPaintTool With(TPaintTool tool, void (*change)(TPaintTool&))
{
  change(tool);
  return tool;
}

class ApplyPaintToolTest : public ::testing::TestWithParam<ToolRow> {};

TEST_P(ApplyPaintToolTest, SetsPenAndBrush)
{
  const ToolRow& row = GetParam();
  QImage page(4, 4, QImage::Format_RGB32);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  TTargetInfo target(row.display, 600, &canvas);
  // Twice 300 dots per inch, which is why a tool width of 3 is expected as 6 in the rows.
  target.PixelsPerInch = 600;
  target.BkgndColor = row.scheme;
  ApplyPaintTool(target, kWorkSpace, row.tool, row.penOnly);
  // Read from the painter itself, so the test sees what later drawing would use.
  const QPen pen = canvas.Painter()->pen();
  const QBrush brush = canvas.Painter()->brush();
  EXPECT_EQ(pen.color(), row.pen);
  EXPECT_EQ(pen.width(), row.penWidth);
  EXPECT_EQ(pen.style(), row.penStyle);
  EXPECT_EQ(brush.color(), row.brush);
  EXPECT_EQ(brush.style(), row.brushStyle);
  canvas.Release();
}

const TPaintTool kRedGreen = Tool(color::RGB(255, 0, 0), color::RGB(0, 255, 0),
                                  color::RGB(0, 0, 128));

// On tdBitmap the pen turns black and pure green becomes grey 150, which fits a green weight of
// about 0.59. A background flag takes precedence: the pen or brush gets the work space colour even
// there, and with PenBackground the brush keeps its green. In the white scheme the grey frame pen
// and the blue fill turn black, while pen-only leaves both its colours alone. Dashed pens come out
// 1 wide instead of 6, and a width of 0 is raised to 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApplyPaintToolTest,
    ::testing::Values(
        ToolRow{"frame_and_fill_of_the_scheme", tdPreview, bcBlack, kRedGreen, false,
                QColor(255, 0, 0), QColor(0, 255, 0), 6},
        ToolRow{"pen_only_takes_the_pen_colour", tdPreview, bcBlack, kRedGreen, true,
                QColor(0, 0, 128), QColor(0, 255, 0), 6},
        ToolRow{"monochrome_greys_the_brush_and_blackens_the_pen", tdBitmap, bcBlack,
                kRedGreen, false, QColor(0, 0, 0), QColor(150, 150, 150), 6},
        ToolRow{"white_scheme_grey_pen_turns_black_and_brush_black", tdPreview, bcWhite,
                kRedGreen, false, QColor(0, 0, 0), QColor(0, 0, 0), 6},
        ToolRow{"white_scheme_dark_pen_stays", tdPreview, bcWhite, kRedGreen, true,
                QColor(1, 1, 1), QColor(0, 0, 255), 6},
        ToolRow{"black_scheme_keeps_silver", tdPreview, bcBlack,
                Tool(color::RGB(192, 192, 192), color::RGB(255, 255, 255), 0), false,
                QColor(192, 192, 192), QColor(255, 255, 255), 6},
        ToolRow{"pen_background_takes_the_work_space", tdBitmap, bcBlack,
                With(kRedGreen, [](TPaintTool& t) { t.PenBackground = true; }), false,
                QColor(10, 20, 30), QColor(0, 255, 0), 6},
        ToolRow{"brush_background_takes_the_work_space", tdBitmap, bcBlack,
                With(kRedGreen, [](TPaintTool& t) { t.BrushBkgnd = true; }), false,
                QColor(0, 0, 0), QColor(10, 20, 30), 6},
        ToolRow{"dashed_pen_is_one_wide", tdPreview, bcBlack,
                With(kRedGreen, [](TPaintTool& t) { t.PenStyle = TPenStyle::psDash; }), false,
                QColor(255, 0, 0), QColor(0, 255, 0), 1, Qt::DashLine},
        ToolRow{"brush_style_of_the_tool", tdPreview, bcBlack,
                With(kRedGreen, [](TPaintTool& t) { t.BrushStyle = TBrushStyle::bsClear; }),
                false, QColor(255, 0, 0), QColor(0, 255, 0), 6, Qt::SolidLine, Qt::NoBrush},
        ToolRow{"zero_width_is_one", tdPreview, bcBlack,
                Tool(color::RGB(255, 0, 0), color::RGB(0, 255, 0), 0, 0), false,
                QColor(255, 0, 0), QColor(0, 255, 0), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pens, WidthAndStyleHelpers)
{
  QImage page(4, 4, QImage::Format_RGB32);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  SetCanvasPenWidth(canvas, 1, color::RGB(255, 0, 0));
  EXPECT_EQ(canvas.Painter()->pen().width(), 1);
  EXPECT_EQ(canvas.Painter()->pen().color(), QColor(255, 0, 0));
  // A wide pen gets mitred joins and flat caps, so its lines end exactly at their end points.
  SetCanvasPenWidth(canvas, 5, color::RGB(0, 0, 255));
  QPen pen = canvas.Painter()->pen();
  EXPECT_EQ(pen.width(), 5);
  EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);
  EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
  // Just the cap follows the argument, 0 for square and 1 for flat. Width, colour and join must
  // survive the call.
  SetCanvasPenStyle(canvas, 0);
  pen = canvas.Painter()->pen();
  EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
  EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);
  EXPECT_EQ(pen.width(), 5);
  EXPECT_EQ(pen.color(), QColor(0, 0, 255));
  SetCanvasPenStyle(canvas, 1);
  EXPECT_EQ(canvas.Painter()->pen().capStyle(), Qt::FlatCap);
  canvas.Release();
  SetCanvasPenWidth(canvas, 3, 0);  // no painter: nothing to do, no crash
}

// ---- menus, actions, clipboard

TEST(Menus, ItemsWithHandlersAndShortcuts)
{
  QMenu menu;
  int clicks = 0;
  QAction* item = AddPopupMenuItem(&menu, "&Open", QKeySequence("Ctrl+O"), [&] { ++clicks; });
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(menu.actions(), QList<QAction*>{item});
  EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+O"));
  item->trigger();
  EXPECT_EQ(clicks, 1);

  // The item was a plain action until now; adding the first entry gives it a sub-menu. This
  // handler adds 10, so a total of 11 shows that each handler ran once.
  QAction* sub = AddMenuItem(item, "Recent", QKeySequence(), [&] { clicks += 10; });
  ASSERT_NE(item->menu(), nullptr) << "the parent item got a sub-menu";
  EXPECT_EQ(item->menu()->actions(), QList<QAction*>{sub});
  sub->trigger();
  EXPECT_EQ(clicks, 11);

  EXPECT_TRUE(AddPopupSeparator(&menu)->isSeparator());
  // A null action stands for a separator.
  EXPECT_TRUE(AddPopupActionItem(&menu, nullptr)->isSeparator());
  // Declared after the menu and so destroyed before it; a QAction takes itself out of its menus
  // when it goes.
  QAction action("Act");
  EXPECT_EQ(AddPopupActionItem(&menu, &action), &action);
  // The same action may sit in both menus, since the helper adds the action itself and returns it.
  EXPECT_EQ(AddActionMenuItem(item, &action), &action);
  EXPECT_EQ(item->menu()->actions().last(), &action);
  // A null item is accepted and ignored.
  SetMenuCaption(nullptr, "none");
  SetMenuCaption(item, "Closed");
  EXPECT_EQ(item->text(), "Closed");
}

TEST(Menus, CopiedItemKeepsStateAndRunsTheSourceHandler)
{
  QMenu menu;
  int clicks = 0;
  QAction* source = AddPopupMenuItem(&menu, "Show &grid", QKeySequence("G"), [&] { ++clicks; });
  source->setStatusTip("Shows the grid");
  // The source is given a state unlike a new action's, so each value found on the copy must have
  // been carried over.
  source->setCheckable(true);
  source->setChecked(true);
  source->setEnabled(false);
  source->setData(42);

  QObject owner;
  // The copy belongs to the given owner, not to the source's menu.
  QAction* copy = CopyMenuItem(&owner, source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), &owner);
  EXPECT_EQ(copy->text(), "Show &grid");
  EXPECT_EQ(copy->statusTip(), "Shows the grid");
  EXPECT_TRUE(copy->isChecked());
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_EQ(copy->shortcut(), QKeySequence("G"));
  EXPECT_EQ(copy->data().toInt(), 42);
  // QAction ignores trigger() while it is disabled, so the copy is enabled first. The source stays
  // disabled and its handler must run all the same.
  copy->setEnabled(true);
  copy->trigger();
  EXPECT_EQ(clicks, 1);
  // Triggering a checkable action flips its mark, which here happens on the copy.
  EXPECT_TRUE(source->isChecked()) << "the source's own mark is untouched";

  QMenu other;
  QAction* parent = other.addAction("View");
  QAction* added = AddCopiedMenuItem(parent, source);
  ASSERT_NE(parent->menu(), nullptr);
  EXPECT_EQ(parent->menu()->actions(), QList<QAction*>{added});
  EXPECT_EQ(CopyMenuItem(&owner, nullptr), nullptr);
}

TEST(Actions, ListActionHintDefaultsToTheCaption)
{
  QWidget list;
  int runs = 0;
  // With an empty hint, both tips come from the caption without its hotkey marks: the single &
  // goes and the doubled one becomes one, giving "Save & close".
  QAction* action =
      CreateListAction(&list, "&Save && close", "", QKeySequence("Ctrl+S"), [&] { ++runs; });
  EXPECT_EQ(action->statusTip(), "Save & close");
  EXPECT_EQ(action->toolTip(), "Save & close");
  EXPECT_EQ(list.actions(), QList<QAction*>{action});
  action->trigger();
  EXPECT_EQ(runs, 1);
  QAction* hinted = CreateListAction(&list, "&Print", "Prints the page", QKeySequence(), {});
  EXPECT_EQ(hinted->statusTip(), "Prints the page");
  hinted->trigger();  // no handler: nothing happens
  // Read from the left, the first two & make one, the third marks the A and is dropped, and the
  // last has nothing after it and goes too.
  EXPECT_EQ(StripHotkey("&&&A&"), "&A");
}

TEST(Clipboard, AssignPutsTheBitmapThere)
{
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  const TBitmap bitmap(image);
  EXPECT_TRUE(ClipboardAssign(&bitmap));
  // The clipboard may hand the picture back in another format, so it is converted before
  // comparing.
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), image);
  EXPECT_TRUE(ClipboardAssign(nullptr));
}

// ---- focus panel

TEST(FocusPanel, SpaceClicksAndFocusShowsTheFrame)
{
  QWidget window;
  auto* panel = new TFocusPanel(&window);
  panel->setGeometry(0, 0, 40, 30);
  auto* other = new QWidget(&window);
  other->setFocusPolicy(Qt::StrongFocus);
  // Placed beside the panel so that it does not cover any pixel being checked.
  other->setGeometry(50, 0, 10, 10);
  window.resize(80, 40);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(panel->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);

  other->setFocus();
  // Taken while the focus is elsewhere, to show that the frame pixel is not black without it.
  const QImage unfocused = panel->grab().toImage();
  panel->setFocus();
  ASSERT_TRUE(panel->hasFocus());
  const QImage focused = panel->grab().toImage();
  // Row 15 is halfway down the panel, so it crosses the left side of the frame: black, white and
  // black on columns 3, 4 and 5.
  EXPECT_EQ(focused.pixelColor(3, 15), QColor(Qt::black));
  EXPECT_EQ(focused.pixelColor(4, 15), QColor(Qt::white));
  EXPECT_EQ(focused.pixelColor(5, 15), QColor(Qt::black));
  EXPECT_EQ(focused.pixelColor(20, 3), QColor(Qt::black));
  // The panel is 40 wide, so its last column is 39 and the outer line on this side is at 39 - 3 =
  // 36.
  EXPECT_EQ(focused.pixelColor(36, 15), QColor(Qt::black)) << "right edge, 3 inside";
  EXPECT_NE(unfocused.pixelColor(3, 15), QColor(Qt::black));

  QSignalSpy clicks(panel, &TFocusPanel::Clicked);
  QTest::keyClick(panel, Qt::Key_Space);
  EXPECT_EQ(clicks.count(), 1);
  // Another key must leave the count alone, which shows that the click came from Space and not
  // from any key press.
  QTest::keyClick(panel, Qt::Key_A);
  EXPECT_EQ(clicks.count(), 1);
  QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicks.count(), 2);
}

// ---- popup picker

// Presses the keys on the open popup menu once the event loop runs it.
void PressOnPopup(QList<Qt::Key> keys)
{
  // Must be called before Popup. The zero timer fires once the event loop turns, which happens
  // while the menu is open. The keys are captured by copy, because this function has returned by
  // then.
  QTimer::singleShot(0, [keys] {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
      return;
    for (Qt::Key key : keys)
      QTest::keyClick(popup, key);
  });
}

QStringList Captions(const QMenu* menu)
{
  QStringList captions;
  for (const QAction* action : menu->actions())
    captions << action->text();
  return captions;
}

TEST(PopupPicker, OneEnabledItemIsFlattenedAndTheSecondSubItemPicked)
{
  TPopupPicker picker;
  picker.AddItem(-1, "Heading", false);
  QAction* only = picker.AddItem(5, "Sizes", false);
  // The argument order differs from AddItem: here the id and the check mark come before the
  // caption.
  picker.AddSubItem(only, 11, false, "Small");
  picker.AddSubItem(only, 12, true, "Medium");
  picker.AddSubItem(only, 13, false, "Large");
  EXPECT_FALSE(picker.Menu()->actions().first()->isEnabled()) << "-1 is a heading";

  // "Sizes" is the one enabled item, so its sub-items take the place of the whole menu. Two
  // presses of Down then reach "Medium", whose id is 12.
  PressOnPopup({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  EXPECT_TRUE(picker.Popup(10, 10));
  EXPECT_EQ(picker.SelectedID, 12);
  // The flattening changes the picker's own menu, so the heading is gone after the call as well.
  EXPECT_EQ(Captions(picker.Menu()), (QStringList{"Small", "Medium", "Large"}));
  EXPECT_TRUE(picker.Menu()->actions().at(1)->isChecked());

  // Escape closes the menu without a choice, and the 12 from the first call must be replaced by
  // -1. That is also the id of headings, which cannot be picked.
  PressOnPopup({Qt::Key_Escape});
  EXPECT_FALSE(picker.Popup(10, 10));
  EXPECT_EQ(picker.SelectedID, -1);
}

TEST(PopupPicker, TwoEnabledItemsStayAsTheyAre)
{
  TPopupPicker picker;
  QAction* first = picker.AddItem(1, "First", false);
  picker.AddSubItem(first, 10, false, "Inner");
  picker.AddItem(2, "Second", false);
  picker.AddItem(-1, "Off", false);
  // "Off" is disabled and does not count, which leaves two enabled items and no flattening. Down
  // moves along the top level without entering the sub-menu of "First", so the second press lands
  // on id 2.
  PressOnPopup({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  EXPECT_TRUE(picker.Popup(10, 10));
  EXPECT_EQ(picker.SelectedID, 2);
  EXPECT_EQ(Captions(picker.Menu()), (QStringList{"First", "Second", "Off"}));
}

TEST(PopupPicker, OneItemWithoutSubItemsStaysPickable)
{
  TPopupPicker picker;
  picker.AddItem(-1, "Heading", false);
  picker.AddItem(7, "Only", false);
  // One press of Down is enough because the disabled heading is passed over. Flattening an item
  // without sub-items would leave nothing to pick, so the menu stays as it was.
  PressOnPopup({Qt::Key_Down, Qt::Key_Return});
  EXPECT_TRUE(picker.Popup(10, 10));
  EXPECT_EQ(picker.SelectedID, 7);
  EXPECT_EQ(Captions(picker.Menu()), (QStringList{"Heading", "Only"}));
}

TEST(PopupPicker, DashIsASeparator)
{
  TPopupPicker picker;
  // The caption "-" decides this.
  EXPECT_TRUE(picker.AddItem(-1, "-", false)->isSeparator());
  // Without a parent item nothing is added and the result is null.
  EXPECT_EQ(picker.AddSubItem(nullptr, 1, false, "x"), nullptr);
}

}  // namespace
