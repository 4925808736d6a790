/*
 * Tests the popup menu that a TComplexControl builds item by item: where an action lands, what it
 * fires, and when it is enabled, visible or checked. New items find their place by what the menu
 * already holds, so the order of the add calls is part of each case. Root lists the top level of
 * the menu, where separators count as actions too. Zooming needs a parent that can zoom, so that
 * test puts controls into a TArranger. The captions are global strings shared by the whole test
 * program, and UpdateControlUI copies their current values to the items.
 */
#include "printing/complex_control.h"

#include "printing/arranger.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <functional>

namespace {

QList<QAction*> Root(TComplexControl& control)
{
  return control.PopupMenu()->actions();
}

// Member pointers let one test body run for every copy item: add builds the item and event is the
// callback it has to fire. caption points to the global text instead of copying it, so the
// comparison uses the value at the time of the test.
struct CopyRow {
  const char* name;
  QAction* (TComplexControl::*add)();
  TComplexControl::TSenderEvent TComplexControl::*event;
  QString* caption;
};
PICROVA_PRINT_ROW_BY_NAME(CopyRow)

class ComplexCopyItemTest : public ::testing::TestWithParam<CopyRow> {};

// Each copy item sits in the one Copy submenu and fires its own event.
TEST_P(ComplexCopyItemTest, FiresItsEventFromTheCopySubmenu)
{
  const CopyRow& row = GetParam();
  TComplexControl control;
  QObject* sender = nullptr;
  control.*row.event = [&](QObject* s) { sender = s; };
  QAction* item = (control.*row.add)();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), *row.caption);
  ASSERT_NE(control.MitCopy(), nullptr);
  EXPECT_TRUE(control.MitCopy()->menu()->actions().contains(item));
  EXPECT_EQ(control.MitCopy()->text(), slngCCCopy);
  // The second call must return the same action and not append another.
  EXPECT_EQ((control.*row.add)(), item) << "built once";
  item->trigger();
  // The callback gets the control as its sender, not the action that was triggered.
  EXPECT_EQ(sender, &control);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ComplexCopyItemTest,
    ::testing::Values(CopyRow{"TextToClipboard", &TComplexControl::AddCopyASCIIClipboard,
                              &TComplexControl::OnTxtClipbrdClick, &slngCCCopyTxtClipbrd},
                      CopyRow{"Bitmap", &TComplexControl::AddCopyBitmapClipboard,
                              &TComplexControl::OnBmpClipbrdClick, &slngCCCopyBmpClipbrd},
                      CopyRow{"TextToFile", &TComplexControl::AddCopyASCIIFile,
                              &TComplexControl::OnTxtFileClick, &slngCCCopyTxtFile},
                      CopyRow{"TextToPrinter", &TComplexControl::AddCopyASCIIPrinter,
                              &TComplexControl::OnTxtPrinterClick, &slngCCCopyTxtPrinter},
                      CopyRow{"CurrentLine", &TComplexControl::AddCopyASCIILine,
                              &TComplexControl::OnTxtLineClick, &slngCCCopyTxtLine}));

TEST(ComplexControl, RootItemsWithSeparatorsGlyphsAndEvents)
{
  TComplexControl control;
  int properties = 0;
  int deletes = 0;
  control.OnPropertiesClick = [&](QObject*) { ++properties; };
  control.OnDeleteClick = [&](QObject*) { ++deletes; };
  // With no Properties item to stand next to, the call returns null and adds nothing; the six
  // items counted below confirm that.
  EXPECT_EQ(control.AddSrvPropertiesMenu(), nullptr) << "needs the Properties item";
  QAction* zoom = control.AddZoomMenu();
  QAction* props = control.AddPropertiesMenu();
  QAction* srv = control.AddSrvPropertiesMenu();
  QAction* del = control.AddDeleteMenu();
  const QList<QAction*> items = Root(control);
  // Four items and two separators: one before Properties and one before Delete. The server item
  // joins the Properties group without a separator.
  ASSERT_EQ(items.size(), 6);
  EXPECT_EQ(items[0], zoom);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2], props);
  EXPECT_EQ(items[3], srv);
  EXPECT_TRUE(items[4]->isSeparator());
  EXPECT_EQ(items[5], del);
  EXPECT_EQ(zoom->text(), "&Zoom");
  EXPECT_EQ(props->text(), "&Properties...");
  EXPECT_EQ(srv->text(), "Processor Properties");
  EXPECT_EQ(del->text(), "&Delete");
  EXPECT_FALSE(zoom->icon().isNull());
  EXPECT_FALSE(props->icon().isNull());
  EXPECT_FALSE(del->icon().isNull());
  EXPECT_TRUE(srv->icon().isNull());
  props->trigger();
  del->trigger();
  EXPECT_EQ(properties, 1);
  EXPECT_EQ(deletes, 1);
}

TEST(ComplexControl, CopySubmenuCreatedAfterZoomSitsRightBelowIt)
{
  TComplexControl control;
  control.AddZoomMenu();
  control.AddPropertiesMenu();
  // The Copy submenu is created by the first copy item. It goes to index 1, ahead of the
  // Properties group that was there earlier, and the second copy item reuses it.
  control.AddCopyASCIIClipboard();
  control.AddCopyASCIIFile();
  const QList<QAction*> items = Root(control);
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(items[0], control.MitZoom());
  EXPECT_EQ(items[1], control.MitCopy());
  EXPECT_EQ(items.count(control.MitCopy()), 1);
  EXPECT_EQ(control.MitCopy()->menu()->actions().size(), 2);
}

TEST(ComplexControl, ZoomAddedAfterTheCopySubmenuKeepsOneSubmenu)
{
  TComplexControl control;
  control.AddCopyASCIIClipboard();
  control.AddZoomMenu();
  // Adding Zoom in between must not make the control lose its submenu; this item has to join the
  // existing one. The submenu also stays first, as Zoom does not move ahead of it.
  control.AddCopyBitmapClipboard();
  int submenus = 0;
  for (QAction* item : Root(control))
    if (item->menu())
      ++submenus;
  EXPECT_EQ(submenus, 1);
  EXPECT_EQ(control.MitCopy()->menu()->actions().size(), 2);
  EXPECT_EQ(Root(control).first(), control.MitCopy());
}

TEST(ComplexControl, DeleteIsBuiltOnceAndHiddenWithItsSeparator)
{
  TComplexControl control;
  control.AddZoomMenu();
  QAction* first = control.AddDeleteMenu();
  EXPECT_EQ(control.AddDeleteMenu(), first);
  // Zoom, separator, Delete. The separator belongs to Delete and is hidden and shown with it,
  // otherwise the menu would end in a bare line.
  QList<QAction*> items = Root(control);
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(control.EnableDelete());

  control.SetEnableDelete(false);
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(items[1]->isVisible()) << "the separator before it";
  EXPECT_TRUE(items[0]->isVisible());
  control.SetEnableDelete(true);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(items[1]->isVisible());
}

TEST(ComplexControl, EnableDeleteBuildsTheItem)
{
  TComplexControl control;
  EXPECT_EQ(control.MitDelete(), nullptr);
  // Enabling creates the missing item, so a caller need not call AddDeleteMenu first.
  control.SetEnableDelete(true);
  ASSERT_NE(control.MitDelete(), nullptr);
  EXPECT_EQ(Root(control).size(), 1) << "no separator in an empty menu";
}

TEST(ComplexControl, ZoomItemFollowsTheZoomProtocol)
{
  TComplexControl alone;
  QAction* zoom = alone.AddZoomMenu();
  alone.PopupShown();
  EXPECT_FALSE(zoom->isEnabled()) << "no complex parent";

  QWidget window;
  auto* arranger = new TArranger(&window);
  arranger->resize(200, 100);
  // Two slots are needed, because an arranger with a single slot and no zooming parent refuses to
  // zoom.
  arranger->SetNoOfClients(2);
  auto* a = new TComplexControl(arranger);
  new TComplexControl(arranger);
  window.show();
  QAction* item = a->AddZoomMenu();
  int popups = 0;
  a->OnPopup = [&](QObject* sender) {
    EXPECT_EQ(sender, a->PopupMenu());
    ++popups;
  };
  // Emitting the signal takes the path of a real popup without opening a menu, which would wait
  // for the user. OnPopup receives the menu as sender, unlike the click events, which receive the
  // control.
  emit a->PopupMenu()->aboutToShow();
  EXPECT_TRUE(item->isEnabled());
  EXPECT_EQ(popups, 1);
  // The same item toggles: the first trigger zooms, the second goes back, and the check mark
  // follows the arranger's state.
  item->trigger();
  EXPECT_TRUE(arranger->IsClientZoomed(a));
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_FALSE(arranger->Zoomed());
  EXPECT_FALSE(item->isChecked());
}

TEST(ComplexControl, UpdateControlUIPutsTheCurrentTextsBack)
{
  TComplexControl control;
  QAction* zoom = control.AddZoomMenu();
  QAction* line = control.AddCopyASCIILine();
  // The texts are global, so they are saved here and put back at the end, or later tests would see
  // the German ones. Keep ASSERT macros out of the part between, as they return early and would
  // skip the restore.
  const QString zoomText = slngCCZoom;
  const QString lineText = slngCCCopyTxtLine;
  slngCCZoom = "&Vergrößern";
  slngCCCopyTxtLine = "aktuelle Zeile";
  control.UpdateControlUI();
  EXPECT_EQ(zoom->text(), "&Vergrößern");
  EXPECT_EQ(line->text(), "aktuelle Zeile");
  slngCCZoom = zoomText;
  slngCCCopyTxtLine = lineText;
  control.UpdateControlUI();
  EXPECT_EQ(zoom->text(), zoomText);
}

TEST(ComplexControl, ImageResources)
{
  TComplexControl control;
  // An unknown resource name gives -1, so an index must be checked before it is used with
  // MenuImages.
  EXPECT_EQ(control.AddImageResource("resbmpstdNoSuchGlyph"), -1);
  const int index = control.AddImageResource("resbmpstdClipCopy");
  ASSERT_GE(index, 0);
  EXPECT_EQ(control.MenuImages()->Image(index).size(), QSize(16, 16));
}

TEST(ComplexControl, GeneralBuilders)
{
  TComplexControl control;
  int clicks = 0;
  QAction* a = control.AddMenuItemEx("A", [&](QObject*) { ++clicks; });
  QAction* b = control.AddMenuItemExEx("B", QKeySequence("Ctrl+B"), {});
  // The new item goes directly behind A and pushes B from index 1 to 2.
  QAction* after = control.AddMenuItemAfter(a);
  QAction* line = control.AddMenuDelimiter();
  QList<QAction*> items = Root(control);
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0], a);
  EXPECT_EQ(items[1], after);
  EXPECT_EQ(items[2], b);
  EXPECT_TRUE(line->isSeparator());
  EXPECT_EQ(b->shortcut(), QKeySequence("Ctrl+B"));
  a->trigger();
  EXPECT_EQ(clicks, 1);
  // Passing a parent item puts the new action into a submenu of that item, which gives B a menu it
  // did not have before. An empty callback is allowed.
  QAction* sub = control.AddMenuItemEx("Sub", {}, b);
  EXPECT_TRUE(b->menu()->actions().contains(sub));
}

}  // namespace
