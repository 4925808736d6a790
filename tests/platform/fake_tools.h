#pragma once
// Stand-ins for the desktop's command-line tools (gsettings, xdg-open, ...)
// for tests that must see a call: small scripts in a folder put first on
// PATH, each recording its arguments and answering with a fixed output and
// exit code. PATH is restored when the object goes.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace testproc {

class TFakeTools {
 public:
  TFakeTools() : FSavedPath(qgetenv("PATH"))
  {
    qputenv("PATH", QFile::encodeName(FDir.path()) + ':' + FSavedPath);
  }
  ~TFakeTools() { qputenv("PATH", FSavedPath); }
  TFakeTools(const TFakeTools&) = delete;
  TFakeTools& operator=(const TFakeTools&) = delete;

  // A tool `name` that prints `output` and exits with `exitCode`.
  void Add(const QString& name, int exitCode = 0, const QByteArray& output = {})
  {
    const QString base = FDir.path() + "/" + name;
    QFile out(base + ".out");
    out.open(QIODevice::WriteOnly);
    out.write(output);
    out.close();
    // Each call: its arguments, each ended by a NUL, then a \001. The
    // output is the one given for the call's last argument, if any.
    const QByteArray quoted = "'" + QFile::encodeName(base);
    // The call is logged last, so that a test that has seen it may remove
    // the folder.
    const QByteArray script = "#!/bin/sh\n"
                              "last=; for a in \"$@\"; do last=$a; done\n"
                              "pick=" + quoted + ".out.'$(printf %s \"$last\" | tr -c 'A-Za-z0-9.' _)\n"
                              "if [ -f \"$pick\" ]; then cat \"$pick\"; else cat " + quoted + ".out'; fi\n"
                              "printf '%s\\0' \"$@\" >> " + quoted + ".log'\n"
                              "printf '\\001' >> " + quoted + ".log'\n"
                              "exit " + QByteArray::number(exitCode) + "\n";
    QFile file(base);
    file.open(QIODevice::WriteOnly);
    file.write(script);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // A tool `name` that records its arguments as Add's do and then runs the
  // shell commands of `body` (its own exit, a wait, ...).
  void AddScript(const QString& name, const QByteArray& body)
  {
    const QString base = FDir.path() + "/" + name;
    const QByteArray quoted = "'" + QFile::encodeName(base);
    const QByteArray script = "#!/bin/sh\n"
                              "printf '%s\\0' \"$@\" >> " + quoted + ".log'\n"
                              "printf '\\001' >> " + quoted + ".log'\n" + body + "\n";
    QFile file(base);
    file.open(QIODevice::WriteOnly);
    file.write(script);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // What the tool prints when its last argument is `lastArgument`.
  void Answer(const QString& name, const QString& lastArgument, const QByteArray& output)
  {
    QString key;
    for (const QChar c : lastArgument)
      key += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' ? c : QChar(u'_');
    QFile out(FDir.path() + "/" + name + ".out." + key);
    out.open(QIODevice::WriteOnly);
    out.write(output);
  }

  // Every call made so far, as argument lists.
  QList<QStringList> Calls(const QString& name) const
  {
    QFile log(FDir.path() + "/" + name + ".log");
    QList<QStringList> calls;
    if (!log.open(QIODevice::ReadOnly))
      return calls;
    QList<QByteArray> records = log.readAll().split('\001');
    records.removeLast();  // what follows the last complete call
    for (const QByteArray& call : records) {
      QStringList arguments;
      QList<QByteArray> parts = call.split('\0');
      parts.removeLast();
      for (const QByteArray& part : parts)
        arguments << QString::fromUtf8(part);
      calls << arguments;
    }
    return calls;
  }

  // For tools started without waiting: the calls once `count` have come.
  QList<QStringList> WaitForCalls(const QString& name, int count, int timeoutMs = 30000) const
  {
    QElapsedTimer timer;
    timer.start();
    QList<QStringList> calls = Calls(name);
    while (calls.size() < count && timer.elapsed() < timeoutMs) {
      QThread::msleep(10);
      calls = Calls(name);
    }
    return calls;
  }

  QString Folder() const { return FDir.path(); }

 private:
  QTemporaryDir FDir;
  QByteArray FSavedPath;
};

}  // namespace testproc
