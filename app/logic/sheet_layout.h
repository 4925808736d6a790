#pragma once
// The layout words of a worksheet: blocks of cells, borders, cell
// attributes and page settings. The workbook facade writes them, and the
// export rules that lay a sheet out speak them without the facade.
#include <QString>

#include <optional>

// The sheet name the music export makes its sheets from, and the name its
// workbook file is given.
inline constexpr char16_t kMusicSheetPrefix[] = u"MP3 Music Explorer";

// A block of cells, inclusive.
struct TExcelRange {
  int Row1 = 1;
  int Col1 = 1;
  int Row2 = 1;
  int Col2 = 1;
  [[nodiscard]] bool Contains(int row, int col) const
  {
    return row >= Row1 && row <= Row2 && col >= Col1 && col <= Col2;
  }
};

enum class TExcelBorder { None, Thin, Medium };

// Cell attributes; an unset one keeps what earlier calls gave the cell.
struct TExcelFormat {
  std::optional<bool> Bold;
  std::optional<double> FontSize;
  std::optional<QString> NumberFormat;   // a format code such as "0.00000000"
  std::optional<int> InteriorColorIndex;  // the default palette's index, solid
  std::optional<bool> WrapText;
};

struct TExcelPageSetup {
  bool Landscape = false;
  int FitToPagesWide = 0;  // 0 for both: printed at its own size
  int FitToPagesTall = 0;
  double LeftMargin = 54;  // points
  double RightMargin = 54;
  double TopMargin = 72;
  double BottomMargin = 72;
};
