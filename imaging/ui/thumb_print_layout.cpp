/*
 * Works out page geometry in whole pixels from rectangles, counts and the resolution.
 * ThumbSheetLayout takes a fixed cell size and finds how many cells fit, while CardLayout takes
 * the number of cells and divides the page among them. Both get their page count from
 * PrintPageCount and keep at least one column and row, which the divisions in the CellRect methods
 * rely on.
 */
#include "imaging/ui/thumb_print_layout.h"

#include <algorithm>
#include <cmath>

// At 300 pixels per inch, 1 mm is 300 / 25.4 = 11.8, so 12 pixels.
int PrintMMToPixels(double mm, int pixelsPerInch)
{
  return int(std::lround(double(pixelsPerInch) * mm / 25.4));
}

// Only the upper limit is applied: with 5 pages, 3 to 9 becomes 3 to 5, and 7 to 9 becomes 5 to 5.
TPrintPageRange ClampPrintPageRange(int minPrintPage, int maxPrintPage, int pageCount)
{
  TPrintPageRange range;
  range.First = std::min(minPrintPage, pageCount);
  range.Last = std::min(maxPrintPage, pageCount);
  return range;
}

// Rounds up twice: 10 files in 4 columns make 3 lines, and 3 lines at 2 rows a page make 2 pages.
int PrintPageCount(int files, int columns, int rows)
{
  if (files <= 0)
    return 0;
  columns = std::max(1, columns);
  rows = std::max(1, rows);
  const int lines = (files + columns - 1) / columns;
  return (lines + rows - 1) / rows;
}

TThumbSheetLayout ThumbSheetLayout(const QRect& outRect, int pixelsPerInch, double printSizeMM,
                                   double printOffsetMM, int textHeight, int files)
{
  TThumbSheetLayout layout;
  layout.ThumbSize = PrintMMToPixels(printSizeMM, pixelsPerInch);
  layout.Gap = PrintMMToPixels(printOffsetMM, pixelsPerInch);
  layout.Frame = PrintMMToPixels(1.0, pixelsPerInch);
  layout.CellWidth = layout.ThumbSize + 2 * layout.Frame;
  layout.CellHeight = layout.ThumbSize + 2 * layout.Frame + textHeight;
  layout.PitchX = std::max(1, layout.CellWidth + layout.Gap);
  layout.PitchY = std::max(1, layout.CellHeight + layout.Gap);
  // The last column needs no gap behind it, hence the gap added to the width.
  layout.Columns = std::max(1, (outRect.width() + layout.Gap) / layout.PitchX);
  // A row counts only with the gap below it: for gap 20 and pitch 250, a width of 980 gives 1000 /
  // 250 = 4 columns, a height of 980 only 3 rows.
  layout.Rows = std::max(1, outRect.height() / layout.PitchY);
  layout.Pages = PrintPageCount(files, layout.Columns, layout.Rows);
  // QRect's right() is one short of the edge; the page's right edge counts.
  const int right = outRect.left() + outRect.width();
  const int bottom = outRect.top() + outRect.height();
  // The grid is one gap narrower than its pitches. A width of 1100 from 0 with 4 pitches of 250
  // and gap 20 gives (1120 - 1000) / 2 = 60 on either side.
  layout.Left = (outRect.left() + right + layout.Gap - layout.Columns * layout.PitchX) / 2;
  layout.Top = (outRect.top() + bottom + layout.Gap - layout.Rows * layout.PitchY) / 2;
  return layout;
}

QRect TThumbSheetLayout::CellRect(int indexOnPage) const
{
  const int column = indexOnPage % Columns;
  const int row = indexOnPage / Columns;
  return QRect(Left + column * PitchX, Top + row * PitchY, CellWidth, CellHeight);
}

QRect TThumbSheetLayout::PictureBox(int indexOnPage) const
{
  const QRect cell = CellRect(indexOnPage);
  return QRect(cell.left() + Frame, cell.top() + Frame, ThumbSize, ThumbSize);
}

// With the textHeight the layout was built with, the band starts exactly where the picture box
// ends.
QRect TThumbSheetLayout::NameRect(int indexOnPage, int textHeight) const
{
  const QRect cell = CellRect(indexOnPage);
  const int bottom = cell.top() + cell.height() - Frame;
  return QRect(cell.left() + Frame, bottom - textHeight, std::max(0, cell.width() - 2 * Frame),
               textHeight);
}

TCardLayout CardLayout(const QRect& outRect, int pixelsPerInch, int xCount, int yCount, int files)
{
  TCardLayout layout;
  layout.Columns = std::max(1, xCount);
  layout.Rows = std::max(1, yCount);
  // The division drops the remainder: 1003 pixels in 4 columns give cells of 250 and leave 3
  // unused at the right.
  layout.CellWidth = outRect.width() / layout.Columns;
  layout.CellHeight = outRect.height() / layout.Rows;
  layout.Frame = PrintMMToPixels(1.0, pixelsPerInch);
  layout.Pages = PrintPageCount(files, layout.Columns, layout.Rows);
  layout.Out = outRect;
  return layout;
}

QRect TCardLayout::CellRect(int indexOnPage) const
{
  const int column = indexOnPage % Columns;
  const int row = indexOnPage / Columns;
  return QRect(Out.left() + column * CellWidth, Out.top() + row * CellHeight, CellWidth, CellHeight);
}

QRect TCardLayout::InsetCell(int indexOnPage) const
{
  const QRect cell = CellRect(indexOnPage);
  return QRect(cell.left() + Frame, cell.top() + Frame, std::max(0, cell.width() - 2 * Frame),
               std::max(0, cell.height() - 2 * Frame));
}

QRect TCardLayout::Box(int indexOnPage) const
{
  const QRect inset = InsetCell(indexOnPage);
  return QRect(inset.topLeft(), QSize(inset.width() + 1, inset.height() + 1));
}

// A square picture or a square box is never turned.
TPrintImageRotate ChooseCardTurn(const QSize& picture, const QSize& box)
{
  const bool portrait = picture.height() > picture.width();
  const bool landscape = picture.width() > picture.height();
  if (portrait && box.width() > box.height())
    return pirLeft;
  if (landscape && box.height() > box.width())
    return pirRight;
  return pirNone;
}

bool PrintNeedsSqueeze(const QSize& bitmap, const QSize& printed)
{
  return bitmap.width() > 1.1 * printed.width() || bitmap.height() > 1.1 * printed.height();
}

QSize PrintSqueezedSize(const QSize& printed)
{
  // 800 by 600 becomes 401 by 301; the added pixel keeps a side of 0 or 1 from ending at zero.
  return QSize(printed.width() / 2 + 1, printed.height() / 2 + 1);
}

// For an output from 0 to 1000, a title of 400 is centred at 300. A folder text of 350 would reach
// into it, so with a gap of 30 the title starts at 380.
int FooterTitleLeft(int outLeft, int outRight, int titleWidth, int folderWidth, int gapWidth)
{
  const int centred = (outLeft + outRight - titleWidth) / 2;
  const int folderEnd = outLeft + folderWidth;
  if (folderWidth > 0 && centred < folderEnd)
    return folderEnd + gapWidth;
  return centred;
}
