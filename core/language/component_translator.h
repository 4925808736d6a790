#pragma once
// Applying a language unit to a tree of objects, and building a unit's items
// from such a tree. An item name is a path: a descendant of the root by its
// object name (case ignored) per segment, then properties, with collection
// items as "Columns[2]", "Items[0]" or "Panels[1]", and the property to set
// last, as in "GrpLayout.Caption" or ".Caption" for the root itself. Our own
// widgets declare the names they answer to as properties ("BtnCaption");
// Qt's widgets answer to "Caption", "Hint", "Text", "Items" and "Title"
// through a table. Works on plain QObjects, so no widget is needed.
#include <QObject>
#include <QString>

#include <optional>

class TLanguage;
class TLangItem;

// The value of an integer text: a decimal number, "#" and hexadecimal
// digits, or the name of a colour ("clRed"), cursor ("crHourGlass", as the
// Qt cursor shape) or character set ("ANSI_CHARSET"), case ignored; nothing
// for any other text.
std::optional<int> IntegerFromText(const QString& AText);

// Sets the property the item name AName addresses below ARoot to AText.
// False, with nothing changed, when a segment or the property does not
// resolve or the text does not fit the property; *AChanged tells whether
// the value differs from the one before.
bool ApplyTranslationItem(QObject* ARoot, const QString& AName, const QString& AText,
                          bool* AChanged = nullptr);

// Applies every item of the unit whose name begins with "." or a letter, in
// list order, with its active caption; a unit other than the general one
// applies AGeneral first. Items that were set are marked used (and changed
// when the value differed).
void TranslateToDefault(TLanguage& ALanguage, QObject* ARoot, TLanguage* AGeneral = nullptr);

// Adds an item per text of the tree to the unit: for the root and then every
// named descendant, under ARootName and the names on the way, each of
// "Caption", "Hint", "Items", "Text" and "Title" that holds a text (an
// action's also when empty), with the text as its English caption.
void BuildLanguageItems(TLanguage& ALanguage, const QString& ARootName, QObject* ARoot);
