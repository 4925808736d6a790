// Painting the thumbnail grid: a 1920 x 1080 client at the preferences'
// default thumbnail size (100) over a buffer of 10,000 thumbnails built in
// code, scrolled to its start, middle and end. The first paint at a place,
// repeated paints there, and paints while a builder thread delivers
// thumbnails into the same grid. The counter "cells" is the number of cells
// a paint draws; bench/compare/thumb_grid.sh puts a paint beside tjbench
// decoding one of these thumbnails that many times.
#include "bench/widgets_bench.h"
#include "imaging/thumbs/thumb_cache_file.h"
#include "imaging/ui/thumb_grid.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

constexpr int kEntries = 10000;
constexpr int kThumbSize = 100;
constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;

// A photo-like thumbnail of the grid's size (100 x 75).
QImage ThumbnailPicture(int number)
{
  QImage picture(kThumbSize, kThumbSize * 3 / 4, QImage::Format_RGB888);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 7 + y * 3 + number) % 256, (x * x + y) % 256, (x ^ y) * 5 % 256));
  return picture;
}

std::unique_ptr<TJPGEntry> Thumbnail(const QString& name, int number)
{
  auto entry = std::make_unique<TJPGEntry>(name, 44000.5, 2000000, 4000, 3000, false);
  if (!entry->SetBitmap(ThumbnailPicture(number)))
    std::abort();
  return entry;
}

// The thumbnail the comparison decodes, written where the script finds it.
void WriteSampleThumbnail()
{
  const QByteArray work = qgetenv("PICROVA_BENCH_WORK");
  if (work.isEmpty())
    return;
  const QString folder = QFile::decodeName(work) + QStringLiteral("/thumbgrid");
  QDir().mkpath(folder);
  QFile file(folder + QStringLiteral("/thumbnail.jpg"));
  if (file.open(QIODevice::WriteOnly))
    file.write(Thumbnail(QString(), 1)->JPGData());
}

// The grid with kEntries records, each linked to its thumbnail in the buffer.
class TBenchGrid : public TThumbGrid {
public:
  TBenchGrid()
  {
    SetThumbWidthHeight(kThumbSize, kThumbSize);
    TBmpFileList list;
    for (int i = 0; i < kEntries; ++i)
      list.AddFile(QStringLiteral("/photos/bench/img_%1.jpg").arg(i, 5, 10, QChar(u'0')), timespec{},
                   2000000, tfbImage);
    FileList().Assign(list, false);
    FileList().VerifyBufferFile();
    const std::unique_ptr<TJPGEntry> thumbnails[] = {Thumbnail({}, 1), Thumbnail({}, 2), Thumbnail({}, 3)};
    for (int i = 0; i < kEntries; ++i)
      if (!FileList().UpdateJPGEntry(i, thumbnails[i % 3].get()))
        std::abort();
    resize(kClientWidth + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
           kClientHeight + 2 * frameWidth());
    ensurePolished();
    show();
  }
  ~TBenchGrid() override { Clear(); }

  // The way a builder hands in a thumbnail, from its own thread.
  void Deliver(int index, TJPGEntry* thumbnail)
  {
    TBmpFileEntry entry = *FileList().Items(index);
    UpdateEntry(nullptr, &entry, thumbnail);
  }

  // One paint of the whole client into an image, as the screen would get it.
  void Paint(QImage& target) { viewport()->render(&target); }
};

// Start, middle and end of the scroll range.
int ScrollPlace(TBenchGrid& grid, int place)
{
  QScrollBar* bar = grid.verticalScrollBar();
  return place == 0 ? 0 : place == 1 ? bar->maximum() / 2 : bar->maximum();
}

const char* PlaceName(int place)
{
  return place == 0 ? "start" : place == 1 ? "middle" : "end";
}

void BM_ThumbGridFirstPaint(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  WriteSampleThumbnail();
  TBenchGrid grid;
  QImage target(grid.viewport()->size(), QImage::Format_RGB32);
  const int place = ScrollPlace(grid, int(state.range(0)));
  for (auto _ : state) {
    // Away and back, so every paint meets the place afresh.
    state.PauseTiming();
    grid.verticalScrollBar()->setValue(place == 0 ? grid.verticalScrollBar()->maximum() : 0);
    grid.Paint(target);
    grid.verticalScrollBar()->setValue(place);
    state.ResumeTiming();
    grid.Paint(target);
  }
  state.counters["cells"] = grid.CellsOnScreen().second;
  state.SetLabel(PlaceName(int(state.range(0))));
}
BENCHMARK(BM_ThumbGridFirstPaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ThumbGridRepeatedPaint(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  TBenchGrid grid;
  QImage target(grid.viewport()->size(), QImage::Format_RGB32);
  grid.verticalScrollBar()->setValue(ScrollPlace(grid, int(state.range(0))));
  grid.Paint(target);
  for (auto _ : state)
    grid.Paint(target);
  state.counters["cells"] = grid.CellsOnScreen().second;
  state.SetLabel(PlaceName(int(state.range(0))));
}
BENCHMARK(BM_ThumbGridRepeatedPaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ThumbGridPaintWhileDelivering(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  TBenchGrid grid;
  QImage target(grid.viewport()->size(), QImage::Format_RGB32);
  const int place = ScrollPlace(grid, int(state.range(0)));
  grid.verticalScrollBar()->setValue(place);
  const int first = grid.Layout().FirstVisibleIndex();
  const int cells = grid.CellsOnScreen().second;
  std::atomic<bool> stop{false};
  std::atomic<long long> delivered{0};
  // Deliveries into the cells on screen, as a builder of this folder would.
  // A QThread, as the builders are: Qt keeps no adopted thread behind.
  std::unique_ptr<QThread> builder(QThread::create([&] {
    const std::unique_ptr<TJPGEntry> thumbnail = Thumbnail({}, 4);
    for (int n = 0; !stop.load(); ++n) {
      grid.Deliver(first + n % cells, thumbnail.get());
      delivered.fetch_add(1);
      // About the pace of a builder that decodes a photo per thumbnail.
      QThread::msleep(2);
    }
  }));
  builder->start();
  for (auto _ : state) {
    grid.Paint(target);
    // The queued repaints of the deliveries, as the event loop runs them;
    // only the grid's own events, so no input device is made on the way.
    QCoreApplication::sendPostedEvents(&grid);
  }
  stop.store(true);
  builder->wait();
  QCoreApplication::sendPostedEvents(&grid);
  state.counters["cells"] = cells;
  state.counters["deliveries"] = double(delivered.load());
  state.SetLabel(PlaceName(int(state.range(0))));
}
BENCHMARK(BM_ThumbGridPaintWhileDelivering)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
