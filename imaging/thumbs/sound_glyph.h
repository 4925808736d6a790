#pragma once
// DrawSoundGlyph: the picture a sound file shows in place of a thumbnail: a
// 50 x 50 note glyph on the button face with a short label ("MP3") in its
// top-left corner.
#include "core/bitmap.h"

#include <QString>

// Makes Bitmap the glyph labelled with Text, 24 bits per pixel. Any thread
// may call it.
void DrawSoundGlyph(const QString& Text, TBitmap& Bitmap);
