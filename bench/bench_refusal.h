#pragma once
// Benchmarks of a hostile file's refusal: the time of one, and the peak
// resident memory one adds, measured in a forked process of its own
// (ru_maxrss of the child less its resident size before the refusal), so
// that nothing the rest of the benchmark program holds is counted.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

inline long ResidentKiB()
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

// In MiB; -1 when it cannot be measured. The work must not throw.
template<class Work>
double PeakMiBOf(Work&& work)
{
  int channel[2];
  if (pipe(channel) != 0)
    return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const long before = ResidentKiB();
    work();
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

// Times `refused` (true when the file was refused, as it must be) and sets
// the counters "peak_MiB" and "file_bytes".
template<class Refused>
void BenchmarkRefusal(benchmark::State& state, Refused&& refused, double fileBytes)
{
  if (fileBytes <= 0 || !refused()) {
    state.SkipWithError("the file is missing or no longer refused");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(refused());
  state.counters["peak_MiB"] = PeakMiBOf([&refused] { refused(); });
  state.counters["file_bytes"] = fileBytes;
}
