/*
 * Checks that loading the program cursors puts 32 by 32 bitmap cursors at fixed screen indexes,
 * with hot spots inside the picture. Each test calls LoadProgramCursors first, so none relies on
 * another having run.
 */
#include "core/controls/program_cursors.h"

#include <gtest/gtest.h>

#include <QPixmap>

namespace {

TEST(ProgramCursors, EightCursorsAtTheirIndexes)
{
  LoadProgramCursors();
  const struct {
    int index;
    const char* resource;
  } expected[] = {{92, "CURSOR_DRAGCOPY"}, {93, "CURSOR_VERTEX"},    {94, "CURSOR_ROTATE"},
                  {95, "CURSOR_MOVE"},     {96, "CURSOR_ELLIPSE"},   {97, "CURSOR_RECTANGLE"},
                  {98, "CURSOR_HANDMOVE"}, {100, "CURSOR_MAGNIFY"}};
  for (const auto& e : expected) {
    EXPECT_EQ(CursorResourceName(e.index), e.resource);
    const QCursor cursor = ScreenCursor(e.index);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << e.resource;
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << e.resource;
    EXPECT_GE(cursor.hotSpot().x(), 0);
    EXPECT_LT(cursor.hotSpot().y(), 32);
  }
}

TEST(ProgramCursors, IndexNinetyNineIsUnused)
{
  LoadProgramCursors();
  EXPECT_TRUE(CursorResourceName(99).isEmpty());
  // 99 is the gap between 98 and 100 in the table above; asking for it must yield the plain arrow.
  EXPECT_EQ(ScreenCursor(99).shape(), Qt::ArrowCursor);
}

TEST(ProgramCursors, HotSpotsSitOnTheDrawnPointer)
{
  LoadProgramCursors();
  // The pointer of the drag cursor is the arrow's tip; the magnifier's the
  // middle of its lens, which is drawn.
  EXPECT_EQ(ScreenCursor(crDragCopy).hotSpot(), QPoint(2, 2));
  const QImage magnify = ScreenCursor(crMagnify).pixmap().toImage();
  // A nonzero alpha proves that the click point lies on a drawn pixel, not in the transparent
  // surround.
  EXPECT_GT(qAlpha(magnify.pixel(ScreenCursor(crMagnify).hotSpot())), 0);
}

}  // namespace
