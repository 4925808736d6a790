#include "app/tools/tool_texts.h"

#include "core/language_manager.h"

void RegisterToolTexts(const QString& unitId, std::span<const TTextVariable> texts)
{
  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(unitId);
  unit.RegVars(texts);
  try {
    unit.TranslateVars();
  } catch (const ELanguageError&) {
    // A language without this unit keeps the English texts.
  }
}

void TranslateToolForm(const QString& unitId, QObject* form)
{
  try {
    LanguagesManager().UnitTranslation(unitId).TranslateComponent(form);
  } catch (const ELanguageError&) {
    // As above: the English captions stay.
  }
}
