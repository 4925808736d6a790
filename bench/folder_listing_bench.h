#pragma once
// What the main window does when a folder is asked for (RefreshFolder of
// its folder navigator): the listing, the sort and the file list, and the
// fill of a thumbnail grid on screen; or the same without any grid, the
// listing alone, which is the floor of a folder open. The grid's paint
// reports the first one in which every visible cell shows its thumbnail.
#include "app/logic/folder_navigator.h"
#include "app/logic/mainstate.h"
#include "app/logic/selection_mirror.h"
#include "bench/bench_stats.h"
#include "imaging/readers/format_registry.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "imaging/ui/thumb_grid.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

inline void EnsureBenchFileFormats()
{
  static const bool formats = [] {
    if (!GlobalFileFormatList()) {
      InitializeReaderFileFormats();
      InitializeThumbnailFileFormats();
    }
    return true;
  }();
  (void)formats;
}

// The number of cells on screen when every one of them shows its picture
// (a thumbnail read or decoded is drawn; one still awaited is not), else 0.
inline int FullyShownCells(TThumbGrid& AGrid)
{
  const auto [first, count] = AGrid.CellsOnScreen();
  TBmpFileImageList& files = AGrid.FileList();
  const std::lock_guard<QRecursiveMutex> lock(files.ListLock());
  for (int i = first; i < first + count; ++i) {
    const TBmpFileEntry& entry = *files.Items(i);
    if (entry.FileType == tfbImage &&
        (!entry.JPGEntry || files.Buffer().EntryAwaited(entry.JPGEntry)))
      return 0;
  }
  return count;
}

// The grid at the main window's place: a client of 1920 x 1080.
class TWatchedGrid : public TThumbGrid {
public:
  static constexpr int kClientWidth = 1920;
  static constexpr int kClientHeight = 1080;

  explicit TWatchedGrid(int AThumbSize)
  {
    SetThumbWidthHeight(AThumbSize, AThumbSize);
    resize(kClientWidth + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
           kClientHeight + 2 * frameWidth());
    show();
  }

  // Called after the first paint that showed every visible cell's picture.
  std::function<void()> OnFullPaint;
  [[nodiscard]] int VisibleCells() const { return FVisibleCells; }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    TThumbGrid::paintEvent(event);
    if (!OnFullPaint)
      return;
    if (const int shown = FullyShownCells(*this); shown > 0) {
      FVisibleCells = shown;
      OnFullPaint();
    }
  }

private:
  int FVisibleCells = 0;
};

// The window around the navigator: everything but the grid is a no-op, as
// cheap as the window's own bookkeeping would be.
class TBenchNavHost : public TFolderNavHost, public TFileListView, public TThumbGridView,
                      public TSelectionHost {
public:
  explicit TBenchNavHost(TThumbGrid* AGrid) : FGrid(AGrid) {}

  void ShowTreeFolder(const QString& AFolder) override { FTree = AFolder; }
  [[nodiscard]] QString TreePath() const override { return FTree; }
  void RefreshShellTree() override {}
  void WatchFolder(const QString&) override {}
  void ShowStatusText(const QString&) override {}
  void ShowListingNote(const QString&) override {}
  void SetBusy(bool) override {}
  void ShowRecurseBox(bool) override {}
  void UncheckRecurseBox() override {}
  void FillGrid(const TBmpFileList& AList, bool ANewFolder, bool ARebuild) override
  {
    if (!FGrid)
      return;
    if (ANewFolder)
      FGrid->ThreadCreateThumbNailsList(AList, ARebuild, {});
    else
      FGrid->ThreadUpdateThumbNailsList(AList, ARebuild);
    FGrid->viewport()->update();
  }
  void PrefetchThumbnails(const QString& AFolder) override
  {
    if (FGrid)
      FGrid->PrefetchThumbnails(AFolder);
  }
  void UpdateGridSortOrder(const TBmpFileList& AList) override
  {
    if (FGrid)
      FGrid->UpdateSortOrderFrom(AList);
  }
  void ClearGrid() override
  {
    if (FGrid)
      FGrid->Clear();
  }
  void SetListCount(int ACount) override { FRows = ACount; }
  void LoadImage(const QString&, int) override {}
  void PostDelayedLoad(int) override {}
  [[nodiscard]] bool ViewHasBitmap() const override { return false; }
  void ClearView() override {}
  void PlayFolderSound() override {}
  void ResetSoundPlayers() override {}
  void StopSlideShow() override {}
  [[nodiscard]] bool FullScreenImageOpen() const override { return false; }
  void LeaveFullScreen() override {}
  void Beep() override {}
  void UpdateItems() override {}

  // The file list: no row selected.
  [[nodiscard]] int ItemCount() const override { return FRows; }
  [[nodiscard]] QString ItemFileName(int) const override { return {}; }
  [[nodiscard]] int SelectedCount() const override { return 0; }
  [[nodiscard]] bool IsSelected(int) const override { return false; }
  [[nodiscard]] int FirstSelected() const override { return -1; }
  void SetSelected(int, bool) override {}
  void ClearSelection() override {}
  void SelectAndFocus(int) override {}
  void ScrollIntoView(int) override {}

  // The grid as the selection sees it.
  void SetFocusedIndex(int AIndex) override
  {
    if (FGrid)
      FGrid->SetFocusedIndex(AIndex);
  }
  void SetItemSelected(int AIndex, bool ASelected) override
  {
    if (FGrid)
      FGrid->SelectItem(AIndex, ASelected);
  }
  bool IsItemSelected(int AIndex) const override
  {
    return FGrid && AIndex >= 0 && AIndex < FGrid->FileList().Count() &&
           FGrid->FileList().Items(AIndex)->Selected;
  }
  void ScrollFocusedIntoView() override
  {
    if (FGrid)
      FGrid->ScrollIntoVisibleRange(-1);
  }

private:
  TThumbGrid* FGrid;
  QString FTree;
  int FRows = 0;
};

// One navigator over a fresh window state, with or without a grid.
class TBenchNavigation {
public:
  explicit TBenchNavigation(TThumbGrid* AGrid) : FHost(AGrid)
  {
    FState.FInitialized = true;
    FState.FPreferences.FileFilter = ffImages;
  }

  void RefreshFolder(const QString& AFolder) { FNavigator.RefreshFolder(AFolder, QString()); }
  [[nodiscard]] const TBmpFileList& Files() const { return FState.FFileList; }

private:
  TMainState FState;
  TBenchNavHost FHost;
  TSelectionMirror FMirror{FState, FHost, FHost, FHost};
  TFolderNavigator FNavigator{FState, FHost, FMirror, FHost};
};

// The folder request until the first paint that shows every visible cell's
// thumbnail; false when that paint did not come within the limit.
inline bool OpenUntilFullPaint(TWatchedGrid& AGrid, TBenchNavigation& ANavigation,
                               const QString& AFolder, int ALimitMs)
{
  QEventLoop loop;
  bool painted = false;
  AGrid.OnFullPaint = [&] {
    painted = true;
    loop.quit();
  };
  ANavigation.RefreshFolder(AFolder);
  if (!painted) {
    QTimer::singleShot(ALimitMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  AGrid.OnFullPaint = {};
  return painted;
}

// Serves the event loop until ADone holds; false when it did not within the
// limit.
template <typename Done>
bool ServeUntil(Done&& ADone, int ALimitMs)
{
  QElapsedTimer waited;
  waited.start();
  while (!ADone() && waited.elapsed() < ALimitMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return ADone();
}

// Serves the event loop, idle between events, until ADone holds, looked at
// every 20 ms; false when it did not within the limit. Unlike ServeUntil,
// the waiting thread takes no core from the workers it waits for.
template <typename Done>
bool IdleUntil(Done&& ADone, int ALimitMs)
{
  if (ADone())
    return true;
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (ADone())
      loop.quit();
  });
  look.start(20);
  QTimer::singleShot(ALimitMs, &loop, &QEventLoop::quit);
  loop.exec();
  return ADone();
}

// Serves the event loop until the grid's workers have ended; true when
// every one of `ACount` files then has a cached thumbnail in the buffer
// (none built: a red cross would mean a file's cached one was not taken).
inline bool WaitAllCached(TThumbWindowEx& AGrid, int ACount, int ALimitMs)
{
  ServeUntil([&] { return !AGrid.ThreadsRunning(); }, ALimitMs);
  const std::lock_guard<QRecursiveMutex> lock(AGrid.GridLock());
  TBmpFileImageList& files = AGrid.FileList();
  if (AGrid.ThreadsRunning() || files.Count() != ACount)
    return false;
  for (int i = 0; i < files.Count(); ++i) {
    const TJPGEntry* thumbnail = files.Items(i)->JPGEntry;
    if (!thumbnail || !thumbnail->HasData() || thumbnail->RedCross())
      return false;
  }
  return true;
}

// Each iteration lists the folder alone and opens it through AOpen, which
// goes first alternating from pair to pair. AOpen is handed the clock
// started at the request and returns the milliseconds at which the open was
// complete, nothing when it failed. Untimed, the grid is then seen to give
// every file its cached thumbnail, and AReset leaves the folder. Medians of the pairs go into the counters "open_ms",
// "listing_ms" and "ratio".
template <typename Open, typename Reset>
void TimePairedOpensOf(benchmark::State& AState, TThumbWindowEx& AGrid, const QString& AFolder,
                       int ACount, int ALimitMs, Open&& AOpen, Reset&& AReset)
{
  std::vector<double> opens;
  std::vector<double> listings;
  std::vector<double> ratios;
  for (auto _ : AState) {
    bool listed = false;
    bool complete = false;
    double open = 0;
    RunAlternated(
      opens.size(),
      [&] {
        QElapsedTimer clock;
        clock.start();
        const std::optional<double> opened = AOpen(std::as_const(clock));
        complete = opened.has_value();
        open = opened.value_or(double(clock.nsecsElapsed()) / 1e6);
        complete = complete && WaitAllCached(AGrid, ACount, ALimitMs);
        AReset();
      },
      [&] {
        TBenchNavigation listing(nullptr);
        QElapsedTimer clock;
        clock.start();
        listing.RefreshFolder(AFolder);
        listings.push_back(double(clock.nsecsElapsed()) / 1e6);
        listed = listing.Files().Count() == ACount;
      });
    if (!listed) {
      AState.SkipWithError("the listing missed files");
      break;
    }
    AState.SetIterationTime(open / 1e3);
    opens.push_back(open);
    ratios.push_back(open / std::max(listings.back(), 1e-3));
    if (!complete) {
      AState.SkipWithError("the open did not show every cached thumbnail");
      break;
    }
  }
  AState.counters["open_ms"] = MedianOf(opens);
  AState.counters["listing_ms"] = MedianOf(listings);
  AState.counters["ratio"] = MedianOf(ratios);
}

// The same with the bare grid: a fresh navigator for every open, complete
// when AOpen returns true, the grid cleared after it.
template <typename Open>
void TimePairedOpens(benchmark::State& AState, TWatchedGrid& AGrid, const QString& AFolder,
                     int ACount, int ALimitMs, Open&& AOpen)
{
  std::optional<TBenchNavigation> navigation;
  TimePairedOpensOf(
    AState, AGrid, AFolder, ACount, ALimitMs,
    [&](const QElapsedTimer& AClock) -> std::optional<double> {
      if (!AOpen(navigation.emplace(&AGrid)))
        return std::nullopt;
      return double(AClock.nsecsElapsed()) / 1e6;
    },
    [&] {
      AGrid.Clear();
      navigation.reset();
    });
}
