#pragma once
// The page maths of the grid's contact sheets and card layouts, free of any
// drawing: sizes from millimetres, cells, columns and rows, pages, the
// centring on the page, the turn of a card picture, the squeeze of a full
// image before it goes to the printer and the place of the footer title.
#include <QRect>
#include <QSize>

// How a card picture was turned to suit its cell.
enum TPrintImageRotate { pirNone, pirLeft, pirRight };

// Millimetres as target pixels at this resolution, rounded.
int PrintMMToPixels(double mm, int pixelsPerInch);

// The pages of a range to print, lowered to the pages there are. With no
// pages at all the first page becomes 0: nothing is printed.
struct TPrintPageRange {
  int First = 1;
  int Last = 1;
  bool Empty() const { return First < 1 || Last < First; }
};
TPrintPageRange ClampPrintPageRange(int minPrintPage, int maxPrintPage, int pageCount);

// Pages for `files` cells of `columns` by `rows` per page (0 for no files).
int PrintPageCount(int files, int columns, int rows);

struct TThumbSheetLayout {
  int ThumbSize = 0;  // the picture box edge
  int Gap = 0;        // between cells
  int Frame = 0;      // 1 mm between the frame and the picture
  int CellWidth = 0;
  int CellHeight = 0;
  int PitchX = 0;
  int PitchY = 0;
  int Columns = 1;
  int Rows = 1;
  int Pages = 0;
  int Left = 0;  // of the centred grid
  int Top = 0;

  int CellsPerPage() const { return Columns * Rows; }
  // The frame of the n-th cell of a page (from 0, row-major).
  QRect CellRect(int indexOnPage) const;
  QRect PictureBox(int indexOnPage) const;
  // The band of the file name: the bottom of the cell, moved up by the
  // frame margin and narrowed by it on each side.
  QRect NameRect(int indexOnPage, int textHeight) const;
};
TThumbSheetLayout ThumbSheetLayout(const QRect& outRect, int pixelsPerInch, double printSizeMM,
                                   double printOffsetMM, int textHeight, int files);

struct TCardLayout {
  int CellWidth = 0;
  int CellHeight = 0;
  int Columns = 1;
  int Rows = 1;
  int Frame = 0;
  int Pages = 0;
  QRect Out;

  int CellsPerPage() const { return Columns * Rows; }
  QRect CellRect(int indexOnPage) const;
  // The cell inset by the frame margin on all sides.
  QRect InsetCell(int indexOnPage) const;
  // The picture box: the inset cell, one pixel wider and higher.
  QRect Box(int indexOnPage) const;
};
TCardLayout CardLayout(const QRect& outRect, int pixelsPerInch, int xCount, int yCount, int files);

// A portrait picture in a box wider than high turns left, a landscape one in
// a box higher than wide turns right.
TPrintImageRotate ChooseCardTurn(const QSize& picture, const QSize& box);

// A full image is squeezed before printing when it is more than 1.1 times as
// wide or as high as printed; then to half the printed size plus one.
bool PrintNeedsSqueeze(const QSize& bitmap, const QSize& printed);
QSize PrintSqueezedSize(const QSize& printed);

// Where the footer's title starts: centred in the output, or after the
// folder text and a gap when centring would overlap it.
int FooterTitleLeft(int outLeft, int outRight, int titleWidth, int folderWidth, int gapWidth);
