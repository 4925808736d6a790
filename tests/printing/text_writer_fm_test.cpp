/*
 * Checks the writer that can show its own file in a window. Each test writes lines, opens the
 * window with Show or ShowModal and then looks at the form, which the writer gives up once it is
 * closed or destroyed. Messages go to a recording sink, so a failed load can be read back without
 * a dialog.
 */
#include "printing/text_writer_fm.h"

#include "core/message_sink.h"
#include "printing/text_lister_window.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class TextWriterFmTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("report.txt");
  }

  QTemporaryDir dir;
  QString path;
  TRecordingMessageSink sink;
  // Declared after the sink it points to, so it is destroyed first.
  TScopedMessageSink scoped{&sink};
};

TEST_F(TextWriterFmTest, ShowMakesOneWindowOnItsOwnFile)
{
  TTextWriterFm writer;
  EXPECT_FALSE(writer.AutoScrollToEnd());
  // Without this the header lines would be counted too and LineCount() would not be 2.
  writer.SetAutoHeader(false);
  ASSERT_TRUE(writer.CreateFile(path));
  writer.AddLine("alpha");
  writer.AddLine("beta");
  ASSERT_TRUE(writer.Show());
  TFmTextLister* form = writer.Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Report: " + path);
  EXPECT_EQ(form->Lister()->LineCount(), 2);
  EXPECT_FALSE(form->Lister()->AutoScrollToEnd());
  // A second Show keeps the window.
  ASSERT_TRUE(writer.Show());
  EXPECT_EQ(writer.Form(), form);
  writer.DestroyForm();
  EXPECT_EQ(writer.Form(), nullptr);
}

TEST_F(TextWriterFmTest, ClosedWindowFreesItselfAndIsForgotten)
{
  TTextWriterFm writer;
  writer.SetAutoHeader(false);
  ASSERT_TRUE(writer.CreateFile(path));
  writer.AddLine("alpha");
  int hidden = 0;
  writer.OnHide = [&] { ++hidden; };
  ASSERT_TRUE(writer.Show());
  writer.Form()->close();
  // The form goes away only while events are processed, hence the wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return writer.Form() == nullptr; }, 30000));
  EXPECT_EQ(hidden, 1);
}

TEST_F(TextWriterFmTest, ShowModalReturnsWhenClosed)
{
  auto writer = TTextWriterFm::CreateLog(false, false);
  EXPECT_TRUE(writer->AutoScrollToEnd());
  ASSERT_TRUE(writer->CreateFile(path));
  writer->AddLine("alpha");
  // Has to be scheduled before ShowModal, which blocks; the click then happens inside its event
  // loop.
  QTimer::singleShot(50, [&] {
    ASSERT_NE(writer->Form(), nullptr);
    EXPECT_TRUE(writer->Form()->Lister()->AutoScrollToEnd());
    writer->Form()->BtnClose()->click();
  });
  EXPECT_TRUE(writer->ShowModal());
  EXPECT_TRUE(QTest::qWaitFor([&] { return writer->Form() == nullptr; }, 30000));
}

TEST_F(TextWriterFmTest, FileThatCannotBeLoadedShowsNothing)
{
  TTextWriterFm writer;
  writer.SetFileName(dir.filePath("never-written.txt"));
  EXPECT_FALSE(writer.Show());
  EXPECT_FALSE(writer.ShowModal());
  EXPECT_EQ(writer.Form(), nullptr);
  // One message for each of the two failed calls.
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[0].msg, "File open error: " + dir.filePath("never-written.txt"));
}

}  // namespace
