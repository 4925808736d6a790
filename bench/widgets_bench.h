#pragma once
// Widget benchmarks need the QApplication that the benchmark program's main
// makes; one run with another application is skipped with an error.
#include <benchmark/benchmark.h>

#include <QApplication>

inline bool EnsureWidgetsApplication(benchmark::State& state)
{
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    state.SkipWithError("widgets need a QApplication");
    return false;
  }
  return true;
}
