#pragma once
// The export of the music lists to a worksheet: which list the action
// means, the columns the user picks (the title always), and the sheet's
// layout as calls on a sheet that the window puts over the workbook facade.
#include "app/logic/sheet_layout.h"
#include "music/mp3_tag.h"
#include "music/music_explorer_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Who ran the export: the parent menu item, its three actions or the tool
// button.
enum class TMusicExportSender { ExportMenu, All, List, PlayList, ToolButton };

// The list an export of that sender writes; none for the parent menu item.
[[nodiscard]] std::optional<TMP3List> MusicExportList(TMusicExportSender ASender);

// The ten column captions in the order of TMP3RowType, "Filename" last.
[[nodiscard]] QStringList MusicExportColumnCaptions();
// The title column and every column whose bit (1 << TMP3RowType) is set.
[[nodiscard]] TMP3RowTypes MusicExportColumns(int ABits);
// "Tahoma" when listed, else "Arial" when listed, else empty: the default.
[[nodiscard]] QString MusicExportFont(const QStringList& AFamilies);

// The workbook as the export drives it, after the facade's calls.
class TMusicSheet {
public:
  virtual ~TMusicSheet() = default;
  virtual bool StartExcel() = 0;
  virtual void ShowNoExcelError() = 0;
  // The workbook could not be written (CloseExcel false): which and why.
  virtual void ShowWriteError() = 0;
  virtual void EnableUpdate(bool AValue) = 0;
  // The active workbook or a new one, its active worksheet or a new one,
  // given a name made unique in the workbook from APrefix.
  virtual void OpenWorksheet(const QString& APrefix) = 0;
  // An empty family keeps the sheet's default font.
  virtual void SetFont(const QString& AFamily, double ASize) = 0;
  virtual void SetCell(int ARow, int ACol, const QString& AText) = 0;
  // Text cells, one list per row, from (ARow, ACol) on.
  virtual void SetRangeValues(int ARow, int ACol, const QList<QStringList>& ARows) = 0;
  virtual void FormatRange(const TExcelRange& ARange, const TExcelFormat& AFormat) = 0;
  virtual void FormatSheet(const TExcelFormat& AFormat) = 0;
  virtual void SetBorders(const TExcelRange& ARange, TExcelBorder AInside,
                          TExcelBorder AOutside) = 0;
  virtual void MergeCells(const TExcelRange& ARange) = 0;
  virtual void AutoFitColumns() = 0;
  virtual void Select(int ARow, int ACol) = 0;
  virtual void FreezePanes(int ARows, int ACols) = 0;
  virtual void SetPageSetup(const TExcelPageSetup& ASetup) = 0;
  // Writes the workbook and opens it; false when it could not be written.
  virtual bool CloseExcel() = 0;
};

// What the export needs of the window beside the sheet.
class TMusicExportHost {
public:
  virtual ~TMusicExportHost() = default;
  // The check list; ABits in and out, bit i for option i. False on Cancel.
  virtual bool SelectColumns(const QString& ACaption, const QString& APrompt,
                             const QStringList& AOptions, int& ABits) = 0;
  // TPnMP3Explorer::BuildVarArray.
  virtual TVarArray BuildTable(const TMP3RowTypes& ARowTypes, const QString& AFileNameTitle,
                               TMP3List AList) = 0;
  virtual void ProcessMessages() = 0;
  [[nodiscard]] virtual QStringList FontFamilies() const = 0;
  // The application title, a blank and the version without build date.
  [[nodiscard]] virtual QString TitleText() const = 0;
};

// ActFileMP3ExcelExecute: the sender's list written to a new worksheet.
// False when nothing was written (no list, cancelled, no workbook).
bool ExportMusicList(TMusicExportSender ASender, TMusicExportHost& AHost, TMusicSheet& ASheet);
