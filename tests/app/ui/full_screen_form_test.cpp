/*
 * Exercises the full-screen window and the key filter with real Qt windows and events. An owner
 * window keeps the view in a layout, the full-screen window takes the view over and shows it, and
 * the owner gets it back by putting it into its layout again. The view and its sibling record
 * their keys, so a test can tell a key that a handler consumed from one that went on. Tests that
 * depend on focus first activate a window and wait for it, since focus and key input follow the
 * active window.
 */
#include "app/ui/full_screen_form.h"

#include "app/ui/key_down_filter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A control that counts the keys it gets.
class KeyCounter : public QWidget {
public:
  KeyCounter()
  {
    // A plain QWidget accepts no focus by tab or click; with this policy the widget acts like a
    // real input control.
    setFocusPolicy(Qt::StrongFocus);
    // It has no size hint of its own, so the minimum keeps the layout from squeezing it to
    // nothing.
    setMinimumSize(40, 40);
  }
  std::vector<int> keys;

protected:
  // The base handler is left out on purpose of the count: it would ignore the event and let it
  // climb to the parent, while here the key ends.
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// The main window: a control in a layout, where the view lives until the
// full-screen window takes it.
class Owner : public QWidget {
public:
  Owner()
  {
    layout = new QVBoxLayout(this);
    view = new KeyCounter;
    view->setObjectName("view");
    other = new KeyCounter;
    layout->addWidget(view);
    layout->addWidget(other);
    resize(300, 200);
  }
  QVBoxLayout* layout;
  KeyCounter* view;
  KeyCounter* other;
};

// One press, without the presses of its modifier keys that a click sends.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  // sendEvent delivers before it returns and does not take ownership, so the event can live on the
  // stack.
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &event);
}

// A failed wait leaves only this helper, because ASSERT returns from the function it stands in;
// the calling test runs on with the failure recorded.
void Activate(QWidget* window)
{
  window->activateWindow();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

TEST(FullScreenForm, TakesTheViewOverTheWholeScreenAndGivesItBack)
{
  Owner owner;
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  QPointer<TfmFullScreen> form = new TfmFullScreen(&owner);
  EXPECT_TRUE(form->isWindow());
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::black));

  form->TakeView(owner.view);
  form->ShowNow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(owner.view->window(), form.data());
  EXPECT_TRUE(owner.view->isVisible());
  EXPECT_EQ(form->geometry(), owner.screen()->geometry());
  EXPECT_TRUE(form->windowState().testFlag(Qt::WindowFullScreen));
  // It stays above the window it belongs to.
  ASSERT_NE(form->windowHandle(), nullptr);
  EXPECT_EQ(form->windowHandle()->transientParent(), owner.windowHandle());
  EXPECT_EQ(owner.view->geometry().size(), form->size());

  // Inserting the view into the layout makes the owner its parent again. This has to come before
  // the form is deleted, because a QWidget deletes its children.
  owner.layout->insertWidget(0, owner.view);
  // A change of parent hides a widget, hence the explicit show.
  owner.view->show();
  EXPECT_EQ(owner.view->window(), &owner);
  form->hide();
  delete form.data();
  // The view stays with the window that took it back.
  EXPECT_EQ(owner.layout->indexOf(owner.view), 0);
  EXPECT_TRUE(owner.view->isVisible());
}

TEST(FullScreenForm, ItsKeyPreviewSeesTheKeysOfItsOwnControlsFirst)
{
  Owner owner;
  owner.show();
  auto* form = new TfmFullScreen(&owner);
  std::vector<int> previewed;
  // The key comes by reference: setting it to 0 consumes the press, leaving it alone lets the
  // press go on to the focused control.
  form->SetOnKeyDown([&](int& key, Qt::KeyboardModifiers) {
    previewed.push_back(key);
    if (key == Qt::Key_Escape)
      key = 0;
  });
  form->TakeView(owner.view);
  form->ShowNow();
  Activate(form);
  owner.view->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), owner.view);

  QTest::keyClick(owner.view, Qt::Key_A);
  QTest::keyClick(owner.view, Qt::Key_Escape);
  EXPECT_EQ(previewed, (std::vector<int>{Qt::Key_A, Qt::Key_Escape}));
  // Esc was consumed, the letter went on to the control.
  EXPECT_EQ(owner.view->keys, std::vector<int>{Qt::Key_A});

  // Keys of the owner's own controls are not the full-screen window's.
  Activate(&owner);
  owner.other->setFocus();
  QTest::keyClick(owner.other, Qt::Key_B);
  EXPECT_EQ(previewed.size(), 2u);
  EXPECT_EQ(owner.other->keys, std::vector<int>{Qt::Key_B});
}

TEST(FullScreenForm, TakesTheFocusBackFromItsOwnerUnlessADialogIsOpen)
{
  Owner owner;
  owner.show();
  auto* form = new TfmFullScreen(&owner);
  form->TakeView(owner.view);
  form->ShowNow();
  Activate(form);

  Activate(&owner);
  owner.other->setFocus();
  // The wait ends as soon as the form is active again; the 30 seconds are only the upper limit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }, 30000));
  EXPECT_EQ(QApplication::focusWidget(), owner.view);

  QDialog dialog(form);
  dialog.setModal(true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  Activate(&owner);
  owner.other->setFocus();
  // Nothing signals that the form stayed back, so the test gives it some time to act and then
  // looks.
  QTest::qWait(100);
  EXPECT_NE(QApplication::activeWindow(), form);
}

TEST(FullScreenForm, HidesTheCursorOverItselfAndTheView)
{
  Owner owner;
  auto* form = new TfmFullScreen(&owner);
  // Set before the view arrives, so the hidden cursor must also reach a view taken later.
  form->SetCursorHidden(true);
  form->TakeView(owner.view);
  EXPECT_EQ(form->cursor().shape(), Qt::BlankCursor);
  EXPECT_EQ(owner.view->cursor().shape(), Qt::BlankCursor);
  form->SetCursorHidden(false);
  EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
  // Without this attribute the view has no cursor of its own and follows its parent again.
  EXPECT_FALSE(owner.view->testAttribute(Qt::WA_SetCursor));
}

TEST(KeyDownFilter, AWidgetsFilterConsumesOnlyWhatItsHandlerTakes)
{
  KeyCounter control;
  std::vector<std::string> seen;
  new TKeyDownFilter(&control, TKeyDownFilter::TScope::Widget,
                     [&](int& key, Qt::KeyboardModifiers shift) {
                       seen.push_back(std::to_string(key) + (shift == Qt::ShiftModifier ? "+shift" : ""));
                       if (key == Qt::Key_Return && shift == Qt::NoModifier)
                         key = 0;
                     });
  Press(&control, Qt::Key_Return);
  Press(&control, Qt::Key_Return, Qt::ShiftModifier);
  // The keypad's flag is no modifier key.
  Press(&control, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(Qt::Key_Return),
                                            std::to_string(Qt::Key_Return) + "+shift",
                                            std::to_string(Qt::Key_Enter)}));
  // The Return in this list is the shifted press; the plain one was set to 0 by the handler and
  // never arrived.
  EXPECT_EQ(control.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Enter}));
}

}  // namespace
