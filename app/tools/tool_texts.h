#pragma once
// The language unit of a tool window: its texts registered and translated
// when the window is made, its controls once they exist. A language that
// lacks the unit leaves the English texts.
#include "core/language_manager.h"

#include <span>

class QObject;

TLanguagesManager::TTranslateList& RegisterToolTexts(const QString& AUnitId,
                                                     std::span<const TTextVariable> ATexts);
void TranslateToolForm(TLanguagesManager::TTranslateList& AUnit, QObject* AForm);
