#pragma once
// The ID3 reader of python3-mutagen, run on a file as a peer program would
// read it: a check of what our writer puts in a file that does not go
// through our own reader.
#include <QJsonDocument>
#include <QString>

// Runs the Python `script` with the file's path as its one argument and
// reads the JSON it prints; a null document when it cannot run, with the
// reason in `why`.
QJsonDocument OutsideID3Reading(const char* script, const QString& path, QString* why);
