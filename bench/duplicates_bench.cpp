// The duplicates search, warm: a generated tree of 2,000 files of photo-like
// sizes (120 to 700 KB) is listed with its sub-folders and searched with
// CompareFiles, into one pair of blocks for the search as the main window's
// search does. It holds 309 copies in sub-folders (200 identical pairs, 50
// triples and one file with nine copies), 100 pairs of equal size that
// differ only in their last byte (50 of them beside an original that has a
// copy), and files of sizes of their own; no empty files and no hard links.
// The tree goes to $PICROVA_BENCH_WORK/duplicates/tree, the pairs found to
// $PICROVA_BENCH_WORK/duplicates/ours_pairs.txt, where
// bench/compare/duplicates.sh puts jdupes and fdupes on the same tree, in
// processor time on both sides.
#include "app/tools/compare_files.h"
#include "app/tools/duplicates_search.h"
#include "bench/bench_work.h"
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/thumbs/folder_scan.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kFiles = 2000;
constexpr int kPairs = 200;       // an original and one copy
constexpr int kTriples = 50;      // an original and two copies
constexpr int kTens = 1;          // an original and nine copies
constexpr int kNearTwins = 100;   // equal size, the last byte differs
constexpr int kNearOfCopied = 50; // of those, beside an original that has a copy
constexpr std::int64_t kMinSize = 120 * 1024;
constexpr std::int64_t kMaxSize = 700 * 1024;

struct TXorShift {
  std::uint64_t State;
  std::uint64_t Next()
  {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
  }
};

QByteArray Contents(std::int64_t size, std::uint64_t seed)
{
  QByteArray bytes(qsizetype(size), '\0');
  TXorShift random{seed * 0x9E3779B97F4A7C15ull + 1};
  for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t word = random.Next();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  return bytes;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    std::abort();
}

class TDuplicateTree {
 public:
  TDuplicateTree()
  {
    FRoot = BenchWorkFolder() + QStringLiteral("/duplicates/tree");
    const QString done =
        BenchWorkFolder() + QStringLiteral("/duplicates/.complete-%1").arg(kFiles);
    if (QFile::exists(done))
      return;
    QDir(FRoot).removeRecursively();
    TXorShift random{20240611};
    QSet<std::int64_t> sizes;
    const auto newSize = [&] {
      while (true) {
        const std::int64_t size = kMinSize + std::int64_t(random.Next() % std::uint64_t(kMaxSize - kMinSize));
        if (!sizes.contains(size)) {
          sizes.insert(size);
          return size;
        }
      }
    };
    int written = 0;
    int number = 0;
    const auto name = [&](int year, bool backup) {
      ++number;
      return QStringLiteral("%1/%2%3/IMG_%4.JPG")
          .arg(FRoot)
          .arg(2015 + year % 8)
          .arg(backup ? QStringLiteral("/backup") : QString())
          .arg(number, 5, 10, QChar(u'0'));
    };
    for (int i = 0; i < kPairs + kTriples + kTens; ++i) {
      const std::int64_t size = newSize();
      const QByteArray bytes = Contents(size, std::uint64_t(i));
      WriteBytes(name(i, false), bytes);
      const int copies = i < kPairs ? 1 : i < kPairs + kTriples ? 2 : 9;
      for (int c = 0; c < copies; ++c)
        WriteBytes(name(i + 3 + c, true), bytes);
      written += 1 + copies;
      if (i < kNearOfCopied) {
        QByteArray near = bytes;
        near[near.size() - 1] = char(near[near.size() - 1] ^ 0x5A);
        WriteBytes(name(i + 1, false), near);
        ++written;
      }
    }
    for (int i = 0; i < kNearTwins - kNearOfCopied; ++i) {
      const std::int64_t size = newSize();
      QByteArray bytes = Contents(size, std::uint64_t(10000 + i));
      WriteBytes(name(i, false), bytes);
      bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5A);
      WriteBytes(name(i + 5, false), bytes);
      written += 2;
    }
    for (int i = 0; written < kFiles; ++i, ++written)
      WriteBytes(name(i, false), Contents(newSize(), std::uint64_t(20000 + i)));
    QFile(done).open(QIODevice::WriteOnly);
  }

  [[nodiscard]] const QString& Root() const { return FRoot; }

 private:
  QString FRoot;
};

const TDuplicateTree& Tree()
{
  static const TDuplicateTree tree;
  return tree;
}

// One search: the listing, and the comparisons into the search's blocks.
QStringList Search(const QString& root, TBmpFileList& list)
{
  ScanFolderFiles(root, ffAll, list, {}, true);
  TCompareBuffers buffers;
  return FindDuplicatePairs(DuplicateEntriesOf(list), [&buffers](const QString& a, const QString& b) {
    double throughput = 0;
    std::int64_t size = 0;
    return CompareFiles(a, b, throughput, size, buffers);
  });
}

void BM_DuplicatesSearch(benchmark::State& state)
{
  const TDuplicateTree& tree = Tree();
  QStringList pairs;
  std::int64_t bytes = 0;
  int files = 0;
  // Warm: one untimed pass per process reads every file that a search reads.
  static const bool warm = [&] {
    TBmpFileList list;
    return !Search(tree.Root(), list).isEmpty();
  }();
  (void)warm;
  for (auto _ : state) {
    TBmpFileList list;
    pairs = Search(tree.Root(), list);
    files = list.Count();
    state.PauseTiming();
    bytes = 0;
    for (int i = 0; i < list.Count(); ++i)
      bytes += list.Items(i)->FileSize;
    state.ResumeTiming();
  }
  if (files != kFiles)
    state.SkipWithError("the tree does not hold the files it should");
  QFile out(BenchWorkFolder() + QStringLiteral("/duplicates/ours_pairs.txt"));
  if (out.open(QIODevice::WriteOnly))
    for (const QString& pair : pairs)
      out.write((DuplicatePairLeft(pair) + u'\n' + DuplicatePairRight(pair) + u'\n').toUtf8());
  state.counters["files"] = files;
  state.counters["pairs"] = double(pairs.size());
  state.counters["tree_mib"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DuplicatesSearch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
