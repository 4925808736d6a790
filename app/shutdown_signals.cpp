#include "app/shutdown_signals.h"

#include "app/mainform.h"
#include "core/controls/wait_form.h"
#include "platform/signal_reader.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScopedValueRollback>

#include <csignal>
#include <system_error>
#include <vector>

namespace {

constexpr char kKeepProperty[] = "picrovaKeepThroughSessionEnd";

}  // namespace

void KeepThroughSessionEnd(QWidget& waitWindow)
{
  waitWindow.setProperty(kKeepProperty, true);
}

bool CancelModalLoops()
{
  bool anyUp = false;
  // A popup's own loop runs above everything else; a close ends it. The
  // count bounds the walk should one refuse to go.
  for (int left = int(QApplication::topLevelWidgets().size());
       left > 0 && QApplication::activePopupWidget(); --left) {
    QApplication::activePopupWidget()->close();
    anyUp = true;
  }
  std::vector<QPointer<QDialog>> dialogs;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible())
      continue;
    if (auto* wait = qobject_cast<TfmWait*>(window)) {
      // Its Cancel button asks whether to abort; the end of the session
      // has already answered.
      anyUp = true;
      if (!window->property(kKeepProperty).toBool() && wait->CancelButton()->isEnabled())
        wait->Cancel();
      continue;
    }
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog && dialog->isModal()) {
      dialogs.emplace_back(dialog);
      anyUp = true;
    }
  }
  // Each reject ends its own loop; the loops below it end as soon as the
  // ones above have returned.
  for (const QPointer<QDialog>& dialog : dialogs) {
    if (dialog && dialog->isVisible())
      dialog->reject();
  }
  return anyUp;
}

TSessionWindow SessionWindowOf(TMainForm& form)
{
  TMainState& state = form.State();
  return {&form, [&state] { return state.FInitialized && !state.FSorting; },
          [&state] { return state.FClosing; }};
}

TSessionEnd::TSessionEnd(QObject* parent) : QObject(parent)
{
  FSteps.setInterval(kStepMs);
  connect(&FSteps, &QTimer::timeout, this, &TSessionEnd::Step);
  try {
    FReader = std::make_unique<TSignalReader>(std::vector<int>{SIGTERM, SIGHUP, SIGINT});
    connect(FReader.get(), &TSignalReader::Received, this, &TSessionEnd::Begin);
  } catch (const std::system_error& e) {
    qWarning("The end of the session is not caught: %s", e.what());
  }
}

TSessionEnd::~TSessionEnd() = default;

void TSessionEnd::Attach(TSessionWindow window)
{
  FWindow = std::move(window);
  FPhase = TPhase::Attached;
  if (FBegun)
    QTimer::singleShot(0, this, &TSessionEnd::Step);
}

void TSessionEnd::Detach()
{
  FPhase = TPhase::Detached;
  FWindow = {};
  FSteps.stop();
}

void TSessionEnd::Begin()
{
  if (FBegun || FPhase == TPhase::Detached)
    return;
  FBegun = true;
  FSteps.start();
  Step();
}

void TSessionEnd::Step()
{
  if (!FBegun || FInStep || FPhase == TPhase::Detached)
    return;
  const QScopedValueRollback<bool> inStep(FInStep, true);
  const bool waiting = CancelModalLoops();
  if (FPhase != TPhase::Attached || !FWindow.Window)
    return;
  // A close under way goes on by itself (the window repeats it until its
  // workers have ended); a new one would only run its checks again.
  if (waiting || FWindow.Closing() || !FWindow.ReadyToClose())
    return;
  FWindow.Window->close();
}
