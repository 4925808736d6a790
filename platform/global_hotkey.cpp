#include "platform/global_hotkey.h"

#include "platform/x11_session.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct TFree {
  void operator()(void* p) const { std::free(p); }
};

constexpr std::uint32_t kXK_F1 = 0xFFBE;
constexpr std::uint32_t kXK_Escape = 0xFF1B;
constexpr std::uint32_t kXK_Num_Lock = 0xFF7F;
constexpr std::uint32_t kXK_Alt_L = 0xFFE9;

std::uint32_t KeySymOf(int qtKey)
{
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
    return kXK_F1 + std::uint32_t(qtKey - Qt::Key_F1);
  if (qtKey == Qt::Key_Escape)
    return kXK_Escape;
  return 0;
}

// The key codes whose keysyms include the one asked for.
QList<xcb_keycode_t> KeyCodesOf(xcb_connection_t* c, std::uint32_t keysym)
{
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, TFree> map(xcb_get_keyboard_mapping_reply(
    c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), std::uint8_t(count)), nullptr));
  QList<xcb_keycode_t> codes;
  if (!map)
    return codes;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int perCode = map->keysyms_per_keycode;
  const int total = xcb_get_keyboard_mapping_keysyms_length(map.get());
  for (int i = 0; i < count && (i + 1) * perCode <= total; ++i)
    for (int j = 0; j < perCode; ++j)
      if (syms[i * perCode + j] == keysym) {
        codes << xcb_keycode_t(first + i);
        break;
      }
  return codes;
}

// The modifier bit the keysym's key sets (NumLock, Alt), else the usual one.
std::uint16_t ModifierMaskOf(xcb_connection_t* c, std::uint32_t keysym, std::uint16_t usual)
{
  const QList<xcb_keycode_t> codes = KeyCodesOf(c, keysym);
  std::unique_ptr<xcb_get_modifier_mapping_reply_t, TFree> mods(
    xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  if (!mods || codes.isEmpty())
    return usual;
  const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(mods.get());
  const int perMod = mods->keycodes_per_modifier;
  for (int mod = 0; mod < 8; ++mod)
    for (int k = 0; k < perMod; ++k)
      if (map[mod * perMod + k] != 0 && codes.contains(map[mod * perMod + k]))
        return std::uint16_t(1u << mod);
  return usual;
}

std::uint16_t NumLockMask(xcb_connection_t* c)
{
  return ModifierMaskOf(c, kXK_Num_Lock, XCB_MOD_MASK_2);
}

}  // namespace

TGlobalHotKeys::TGlobalHotKeys(QObject* parent) : QObject(parent)
{
  if (Available())
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TGlobalHotKeys::~TGlobalHotKeys()
{
  UnregisterAll();
  if (QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TGlobalHotKeys::Available()
{
  return X11Connection() != nullptr && X11RootWindow() != 0;
}

THotKeyResult TGlobalHotKeys::Register(int id, int qtKey, Qt::KeyboardModifiers modifiers)
{
  Unregister(id);
  xcb_connection_t* c = X11Connection();
  const xcb_window_t root = X11RootWindow();
  if (!c || root == 0)
    return THotKeyResult::hkNoX11;
  const std::uint32_t keysym = KeySymOf(qtKey);
  const QList<xcb_keycode_t> codes = keysym ? KeyCodesOf(c, keysym) : QList<xcb_keycode_t>();
  if (codes.isEmpty())
    return THotKeyResult::hkUnknownKey;

  std::uint16_t mask = 0;
  if (modifiers == Qt::ShiftModifier)
    mask = XCB_MOD_MASK_SHIFT;
  else if (modifiers == Qt::ControlModifier)
    mask = XCB_MOD_MASK_CONTROL;
  else if (modifiers == Qt::AltModifier)
    mask = ModifierMaskOf(c, kXK_Alt_L, XCB_MOD_MASK_1);
  const std::uint16_t numLock = NumLockMask(c);
  const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLock,
                                 std::uint16_t(XCB_MOD_MASK_LOCK | numLock)};

  // Every grab is checked on its own: a key another client holds answers
  // the request with BadAccess, not the call.
  TGrab grab{id, {}, mask};
  bool taken = false;
  QList<std::pair<xcb_keycode_t, std::uint16_t>> done;
  for (const xcb_keycode_t code : codes) {
    for (const std::uint16_t lock : locks) {
      const std::uint16_t mods = std::uint16_t(mask | lock);
      std::unique_ptr<xcb_generic_error_t, TFree> error(xcb_request_check(
        c, xcb_grab_key_checked(c, 0, root, mods, code, XCB_GRAB_MODE_ASYNC,
                                XCB_GRAB_MODE_ASYNC)));
      if (error) {
        // BadAccess in practice; any refusal leaves the key unusable.
        taken = true;
        break;
      }
      done.append({code, mods});
    }
    if (taken)
      break;
    grab.KeyCodes << code;
  }
  if (taken) {
    for (const auto& [code, mods] : done)
      xcb_ungrab_key(c, code, root, mods);
    xcb_flush(c);
    return THotKeyResult::hkTaken;
  }
  xcb_flush(c);
  FGrabs.append(grab);
  return THotKeyResult::hkRegistered;
}

void TGlobalHotKeys::Unregister(int id)
{
  xcb_connection_t* c = X11Connection();
  const xcb_window_t root = X11RootWindow();
  for (qsizetype i = FGrabs.size() - 1; i >= 0; --i) {
    if (FGrabs[i].Id != id)
      continue;
    if (c && root) {
      const std::uint16_t numLock = NumLockMask(c);
      const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLock,
                                     std::uint16_t(XCB_MOD_MASK_LOCK | numLock)};
      for (const unsigned char code : FGrabs[i].KeyCodes)
        for (const std::uint16_t lock : locks)
          xcb_ungrab_key(c, code, root, std::uint16_t(FGrabs[i].Modifiers | lock));
      xcb_flush(c);
    }
    FGrabs.removeAt(i);
  }
}

void TGlobalHotKeys::UnregisterAll()
{
  while (!FGrabs.isEmpty())
    Unregister(FGrabs.first().Id);
}

bool TGlobalHotKeys::IsRegistered(int id) const
{
  for (const TGrab& grab : FGrabs)
    if (grab.Id == id)
      return true;
  return false;
}

bool TGlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
  if (eventType != "xcb_generic_event_t" || FGrabs.isEmpty())
    return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const std::uint8_t type = event->response_type & 0x7F;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
    return false;
  const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
  if (key->event != X11RootWindow())
    return false;
  xcb_connection_t* c = X11Connection();
  const std::uint16_t ignored = std::uint16_t(XCB_MOD_MASK_LOCK | (c ? NumLockMask(c) : 0));
  const std::uint16_t state = std::uint16_t(key->state & ~ignored & 0xFF);
  for (const TGrab& grab : FGrabs) {
    if (grab.Modifiers != state || !grab.KeyCodes.contains(key->detail))
      continue;
    if (type == XCB_KEY_PRESS && FOnHotKey) {
      // The handler may unregister keys: it gets a copy of the number.
      const int id = grab.Id;
      FOnHotKey(id);
    }
    return true;
  }
  return false;
}
