#pragma once
// The ID3 reader of python3-mutagen, run on a file as a peer program would
// read it: a check of what our writer puts in a file that does not go
// through our own reader.
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>

// Runs the Python `script` with the file's path as its one argument and
// reads the JSON it prints; a null document when it cannot run, with the
// reason in `why`.
// Further arguments follow the path.
QJsonDocument OutsideID3Reading(const char* script, const QString& path, QString* why,
                                const QStringList& arguments = {});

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

// A file's tags as other programs show them, one text per key: the outside
// reader's frames by their keys ("TPE1", "COMM::XXX"), several values
// parted by "/", the genre as its genre names, the ID3v1 tag read in too
// with `withID3v1` (where the ID3v2 tag lacks a field); or ffprobe's
// format tags ("artist", "date"). Empty, with the reason in `why`, when
// the program is not installed or cannot read the file.
using TShownTags = std::map<QString, QString>;
TShownTags OutsideShownTags(const QString& path, bool withID3v1, QString* why);
TShownTags ProbedTags(const QString& path, QString* why);

// Whether ffprobe is installed here; the reason in `why` when it is not.
bool ProbeAvailable(QString* why);
