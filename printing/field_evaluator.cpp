/*
 * Replaces text macros by values: an evaluator holds an ordered list of fields, and EvaluateString
 * walks it and puts each field's value in place of its macro. Additions go through AddMacroField,
 * which refills an empty list with the default fields, rejects empty macros and drops an older
 * field of the same name. The default fields share one callback into EvaluateDefault, which reads
 * FSources. The list owns its fields, so a pointer handed out ends when its field is replaced or
 * AddDefaultFields runs.
 */
#include "printing/field_evaluator.h"

#include "core/system/version_info.h"

#include <QLocale>

namespace {

const QString kMacroDate = QStringLiteral("=[Date]");
const QString kMacroLongDate = QStringLiteral("=[LongDate]");
const QString kMacroTime = QStringLiteral("=[Time]");
const QString kMacroLongTime = QStringLiteral("=[LongTime]");
const QString kMacroAppTitle = QStringLiteral("=[AppTitle]");
const QString kMacroAppVersion = QStringLiteral("=[AppVersion]");
const QString kSeparator = QStringLiteral("-");
const QString kMacroStart = QStringLiteral("=[");

}  // namespace

// ---------------------------------------------------------------------------
// TMacroField

TMacroField::TMacroField(const QString& AMacro, const QString& AValue, const QString& AComment,
                         bool AHotMacro, TEvaluateEvent AEvalEvent,
                         std::shared_ptr<TEvaluateMethod> AEvalMethod)
    : FMacro(AMacro),
      FMacroLow(AMacro.toLower()),
      FValue(AValue),
      FComment(AComment),
      FIsHot(AHotMacro),
      FEvalEvent(std::move(AEvalEvent)),
      FEvalMethod(std::move(AEvalMethod))
{
}

QString TMacroField::GetValue(void* EvalObject)
{
  if (FEvalEvent)
    FValue = FEvalEvent(EvalObject, FMacro);
  else if (FEvalMethod)
    FValue = FEvalMethod->Evaluate(FMacro, EvalObject);
  return FValue;
}

// ---------------------------------------------------------------------------
// TFieldEvaluator

TFieldSources DefaultFieldSources()
{
  return TFieldSources{
      [] { return QDateTime::currentDateTime(); },
      [] { return ovinfo::GetProductName(); },
      [] { return ovinfo::GetReleaseText(); },
  };
}

TFieldEvaluator::TFieldEvaluator() : TFieldEvaluator(DefaultFieldSources()) {}

TFieldEvaluator::TFieldEvaluator(TFieldSources sources) : FSources(std::move(sources))
{
  AddDefaultFields();
}

TFieldEvaluator::~TFieldEvaluator() = default;

void TFieldEvaluator::AddDefaultFields()
{
  FFieldList.clear();
  // The first AddField below meets an empty list; without this flag AddMacroField would call back
  // here and recurse without end.
  FInAddDef = true;
  // The fields hold this pointer, which works because they live in this object's own list and the
  // class cannot be copied.
  const auto evaluate = [this](void*, const QString& macro) { return EvaluateDefault(macro); };
  AddField(kMacroDate, QStringLiteral("Short date"), evaluate);
  AddField(kMacroLongDate, QStringLiteral("Long date"), evaluate);
  AddField(kMacroTime, QStringLiteral("Short time"), evaluate);
  AddField(kMacroLongTime, QStringLiteral("Long time"), evaluate);
  AddField(kMacroAppTitle, QStringLiteral("Application title"), evaluate);
  AddField(kMacroAppVersion, QStringLiteral("Application version"), evaluate);
  FInAddDef = false;
}

QString TFieldEvaluator::EvaluateDefault(const QString& AMacro) const
{
  const auto is = [&](const QString& macro) {
    return AMacro.compare(macro, Qt::CaseInsensitive) == 0;
  };
  const QLocale locale = QLocale::system();
  // The clock is read only for the four date and time macros, and once per call; whatever passes
  // the three tests inside must be the long time.
  if (is(kMacroDate) || is(kMacroLongDate) || is(kMacroTime) || is(kMacroLongTime)) {
    const QDateTime now = FSources.Now ? FSources.Now() : QDateTime::currentDateTime();
    if (is(kMacroDate))
      return locale.toString(now.date(), QLocale::ShortFormat);
    if (is(kMacroLongDate))
      return locale.toString(now.date(), QLocale::LongFormat);
    if (is(kMacroTime))
      return locale.toString(now.time(), QLocale::ShortFormat);
    return locale.toString(now.time(), QLocale::LongFormat);
  }
  if (is(kMacroAppTitle))
    return FSources.AppTitle ? FSources.AppTitle() : QString();
  if (is(kMacroAppVersion))
    return FSources.AppVersion ? FSources.AppVersion() : QString();
  return QStringLiteral("[n/a]");
}

TMacroField* TFieldEvaluator::AddMacroField(std::unique_ptr<TMacroField> field)
{
  // The defaults always come first, also after someone emptied the list.
  if (FFieldList.empty() && !FInAddDef)
    AddDefaultFields();
  // Tested after the refill above, so even a rejected field can bring the defaults back. An empty
  // macro would match at every position of a text.
  if (field->Macro().isEmpty())
    return nullptr;
  // A replaced field loses its place: adding "=[date]" to the defaults removes "=[Date]" from the
  // front and appends the new one after "=[AppVersion]". This matters to EvaluateString, which
  // goes by list order.
  if (!field->IsSeparator()) {
    std::erase_if(FFieldList, [&](const std::unique_ptr<TMacroField>& existing) {
      return existing->MacroLow() == field->MacroLow();
    });
  }
  FFieldList.push_back(std::move(field));
  return FFieldList.back().get();
}

TMacroField* TFieldEvaluator::AddField(const QString& AMacro, const QString& AComment,
                                       TEvaluateEvent EvaluateEvent)
{
  return AddMacroField(std::make_unique<TMacroField>(AMacro, QString(), AComment, false,
                                                     std::move(EvaluateEvent)));
}

TMacroField* TFieldEvaluator::AddField(const QString& AMacro, const QString& AComment,
                                       const QString& AValue)
{
  return AddMacroField(std::make_unique<TMacroField>(AMacro, AValue, AComment, false));
}

TMacroField* TFieldEvaluator::AddFieldHot(const QString& AMacro, const QString& AComment,
                                          TEvaluateEvent EvaluateEvent)
{
  return AddMacroField(
      std::make_unique<TMacroField>(AMacro, QString(), AComment, true, std::move(EvaluateEvent)));
}

TMacroField* TFieldEvaluator::AddFieldSeparator()
{
  return AddMacroField(std::make_unique<TMacroField>(kSeparator, QString(), QString(), false));
}

QString TFieldEvaluator::EvaluateString(void* AObject, const QString& Source)
{
  QString result = Source;
  // Quick way out for plain text. A field whose macro lacks "=[" is therefore replaced only in
  // texts that contain "=[" somewhere.
  if (!result.contains(kMacroStart))
    return result;
  // Case-insensitive search in place of lowering the text: lowering can
  // change the length of some characters, and the positions must hold.
  for (const auto& field : FFieldList) {
    if (field->IsSeparator() || field->Macro().isEmpty())
      continue;
    const QString& macro = field->Macro();
    qsizetype at = result.indexOf(macro, 0, Qt::CaseInsensitive);
    // With the value "12", "Page =[Page]" matches at 5, swaps 7 characters for 2 and goes on
    // searching from 7.
    while (at >= 0) {
      // Runs the event once per occurrence. It must not add or remove fields, as that would upset
      // the loop over FFieldList.
      const QString value = field->GetValue(AObject);
      result.replace(at, macro.size(), value);
      // Behind the inserted value, so a value holding its own macro ends.
      at = result.indexOf(macro, at + value.size(), Qt::CaseInsensitive);
    }
  }
  return result;
}

// Looks at S as written: a hot macro that would appear only through another field's value is not
// found. The default fields are added as not hot, so "=[Time]" alone does not count.
bool TFieldEvaluator::CheckIfHot(const QString& S) const
{
  if (!S.contains(kMacroStart))
    return false;
  for (const auto& field : FFieldList) {
    if (field->IsHot() && !field->Macro().isEmpty() &&
        S.contains(field->Macro(), Qt::CaseInsensitive))
      return true;
  }
  return false;
}
