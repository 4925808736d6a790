#pragma once
// A worksheet name not yet used in a workbook, made from a prefix.
#include <QString>
#include <QStringList>

// With TryThisName the prefix itself when free, else "<prefix> (2)",
// "<prefix> (3)", ...; without it "<prefix> 1", "<prefix> 2", ... The
// first candidate that matches none of the names is the result. Names are
// compared ignoring case, as the workbook refuses two that differ only so.
QString CreateUniqueSheetName(const QStringList& SheetNames, const QString& APrefix,
                              bool TryThisName);
