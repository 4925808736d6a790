#pragma once
// What the tool windows share: their translation (each registers its unit's
// texts and translates itself on creation; a language without the unit
// leaves the English texts) and their row of closing buttons.
#include "core/common_texts.h"

#include <QString>

#include <span>

class QBoxLayout;
class QDialog;
class QObject;
class QPushButton;
class QWidget;
class TBtnHelp;

// Registers the texts with the unit and sets them from the active language.
void RegisterToolTexts(const QString& unitId, std::span<const TTextVariable> texts);
// Applies the unit to the window and its children.
void TranslateToolForm(const QString& unitId, QObject* form);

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
