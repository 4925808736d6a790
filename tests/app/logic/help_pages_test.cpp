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

}  // namespace
