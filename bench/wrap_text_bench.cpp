// Word wrapping of drawn text: a 10 MB text of words and paragraphs split
// into lines and wrapped at width 100, once on fixed metrics of one unit per
// character (the same job as `fold -s -w 100`) and once on the measurements
// of the platform's proportional font at 100 average character widths.
// bench/compare/wrap_text.sh puts the first beside fold on the same file.
#include "core/controls/draw_helpers.h"
#include "core/text/text_metrics.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kTextBytes = 10 * 1000 * 1000;
constexpr qreal kWidth = 100;

QString WorkFolder()
{
  static QTemporaryDir fallback;
  const QByteArray work = qgetenv("PICROVA_BENCH_WORK");
  return work.isEmpty() ? fallback.path() : QFile::decodeName(work);
}

// Words of 1 to 12 letters, paragraphs of 20 to 300 words: the same text
// every run, written beside the benchmark for the comparison.
const QString& Text()
{
  static const QString text = [] {
    QByteArray bytes;
    bytes.reserve(kTextBytes + 64);
    std::uint32_t state = 12345;
    const auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return state >> 8;
    };
    while (bytes.size() < kTextBytes) {
      const int words = 20 + static_cast<int>(next() % 281);
      for (int w = 0; w < words; ++w) {
        const int letters = 1 + static_cast<int>(next() % 12);
        for (int l = 0; l < letters; ++l)
          bytes.append(static_cast<char>('a' + next() % 26));
        bytes.append(w + 1 < words ? ' ' : '\n');
      }
    }
    QFile file(WorkFolder() + QStringLiteral("/wrap_text.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      std::abort();
    return QString::fromLatin1(bytes);
  }();
  return text;
}

void Wrap(benchmark::State& state, const TTextMetrics& metrics, qreal width)
{
  const QString& text = Text();
  qsizetype lines = 0;
  for (auto _ : state) {
    QStringList list = text.split(u'\n');
    WrapTextLines(metrics, list, width, 0);
    lines = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_WrapTextLinesFixed(benchmark::State& state)
{
  const TFixedTextMetrics metrics(1, 1);
  Wrap(state, metrics, kWidth);
}
BENCHMARK(BM_WrapTextLinesFixed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WrapTextLinesFont(benchmark::State& state)
{
  // Font metrics need the GUI application of the benchmark program's main.
  if (!QGuiApplication::instance()) {
    state.SkipWithError("font metrics need a QGuiApplication");
    return;
  }
  QFont font(GetPropFontName());
  font.setPixelSize(13);
  const TFontTextMetrics metrics(font, nullptr);
  Wrap(state, metrics, kWidth * metrics.AverageCharWidth());
}
BENCHMARK(BM_WrapTextLinesFont)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
