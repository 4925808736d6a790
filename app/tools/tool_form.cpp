/*
 * Tool windows translate in two steps through these helpers: the unit's texts first, then, with
 * the returned unit, the controls once they exist.
 */
#include "app/tools/tool_form.h"

#include <QBoxLayout>
#include <QPushButton>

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

QPushButton* AddToolButton(QWidget* AForm, QBoxLayout* ARow, const QString& AName,
                           const QString& ACaption)
{
  auto* button = new QPushButton(ACaption, AForm);
  button->setObjectName(AName);
  // QDialog makes its push buttons auto-default, so without this Enter could press the button that
  // has the focus.
  button->setAutoDefault(false);
  ARow->addWidget(button);
  return button;
}
