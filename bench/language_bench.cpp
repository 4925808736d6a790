// Loading a language unit of 5,000 items with 27 captions each, from its
// file and from gzip data as the program's built-in units are.
// bench/compare/language.sh puts the file load beside `xmllint --noout` of
// the very same file.
#include "bench/bench_work.h"
#include "core/language/language_ids.h"
#include "core/language/language_unit.h"
#include "core/files/streams.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

constexpr int kItems = 5000;

QString UnitPath()
{
  return BenchWorkFolder() + QStringLiteral("/language_unit.lng");
}

// The unit's document, written once per run, also as the file.
const QByteArray& UnitBytes()
{
  static const QByteArray bytes = [] {
    TLanguage unit(QStringLiteral("bench"));
    const QStringList languages = LanguageIdList();
    for (int i = 0; i < kItems; ++i) {
      TLangItem* item = unit.Add(QStringLiteral("Form%1.Control%2.Caption").arg(i / 40).arg(i));
      for (const QString& id : languages) {
        TCaptionRecord& record = item->CapItem(id);
        record.Caption = QStringLiteral("%1 caption %2: \"%d files\" & <more>\r\nsecond line").arg(id).arg(i);
        record.Counter = static_cast<std::uint32_t>(i % 3);
      }
    }
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    if (!unit.SaveToStream(buffer))
      std::abort();
    QFile file(UnitPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
      std::abort();
    return document;
  }();
  return bytes;
}

void BM_LanguageLoadFile(benchmark::State& state)
{
  const qint64 size = UnitBytes().size();
  const QString path = UnitPath();
  for (auto _ : state) {
    TLanguage unit;
    if (!unit.LoadFromFile(path) || unit.ItemCount() != kItems)
      std::abort();
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_LanguageLoadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LanguageLoadGzip(benchmark::State& state)
{
  const QByteArray packed = CompressBytes(UnitBytes(), zcMax, true);
  for (auto _ : state) {
    TLanguage unit;
    TRawByteStringStream stream(packed);
    if (!unit.LoadFromStream(stream, true) || unit.ItemCount() != kItems)
      std::abort();
  }
  state.SetBytesProcessed(state.iterations() * UnitBytes().size());
}
BENCHMARK(BM_LanguageLoadGzip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
