// Photoshop files whose layers claim far more pixels than their bytes hold:
// how long the reader takes to refuse each, and how much memory the refusal
// takes (bench_refusal.h).
#include "bench/bench_refusal.h"
#include "imaging/graphic.h"
#include "imaging/readers/psd_graphic.h"

#include <QFile>

#include <exception>

namespace {

QByteArray HostileFile(const char* name)
{
  QFile file(QStringLiteral(PICROVA_TEST_DATA_DIR "/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the load ends with an error, as a refusal does.
bool Refused(const QByteArray& bytes)
{
  TPSDGraphic psd;
  try {
    psd.LoadFromBytes(bytes);
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

void HostilePsd(benchmark::State& state, const char* name)
{
  const QByteArray bytes = HostileFile(name);
  BenchmarkRefusal(state, [&bytes] { return Refused(bytes); }, double(bytes.size()));
}

BENCHMARK_CAPTURE(HostilePsd, layer_zero_width, "psd-layer-zero-width.psd")
  ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HostilePsd, layer_data_short, "psd-layer-data-short.psd")
  ->Unit(benchmark::kMicrosecond);

}  // namespace
