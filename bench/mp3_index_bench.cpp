// Indexing a folder of MP3 files: tags and MPEG headers of 1,000 files that
// the benchmark writes itself (ID3v2.3 and 2.4, some with an ID3v1 tag, a
// few with a large picture frame, constant-bit-rate frames), warm cache, one
// thread, reported as files per second. bench/compare/mp3_index.sh runs the
// same files through the public readers and checks that all agree.
#include "bench/bench_mp3.h"
#include "music/mp3_tag_list.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

namespace {

using benchmp3::Folder;
using benchmp3::kFileCount;
using benchmp3::TFolder;

// Rows "file<TAB>title<TAB>artist<TAB>album<TAB>bit rate" in file order, for
// the agreement check of the comparison.
void DumpRows(const TMP3TagList& list, const QString& path)
{
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly))
    return;
  for (PMP3Tag t : list.Items()) {
    const QString name = t->FileName.mid(t->FileName.lastIndexOf(u'/') + 1);
    out.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                  .arg(name, t->Title, t->Artist, t->Album)
                  .arg(t->BitRate)
                  .toUtf8());
  }
}

void BM_Mp3IndexFolder(benchmark::State& state)
{
  const TFolder& folder = Folder();
  {
    TMP3TagList warm;  // fills the page cache
    warm.AddTags(folder.files);
    if (warm.Count() != kFileCount) {
      state.SkipWithError("not every file was indexed");
      return;
    }
    const QByteArray dump = qgetenv("PICROVA_MP3_INDEX_DUMP");
    if (!dump.isEmpty())
      DumpRows(warm, QFile::decodeName(dump));
  }
  for (auto _ : state) {
    TMP3TagList list;
    list.AddTags(folder.files);
    benchmark::DoNotOptimize(list.TotalDuration());
  }
  state.counters["files_per_second"] =
      benchmark::Counter(kFileCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Mp3IndexFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
