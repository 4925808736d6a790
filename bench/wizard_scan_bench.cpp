// The wizards' scans over 10,000 small JPEGs with EXIF (orientations 1 to 8
// in turn, a recording time and a file time apart from it): the rotation
// scan (CollectRotateFiles) and the time stamp scan (CollectExifDateFiles),
// each reading every file once, as a folder of that size asks. The files go
// to $PICROVA_BENCH_WORK/wizard_scan/files, where bench/compare/wizard_scan.sh
// asks exiv2 for the same two tags of all of them.
#include "app/logic/exif_date_scan.h"
#include "app/logic/rotate_scan.h"
#include "bench/bench_work.h"
#include "imaging/jpeg/jpeg_image.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kFiles = 10000;

// No window: the scans run as in a folder that never takes long.
class TNoProgress : public TWizardProgress {
 public:
  void Show(const QString&, const QString&) override {}
  void ProgressStatus(int, const QString&, const QString&) override {}
  [[nodiscard]] bool Cancelled() const override { return false; }
  void ProcessMessages() override {}
};

void PutU16(QByteArray& b, std::uint16_t v)
{
  b.append(char(v & 0xFF)).append(char(v >> 8));
}
void PutU32(QByteArray& b, std::uint32_t v)
{
  PutU16(b, std::uint16_t(v & 0xFFFF));
  PutU16(b, std::uint16_t(v >> 16));
}

// An APP1 EXIF block: IFD0 with Orientation and the EXIF pointer, the EXIF
// directory with DateTimeOriginal.
QByteArray ExifSegment(int orientation, const QByteArray& taken)
{
  QByteArray t("II*\0", 4);
  PutU32(t, 8);
  PutU16(t, 2);  // IFD0 at 8: 2 + 24 + 4 bytes, to 38
  PutU16(t, 0x0112), PutU16(t, 3), PutU32(t, 1), PutU16(t, std::uint16_t(orientation)), PutU16(t, 0);
  PutU16(t, 0x8769), PutU16(t, 4), PutU32(t, 1), PutU32(t, 38);
  PutU32(t, 0);
  PutU16(t, 1);  // the EXIF directory at 38: 2 + 12 + 4 bytes, to 56
  PutU16(t, 0x9003), PutU16(t, 2), PutU32(t, 20), PutU32(t, 56);
  PutU32(t, 0);
  t.append(taken.left(19)).append('\0');
  const QByteArray payload = QByteArray("Exif\0\0", 6) + t;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
  return segment + payload;
}

const QStringList& Files()
{
  static const QStringList files = [] {
    const QString folder = BenchWorkFolder() + QStringLiteral("/wizard_scan/files");
    QDir().mkpath(folder);
    QImage image(32, 24, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    TJPEGImage jpeg;
    jpeg.Assign(image);
    jpeg.Compress();
    const QByteArray body = jpeg.Data().mid(2);  // after SOI
    QStringList names;
    for (int i = 0; i < kFiles; ++i) {
      const QString name = folder + QStringLiteral("/img_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
      const QByteArray taken = QStringLiteral("2021:%1:%2 10:20:30")
                                   .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                   .toLatin1();
      QFile file(name);
      if (!file.exists()) {
        const QByteArray bytes = QByteArray("\xFF\xD8", 2) + ExifSegment(i % 8 + 1, taken) + body;
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
          std::abort();
      }
      names << name;
    }
    return names;
  }();
  return files;
}

void BM_WizardRotateScan10000(benchmark::State& state)
{
  const QStringList& files = Files();
  TNoProgress progress;
  for (auto _ : state) {
    TRotateList list = RotateListOf(files);
    if (!CollectRotateFiles(list, progress) || list.size() != std::size_t(kFiles / 4))
      state.SkipWithError("unexpected scan result");
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_WizardRotateScan10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WizardExifDateScan10000(benchmark::State& state)
{
  const QStringList& files = Files();
  TNoProgress progress;
  for (auto _ : state) {
    TExifDateList list = ExifDateListOf(files);
    if (!CollectExifDateFiles(list, progress) || list.size() != std::size_t(kFiles))
      state.SkipWithError("unexpected scan result");
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_WizardExifDateScan10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
