/*
 * Checks the export of a music list to a spreadsheet by running ExportMusicList against two fakes.
 * The export host answers the column dialog and builds a small fixed table, while the sheet turns
 * each call into a line of text. The sender decides which list is written, the dialog's bits
 * decide the columns, and after that the workbook is started, filled, laid out and closed. Each of
 * the points where this can stop, the parent menu item, a cancelled dialog, a failed start and a
 * failed close, has a test for what was called until then.
 */
#include "app/logic/music_export.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Every call as one line, in order.
class RecordingSheet : public TMusicSheet {
public:
  // Gives "row,col-row,col", so rows 3 to 5 of columns 1 and 2 read "3,1-5,2".
  static QString Range(const TExcelRange& r)
  {
    return QString("%1,%2-%3,%4").arg(r.Row1).arg(r.Col1).arg(r.Row2).arg(r.Col2);
  }
  // Properties that are not set leave no trace, so "bold=1" on its own also proves that size,
  // number format, colour and wrapping were left alone. The fixed order of the checks keeps the
  // text comparable.
  static QString Format(const TExcelFormat& f)
  {
    QStringList parts;
    if (f.Bold)
      parts << QString("bold=%1").arg(*f.Bold);
    if (f.FontSize)
      parts << QString("size=%1").arg(*f.FontSize);
    if (f.NumberFormat)
      parts << "numfmt=" + *f.NumberFormat;
    if (f.InteriorColorIndex)
      parts << QString("color=%1").arg(*f.InteriorColorIndex);
    if (f.WrapText)
      parts << QString("wrap=%1").arg(*f.WrapText);
    return parts.join(' ');
  }

  bool StartExcel() override
  {
    calls << "start";
    return startWorks;
  }
  void ShowNoExcelError() override { calls << "no excel"; }
  void ShowWriteError() override { calls << "write error"; }
  void EnableUpdate(bool v) override { calls << QString("update %1").arg(v); }
  void OpenWorksheet(const QString& prefix) override { calls << "sheet " + prefix; }
  void SetFont(const QString& family, double size) override
  {
    calls << QString("font '%1' %2").arg(family).arg(size);
  }
  void SetCell(int row, int col, const QString& text) override
  {
    calls << QString("cell %1,%2 %3").arg(row).arg(col).arg(text);
  }
  // The log gets just the position and the number of lines; the texts themselves are kept in
  // values for a separate check.
  void SetRangeValues(int row, int col, const QList<QStringList>& rows) override
  {
    calls << QString("values %1,%2 x%3").arg(row).arg(col).arg(rows.size());
    values = rows;
  }
  void FormatRange(const TExcelRange& r, const TExcelFormat& f) override
  {
    calls << "format " + Range(r) + " " + Format(f);
  }
  void FormatSheet(const TExcelFormat& f) override { calls << "format sheet " + Format(f); }
  void SetBorders(const TExcelRange& r, TExcelBorder inside, TExcelBorder outside) override
  {
    calls << QString("borders %1 %2 %3").arg(Range(r)).arg(int(inside)).arg(int(outside));
  }
  void MergeCells(const TExcelRange& r) override { calls << "merge " + Range(r); }
  void AutoFitColumns() override { calls << "fit"; }
  void Select(int row, int col) override { calls << QString("select %1,%2").arg(row).arg(col); }
  void FreezePanes(int rows, int cols) override
  {
    calls << QString("freeze %1,%2").arg(rows).arg(cols);
  }
  void SetPageSetup(const TExcelPageSetup& p) override
  {
    // For example, "page 1 1x999 43 43 43 43" means landscape, one page wide, up to 999 pages
    // tall, then the left, right, top and bottom margins.
    calls << QString("page %1 %2x%3 %4 %5 %6 %7")
                 .arg(p.Landscape)
                 .arg(p.FitToPagesWide)
                 .arg(p.FitToPagesTall)
                 .arg(p.LeftMargin)
                 .arg(p.RightMargin)
                 .arg(p.TopMargin)
                 .arg(p.BottomMargin);
  }
  bool CloseExcel() override
  {
    calls << "close";
    return closeWorks;
  }

  // Setting one of these to false plays a program that cannot be started or a workbook that cannot
  // be written; the export must show a different error for each.
  bool startWorks = true, closeWorks = true;
  QStringList calls;
  QList<QStringList> values;
};

// Keeps what the export passed in, so the tests can check the dialog's offer and the chosen
// columns apart from the sheet.
class FakeExportHost : public TMusicExportHost {
public:
  bool SelectColumns(const QString& caption, const QString& prompt, const QStringList& options,
                     int& bits) override
  {
    dialogCaption = caption;
    dialogPrompt = prompt;
    dialogOptions = options;
    // The incoming bits are saved before the answer overwrites them, as they are the boxes the
    // dialog would show checked at first.
    offeredBits = bits;
    if (answer)
      bits = *answer;
    return answer.has_value();
  }
  TVarArray BuildTable(const TMP3RowTypes& rows, const QString& title, TMP3List list) override
  {
    columns = rows;
    fileNameTitle = title;
    builtList = list;
    TVarArray table;
    // Rows is 2 although Cells has three lines, because the heading line is not counted. Written
    // from row 3, the table therefore fills rows 3 to 5.
    table.Rows = 2;
    table.Cols = 2;
    table.Cells = {{"Title", "Artist"}, {"=1+1", "A"}, {"B", "C"}};
    return table;
  }
  void ProcessMessages() override {}
  QStringList FontFamilies() const override { return families; }
  QString TitleText() const override { return "Picrova 1.0"; }

  // Bit n stands for option n, so (1 << 10) - 1 = 1023 checks all ten. An empty answer is a
  // cancelled dialog.
  std::optional<int> answer = (1 << 10) - 1;
  QString dialogCaption, dialogPrompt, fileNameTitle;
  QStringList dialogOptions, families{"Arial", "DejaVu Sans"};
  int offeredBits = 0;
  TMP3RowTypes columns;
  // Stays empty until BuildTable runs, so an export that built nothing differs from one that built
  // the first list.
  std::optional<TMP3List> builtList;
};

struct SenderRow {
  const char* name;
  TMusicExportSender sender;
  // No list means that this sender must export nothing.
  std::optional<TMP3List> list;
};

class ExportSenderTest : public ::testing::TestWithParam<SenderRow> {};

TEST_P(ExportSenderTest, WritesTheSendersList)
{
  FakeExportHost host;
  RecordingSheet sheet;
  const bool written = ExportMusicList(GetParam().sender, host, sheet);
  EXPECT_EQ(written, GetParam().list.has_value());
  // Comparing the optionals covers both cases: the right list was built, or none was.
  EXPECT_EQ(host.builtList, GetParam().list);
  if (!GetParam().list) {
    EXPECT_TRUE(host.dialogOptions.isEmpty()) << "the parent item asks nothing";
    EXPECT_TRUE(sheet.calls.isEmpty());
  }
}

const SenderRow kSenderRows[] = {
    {"ParentMenuItem", TMusicExportSender::ExportMenu, std::nullopt},
    {"AllTitles", TMusicExportSender::All, mlAll},
    {"ToolButton", TMusicExportSender::ToolButton, mlAll},
    {"FilteredList", TMusicExportSender::List, mlList},
    {"PlayList", TMusicExportSender::PlayList, mlPlay},
};

INSTANTIATE_TEST_SUITE_P(Rows, ExportSenderTest, ::testing::ValuesIn(kSenderRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ColumnRow {
  const char* name;
  int bits;
  std::vector<TMP3RowType> columns;
};

class ExportColumnTest : public ::testing::TestWithParam<ColumnRow> {};

TEST_P(ExportColumnTest, TitleAlwaysAndTheCheckedOnes)
{
  FakeExportHost host;
  RecordingSheet sheet;
  host.answer = GetParam().bits;
  ASSERT_TRUE(ExportMusicList(TMusicExportSender::All, host, sheet));
  // The count and the membership checks together pin the exact set: an additional column would
  // break the count, a wrong one the loop.
  EXPECT_EQ(host.columns.Count(), int(GetParam().columns.size()));
  for (TMP3RowType row : GetParam().columns)
    EXPECT_TRUE(host.columns.Contains(row)) << row;
}

// Each bit is the position of a column's enumerator. The title is exported whatever its bit says,
// so 0 still gives one column, and the year and file name bits give three.
const ColumnRow kColumnRows[] = {
    {"OnlyArtist", 1 << rtArtist, {rtTitle, rtArtist}},
    {"NoneChecked", 0, {rtTitle}},
    {"TitleUnchecked", (1 << rtYear) | (1 << rtFileName), {rtTitle, rtYear, rtFileName}},
    {"All", (1 << 10) - 1,
     {rtTitle, rtArtist, rtAlbum, rtGenre, rtDuration, rtTrack, rtYear, rtBitRate, rtSampleRate,
      rtFileName}},
};

INSTANTIATE_TEST_SUITE_P(Rows, ExportColumnTest, ::testing::ValuesIn(kColumnRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MusicExport, TheCheckListOffersTenColumnsAllCheckedWithFilenameLast)
{
  FakeExportHost host;
  RecordingSheet sheet;
  ASSERT_TRUE(ExportMusicList(TMusicExportSender::All, host, sheet));
  ASSERT_EQ(host.dialogOptions.size(), 10);
  EXPECT_EQ(host.dialogOptions.last(), "Filename");
  EXPECT_FALSE(host.dialogOptions.first().isEmpty());
  EXPECT_EQ(host.offeredBits, (1 << 10) - 1);
  EXPECT_EQ(host.dialogPrompt, "Select columns to export:");
  EXPECT_EQ(host.fileNameTitle, "Filename");
}

// The dialog comes before the workbook is started, so cancelling leaves no call at all on the
// sheet.
TEST(MusicExport, CancelledCheckListStartsNoWorkbook)
{
  FakeExportHost host;
  RecordingSheet sheet;
  host.answer.reset();
  EXPECT_FALSE(ExportMusicList(TMusicExportSender::All, host, sheet));
  EXPECT_TRUE(sheet.calls.isEmpty());
}

// After a failed start the sheet must not be touched again, not even to close it.
TEST(MusicExport, NoWorkbookGivesTheErrorAndNothingElse)
{
  FakeExportHost host;
  RecordingSheet sheet;
  sheet.startWorks = false;
  EXPECT_FALSE(ExportMusicList(TMusicExportSender::All, host, sheet));
  EXPECT_EQ(sheet.calls, QStringList({"start", "no excel"}));
}

// Everything up to the close succeeds here, so the error is the last call and the export still
// reports false.
TEST(MusicExport, AWorkbookThatCannotBeWrittenGivesTheError)
{
  FakeExportHost host;
  RecordingSheet sheet;
  sheet.closeWorks = false;
  EXPECT_FALSE(ExportMusicList(TMusicExportSender::All, host, sheet));
  // Not the missing program's message: the write's own.
  EXPECT_EQ(sheet.calls.last(), "write error");
  EXPECT_FALSE(sheet.calls.contains("no excel"));
}

TEST(MusicExport, TheSheetIsLaidOutCallByCall)
{
  FakeExportHost host;
  RecordingSheet sheet;
  ASSERT_TRUE(ExportMusicList(TMusicExportSender::PlayList, host, sheet));
  // The list is compared whole, so the order counts. Updates are switched off once the waiting
  // text is in cell 3,1 and on again just before the close. The table starts in that same cell and
  // so replaces the text. Its three lines and two columns give 3,1-5,2 for the body, 3,1-3,2 for
  // the heading and 3,1-5,1 for the first column, while rows 1 and 2 are merged across the table's
  // width.
  EXPECT_EQ(sheet.calls, QStringList({
                             "start",
                             "update 1",
                             "sheet MP3 Music Explorer",
                             "font 'Arial' 10",
                             "cell 3,1 <Filling in data, please wait...>",
                             "update 0",
                             "values 3,1 x3",
                             "format 3,1-5,2 size=8 numfmt=0.00000000",
                             "select 4,2",
                             "freeze 1,1",
                             "borders 3,1-5,2 1 2",
                             "format 3,1-3,2 bold=1 color=19",
                             "format 3,1-5,1 bold=1",
                             "merge 1,1-1,2",
                             "merge 2,1-2,2",
                             "cell 1,1 Picrova 1.0",
                             "format 1,1-1,2 bold=1",
                             "fit",
                             "format sheet wrap=1",
                             "page 1 1x999 43 43 43 43",
                             "update 1",
                             "close",
                         }));
  // The table as built, an "=" title among the texts.
  EXPECT_EQ(sheet.values.value(1).value(0), "=1+1");
}

struct FontRow {
  const char* name;
  QStringList families;
  QString font;
};

class ExportFontTest : public ::testing::TestWithParam<FontRow> {};

// The choice goes by preference and not by the order of the installed families: the first row
// lists Arial before Tahoma and still gets Tahoma. An empty name means that no preferred font was
// found.
TEST_P(ExportFontTest, PicksTahomaThenArialThenTheDefault)
{
  EXPECT_EQ(MusicExportFont(GetParam().families), GetParam().font);
}

const FontRow kFontRows[] = {
    {"Both", {"Arial", "Tahoma"}, "Tahoma"},
    {"ArialOnly", {"DejaVu Sans", "Arial"}, "Arial"},
    {"Neither", {"DejaVu Sans"}, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, ExportFontTest, ::testing::ValuesIn(kFontRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
