/*
 * Adapts the music export's abstract sheet to the workbook facade, so the export can write cells
 * without knowing the facade. StartExcel comes first, OpenWorksheet then picks the sheet, and the
 * cell, format and layout calls go straight to that sheet without a null check, so they must
 * follow it. CloseExcel ends the run, and ShowWriteError reports the file and error that the
 * facade has kept.
 */
#pragma once
// The music export's sheet over the workbook facade: a new workbook file in
// the documents folder, written and opened at the end.
#include "app/logic/music_export.h"
#include "app/tools/spreadsheet_export.h"

class TMusicWorkbook final : public TMusicSheet {
public:
  // The sheet being filled; none before OpenWorksheet.
  [[nodiscard]] TExcelWorksheet* Sheet() const { return FSheet; }
  [[nodiscard]] TMSExcel& Excel() { return FExcel; }
  bool StartExcel() override { return FExcel.StartExcel(); }
  void ShowNoExcelError() override { TMSExcel::ShowNoExcelError(); }
  void ShowWriteError() override
  {
    TMSExcel::ShowWriteError(FExcel.WriteErrorFile(), FExcel.WriteError());
  }
  void EnableUpdate(bool AValue) override { FExcel.EnableUpdate(AValue); }
  // Takes the active workbook and its active sheet, adding either one where there is none. FSheet
  // is set before the rename and stays null if no sheet could be had, in which case the exception
  // ends the export.
  void OpenWorksheet(const QString& APrefix) override
  {
    TExcelWorkbook* book = FExcel.ActiveWorkbook();
    if (!book)
      book = FExcel.AddWorkBook();
    if (!book)
      throw EExcelError("no workbook");
    FSheet = FExcel.ActiveWorksheet(book);
    if (!FSheet)
      FSheet = FExcel.AddWorkSheet(book);
    if (!FSheet)
      throw EExcelError("no worksheet");
    FSheet->SetName(FExcel.CreateUniqueSheetName(book, APrefix, true));
  }
  void SetFont(const QString& AFamily, double ASize) override
  {
    // An empty family changes the size alone, as the sheet's present font name is passed back to
    // it.
    FSheet->SetFont(AFamily.isEmpty() ? FSheet->FontName() : AFamily, ASize);
  }
  void SetCell(int ARow, int ACol, const QString& AText) override
  {
    FSheet->SetCell(ARow, ACol, AText);
  }
  void SetRangeValues(int ARow, int ACol, const QList<QStringList>& ARows) override
  {
    // Text cells only: a tag beginning with "=" stays text.
    QList<QVariantList> rows;
    rows.reserve(ARows.size());
    for (const QStringList& row : ARows) {
      QVariantList cells;
      cells.reserve(row.size());
      for (const QString& cell : row)
        cells << cell;
      rows << cells;
    }
    FSheet->SetRangeValues(ARow, ACol, rows);
  }
  void FormatRange(const TExcelRange& ARange, const TExcelFormat& AFormat) override
  {
    FSheet->FormatRange(ARange, AFormat);
  }
  void FormatSheet(const TExcelFormat& AFormat) override { FSheet->FormatSheet(AFormat); }
  void SetBorders(const TExcelRange& ARange, TExcelBorder AInside, TExcelBorder AOutside) override
  {
    FSheet->SetBorders(ARange, AInside, AOutside);
  }
  void MergeCells(const TExcelRange& ARange) override { FSheet->MergeCells(ARange); }
  void AutoFitColumns() override { FSheet->AutoFitColumns(); }
  void Select(int ARow, int ACol) override { FSheet->Select(ARow, ACol); }
  void FreezePanes(int ARows, int ACols) override { FSheet->FreezePanes(ARows, ACols); }
  void SetPageSetup(const TExcelPageSetup& ASetup) override { FSheet->SetPageSetup(ASetup); }
  bool CloseExcel() override { return FExcel.CloseExcel(); }

private:
  TMSExcel FExcel;
  // Points to a sheet obtained from FExcel; this class does not delete it.
  TExcelWorksheet* FSheet = nullptr;
};

