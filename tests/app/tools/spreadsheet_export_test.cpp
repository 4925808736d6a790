// The workbook facade: reserving the workbook file, sheets and their names,
// the music export's sheet read back by a peer (texts as written and never
// formulas, numbers, looks, merged rows, panes and page), the widths of the
// fitted columns, and the failures the export reports.
#include "app/tools/spreadsheet_export.h"

#include "core/message_sink.h"
#include "core/files/shell_helpers.h"
#include "tests/app/tools/music_sheet_fixture.h"
#include "tests/app/tools/xlsx_reader.h"
#include "tests/core/files/fake_opener.h"
#include "tests/support/fresh_process.h"
#include "tests/support/loaded_libraries.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString Documents()
{
  return GetSpecialFolderPath(CSIDL_PERSONAL);
}

// A documents folder of its own for each test, and a desktop opener that
// fails.
class SpreadsheetExport : public ::testing::Test {
 protected:
  // The whole documents folder is deleted before and after each test, so these tests must run only
  // where CSIDL_PERSONAL leads to a folder of the test environment.
  void SetUp() override { QDir(Documents()).removeRecursively(); }
  void TearDown() override { QDir(Documents()).removeRecursively(); }
  TRecordingMessageSink FSink;
  TScopedMessageSink FScoped{&FSink};
  // Held by pointer so that a test can end this opener and put one with another behaviour in its
  // place.
  std::unique_ptr<testopen::TFakeOpener> FOpener = std::make_unique<testopen::TFakeOpener>("exit 4");
};

TEST_F(SpreadsheetExport, StartReservesANewFileNamedAfterTheSheetInTheDocumentsFolder)
{
  // The plain name is taken by this file, so the first start gets (2). That name exists on disk
  // from the start on, which is why the second start moves on to (3).
  testenv::WriteFile(Documents() + "/MP3 Music Explorer.xlsx", "the user's own");
  TMSExcel first;
  ASSERT_TRUE(first.StartExcel());
  EXPECT_EQ(first.FileName(), Documents() + "/MP3 Music Explorer (2).xlsx");
  EXPECT_TRUE(QFileInfo::exists(first.FileName()));
  TMSExcel second;
  ASSERT_TRUE(second.StartExcel(true));
  EXPECT_EQ(second.FileName(), Documents() + "/MP3 Music Explorer (3).xlsx");
  EXPECT_EQ(testenv::ReadFile(Documents() + "/MP3 Music Explorer.xlsx"), "the user's own");
  // Given up without a workbook, the reserved file goes.
  EXPECT_TRUE(second.CloseExcel());
  EXPECT_FALSE(QFileInfo::exists(Documents() + "/MP3 Music Explorer (3).xlsx"));
  EXPECT_TRUE(FSink.Messages().empty());
}

TEST_F(SpreadsheetExport, SheetsAreFoundByIndexAndNameAndNamedUniquely)
{
  TMSExcel excel;
  // Without a started export there is no workbook, and without a workbook no sheet: both calls
  // answer with null and do not throw.
  EXPECT_EQ(excel.AddWorkBook(), nullptr);
  EXPECT_EQ(excel.AddWorkSheet(nullptr), nullptr);
  ASSERT_TRUE(excel.StartExcel());
  TExcelWorkbook* book = excel.AddWorkBook();
  ASSERT_NE(book, nullptr);
  // One export holds one workbook. A second one, one from a template and an opened document are
  // all refused with null, and the first stays active.
  EXPECT_EQ(excel.AddWorkBook(), nullptr);
  EXPECT_EQ(excel.AddWorkBook("template.xltx"), nullptr);
  EXPECT_EQ(excel.OpenDocument("any.xlsx"), nullptr);
  EXPECT_EQ(excel.ActiveWorkbook(), book);
  EXPECT_EQ(book->SheetNames(), QStringList({"Sheet1"}));

  // Sheets are counted from 1, so with a single sheet both 0 and 2 are out of range.
  EXPECT_EQ(excel.GetWorksheet(book, 0), nullptr);
  EXPECT_EQ(excel.GetWorksheet(book, 2), nullptr);
  EXPECT_EQ(excel.GetWorksheet(book, 1), excel.ActiveWorksheet(book));
  excel.GetWorksheet(book, 1)->SetName("Music");
  // Only works out a free name: no sheet is added or renamed, as the list of names further down
  // shows.
  EXPECT_EQ(excel.CreateUniqueSheetName(book, "Music", true), "Music (2)");
  // Names are compared without regard to case, so "MUSIC" finds "Music". The last argument decides
  // whether a missing sheet is added or null comes back.
  EXPECT_EQ(excel.GetWorksheet(book, "MUSIC", false), excel.GetWorksheet(book, 1));
  EXPECT_EQ(excel.GetWorksheet(book, "Other", false), nullptr);
  TExcelWorksheet* other = excel.GetWorksheet(book, "Other", true);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(book->SheetNames(), QStringList({"Music", "Other"}));
  EXPECT_EQ(excel.ActiveWorksheet(book), other);
  // The default name follows the number of sheets, not the names in use: the third sheet is Sheet3
  // although no Sheet2 was ever there.
  EXPECT_EQ(excel.AddWorkSheet(book)->Name(), "Sheet3");
}

TEST_F(SpreadsheetExport, NamesTheWorkbookRefusesRaiseAnError)
{
  TExcelWorkbook book;
  TExcelWorksheet* first = book.AddSheet();
  TExcelWorksheet* second = book.AddSheet();
  first->SetName("Music");
  // In turn: an empty name, one character more than the 31 allowed, four forbidden characters or
  // quotes, and the other sheet's name in different case.
  for (const QString& bad : {QString(), QString(32, u'x'), QString("a/b"), QString("a[1]"),
                            QString("why?"), QString("'quoted'"), QString("MUSIC")})
    EXPECT_THROW(second->SetName(bad), EExcelError) << bad.toStdString();
  EXPECT_NO_THROW(second->SetName(QString(31, u'x')));
  // A sheet may change the case of its own name, so the search for duplicates has to leave out the
  // sheet being named.
  EXPECT_NO_THROW(first->SetName("music"));
  // Rows start at 1, so row 0 is refused, as is a colour index beyond the palette.
  EXPECT_THROW(first->SetCell(0, 1, "x"), EExcelError);
  EXPECT_THROW(first->FormatRange({1, 1, 1, 1}, {.InteriorColorIndex = 57}), EExcelError);
  first->MergeCells({1, 1, 1, 3});
  // A range is first row, first column, last row, last column. The first merge covers A1 to C1 and
  // this one C1 to D2, so they share C1.
  EXPECT_THROW(first->MergeCells({1, 3, 2, 4}), EExcelError);
}

TEST_F(SpreadsheetExport, APeerReadsTheMusicSheetBackWithTextsAsWritten)
{
  TMSExcel excel;
  ASSERT_TRUE(excel.StartExcel());
  const QString file = excel.FileName();
  musicsheet::Fill(excel, musicsheet::Table());
  ASSERT_TRUE(excel.CloseExcel());
  // No desktop program opens it: the message says where it stays.
  ASSERT_EQ(FSink.Messages().size(), 1u);
  EXPECT_TRUE(FSink.Messages()[0].msg.contains(file));

  QString error;
  const QJsonObject book = xlsxpeer::ReadWorkbook(file, &error);
  // Asked before the check for an empty book, so that a machine without Python skips the test and
  // does not fail it.
  if (error == "python3 is not installed")
    GTEST_SKIP() << error.toStdString();
  ASSERT_FALSE(book.isEmpty()) << error.toStdString();
  const QJsonArray sheets = book["sheets"].toArray();
  ASSERT_EQ(sheets.size(), 1);
  const QJsonObject sheet = sheets[0].toObject();
  EXPECT_EQ(sheet["name"].toString(), "MP3 Music Explorer");
  EXPECT_EQ(sheet["formulas"].toInt(), 0);
  const QJsonObject cells = sheet["cells"].toObject();
  // A cell the reader did not report becomes an empty object, whose texts are empty and whose
  // flags are false. Checks for a missing look therefore rest on the value checks of the same
  // cell.
  const auto cell = [&](const char* ref) { return cells[ref].toObject(); };

  EXPECT_EQ(cell("A1")["v"].toString(), "Orvane Picrova V5.72");
  EXPECT_TRUE(cell("A1")["bold"].toBool());
  EXPECT_EQ(cell("A3")["v"].toString(), "Title");
  // In the file format "s" marks a shared string and "n" a number. The type is checked beside the
  // value because a formula or a converted number could show similar text.
  EXPECT_EQ(cell("A4")["t"].toString(), "s");
  EXPECT_EQ(cell("A4")["v"].toString(), "=SUM(A1:A9)");
  EXPECT_EQ(cell("B4")["v"].toString(), "The \"Quotes\" & <Tags>");
  EXPECT_EQ(cell("D4")["v"].toString(), "/music/a b/01 - =cmd.mp3");
  EXPECT_EQ(cell("B5")["v"].toString(), "Ärzte");
  EXPECT_EQ(cell("A6")["v"].toString(), "@import");
  EXPECT_EQ(cell("B6")["t"].toString(), "s");
  EXPECT_EQ(cell("B6")["v"].toString(), "-1+2");
  EXPECT_EQ(cell("C4")["t"].toString(), "n");
  EXPECT_DOUBLE_EQ(cell("C4")["v"].toString().toDouble(), 245.5);

  // The header row: bold on the palette's light yellow; the table's outer
  // border medium and its inside thin; the first column bold.
  EXPECT_TRUE(cell("B3")["bold"].toBool());
  EXPECT_EQ(cell("B3")["fill"].toString(), "FFFFFFCC");
  // A3 is the table's top left corner and has its medium lines in the first and third places; D6,
  // the bottom right one, has them in the second and fourth. B5 touches no edge.
  EXPECT_EQ(cell("A3")["border"].toArray(), QJsonArray({"medium", "thin", "medium", "thin"}));
  EXPECT_EQ(cell("D6")["border"].toArray(), QJsonArray({"thin", "medium", "thin", "medium"}));
  EXPECT_EQ(cell("B5")["border"].toArray(), QJsonArray({"thin", "thin", "thin", "thin"}));
  EXPECT_TRUE(cell("A5")["bold"].toBool());
  EXPECT_FALSE(cell("B5")["bold"].toBool());
  EXPECT_EQ(cell("B5")["fill"].toString(), "");
  EXPECT_DOUBLE_EQ(cell("C5")["size"].toDouble(), 8);
  EXPECT_DOUBLE_EQ(cell("A1")["size"].toDouble(), 10);
  EXPECT_EQ(cell("C5")["numfmt"].toString(), "0.00000000");
  EXPECT_TRUE(cell("C5")["wrap"].toBool());
  EXPECT_EQ(cell("C5")["font"].toString(), QGuiApplication::font().family());

  EXPECT_EQ(sheet["merges"].toArray(), QJsonArray({"A1:D1", "A2:D2"}));
  const QJsonObject pane = sheet["pane"].toObject();
  EXPECT_EQ(pane["xSplit"].toString(), "1");
  EXPECT_EQ(pane["ySplit"].toString(), "1");
  EXPECT_EQ(pane["state"].toString(), "frozen");
  EXPECT_TRUE(sheet["selection"].toArray().contains("B4"));
  const QJsonObject page = sheet["page"].toObject();
  EXPECT_EQ(page["orientation"].toString(), "landscape");
  EXPECT_EQ(page["fitToHeight"].toString(), "999");
  EXPECT_TRUE(sheet["fitToPage"].toBool());
  // Margins are stored in inches: 43 points at 72 to the inch are about 0.597.
  EXPECT_NEAR(sheet["margins"].toObject()["left"].toString().toDouble(), 43.0 / 72, 1e-3);
  EXPECT_NEAR(sheet["margins"].toObject()["bottom"].toString().toDouble(), 43.0 / 72, 1e-3);

  // Fitted widths: the file name column is the widest, and the merged
  // title does not widen the first.
  std::map<int, double> widths;
  // One entry may cover a run of columns from min to max, so it is spread out to one width for
  // each column before they are compared.
  for (const QJsonValue col : sheet["cols"].toArray())
    for (int c = col["min"].toInt(); c <= col["max"].toInt(); ++c)
      widths[c] = col["width"].toDouble();
  ASSERT_EQ(widths.size(), 4u);
  EXPECT_GT(widths[4], widths[3]);
  EXPECT_GT(widths[2], widths[3]);
  EXPECT_LT(widths[1], widths[4]);
}

struct TOpenRow {
  const char* name;
  QByteArray end;  // the opener's last commands
  bool holds;      // it holds on first, as a program run in the foreground
  QStringList texts;  // "<file>" stands for the workbook
  // It holds on until a queued call lets it go, which runs only while the
  // export waits for its end: the export must wait to tell its failure.
  bool letGoFromTheWait = false;
};
PICROVA_PRINT_ROW_BY_NAME(TOpenRow)

class SpreadsheetExportOpen : public SpreadsheetExport,
                              public ::testing::WithParamInterface<TOpenRow> {};

// The path is known only once the export has started, so the marker is resolved when the messages
// are compared.
const QString kNoProgramOpens =
    "The workbook has been saved as\r\"<file>\",\rbut no program could open it.";

TEST_P(SpreadsheetExportOpen, TheWrittenWorkbookIsOpenedElseNamed)
{
  const TOpenRow& row = GetParam();
  // Assigning directly would build the new opener while the old one still exists, and the old
  // one's cleanup would then run last.
  FOpener.reset();
  FOpener = std::make_unique<testopen::TFakeOpener>(row.end, row.holds);
  bool served = false;
  if (row.letGoFromTheWait)
    FOpener->LetGoFromTheWait(served);
  TMSExcel excel;
  ASSERT_TRUE(excel.StartExcel());
  const QString file = excel.FileName();
  musicsheet::Fill(excel, musicsheet::Table());
  ASSERT_TRUE(excel.CloseExcel());
  EXPECT_EQ(FOpener->Calls(), QList<QStringList>{{file}});
  testopen::ExpectMessages(FSink, row.texts, file);
  if (!FSink.Messages().empty()) {
    EXPECT_EQ(FSink.Messages().back().dlgType, mtInformation);
  }
  // The flag is handed to the opener's queued call, so it shows that events were served during the
  // export's wait, and that nothing set it in the other rows.
  EXPECT_EQ(served, row.letGoFromTheWait);
  // The workbook stays whatever the opener did.
  EXPECT_GT(QFileInfo(file).size(), 0);
}

// Two rows hold on and then end with 4. Without the queued release the export stops waiting at its
// bound and says nothing, since no failure is known yet; with it the end arrives in time and is
// reported.
INSTANTIATE_TEST_SUITE_P(
    Ends, SpreadsheetExportOpen,
    ::testing::ValuesIn(std::vector<TOpenRow>{
        {"OpenerFails", "exit 4", false, {kNoProgramOpens}},
        {"OpenerOpens", "exit 0", false, {}},
        {"OpenerStillRunsAtTheBound", "exit 4", true, {}},
        {"OpenerMissesTheFile", "exit 2", false, {"File \"<file>\" not found.", kNoProgramOpens}},
        {"OpenerFailsAfterHoldingOnIsWaitedFor", "exit 4", true, {kNoProgramOpens}, true},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpreadsheetExport, FittedColumnsFollowTheirLongestLine)
{
  TExcelWorkbook book;
  TExcelWorksheet* sheet = book.AddSheet();
  sheet->SetFont(QGuiApplication::font().family(), 10);
  sheet->SetCell(1, 1, "short");
  sheet->SetCell(2, 1, "a much longer text in the first column");
  sheet->SetCell(1, 2, "two\nlines of which this is the longer");
  sheet->SetCell(1, 3, "x");
  sheet->SetCell(1, 4, 12345.678);
  // The width must follow the text as shown: with eight decimals it has 14 characters, while the
  // bare 12345.678 has 9 and would fall short of the limit checked below.
  sheet->FormatRange({1, 4, 1, 4}, {.NumberFormat = QString("0.00000000")});
  sheet->SetCell(1, 5, QString(300, u'w'));
  sheet->SetCell(2, 6, "merged wide title that fills many columns");
  sheet->MergeCells({2, 6, 2, 8});
  sheet->AutoFitColumns();
  // A column without a fitted width reads as -1, which fails the checks for a least width.
  const auto width = [&](int c) { return sheet->ColumnWidth(c).value_or(-1); };
  EXPECT_GT(width(1), width(2) * 0.9);
  EXPECT_GT(width(2), 20);
  EXPECT_LT(width(3), 5);
  EXPECT_GT(width(4), 10);  // "12345.67800000"
  // 300 wide letters would need more than a column can have, so the width stops at 255.
  EXPECT_DOUBLE_EQ(width(5), 255);
  // The only text in column 6 belongs to a merged range, which takes no part in the fitting, so no
  // width is set at all.
  EXPECT_EQ(sheet->ColumnWidth(6), std::nullopt);
}

TEST_F(SpreadsheetExport, AnOverlongTextIsCutToTheCellsLimit)
{
  TMSExcel excel;
  ASSERT_TRUE(excel.StartExcel());
  const QString file = excel.FileName();
  TExcelWorksheet* sheet = excel.ActiveWorksheet(excel.AddWorkBook());
  // 40,000 characters outside the basic plane: two code units each.
  QString text;
  // Built from code points, so each step adds a surrogate pair and the text ends up with 80,000
  // code units.
  for (int i = 0; i < 40000; ++i)
    text += QString::fromUcs4(U"\U0001F3B5", 1);
  sheet->SetCell(1, 1, text);
  ASSERT_TRUE(excel.CloseExcel());
  QString error;
  const QJsonObject book = xlsxpeer::ReadWorkbook(file, &error);
  if (error == "python3 is not installed")
    GTEST_SKIP() << error.toStdString();
  ASSERT_FALSE(book.isEmpty()) << error.toStdString();
  const QString read =
      book["sheets"].toArray()[0].toObject()["cells"].toObject()["A1"].toObject()["v"].toString();
  // The limit counts whole characters. A cut at 32,767 code units would leave only 16,383 of them
  // and split a pair.
  EXPECT_EQ(read.toUcs4().size(), 32767);
}

TEST_F(SpreadsheetExport, AWorkbookThatCannotBeWrittenIsAFailureAtClose)
{
  TMSExcel excel;
  ASSERT_TRUE(excel.StartExcel());
  const QString file = excel.FileName();
  excel.AddWorkBook();
  // The reserved name taken by a folder: the write fails only at the end.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file));
  // The failure is told by the return value alone; no message is shown, and the folder in the way
  // is left as it is.
  EXPECT_FALSE(excel.CloseExcel());
  EXPECT_TRUE(FSink.Messages().empty());
  EXPECT_TRUE(QFileInfo(file).isDir());
  // The failed close is not repeated: a second call has nothing left to write and succeeds.
  EXPECT_TRUE(excel.CloseExcel());
}

// In a process of its own, which has written no workbook before.
class SpreadsheetLoading : public SpreadsheetExport {};

TEST_F(SpreadsheetLoading, TheWriterIsOpenedByTheFirstWorkbookNotByTheStart)
{
  // A library stays loaded once an earlier test has used it, so the check needs a new process. The
  // run that started that process ends here, and the body below runs in the new one.
  if (testenv::RanInFreshProcess())
    return;
  EXPECT_FALSE(LibraryIsLoaded("libxlsxwriter.so"));
  TExcelWorkbook book;
  book.AddSheet()->SetCell(1, 1, QStringLiteral("written"));
  const QString file = Documents() + "/loaded.xlsx";
  // SetUp has removed the folder and no StartExcel runs here to prepare it, so it is made before
  // SaveAs.
  ASSERT_TRUE(QDir().mkpath(Documents()));
  book.SaveAs(file);
  EXPECT_TRUE(LibraryIsLoaded("libxlsxwriter.so"));
  EXPECT_GT(QFileInfo(file).size(), 0);
}

TEST_F(SpreadsheetExport, NoDocumentsFolderMeansNoStart)
{
  // A file where the documents folder should be.
  QDir().mkpath(QFileInfo(Documents()).path());
  // With a plain file under the folder's name, the folder can neither be used nor created, so no
  // workbook name can be reserved.
  testenv::WriteFile(Documents(), "not a folder");
  TMSExcel excel;
  EXPECT_FALSE(excel.StartExcel());
  EXPECT_FALSE(excel.Connected());
  // Removed by hand because TearDown clears a directory and would leave this plain file, which
  // would block the folder for the tests that follow.
  QFile::remove(Documents());
}

TEST_F(SpreadsheetExport, TheNoExcelErrorGoesThroughTheMessageSink)
{
  TMSExcel::ShowNoExcelError();
  ASSERT_EQ(FSink.Messages().size(), 1u);
  const TMessageRequest& shown = FSink.Messages()[0];
  EXPECT_EQ(shown.dlgType, mtError);
  EXPECT_EQ(shown.buttons, TMsgDlgButtons(mbOK));
  // Only the start and the end of the text are compared, so the wording between them may change
  // without failing the test.
  EXPECT_TRUE(shown.msg.startsWith("MS-Excel 2000 or higher has not been found on this machine "
                                   "or\rcommunication with MS-Excel could not be established."));
  EXPECT_TRUE(shown.msg.endsWith("Cannot export any data to MS-Excel."));
}

}  // namespace
