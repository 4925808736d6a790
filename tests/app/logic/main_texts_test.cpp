#include "app/logic/main_texts.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(MainTexts, EachVariableOnceStartingWithItsEnglishText)
{
  std::set<QString> names;
  std::set<const QString*> variables;
  for (const TTextVariable& text : MainTexts()) {
    const QString name = text.itemName.toString();
    EXPECT_TRUE(name.startsWith(u"*slng")) << name.toStdString();
    EXPECT_TRUE(names.insert(name.toLower()).second) << name.toStdString();
    ASSERT_NE(text.variable, nullptr) << name.toStdString();
    EXPECT_TRUE(variables.insert(text.variable).second) << name.toStdString();
    // The table's English and the variable's start may not drift apart: a
    // language without the item puts the table's text back.
    EXPECT_EQ(*text.variable, text.englishText.toString()) << name.toStdString();
  }
  // The program's own texts that others fill in with a value.
  EXPECT_EQ(SubstText(slngLoadingImage, "a.jpg"), "Loading a.jpg, please wait ...");
  EXPECT_EQ(slngFileFilter.split(u'\n').size(), 5);
}

}  // namespace
