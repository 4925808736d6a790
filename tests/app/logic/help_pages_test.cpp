#include "app/logic/help_pages.h"

#include <gtest/gtest.h>

#include "core/link_label.h"
#include "core/message_sink.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>
#include <QUrl>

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

}  // namespace
