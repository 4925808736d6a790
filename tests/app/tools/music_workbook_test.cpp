// The music export written through the workbook facade and read back by a
// peer: the chosen columns with the title, tag texts that look like
// formulas kept as text, the title row and the placeholder overwritten.
#include "app/tools/music_workbook.h"

#include "core/message_sink.h"
#include "music/mp3_tag_list.h"
#include "core/files/shell_helpers.h"
#include "tests/app/tools/xlsx_reader.h"
#include "tests/core/files/fake_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Exports a two-song list to a real xlsx file and checks what another reader finds in it. The host
// stands in for the user interface: it answers the column question with a bit mask and builds the
// table from its own two tags. ExportMusicList asks the host, fills the workbook and leaves one
// file in the documents folder, which is emptied before each export so that the file can be found
// by counting. The last test skips the host and makes the write itself fail.
class TableHost : public TMusicExportHost {
public:
  // Bit n selects column n, so 1 << rtArtist asks for the artist alone. The title comes first
  // whatever the mask says, which makes that export two columns wide.
  explicit TableHost(int columns = 1 << rtArtist) : FColumns(columns) {}
  bool SelectColumns(const QString&, const QString&, const QStringList&, int& bits) override
  {
    bits = FColumns;
    return true;
  }
  // The list passed in is ignored, so the cells depend on these two tags alone. The first tag's
  // texts begin with "=" and "+", which a spreadsheet could take for formulas.
  TVarArray BuildTable(const TMP3RowTypes& rows, const QString& title, TMP3List) override
  {
    TMP3TagList list;
    TMP3Tag first;
    first.FileName = "/music/one.mp3";
    first.Title = "=HYPERLINK(\"http://x\")";
    first.Artist = "+Band";
    list.AddTag(first);
    TMP3Tag second;
    second.FileName = "/music/two.mp3";
    second.Title = "Zwei";
    second.Artist = "Ärzte";
    list.AddTag(second);
    int r = 0;
    int c = 0;
    return ::BuildVarArray(rows, title, r, c, list);
  }
  void ProcessMessages() override {}
  QStringList FontFamilies() const override { return {}; }
  QString TitleText() const override { return "Picrova 1.2"; }

private:
  int FColumns;
};

// The workbook the export wrote, read by a peer; empty (and the test
// skipped) without one.
QJsonObject ExportAndRead(TableHost& host)
{
  const QString documents = GetSpecialFolderPath(CSIDL_PERSONAL);
  // Deletes the whole folder, not just workbooks: a file left by an earlier test would break the
  // count of one below.
  QDir(documents).removeRecursively();
  // No desktop program opens the workbook here.
  const testopen::TFakeOpener opener("exit 4");
  TMusicWorkbook workbook;
  EXPECT_TRUE(ExportMusicList(TMusicExportSender::All, host, workbook));
  const QStringList files = QDir(documents).entryList({"*.xlsx"});
  EXPECT_EQ(files.size(), 1);
  // ASSERT_EQ cannot be used in a function that returns a value, so the expectation records the
  // failure and this return stops before files[0].
  if (files.size() != 1)
    return {};
  QString error;
  const QJsonObject book = xlsxpeer::ReadWorkbook(QDir(documents).filePath(files[0]), &error);
  QDir(documents).removeRecursively();
  // An empty book passes only when python3 is missing. With another error the failure is recorded
  // here, even though the caller then skips.
  EXPECT_TRUE(!book.isEmpty() || error == "python3 is not installed") << error.toStdString();
  return book;
}

TEST(MusicWorkbook, APeerReadsTheChosenColumnsWithFormulaLikeTagsAsText)
{
  const QString documents = GetSpecialFolderPath(CSIDL_PERSONAL);
  QDir(documents).removeRecursively();
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  TableHost host;
  const testopen::TFakeOpener opener("exit 4");
  TMusicWorkbook workbook;
  ASSERT_TRUE(ExportMusicList(TMusicExportSender::All, host, workbook));
  const QStringList files = QDir(documents).entryList({"*.xlsx"});
  ASSERT_EQ(files.size(), 1);

  QString error;
  const QJsonObject book = xlsxpeer::ReadWorkbook(QDir(documents).filePath(files[0]), &error);
  QDir(documents).removeRecursively();
  if (error == "python3 is not installed")
    GTEST_SKIP() << error.toStdString();
  ASSERT_FALSE(book.isEmpty()) << error.toStdString();
  const QJsonObject sheet = book["sheets"].toArray()[0].toObject();
  EXPECT_EQ(sheet["name"].toString(), "MP3 Music Explorer");
  EXPECT_EQ(sheet["formulas"].toInt(), 0);
  const QJsonObject cells = sheet["cells"].toObject();
  // A missing reference gives an empty object, so isEmpty() on the result tells whether the cell
  // is absent.
  const auto cell = [&](const char* ref) { return cells[ref].toObject(); };
  EXPECT_EQ(cell("A1")["v"].toString(), "Picrova 1.2");
  EXPECT_EQ(cell("A3")["v"].toString(), "Title");
  EXPECT_FALSE(cell("B3")["v"].toString().isEmpty());
  EXPECT_TRUE(cell("C3").isEmpty()) << "only the title and the artist";
  // The type is checked along with the text: "s" is a string cell, so the leading "=" was stored
  // as characters.
  EXPECT_EQ(cell("A4")["t"].toString(), "s");
  EXPECT_EQ(cell("A4")["v"].toString(), "=HYPERLINK(\"http://x\")");
  EXPECT_EQ(cell("B4")["v"].toString(), "+Band");
  EXPECT_EQ(cell("B5")["v"].toString(), "Ärzte");
  // Rows 1 and 2 are each merged across the table's width, here A to B.
  EXPECT_EQ(sheet["merges"].toArray(), QJsonArray({"A1:B1", "A2:B2"}));
}

class MusicWorkbookColumn : public ::testing::TestWithParam<int> {};

TEST_P(MusicWorkbookColumn, EachColumnAloneIsWrittenAndReadsBack)
{
  const int column = GetParam();
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  TableHost host(1 << column);
  const QJsonObject book = ExportAndRead(host);
  if (book.isEmpty())
    GTEST_SKIP() << "no peer to read the workbook";
  // No error; at most the note that no program here opens the workbook.
  for (const TMessageRequest& message : sink.Messages())
    EXPECT_NE(message.dlgType, mtError) << message.msg.toStdString();
  const QJsonObject sheet = book["sheets"].toArray()[0].toObject();
  const QJsonObject cells = sheet["cells"].toObject();
  const auto text = [&](const char* ref) { return cells[ref].toObject()["v"].toString(); };
  EXPECT_EQ(text("A1"), "Picrova 1.2");
  EXPECT_EQ(text("A3"), "Title");
  EXPECT_EQ(text("A4"), "=HYPERLINK(\"http://x\")");
  EXPECT_EQ(text("A5"), "Zwei");
  const QStringList captions = MusicExportColumnCaptions();
  if (column == rtTitle) {
    // One column: nothing to merge, and no second column.
    EXPECT_TRUE(cells["B3"].toObject().isEmpty());
    EXPECT_EQ(sheet["merges"].toArray(), QJsonArray());
  } else {
    // The caption list is indexed by the same number as the mask bit, so both must keep the same
    // order.
    EXPECT_EQ(text("B3"), captions[column]);
    EXPECT_TRUE(cells["C3"].toObject().isEmpty());
    EXPECT_EQ(sheet["merges"].toArray(), QJsonArray({"A1:B1", "A2:B2"}));
  }
  if (column == rtFileName) {
    EXPECT_EQ(text("B5"), "/music/two.mp3");
  }
}

// Range excludes its end, hence the + 1 that brings in rtFileName.
INSTANTIATE_TEST_SUITE_P(Columns, MusicWorkbookColumn, ::testing::Range(0, int(rtFileName) + 1),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them unique, so the spaces of the captions are taken
                           // out.
                           return MusicExportColumnCaptions()[info.param]
                               .remove(u' ')
                               .toStdString();
                         });

TEST(MusicWorkbook, AWorkbookThatCannotBeWrittenNamesTheFileAndTheReason)
{
  TMSExcel excel;
  ASSERT_TRUE(excel.StartExcel());
  const QString file = excel.FileName();
  TExcelWorkbook* book = excel.AddWorkBook();
  ASSERT_NE(book, nullptr);
  excel.ActiveWorksheet(book)->SetCell(1, 1, "x");
  // The reserved file's folder goes: the write cannot make its file.
  ASSERT_TRUE(QDir(QFileInfo(file).absolutePath()).removeRecursively());
  // The file is written on closing, so this is the call that fails; SetCell before it only changed
  // the sheet in memory.
  EXPECT_FALSE(excel.CloseExcel());
  EXPECT_EQ(excel.WriteErrorFile(), file);
  EXPECT_FALSE(excel.WriteError().isEmpty());
  const QString message = TMSExcel::WriteErrorText(excel.WriteErrorFile(), excel.WriteError());
  EXPECT_TRUE(message.contains(file));
  EXPECT_TRUE(message.contains(excel.WriteError()));
  EXPECT_FALSE(message.contains("MS-Excel"));
}

}  // namespace
