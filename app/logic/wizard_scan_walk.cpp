/*
 * Drives a per-file step over a list from its end to its start while keeping a progress window up
 * to date. The scan reports at timed intervals, whereas the run reports before each file. In both,
 * the step runs on the calling thread, so the window handles its events only when the walk calls
 * ProcessMessages. False means the walk was cancelled, and steps already done stay done.
 */
#include "app/logic/wizard_scan_walk.h"

#include "core/language/common_texts.h"
#include "core/text/time_left.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr std::uint32_t kPaceMs = 250;

}  // namespace

QString WizardProcessingText(const QString& fileName)
{
  QString text = slngDefProcessingFile;
  return text.replace(QStringLiteral("%s"), QFileInfo(fileName).fileName());
}

bool WalkWizardScan(qsizetype count, const TWizardWalkName& nameOf, const TWizardWalkStep& step,
                    TWizardProgress& progress, const TWizardWalkTexts& texts,
                    const TTickClock* clock)
{
  TTimeLeft timeLeft(clock);
  timeLeft.Reset();
  TBdTimer pace(kPaceMs, clock);
  bool shown = false;
  // Going downwards lets the step remove entry i without shifting the entries still to come.
  for (qsizetype i = count - 1; i >= 0; --i) {
    if (pace.TimeOut()) {
      if (!shown) {
        progress.Show(texts.Caption, texts.Header);
        shown = true;
      }
      // Counts the entries already handled: with count 200 and i at 149, 50 are done, which gives
      // 25. The loop body never runs with count 0, so the division holds.
      const int percent = int((count - 1 - i) * 100 / count);
      progress.ProgressStatus(percent, WizardProcessingText(nameOf(i)),
                              timeLeft.EstimateTimeLeft(float(percent)));
      // A click handled by ProcessMessages below is noticed at the next update, so steps go on
      // until then.
      if (progress.Cancelled())
        return false;
      progress.ProcessMessages();
      pace.SetTime(kPaceMs);
    }
    step(i);
  }
  return true;
}

bool WalkWizardRun(const std::vector<qsizetype>& indexes, const TWizardWalkName& nameOf,
                   const TWizardWalkStep& step, TWizardProgress& progress,
                   const TWizardWalkTexts& texts, const TTickClock* clock)
{
  TTimeLeft timeLeft(clock);
  timeLeft.Reset();
  progress.Show(texts.Caption, texts.Header);
  std::vector<qsizetype> order = indexes;
  // Highest first, so {1, 7, 4} is handled as 7, 4, 1 and a removal leaves the remaining indexes
  // valid. Repeated indexes are not merged.
  std::sort(order.begin(), order.end(), std::greater<>());
  const auto count = qsizetype(order.size());
  for (qsizetype n = 0; n < count; ++n) {
    if (progress.Cancelled())
      return false;
    const int percent = int(n * 100 / count);
    progress.ProgressStatus(percent, WizardProcessingText(nameOf(order[n])),
                            timeLeft.EstimateTimeLeft(float(percent)));
    progress.ProcessMessages();
    step(order[n]);
  }
  return true;
}
