// Pictures to look at: with PICROVA_SHOT_DIR set, the music export's sheet
// as a spreadsheet program shows it (rendered by LibreOffice to PDF, then
// to PNG), and the messages the export and the mail show, each grabbed from
// the real message dialog. Run on a real display (xvfb-run with
// QT_QPA_PLATFORM=xcb).
#include "app/tools/mail_send.h"
#include "app/tools/spreadsheet_export.h"
#include "core/controls/message_dlg.h"
#include "tests/app/tools/music_sheet_fixture.h"
#include "tests/core/files/fake_opener.h"
#include "tests/platform/fake_tools.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString ShotDir()
{
  return qEnvironmentVariable("PICROVA_SHOT_DIR");
}

// Shows each message in the real dialog, saves a picture of it and
// answers OK.
class TGrabbingSink : public TMessageSink {
 public:
  explicit TGrabbingSink(QString prefix) : FPrefix(std::move(prefix)) {}
  int ShowMessage(const TMessageRequest& request) override
  {
    std::unique_ptr<QMessageBox> box = CreateMessageDialog(request);
    box->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QTest::qWait(200);
    const QString file = QDir(ShotDir()).filePath(FPrefix + QString::number(++FCount) + ".png");
    EXPECT_TRUE(box->grab().save(file));
    Files << file;
    return mrOk;
  }
  void Beep() override {}
  QStringList Files;

 private:
  QString FPrefix;
  int FCount = 0;
};

bool RunPeer(const QString& program, const QStringList& args)
{
  QProcess process;
  process.start(program, args);
  return process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

TEST(ExportMailLook, WritesTheSheetAndTheMessages)
{
  if (ShotDir().isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(ShotDir()));

  TGrabbingSink sink("export_message_");
  TScopedMessageSink scoped(&sink);

  QList<QVariantList> table = musicsheet::Table();
  for (int i = 0; i < 25; ++i)
    table << QVariantList{QString("Track %1 with a longer title").arg(i + 1), "Various Artists",
                          120.0 + i * 7.125, QString("/music/album/%1.mp3").arg(i + 1, 2, 10,
                                                                               QChar(u'0'))};
  // The desktop's opener is a fake: the workbook is rendered below instead.
  const testopen::TFakeOpener opener("exit 0");
  testproc::TFakeTools tools;
  tools.AddScript("xdg-email", "exit 3");
  TMSExcel excel;
  ASSERT_TRUE(excel.StartExcel());
  const QString book = excel.FileName();
  musicsheet::Fill(excel, table);
  ASSERT_TRUE(excel.CloseExcel());
  TMSExcel::ShowNoExcelError();

  EXPECT_FALSE(MapiSendMail(nullptr, QString(), "s", {}, true, "b"));
  EXPECT_EQ(sink.Files.size(), 2);

  const QString soffice = QStandardPaths::findExecutable("soffice");
  if (soffice.isEmpty())
    GTEST_SKIP() << "soffice is not installed: the sheet is not rendered";
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  ASSERT_TRUE(RunPeer(soffice, {"-env:UserInstallation=file://" + out.filePath("profile"), "--headless",
                            "--convert-to", "pdf", "--outdir", out.path(), book}));
  const QString pdf = out.filePath(QFileInfo(book).completeBaseName() + ".pdf");
  ASSERT_TRUE(QFileInfo::exists(pdf));
  ASSERT_TRUE(RunPeer("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf,
                               QDir(ShotDir()).filePath("export_sheet")}));
  EXPECT_TRUE(QFileInfo::exists(QDir(ShotDir()).filePath("export_sheet.png")));
}

}  // namespace
