#include "tests/music/tags/id3v2_outside_reader.h"

#include <QProcess>
#include <QStringList>

QJsonDocument OutsideID3Reading(const char* script, const QString& path, QString* why)
{
  // The system's interpreter, which has the Debian package; one earlier on
  // the path may not.
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromLatin1(script), path});
  // Only a guard against a hang: a loaded machine may take long to start it.
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
      python.exitCode() != 0) {
    *why = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
    return {};
  }
  return QJsonDocument::fromJson(python.readAllStandardOutput());
}
