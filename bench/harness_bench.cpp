// Keeps the harness honest: one benchmark that always builds and runs.
#include <benchmark/benchmark.h>

#include <QByteArray>

static void BM_HarnessByteArrayFill(benchmark::State& state)
{
  for (auto _ : state) {
    QByteArray bytes(static_cast<qsizetype>(state.range(0)), 'x');
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HarnessByteArrayFill)->Arg(1 << 16);
