#pragma once
// The end of a session: SIGTERM, SIGHUP or SIGINT (the desktop's log-out, a
// shutdown, a service manager, Ctrl+C in a terminal) closes the main window
// the way the user's close does, so that its preferences, position, recent
// lists and thumbnail caches are kept and the program ends with exit code 0.
// What waits for the user is ended first as its Cancel would end it; the
// close itself waits for the start-up and a running listing to finish. A
// second signal ends the program at once (TSignalReader). A signal the
// program was started with ignored (nohup, a shell's background job) stays
// ignored: its user asked for the program to outlive it.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;
class TMainForm;
class TSignalReader;

// A wait window that the end of a session lets run to its end instead of
// cancelling it: the thumbnail caches' load and save, which the close
// itself relies on.
void KeepThroughSessionEnd(QWidget& waitWindow);

// Ends what waits for the user as its Cancel would end it: popup menus
// close, modal dialogs are rejected (a wizard's reject is its Cancel), and
// wait windows whose Cancel is enabled are cancelled without the abort
// question (those kept through the session's end, and those whose Cancel
// is disabled, go on). True when anything modal was still up; the loops
// it ended return once control is back in them.
bool CancelModalLoops();

// What the end of a session needs of the window it closes.
struct TSessionWindow {
  QPointer<QWidget> Window;
  std::function<bool()> ReadyToClose;  // the start-up is complete, no listing runs
  std::function<bool()> Closing;       // its close has begun
};

[[nodiscard]] TSessionWindow SessionWindowOf(TMainForm& form);

class TSessionEnd : public QObject {
  Q_OBJECT
public:
  // Catches the three signals (but those ignored at the start); when that
  // cannot be set up, a warning says so and the signals keep their
  // disposition (by default the program simply ends).
  explicit TSessionEnd(QObject* parent = nullptr);
  ~TSessionEnd() override;

  // The window a signal closes. A signal taken before (while the window is
  // being built) has ended the dialogs shown meanwhile; the close follows.
  void Attach(TSessionWindow window);
  // The window is going away by itself: nothing is left to close.
  void Detach();

  [[nodiscard]] bool Begun() const { return FBegun; }
  // How often the steps are repeated while the close waits.
  static constexpr int kStepMs = 250;

private:
  enum class TPhase { Waiting, Attached, Detached };

  void Begin();
  // Ends what waits, then closes once nothing waits and the window is
  // ready; repeated until the program ends.
  void Step();

  std::unique_ptr<TSignalReader> FReader;
  TSessionWindow FWindow;
  TPhase FPhase = TPhase::Waiting;
  QTimer FSteps;
  bool FBegun = false;
  bool FInStep = false;
};
