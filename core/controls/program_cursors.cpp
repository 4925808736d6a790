/*
 * Fills one shared table with the program's cursors and hands them out by index.
 * LoadProgramCursors registers the picture resources, then builds a cursor for each kCursors entry
 * whose picture loads. Until it has run, ScreenCursor answers with the arrow. Pixmaps need the
 * application object, so loading comes after its creation.
 */
#include "core/controls/program_cursors.h"

#include <QHash>
#include <QPixmap>

// Qt's resource initialiser must be called from the global namespace.
static void InitDialogBitmapsResource()
{
  Q_INIT_RESOURCE(dialog_bitmaps);
}

namespace {

struct TCursorEntry {
  int index;
  const char* resource;
  int hotX, hotY;  // where the pointer is in the 32 x 32 picture
};

const TCursorEntry kCursors[] = {
    {crDragCopy, "CURSOR_DRAGCOPY", 2, 2},   {crVertex, "CURSOR_VERTEX", 8, 8},
    {crRotate, "CURSOR_ROTATE", 16, 16},     {crMove, "CURSOR_MOVE", 16, 16},
    {crEllipse, "CURSOR_ELLIPSE", 8, 8},     {crRectangle, "CURSOR_RECTANGLE", 8, 8},
    {crHandMove, "CURSOR_HANDMOVE", 16, 16}, {crMagnify, "CURSOR_MAGNIFY", 11, 11},
};

QHash<int, QCursor>& Table()
{
  // Built on first use, not during static initialisation.
  static QHash<int, QCursor> table;
  return table;
}

}  // namespace

void InitDialogBitmaps()
{
  static const bool done = [] {
    InitDialogBitmapsResource();
    return true;
  }();
  (void)done;
}

void LoadProgramCursors()
{
  InitDialogBitmaps();
  for (const TCursorEntry& entry : kCursors) {
    // An entry without a picture stays out of the table, so its index gives the arrow.
    const QPixmap picture(QStringLiteral(":/cursors/%1.png").arg(entry.resource));
    if (!picture.isNull())
      Table().insert(entry.index, QCursor(picture, entry.hotX, entry.hotY));
  }
}

QString CursorResourceName(int index)
{
  for (const TCursorEntry& entry : kCursors)
    if (entry.index == index)
      return QString::fromLatin1(entry.resource);
  return {};
}

QCursor ScreenCursor(int index)
{
  return Table().value(index, QCursor(Qt::ArrowCursor));
}
