// JPEG work on camera-sized photos that the benchmark writes itself:
// 4000 x 3000, 4:2:0, quality 92, an EXIF block first, noisy content (a
// smooth gradient would decode unrealistically fast). Reading the EXIF tags
// of 40 files (with a 2 KB maker note, with a 16 KB one, and without one, a
// block of about 1 KB with GPS), and decoding at 1/1 and 1/8. bench/compare/jpeg.sh puts each beside the public
// tools on the same files; the lossless quarter turn is jpeg_turn_bench.cpp's.
#include "bench/bench_exif.h"
#include "imaging/jpeg/exif_reader.h"
#include "imaging/jpeg/jpeg_image.h"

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
constexpr int kLongMakerNote = 16384;
// The lines of a file's block: 26 with a maker note, 48 without one.
constexpr int kNoteLines = 26;
constexpr int kPlainLines = 48;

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

// The photo without its EXIF block.
QByteArray CameraJpeg(std::uint32_t seed)
{
  TJPEGImage jpeg;
  jpeg.SetCompressionQuality(92);  // libjpeg's defaults: 4:2:0
  jpeg.Assign(NoisyPhoto(seed));
  jpeg.Compress();
  return jpeg.Data();
}

struct TFiles {
  std::unique_ptr<QTemporaryDir> temp;
  QString folder;
  QStringList photos;  // the distinct camera files
  QStringList exifFiles;
  QStringList noteFiles;  // the same photos with a 16 KB maker note
  QStringList plainFiles;  // and without a maker note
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
    const QByteArray exif = CameraExif(2000, kWidth, kHeight);
    const QByteArray noteExif = CameraExif(kLongMakerNote, kWidth, kHeight);
    const QByteArray plainExif = CameraExifWithoutMakerNote(kWidth, kHeight);
    for (int i = 0; i < kDistinctPhotos; ++i)
      f.photos << QStringLiteral("%1/photo_%2.jpg").arg(f.folder).arg(i);
    for (int i = 0; i < kExifFiles; ++i)
      f.exifFiles << QStringLiteral("%1/exif_%2.jpg").arg(f.folder).arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < kExifFiles; ++i)
      f.noteFiles << QStringLiteral("%1/note_%2.jpg").arg(f.folder).arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < kExifFiles; ++i)
      f.plainFiles << QStringLiteral("%1/plain_%2.jpg").arg(f.folder).arg(i, 2, 10, QLatin1Char('0'));
    // Made once; later benchmark processes of the run take them as they are.
    if (QFile::exists(f.folder + "/ready"))
      return f;
    std::vector<QByteArray> photos;
    std::vector<QByteArray> notePhotos;
    std::vector<QByteArray> plainPhotos;
    for (int i = 0; i < kDistinctPhotos; ++i) {
      const QByteArray plain = CameraJpeg(std::uint32_t(12345 + i * 7919));
      photos.push_back(WithExifBlock(plain, exif));
      notePhotos.push_back(WithExifBlock(plain, noteExif));
      plainPhotos.push_back(WithExifBlock(plain, plainExif));
    }
    const auto write = [](const QString& path, const QByteArray& bytes) {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Die("cannot write a photo");
    };
    for (int i = 0; i < kDistinctPhotos; ++i)
      write(f.photos[i], photos[std::size_t(i)]);
    for (int i = 0; i < kExifFiles; ++i)
      write(f.exifFiles[i], photos[std::size_t(i % kDistinctPhotos)]);
    for (int i = 0; i < kExifFiles; ++i)
      write(f.noteFiles[i], notePhotos[std::size_t(i % kDistinctPhotos)]);
    for (int i = 0; i < kExifFiles; ++i)
      write(f.plainFiles[i], plainPhotos[std::size_t(i % kDistinctPhotos)]);
    write(f.folder + "/ready", "1");
    return f;
  }();
  return files;
}

void ReadExif40(benchmark::State& state, const QStringList& files, int linesPerFile)
{
  for (auto _ : state) {
    int lines = 0;
    for (const QString& file : files) {
      QStringList tags;
      ReadExifTags(file, tags);
      lines += int(tags.size());
    }
    if (lines != kExifFiles * linesPerFile)
      state.SkipWithError("unexpected tag count");
    benchmark::DoNotOptimize(lines);
  }
}

void BM_JpegReadExif40(benchmark::State& state)
{
  ReadExif40(state, Files().exifFiles, kNoteLines);
}
BENCHMARK(BM_JpegReadExif40)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Camera files carry maker notes of 1 to 30 KB, each byte of which is
// written out.
void BM_JpegReadExif40LongNote(benchmark::State& state)
{
  ReadExif40(state, Files().noteFiles, kNoteLines);
}
BENCHMARK(BM_JpegReadExif40LongNote)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_JpegReadExif40NoMakerNote(benchmark::State& state)
{
  ReadExif40(state, Files().plainFiles, kPlainLines);
}
BENCHMARK(BM_JpegReadExif40NoMakerNote)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same read once, for a count of its system calls (bench/compare/jpeg.sh
// runs it under strace).
void BM_JpegReadExif40NoMakerNoteOnce(benchmark::State& state)
{
  ReadExif40(state, Files().plainFiles, kPlainLines);
}
BENCHMARK(BM_JpegReadExif40NoMakerNoteOnce)->Iterations(1);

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
