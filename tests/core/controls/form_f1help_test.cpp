/*
 * Drives a form holding one line edit with simulated key presses and collects the help topics that
 * reach the installed hook. The fixture installs that hook before each of its tests and removes it
 * afterwards, while the last test checks what the help calls return when no hook is set.
 */
#include "core/controls/form_f1help.h"

#include "core/controls/draw_helpers.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

class FormF1HelpTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    SetHelpHook([this](const QString& topic) { topics << topic; });
    auto* layout = new QVBoxLayout(&form);
    edit = new QLineEdit(&form);
    layout->addWidget(edit);
    form.show();
    edit->setFocus();
    QApplication::processEvents();
  }
  // The hook captures the fixture, so it has to be gone before the fixture is destroyed.
  void TearDown() override { SetHelpHook({}); }

  TFormF1Help form;
  QLineEdit* edit = nullptr;
  QStringList topics;
};

TEST_F(FormF1HelpTest, F1InAChildOpensTheTopic)
{
  form.SetHelpJump("tools/rename.html");
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(topics, QStringList({"tools/rename.html"}));
  EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(FormF1HelpTest, F1WithAModifierOrWithoutATopicDoesNothing)
{
  form.SetHelpJump("a.html");
  QTest::keyClick(edit, Qt::Key_F1, Qt::ShiftModifier);
  QTest::keyClick(edit, Qt::Key_F1, Qt::ControlModifier);
  // An empty jump replaces the topic set above, so even a plain F1 has nothing to open.
  form.SetHelpJump({});
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_TRUE(topics.isEmpty());
}

TEST_F(FormF1HelpTest, UsesTheDialogFont)
{
  EXPECT_EQ(form.font().family(), GetDialogFontName());
  EXPECT_TRUE(form.HelpJump().isEmpty());
}

TEST(HelpHook, WithoutAHookNothingIsOpened)
{
  SetHelpHook({});
  EXPECT_FALSE(ShowHelpTopic("a.html"));
  EXPECT_FALSE(ShowHelpContext(12));
}

}  // namespace
