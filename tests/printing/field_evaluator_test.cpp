/*
 * Checks how macros such as =[Date] inside a text are replaced by the values of a list of fields.
 * Each evaluator is built from fixed sources for the time, the title and the version, so the
 * results do not depend on when the tests run. A field's value comes from a fixed text, an event
 * or a method object. The order of the list matters: fields are applied one after another, and a
 * field added again under the same name moves to the end.
 */
#include "printing/field_evaluator.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

#include <QLocale>

#include <functional>
#include <string>

namespace {

const QDateTime kFixedNow(QDate(2020, 4, 27), QTime(14, 5, 9));

TFieldSources FixedSources()
{
  return TFieldSources{[] { return kFixedNow; }, [] { return QStringLiteral("Picrova"); },
                       [] { return QStringLiteral("R2020.0427.1"); }};
}

// Formatted with the system locale like the value under test, so the comparison holds whatever the
// machine's regional settings are.
QString ShortDate()
{
  return QLocale::system().toString(kFixedNow.date(), QLocale::ShortFormat);
}

QString ShortTime()
{
  return QLocale::system().toString(kFixedNow.time(), QLocale::ShortFormat);
}

TEST(FieldEvaluator, StartsWithTheSixDefaultsInOrder)
{
  TFieldEvaluator evaluator(FixedSources());
  const QLocale locale = QLocale::system();
  struct Expected {
    const char* macro;
    const char* comment;
    QString value;
  };
  const Expected expected[] = {
      {"=[Date]", "Short date", ShortDate()},
      {"=[LongDate]", "Long date", locale.toString(kFixedNow.date(), QLocale::LongFormat)},
      {"=[Time]", "Short time", ShortTime()},
      {"=[LongTime]", "Long time", locale.toString(kFixedNow.time(), QLocale::LongFormat)},
      {"=[AppTitle]", "Application title", "Picrova"},
      {"=[AppVersion]", "Application version", "R2020.0427.1"},
  };
  // Stops the test here on a wrong count, since the loop below fetches fields by index.
  ASSERT_EQ(evaluator.FieldCount(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(expected[i].macro);
    TMacroField* field = evaluator.Field(i);
    EXPECT_EQ(field->Macro(), expected[i].macro);
    EXPECT_EQ(field->Comment(), expected[i].comment);
    EXPECT_FALSE(field->IsHot());
    EXPECT_EQ(evaluator.EvaluateString(nullptr, expected[i].macro), expected[i].value);
  }
}

TEST(FieldEvaluator, TheDefaultRoutineAnswersOtherMacrosWithNotAvailable)
{
  // The using declarations make EvaluateDefault callable from the test and inherit the
  // constructors, so the routine can be asked directly, without the field list.
  struct Exposed : TFieldEvaluator {
    using TFieldEvaluator::EvaluateDefault;
    using TFieldEvaluator::TFieldEvaluator;
  };
  Exposed evaluator(FixedSources());
  EXPECT_EQ(evaluator.EvaluateDefault("=[Page]"), "[n/a]");
  EXPECT_EQ(evaluator.EvaluateDefault("=[apptitle]"), "Picrova");
}

// The expected text is a function, so that locale-dependent dates are formatted when the case runs
// and not when the table is built.
struct EvalCase {
  const char* name;
  std::function<void(TFieldEvaluator&)> setup;
  QString source;
  std::function<QString()> expected;
};
PICROVA_PRINT_ROW_BY_NAME(EvalCase)

class FieldEvaluation : public ::testing::TestWithParam<EvalCase> {};

TEST_P(FieldEvaluation, ReplacesAsExpected)
{
  const auto& c = GetParam();
  TFieldEvaluator evaluator(FixedSources());
  // Rows that need only the default fields pass nullptr, and calling an empty std::function would
  // throw.
  if (c.setup)
    c.setup(evaluator);
  EXPECT_EQ(evaluator.EvaluateString(nullptr, c.source), c.expected());
}

// The last argument makes the row name part of the test name, so names must be unique and hold
// only characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Texts, FieldEvaluation,
    ::testing::Values(
        EvalCase{"CaseIsIgnored", nullptr, "on =[date] at =[TIME]",
                 [] { return "on " + ShortDate() + " at " + ShortTime(); }},
        EvalCase{"UnknownMacroStays", nullptr, "=[Nope] and =[AppTitle]",
                 [] { return QString("=[Nope] and Picrova"); }},
        EvalCase{"EveryOccurrence", nullptr, "=[AppTitle]/=[AppTitle]/=[apptitle]",
                 [] { return QString("Picrova/Picrova/Picrova"); }},
        EvalCase{"ValueHoldingALaterMacro",
                 [](TFieldEvaluator& e) {
                   // =[A] is applied first and leaves "x=[B]y"; =[B] comes later in the list and
                   // still finds its macro there, which gives "x2y".
                   e.AddField("=[A]", "", "x=[B]y");
                   e.AddField("=[B]", "", "2");
                 },
                 "=[A]", [] { return QString("x2y"); }},
        EvalCase{"ValueHoldingAnEarlierMacroStays",
                 [](TFieldEvaluator& e) {
                   e.AddField("=[B]", "", "2");
                   // Here =[B] has had its turn, finding nothing, before =[A] puts "=[B]" into the
                   // text, so it stays.
                   e.AddField("=[A]", "", "x=[B]y");
                 },
                 "=[A]", [] { return QString("x=[B]y"); }},
        EvalCase{"ValueHoldingItsOwnMacroEnds",
                 [](TFieldEvaluator& e) { e.AddField("=[Self]", "", "<=[Self]>"); },
                 "=[Self] =[self]", [] { return QString("<=[Self]> <=[Self]>"); }},
        EvalCase{"SeparatorsAreSkipped",
                 [](TFieldEvaluator& e) {
                   // The dashes in the text must survive although the list now holds two
                   // separators.
                   e.AddFieldSeparator();
                   e.AddFieldSeparator();
                 },
                 "a - b - =[AppTitle]", [] { return QString("a - b - Picrova"); }},
        EvalCase{"EmptyValue", [](TFieldEvaluator& e) { e.AddField("=[Gone]", "", ""); },
                 "[=[Gone]]", [] { return QString("[]"); }},
        EvalCase{"MacroAtTheEnd", nullptr, "Version =[AppVersion]",
                 [] { return QString("Version R2020.0427.1"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldEvaluator, EachOccurrenceIsComputedAnew)
{
  TFieldEvaluator evaluator(FixedSources());
  int calls = 0;
  void* seen = nullptr;
  evaluator.AddField("=[Page]", "Page number", [&](void* object, const QString& macro) {
    seen = object;
    // The event receives the name as it was registered, also for the second occurrence, which is
    // written =[page].
    EXPECT_EQ(macro, "=[Page]");
    return QString::number(++calls);
  });
  int report = 0;
  EXPECT_EQ(evaluator.EvaluateString(&report, "=[Page] of =[page]"), "1 of 2");
  EXPECT_EQ(seen, &report);
  // GetValue stores what the event returned, so the field still holds the result of the second
  // call.
  EXPECT_EQ(evaluator.Fields().back()->Value(), "2");  // the last computed value is kept
}

TEST(FieldEvaluator, ATextWithoutMacroStartCallsNoEvent)
{
  TFieldEvaluator evaluator(FixedSources());
  int calls = 0;
  // A field whose name does not start with "=[" shows the shortcut: it
  // would match, but the text has no "=[" and is not searched at all.
  evaluator.AddField("Page", "", [&](void*, const QString&) {
    ++calls;
    return QString("#");
  });
  EXPECT_EQ(evaluator.EvaluateString(nullptr, "Page one, Date"), "Page one, Date");
  EXPECT_EQ(calls, 0);
  // An unclosed "=[" anywhere is enough to start the search, and then the plain word "Page" is
  // replaced too.
  EXPECT_EQ(evaluator.EvaluateString(nullptr, "Page =[x"), "# =[x");
  EXPECT_EQ(calls, 1);
}

TEST(FieldEvaluator, AddingTheSameMacroTwiceKeepsTheSecondAtTheEnd)
{
  TFieldEvaluator evaluator(FixedSources());
  evaluator.AddField("=[Page]", "first", "1");
  evaluator.AddField("=[Other]", "", "o");
  TMacroField* second = evaluator.AddField("=[PAGE]", "second", "2");
  // Six defaults and three additions, less the one replaced, make 8. Names are compared without
  // regard to case, so =[PAGE] replaces =[Page], and =[Other] moves up to index 6.
  ASSERT_EQ(evaluator.FieldCount(), 8);
  EXPECT_EQ(evaluator.Field(7), second);
  EXPECT_EQ(evaluator.Field(6)->Macro(), "=[Other]");
  EXPECT_EQ(evaluator.EvaluateString(nullptr, "=[page]"), "2");
}

TEST(FieldEvaluator, ReplacingADefaultMovesItBehindTheOthers)
{
  TFieldEvaluator evaluator(FixedSources());
  evaluator.AddField("=[date]", "fixed", "today");
  ASSERT_EQ(evaluator.FieldCount(), 6);
  // The old first field is gone, so the others each move up by one and the count stays at 6.
  EXPECT_EQ(evaluator.Field(0)->Macro(), "=[LongDate]");
  EXPECT_EQ(evaluator.Field(5)->Macro(), "=[date]");
  EXPECT_EQ(evaluator.EvaluateString(nullptr, "=[Date]"), "today");
}

TEST(FieldEvaluator, SeparatorsAccumulateAndAnEmptyMacroAddsNothing)
{
  TFieldEvaluator evaluator(FixedSources());
  ASSERT_NE(evaluator.AddFieldSeparator(), nullptr);
  EXPECT_EQ(evaluator.FieldCount(), 7);
  EXPECT_TRUE(evaluator.Field(6)->IsSeparator());
  // Separators do not replace each other as fields of equal name do, so the count grows again.
  evaluator.AddFieldSeparator();
  EXPECT_EQ(evaluator.FieldCount(), 8);
  EXPECT_EQ(evaluator.AddField("", "nothing", "x"), nullptr);
  EXPECT_EQ(evaluator.FieldCount(), 8);
}

TEST(FieldEvaluator, HotDetection)
{
  TFieldEvaluator evaluator(FixedSources());
  evaluator.AddFieldHot("=[Clock]", "Running clock", [](void*, const QString&) {
    return QString("12:00");
  });
  EXPECT_TRUE(evaluator.Fields().back()->IsHot());
  EXPECT_TRUE(evaluator.CheckIfHot("Now: =[clock]"));
  EXPECT_FALSE(evaluator.CheckIfHot("Now: =[Time]"));  // a default, not hot
  EXPECT_FALSE(evaluator.CheckIfHot("Clock"));
  EXPECT_FALSE(evaluator.CheckIfHot(""));
}

TEST(FieldEvaluator, AnEventTakesPrecedenceOverAMethod)
{
  struct Method : TEvaluateMethod {
    int calls = 0;
    QString Evaluate(const QString& macro, void*) override
    {
      ++calls;
      return "method:" + macro;
    }
  };
  auto method = std::make_shared<Method>();
  // The constructor takes the value as its second argument, whereas AddField takes the comment
  // there. The empty braces stand for no event, which leaves the method to supply the value ahead
  // of "fixed".
  TMacroField byMethod("=[M]", "fixed", "", false, {}, method);
  EXPECT_EQ(byMethod.GetValue(nullptr), "method:=[M]");
  EXPECT_EQ(byMethod.Value(), "method:=[M]");

  TMacroField byEvent("=[M]", "fixed", "", false,
                      [](void*, const QString&) { return QString("event"); }, method);
  EXPECT_EQ(byEvent.GetValue(nullptr), "event");
  // Still 1 from the first field: with an event present the method is not even called.
  EXPECT_EQ(method->calls, 1);

  TMacroField fixed("=[M]", "fixed", "", false);
  EXPECT_EQ(fixed.GetValue(nullptr), "fixed");
}

}  // namespace
