// Opening a folder whose thumbnails are all cached in the program's own main
// window, sized 1920 x 1080 after its start-up as a full-HD session has it
// (display mode 2, the grid in the left pane, or 3, the grid in the large
// pane), from the window's RefreshFolder until the end of the first paint of
// its grid in which every visible cell shows its thumbnail; beside the
// listing alone of the same folder. The window starts, in the home of a
// user who has finished the set-up (the profile bench/compare/cached_open.sh
// hands over), on an empty folder and goes back there after every open, so
// each open is a new folder's: it reads the cache file again and decodes
// what it shows, which the run checks, as it checks the window's size and
// its grid's viewport. The script prints the medians.
#include "app/mainform.h"
#include "bench/cached_folder.h"
#include "bench/folder_listing_bench.h"
#include "bench/main_window_bench.h"
#include "bench/widgets_bench.h"
#include "core/system/user_registry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QScrollBar>

#include <optional>

namespace {

constexpr int kPaintLimitMs = 60 * 1000;
constexpr QSize kWindowSize(1920, 1080);

// The grid's viewport in a window of that size, as this program lays it out
// on the benchmark's platform with its own start-up settings, the scroll
// bar of a large folder shown: the grid in the left pane (mode 2) or in the
// large pane (mode 3).
QSize ExpectedViewport(int ADisplayMode)
{
  return ADisplayMode == 2 ? QSize(278, 947) : QSize(1594, 947);
}

// Sees the grid's paints: once armed, the first one that shows every
// visible cell's thumbnail is timed at its end and ends the wait. The paint
// is delivered from within the filter, so that filter returns after it;
// it still runs inside the window's own paint, wherever that comes from (an
// update, or the repaint the listing's end asks for). The window's and the
// viewport's sizes are taken at that paint, and what the cache files saw of
// the open: the directories read and the thumbnails decoded since the
// request.
class TFullPaintWatch : public QObject {
public:
  explicit TFullPaintWatch(TThumbGrid& AGrid) : FGrid(AGrid)
  {
    FGrid.viewport()->installEventFilter(this);
  }

  struct TPaint {
    double Ms = 0;
    int Cells = 0;
    QSize Window;
    QSize Viewport;
    TThumbCacheCounts Done;
  };

  // From the request until the end of that paint; nothing when it did not
  // come within the limit.
  template <typename Request>
  std::optional<TPaint> Until(const QElapsedTimer& AClock, Request&& ARequest, int ALimitMs)
  {
    QEventLoop loop;
    FPaint.reset();
    FClock = &AClock;
    FLoop = &loop;
    FBefore = ThumbCacheCounts();
    ARequest();
    if (!FPaint) {
      QTimer::singleShot(ALimitMs, &loop, &QEventLoop::quit);
      loop.exec();
    }
    FLoop = nullptr;
    FClock = nullptr;
    return FPaint;
  }

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override
  {
    if (!FClock || FPaint || FInside || AEvent->type() != QEvent::Paint)
      return QObject::eventFilter(AWatched, AEvent);
    // What the paint draws cannot change while it runs: it is all on this
    // thread, and the workers only hand over through queued calls.
    const int shown = FullyShownCells(FGrid);
    FInside = true;
    QCoreApplication::sendEvent(AWatched, AEvent);
    FInside = false;
    if (shown > 0) {
      const double ms = double(FClock->nsecsElapsed()) / 1e6;
      const TThumbCacheCounts after = ThumbCacheCounts();
      FPaint = TPaint{ms, shown, FGrid.window()->size(), FGrid.viewport()->size(),
                      {after.DirectoriesRead - FBefore.DirectoriesRead,
                       after.ThumbnailsDecoded - FBefore.ThumbnailsDecoded}};
      FLoop->quit();
    }
    return true;
  }

private:
  TThumbGrid& FGrid;
  const QElapsedTimer* FClock = nullptr;
  QEventLoop* FLoop = nullptr;
  std::optional<TPaint> FPaint;
  TThumbCacheCounts FBefore;
  bool FInside = false;
};

// The grid as the open left it, once its scroll bar has come: what the
// window shows of the folder.
struct TSettledGrid {
  QSize Viewport;
  int Cells = 0;
};

// Why an open does not stand for what its line says: a window of another
// size; a grid not of that window's layout, or whose timed paint showed
// other cells than the grid shows once settled (that paint may come before
// the scroll bar, whose showing is queued, has narrowed the viewport); or an
// open that did not read its folder's cache file or did not decode what it
// showed. Empty when it stands.
QString FaultOf(const TFullPaintWatch::TPaint& APaint, const TSettledGrid& ASettled,
                QSize AExpected, int ABarWidth)
{
  const auto size = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
  if (APaint.Window != kWindowSize)
    return QStringLiteral("the window was %1, not %2").arg(size(APaint.Window), size(kWindowSize));
  if (ASettled.Viewport != AExpected)
    return QStringLiteral("the grid's viewport was %1, not %2 in a %3 window")
      .arg(size(ASettled.Viewport), size(AExpected), size(kWindowSize));
  const bool sameViewport =
    APaint.Viewport.height() == AExpected.height() &&
    (APaint.Viewport.width() == AExpected.width() ||
     APaint.Viewport.width() == AExpected.width() + ABarWidth);
  if (!sameViewport || APaint.Cells != ASettled.Cells)
    return QStringLiteral("the timed paint showed %1 cells in %2, the settled grid %3 in %4")
      .arg(APaint.Cells).arg(size(APaint.Viewport)).arg(ASettled.Cells)
      .arg(size(ASettled.Viewport));
  if (APaint.Done.DirectoriesRead < 1 ||
      APaint.Done.ThumbnailsDecoded < std::uint64_t(APaint.Cells))
    return QStringLiteral("the open read %1 cache directories and decoded %2 thumbnails for %3 "
                          "cells: not all afresh")
      .arg(APaint.Done.DirectoriesRead).arg(APaint.Done.ThumbnailsDecoded).arg(APaint.Cells);
  return {};
}

// Until the window's listing has ended and its grid's workers are done.
bool Settle(TMainForm& AForm, TThumbGrid& AGrid, int ALimitMs)
{
  return ServeUntil([&] { return !AForm.State().FSorting && !AGrid.ThreadsRunning(); }, ALimitMs);
}

void BM_CachedOpenMainWindow(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  EnsureBenchFileFormats();
  const int count = int(state.range(0));
  const int displayMode = int(state.range(1));
  const QString folder = CachedFolder(count);
  const QString empty = BenchWorkFolder() + QStringLiteral("/cachedopen/empty/");
  QDir().mkpath(empty);

  const TProgramTitle title;
  const TPrivateHome home;
  WriteAppRegInteger(ApplicationTitle(), QStringLiteral("DisplayMode"), displayMode);
  const TStartArguments arguments(empty);
  TMainForm form;
  form.show();
  auto* grid = form.findChild<TThumbGrid*>();
  if (!grid || !ServeUntil([&] { return form.State().FInitialized; }, kPaintLimitMs) ||
      !Settle(form, *grid, kPaintLimitMs) || !grid->isVisible()) {
    state.SkipWithError("the main window did not start");
    return;
  }
  // The size a user's session has: set once the window has taken its saved
  // position at its first activation, which would undo an earlier one.
  form.resize(kWindowSize);
  ServeUntil([&] { return form.size() == kWindowSize; }, kPaintLimitMs);
  if (form.size() != kWindowSize) {
    state.SkipWithError("the main window did not take the size of a full-HD session");
    return;
  }
  TFullPaintWatch watch(*grid);
  const QSize expected = ExpectedViewport(displayMode);
  std::optional<TFullPaintWatch::TPaint> last;
  TSettledGrid settled;
  QString fault;
  TimePairedOpensOf(
    state, *grid, folder, count, kPaintLimitMs,
    [&](const QElapsedTimer& AClock) -> std::optional<double> {
      last = watch.Until(AClock, [&] { form.RefreshFolder(folder, QString()); }, kPaintLimitMs);
      return last ? std::optional<double>(last->Ms) : std::nullopt;
    },
    [&] {
      settled = {grid->viewport()->size(), grid->CellsOnScreen().second};
      if (last && fault.isEmpty())
        fault = FaultOf(*last, settled, expected, grid->verticalScrollBar()->width());
      form.RefreshFolder(empty, QString());
      Settle(form, *grid, kPaintLimitMs);
    });
  if (!fault.isEmpty()) {
    state.SkipWithError(fault.toStdString().c_str());
    return;
  }
  state.counters["images"] = count;
  state.counters["display_mode"] = displayMode;
  state.counters["cells"] = settled.Cells;
  state.counters["viewport_width"] = settled.Viewport.width();
  state.counters["viewport_height"] = settled.Viewport.height();
  state.counters["cache_bytes"] =
    double(QFileInfo(folder + QLatin1String(kThumbCacheFileName)).size());
}
BENCHMARK(BM_CachedOpenMainWindow)
  ->Args({100, 2})
  ->Args({1000, 2})
  ->Args({10000, 2})
  ->Args({10000, 3})
  ->Iterations(9)
  ->UseManualTime()
  ->Unit(benchmark::kMillisecond);

}  // namespace
