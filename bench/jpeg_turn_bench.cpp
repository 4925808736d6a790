// The lossless quarter turn of a camera-like photo (4000 x 3000, 4:2:0,
// quality 92, JFIF then an EXIF block that says "turn me") in its three
// parts, each on its own: the transform alone as jpegtran does it (read the
// file, turn it with the EXIF fix-up, write the result; no verify, no
// replacement), the verify step (the result decoded at 1/8), and the safe
// replacement (a sibling written, flushed, renamed over the original, the
// date kept, the folder flushed). bench/compare/jpeg_turn.sh puts the first
// beside jpegtran -copy all -trim on the same files.
#include "bench/bench_photos.h"
#include "bench/bench_work.h"
#include "core/file_replace.h"
#include "imaging/jpeg_transform.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kPhotos = 4;

void Die(const char* what)
{
  std::fprintf(stderr, "jpeg_turn_bench: %s\n", what);
  std::exit(1);
}

QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    Die("cannot read a photo");
  return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    Die("cannot write a file");
}

// Little-endian TIFF data: Orientation 6 and both resolutions.
QByteArray ExifSegment()
{
  const auto u16 = [](std::uint16_t v) { return QByteArray{char(v & 0xFF), char(v >> 8)}; };
  const auto u32 = [&](std::uint32_t v) { return u16(std::uint16_t(v)) + u16(std::uint16_t(v >> 16)); };
  QByteArray tiff = QByteArray("II") + u16(42) + u32(8) + u16(3);
  tiff += u16(0x0112) + u16(3) + u32(1) + u16(6) + u16(0);
  tiff += u16(0x011A) + u16(5) + u32(1) + u32(50);
  tiff += u16(0x011B) + u16(5) + u32(1) + u32(58);
  tiff += u32(0) + u32(300) + u32(1) + u32(300) + u32(1);
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  const int length = int(payload.size()) + 2;
  return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

struct TFiles {
  QString folder;
  QStringList photos;
  QString tiny;  // for the peer's start-up
};

// Written once per run into the work folder, where the comparison finds them.
const TFiles& Files()
{
  static const TFiles files = [] {
    TFiles f;
    f.folder = BenchWorkFolder() + "/jpeg_turn";
    if (!QDir().mkpath(f.folder))
      Die("cannot make the work folder");
    for (int i = 0; i < kPhotos; ++i)
      f.photos << QStringLiteral("%1/photo_%2.jpg").arg(f.folder).arg(i);
    f.tiny = f.folder + "/tiny.jpg";
    if (QFile::exists(f.folder + "/ready"))
      return f;
    const auto withExif = [](const QString& path) {
      const QByteArray plain = ReadAll(path);
      // Behind the encoder's JFIF block, as editors and many cameras write it.
      qsizetype at = 2;
      if (plain.size() > 6 && std::uint8_t(plain[3]) == 0xE0)
        at = 4 + (std::uint8_t(plain[4]) << 8 | std::uint8_t(plain[5]));
      WriteAll(path, plain.left(at) + ExifSegment() + plain.mid(at));
    };
    for (int i = 0; i < kPhotos; ++i) {
      WriteNoisyJpeg(f.photos[i], NoisyPhoto(kWidth, kHeight, std::uint32_t(2024 + 17 * i)), 92);
      withExif(f.photos[i]);
    }
    WriteNoisyJpeg(f.tiny, NoisyPhoto(16, 16, 7), 92);
    withExif(f.tiny);
    WriteAll(f.folder + "/ready", "1");
    return f;
  }();
  return files;
}

void BM_JpegTurnTransform(benchmark::State& state)
{
  const TFiles& files = Files();
  const QString target = files.folder + "/turned.jpg";
  int i = 0;
  for (auto _ : state) {
    const QByteArray turned =
      TransformJpegData(ReadAll(files.photos[i++ % kPhotos]), jt_ROT_90, false);
    WriteAll(target, turned);
  }
}
BENCHMARK(BM_JpegTurnTransform)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JpegTurnVerify(benchmark::State& state)
{
  const TFiles& files = Files();
  const QByteArray turned = TransformJpegData(ReadAll(files.photos[0]), jt_ROT_90, false);
  for (auto _ : state)
    if (!VerifyTransformedJpeg(turned))
      state.SkipWithError("the turned photo does not decode");
}
BENCHMARK(BM_JpegTurnVerify)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JpegTurnReplace(benchmark::State& state)
{
  const TFiles& files = Files();
  const QByteArray turned = TransformJpegData(ReadAll(files.photos[0]), jt_ROT_90, false);
  const QString target = files.folder + "/replaced.jpg";
  WriteAll(target, turned);
  for (auto _ : state) {
    TSiblingFile sibling = TSiblingFile::Create(target);
    if (!sibling.Write(turned) || !sibling.Commit(true))
      state.SkipWithError("the replacement failed");
  }
}
BENCHMARK(BM_JpegTurnReplace)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
