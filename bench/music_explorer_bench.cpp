// The music explorer on the index benchmark's 1,000 MP3 files: browsing the
// folder, from the call until the end event with the tree and the track
// list filled (offscreen); the browse thread's listing and reading alone,
// which bench/compare/music_explorer.sh sets beside the TagLib reader over
// the same files; and the fill of the tree and the track list from a read
// index, the part of the browse that the main thread does.
#include "bench/bench_mp3.h"
#include "bench/widgets_bench.h"
#include "music/mp3_browse_thread.h"
#include "music/ui/music_explorer.h"
#include "music/ui/music_tree.h"
#include "music/ui/track_list.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

namespace {

using benchmp3::Folder;
using benchmp3::kFileCount;

void BM_Mp3ExplorerBrowse(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  const QString folder = Folder().path;
  TPnMP3Explorer explorer;
  explorer.resize(900, 600);
  explorer.show();
  QEventLoop loop;
  explorer.OnBrowseCompleted = [&loop](QObject*) { loop.quit(); };
  for (auto _ : state) {
    explorer.BrowseFolder(folder);
    loop.exec();
    QCoreApplication::processEvents();
    if (explorer.TagList().Count() != kFileCount || explorer.LvMP3->Count() != kFileCount) {
      state.SkipWithError("the browse did not list every file");
      return;
    }
  }
  state.counters["files_per_second"] =
      benchmark::Counter(kFileCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Mp3ExplorerBrowse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mp3BrowseThreadRead(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  const QString folder = Folder().path + u'/';
  for (auto _ : state) {
    TMP3TagList list;
    TMp3BrowseThread thread(list, folder);
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    thread.wait();
    if (list.Count() != kFileCount) {
      state.SkipWithError("the thread did not read every file");
      return;
    }
  }
  state.counters["files_per_second"] =
      benchmark::Counter(kFileCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Mp3BrowseThreadRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mp3ExplorerFill(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  TMP3TagList index;
  index.AddTags(Folder().files);
  TPnMP3Explorer explorer;
  explorer.resize(900, 600);
  explorer.show();
  for (auto _ : state) {
    explorer.TvTreeMP3->Setup(nullptr);
    explorer.TvTreeMP3->Resynchronize(index);
    QCoreApplication::processEvents();
    if (explorer.LvMP3->Count() != kFileCount) {
      state.SkipWithError("the track list is not filled");
      return;
    }
  }
  state.counters["files_per_second"] =
      benchmark::Counter(kFileCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Mp3ExplorerFill)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
