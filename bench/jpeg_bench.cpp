// JPEG work on camera-sized photos that the benchmark writes itself:
// 4000 x 3000, 4:2:0, quality 92, an EXIF block first, noisy content (a
// smooth gradient would decode unrealistically fast). A lossless quarter
// turn of a file, reading the EXIF tags of 40 files, and decoding at 1/1 and
// 1/8. bench/compare/jpeg.sh puts each beside the public tools on the same
// files.
#include "imaging/exif_reader.h"
#include "imaging/jpeg_image.h"
#include "imaging/jpeg_transform.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kDistinctPhotos = 4;
constexpr int kExifFiles = 40;

// ---------------------------------------------------------------- EXIF block

// Little-endian TIFF data with the tags a camera writes, values after each
// directory.
class TExifBuilder {
public:
  struct TTag {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    QByteArray value;  // as stored, any length
  };

  static QByteArray U16(std::uint16_t v)
  {
    QByteArray out(2, '\0');
    out[0] = char(v & 0xFF);
    out[1] = char(v >> 8);
    return out;
  }
  static QByteArray U32(std::uint32_t v) { return U16(std::uint16_t(v & 0xFFFF)) + U16(std::uint16_t(v >> 16)); }
  static TTag Short(std::uint16_t tag, std::uint16_t v) { return {tag, 3, 1, U16(v)}; }
  static TTag Long(std::uint16_t tag, std::uint32_t v) { return {tag, 4, 1, U32(v)}; }
  static TTag Ratio(std::uint16_t tag, std::uint32_t n, std::uint32_t d) { return {tag, 5, 1, U32(n) + U32(d)}; }
  static TTag Text(std::uint16_t tag, const char* text)
  {
    const QByteArray bytes = QByteArray(text) + '\0';
    return {tag, 2, std::uint32_t(bytes.size()), bytes};
  }

  // Directories in order; `pointer` entries (8769) are patched to the next.
  static QByteArray Build(const std::vector<std::vector<TTag>>& dirs)
  {
    QByteArray out = QByteArray("II") + U16(42) + U32(8);
    std::vector<qsizetype> pointerFields;
    for (std::size_t d = 0; d < dirs.size(); ++d) {
      const std::vector<TTag>& tags = dirs[d];
      if (d > 0)
        for (const qsizetype field : pointerFields)
          out.replace(field, 4, U32(std::uint32_t(out.size())));
      pointerFields.clear();
      const qsizetype start = out.size();
      qsizetype data = start + 2 + qsizetype(tags.size()) * 12 + 4;
      QByteArray values;
      out += U16(std::uint16_t(tags.size()));
      for (const TTag& t : tags) {
        out += U16(t.tag) + U16(t.type) + U32(t.count);
        if (t.tag == 0x8769) {
          pointerFields.push_back(out.size());
          out += U32(0);
        } else if (t.value.size() <= 4) {
          out += t.value + QByteArray(4 - t.value.size(), '\0');
        } else {
          out += U32(std::uint32_t(data + values.size()));
          values += t.value;
          if (values.size() % 2)
            values += '\0';
        }
      }
      out += U32(0);
      out += values;
    }
    return out;
  }
};

QByteArray CameraExif()
{
  using B = TExifBuilder;
  QByteArray makerNote(2000, '\0');
  for (int i = 0; i < makerNote.size(); ++i)
    makerNote[i] = char(i * 31);
  return B::Build({
    {B::Text(0x010F, "Orvane"), B::Text(0x0110, "Test Camera 4000"), B::Short(0x0112, 1),
     B::Ratio(0x011A, 72, 1), B::Ratio(0x011B, 72, 1), B::Short(0x0128, 2),
     B::Text(0x0131, "Firmware 1.2.3"), B::Text(0x0132, "2019:07:14 15:20:01"),
     {0x8769, 4, 1, {}}},
    {B::Ratio(0x829A, 1, 250), B::Ratio(0x829D, 28, 10), B::Short(0x8827, 200),
     {0x9000, 7, 4, "0230"}, B::Text(0x9003, "2019:07:14 15:20:01"),
     B::Text(0x9004, "2019:07:14 15:20:01"), {0x9204, 10, 1, B::U32(0xFFFFFFFF) + B::U32(3)},
     B::Short(0x9207, 5), B::Short(0x9209, 16), B::Ratio(0x920A, 50, 1),
     {0x927C, 7, std::uint32_t(makerNote.size()), makerNote}, B::Short(0xA001, 1),
     B::Long(0xA002, kWidth), B::Long(0xA003, kHeight), B::Ratio(0xA20E, 4000, 1),
     B::Ratio(0xA20F, 4000, 1), B::Short(0xA402, 0), B::Short(0xA403, 0)},
  });
}

// ---------------------------------------------------------------- photos

QImage NoisyPhoto(std::uint32_t seed)
{
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = image.scanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 27);  // 0..31
      row[3 * x] = std::uint8_t((x / 16 + noise + y / 40) & 0xFF);
      row[3 * x + 1] = std::uint8_t((y / 12 + noise) & 0xFF);
      row[3 * x + 2] = std::uint8_t(((x + y) / 24 + (noise >> 1)) & 0xFF);
    }
  }
  return image;
}

QByteArray CameraJpeg(std::uint32_t seed, const QByteArray& exif)
{
  TJPEGImage jpeg;
  jpeg.SetCompressionQuality(92);  // libjpeg's defaults: 4:2:0
  jpeg.Assign(NoisyPhoto(seed));
  jpeg.Compress();
  const QByteArray& bytes = jpeg.Data();
  // Camera files start with the EXIF block, not JFIF: drop the APP0.
  qsizetype rest = 2;
  if (std::uint8_t(bytes[2]) == 0xFF && std::uint8_t(bytes[3]) == 0xE0)
    rest = 4 + (std::uint8_t(bytes[4]) << 8 | std::uint8_t(bytes[5]));
  const QByteArray payload = QByteArray("Exif\0\0", 6) + exif;
  const int length = int(payload.size()) + 2;
  QByteArray app1("\xFF\xE1", 2);
  app1 += char(length >> 8);
  app1 += char(length & 0xFF);
  return bytes.left(2) + app1 + payload + bytes.mid(rest);
}

struct TFiles {
  std::unique_ptr<QTemporaryDir> temp;
  QString folder;
  QStringList photos;  // the distinct camera files
  QStringList exifFiles;
};

void Die(const char* what)
{
  std::fprintf(stderr, "jpeg_bench: %s\n", what);
  std::exit(1);
}

// Written once per run into the benchmark's work folder (where
// bench/compare/jpeg.sh finds them), or a temporary folder.
const TFiles& Files()
{
  static const TFiles files = [] {
    TFiles f;
    const QByteArray work = qgetenv("PICROVA_BENCH_WORK");
    if (work.isEmpty()) {
      f.temp = std::make_unique<QTemporaryDir>();
      f.folder = f.temp->path() + "/jpeg";
    } else {
      f.folder = QFile::decodeName(work) + "/jpeg";
    }
    if (!QDir().mkpath(f.folder))
      Die("cannot make the work folder");
    const QByteArray exif = CameraExif();
    for (int i = 0; i < kDistinctPhotos; ++i)
      f.photos << QStringLiteral("%1/photo_%2.jpg").arg(f.folder).arg(i);
    for (int i = 0; i < kExifFiles; ++i)
      f.exifFiles << QStringLiteral("%1/exif_%2.jpg").arg(f.folder).arg(i, 2, 10, QLatin1Char('0'));
    // Made once; later benchmark processes of the run take them as they are.
    if (QFile::exists(f.folder + "/ready"))
      return f;
    std::vector<QByteArray> photos;
    for (int i = 0; i < kDistinctPhotos; ++i)
      photos.push_back(CameraJpeg(std::uint32_t(12345 + i * 7919), exif));
    const auto write = [](const QString& path, const QByteArray& bytes) {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Die("cannot write a photo");
    };
    for (int i = 0; i < kDistinctPhotos; ++i)
      write(f.photos[i], photos[std::size_t(i)]);
    for (int i = 0; i < kExifFiles; ++i)
      write(f.exifFiles[i], photos[std::size_t(i % kDistinctPhotos)]);
    write(f.folder + "/ready", "1");
    return f;
  }();
  return files;
}

void BM_JpegTransformRot90(benchmark::State& state)
{
  const TFiles& files = Files();
  const QString target = files.folder + "/rotated.jpg";
  int i = 0;
  for (auto _ : state) {
    const int result = TransformJpegFile(files.photos[i++ % kDistinctPhotos], target, jt_ROT_90,
                                         false);
    if (result != 0)
      state.SkipWithError("transform failed");
  }
}
BENCHMARK(BM_JpegTransformRot90)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JpegReadExif40(benchmark::State& state)
{
  const TFiles& files = Files();
  for (auto _ : state) {
    int lines = 0;
    for (const QString& file : files.exifFiles) {
      QStringList tags;
      ReadExifTags(file, tags);
      lines += int(tags.size());
    }
    if (lines != kExifFiles * 26)
      state.SkipWithError("unexpected tag count");
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_JpegReadExif40)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Argument: the scale's shift (0 full size, 3 one eighth).
void BM_JpegDecode(benchmark::State& state)
{
  const TFiles& files = Files();
  int i = 0;
  for (auto _ : state) {
    TJPEGImage jpeg;
    jpeg.SetScale(static_cast<TJPEGScale>(state.range(0)));
    jpeg.LoadFromFile(files.photos[i++ % kDistinctPhotos]);
    benchmark::DoNotOptimize(jpeg.Image().constBits());
  }
}
BENCHMARK(BM_JpegDecode)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
