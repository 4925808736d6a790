#pragma once
// Global hot keys on X11: a key grab on the root window for each key (also
// with NumLock and CapsLock on, or the key is dead while they are), read by
// a native event filter before Qt sees the key. A key that another client
// holds fails with BadAccess and is not registered.
#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

#include <functional>

enum class THotKeyResult {
  hkRegistered,
  hkTaken,       // another program holds the key
  hkNoX11,       // the session has no X11 (Wayland, offscreen): no global keys
  hkUnknownKey,  // the keyboard has no such key
};

class TGlobalHotKeys : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  using THotKeyEvent = std::function<void(int id)>;

  explicit TGlobalHotKeys(QObject* parent = nullptr);
  // Every key still registered is released.
  ~TGlobalHotKeys() override;

  // Whether this session can have global hot keys at all.
  [[nodiscard]] static bool Available();

  // The key (a Qt key code: F1 to F35 or Escape) with Shift, Ctrl, Alt or
  // none of them, under a number of the caller's; a number registered before
  // is released first.
  THotKeyResult Register(int id, int qtKey, Qt::KeyboardModifiers modifiers);
  void Unregister(int id);
  void UnregisterAll();
  [[nodiscard]] bool IsRegistered(int id) const;

  // Called on the main thread when a registered key is pressed.
  void SetOnHotKey(THotKeyEvent handler) { FOnHotKey = std::move(handler); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  struct TGrab {
    int Id;
    QList<unsigned char> KeyCodes;
    unsigned short Modifiers;
  };
  QList<TGrab> FGrabs;
  THotKeyEvent FOnHotKey;
};
