/*
 * Drives the listing window with real files: a text writer produces them, the window loads them,
 * and the tests read back its tabs, title, status panels, actions and timer. The fixture holds the
 * folder and the message recorder, which outlive the windows because those are local to the test
 * bodies. Tests that need painting, timer ticks or modality also run the Qt event loop, since
 * these do not happen by calls alone.
 */
#include "printing/text_lister_window.h"

#include "core/message_sink.h"
#include "printing/list_container.h"
#include "printing/text_writer.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

class TextListerWindowTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test works with an unusable
  // folder.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  QString MakeListing(const QString& name, int lines)
  {
    const QString path = dir.filePath(name);
    TTextWriter writer;
    // Without the automatic header the file holds just the numbered lines, so line counts in the
    // tests equal the argument, and 0 gives an empty file.
    writer.SetAutoHeader(false);
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // QString.
    EXPECT_TRUE(writer.CreateFile(path));
    for (int i = 1; i <= lines; ++i)
      writer.AddLine(QStringLiteral("%1 line %2").arg(name).arg(i));
    writer.CloseFile();
    return path;
  }

  QTemporaryDir dir;
  TRecordingMessageSink sink;
  // Declared after sink because it keeps a pointer to it: members are destroyed in reverse order,
  // so the scope ends while the recorder still exists.
  TScopedMessageSink scoped{&sink};
};

TEST_F(TextListerWindowTest, OneFileWithoutTabs)
{
  TFmTextLister form;
  const QString path = MakeListing("one.txt", 12);
  TListerTextFileEx* lister = form.LoadFile(path, true, false);
  ASSERT_NE(lister, nullptr);
  EXPECT_EQ(form.Lister(), lister);
  EXPECT_EQ(form.PageCtrl(), nullptr);
  EXPECT_EQ(form.windowTitle(), "Report: " + path);
  EXPECT_EQ(form.Panels().size(), 1);
  EXPECT_EQ(form.Panels()[0]->StatusPanel(0)->text(), "one.txt");
  EXPECT_EQ(form.Panels()[0]->StatusPanel(2)->text(), "Total Lines: 12");
  // Right after loading there is no current line. CurrentLineText gives the same text for 0.
  EXPECT_EQ(form.Panels()[0]->StatusPanel(1)->text(), "Current Line: n/a");
  EXPECT_TRUE(form.ActPrint()->isEnabled());
  EXPECT_TRUE(form.BtnCopy()->isEnabled());
  EXPECT_FALSE(form.Timer()->isActive());
  EXPECT_EQ(form.size(), QSize(620, 450));
  EXPECT_EQ(form.parentWidget(), nullptr);
}

TEST_F(TextListerWindowTest, ShownListingDrawsItsLines)
{
  TFmTextLister form;
  TListerTextFileEx* lister = form.LoadFile(MakeListing("drawn.txt", 30), true, false);
  ASSERT_TRUE(lister->OffScreen()) << "a log lister draws through its bitmap";
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QImage image = lister->grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
  // Counts pixels darker than grey level 100. The threshold asks for some drawn text without
  // fixing a font, and a blank light area would yield none.
  EXPECT_GT(dark, 200);
}

TEST_F(TextListerWindowTest, SecondFileMakesTwoTabs)
{
  TFmTextLister form;
  TListerTextFileEx* first = form.LoadFile(MakeListing("first.txt", 3), true, false);
  const QString second = MakeListing("second.txt", 5);
  TListerTextFileEx* next = form.LoadFile(second, true, false);
  // The tab control appears with the second file. The first lister is carried over into a tab, so
  // the pointer obtained earlier is still the one returned when tab 0 is chosen.
  ASSERT_NE(form.PageCtrl(), nullptr);
  ASSERT_EQ(form.PageCtrl()->count(), 2);
  EXPECT_EQ(form.PageCtrl()->tabText(0), "first.txt");
  EXPECT_EQ(form.PageCtrl()->tabText(1), "second.txt");
  EXPECT_EQ(form.Lister(), next);
  EXPECT_EQ(form.windowTitle(), "Report: " + second);
  EXPECT_EQ(next->LineCount(), 5);
  form.PageCtrl()->setCurrentIndex(0);
  EXPECT_EQ(form.Lister(), first);
  EXPECT_EQ(first->LineCount(), 3);

  form.CloseAll();
  EXPECT_TRUE(form.Panels().isEmpty());
  EXPECT_EQ(form.PageCtrl(), nullptr);
  EXPECT_FALSE(form.ActPrint()->isEnabled());
}

TEST_F(TextListerWindowTest, PrintAndCopyOnlyWithLines)
{
  TFmTextLister form;
  EXPECT_FALSE(form.ActPrint()->isEnabled());
  EXPECT_FALSE(form.ActCopy()->isEnabled());
  form.LoadFile(MakeListing("empty.txt", 0), true, false);
  // An empty file loads like others, but there is nothing to print. Loading a file with one line
  // afterwards turns the actions on.
  EXPECT_FALSE(form.ActPrint()->isEnabled());
  EXPECT_FALSE(form.BtnPrint()->isEnabled());
  form.LoadFile(MakeListing("full.txt", 1), true, false);
  EXPECT_TRUE(form.ActPrint()->isEnabled());
  EXPECT_TRUE(form.BtnPrint()->isEnabled());
  EXPECT_TRUE(form.ActCopy()->isEnabled());
}

TEST_F(TextListerWindowTest, FileThatCannotBeOpenedGivesOneMessage)
{
  TFmTextLister form;
  const QString missing = dir.filePath("missing.txt");
  // A lister is returned even when the file cannot be opened, so a caller has to ask IsFileOpen
  // instead of testing for null.
  TListerTextFileEx* lister = form.LoadFile(missing, true, false);
  EXPECT_FALSE(lister->IsFileOpen());
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, "File open error: " + missing);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
  EXPECT_FALSE(form.ActCopy()->isEnabled());
}

TEST_F(TextListerWindowTest, TimerTakesInAppendedLinesWhileVisible)
{
  const QString path = dir.filePath("grow.txt");
  TTextWriter writer;
  writer.SetAutoHeader(false);
  ASSERT_TRUE(writer.CreateFile(path));
  writer.AddLine("first");
  ASSERT_TRUE(writer.Flush());

  TFmTextLister form;
  // The third argument turns on following, which starts the timer. The other tests pass false and
  // need no ticks.
  TListerTextFileEx* lister = form.LoadFile(path, true, true);
  EXPECT_TRUE(form.Timer()->isActive());
  EXPECT_EQ(form.Timer()->interval(), 250);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (int i = 0; i < 40; ++i)
    writer.AddLine(QStringLiteral("more %1").arg(i));
  ASSERT_TRUE(writer.Flush());
  // Waits for 1 + 40 lines while running the event loop, which lets the timer fire. The 30 seconds
  // are an upper limit; the wait ends as soon as the count is right.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lister->MaxIndex() == 41; }, 30000));
  EXPECT_TRUE(lister->IsLineVisible(41));
  EXPECT_EQ(form.Panels()[0]->StatusPanel(2)->text(), "Total Lines: 41");
  form.hide();
  EXPECT_FALSE(form.Timer()->isActive());
}

TEST_F(TextListerWindowTest, CopyButtonPutsTheListingOnTheClipboard)
{
  TFmTextLister form;
  TListerTextFileEx* lister = form.LoadFile(MakeListing("clip.txt", 2), true, false);
  QString clipboard;
  // Replaces the clipboard access with a capture, so the test neither depends on the desktop's
  // clipboard nor overwrites it.
  lister->Seams.SetClipboardText = [&](const QString& text) { clipboard = text; };
  // Set before the click to show that copying leaves the flag as it was.
  form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  form.BtnCopy()->click();
  EXPECT_EQ(clipboard, "clip.txt line 1\r\nclip.txt line 2");
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(TextListerWindowTest, ShowModalOnAVisibleWindowHidesItFirst)
{
  TFmTextLister form;
  form.LoadFile(MakeListing("modal.txt", 2), true, false);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  bool modalSeen = false;
  // Has to be queued before ShowModal, which does not return until the window closes. The callback
  // runs inside that modal loop, notes the modality and presses Close, without which the test
  // would hang.
  QTimer::singleShot(50, &form, [&] {
    modalSeen = form.isModal() || form.windowModality() != Qt::NonModal;
    form.BtnClose()->click();
  });
  form.ShowModal();
  EXPECT_TRUE(modalSeen);
  EXPECT_FALSE(form.isVisible());
}

TEST(ListerStatusTexts, CurrentAndTotal)
{
  // Fixes the default locale so that the expected commas do not depend on the machine's settings.
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(CurrentLineText(0), "Current Line: n/a");
  EXPECT_EQ(CurrentLineText(12345), "Current Line: 12,345");
  EXPECT_EQ(TotalLinesText(1234567), "Total Lines: 1,234,567");
  // The default locale applies to the whole process, so it is set back for the tests that run
  // later. EXPECT failures above do not skip this line.
  QLocale::setDefault(QLocale::system());
}

}  // namespace
