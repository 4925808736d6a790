#pragma once
// The screen capture's options and the set-up dialog's rules: the 48 hot keys
// it offers, the delays, and which item a stored option selects.
#include <QString>
#include <QStringList>

#include <array>

// A key code with its modifier flags, as Qt combines them (Qt::Key | Qt::KeyboardModifier).
using TShortCut = int;

struct TScreenShotOptions {
  bool DeskTop = false;  // the whole desktop, else the window in front
  TShortCut Hotkey = 0;
  int Delay = 0;         // seconds
  bool UseHotKey = true;  // wait for the hot key, else for the delay
};

inline constexpr int kHotKeyCount = 48;
// F11 alone: where the list starts, and the key of options without one.
inline constexpr int kDefaultHotKeyIndex = 10;
inline constexpr std::array<int, 10> kCaptureDelays = {1, 2, 3, 4, 5, 10, 15, 30, 60, 120};

// F1 to F12 alone, then with Shift, with Ctrl and with Alt.
TShortCut HotKeyItem(int index);
// A shortcut's text as the lists show it ("F11", "Shift+F3", "Ctrl+F1").
QString ShortCutToText(TShortCut shortCut);
// The shortcut of such a text; 0 for one that names none.
TShortCut TextToShortCut(const QString& text);
QStringList HotKeyItemTexts();

// The item a hot key selects: the first whose text equals the key's (case
// ignored); F11 for no key and for a key the list does not hold.
int HotKeyItemIndex(TShortCut hotkey);
// The last delay not above the given one; the first for less than 1 second.
int DelayItemIndex(int delay);

// The one modifier a global hot key is registered with: Shift, Ctrl or Alt
// when the flags name exactly that one, else none.
enum class THotKeyModifier { hmNone, hmShift, hmCtrl, hmAlt };
THotKeyModifier HotKeyModifierOf(TShortCut shortCut);
// The key code without its modifier flags.
int HotKeyKeyOf(TShortCut shortCut);
