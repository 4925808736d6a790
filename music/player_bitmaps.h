#pragma once
// The pictures of the player panel: the four states of its play, pause and
// stop buttons and its background tile, as bitmap resources (see
// BitmapResourcePath in core/controls/draw_helpers.h).
#include <QString>
#include <QStringList>

enum class TPlayerGlyph { Play, Pause, Stop };

// Makes the resources of this library reachable; call before loading them.
void InitPlayerBitmaps();

// The resource names of a button's strip, in the strip's order: normal,
// mouse over, pressed, disabled.
QStringList PlayerGlyphResourceNames(TPlayerGlyph glyph);

inline const QString kPlayerBackgroundResource = QStringLiteral("bmpPlayerBkgnd");
