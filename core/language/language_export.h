#pragma once
// The text variables of a language unit (items named "*...") as a
// source-code unit of constants, each holding the item's English text.
#include <QByteArray>

class TLanguage;

// The unit's text (UTF-8 with a byte-order mark, lines ended by CR LF);
// TLanguage::ExportAsPascal writes it to a file. Raises ELanguageError on a
// reference loop.
QByteArray PascalUnitText(TLanguage& ALanguage);
