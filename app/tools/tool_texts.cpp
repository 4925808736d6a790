#include "app/tools/tool_texts.h"

TLanguagesManager::TTranslateList& RegisterToolTexts(const QString& AUnitId,
                                                     std::span<const TTextVariable> ATexts)
{
  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(AUnitId);
  unit.RegVars(ATexts);
  try {
    unit.TranslateVars();
  } catch (const ELanguageError&) {
    // English stays.
  }
  return unit;
}

void TranslateToolForm(TLanguagesManager::TTranslateList& AUnit, QObject* AForm)
{
  try {
    AUnit.TranslateComponent(AForm);
  } catch (const ELanguageError&) {
    // English stays.
  }
}
