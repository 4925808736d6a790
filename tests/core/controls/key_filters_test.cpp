/*
 * Tests the key filters at two levels. A table hands single characters straight to the filter
 * functions: an accepted key comes back unchanged, a refused one comes back null with one beep.
 * The edit tests attach a filter to a real line edit and send key events, so they see what ends up
 * in the text. Both levels count beeps through a recording sink installed for the length of a
 * test, and both pin the default locale, because the decimal separator follows it.
 */
#include "core/controls/key_filters.h"

#include <gtest/gtest.h>

#include "core/message_sink.h"
#include "tests/support/test_env.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

enum class Filter { IntPos, IntPosNeg, FloatPos, FloatPosNeg, FileName };

// The filters change the key through the reference, so the caller reads the verdict from the
// character afterwards. The first argument is null here, so the filters must work without it.
void Apply(Filter filter, QChar& key)
{
  switch (filter) {
    case Filter::IntPos: TKeyBeepChecker::KeyPressIntegerPos(nullptr, key); break;
    case Filter::IntPosNeg: TKeyBeepChecker::KeyPressIntegerPosNeg(nullptr, key); break;
    case Filter::FloatPos: TKeyBeepChecker::KeyPressFloatPos(nullptr, key); break;
    case Filter::FloatPosNeg: TKeyBeepChecker::KeyPressFloatPosNeg(nullptr, key); break;
    case Filter::FileName: TKeyBeepChecker::KeyPressFileName(nullptr, key); break;
  }
}

struct KeyCase {
  const char* name;
  Filter filter;
  char16_t key;
  bool accepted;
};
// PrintToStringParamName builds the test name from the printed row, so the names in a table must
// be unique and hold just letters, digits and underscores.
PICROVA_PRINT_ROW_BY_NAME(KeyCase)

class KeyFilterTable : public ::testing::TestWithParam<KeyCase> {
 protected:
  // The C locale has '.' as its decimal separator. The rows that accept '.' and refuse ',' would
  // otherwise depend on the machine's settings.
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(KeyFilterTable, AcceptsOrBeepsAndSwallows)
{
  const KeyCase& c = GetParam();
  TRecordingMessageSink recorder;
  TScopedMessageSink guard(&recorder);
  QChar key(c.key);
  Apply(c.filter, key);
  if (c.accepted) {
    EXPECT_EQ(key, QChar(c.key));
    // Key 0 looks the same as a refused key, so in the NumberNone row the beep count alone tells
    // the two outcomes apart.
    EXPECT_EQ(recorder.Beeps(), 0);
  } else {
    EXPECT_TRUE(key.isNull());
    EXPECT_EQ(recorder.Beeps(), 1);
  }
}

// Codes 3, 22 and 24 are the characters of Ctrl+C, Ctrl+V and Ctrl+X: copy and paste pass the
// number filters, cut does not. U+0663 is a digit in Unicode and is still refused, while the file
// name filter takes U+4E2D.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilterTable,
    ::testing::Values(
        KeyCase{"IntPosDigit", Filter::IntPos, u'7', true},
        KeyCase{"IntPosMinus", Filter::IntPos, u'-', false},
        KeyCase{"IntPosExponent", Filter::IntPos, u'e', false},
        KeyCase{"IntPosPoint", Filter::IntPos, u'.', false},
        KeyCase{"IntPosNegMinus", Filter::IntPosNeg, u'-', true},
        KeyCase{"IntPosNegLetter", Filter::IntPosNeg, u'x', false},
        KeyCase{"FloatPosMinus", Filter::FloatPos, u'-', false},
        KeyCase{"FloatPosLowerE", Filter::FloatPos, u'e', true},
        KeyCase{"FloatPosUpperE", Filter::FloatPos, u'E', true},
        KeyCase{"FloatPosPoint", Filter::FloatPos, u'.', true},
        KeyCase{"FloatPosOtherSeparator", Filter::FloatPos, u',', false},
        KeyCase{"FloatPosNegMinus", Filter::FloatPosNeg, u'-', true},
        KeyCase{"FloatPosNegPlus", Filter::FloatPosNeg, u'+', false},
        KeyCase{"NumberNone", Filter::IntPos, 0, true},
        KeyCase{"NumberCopy", Filter::IntPos, 3, true},
        KeyCase{"NumberBackspace", Filter::IntPos, 8, true},
        KeyCase{"NumberPaste", Filter::FloatPosNeg, 22, true},
        KeyCase{"NumberCut", Filter::IntPos, 24, false},
        KeyCase{"NumberLatin1Letter", Filter::FloatPos, u'\u00e9', false},
        KeyCase{"NumberAbove255", Filter::IntPosNeg, u'\u0663', false},
        KeyCase{"FileNameLetter", Filter::FileName, u'a', true},
        KeyCase{"FileNameDot", Filter::FileName, u'.', true},
        KeyCase{"FileNameAbove255", Filter::FileName, u'\u4e2d', true},
        KeyCase{"FileNameBackspace", Filter::FileName, 8, true},
        KeyCase{"FileNameQuote", Filter::FileName, u'"', false},
        KeyCase{"FileNameStar", Filter::FileName, u'*', false},
        KeyCase{"FileNameSlash", Filter::FileName, u'/', false},
        KeyCase{"FileNameColon", Filter::FileName, u':', false},
        KeyCase{"FileNameLess", Filter::FileName, u'<', false},
        KeyCase{"FileNameGreater", Filter::FileName, u'>', false},
        KeyCase{"FileNameQuestion", Filter::FileName, u'?', false},
        KeyCase{"FileNameBackslash", Filter::FileName, u'\\', false},
        KeyCase{"FileNamePipe", Filter::FileName, u'|', false}),
    ::testing::PrintToStringParamName());

TEST(KeyFilters, DecimalSeparatorFollowsTheLocale)
{
  // German uses a decimal comma, so ',' and '.' swap their verdicts compared with the C locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_TRUE(IsKeyAccepted(u',', kcDigits | kcExponent));
  EXPECT_FALSE(IsKeyAccepted(u'.', kcDigits | kcExponent));
  QLocale::setDefault(QLocale::system());
}

class KeyFilterEdit : public ::testing::Test {
 protected:
  void SetUp() override
  {
    QLocale::setDefault(QLocale::c());
    edit.show();
    edit.setFocus();
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }

  TRecordingMessageSink recorder;
  // Must stay below the recorder: members are destroyed in reverse order, so the guard goes before
  // the sink it points to.
  TScopedMessageSink guard{&recorder};
  QLineEdit edit;
};

TEST_F(KeyFilterEdit, RefusedKeyBeepsAndLeavesTheTextUnchanged)
{
  SetEditKeyPress(&edit, TKeyBeepChecker::KeyPressIntegerPos);
  QTest::keyClicks(&edit, "12a3");
  EXPECT_EQ(edit.text(), "123");
  EXPECT_EQ(recorder.Beeps(), 1);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "12");
  EXPECT_EQ(recorder.Beeps(), 1);
}

TEST_F(KeyFilterEdit, MinusIsAcceptedAnywhereByTheSignedFilter)
{
  SetEditKeyPress(&edit, TKeyBeepChecker::KeyPressFloatPosNeg);
  // The filter judges one character without the text around it, so a minus after the 5 passes
  // although the result is not a number.
  QTest::keyClicks(&edit, "5-3e-1");
  EXPECT_EQ(edit.text(), "5-3e-1");
  EXPECT_EQ(recorder.Beeps(), 0);
}

TEST_F(KeyFilterEdit, PastedTextIsNotFiltered)
{
  SetEditKeyPress(&edit, TKeyBeepChecker::KeyPressIntegerPos);
  // The filter sees the keystroke, not the clipboard text, so 'x' and '.' get in here although
  // typing them would be refused. Readers of the edit cannot count on digits.
  QGuiApplication::clipboard()->setText("x1.5");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "x1.5");
  EXPECT_EQ(recorder.Beeps(), 0);
}

TEST_F(KeyFilterEdit, ReturnStillReachesTheEditAndItsDialog)
{
  SetEditKeyPress(&edit, TKeyBeepChecker::KeyPressIntegerPos);
  QSignalSpy returned(&edit, &QLineEdit::returnPressed);
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(returned.count(), 1);
  EXPECT_EQ(recorder.Beeps(), 0);
}

TEST_F(KeyFilterEdit, ANewHandlerReplacesTheOldOne)
{
  SetEditKeyPress(&edit, TKeyBeepChecker::KeyPressIntegerPos);
  SetEditKeyPress(&edit, TKeyBeepChecker::KeyPressFileName);
  QTest::keyClicks(&edit, "a?b");
  EXPECT_EQ(edit.text(), "ab");
  EXPECT_EQ(recorder.Beeps(), 1);
  // An empty handler takes the filter off, so the '?' refused just before is now inserted.
  SetEditKeyPress(&edit, {});
  QTest::keyClicks(&edit, "?");
  EXPECT_EQ(edit.text(), "ab?");
}

}  // namespace
