// Photoshop files whose layers claim far more pixels than their bytes hold:
// how long the reader takes to refuse each, and how much memory the refusal
// takes. The time is the benchmark's; "peak_MiB" is the peak resident memory
// one load adds, measured in a forked process of its own (ru_maxrss of the
// child less its resident size before the load), so that nothing the rest of
// the benchmark program holds is counted.
#include "imaging/graphic.h"
#include "imaging/readers/psd_graphic.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

long ResidentKiB()
{
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The peak resident memory one load adds, in MiB; -1 when it cannot be measured.
double LoadPeakMiB(const QByteArray& bytes)
{
  int channel[2];
  if (pipe(channel) != 0)
    return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const long before = ResidentKiB();
    Refused(bytes);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long added = usage.ru_maxrss - before;
    const bool written = write(channel[1], &added, sizeof added) == sizeof added;
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  long added = -1;
  const bool read = child > 0 && ::read(channel[0], &added, sizeof added) == sizeof added;
  close(channel[0]);
  if (child > 0)
    waitpid(child, nullptr, 0);
  return read ? double(added) / 1024 : -1;
}

void HostilePsd(benchmark::State& state, const char* name)
{
  const QByteArray bytes = HostileFile(name);
  if (bytes.isEmpty() || !Refused(bytes)) {
    state.SkipWithError("the file is missing or no longer refused");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(Refused(bytes));
  state.counters["peak_MiB"] = LoadPeakMiB(bytes);
  state.counters["file_bytes"] = double(bytes.size());
}

BENCHMARK_CAPTURE(HostilePsd, layer_zero_width, "psd-layer-zero-width.psd")
  ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HostilePsd, layer_data_short, "psd-layer-data-short.psd")
  ->Unit(benchmark::kMicrosecond);

}  // namespace
