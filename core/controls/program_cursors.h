#pragma once
// The program's own mouse cursors in a table by index, and the start-up step
// that loads them (with the other pictures of the small controls).
#include <QCursor>
#include <QString>

enum TProgramCursor {
  crDragCopy = 92,
  crVertex = 93,
  crRotate = 94,
  crMove = 95,
  crEllipse = 96,
  crRectangle = 97,
  crHandMove = 98,
  crMagnify = 100,
};

// Makes the pictures of the small controls (glyphs, sort arrows, the about
// box's header, the cursors) available as resources. Safe to call often.
void InitDialogBitmaps();

// Start-up step: loads the eight cursors into the table.
void LoadProgramCursors();

// The resource name of a cursor index; empty for an index without one.
QString CursorResourceName(int index);
// The cursor at an index of the table; the arrow for an index without one.
QCursor ScreenCursor(int index);
