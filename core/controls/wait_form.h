#pragma once
// The wait and progress window of long operations on the main thread, and
// the waits that keep the windows alive meanwhile. The window blocks the
// other windows like a modal dialog while the caller's code keeps running.
#include "core/text/bd_timer.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// What a wait needs from outside, so that tests can drive it.
struct TWaitServices {
  const TTickClock* clock = nullptr;      // nullptr: the default clock
  std::function<void(int ms)> sleep;      // empty: the thread sleeps (0 yields)
  std::function<void()> processMessages;  // empty: the pending events are processed
};

// Without message processing a plain sleep; with it the pending messages are
// processed in steps that grow with the time waited (a quarter of it, at
// most 100 ms).
void WaitMilliseconds(int ms, bool processMessages);
void WaitMilliseconds(int ms, bool processMessages, const TWaitServices& services);

// While the timer has not run out: processes the pending messages and
// answers false. Once it has: true, without processing anything.
bool TimeOutWithMessages(const TBdTimer& timer);

// A small busy animation: a page moving from one folder to another.
class TBusyAnimation : public QWidget {
  Q_OBJECT
 public:
  explicit TBusyAnimation(QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {260, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int FTimerId = 0;
  int FPhase = 0;
};

class TfmWait : public QDialog {
  Q_OBJECT
 public:
  explicit TfmWait(QWidget* owner = nullptr);
  ~TfmWait() override;

  // Shows the window (without a modal loop) for a new operation.
  void Show(const QString& caption, const QString& header);
  void SetHeader(const QString& header);
  // The bar shows Progress and is visible exactly when Progress >= 0.
  void ProgressStatus(int progress, const QString& status, const QString& timeLeft);
  // Restarts the pacing timer.
  void SetTime(std::uint32_t initMS);
  // TimeOutWithMessages on the pacing timer; the argument has no effect.
  bool TimeOut(bool releaseTimeSlice = false);
  void Cancel() { FCancelled = true; }
  void DisableCancel();
  // The program closes the window: no abort question.
  void Close();
  // Frees the window once the event loop is reached; while the abort
  // question is open the question is closed first (without cancelling).
  void Release();

  [[nodiscard]] bool Cancelled() const { return FCancelled; }
  [[nodiscard]] TBdTimer& Timer() { return FTimer; }
  [[nodiscard]] bool InDialog() const { return FInDialog; }
  [[nodiscard]] QLabel* HeaderLabel() const { return FLbHeader; }
  [[nodiscard]] QLabel* StatusLabel() const { return FLbStatus; }
  [[nodiscard]] QLabel* TimeLeftLabel() const { return FLbTimeLeft; }
  [[nodiscard]] QProgressBar* ProgressBar() const { return FPbProgress; }
  [[nodiscard]] QPushButton* CancelButton() const { return FBtnCancel; }

  // Cancel and Esc ask the abort question instead of closing.
  void reject() override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void AskAbort();

  TBusyAnimation* FAnimate;
  QLabel* FLbHeader;
  QLabel* FLbStatus;
  QProgressBar* FPbProgress;
  QLabel* FLbTimeLeft;
  QPushButton* FBtnCancel;
  bool FCancelled = false;
  bool FUserClose = false;
  bool FDestroying = false;
  bool FInDialog = false;
  bool FReleasePending = false;
  QPointer<QWidget> FActiveWindow;
  TBdTimer FTimer;
};
