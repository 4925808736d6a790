// The music export written through the workbook facade and read back by a
// peer: the chosen columns with the title, tag texts that look like
// formulas kept as text, the title row and the placeholder overwritten.
#include "app/tools/music_workbook.h"

#include "core/message_sink.h"
#include "music/mp3_tag_list.h"
#include "core/shell_helpers.h"
#include "tests/app/tools/xlsx_reader.h"

#include <QDir>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

class TableHost : public TMusicExportHost {
public:
  bool SelectColumns(const QString&, const QString&, const QStringList&, int& bits) override
  {
    bits = 1 << rtArtist;
    return true;
  }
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
};

TEST(MusicWorkbook, APeerReadsTheChosenColumnsWithFormulaLikeTagsAsText)
{
  const QString documents = GetSpecialFolderPath(CSIDL_PERSONAL);
  QDir(documents).removeRecursively();
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  TableHost host;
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
  const auto cell = [&](const char* ref) { return cells[ref].toObject(); };
  EXPECT_EQ(cell("A1")["v"].toString(), "Picrova 1.2");
  EXPECT_EQ(cell("A3")["v"].toString(), "Title");
  EXPECT_FALSE(cell("B3")["v"].toString().isEmpty());
  EXPECT_TRUE(cell("C3").isEmpty()) << "only the title and the artist";
  EXPECT_EQ(cell("A4")["t"].toString(), "s");
  EXPECT_EQ(cell("A4")["v"].toString(), "=HYPERLINK(\"http://x\")");
  EXPECT_EQ(cell("B4")["v"].toString(), "+Band");
  EXPECT_EQ(cell("B5")["v"].toString(), "Ärzte");
  EXPECT_EQ(sheet["merges"].toArray(), QJsonArray({"A1:B1", "A2:B2"}));
}

}  // namespace
