/*
 * Loads a button glyph into the caller's bitmap and paints a small outlined label over its
 * top-left corner.
 */
#include "imaging/thumbs/sound_glyph.h"

#include "core/controls/color.h"
#include "core/controls/draw_helpers.h"

#include <QFont>

// Stays outside any namespace, because Q_INIT_RESOURCE does not work inside one.
static void InitGlyphResource()
{
  // The resource object sits in a static library; without a reference the
  // linker drops it.
  static const bool done = [] {
    Q_INIT_RESOURCE(sound_glyph);
    return true;
  }();
  (void)done;
}

namespace {

constexpr TColor kLabelColor = color::RGB(255, 206, 0);

}  // namespace

void DrawSoundGlyph(const QString& Text, TBitmap& Bitmap)
{
  InitGlyphResource();
  LoadButtonGlyph(QStringLiteral("resbmpMP3Sound"), Bitmap, false);
  TCanvas canvas;
  if (canvas.Begin(&Bitmap.Image())) {
    QFont font(GetPropFontName());
    font.setPointSize(7);
    font.setBold(true);
    canvas.SetFont(font);
    DrawOutlinedText(canvas, 1, 1, Text, 1, kLabelColor, color::clBlack);
    canvas.Release();
  }
  // Also reached when the canvas could not begin: the glyph is then unlabelled, but its format is
  // still set.
  Bitmap.SetPixelFormat(TPixelFormat::pf24bit);
}
