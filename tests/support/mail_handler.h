#pragma once
// A mail program of the test's own, set up as a desktop sets one up: a
// desktop entry for x-scheme-handler/mailto in a private XDG_DATA_HOME,
// made the default in a private mimeapps.list, whose program records the
// mailto address it is started with. The environment is one where
// xdg-email takes its generic way (a plain X desktop with a display named)
// and so starts the default handler of mimeapps.list, as on a desktop
// without a mail tool of its own. Everything is put back with the object.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

namespace testmail {

// The fields of a mailto address, percent-decoded.
struct TMailto {
  QString To;
  std::optional<QString> Subject;
  std::optional<QString> Body;
  QStringList Attachments;
};
TMailto ParseMailto(const QString& address);

class TRecordingMailHandler {
public:
  TRecordingMailHandler();
  ~TRecordingMailHandler();
  TRecordingMailHandler(const TRecordingMailHandler&) = delete;
  TRecordingMailHandler& operator=(const TRecordingMailHandler&) = delete;

  [[nodiscard]] bool IsValid() const { return FValid; }
  // The arguments of each start so far, in order.
  [[nodiscard]] QList<QStringList> Calls() const;
  // Waits (on a pipe the handler writes to, at most `timeoutMs`) until it
  // has been started `count` times in all; then its calls.
  QList<QStringList> WaitForCalls(int count, int timeoutMs = 30000);
  // The mail of its one start, once it has come: none when it was not
  // started, or not once with one mailto address.
  std::optional<TMailto> WaitForMail(int timeoutMs = 30000);

private:
  QTemporaryDir FDir;
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> FSaved;
  int FDone = -1;  // the handler's pipe, read end and a write end, held open
  int FKeep = -1;
  int FSeen = 0;
  bool FValid = false;
};

}  // namespace testmail
