// The paged listing of the text lister windows: page 1 and page 500 of a
// 1,000-page listing drawn into the preview's page image, which take the same
// time because only the page's own lines are fetched (the fetches are
// counted), and the whole listing written to a PDF file through the printer
// seam. bench/compare/print_listing.sh puts the PDF run beside texttopdf
// writing the same text as PDF.
#include "bench/bench_work.h"
#include "bench/widgets_bench.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/target_info.h"
#include "printing/printer_backend.h"
#include "printing/report.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

namespace {

constexpr int kPages = 1000;
// The preview shows an A4 page at 100 pixels per inch.
constexpr int kPreviewPpi = 100;
const QSize kPreviewPage(827, 1169);
const QRect kPreviewArea(20, 20, 787, 1129);

QString LineText(int index)
{
  return QStringLiteral("%1  IMG_%2.JPG  4032 x 3024  2026-12-15 10:%3  f/2.8  1/125 s  ISO 100")
      .arg(index + 1, 7)
      .arg(index % 10000, 4, 10, QLatin1Char('0'))
      .arg(index % 60, 2, 10, QLatin1Char('0'));
}

struct TListingSource {
  long long fetches = 0;

  TRptOnGetLine Line()
  {
    return [this](int index, QString& text, TColor& color) {
      ++fetches;
      text = LineText(index);
      color = index % 7 == 0 ? color::RGB(0, 0, 160) : color::clBlack;
      return true;
    };
  }
  static bool Legend(int index, QString& text, TColor&)
  {
    text = index == 0 ? QStringLiteral("Listing of the photos") : QStringLiteral("-----");
    return true;
  }
};

// Lines per page of a target: what page 1 fetches of an endless listing.
int LinesPerPage(TRptReport& report, TTargetInfo& target)
{
  TListingSource source;
  target.MinPrintPage = 1;
  target.MaxPrintPage = 1;
  report.PrintListing(&target, 2, 0, 100000000, TListingSource::Legend, source.Line(),
                      source.Line());
  return static_cast<int>(source.fetches);
}

void BM_PrintListingPreviewPage(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  const int page = static_cast<int>(state.range(0));
  QImage image(kPreviewPage, QImage::Format_RGB888);
  TCanvas canvas;
  if (!canvas.Begin(&image)) {
    state.SkipWithError("no painter on the preview image");
    return;
  }
  TTargetInfo target(tdPreview, kPreviewPpi, &canvas);
  target.OutRect = kPreviewArea;
  TRptReport report;
  const int perPage = LinesPerPage(report, target);
  const int lastLine = perPage * kPages - 1;
  TListingSource source;
  for (auto _ : state) {
    canvas.Painter()->fillRect(image.rect(), Qt::white);
    target.MinPrintPage = page;
    target.MaxPrintPage = page;
    report.PrintListing(&target, 2, 0, lastLine, TListingSource::Legend, source.Line(),
                        source.Line());
    benchmark::DoNotOptimize(image.constBits());
  }
  canvas.Release();
  if (report.NumPages() != kPages)
    state.SkipWithError("the listing is not 1,000 pages long");
  state.counters["pages"] = report.NumPages();
  state.counters["fetches_per_page"] =
      benchmark::Counter(static_cast<double>(source.fetches) / state.iterations());
}
BENCHMARK(BM_PrintListingPreviewPage)
    ->ArgName("page")
    ->Arg(1)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);

// The whole listing to a PDF file; its text goes beside it for the
// comparison ("print_listing.txt", one line per listing line).
void BM_PrintListingPdf(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  const QString pdf = BenchWorkFolder() + QStringLiteral("/print_listing.pdf");
  const QString text = BenchWorkFolder() + QStringLiteral("/print_listing.txt");
  int lastLine = 0;
  for (auto _ : state) {
    TQtPrinterBackend printer(pdf);
    const TPrinterGeometry geometry = printer.Geometry();
    TTargetInfo target(tdPrinter, geometry.ResolutionX, &printer.Canvas());
    target.OutRect = QRect(0, 0, geometry.PrintableWidth, geometry.PrintableHeight);
    TRptReport report;
    {
      // Lines per page on the printer, without a document.
      QImage probe(1, 1, QImage::Format_RGB888);
      TCanvas canvas;
      canvas.Begin(&probe);
      TTargetInfo measure(tdPreview, geometry.ResolutionX, &canvas);
      measure.OutRect = target.OutRect;
      lastLine = LinesPerPage(report, measure) * kPages - 1;
    }
    TListingSource source;
    printer.BeginDoc(QStringLiteral("listing"));
    target.MinPrintPage = 1;
    target.MaxPrintPage = kPages;
    report.PrintListing(&target, 2, 0, lastLine, TListingSource::Legend, source.Line(),
                        source.Line());
    printer.EndDoc();
    // The wait window frees itself later; without an event loop that is now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["pages"] = report.NumPages();
    state.counters["lines"] = static_cast<double>(lastLine + 1);
  }
  QFile out(text);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    state.SkipWithError("cannot write the listing's text");
    return;
  }
  QTextStream stream(&out);
  stream << "Listing of the photos\n-----\n";
  for (int i = 0; i <= lastLine; ++i)
    stream << LineText(i) << '\n';
  state.counters["pdf_bytes"] = static_cast<double>(QFile(pdf).size());
}
BENCHMARK(BM_PrintListingPdf)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
