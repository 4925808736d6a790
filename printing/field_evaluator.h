#pragma once
// Text macros such as "=[Date]" or "=[Page]" in footers, labels and legends:
// TFieldEvaluator keeps the known macros and replaces them in a text.
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Computes a macro's value; AObject is whatever the caller of EvaluateString
// handed in (the control or report being drawn), passed through untouched.
using TEvaluateEvent = std::function<QString(void* AObject, const QString& AMacro)>;

class TEvaluateMethod {
public:
  virtual ~TEvaluateMethod() = default;
  virtual QString Evaluate(const QString& AMacro, void* AObject) = 0;
};

class TMacroField {
public:
  TMacroField(const QString& AMacro, const QString& AValue, const QString& AComment,
              bool AHotMacro, TEvaluateEvent AEvalEvent = {},
              std::shared_ptr<TEvaluateMethod> AEvalMethod = {});

  const QString& Macro() const { return FMacro; }
  const QString& MacroLow() const { return FMacroLow; }
  const QString& Comment() const { return FComment; }
  const QString& Value() const { return FValue; }
  bool IsHot() const { return FIsHot; }
  bool IsSeparator() const { return FMacro == QLatin1String("-"); }

  // The event's value, else the method's, else the fixed value; a computed
  // value is kept as the field's value.
  QString GetValue(void* EvalObject);

private:
  QString FMacro;
  QString FMacroLow;
  QString FValue;
  QString FComment;
  bool FIsHot = false;
  TEvaluateEvent FEvalEvent;
  std::shared_ptr<TEvaluateMethod> FEvalMethod;
};

// Where the default fields take the clock and the program's texts from.
struct TFieldSources {
  std::function<QDateTime()> Now;
  std::function<QString()> AppTitle;    // the product name
  std::function<QString()> AppVersion;  // the release text
};

// The running program's clock and version texts.
TFieldSources DefaultFieldSources();

class TFieldEvaluator {
public:
  TFieldEvaluator();
  explicit TFieldEvaluator(TFieldSources sources);
  virtual ~TFieldEvaluator();
  TFieldEvaluator(const TFieldEvaluator&) = delete;
  TFieldEvaluator& operator=(const TFieldEvaluator&) = delete;

  // Empties the list and adds "=[Date]", "=[LongDate]", "=[Time]",
  // "=[LongTime]", "=[AppTitle]" and "=[AppVersion]" in that order. (Called
  // from the constructor, where a subclass's override does not run yet; the
  // first AddField on an empty list calls it again, through the override.)
  virtual void AddDefaultFields();

  // Each returns the new field, or nullptr for an empty macro. A field with
  // the same macro (ignoring case) is replaced, except separators "-".
  TMacroField* AddField(const QString& AMacro, const QString& AComment,
                        TEvaluateEvent EvaluateEvent);
  TMacroField* AddField(const QString& AMacro, const QString& AComment, const QString& AValue);
  TMacroField* AddFieldHot(const QString& AMacro, const QString& AComment,
                           TEvaluateEvent EvaluateEvent);
  TMacroField* AddFieldSeparator();

  // Source with every macro replaced, fields in list order, matching without
  // regard to case; a value may hold a later field's macro.
  QString EvaluateString(void* AObject, const QString& Source);
  // S holds the macro of a hot field (one whose value changes while shown).
  bool CheckIfHot(const QString& S) const;

  int FieldCount() const { return static_cast<int>(FFieldList.size()); }
  TMacroField* Field(int index) const { return FFieldList.at(index).get(); }
  const std::vector<std::unique_ptr<TMacroField>>& Fields() const { return FFieldList; }

protected:
  TMacroField* AddMacroField(std::unique_ptr<TMacroField> field);
  // The value of a default macro; "[n/a]" for any other.
  QString EvaluateDefault(const QString& AMacro) const;

private:
  TFieldSources FSources;
  std::vector<std::unique_ptr<TMacroField>> FFieldList;
  bool FInAddDef = false;
};
