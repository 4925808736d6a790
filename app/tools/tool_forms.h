#pragma once
// What the tool windows share: their translation (each registers its unit's
// texts and translates itself on creation; a language without the unit
// leaves the English texts) and their row of closing buttons.
#include "core/language/common_texts.h"
#include "core/language/language_manager.h"

#include <QString>

#include <span>

class QBoxLayout;
class QDialog;
class QObject;
class QPushButton;
class QWidget;
class TBtnHelp;

// Registers the texts with the unit and sets them from the active language;
// returns the unit for the window's own translation.
TLanguagesManager::TTranslateList& RegisterToolTexts(const QString& unitId,
                                                     std::span<const TTextVariable> texts);
// Applies the unit to the window and its children.
void TranslateToolForm(TLanguagesManager::TTranslateList& unit, QObject* form);
void TranslateToolForm(const QString& unitId, QObject* form);

// A named button of the window's button row that Enter does not press.
QPushButton* AddToolButton(QWidget* form, QBoxLayout* row, const QString& name,
                           const QString& caption);

struct TToolButtons {
  QPushButton* OK = nullptr;  // the default button; accepts
  QPushButton* Cancel = nullptr;
  TBtnHelp* Help = nullptr;  // none without a help topic
};
// The row under a tool window's controls: an optional button of the window
// at the left, then at the right the OK button (with its caption), Cancel
// and, with a topic, Help.
TToolButtons AddToolButtons(QDialog* form, QBoxLayout* layout, const QString& okCaption,
                            const QString& helpTopic, QPushButton* leftButton = nullptr);
