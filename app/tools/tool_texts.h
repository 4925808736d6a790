#pragma once
// The tool windows' translation: each registers its unit's texts and
// translates itself on creation. A language without the unit leaves the
// English texts.
#include "core/common_texts.h"

#include <QString>

#include <span>

class QObject;

// Registers the texts with the unit and sets them from the active language.
void RegisterToolTexts(const QString& unitId, std::span<const TTextVariable> texts);
// Applies the unit to the window and its children.
void TranslateToolForm(const QString& unitId, QObject* form);
