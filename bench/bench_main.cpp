// The benchmark program's entry: the one QApplication (offscreen unless
// another platform is chosen) lives on main's stack, so it goes before the
// program's static objects, in the order Qt needs: an application object
// left to the end of the run outlives the input devices' registry and
// crashes the exit.
#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  int appArgc = 1;
  char* appArgv[] = {argv[0], nullptr};
  QApplication app(appArgc, appArgv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
