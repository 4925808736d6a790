#pragma once
// TColor: a 32-bit colour value with red in the lowest byte, green, blue, and
// the system-colour flag in the highest byte; conversions to Qt's colours.
#include <QColor>
#include <QRgb>

#include <cstdint>

using TColor = std::uint32_t;

namespace color {

constexpr TColor RGB(int r, int g, int b)
{
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int Red(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int Green(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int Blue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int FlagByte(TColor c) { return static_cast<int>(c >> 24); }

inline QColor ToQColor(TColor c) { return QColor(Red(c), Green(c), Blue(c)); }
inline TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
inline QRgb ToQRgb(TColor c) { return qRgb(Red(c), Green(c), Blue(c)); }
inline TColor FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clMoneyGreen = RGB(192, 220, 192);
constexpr TColor clCream = RGB(255, 251, 240);
constexpr TColor clSkyBlue = RGB(166, 202, 240);

}  // namespace color
