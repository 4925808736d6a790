#include "app/logic/help_pages.h"

#include <gtest/gtest.h>

#include "core/link_label.h"
#include "core/message_sink.h"
#include "tests/core/files/fake_opener.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace {

struct PageCase {
  const char* name;
  const char* topic;
  const char* page;  // below the folder; empty: refused
};
PICROVA_PRINT_ROW_BY_NAME(PageCase)

class HelpPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(HelpPages, TopicToPage)
{
  const PageCase& c = GetParam();
  const QString page = HelpPagePath("/opt/picrova/help", c.topic);
  if (*c.page == 0)
    EXPECT_TRUE(page.isEmpty()) << page.toStdString();
  else
    EXPECT_EQ(page, QStringLiteral("/opt/picrova/help/") + c.page);
}

INSTANTIATE_TEST_SUITE_P(
    Topics, HelpPages,
    ::testing::Values(PageCase{"Nested", "Picrova/Print/PrintSetup", "Picrova/Print/PrintSetup.html"},
                      PageCase{"Backslashes", "Picrova\\Main", "Picrova/Main.html"},
                      PageCase{"KeepsHtml", "index.htm", "index.htm"},
                      PageCase{"Empty", "", ""},
                      PageCase{"Absolute", "/etc/passwd", ""},
                      PageCase{"UpAndOut", "Picrova/../../secret", ""},
                      PageCase{"Dot", "./Picrova", ""}));

TEST(HelpPageOpen, MissingPageIsReportedAndNothingOpens)
{
  QTemporaryDir dir;
  TRecordingMessageSink messages;
  const TScopedMessageSink sink(&messages);
  int opened = 0;
  SetLinkOpener([&](const QUrl&) { return ++opened > 0; });
  EXPECT_FALSE(OpenHelpTopic(dir.path(), "Picrova/Main"));
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].dlgType, mtError);

  testenv::WriteFile(dir.path() + "/Picrova/Main.html", "<html></html>");
  EXPECT_TRUE(OpenHelpTopic(dir.path(), "Picrova/Main"));
  EXPECT_EQ(opened, 1);
  SetLinkOpener({});
}

// The program's topics are written with either case of their first letters.
struct FoundCase {
  const char* name;
  const char* topic;
  const char* installed;  // the page on disk, below the folder
  const char* expected;   // what is opened; empty: nothing
};
PICROVA_PRINT_ROW_BY_NAME(FoundCase)

class HelpPageFound : public ::testing::TestWithParam<FoundCase> {};

TEST_P(HelpPageFound, MatchesPartsIgnoringCase)
{
  const FoundCase& c = GetParam();
  QTemporaryDir dir;
  testenv::WriteFile(dir.path() + "/" + c.installed, "<html></html>");
  TRecordingMessageSink messages;
  const TScopedMessageSink sink(&messages);
  QString opened;
  SetLinkOpener([&](const QUrl& url) {
    opened = url.toLocalFile();
    return true;
  });
  const bool ok = OpenHelpTopic(dir.path(), c.topic);
  SetLinkOpener({});
  if (*c.expected == 0) {
    EXPECT_FALSE(ok);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages.Messages().size(), 1u);
  } else {
    EXPECT_TRUE(ok);
    EXPECT_EQ(opened, dir.path() + "/" + c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Topics, HelpPageFound,
    ::testing::Values(
        FoundCase{"Exact", "Picrova/Print/PrintSetup", "Picrova/Print/PrintSetup.html",
                  "Picrova/Print/PrintSetup.html"},
        FoundCase{"FolderInOtherCase", "picrova/MainOverview", "Picrova/MainOverview.html",
                  "Picrova/MainOverview.html"},
        FoundCase{"EveryPartInOtherCase", "picrova/mp3/mp3musicexplorer",
                  "Picrova/MP3/MP3MusicExplorer.html", "Picrova/MP3/MP3MusicExplorer.html"},
        FoundCase{"MissingPage", "picrova/Use/UseSoundInterface", "Picrova/Use/Other.html", ""},
        FoundCase{"FolderNamedLikeThePage", "picrova/Main", "Picrova/main/x.html", ""}));

// A help page or a local link goes to the desktop's opener and the program
// goes on at once: nobody is told how the opener ends, so no wait holds the
// user's input. The opener holds on and would fail; the queued call that
// lets it go runs only if the open waits.
struct LinkCase {
  const char* name;
  const char* page;  // the file opened, below the folder
  std::function<bool(const QString& folder, const QString& page)> open;
  bool opened;
  const char* message;  // empty: none; "<file>" stands for the page
};
PICROVA_PRINT_ROW_BY_NAME(LinkCase)

class ProgramLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ProgramLinks, ALocalPageOpensWithoutWaitingForTheOpener)
{
  const LinkCase& c = GetParam();
  QTemporaryDir dir;
  const QString page = dir.path() + "/" + c.page;
  testenv::WriteFile(dir.path() + "/Picrova/Main.html", "<html></html>");
  TRecordingMessageSink messages;
  const TScopedMessageSink sink(&messages);
  SetLinkOpener(OpenProgramLink);
  const testopen::TFakeOpener opener("exit 4", true);
  bool served = false;
  opener.LetGoFromTheWait(served);
  EXPECT_EQ(c.open(dir.path(), page), c.opened);
  SetLinkOpener({});
  EXPECT_FALSE(served);
  if (c.opened)
    EXPECT_EQ(opener.CallsOnceMade(1), QList<QStringList>{{page}});
  else
    EXPECT_TRUE(opener.Calls().isEmpty());
  testopen::ExpectMessages(messages, *c.message ? QStringList{c.message} : QStringList(), page);
}

// A click on a label's link to the page, through the label's own opening;
// what the program's opener answered.
bool ClickLink(const QString& page)
{
  bool opened = false;
  SetLinkOpener([&](const QUrl& url) { return opened = OpenProgramLink(url); });
  const QString link = QUrl::fromLocalFile(page).toString();
  TLinkLabel label(QStringLiteral("<a href=\"%1\">page</a>").arg(link));
  emit label.linkActivated(link);
  SetLinkOpener(OpenProgramLink);
  return opened;
}

INSTANTIATE_TEST_SUITE_P(
    Opens, ProgramLinks,
    ::testing::Values(
        LinkCase{"HelpPage", "Picrova/Main.html",
                 [](const QString& folder, const QString&) {
                   return OpenHelpTopic(folder, "picrova/main");
                 },
                 true, ""},
        LinkCase{"LabelLink", "Picrova/Main.html",
                 [](const QString&, const QString& page) { return ClickLink(page); }, true, ""},
        LinkCase{"LabelLinkToAMissingFile", "Picrova/Gone.html",
                 [](const QString&, const QString& page) { return ClickLink(page); }, false,
                 "File \"<file>\" not found."}));

}  // namespace
