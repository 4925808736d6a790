#pragma once
// Key-press filters for number and file-name edits: a refused key beeps and
// is swallowed. Pasted text is not filtered.
#include <QChar>

#include <functional>

class QLineEdit;
class QWidget;
class QObject;

// A key-press handler: may replace the key, or swallow it by setting it to 0.
using TKeyPressEvent = std::function<void(QObject* sender, QChar& key)>;

// Flags of CheckKeyPress.
enum TKeyCheckFlag {
  kcDigits = 1,     // 0..9
  kcMinus = 2,      // "-"
  kcExponent = 4,   // "E", "e" and the locale's decimal separator
  kcFileName = 8,   // everything but the characters a file name cannot hold
};

// Whether the key passes the filter: number filters also pass the control
// codes 0, 3 (copy), 8 (backspace) and 22 (paste) and refuse every code above
// 255; the file-name filter passes every code above 255.
[[nodiscard]] bool IsKeyAccepted(QChar key, int flags);
// As above; a refused key sounds the default beep and becomes 0.
bool CheckKeyPress(QChar& key, int flags);

// The handlers, each usable as a TKeyPressEvent.
class TKeyBeepChecker {
 public:
  static void KeyPressIntegerPos(QObject* sender, QChar& key);
  static void KeyPressIntegerPosNeg(QObject* sender, QChar& key);
  static void KeyPressFloatPos(QObject* sender, QChar& key);
  static void KeyPressFloatPosNeg(QObject* sender, QChar& key);
  static void KeyPressFileName(QObject* sender, QChar& key);
};

// Hands every typed character of the edit to the handler and drops the key
// when the handler swallows it. Keys without text, Ctrl combinations and the
// keys the dialog itself handles (Return, Enter, Esc, Tab) pass untouched.
void SetEditKeyPress(QLineEdit* edit, TKeyPressEvent handler);
// The same for any widget: a list's or a grid's typed characters.
void SetWidgetKeyPress(QWidget* widget, TKeyPressEvent handler);
