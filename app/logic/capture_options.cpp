/*
 * Converts capture hot keys and delays between stored values, display texts and list positions; a
 * hot key is Qt's combined integer of key and modifiers, with 0 for none.
 */
#include "app/logic/capture_options.h"

#include <QKeySequence>

namespace {

constexpr Qt::KeyboardModifiers kModifierGroups[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                     Qt::ControlModifier, Qt::AltModifier};

}  // namespace

TShortCut HotKeyItem(int index)
{
  if (index < 0 || index >= kHotKeyCount)
    return 0;
  // Each modifier group spans twelve function keys: index 13 gives group 1 and remainder 1, so
  // Shift+F2.
  return int(kModifierGroups[index / 12]) | (Qt::Key_F1 + index % 12);
}

QString ShortCutToText(TShortCut shortCut)
{
  if (shortCut == 0)
    return {};
  return QKeySequence(shortCut).toString(QKeySequence::PortableText);
}

TShortCut TextToShortCut(const QString& text)
{
  const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
  // Only the first combination of a longer sequence is kept.
  return sequence.isEmpty() ? 0 : sequence[0].toCombined();
}

QStringList HotKeyItemTexts()
{
  QStringList texts;
  for (int i = 0; i < kHotKeyCount; ++i)
    texts << ShortCutToText(HotKeyItem(i));
  return texts;
}

int HotKeyItemIndex(TShortCut hotkey)
{
  if (hotkey == 0)
    return kDefaultHotKeyIndex;
  const QString text = ShortCutToText(hotkey);
  // Compares the texts, so two values written alike count as the same item.
  for (int i = 0; i < kHotKeyCount; ++i)
    if (ShortCutToText(HotKeyItem(i)).compare(text, Qt::CaseInsensitive) == 0)
      return i;
  return kDefaultHotKeyIndex;
}

int DelayItemIndex(int delay)
{
  int index = 0;
  // The last item not above the delay wins; if none qualifies, item 0 stays.
  for (int i = 0; i < int(kCaptureDelays.size()); ++i)
    if (kCaptureDelays[i] <= delay)
      index = i;
  return index;
}

THotKeyModifier HotKeyModifierOf(TShortCut shortCut)
{
  const auto modifiers = Qt::KeyboardModifiers(shortCut & Qt::KeyboardModifierMask);
  // The match is exact, so Ctrl+Shift together ends as hmNone.
  if (modifiers == Qt::ShiftModifier)
    return THotKeyModifier::hmShift;
  if (modifiers == Qt::ControlModifier)
    return THotKeyModifier::hmCtrl;
  if (modifiers == Qt::AltModifier)
    return THotKeyModifier::hmAlt;
  return THotKeyModifier::hmNone;
}

int HotKeyKeyOf(TShortCut shortCut)
{
  return shortCut & ~int(Qt::KeyboardModifierMask);
}
