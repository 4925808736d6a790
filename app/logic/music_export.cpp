/*
 * Exports one of the music lists to a worksheet. The sender settles the list, a check list gives
 * the columns as a bit mask, and the host builds a table from both that LayOut places and formats
 * on the sheet. The captions, the bits and TMP3RowType share one numbering, so option i, bit i and
 * column i must stay the same thing. The sheet is touched only after the user has confirmed, and
 * every early exit returns false.
 */
#include "app/logic/music_export.h"

#include "app/logic/main_texts.h"
#include "music/mp3_texts.h"

namespace {

// Rests on rtFileName having the highest number of the columns: a value after it would get neither
// caption nor bit.
constexpr int kColumnCount = rtFileName + 1;
const QString kFileNameTitle = QStringLiteral("Filename");

// Screen updating comes back on however the layout ends.
class TUpdateGuard {
public:
  explicit TUpdateGuard(TMusicSheet& ASheet) : FSheet(ASheet) { FSheet.EnableUpdate(false); }
  ~TUpdateGuard() { FSheet.EnableUpdate(true); }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
  TMusicSheet& FSheet;
};

void LayOut(TMusicSheet& ASheet, const TVarArray& ATable, const QString& ATitle)
{
  const int rows = ATable.Rows;
  const int cols = ATable.Cols;
  // Rows does not count the heading row, so the range holds rows + 1 lines: 20 tracks fill rows 3
  // to 23. Rows 1 and 2 are kept for the title.
  const TExcelRange table{3, 1, rows + 3, cols};
  ASheet.SetRangeValues(3, 1, ATable.Cells);
  ASheet.FormatRange(table, {.FontSize = 8, .NumberFormat = QStringLiteral("0.00000000")});
  ASheet.Select(4, 2);
  ASheet.FreezePanes(1, 1);
  ASheet.SetBorders(table, TExcelBorder::Thin, TExcelBorder::Medium);
  ASheet.FormatRange({3, 1, 3, cols}, {.Bold = true, .InteriorColorIndex = 19});
  ASheet.FormatRange({3, 1, rows + 3, 1}, {.Bold = true});
  ASheet.MergeCells({1, 1, 1, cols});
  ASheet.MergeCells({2, 1, 2, cols});
  ASheet.SetCell(1, 1, ATitle);
  ASheet.FormatRange({1, 1, 1, cols}, {.Bold = true});
  ASheet.AutoFitColumns();
  ASheet.FormatSheet({.WrapText = true});
  ASheet.SetPageSetup({.Landscape = true,
                       .FitToPagesWide = 1,
                       .FitToPagesTall = 999,
                       .LeftMargin = 43,
                       .RightMargin = 43,
                       .TopMargin = 43,
                       .BottomMargin = 43});
}

}  // namespace

std::optional<TMP3List> MusicExportList(TMusicExportSender ASender)
{
  switch (ASender) {
  case TMusicExportSender::ExportMenu:
    return std::nullopt;
  case TMusicExportSender::List:
    return mlList;
  case TMusicExportSender::PlayList:
    return mlPlay;
  case TMusicExportSender::All:
  case TMusicExportSender::ToolButton:
    break;
  }
  return mlAll;
}

QStringList MusicExportColumnCaptions()
{
  QStringList captions;
  for (int row = 0; row < kColumnCount; ++row)
    captions << (row == rtFileName ? kFileNameTitle : GetMP3ColumnCaption(TMP3RowType(row)));
  return captions;
}

TMP3RowTypes MusicExportColumns(int ABits)
{
  // The title is in the set from the start, so a mask of 0 still gives one column.
  TMP3RowTypes columns{rtTitle};
  for (int row = 0; row < kColumnCount; ++row)
    if ((ABits >> row) & 1)
      columns.Include(TMP3RowType(row));
  return columns;
}

QString MusicExportFont(const QStringList& AFamilies)
{
  for (const char* family : {"Tahoma", "Arial"})
    if (AFamilies.contains(QLatin1String(family)))
      return QLatin1String(family);
  return QString();
}

bool ExportMusicList(TMusicExportSender ASender, TMusicExportHost& AHost, TMusicSheet& ASheet)
{
  const std::optional<TMP3List> list = MusicExportList(ASender);
  if (!list)
    return false;
  // All options start checked: with ten columns 1 << 10 less 1 is 1023, bits 0 to 9.
  int bits = (1 << kColumnCount) - 1;
  if (!AHost.SelectColumns(QStringLiteral("Export MP3 Tags to MS-Excel"),
                           slngMP3TagExport,
                           MusicExportColumnCaptions(), bits))
    return false;
  AHost.ProcessMessages();
  const TMP3RowTypes columns = MusicExportColumns(bits);
  if (!ASheet.StartExcel()) {
    ASheet.ShowNoExcelError();
    return false;
  }
  ASheet.EnableUpdate(true);
  ASheet.OpenWorksheet(QString::fromUtf16(kMusicSheetPrefix));
  ASheet.SetFont(MusicExportFont(AHost.FontFamilies()), 10);
  const TVarArray table = AHost.BuildTable(columns, kFileNameTitle, *list);
  // A passing message: SetRangeValues in LayOut starts at the same cell and writes over it.
  ASheet.SetCell(3, 1, slngExcelMessage);
  {
    // The block ends the guard's life before CloseExcel, so updating is on again when the workbook
    // is written.
    const TUpdateGuard update(ASheet);
    LayOut(ASheet, table, AHost.TitleText());
  }
  if (!ASheet.CloseExcel()) {
    ASheet.ShowWriteError();
    return false;
  }
  return true;
}
