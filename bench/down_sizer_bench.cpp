// The batch downsizer on 40 camera-sized photos (4000 x 3000, noisy, quality
// 92, written once): every photo loaded, shrunk into the 1024 x 768 box in
// high quality and saved as a progressive JPEG of quality 70, the wait window
// on screen. BM_DownSizeFiles repeats the run in place; BM_DownSizeFilesOnce
// is one run, for bench/compare/downsize.sh, which times whole processes of
// it beside vipsthumbnail and mogrify on the same photos (process start
// counted on both sides). With PICROVA_BENCH_WORK set, the photos live in
// $PICROVA_BENCH_WORK/downsize/photos.
#include "app/tools/down_sizer.h"
#include "bench/bench_photos.h"
#include "bench/bench_work.h"
#include "bench/widgets_bench.h"
#include "imaging/readers/format_registry.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPhotos = 40;

QString Folder(const char* name)
{
  const QString folder = BenchWorkFolder() + QStringLiteral("/downsize/") + QLatin1String(name);
  QDir().mkpath(folder);
  return folder;
}

// The photos, made once: a run of the comparison finds them already there.
const QStringList& Photos()
{
  static const QStringList photos = [] {
    QStringList list;
    const QString folder = Folder("photos");
    for (int i = 0; i < kPhotos; ++i) {
      const QString path = QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i, 2, 10, QChar(u'0'));
      if (!QFileInfo(path).isFile())
        WriteNoisyJpeg(path, NoisyPhoto(4000, 3000, 0x2545F491u + std::uint32_t(i) * 7919u), 92);
      list << path;
    }
    return list;
  }();
  return photos;
}

void EmptyFolder(const QString& folder)
{
  QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files))
    dir.remove(name);
}

void RunDownSize(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  if (!GlobalFileFormatList()) {
    InitializeReaderFileFormats();
    InitializeThumbnailFileFormats();
  }
  const QStringList& photos = Photos();
  const QString out = Folder("ours");
  for (auto _ : state) {
    state.PauseTiming();
    EmptyFolder(out);
    state.ResumeTiming();
    QStringList written;
    TDownSizer::QuickDownSizeEx(photos, written, {ds1024, false}, out);
    if (written.size() != photos.size()) {
      state.SkipWithError("not every photo was downsized");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * photos.size());
}

void BM_DownSizeFiles(benchmark::State& state)
{
  RunDownSize(state);
}
BENCHMARK(BM_DownSizeFiles)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_DownSizeFilesOnce(benchmark::State& state)
{
  RunDownSize(state);
}
BENCHMARK(BM_DownSizeFilesOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
