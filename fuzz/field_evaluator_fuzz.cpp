// Macro replacement in arbitrary texts (labels and footers come from saved
// settings): every field, values that hold macros of their own and of later
// fields, and the hot check, on fixed clock and program texts.
#include "fuzz/fuzz_target.h"
#include "printing/field_evaluator.h"

PICROVA_FUZZ_TARGET(bytes)
{
  TFieldSources sources{[] { return QDateTime(QDate(2020, 4, 27), QTime(12, 0)); },
                        [] { return QStringLiteral("Picrova"); },
                        [] { return QStringLiteral("R2020.0427.1"); }};
  TFieldEvaluator evaluator(sources);
  int page = 0;
  evaluator.AddField(QStringLiteral("=[Page]"), QStringLiteral("Page number"),
                     [&](void*, const QString&) { return QString::number(++page); });
  evaluator.AddField(QStringLiteral("=[Self]"), QString(), QStringLiteral("<=[Self]=[Later]>"));
  evaluator.AddFieldSeparator();
  evaluator.AddFieldHot(QStringLiteral("=[Later]"), QString(),
                        [](void*, const QString&) { return QStringLiteral("=[Date]=[Page]"); });
  const QString text = QString::fromUtf8(bytes);
  (void)evaluator.EvaluateString(nullptr, text);
  (void)evaluator.CheckIfHot(text);
}
