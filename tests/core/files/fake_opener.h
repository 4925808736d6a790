#pragma once
// The desktop's opener for tests: a fake xdg-mime that names a handler for
// every type, and in place of xdg-open a script that records its arguments
// and ends as the test needs, for the object's lifetime. Nothing a test
// opens reaches a real program.
#include "core/files/shell_helpers.h"
#include "core/message_sink.h"
#include "tests/platform/fake_tools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace testopen {

// Long enough that only the opener's own end decides, however slow the
// machine: the product's bound is for holding openers only.
inline constexpr int kEndsOnItsOwnMs = 120000;

class TFakeOpener {
 public:
  // An opener that ends by the shell commands of `body` ("exit 4", ...).
  // One that `holds` first holds on, as a program run in the foreground
  // does, until Release (or the object goes): it is waited for the
  // product's own time; any other until it ends.
  explicit TFakeOpener(const QByteArray& body, bool holds = false) : FHolds(holds)
  {
    FTools.Add(QStringLiteral("xdg-mime"), 0, "viewer.desktop\n");
    // Bounded, so that a broken test never leaves it behind for long.
    const QByteArray hold = "i=0; while [ ! -f '" + QFile::encodeName(Mark("go")) +
                            "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n";
    FTools.AddScript(QStringLiteral("opener"), (holds ? hold : QByteArray()) + "echo > '" +
                                                   QFile::encodeName(Mark("done")) + "'\n" + body);
    WaitFor(holds ? kShellOpenWaitMs : kEndsOnItsOwnMs);
  }
  // How long the product waits for it.
  void WaitFor(int waitMs) const
  {
    SetShellOpener({{FTools.Folder() + QStringLiteral("/opener")}, waitMs});
  }
  ~TFakeOpener()
  {
    SetShellOpener({});
    Release();
  }
  TFakeOpener(const TFakeOpener&) = delete;
  TFakeOpener& operator=(const TFakeOpener&) = delete;

  // The opener's calls, as argument lists.
  [[nodiscard]] QList<QStringList> Calls() const { return FTools.Calls(QStringLiteral("opener")); }
  // For an opener started without a wait: the calls once `count` have come.
  [[nodiscard]] QList<QStringList> CallsOnceMade(int count) const
  {
    return FTools.WaitForCalls(QStringLiteral("opener"), count);
  }
  // Lets a holding opener go on from a queued call, which runs only while
  // an open waits for the opener's end (serving the event loop); `served`
  // tells whether it ran. The open then waits until the opener ends.
  void LetGoFromTheWait(bool& served) const
  {
    WaitFor(kEndsOnItsOwnMs);
    served = false;
    QTimer::singleShot(0, &FQueued, [this, &served] {
      served = true;
      LetGo();
    });
  }

  // Lets a holding opener go on.
  void LetGo() const { QFile(Mark("go")).open(QIODevice::WriteOnly); }
  // Lets it go on and waits until it has (its folder goes with this
  // object); the next call holds on again.
  void Release() const
  {
    const int calls = static_cast<int>(Calls().size());
    if (!FHolds || calls == FReleased)
      return;
    FReleased = calls;
    LetGo();
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(Mark("done")) && timer.elapsed() < 60000)
      QThread::msleep(10);
    QFile::remove(Mark("go"));
    QFile::remove(Mark("done"));
  }

 private:
  [[nodiscard]] QString Mark(const char* name) const
  {
    return FTools.Folder() + u'/' + QLatin1String(name);
  }

  bool FHolds;
  // A call still queued when this object goes is dropped with it.
  QObject FQueued;
  // The calls let go so far: each holds on until it is.
  mutable int FReleased = 0;
  testproc::TFakeTools FTools;
};

// The texts of the messages shown, as `expected` has them with "<file>"
// standing for the file opened.
inline void ExpectMessages(const TRecordingMessageSink& sink, QStringList expected,
                           const QString& file)
{
  QStringList texts;
  for (const TMessageRequest& request : sink.Messages())
    texts << request.msg;
  expected.replaceInStrings(QStringLiteral("<file>"), file);
  EXPECT_EQ(texts, expected);
}

}  // namespace testopen
