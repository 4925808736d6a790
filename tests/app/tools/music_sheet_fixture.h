#pragma once
// The music export's sheet made through the facade, call by call as the
// export lays it out: title row, empty row, the table with its captions,
// formats, borders, merged rows, selection, frozen panes, fit and page.
#include "app/tools/spreadsheet_export.h"

#include <QFont>
#include <QGuiApplication>

namespace musicsheet {

inline QList<QVariantList> Table()
{
  return {{"Title", "Artist", "Length", "Filename"},
          {"=SUM(A1:A9)", "The \"Quotes\" & <Tags>", 245.5, "/music/a b/01 - =cmd.mp3"},
          {"Zweites Lied", "Ärzte", 61.25, "/music/zwei.mp3"},
          {"@import", "-1+2", 3.0, "/music/drei.mp3"}};
}

// Fills the sheet as the export does; returns the sheet.
inline TExcelWorksheet* Fill(TMSExcel& excel, const QList<QVariantList>& table)
{
  excel.EnableUpdate(true);
  TExcelWorkbook* book = excel.ActiveWorkbook();
  if (!book)
    book = excel.AddWorkBook();
  TExcelWorksheet* sheet = excel.ActiveWorksheet(book);
  if (!sheet)
    sheet = excel.AddWorkSheet(book);
  sheet->SetName(excel.CreateUniqueSheetName(book, QString::fromUtf16(kMusicSheetPrefix), true));
  sheet->SetFont(QGuiApplication::font().family(), 10);
  const int rows = int(table.size()) - 1;
  const int cols = int(table.front().size());
  sheet->SetCell(3, 1, "<Filling in data, please wait...>");
  excel.EnableUpdate(false);
  const TExcelRange all{3, 1, rows + 3, cols};
  sheet->SetRangeValues(3, 1, table);
  sheet->FormatRange(all, {.FontSize = 8, .NumberFormat = QString("0.00000000")});
  sheet->Select(4, 2);
  sheet->FreezePanes(1, 1);
  sheet->SetBorders(all, TExcelBorder::Thin, TExcelBorder::Medium);
  sheet->FormatRange({3, 1, 3, cols}, {.Bold = true, .InteriorColorIndex = 19});
  sheet->FormatRange({3, 1, rows + 3, 1}, {.Bold = true});
  sheet->MergeCells({1, 1, 1, cols});
  sheet->MergeCells({2, 1, 2, cols});
  sheet->SetCell(1, 1, "Orvane Picrova V5.72");
  sheet->FormatRange({1, 1, 1, cols}, {.Bold = true});
  sheet->AutoFitColumns();
  sheet->FormatSheet({.WrapText = true});
  sheet->SetPageSetup({.Landscape = true, .FitToPagesWide = 1, .FitToPagesTall = 999,
                       .LeftMargin = 43, .RightMargin = 43, .TopMargin = 43,
                       .BottomMargin = 43});
  excel.EnableUpdate(true);
  return sheet;
}

}  // namespace musicsheet
