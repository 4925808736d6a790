// Repainting the image view over a 24-megapixel camera-like picture (6000 x
// 4000, soft shapes under sensor-like grain) in a 1920 x 1080 view rendered
// offscreen, halftone on: fitted and at 100 %, the first paint after the
// picture or the scale changed and the paints after it, and pan frames at
// 100 % (16 pixels right and down a frame). With PICROVA_BENCH_WORK set, the
// picture is also written there as image_view/in.ppm, so that
// bench/compare/image_view.sh can shrink the very same pixels to the fit
// size with vips resize and report the first fitted paint over it.
#include "imaging/ui/bitmap_scroller.h"

#include "bench/widgets_bench.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cstdlib>
#include <random>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr QSize kView(1920, 1080);

QImage CameraLike()
{
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  {
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(0.55, QColor(200, 220, 235));
    sky.setColorAt(1, QColor(60, 90, 40));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    std::mt19937 shapes(3);
    std::uniform_int_distribution<int> x(0, kWidth), y(0, kHeight), r(50, 900), c(0, 255);
    for (int i = 0; i < 60; ++i) {
      p.setBrush(QColor(c(shapes), c(shapes), c(shapes), 140));
      p.drawEllipse(QPoint(x(shapes), y(shapes)), r(shapes), r(shapes));
    }
  }
  std::mt19937 random(7);
  std::normal_distribution<float> grain(0, 9);
  for (int row = 0; row < kHeight; ++row) {
    uchar* line = image.scanLine(row);
    for (int i = 0; i < kWidth * 3; ++i)
      line[i] = uchar(std::clamp(int(line[i] + grain(random)), 0, 255));
  }
  if (const char* work = std::getenv("PICROVA_BENCH_WORK")) {
    const QString folder = QFile::decodeName(work) + QStringLiteral("/image_view");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/in.ppm"));
    if (file.open(QIODevice::WriteOnly)) {
      file.write(QByteArray("P6\n") + QByteArray::number(kWidth) + ' ' +
                 QByteArray::number(kHeight) + "\n255\n");
      for (int row = 0; row < kHeight; ++row)
        file.write(reinterpret_cast<const char*>(image.constScanLine(row)), kWidth * 3);
    }
  }
  return image;
}

// One view with the picture, made once: copying 24 megapixels is not what
// is measured.
TBitmapScroller& View()
{
  static TBitmapScroller* view = [] {
    auto* made = new TBitmapScroller();
    made->setAttribute(Qt::WA_DontShowOnScreen);
    made->resize(kView);
    made->show();
    made->SetBitmapScale(TBitmap(CameraLike(), TPixelFormat::pf24bit), 0);
    return made;
  }();
  return *view;
}

QImage& Target()
{
  static QImage target(kView, QImage::Format_ARGB32_Premultiplied);
  return target;
}

void Paint(TBitmapScroller& view)
{
  view.viewport()->render(&Target());
  benchmark::DoNotOptimize(Target().constBits());
}

// Halftone off and on again drops what was prepared for the shown scale,
// as a new picture or a new scale does.
void DropPrepared(TBitmapScroller& view)
{
  view.SetUseHalfTone(false);
  view.SetUseHalfTone(true);
}

void BM_ViewPaint(benchmark::State& state, float scale, bool first)
{
  if (!EnsureWidgetsApplication(state))
    return;
  TBitmapScroller& view = View();
  view.SetScale(scale);
  Paint(view);
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      DropPrepared(view);
      state.ResumeTiming();
    }
    Paint(view);
  }
  state.counters["scale"] = view.LastScale();
}

void BM_ViewPan(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  TBitmapScroller& view = View();
  view.SetScale(1);
  QScrollBar* h = view.horizontalScrollBar();
  QScrollBar* v = view.verticalScrollBar();
  h->setValue(0);
  v->setValue(0);
  Paint(view);
  int step = 0;
  for (auto _ : state) {
    ++step;
    h->setValue((step * 16) % (h->maximum() + 1));
    v->setValue((step * 16) % (v->maximum() + 1));
    Paint(view);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(BM_ViewPaint, fit_first, 0.0f, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ViewPaint, fit_repeat, 0.0f, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ViewPaint, full_first, 1.0f, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ViewPaint, full_repeat, 1.0f, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ViewPan)->Unit(benchmark::kMillisecond)->UseRealTime();
