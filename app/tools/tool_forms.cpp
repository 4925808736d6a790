/*
 * Gives tool windows their translation and their closing buttons. A window registers its unit's
 * texts first, because the captions it builds its controls with may come from them, and translates
 * the finished controls afterwards, through the returned unit or by unit id. The button row is
 * wired to the dialog's accept and reject, so its result needs no further code.
 */
#include "app/tools/tool_forms.h"

#include "core/controls/glyph_buttons.h"
#include "core/language/language_manager.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

TLanguagesManager::TTranslateList& RegisterToolTexts(const QString& unitId,
                                                     std::span<const TTextVariable> texts)
{
  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(unitId);
  unit.RegVars(texts);
  try {
    unit.TranslateVars();
  } catch (const ELanguageError&) {
    // A language without this unit keeps the English texts.
  }
  return unit;
}

void TranslateToolForm(TLanguagesManager::TTranslateList& unit, QObject* form)
{
  try {
    unit.TranslateComponent(form);
  } catch (const ELanguageError&) {
    // As above: the English captions stay.
  }
}

void TranslateToolForm(const QString& unitId, QObject* form)
{
  // Serves a window that did not keep the unit returned by RegisterToolTexts.
  TranslateToolForm(LanguagesManager().UnitTranslation(unitId), form);
}

QPushButton* AddToolButton(QWidget* form, QBoxLayout* row, const QString& name,
                           const QString& caption)
{
  auto* button = new QPushButton(caption, form);
  button->setObjectName(name);
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

TToolButtons AddToolButtons(QDialog* form, QBoxLayout* layout, const QString& okCaption,
                            const QString& helpTopic, QPushButton* leftButton)
{
  TToolButtons buttons;
  auto* row = new QHBoxLayout;
  if (leftButton) {
    leftButton->setAutoDefault(false);
    row->addWidget(leftButton);
  }
  // The stretch takes the spare width, which keeps leftButton at the left edge and the closing
  // buttons at the right.
  row->addStretch(1);
  buttons.OK = new QPushButton(okCaption, form);
  buttons.OK->setObjectName(QStringLiteral("BtnOK"));
  buttons.OK->setDefault(true);
  buttons.Cancel = new QPushButton(slngDefCancelCap, form);
  buttons.Cancel->setObjectName(QStringLiteral("BtnCancel"));
  // An auto-default button becomes the default when it gets the focus; with this off, OK stays the
  // default.
  buttons.Cancel->setAutoDefault(false);
  row->addWidget(buttons.OK);
  row->addWidget(buttons.Cancel);
  // With an empty topic Help stays null, so callers must test it before use.
  if (!helpTopic.isEmpty()) {
    buttons.Help = new TBtnHelp(form);
    buttons.Help->setObjectName(QStringLiteral("BtnHelp"));
    buttons.Help->SetHelpJump(helpTopic);
    buttons.Help->setAutoDefault(false);
    row->addWidget(buttons.Help);
  }
  layout->addLayout(row);
  QObject::connect(buttons.OK, &QPushButton::clicked, form, &QDialog::accept);
  QObject::connect(buttons.Cancel, &QPushButton::clicked, form, &QDialog::reject);
  return buttons;
}
