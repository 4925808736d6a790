#pragma once
// The QApplication a widget benchmark needs, made once on the offscreen
// platform unless another one is chosen; a benchmark is skipped with an
// error when the program already runs a core application without widgets.
#include <benchmark/benchmark.h>

#include <QApplication>

inline bool EnsureWidgetsApplication(benchmark::State& state)
{
  static int argc = 1;
  static char name[] = "picrova_bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: a static one would run Qt's post routines at exit,
    // after some of Qt's own statics (the icon loader's) are gone.
    new QApplication(argc, argv);
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    state.SkipWithError("widgets need a QApplication");
    return false;
  }
  return true;
}
