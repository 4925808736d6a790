#pragma once
// The ID3 reader of python3-mutagen, run on a file as a peer program would
// read it: a check of what our writer puts in a file that does not go
// through our own reader.
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Runs the Python `script` with the file's path as its one argument and
// reads the JSON it prints; a null document when it cannot run, with the
// reason in `why`.
QJsonDocument OutsideID3Reading(const char* script, const QString& path, QString* why);

// Whether the outside reader is installed here; the reason in `why` when
// it is not.
bool OutsideReaderAvailable(QString* why);

// A file's ID3v2 tag and stream as the outside reader reads them:
// "version" ([2, 4, 0], empty without a tag), "frames" (every frame by its
// key with all its fields but the text encoding, bytes in hex), "date" (the
// recording time it makes of the year and date frames), "fields" (title,
// artist, album, track, genre) and "info" (length in seconds, bit rate in
// bit/s, sample rate). An empty object when it cannot read the file.
QJsonObject OutsideReading(const QString& path, QString* why);
