#pragma once
// Messages with the placeholders of the program's translatable texts.
#include <QString>
#include <QStringList>

// The format with each "%d" and "%s" replaced by the next argument in order
// and "%%" by a percent sign; other sequences stay. A placeholder without an
// argument stays too, so a translated text can never read past what it is
// given.
QString FormatMessage(const QString& format, const QStringList& args);
