// The capture and the global hot keys on a real X server: the suite starts
// itself again under a private Xvfb (xvfb-run) with the xcb platform, where
// the hidden cases below run; keys come from outside through xdotool, as a
// user's would. Xvfb has no window manager, so the frame one would put round
// a window is made here by hand.
#include "app/tools/screen_capture.h"

#include "core/message_sink.h"
#include "platform/x11_session.h"
#include "tests/app/logic/private_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

TEST(ScreenCaptureX11, RunsUnderAPrivateXServer)
{
  for (const char* tool : {"xvfb-run", "xdotool"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
      << tool << " is missing (deps/debian-packages.txt)";
  QProcess child;
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The keyboard library of Qt's X11 platform reads past a string's end with
  // strndup in a way AddressSanitizer's strict string checks report; the
  // child checks strings the ordinary way.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QString asan = env.value("ASAN_OPTIONS");
  asan.replace("strict_string_checks=1", "strict_string_checks=0");
  env.insert("ASAN_OPTIONS", asan);
  child.setProcessEnvironment(env);
  child.start("xvfb-run",
              {"-a", "-s",
               QStringLiteral("-screen 0 %1x%2x24 -nolisten tcp").arg(kScreenWidth).arg(kScreenHeight),
               "env", "QT_QPA_PLATFORM=xcb", QCoreApplication::applicationFilePath(),
               "--gtest_also_run_disabled_tests", "--gtest_filter=ScreenCaptureX11Child.*"});
  ASSERT_TRUE(child.waitForStarted());
  const bool ended = child.waitForFinished(120000);
  if (!ended) {
    // xvfb-run stops its server on a plain termination, not on a kill.
    child.terminate();
    if (!child.waitForFinished(5000))
      child.kill();
  }
  const QByteArray output = child.readAll();
  EXPECT_TRUE(ended);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
  EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

void SendKeys(const QString& keys)
{
  QProcess xdotool;
  xdotool.start("xdotool", {"key", keys});
  ASSERT_TRUE(xdotool.waitForFinished(10000));
  ASSERT_EQ(xdotool.exitCode(), 0);
}

// The keys, sent once the wait has begun.
void SendKeysSoon(const QString& keys)
{
  QTimer::singleShot(100, [keys] { QProcess::startDetached("xdotool", {"key", keys}); });
}

void Sync(xcb_connection_t* c)
{
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
  xcb_intern_atom_reply_t* reply =
    xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

void SetActiveWindow(xcb_connection_t* c, xcb_window_t window)
{
  const xcb_window_t root = X11RootWindow();
  if (window == XCB_WINDOW_NONE)
    xcb_delete_property(c, root, Atom(c, "_NET_ACTIVE_WINDOW"));
  else
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, Atom(c, "_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &window);
  Sync(c);
}

// The first key code that carries the keysym.
xcb_keycode_t KeyCodeOf(xcb_connection_t* c, xcb_keysym_t keysym)
{
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
    c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr);
  xcb_keycode_t found = 0;
  if (map) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    for (int i = 0; i < count * map->keysyms_per_keycode && !found; ++i)
      if (syms[i] == keysym)
        found = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
    std::free(map);
  }
  return found;
}

// The wait, ended by Escape's own handling after ten seconds should the
// expected key never come, so that a fault fails the case instead of
// hanging it.
bool Wait(TScreenCapture& capture)
{
  bool timedOut = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    timedOut = true;
    capture.HotKeyPressed(TScreenCapture::kEscapeKeyId);
  });
  watchdog.start(10000);
  const bool captured = capture.WaitForHotkey();
  EXPECT_FALSE(timedOut) << "no key ended the wait";
  return captured;
}

class ScreenCaptureX11Child : public ::testing::Test {
 protected:
  void SetUp() override
  {
    if (QGuiApplication::platformName() != "xcb")
      GTEST_SKIP() << "runs under ScreenCaptureX11";
    FX = X11Connection();
    ASSERT_NE(FX, nullptr);
    // Keys follow the pointer, whatever an earlier case left the focus on
    // (a focus that reverted through a destroyed window is none at all,
    // and no key reaches anyone).
    xcb_set_input_focus(FX, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    Sync(FX);
  }

  // A filled window of our own, shown at a place of the screen.
  std::unique_ptr<QWidget> Window(QColor fill, const QRect& geometry)
  {
    auto window = std::make_unique<QWidget>();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, fill);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setGeometry(geometry);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(100);
    return window;
  }

  TPrivateStore FStore;
  TRecordingMessageSink FSink;
  TScopedMessageSink FGuard{&FSink};
  xcb_connection_t* FX = nullptr;
};

TEST_F(ScreenCaptureX11Child, DISABLED_TheDesktopHasTheScreensSize)
{
  TScreenCapture capture;
  capture.SetDesktop(true);
  ASSERT_TRUE(capture.Capture());
  EXPECT_EQ(capture.Bitmap().Width(), kScreenWidth);
  EXPECT_EQ(capture.Bitmap().Height(), kScreenHeight);
}

TEST_F(ScreenCaptureX11Child, DISABLED_TheWindowInFrontIsTakenWithItsFrame)
{
  const auto client = Window(Qt::red, QRect(100, 80, 200, 100));
  const auto client2 = Window(Qt::blue, QRect(400, 300, 120, 90));
  const xcb_window_t id = xcb_window_t(client->winId());

  // Without a frame: the window itself.
  SetActiveWindow(FX, xcb_window_t(client2->winId()));
  TScreenCapture capture;
  ASSERT_TRUE(capture.Capture());
  EXPECT_EQ(capture.Bitmap().Width(), 120);
  EXPECT_EQ(capture.Bitmap().Height(), 90);
  EXPECT_EQ(capture.Bitmap().Bitmap().Image().pixel(60, 45), qRgb(0, 0, 255));

  // A frame as a window manager makes it: a green window of the root with
  // the client inside at (20, 30). The active window names the client.
  const xcb_window_t frame = xcb_generate_id(FX);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FX)).data;
  const std::uint32_t values[] = {0x00FF00, 1};
  xcb_create_window(FX, XCB_COPY_FROM_PARENT, frame, screen->root, 50, 40, 240, 160, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(FX, frame);
  xcb_reparent_window(FX, id, frame, 20, 30);
  Sync(FX);
  SetActiveWindow(FX, id);
  client->update();
  QTest::qWait(300);

  ASSERT_TRUE(capture.Capture());
  const QImage& image = capture.Bitmap().Bitmap().Image();
  EXPECT_EQ(image.size(), QSize(240, 160)) << "the frame is included";
  EXPECT_EQ(image.pixel(5, 5), qRgb(0, 255, 0)) << "the frame";
  EXPECT_EQ(image.pixel(20 + 100, 30 + 50), qRgb(255, 0, 0)) << "the client inside it";

  // No active window named: the input focus, climbed to its frame as well.
  SetActiveWindow(FX, XCB_WINDOW_NONE);
  xcb_set_input_focus(FX, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
  Sync(FX);
  ASSERT_TRUE(capture.Capture());
  EXPECT_EQ(capture.Bitmap().Width(), 240);
  xcb_reparent_window(FX, id, screen->root, 100, 80);
  xcb_destroy_window(FX, frame);
  Sync(FX);
}

TEST_F(ScreenCaptureX11Child, DISABLED_AHotKeyFromOutsideCapturesAlsoWithTheLocksOn)
{
  TScreenCapture capture;
  capture.SetDesktop(true);
  capture.SetActive(true);
  capture.SetHotkey(Qt::Key_F11);
  ASSERT_EQ(capture.HotkeyState(), THotKeyResult::hkRegistered);
  ASSERT_EQ(capture.EscapeState(), THotKeyResult::hkRegistered);
  int captures = 0;
  capture.SetOnCapture([&](TScreenCapture*) { ++captures; });
  SendKeysSoon("F11");
  EXPECT_TRUE(Wait(capture));
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(capture.Bitmap().Width(), kScreenWidth);

  // NumLock and CapsLock on: the key still works.
  SendKeys("Num_Lock");
  SendKeys("Caps_Lock");
  SendKeysSoon("F11");
  EXPECT_TRUE(Wait(capture));
  SendKeys("Num_Lock");
  SendKeys("Caps_Lock");
  EXPECT_EQ(captures, 2);

  // A key with its modifier; the plain key no longer counts.
  capture.SetHotkey(int(Qt::ShiftModifier) | Qt::Key_F3);
  ASSERT_EQ(capture.HotkeyState(), THotKeyResult::hkRegistered);
  QTimer::singleShot(100, [] {
    QProcess::startDetached("xdotool", {"key", "F11"});
    QTimer::singleShot(300, [] { QProcess::startDetached("xdotool", {"key", "shift+F3"}); });
  });
  EXPECT_TRUE(Wait(capture));
  EXPECT_EQ(captures, 3);
  EXPECT_TRUE(FSink.Messages().empty());
}

TEST_F(ScreenCaptureX11Child, DISABLED_EscapeEndsTheWaitWithoutACapture)
{
  TScreenCapture capture;
  capture.SetActive(true);
  capture.SetHotkey(Qt::Key_F11);
  int captures = 0;
  capture.SetOnCapture([&](TScreenCapture*) { ++captures; });
  SendKeysSoon("Escape");
  EXPECT_FALSE(Wait(capture));
  EXPECT_EQ(captures, 0);
  EXPECT_TRUE(capture.Bitmap().Empty());
}

TEST_F(ScreenCaptureX11Child, DISABLED_KeysAnotherClientHoldsAreNotRegistered)
{
  // Another program holds F11, then Escape too.
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
  const xcb_keycode_t f11 = KeyCodeOf(other, 0xFFC8);  // XK_F11
  const xcb_keycode_t escape = KeyCodeOf(other, 0xFF1B);  // XK_Escape
  ASSERT_NE(f11, 0);
  ASSERT_NE(escape, 0);
  xcb_grab_key(other, 1, root, XCB_MOD_MASK_ANY, f11, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  Sync(other);

  TScreenCapture capture;
  capture.SetActive(true);
  capture.SetHotkey(Qt::Key_F11);
  EXPECT_EQ(capture.HotkeyState(), THotKeyResult::hkTaken);
  EXPECT_EQ(capture.EscapeState(), THotKeyResult::hkRegistered);
  // Escape still ends the wait, and nothing is said.
  SendKeysSoon("Escape");
  EXPECT_FALSE(Wait(capture));
  EXPECT_TRUE(FSink.Messages().empty());

  capture.SetHotkey(0);  // lets go of Escape, which the other program then takes
  xcb_grab_key(other, 1, root, XCB_MOD_MASK_ANY, escape, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  Sync(other);
  capture.SetHotkey(Qt::Key_F11);
  EXPECT_EQ(capture.EscapeState(), THotKeyResult::hkTaken);
  // Neither key: no wait at all, and a message that names the key.
  EXPECT_FALSE(Wait(capture));
  ASSERT_EQ(FSink.Messages().size(), 1u);
  EXPECT_EQ(FSink.Messages()[0].msg,
            "The hot key F11 could not be registered: another program holds it.");

  // Once the other program lets go, the keys are ours.
  xcb_disconnect(other);
  Sync(FX);
  capture.SetHotkey(Qt::Key_F11);
  EXPECT_EQ(capture.HotkeyState(), THotKeyResult::hkRegistered);
  EXPECT_EQ(capture.EscapeState(), THotKeyResult::hkRegistered);
}

}  // namespace
