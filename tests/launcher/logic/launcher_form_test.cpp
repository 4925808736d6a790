// The launcher's window on a folder made for each test: its messages, its
// captions, the program it starts and with what, its moves and its link.
#include "launcher/logic/launcher_form.h"

#include "core/link_label.h"
#include "core/message_sink.h"
#include "core/system/product_settings.h"
#include "tests/core/files/fake_opener.h"
#include "tests/launcher/logic/launcher_fixture.h"
#include "platform/xdg_paths.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

using launcherfix::TLauncherFolder;

class LauncherForm : public testing::Test {
 protected:
  void SetUp() override { FFolder.WriteTitlePicture(); }

  // The texts of the messages shown so far, each an error with OK.
  std::vector<QString> Messages() const
  {
    std::vector<QString> texts;
    for (const TMessageRequest& request : FSink.Messages()) {
      EXPECT_EQ(request.dlgType, mtError) << request.msg.toStdString();
      EXPECT_EQ(request.buttons, TMsgDlgButtons(mbOK)) << request.msg.toStdString();
      texts.push_back(request.msg);
    }
    return texts;
  }

  TLauncherFolder FFolder;
  TRecordingMessageSink FSink;
  TScopedMessageSink FSinkInUse{&FSink};
};

TEST_F(LauncherForm, WithoutItsIniItSaysSoAndStartsThePicrovaBesideIt)
{
  FFolder.WriteFakePicrova(QStringLiteral("picrova"));
  const QString before = QDir::currentPath();
  TMainFormTollw form(FFolder.Path());
  EXPECT_EQ(Messages(),
            std::vector<QString>{"Configuration file missing: " + FFolder.In("tollwick.ini")});
  EXPECT_TRUE(form.TitleImageLoaded());
  EXPECT_EQ(form.BtnStart->text(), "&Start Picrova");
  EXPECT_EQ(form.BtnClose->text(), "&Close");
  EXPECT_EQ(form.PicrovaPath(), "picrova");
  EXPECT_EQ(form.PicrovaParams(), "");

  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.BtnStart->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(FFolder.WaitForStart(), QStringList{FFolder.Canonical()});
  EXPECT_EQ(FSink.Messages().size(), 1u);
  EXPECT_EQ(QDir::currentPath(), before);
}

struct TStartRow {
  const char* name;
  QByteArray ini;           // "<dir>" stands for the launcher's folder
  const char* program;      // where the stand-in lies, relative to that folder
  QStringList arguments;    // what it must be given
  const char* startCaption;
};
PICROVA_PRINT_ROW_BY_NAME(TStartRow)

class LauncherFormStart : public LauncherForm, public testing::WithParamInterface<TStartRow> {};

TEST_P(LauncherFormStart, StartsTheIniProgramInItsFolderWithExactlyItsArguments)
{
  const TStartRow& row = GetParam();
  FFolder.WriteIni(QByteArray(row.ini).replace("<dir>", QFile::encodeName(FFolder.Path())));
  FFolder.WriteFakePicrova(QString::fromUtf8(row.program));
  TMainFormTollw form(FFolder.Path());
  EXPECT_EQ(form.BtnStart->text(), QString::fromUtf8(row.startCaption));
  form.show();
  form.BtnStart->click();
  EXPECT_FALSE(form.isVisible());
  const QString programFolder = QFileInfo(FFolder.Canonical(QString::fromUtf8(row.program))).path();
  EXPECT_EQ(FFolder.WaitForStart(), QStringList{programFolder} + row.arguments);
  EXPECT_TRUE(Messages().empty());
}

const TStartRow kStartRows[] = {
    {"relative_path_into_a_sub_folder", "[tollwick]\nPicrova_Path=bin/picrova\n", "bin/picrova", {},
     "&Start Picrova"},
    {"backslashes_in_the_path", "[tollwick]\r\nPicrova_Path=bin\\picrova\r\nBtnStart=&Go\r\n",
     "bin/picrova", {}, "&Go"},
    {"absolute_path", "[Tollwick]\nPicrova_Path=<dir>/elsewhere/picrova\n", "elsewhere/picrova", {},
     "&Start Picrova"},
    // Quotes keep "My Photos" one argument; nothing of it reaches a shell,
    // so the ";" and "$" are letters like any other.
    {"quoted_arguments",
     "[tollwick]\nPicrova_Params=-ss:5 \"My Photos\" a;b $HOME `x`\n", "picrova",
     {"-ss:5", "My Photos", "a;b", "$HOME", "`x`"}, "&Start Picrova"},
};

INSTANTIATE_TEST_SUITE_P(Rows, LauncherFormStart, testing::ValuesIn(kStartRows));

TEST_F(LauncherForm, AProgramThatIsNotThereIsReportedAndTheWindowCloses)
{
  FFolder.WriteIni("[tollwick]\nPicrova_Path=gone/picrova\nPicrova_Params=-ss:5 \"My Photos\"\n");
  TMainFormTollw form(FFolder.Path());
  form.show();
  form.BtnStart->click();
  const QString path = FFolder.In("gone/picrova");
  EXPECT_EQ(Messages(), (std::vector<QString>{
                            "Couldn't start\n\"" + path +
                                "\"\nwith parameters\n\"-ss:5 \"My Photos\"\"\nSee online help of "
                                "Orvane Picrova for more information on tollwick.\n\n"
                                "File \"" + path + "\" not found.",
                        }));
  EXPECT_FALSE(form.isVisible());
}

struct TOpenRow {
  const char* name;
  const char* program;     // a file that is no program, in the launcher's folder
  const char* parameters;  // Picrova_Params
  QByteArray end;          // how the desktop's opener ends
  bool holds;              // it holds on first, as a program run in the foreground
  QStringList texts;       // the messages; "<file>" stands for the file's full path
  // It holds on until a queued call lets it go, which runs only while the
  // start waits for its end: the launcher must wait to tell its failure.
  bool letGoFromTheWait = false;
};
PICROVA_PRINT_ROW_BY_NAME(TOpenRow)

class LauncherFormOpen : public LauncherForm, public testing::WithParamInterface<TOpenRow> {};

TEST_P(LauncherFormOpen, AFileThatIsNoProgramGoesToTheOpenerAndAFailureIsTold)
{
  const TOpenRow& row = GetParam();
  FFolder.WriteIni("[tollwick]\nPicrova_Path=" + QByteArray(row.program) +
                   "\nPicrova_Params=" + row.parameters + "\n");
  testenv::WriteFile(FFolder.In(row.program), "no program, only text\n");
  const testopen::TFakeOpener opener(row.end, row.holds);
  FSink.QueueAnswer(mrNo);
  TMainFormTollw form(FFolder.Path());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  bool served = false;
  if (row.letGoFromTheWait)
    opener.LetGoFromTheWait(served);
  form.BtnStart->click();
  EXPECT_EQ(served, row.letGoFromTheWait);
  EXPECT_FALSE(form.isVisible());
  const QString path = FFolder.In(row.program);
  EXPECT_EQ(opener.Calls(), QList<QStringList>{{path}});
  testopen::ExpectMessages(FSink, row.texts, path);
}

// One message for each failure: the launcher's, with the reason after it.
const QString kNoStart = "Couldn't start\n\"<file>\"\nwith parameters\n\"%1\"\nSee online help of "
                         "Orvane Picrova for more information on tollwick.";
const QString kNoProgram = "\n\nShellExecute Error: No application is set up to open this kind of file.";

const TOpenRow kOpenRows[] = {
    {"opener_fails", "picrova.exe", "", "exit 4", false, {kNoStart.arg("") + kNoProgram}},
    {"opener_fails_with_parameters", "picrova.txt", "-ss:5", "exit 3", false,
     {kNoStart.arg("-ss:5") + kNoProgram}},
    {"opener_fails_and_the_text_editor_is_declined", "picrova.txt", "", "exit 4", false,
     {"The system seems not to configured to open this file properly.\nThe system reported error: "
      "Generic failure\n\nDo you want to open this file with the desktop's text editor?",
      kNoStart.arg("")}},
    {"opener_misses_the_file", "picrova.exe", "", "exit 2", false,
     {kNoStart.arg("") + "\n\nFile \"<file>\" not found."}},
    {"opener_opens", "picrova.exe", "", "exit 0", false, {}},
    {"opener_still_runs_at_the_bound", "picrova.exe", "", "exit 4", true, {}},
    {"opener_fails_after_holding_on_is_waited_for", "picrova.exe", "", "exit 4", true,
     {kNoStart.arg("") + kNoProgram}, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, LauncherFormOpen, testing::ValuesIn(kOpenRows));

// A text file as the program, Yes to the desktop's text editor, an editor
// whose entry asks for a terminal (as vim's does): started in the terminal
// emulator, or, with none, one message that says a terminal emulator is
// what is missing.
struct TTerminalRow {
  const char* name;
  bool terminal;      // a terminal emulator is there
  QStringList texts;  // the messages after the question
};
PICROVA_PRINT_ROW_BY_NAME(TTerminalRow)

class LauncherFormTerminal : public LauncherForm, public testing::WithParamInterface<TTerminalRow> {};

TEST_P(LauncherFormTerminal, ATerminalEditorStartsInATerminalOrIsReported)
{
  const TTerminalRow& row = GetParam();
  FFolder.WriteIni("[tollwick]\nPicrova_Path=picrova.txt\n");
  const QString path = FFolder.In("picrova.txt");
  testenv::WriteFile(path, "no program, only text\n");
  const testopen::TFakeOpener opener("exit 4");
  // Before the opener's on the PATH: every type, plain text too, has the editor.
  testproc::TFakeTools desktop;
  desktop.Add(QStringLiteral("xdg-mime"), 0, "editor.desktop\n");
  desktop.Add(QStringLiteral("fake-editor"));
  const QString entry = xdg::DataHome() + "/applications/editor.desktop";
  testenv::WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Editor\nTerminal=true\n"
                            "Exec=fake-editor %F\n");
  testproc::TFakeTools terminals;
  if (row.terminal)
    terminals.Add(QStringLiteral("x-terminal-emulator"));
  SetTerminalFolders({terminals.Folder()});
  FSink.QueueAnswer(mrYes);
  TMainFormTollw form(FFolder.Path());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.BtnStart->click();
  SetTerminalFolders({});
  QFile::remove(entry);
  EXPECT_FALSE(form.isVisible());
  testopen::ExpectMessages(
      FSink,
      QStringList{"The system seems not to configured to open this file properly.\nThe system "
                  "reported error: Generic failure\n\nDo you want to open this file with the "
                  "desktop's text editor?"} +
          row.texts,
      path);
  if (row.terminal) {
    EXPECT_EQ(terminals.WaitForCalls(QStringLiteral("x-terminal-emulator"), 1),
              (QList<QStringList>{{"-e", desktop.Folder() + "/fake-editor", path}}));
  }
  EXPECT_TRUE(desktop.Calls(QStringLiteral("fake-editor")).isEmpty());
}

const TTerminalRow kTerminalRows[] = {
    {"in_the_terminal_emulator", true, {}},
    {"no_terminal_is_reported",
     false,
     {kNoStart.arg("") +
      "\n\nShellExecute Error: The text editor runs in a terminal, and no terminal emulator is "
      "installed (x-terminal-emulator or xdg-terminal-exec)."}},
};

INSTANTIATE_TEST_SUITE_P(Rows, LauncherFormTerminal, testing::ValuesIn(kTerminalRows));

TEST_F(LauncherForm, CloseClosesWithoutStarting)
{
  FFolder.WriteIni("[tollwick]\nBtnClose=&Quit\n");
  FFolder.WriteFakePicrova(QStringLiteral("picrova"));
  TMainFormTollw form(FFolder.Path());
  EXPECT_EQ(form.BtnClose->text(), "&Quit");
  form.show();
  form.BtnClose->click();
  EXPECT_FALSE(form.isVisible());
  QTest::qWait(200);
  EXPECT_FALSE(QFileInfo::exists(FFolder.StartRecord()));
}

struct TPictureRow {
  const char* name;
  bool present;
  QByteArray bytes;
};
PICROVA_PRINT_ROW_BY_NAME(TPictureRow)

class LauncherFormPicture : public LauncherForm, public testing::WithParamInterface<TPictureRow> {};

TEST_P(LauncherFormPicture, ATitlePictureThatDoesNotShowEndsTheProgram)
{
  FFolder.WriteIni("[tollwick]\n");
  QFile::remove(FFolder.In("tollwick.jpg"));
  if (GetParam().present)
    testenv::WriteFile(FFolder.In("tollwick.jpg"), GetParam().bytes);
  const TMainFormTollw form(FFolder.Path());
  EXPECT_FALSE(form.TitleImageLoaded());
  EXPECT_EQ(Messages(), std::vector<QString>{"Title image " + FFolder.In("tollwick.jpg") +
                                             " not found.\nClick 'OK' to close application."});
  EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LauncherFormPicture,
    testing::Values(TPictureRow{"missing", false, {}}, TPictureRow{"empty", true, {}},
                    TPictureRow{"not_a_jpeg", true, "GIF89a this is no JPEG"},
                    TPictureRow{"header_only", true, launcherfix::JpegBytes(300, 300).left(20)}));

TEST_F(LauncherForm, IsABorderlessCentredWindowOnTopWithItsPictureAndLink)
{
  FFolder.WriteIni("[tollwick]\n");
  TMainFormTollw form(FFolder.Path());
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(form.windowTitle(), "Orvane Program Starter");

  EXPECT_EQ(form.Image->size(), QSize(300, 300));
  // The 300 x 240 picture fills the width and keeps its shape.
  EXPECT_EQ(form.Image->pixmap().size(), QSize(300, 240));
  EXPECT_TRUE(form.Label1->text().contains(QString::fromUtf8(kMakerLink.Text)));
  EXPECT_EQ(form.Label1->cursor().shape(), Qt::PointingHandCursor);

  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QRect screen = form.screen()->availableGeometry();
  EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 2);
  // Picture, link, then the two buttons side by side along the bottom.
  EXPECT_LT(form.Image->geometry().bottom(), form.Label1->geometry().top());
  EXPECT_LT(form.Label1->geometry().bottom(), form.BtnStart->geometry().top());
  EXPECT_EQ(form.BtnStart->geometry().top(), form.BtnClose->geometry().top());
  EXPECT_LT(form.BtnStart->geometry().right(), form.BtnClose->geometry().left());
}

TEST_F(LauncherForm, TheLinkOpensTheMakersPage)
{
  FFolder.WriteIni("[tollwick]\n");
  std::vector<QUrl> opened;
  SetLinkOpener([&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  {
    TMainFormTollw form(FFolder.Path());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.Label1, Qt::LeftButton, {}, form.Label1->rect().center());
  }
  SetLinkOpener({});
  EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QString::fromUtf8(kMakerLink.Address))});
}

TEST_F(LauncherForm, APressOnThePictureMovesTheWindowWithTheMouse)
{
  FFolder.WriteIni("[tollwick]\n");
  TMainFormTollw form(FFolder.Path());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QWindow* window = form.windowHandle();
  const QPoint start = form.pos();
  // Through the window, as a real press comes: the picture lets it through
  // to the form.
  const QPoint grip = form.Image->geometry().center();
  QTest::mousePress(window, Qt::LeftButton, {}, grip);
  QTest::mouseMove(window, grip + QPoint(40, 25));
  EXPECT_EQ(form.pos(), start + QPoint(40, 25));
  // The window has moved under the mouse: the grip is where it was on it.
  QTest::mouseRelease(window, Qt::LeftButton, {}, grip);
  QTest::mouseMove(window, grip + QPoint(90, 90));
  EXPECT_EQ(form.pos(), start + QPoint(40, 25));
}

TEST_F(LauncherForm, ARestoreShowsTheMinimizedWindowAgainActive)
{
  FFolder.WriteIni("[tollwick]\n");
  TMainFormTollw form(FFolder.Path());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.showMinimized();
  ASSERT_TRUE(form.isMinimized());
  form.RestoreAndBringToFront();
  EXPECT_FALSE(form.isMinimized());
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

}  // namespace
