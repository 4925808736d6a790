#pragma once
// The walk both wizards' scans and runs make over their files, from the last
// to the first, behind the wait window. The window is reached through a
// small interface, so that tests script it; the program hands in TfmWait.
#include "core/text/bd_timer.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class TWizardProgress {
 public:
  virtual ~TWizardProgress() = default;
  // Shows the window for this walk (once; later calls only change texts).
  virtual void Show(const QString& caption, const QString& header) = 0;
  virtual void ProgressStatus(int progress, const QString& status, const QString& timeLeft) = 0;
  [[nodiscard]] virtual bool Cancelled() const = 0;
  // Lets the windows handle their pending events.
  virtual void ProcessMessages() = 0;
};

struct TWizardWalkTexts {
  QString Caption;
  QString Header;
};

// Handles entry `index` (it may remove that entry: the walk only goes on to
// lower indexes).
using TWizardWalkStep = std::function<void(qsizetype index)>;
using TWizardWalkName = std::function<QString(qsizetype index)>;

// The scan: entries count - 1 down to 0. Before each file, once 250 ms have
// passed since the last update, the window shows (the first time), with the
// share of files read, the time left and "Processing file '%s'..."; a
// Cancel seen then stops the walk with false. A short scan never shows the
// window at all.
bool WalkWizardScan(qsizetype count, const TWizardWalkName& nameOf, const TWizardWalkStep& step,
                    TWizardProgress& progress, const TWizardWalkTexts& texts,
                    const TTickClock* clock = nullptr);

// A run over chosen entries (indexes, handled from the last to the first):
// the window shows at once; before each file Cancel stops the run (false),
// else the share done, the time left and the file's name are shown.
bool WalkWizardRun(const std::vector<qsizetype>& indexes, const TWizardWalkName& nameOf,
                   const TWizardWalkStep& step, TWizardProgress& progress,
                   const TWizardWalkTexts& texts, const TTickClock* clock = nullptr);

// "Processing file '%s'..." with the name without its folder.
QString WizardProcessingText(const QString& fileName);

// Removes the entries marked in `drop` (one flag per entry), keeping the
// others in their order; one pass, so a long list is sifted in linear time.
template <class TList>
void DropMarkedEntries(TList& list, const std::vector<bool>& drop)
{
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!drop[i]) {
      if (kept != i)
        list[kept] = std::move(list[i]);
      ++kept;
    }
  list.erase(list.begin() + std::ptrdiff_t(kept), list.end());
}
