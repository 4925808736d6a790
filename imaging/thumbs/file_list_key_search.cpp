/*
 * Collects typed keys into a prefix and, once typing pauses, selects the next list entry whose
 * bare name starts with it. KeyPress stores the key and starts the tick timer; Tick polls until
 * the pause is long enough, stops the timer and runs the search once.
 */
#include "imaging/thumbs/file_list_key_search.h"

#include <QTimer>

namespace {

constexpr int kTickMs = 100;
constexpr std::uint32_t kSequenceMs = 1000;
constexpr std::uint32_t kSearchDelayMs = 500;

QString NameWithoutFolder(const QString& path)
{
  return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace

TFileListKeySearch::TFileListKeySearch(TBmpFileList& AList, const TTickClock* Clock)
    : FFileList(AList), FTimer(std::make_unique<QTimer>()), FKeyTimer(0, Clock)
{
  FTimer->setInterval(kTickMs);
  QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { Tick(); });
}

TFileListKeySearch::~TFileListKeySearch() = default;

bool TFileListKeySearch::TimerActive() const
{
  return FTimer->isActive();
}

void TFileListKeySearch::KeyPress(QChar AKey)
{
  if (FKeyTimer.GetTimeDif() >= kSequenceMs)
    FKeySequence.clear();
  if (FFileList.Count() > 1 && FFileList.LastSelected() >= 0) {
    FKeySequence.append(AKey);
    FTimer->start();
    FKeyTimer.SetTime(kSequenceMs);
  }
}

void TFileListKeySearch::Tick()
{
  FSelectedIndex = -1;
  if (FKeySequence.isEmpty() || FKeyTimer.GetTimeDif() <= kSearchDelayMs)
    return;
  FTimer->stop();
  Search();
}

void TFileListKeySearch::Search()
{
  const int count = FFileList.Count();
  // A last selected index beyond the end counts as none, so the search starts at entry 0.
  const int last = FFileList.LastSelected() < count ? FFileList.LastSelected() : -1;
  // After the last selected entry to the end, then from the start round to
  // it, so the same key steps through the names that begin with it.
  for (int n = 0; n < count; ++n) {
    // With 5 entries and last = 3 the order is 4, 0, 1, 2, 3: the selected entry itself is tried
    // last.
    const int i = (last + 1 + n) % count;
    if (NameWithoutFolder(FFileList.Items(i)->FileName)
          .startsWith(FKeySequence, Qt::CaseInsensitive)) {
      FFileList.SelectIndexEntry(i, true);
      FSelectedIndex = i;
      if (FOnIndexChange)
        FOnIndexChange();
      FKeyTimer.SetTime(kSequenceMs);
      return;
    }
  }
  // Without a match the keys are dropped, so the next one starts a new prefix.
  FKeySequence.clear();
}
