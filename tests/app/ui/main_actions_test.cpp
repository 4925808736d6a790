/*
 * Drives the main window's actions in a shown window with a menu bar, a tool bar and a tree that
 * records its keys. State tests fill a snapshot, compute action states from it and apply them,
 * then read the outcome from the actions, menus and buttons. Menus, popups and buttons refer to
 * the same QAction objects, so many checks compare pointers. Handlers are connected by slot name,
 * which needs a receiver with a meta-object and therefore the moc include at the end.
 */
#include "app/ui/main_actions.h"

#include "app/ui/tool_bar.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using enum TActionId;

// A tree that notes the keys that reach it.
class TKeyTree : public QTreeView {
 public:
  QList<int> Keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override
  {
    Keys.append(event->key());
    // The key is passed on, so the tree still reacts to it as usual.
    QTreeView::keyPressEvent(event);
  }
};

// Receiver with just two of the slots that Bind looks for, so one object serves both the connected
// and the missing case. The functions must stay declared as slots, or the meta-object would not
// know their names.
class THandlers : public QObject {
  Q_OBJECT
 public:
  int Renames = 0;
  int Sorts = 0;
 public slots:
  void ActFileRenameExecute() { ++Renames; }
  void ActSortByClick() { ++Sorts; }
};

// The base state the tests alter: a valid bitmap at index 1 of two entries. Fields not set here
// keep their defaults.
TActionSnapshot Shown()
{
  TActionSnapshot s;
  s.Initialized = true;
  s.ValidBitmap = true;
  s.EntryCount = 2;
  s.Index = 1;
  s.FolderImageCount = 2;
  return s;
}

struct TWindow {
  QMainWindow Window;
  // The tree and the bar are created without a parent; the constructor hands them to Window, which
  // then deletes them.
  TKeyTree* Tree = new TKeyTree;
  TToolBar* Bar = new TToolBar(QStringLiteral("Toolbar"));
  // Declared after Window, whose address it takes, and so destroyed before it.
  TMainActions Actions{&Window};

  TWindow()
  {
    Window.setCentralWidget(Tree);
    Window.addToolBar(Bar);
    Actions.BuildMainMenu(Window.menuBar());
    Actions.BuildToolBar(Bar);
    Window.show();
    // EXPECT, because the fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    // The real focus is independent of TreeFocused in the snapshot, which each test sets by hand.
    Tree->setFocus();
  }
};

TEST(MainActions, ShortcutsGoWhileDisabledAndTheKeyReachesTheTree)
{
  TWindow w;
  THandlers handlers;
  w.Actions.Bind(&handlers);
  TActionSnapshot s = Shown();
  w.Actions.Apply(ComputeActionStates(s));
  // While the rename action holds F2, the shortcut takes the key before the tree, although the
  // tree has the focus.
  QTest::keyClick(w.Tree, Qt::Key_F2);
  EXPECT_EQ(handlers.Renames, 1);
  EXPECT_FALSE(w.Tree->Keys.contains(Qt::Key_F2));

  // With the tree marked as focused both file actions lose their shortcuts, so F2 and Delete
  // arrive in the tree and the rename count stays at 1.
  s.TreeFocused = true;
  w.Actions.Apply(ComputeActionStates(s));
  EXPECT_TRUE(w.Actions.Action(ActFileRename)->shortcuts().isEmpty());
  EXPECT_TRUE(w.Actions.Action(ActFileDelete)->shortcuts().isEmpty());
  QTest::keyClick(w.Tree, Qt::Key_F2);
  QTest::keyClick(w.Tree, Qt::Key_Delete);
  EXPECT_EQ(handlers.Renames, 1);
  EXPECT_TRUE(w.Tree->Keys.contains(Qt::Key_F2));
  EXPECT_TRUE(w.Tree->Keys.contains(Qt::Key_Delete));

  s.TreeFocused = false;
  w.Actions.Apply(ComputeActionStates(s));
  EXPECT_EQ(w.Actions.Action(ActFileRename)->shortcut(), QKeySequence(Qt::Key_F2));
}

TEST(MainActions, BindConnectsTheNamedSlotsAndListsTheMissing)
{
  TWindow w;
  THandlers handlers;
  // Bind returns the names of the slots that the receiver lacks.
  const QStringList missing = w.Actions.Bind(&handlers);
  EXPECT_FALSE(missing.contains("ActFileRenameExecute"));
  EXPECT_FALSE(missing.contains("ActSortByClick"));
  EXPECT_TRUE(missing.contains("ActFileOpenExecute"));
  EXPECT_EQ(missing.count("ActScaleExecute"), 1);
  w.Actions.Action(ActSortTime)->trigger();
  w.Actions.Action(ActSortName)->trigger();
  // Both sort actions lead to the one slot ActSortByClick, so two triggers make two calls.
  EXPECT_EQ(handlers.Sorts, 2);
  // One radio group: the last chosen is the one checked.
  EXPECT_TRUE(w.Actions.Action(ActSortName)->isChecked());
  EXPECT_FALSE(w.Actions.Action(ActSortTime)->isChecked());
}

TEST(MainActions, MenusAndBarShareTheActions)
{
  TWindow w;
  const QList<QAction*> tops = w.Window.menuBar()->actions();
  ASSERT_EQ(tops.size(), 6);
  EXPECT_EQ(tops[0]->text(), "&File");
  EXPECT_EQ(tops[5]->text(), "&Help");
  QMenu* file = w.Actions.Menu("MnuFile");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->actions().first(), w.Actions.Action(ActFileOpen));
  EXPECT_EQ(file->actions().last(), w.Actions.Action(ActFileExit));
  QMenu* popup = w.Actions.BuildPopup(PopupMenuBmpEntries(), &w.Window, "PopupMenuBmp");
  // The default action only changes how the entry is shown, not the order, so the previous-file
  // action still comes first.
  popup->setDefaultAction(w.Actions.Action(ActFileNext));
  EXPECT_EQ(popup->actions().first(), w.Actions.Action(ActFilePrev));
  EXPECT_EQ(w.Actions.Menus(kMenuSort).size(), 2);
  // The shortcuts set in code beside the form's.
  EXPECT_EQ(w.Actions.Action(ActImgRotLeft)->shortcuts().size(), 2);
  EXPECT_EQ(w.Actions.Action(ActScaleZoomIn)->shortcut(),
            QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
  // The export button opens the action's menu.
  TToolButton* exportButton = w.Actions.Button("ActFileMP3ExcelExport");
  ASSERT_NE(exportButton, nullptr);
  EXPECT_TRUE(exportButton->WholeDropDown());
  // QAction belongs to QtGui and does not know QMenu, so the menu type is given as a template
  // argument.
  auto* exportMenu = w.Actions.Action(ActFileMP3ExcelExport)->menu<QMenu*>();
  ASSERT_NE(exportMenu, nullptr);
  EXPECT_EQ(exportMenu->actions().first(), w.Actions.Action(ActFileMP3ExcelAll));
  EXPECT_EQ(exportButton->defaultAction(), w.Actions.Action(ActFileMP3ExcelExport));
}

TEST(MainActions, ApplyShowsMenusSeparatorsAndThePageButtonByTheRules)
{
  TWindow w;
  TActionSnapshot s = Shown();
  s.MasterPage = 1;
  w.Actions.Apply(ComputeActionStates(s));
  // Lets posted layout work finish before the visibility is read.
  QApplication::processEvents();
  EXPECT_FALSE(w.Actions.Menu(kMenuEdit)->menuAction()->isVisible());
  EXPECT_FALSE(w.Actions.Action(ActFileOpen)->isVisible());
  EXPECT_FALSE(w.Bar->BtnVisible(w.Actions.Button("SepNavigation")));
  EXPECT_FALSE(w.Bar->BtnVisible(w.Actions.Button(kPageSelectButton)));
  s.MasterPage = 0;
  // Three pages bring out the page button and enable the step to the next page.
  s.PageCount = 3;
  w.Actions.Apply(ComputeActionStates(s));
  QApplication::processEvents();
  EXPECT_TRUE(w.Actions.Menu(kMenuEdit)->menuAction()->isVisible());
  EXPECT_TRUE(w.Bar->BtnVisible(w.Actions.Button("SepNavigation")));
  EXPECT_TRUE(w.Bar->BtnVisible(w.Actions.Button(kPageSelectButton)));
  EXPECT_TRUE(w.Actions.Action(ActViewPgNext)->isEnabled());
  // The music page's export button goes with its action.
  EXPECT_FALSE(w.Actions.Action(ActFileMP3ExcelExport)->isVisible());
  EXPECT_FALSE(w.Bar->BtnVisible(w.Actions.Button("ActFileMP3ExcelExport")));
}

TEST(MainActions, PopupsCopyTheMainMenusSubMenuCaption)
{
  TWindow w;
  QMenu* list = w.Actions.BuildPopup(LvPopupMenuEntries(), &w.Window, "LvPopupMenu");
  ASSERT_NE(list, nullptr);
  // The popup has its own QMenu for sorting, so a new title set here does not reach it until
  // CopyMenuCaptions runs.
  w.Actions.Menu(kMenuSort)->setTitle("Bilder sortieren nach");
  w.Actions.CopyMenuCaptions();
  for (QMenu* sort : w.Actions.Menus(kMenuSort))
    EXPECT_EQ(sort->title(), "Bilder sortieren nach");
}

TEST(MainActions, ScaleChecksFollowTheSetScale)
{
  TWindow w;
  w.Actions.UpdateScaleChecks(1.0);
  EXPECT_TRUE(w.Actions.Action(ActScale100)->isChecked());
  // A scale of 0 means fit to the window, while 1.0 above is 100 percent.
  w.Actions.UpdateScaleChecks(0);
  EXPECT_TRUE(w.Actions.Action(ActScaleFit)->isChecked());
  EXPECT_FALSE(w.Actions.Action(ActScale100)->isChecked());
  // A zoom step between them: all may be up.
  w.Actions.UpdateScaleChecks(1.5);
  for (TActionId id : {ActScaleFit, ActScale50, ActScale100, ActScale200})
    EXPECT_FALSE(w.Actions.Action(id)->isChecked());
}

TEST(MainActions, PageMenuGrowsAndShrinksWithThePages)
{
  TWindow w;
  QMenu* pages = w.Actions.PageSelectMenu();
  ASSERT_NE(pages, nullptr);
  QSignalSpy chosen(&w.Actions, &TMainActions::PageSelected);
  // The counts rise, fall, reach zero and rise again on the same menu, so entries must be both
  // added and removed without stale ones staying.
  for (int count : {3, 5, 2, 0, 4}) {
    w.Actions.FillPageSelectMenu(count);
    const QList<QAction*> items = pages->actions();
    ASSERT_EQ(items.size(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(items[i]->text(), QString::number(i + 1));
      // The text counts from one, the data from zero: the entry "3" carries 2.
      EXPECT_EQ(items[i]->data().toInt(), i);
    }
  }
  // The last fill left four entries; the third one reports page index 2 through the signal.
  pages->actions()[2]->trigger();
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.first().first().toInt(), 2);
  // The button takes the number as it is shown, unlike the zero-based index in the signal.
  w.Actions.UpdatePageButton(3);
  EXPECT_EQ(w.Actions.Button(kPageSelectButton)->text(), "3");
  EXPECT_FALSE(w.Actions.Button(kPageSelectButton)->icon().isNull());
}

}  // namespace

#include "main_actions_test.moc"
