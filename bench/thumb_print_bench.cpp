// A contact sheet of 40 camera-sized photos (4000 x 3000, noisy content)
// printed to a PDF file with full images, as the printer gets them: each
// photo loaded, squeezed to half its printed size and sent. The PDF's size
// is a counter. bench/compare/thumb_print.sh lays the same files out with
// ImageMagick's montage as PNG sheets of the same page size and tiling,
// from the parameters written beside the PDF ("thumb_print.txt").
#include "bench/bench_work.h"
#include "bench/widgets_bench.h"
#include "core/controls/target_info.h"
#include "imaging/readers/format_registry.h"
#include "imaging/ui/thumb_print_layout.h"
#include "imaging/ui/thumb_window_ex.h"
#include "printing/printer_backend.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kPhotos = 40;
constexpr double kThumbMM = 36;
constexpr double kGapMM = 2;

// Soft shapes under sensor grain: a flat picture would compress and decode
// unrealistically fast.
QImage NoisyPhoto(unsigned seed)
{
  std::mt19937 random(seed);
  QImage image(4000, 3000, QImage::Format_RGB888);
  image.fill(QColor::fromHsv(int(random() % 360), 90, 200));
  {
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 24; ++i) {
      painter.setBrush(QColor::fromHsv(int(random() % 360), int(random() % 200), int(random() % 256)));
      painter.drawEllipse(QPoint(int(random() % 4000), int(random() % 3000)), int(200 + random() % 900),
                          int(200 + random() % 700));
    }
  }
  std::uniform_int_distribution<int> grain(-14, 14);
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t* line = image.scanLine(y);
    for (int x = 0; x < image.width() * 3; ++x)
      line[x] = std::uint8_t(std::clamp(int(line[x]) + grain(random), 0, 255));
  }
  return image;
}

// The photos in $PICROVA_BENCH_WORK/print, written once per run.
const TBmpFileList& Photos()
{
  static TBmpFileList photos;
  static const bool written = [] {
    if (!GlobalFileFormatList()) {
      InitializeReaderFileFormats();
      InitializeThumbnailFileFormats();
    }
    const QString folder = BenchWorkFolder() + QStringLiteral("/print");
    QDir().mkpath(folder);
    for (int i = 0; i < kPhotos; ++i) {
      const QString path = QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i, 2, 10, QChar(u'0'));
      if (!QFileInfo::exists(path) && !NoisyPhoto(0x5eedu + unsigned(i)).save(path, "JPG", 92)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
      }
      struct stat st{};
      ::stat(QFile::encodeName(path).constData(), &st);
      photos.AddFile(path, st.st_mtim, std::int64_t(st.st_size), tfbImage);
    }
    return true;
  }();
  (void)written;
  return photos;
}

void BM_ThumbPrintSheetPdf(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  const TBmpFileList& photos = Photos();
  TThumbWindowEx grid;
  grid.FileList().Assign(photos, false);
  const QString pdf = BenchWorkFolder() + QStringLiteral("/thumb_print.pdf");
  TPrinterGeometry geometry;
  TThumbSheetLayout layout;
  for (auto _ : state) {
    TQtPrinterBackend printer(pdf);
    geometry = printer.Geometry();
    printer.BeginDoc(QStringLiteral("contact sheet"));
    TTargetInfo target(tdPrinter, geometry.ResolutionX, &printer.Canvas());
    target.OutRect = QRect(0, 0, geometry.PrintableWidth, geometry.PrintableHeight);
    target.MinPrintPage = 1;
    target.MaxPrintPage = 1000;
    grid.PrintThumbnails(nullptr, target, kThumbMM, kGapMM, false, QStringLiteral("/photos"));
    layout = ThumbSheetLayout(target.OutRect, target.PixelsPerInch, kThumbMM, kGapMM,
                              int(target.TextHeight), kPhotos);
    printer.EndDoc();
  }
  state.counters["pdf_bytes"] = double(QFileInfo(pdf).size());
  state.counters["pages"] = layout.Pages;
  // What montage is given: the same tiling at the resolution the photos
  // reach the printer with (half the printed size), on the same page.
  const int half = PrintSqueezedSize(QSize(layout.ThumbSize, layout.ThumbSize)).width();
  QFile params(BenchWorkFolder() + QStringLiteral("/thumb_print.txt"));
  if (params.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    QTextStream out(&params);
    out << "columns=" << layout.Columns << "\nrows=" << layout.Rows << "\nthumb=" << half
        << "\ngap=" << (layout.Gap + 2 * layout.Frame) / 4 << "\npage_width="
        << geometry.PhysicalWidth / 2 << "\npage_height=" << geometry.PhysicalHeight / 2
        << "\nfolder=" << BenchWorkFolder() << "/print\n";
  }
}
BENCHMARK(BM_ThumbPrintSheetPdf)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
