#pragma once
// What the tool windows share as they are built: the language unit (its
// texts registered and translated when the window is made, its controls
// once they exist; a language that lacks the unit leaves the English texts)
// and their row of buttons.
#include "core/language_manager.h"

#include <span>

class QBoxLayout;
class QObject;
class QPushButton;
class QWidget;

TLanguagesManager::TTranslateList& RegisterToolTexts(const QString& AUnitId,
                                                     std::span<const TTextVariable> ATexts);
void TranslateToolForm(TLanguagesManager::TTranslateList& AUnit, QObject* AForm);

// A named button of the window's button row that Enter does not press.
QPushButton* AddToolButton(QWidget* AForm, QBoxLayout* ARow, const QString& AName,
                           const QString& ACaption);
