#pragma once
// The spreadsheet facade of the music export: a workbook with worksheets of
// cells, formats, merged blocks, frozen panes and page settings, written as
// an .xlsx file into the user's documents folder and opened with the
// desktop's spreadsheet program. Rows and columns count from 1, as the
// spreadsheet shows them. Texts are always text cells, never formulas.
#include "app/logic/sheet_layout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class EExcelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TExcelWorkbook;

class TExcelWorksheet {
 public:
  // Sheets are made by their workbook (TExcelWorkbook::AddSheet).
  TExcelWorksheet(TExcelWorkbook& book, QString name);

  [[nodiscard]] const QString& Name() const { return FName; }
  // Raises EExcelError for a name the workbook refuses: empty, longer than
  // 31 characters, with one of []:*?/\, beginning or ending with an
  // apostrophe, or already used by another sheet in any letter case.
  void SetName(const QString& name);
  void Activate();

  // The sheet's font for every cell; size in points.
  void SetFont(const QString& family, double size);
  [[nodiscard]] const QString& FontName() const { return FFontName; }
  [[nodiscard]] double FontSize() const { return FFontSize; }

  // A text, a number or a truth value; an invalid variant empties the cell.
  void SetCell(int row, int col, const QVariant& value);
  [[nodiscard]] QVariant Cell(int row, int col) const;
  // A table written from (row, col) on, one list per row.
  void SetRangeValues(int row, int col, const QList<QVariantList>& rows);

  void FormatRange(const TExcelRange& range, const TExcelFormat& format);
  // Every cell of the sheet, also the empty ones.
  void FormatSheet(const TExcelFormat& format);
  void SetBorders(const TExcelRange& range, TExcelBorder inside, TExcelBorder outside);
  // The block shows as one cell holding the value of its first; a block of
  // one cell is that already and stays as it is.
  void MergeCells(const TExcelRange& range);
  // Every column as wide as its longest line, merged blocks left out.
  void AutoFitColumns();
  // Column width in characters of the sheet's font; none before a fit.
  [[nodiscard]] std::optional<double> ColumnWidth(int col) const;

  void Select(int row, int col);
  // The first `rows` rows and `cols` columns stay in view.
  void FreezePanes(int rows, int cols);
  void SetPageSetup(const TExcelPageSetup& setup) { FPageSetup = setup; }

  // The attributes a cell ends up with, from the sheet's and the ranges'.
  [[nodiscard]] TExcelFormat EffectiveFormat(int row, int col) const;

 private:
  friend class TExcelWorkbook;
  struct TBorderLayer {
    TExcelRange Range;
    TExcelBorder Inside;
    TExcelBorder Outside;
  };

  TExcelWorkbook& FBook;
  QString FName;
  QString FFontName;
  double FFontSize = 10;
  std::map<std::pair<int, int>, QVariant> FCells;
  TExcelFormat FSheetFormat;
  std::vector<std::pair<TExcelRange, TExcelFormat>> FFormats;
  std::vector<TBorderLayer> FBorders;
  std::vector<TExcelRange> FMerged;
  std::map<int, double> FColumnWidths;
  std::optional<std::pair<int, int>> FSelection;
  std::pair<int, int> FFrozen{0, 0};
  TExcelPageSetup FPageSetup;
};

class TExcelWorkbook {
 public:
  TExcelWorkbook();
  ~TExcelWorkbook();
  TExcelWorkbook(const TExcelWorkbook&) = delete;
  TExcelWorkbook& operator=(const TExcelWorkbook&) = delete;

  // A new sheet named "Sheet<n>", made the active one.
  TExcelWorksheet* AddSheet();
  [[nodiscard]] int SheetCount() const { return int(FSheets.size()); }
  // 1-based; none outside 1 .. SheetCount.
  [[nodiscard]] TExcelWorksheet* Sheet(int index) const;
  // Ignoring case, as the names are unique so; none when there is no such.
  [[nodiscard]] TExcelWorksheet* FindSheet(const QString& name) const;
  [[nodiscard]] QStringList SheetNames() const;
  [[nodiscard]] TExcelWorksheet* ActiveSheet() const { return FActive; }

  // Writes the workbook as .xlsx; raises EExcelError with the library's
  // reason when the file cannot be written.
  void SaveAs(const QString& fileName) const;

 private:
  friend class TExcelWorksheet;
  std::vector<std::unique_ptr<TExcelWorksheet>> FSheets;
  TExcelWorksheet* FActive = nullptr;
};

// The facade the export drives: "starting" reserves a new workbook file in
// the documents folder; closing writes it and opens it.
class TMSExcel {
 public:
  TMSExcel() = default;
  // Without CloseExcel the workbook is dropped and its reserved file removed.
  ~TMSExcel();
  TMSExcel(const TMSExcel&) = delete;
  TMSExcel& operator=(const TMSExcel&) = delete;

  // Closes a present workbook first, then reserves "<AFileBase>.xlsx" in
  // the documents folder, or "<AFileBase> (2).xlsx" and on until a name is
  // free, created exclusively. False when no file can be made there. There
  // is always a new workbook file, whatever ForceNewInstance says.
  bool StartExcel(bool ForceNewInstance = false,
                  const QString& AFileBase = QString::fromUtf16(kMusicSheetPrefix));
  // True without a started workbook; else writes the workbook (when one was
  // added) and opens it. False when it could not be written; the reserved
  // file is then removed and WriteError tells why. A workbook that no
  // program opens stays, and a message tells where it is.
  bool CloseExcel();
  // The file and the reason of the last failed write; empty after a good one.
  [[nodiscard]] const QString& WriteErrorFile() const { return FWriteErrorFile; }
  [[nodiscard]] const QString& WriteError() const { return FWriteError; }
  [[nodiscard]] bool Connected() const { return !FFileName.isEmpty(); }
  // The reserved workbook file; empty before StartExcel.
  [[nodiscard]] const QString& FileName() const { return FFileName; }

  // Nothing to act on: the workbook is written in one go at the end.
  void EnableUpdate(bool Value) { Q_UNUSED(Value); }
  void Minimize(bool DoMinimize) { Q_UNUSED(DoMinimize); }

  // A workbook of one worksheet; none without a start, and none for a
  // second one (a started file holds one workbook).
  TExcelWorkbook* AddWorkBook();
  // A template's workbook: none, there are no templates here.
  TExcelWorkbook* AddWorkBook(const QString& ATemplate);
  // Documents are not opened here: none.
  TExcelWorkbook* OpenDocument(const QString& AFileName);
  TExcelWorkbook* OpenDocumentEx(const QString& AFileName, bool UseIfOpen);
  [[nodiscard]] TExcelWorkbook* ActiveWorkbook() const { return FWorkbook.get(); }

  TExcelWorksheet* AddWorkSheet(TExcelWorkbook* AExcelWkBk);
  [[nodiscard]] TExcelWorksheet* ActiveWorksheet(TExcelWorkbook* AExcelWkBk) const;
  [[nodiscard]] TExcelWorksheet* GetWorksheet(TExcelWorkbook* AExcelWkBk, int Index) const;
  TExcelWorksheet* GetWorksheet(TExcelWorkbook* AExcelWkBk, const QString& AName,
                                bool CreateIfMissing);
  [[nodiscard]] QString CreateUniqueSheetName(TExcelWorkbook* AExcelWkBk, const QString& APrefix,
                                              bool TryThisName) const;

  // Opens the written workbook again with the desktop's program; false when
  // there is none or it failed to open it (its end waited for a moment,
  // serving the event loop), or nothing written yet.
  bool BringToFront();

  // The error box of a workbook file that could not be made.
  static void ShowNoExcelError();
  [[nodiscard]] static QString NoExcelErrorText();
  // The error box of a workbook that could not be written: the file and
  // the reason.
  static void ShowWriteError(const QString& AFileName, const QString& AReason);
  [[nodiscard]] static QString WriteErrorText(const QString& AFileName, const QString& AReason);

 private:
  void DropReservedFile();

  QString FFileName;
  std::unique_ptr<TExcelWorkbook> FWorkbook;
  QString FWrittenFile;
  QString FWriteErrorFile;
  QString FWriteError;
};
