// Opening a folder whose thumbnails are all cached in the program's own main
// window (1920 x 1080; display mode 2, the grid in the left pane, or 3, the
// grid in the large pane), from
// the window's RefreshFolder until the end of the first paint of its grid in
// which every visible cell shows its thumbnail; beside the listing alone of
// the same folder. The window starts in a private home on an empty folder
// and goes back there after every open, so each open is a new folder's.
// bench/compare/cached_open.sh prints the medians.
#include "app/mainform.h"
#include "bench/cached_folder.h"
#include "bench/folder_listing_bench.h"
#include "bench/widgets_bench.h"
#include "core/system/command_line.h"
#include "core/system/user_registry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>

#include <sys/stat.h>

#include <array>
#include <optional>

namespace {

constexpr int kPaintLimitMs = 60 * 1000;

// HOME and the XDG folders in the work folder while the window lives, so that
// its settings, recent lists and execute channel are the benchmark's own.
class TPrivateHome {
public:
  TPrivateHome()
  {
    const QString home = BenchWorkFolder() + QStringLiteral("/mainwindow-home");
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      FSaved[i] = qgetenv(kNames[i]);
      const QString path = i == 0 ? home : home + u'/' + QLatin1String(kFolders[i]);
      QDir().mkpath(path);
      qputenv(kNames[i], QFile::encodeName(path));
    }
    ::chmod(QFile::encodeName(home + QStringLiteral("/runtime")).constData(), 0700);
  }
  ~TPrivateHome()
  {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (FSaved[i].isNull())
        qunsetenv(kNames[i]);
      else
        qputenv(kNames[i], FSaved[i]);
    }
  }
  TPrivateHome(const TPrivateHome&) = delete;
  TPrivateHome& operator=(const TPrivateHome&) = delete;

private:
  static constexpr std::array<const char*, 5> kNames = {
    "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
  static constexpr std::array<const char*, 5> kFolders = {"", ".config", ".local/share",
                                                          ".cache", "runtime"};
  std::array<QByteArray, 5> FSaved;
};

// The program's arguments for as long as the window lives.
class TStartArguments {
public:
  explicit TStartArguments(const QString& AFolder)
      : FArgs{QByteArray("picrova"), QFile::encodeName(AFolder)},
        FArgv{FArgs[0].constData(), FArgs[1].constData()}
  {
    SetProgramArgumentBytes(int(FArgv.size()), FArgv.data());
  }
  ~TStartArguments()
  {
    FreeCommandLine();
    SetProgramArgumentBytes(0, nullptr);
  }
  TStartArguments(const TStartArguments&) = delete;
  TStartArguments& operator=(const TStartArguments&) = delete;

private:
  std::array<QByteArray, 2> FArgs;
  std::array<const char*, 2> FArgv;
};

// Sees the grid's paints: once armed, the first one that shows every
// visible cell's thumbnail is timed at its end and ends the wait. The paint
// is delivered from within the filter, so that the filter returns after it;
// it still runs inside the window's own paint, wherever that comes from (an
// update, or the repaint the listing's end asks for).
class TFullPaintWatch : public QObject {
public:
  explicit TFullPaintWatch(TThumbGrid& AGrid) : FGrid(AGrid)
  {
    FGrid.viewport()->installEventFilter(this);
  }

  // From the request until the end of that paint: its milliseconds on the
  // clock, nothing when it did not come within the limit.
  template <typename Request>
  std::optional<double> Until(const QElapsedTimer& AClock, Request&& ARequest, int ALimitMs)
  {
    QEventLoop loop;
    FPaintedMs.reset();
    FClock = &AClock;
    FLoop = &loop;
    ARequest();
    if (!FPaintedMs) {
      QTimer::singleShot(ALimitMs, &loop, &QEventLoop::quit);
      loop.exec();
    }
    FLoop = nullptr;
    FClock = nullptr;
    return FPaintedMs;
  }
  [[nodiscard]] int VisibleCells() const { return FCells; }

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override
  {
    if (!FClock || FPaintedMs || FInside || AEvent->type() != QEvent::Paint)
      return QObject::eventFilter(AWatched, AEvent);
    // What the paint draws cannot change while it runs: it is all on this
    // thread, and the workers only hand over through queued calls.
    const int shown = FullyShownCells(FGrid);
    FInside = true;
    QCoreApplication::sendEvent(AWatched, AEvent);
    FInside = false;
    if (shown > 0) {
      FPaintedMs = double(FClock->nsecsElapsed()) / 1e6;
      FCells = shown;
      FLoop->quit();
    }
    return true;
  }

private:
  TThumbGrid& FGrid;
  const QElapsedTimer* FClock = nullptr;
  QEventLoop* FLoop = nullptr;
  std::optional<double> FPaintedMs;
  bool FInside = false;
  int FCells = 0;
};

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

  const TPrivateHome home;
  // The program has run here before: no first-start set-up.
  WriteAppRegInteger(ApplicationTitle(), QStringLiteral("FirstStart"), 0);
  WriteAppRegInteger(ApplicationTitle(), QStringLiteral("DisplayMode"), displayMode);
  const TStartArguments arguments(empty);
  TMainForm form;
  form.resize(TWatchedGrid::kClientWidth, TWatchedGrid::kClientHeight);
  form.show();
  auto* grid = form.findChild<TThumbGrid*>();
  if (!grid || !ServeUntil([&] { return form.State().FInitialized; }, kPaintLimitMs) ||
      !Settle(form, *grid, kPaintLimitMs) || !grid->isVisible()) {
    state.SkipWithError("the main window did not start");
    return;
  }
  TFullPaintWatch watch(*grid);
  TimePairedOpensOf(
    state, *grid, folder, count, kPaintLimitMs,
    [&](const QElapsedTimer& AClock) {
      return watch.Until(AClock, [&] { form.RefreshFolder(folder, QString()); }, kPaintLimitMs);
    },
    [&] {
      form.RefreshFolder(empty, QString());
      Settle(form, *grid, kPaintLimitMs);
    });
  state.counters["images"] = count;
  state.counters["display_mode"] = displayMode;
  state.counters["cells"] = watch.VisibleCells();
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
