#pragma once
// Runs one of the desktop's command-line tools with an argument list (never
// through a shell) and waits for it, within a time limit.
#include <QString>
#include <QStringList>

// True when the tool ran and exited with code 0; `output` gets what it
// printed on its standard output.
bool RunTool(const QString& program, const QStringList& arguments, QString* output = nullptr);
