/*
 * Hands a music file to mutagen under Python, or to ffprobe, in a child process and turns the JSON
 * it prints into Qt values. The Python readings share one runner, which passes a script on the
 * command line; the probe starts its own process in the same way. A run that fails gives a null
 * document or an empty map, with the reason in `why`.
 */
#include "tests/music/tags/id3v2_outside_reader.h"

#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Reads the tag twice: with translate=False for the frames as the file holds them, then
// translated, where mutagen makes TDRC of the older year and date frames. A file without a tag is
// no failure: the stream's info is still printed.
constexpr char kReading[] = R"(
import json, sys
from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.mp3 import MP3

def plain(v):
    if isinstance(v, bytes):
        return v.hex()
    if isinstance(v, (list, tuple)):
        return [plain(x) for x in v]
    if isinstance(v, (bool, float, str)):
        return v
    if isinstance(v, int):
        return int(v)
    return str(v)

out = {"version": [], "frames": {}, "date": "", "fields": {}}
try:
    raw = ID3(sys.argv[1], translate=False, load_v1=False)
    out["version"] = list(raw.version)
    out["frames"] = {key: {name: plain(value) for name, value in vars(frame).items()
                           if name != "encoding"}
                     for key, frame in raw.items()}
    tag = ID3(sys.argv[1], load_v1=False)
    text = lambda key: "/".join(str(t) for t in tag[key].text) if key in tag else ""
    out["date"] = text("TDRC")
    out["fields"] = {"title": text("TIT2"), "artist": text("TPE1"), "album": text("TALB"),
                     "track": text("TRCK"),
                     "genre": "/".join(tag["TCON"].genres) if "TCON" in tag else ""}
except ID3NoHeaderError:
    pass
info = MP3(sys.argv[1]).info
out["info"] = {"length": info.length, "bitrate": info.bitrate, "sample_rate": info.sample_rate}
print(json.dumps(out))
)";

// The TCON branch comes first because a genre frame has `text` too, which holds the raw form and
// not the genre names.
constexpr char kShown[] = R"(
import json, sys
from mutagen.id3 import ID3, ID3NoHeaderError, TCON
out = {}
try:
    tag = ID3(sys.argv[1], load_v1=sys.argv[2] == "1")
    for key, frame in tag.items():
        if isinstance(frame, TCON):
            out[key] = "/".join(frame.genres)
        elif hasattr(frame, "text"):
            out[key] = "/".join(str(t) for t in frame.text)
except ID3NoHeaderError:
    pass
print(json.dumps(out))
)";

TShownTags FromJson(const QJsonObject& object)
{
  TShownTags tags;
  for (auto it = object.begin(); it != object.end(); ++it)
    tags[it.key()] = it.value().toString();
  return tags;
}

}  // namespace

QJsonDocument OutsideID3Reading(const char* script, const QString& path, QString* why,
                                const QStringList& arguments)
{
  // The system's interpreter, which has the Debian package; one earlier on
  // the path may not.
  QProcess python;
  // After -c, Python puts the path in sys.argv[1] and further arguments from sys.argv[2] on.
  python.start(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral("-c"), QString::fromLatin1(script), path} + arguments);
  // Only a guard against a hang: a loaded machine may take long to start it.
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
      python.exitCode() != 0) {
    *why = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
    // Leaving the function destroys `python`, which kills a process still running after the
    // timeout.
    return {};
  }
  return QJsonDocument::fromJson(python.readAllStandardOutput());
}

bool OutsideReaderAvailable(QString* why)
{
  // Without mutagen the import fails and Python exits with a code other than 0, so the document is
  // null and no object.
  return OutsideID3Reading("import json, mutagen; print(json.dumps({}))", QString(), why)
      .isObject();
}

QJsonObject OutsideReading(const QString& path, QString* why)
{
  return OutsideID3Reading(kReading, path, why).object();
}

TShownTags OutsideShownTags(const QString& path, bool withID3v1, QString* why)
{
  return FromJson(
      OutsideID3Reading(kShown, path, why, {withID3v1 ? QStringLiteral("1") : QStringLiteral("0")})
          .object());
}

bool ProbeAvailable(QString* why)
{
  if (!QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
    return true;
  *why = QStringLiteral("ffprobe is not installed");
  return false;
}

TShownTags ProbedTags(const QString& path, QString* why)
{
  if (!ProbeAvailable(why))
    return {};
  QProcess probe;
  probe.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
              {"-v", "error", "-show_entries", "format_tags", "-of", "json", path});
  // Only a guard against a hang, as above.
  if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
      probe.exitCode() != 0) {
    *why = QString::fromUtf8(probe.readAllStandardError()) + probe.errorString();
    return {};
  }
  // A file without tags lacks the inner object; toObject() then gives an empty one, and the map is
  // empty with `why` untouched.
  return FromJson(QJsonDocument::fromJson(probe.readAllStandardOutput())
                      .object()
                      .value(QStringLiteral("format"))
                      .toObject()
                      .value(QStringLiteral("tags"))
                      .toObject());
}
