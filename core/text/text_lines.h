#pragma once
// Line breaks in texts that are stored (XML documents, INI files, language
// captions, exported source): every form of break made one, and a text cut
// into its lines.
#include <QString>
#include <QStringList>

// CR LF and a lone CR become LF.
QString NormalizeLineBreaks(QString text);
// The lines of a text broken by CR LF, LF or a lone CR; a break at the very
// end ends the last line rather than starting an empty one.
QStringList SplitTextLines(const QString& text);
