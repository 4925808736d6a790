#include "music/player_bitmaps.h"

#include <QtGlobal>

void InitPlayerBitmaps()
{
  // The resource object sits in a static library; without a reference the
  // linker drops it.
  static const bool done = [] {
    Q_INIT_RESOURCE(player_bitmaps);
    return true;
  }();
  (void)done;
}

QStringList PlayerGlyphResourceNames(TPlayerGlyph glyph)
{
  QString name;
  switch (glyph) {
  case TPlayerGlyph::Play:
    name = QStringLiteral("Play");
    break;
  case TPlayerGlyph::Pause:
    name = QStringLiteral("Pause");
    break;
  case TPlayerGlyph::Stop:
    name = QStringLiteral("Stop");
    break;
  }
  QStringList names;
  for (const char* state : {"Normal", "MouseOver", "Down", "Disabled"})
    names << QStringLiteral("bmpPlayer%1%2").arg(name, QLatin1String(state));
  return names;
}
