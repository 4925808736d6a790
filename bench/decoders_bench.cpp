// Throughput of the decompressors on a generated 2048 x 2048 RGB picture: the
// top half photo-like (smooth shading with sensor noise, so runs are short),
// the bottom half flat areas. Each member unpacks the data packed the way its
// format packs it. With PICROVA_DECODERS_GZIP set, the deflate stream is also
// written there as a gzip file, so a comparison can run `gzip -dc` on the
// very same deflate data.
#include "imaging/readers/decoders.h"
#include "tests/imaging/gif_lzw_encoder.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The width is a multiple of the 64-pixel squares in the lower half, so a packed row there holds
// exactly 32 squares. The row and buffer sizes below derive from these two constants, and so does
// the expected output.
constexpr int kWidth = 2048;
constexpr int kHeight = 2048;

// The same samples in two layouts: interleaved for the formats that pack whole pixels, and split
// by colour for those that pack one channel at a time. Both must stay equal sample for sample,
// since each benchmark checks its output against one of them.
struct TPicture {
  Bytes rgb;                  // interleaved, kWidth * kHeight * 3
  std::vector<Bytes> planes;  // red, green, blue, kWidth * kHeight each
};

const TPicture& Picture()
{
  // Built on first use and kept for the run. The row spans made from it point straight into these
  // buffers, so the picture must neither move nor change afterwards.
  static const TPicture picture = [] {
    TPicture p;
    p.rgb.resize(std::size_t(kWidth) * kHeight * 3);
    // The fixed seed gives the same noise on each run, so times and packed sizes can be compared
    // between runs of one build.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
          int v;
          if (y < kHeight / 2)
            v = 128 + int(60 * std::sin(x / (37.0 + 9 * c)) * std::cos(y / 53.0)) + noise(random);
          else
            v = ((x / 64) * 37 + (y / 64) * 91 + c * 53) % 256;
          // The clamp changes nothing with the present formulas: the upper half stays within 128 ±
          // 63, and the lower half is already reduced modulo 256. For example, x = 64, y = 1024, c
          // = 0 gives 37 + 16 * 91 = 1493, which becomes 213.
          p.rgb[(std::size_t(y) * kWidth + x) * 3 + c] = std::uint8_t(std::clamp(v, 0, 255));
        }
    p.planes.assign(3, Bytes(std::size_t(kWidth) * kHeight));
    for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i)
      for (int c = 0; c < 3; ++c)
        p.planes[c][i] = p.rgb[i * 3 + c];
    return p;
  }();
  return picture;
}

// Splits a row of units into runs of equal units (at least minRun long) and
// literal stretches, each at most `maxRun` / `maxLiteral` units.
void SplitRuns(std::span<const std::uint8_t> row, std::size_t unit, std::size_t minRun,
               std::size_t maxRun, std::size_t maxLiteral,
               const std::function<void(const std::uint8_t*, std::size_t)>& fill,
               const std::function<void(const std::uint8_t*, std::size_t)>& literal)
{
  // Counts whole units; bytes left over at the end of a row that is no multiple of the unit would
  // not be packed.
  const std::size_t n = row.size() / unit;
  const auto same = [&](std::size_t a, std::size_t b) {
    return std::equal(row.begin() + std::ptrdiff_t(a * unit),
                      row.begin() + std::ptrdiff_t(a * unit + unit),
                      row.begin() + std::ptrdiff_t(b * unit));
  };
  std::size_t i = 0;
  // Units from literalStart up to i have been scanned but not yet handed out. Runs that are too
  // short stay in that stretch, so they join the literals around them.
  std::size_t literalStart = 0;
  const auto flushLiteral = [&](std::size_t end) {
    while (literalStart < end) {
      const std::size_t count = std::min(maxLiteral, end - literalStart);
      literal(row.data() + literalStart * unit, count);
      literalStart += count;
    }
  };
  while (i < n) {
    // Units are compared with the first one of the run, and the run stops at maxRun. With limits 3
    // and 128, the row 5 5 5 7 8 8 gives a fill of three 5s, then one literal stretch 7 8 8,
    // because two 8s are below the minimum.
    std::size_t j = i + 1;
    while (j < n && j - i < maxRun && same(i, j))
      ++j;
    if (j - i >= minRun) {
      // The pending literals must go out before the run, or the packed stream would lose the order
      // of the row.
      flushLiteral(i);
      fill(row.data() + i * unit, j - i);
      literalStart = j;
    }
    // j is at least i + 1, so the scan moves on even when no run was found.
    i = j;
  }
  // Hands out what follows the last run; without it a row ending in short runs would be cut off.
  flushLiteral(n);
}

// All packed rows lie end to end in data, so a decoder can take the whole stream at once or,
// through rows, one row at a time.
struct TPacked {
  Bytes data;
  std::vector<std::pair<std::size_t, std::size_t>> rows;  // offset, size per packed row
  std::size_t unpacked = 0;
};

template <class Rows>
TPacked PackRows(const Rows& rows,
                 const std::function<void(std::span<const std::uint8_t>, Bytes&)>& pack)
{
  TPacked p;
  for (std::span<const std::uint8_t> row : rows) {
    const std::size_t start = p.data.size();
    // The callback may only append to the buffer: the row's offset and size are taken from how
    // much it has grown.
    pack(row, p.data);
    p.rows.emplace_back(start, p.data.size() - start);
    p.unpacked += row.size();
  }
  return p;
}

// All red rows come first, then green, then blue. PlanesInRowOrder joins the planes in the same
// order, which is what the decoded output is compared with.
std::vector<std::span<const std::uint8_t>> PlaneRows()
{
  std::vector<std::span<const std::uint8_t>> rows;
  for (const Bytes& plane : Picture().planes)
    for (int y = 0; y < kHeight; ++y)
      rows.emplace_back(plane.data() + std::size_t(y) * kWidth, kWidth);
  return rows;
}

std::vector<std::span<const std::uint8_t>> PixelRows()
{
  std::vector<std::span<const std::uint8_t>> rows;
  for (int y = 0; y < kHeight; ++y)
    rows.emplace_back(Picture().rgb.data() + std::size_t(y) * kWidth * 3, kWidth * 3);
  return rows;
}

void Append(Bytes& out, const std::uint8_t* p, std::size_t n)
{
  out.insert(out.end(), p, p + n);
}

const TPacked& Packed(const std::string& name)
{
  // Google Benchmark may call a benchmark function several times to settle the iteration count;
  // the cache keeps the packing from being repeated. References into a std::map stay valid when
  // other names are added.
  static std::map<std::string, TPacked> cache;
  if (auto it = cache.find(name); it != cache.end())
    return it->second;
  TPacked p;
  if (name == "targa") {
    p = PackRows(PixelRows(), [](std::span<const std::uint8_t> row, Bytes& out) {
      SplitRuns(row, 3, 2, 128, 128,
                [&](const std::uint8_t* v, std::size_t n) {
                  // The high bit marks a run and the low seven bits hold the count less one, so a
                  // run of 64 pixels becomes 0xBF followed by a single pixel.
                  out.push_back(std::uint8_t(0x80 | (n - 1)));
                  Append(out, v, 3);
                },
                [&](const std::uint8_t* v, std::size_t n) {
                  out.push_back(std::uint8_t(n - 1));
                  Append(out, v, n * 3);
                });
    });
  } else if (name == "packbits") {
    p = PackRows(PlaneRows(), [](std::span<const std::uint8_t> row, Bytes& out) {
      SplitRuns(row, 1, 3, 128, 128,
                [&](const std::uint8_t* v, std::size_t n) {
                  // A run is stored as 1 - n in two's complement: 3 gives 0xFE and 128 gives 0x81.
                  // The value 0x80, which PackBits reserves as a no-operation, cannot arise from
                  // the limits passed here.
                  out.push_back(std::uint8_t(1 - int(n)));
                  out.push_back(*v);
                },
                [&](const std::uint8_t* v, std::size_t n) {
                  out.push_back(std::uint8_t(n - 1));
                  Append(out, v, n);
                });
    });
  } else if (name == "pcx") {
    p = PackRows(PlaneRows(), [](std::span<const std::uint8_t> row, Bytes& out) {
      // The count has six bits, hence the limit of 63. A lower-half run of 64 splits into a run of
      // 63 and a single byte, which is too short for a run and goes out as a literal.
      SplitRuns(row, 1, 2, 63, 1,
                [&](const std::uint8_t* v, std::size_t n) {
                  out.push_back(std::uint8_t(0xC0 | n));
                  out.push_back(*v);
                },
                [&](const std::uint8_t* v, std::size_t) {
                  // A plain byte with both top bits set would read as a count, so it is written as
                  // a run of one: 0xC5 becomes 0xC1 0xC5. The literal limit of 1 is what lets this
                  // callback ignore its count.
                  if (*v >= 0xC0)
                    out.push_back(0xC1);
                  out.push_back(*v);
                });
    });
  } else if (name == "sgi" || name == "cut") {
    // The two formats share the packet layout but give the high bit opposite meanings: it marks a
    // literal stretch in sgi and a run in cut. The limit of 127 keeps the count within the other
    // seven bits.
    const bool cut = name == "cut";
    p = PackRows(PlaneRows(), [cut](std::span<const std::uint8_t> row, Bytes& out) {
      const std::size_t start = out.size();
      if (cut)
        out.insert(out.end(), {0, 0});
      SplitRuns(row, 1, 3, 127, 127,
                [&](const std::uint8_t* v, std::size_t n) {
                  out.push_back(std::uint8_t(cut ? 0x80 | n : n));
                  out.push_back(*v);
                },
                [&](const std::uint8_t* v, std::size_t n) {
                  out.push_back(std::uint8_t(cut ? n : 0x80 | n));
                  Append(out, v, n);
                });
      // A zero count ends the row; no packet can produce one, since both callbacks get at least
      // one unit.
      out.push_back(0);
      if (cut) {
        // The length goes low byte first into the two bytes reserved above, and counts the closing
        // zero but not itself. A lower-half row has 32 runs of two bytes plus the zero, so it
        // stores 65 and takes 67 bytes. It is written by index because the buffer may have been
        // reallocated meanwhile.
        out[start] = std::uint8_t(out.size() - start - 2);
        out[start + 1] = std::uint8_t((out.size() - start - 2) >> 8);
      }
    });
  } else if (name == "psp") {
    p = PackRows(PlaneRows(), [](std::span<const std::uint8_t> row, Bytes& out) {
      SplitRuns(row, 1, 3, 127, 127,
                [&](const std::uint8_t* v, std::size_t n) {
                  // With n at most 127 a run gives 0x83 to 0xFF, while a literal count stays below
                  // 0x80, so the two cannot be confused.
                  out.push_back(std::uint8_t(0x80 + n));
                  out.push_back(*v);
                },
                [&](const std::uint8_t* v, std::size_t n) {
                  out.push_back(std::uint8_t(n));
                  Append(out, v, n);
                });
    });
  } else if (name == "rla") {
    p = PackRows(PlaneRows(), [](std::span<const std::uint8_t> row, Bytes& out) {
      SplitRuns(row, 1, 2, 128, 128,
                [&](const std::uint8_t* v, std::size_t n) {
                  out.push_back(std::uint8_t(n - 1));
                  out.push_back(*v);
                },
                [&](const std::uint8_t* v, std::size_t n) {
                  // The sign tells the packets apart: a literal of 1 to 128 bytes is stored as -1
                  // to -128 (0xFF to 0x80), a run as 1 to 127.
                  out.push_back(std::uint8_t(-int(n)));
                  Append(out, v, n);
                });
    });
  }
  return cache.emplace(name, std::move(p)).first->second;
}

// GIF LZW of the green plane with 8 root bits; a clear when the table is full.
const Bytes& GifPacked()
{
  static const Bytes packed = gifcodec::LzwEncode(Picture().planes[1], 8, true);
  return packed;
}

// Raw deflate of the interleaved picture, wrapped once for zlib and once for gzip.
struct TDeflated {
  QByteArray zlib;
  QByteArray gzip;
};

void AppendBE32(QByteArray& out, std::uint32_t v)
{
  for (int s = 24; s >= 0; s -= 8)
    out.append(char(v >> s));
}

void AppendLE32(QByteArray& out, std::uint32_t v)
{
  for (int s = 0; s < 32; s += 8)
    out.append(char(v >> s));
}

const TDeflated& Deflated()
{
  static const TDeflated deflated = [] {
    const Bytes& data = Picture().rgb;
    z_stream z{};
    // Negative window bits make zlib write raw deflate without header or checksum, so the same
    // body can be wrapped in both ways below.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst case for a single call, which lets one deflate with Z_FINISH reach
    // the stream end. The buffer is cut to the real size afterwards.
    QByteArray body(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(body.data());
    z.avail_out = uInt(body.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
      std::abort();
    body.truncate(qsizetype(z.total_out));
    deflateEnd(&z);

    TDeflated d;
    // The zlib wrapper ends with the Adler-32 of the unpacked data, high byte first; the gzip one
    // below ends with the CRC-32 and the unpacked size, both low byte first.
    d.zlib = QByteArray("\x78\x9C", 2) + body;
    AppendBE32(d.zlib,
               std::uint32_t(adler32(adler32(0, nullptr, 0), data.data(), uInt(data.size()))));
    // The explicit length is needed because the header contains zero bytes, at which a plain C
    // string would end.
    d.gzip = QByteArray("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10) + body;
    AppendLE32(d.gzip, std::uint32_t(crc32(crc32(0, nullptr, 0), data.data(), uInt(data.size()))));
    AppendLE32(d.gzip, std::uint32_t(data.size()));
    // This is inside the static initializer, so the file is written once, and only if the deflate
    // benchmark runs.
    if (const char* path = std::getenv("PICROVA_DECODERS_GZIP")) {
      QFile file(QString::fromLocal8Bit(path));
      if (!file.open(QIODevice::WriteOnly) || file.write(d.gzip) != d.gzip.size())
        std::abort();
    }
    return d;
  }();
  return deflated;
}

Bytes PlanesInRowOrder()
{
  Bytes all;
  for (const Bytes& plane : Picture().planes)
    all.insert(all.end(), plane.begin(), plane.end());
  return all;
}

// A plane format over all its packed rows, or the whole stream in one call.
void RunRows(benchmark::State& state, const TPacked& packed,
             const std::function<std::unique_ptr<TDecoder>()>& make, bool perRow,
             std::size_t rowBytes)
{
  Bytes out(packed.unpacked);
  for (auto _ : state) {
    // A new decoder for each pass keeps state from one pass out of the next; its construction is
    // part of the measured time.
    const auto decoder = make();
    if (perRow) {
      std::size_t o = 0;
      for (const auto& [offset, size] : packed.rows) {
        std::span<const std::uint8_t> source(packed.data.data() + offset, size);
        std::span<std::uint8_t> dest(out.data() + o, rowBytes);
        decoder->Decode(source, dest, std::int64_t(rowBytes), std::int64_t(size));
        // Advances by the nominal row size, so each row lands in its own place whatever the
        // previous call wrote. The rows times rowBytes must add up to packed.unpacked: 3 * 2048
        // rows of 2048 bytes.
        o += rowBytes;
      }
    } else {
      std::span<const std::uint8_t> source(packed.data);
      std::span<std::uint8_t> dest(out);
      decoder->Decode(source, dest, std::int64_t(out.size()), std::int64_t(packed.data.size()));
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Compared after the loop, so the check costs no measured time; a mismatch reports an error in
  // place of a throughput.
  if (out != PlanesInRowOrder())
    state.SkipWithError("output differs from the picture");
  // Throughput counts unpacked bytes, so formats that pack the picture to different sizes remain
  // comparable.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(packed.unpacked));
  state.counters["packed_ratio"] = double(packed.data.size()) / double(packed.unpacked);
}

void BM_TargaRLEDecoder(benchmark::State& state)
{
  const TPacked& p = Packed("targa");
  // Targa counts pixels: the whole picture in one call.
  Bytes out(p.unpacked);
  for (auto _ : state) {
    TTargaRLEDecoder decoder(24);
    std::span<const std::uint8_t> source(p.data);
    std::span<std::uint8_t> dest(out);
    decoder.Decode(source, dest, std::int64_t(kWidth) * kHeight, 0);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != Picture().rgb)
    state.SkipWithError("output differs from the picture");
  state.counters["packed_ratio"] = double(p.data.size()) / double(p.unpacked);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(p.unpacked));
}

void BM_PackbitsRLEDecoder(benchmark::State& state)
{
  RunRows(
    state, Packed("packbits"), [] { return std::make_unique<TPackbitsRLEDecoder>(); }, true,
    kWidth);
}

void BM_PCXRLEDecoder(benchmark::State& state)
{
  RunRows(state, Packed("pcx"), [] { return std::make_unique<TPCXRLEDecoder>(); }, false, kWidth);
}

void BM_SGIRLEDecoder(benchmark::State& state)
{
  // Decoded row by row, since each packed row carries its own closing zero; the cut rows also
  // begin with their own length.
  RunRows(state, Packed("sgi"), [] { return std::make_unique<TSGIRLEDecoder>(8); }, true, kWidth);
}

void BM_CUTRLEDecoder(benchmark::State& state)
{
  RunRows(state, Packed("cut"), [] { return std::make_unique<TCUTRLEDecoder>(); }, true, kWidth);
}

void BM_PSPRLEDecoder(benchmark::State& state)
{
  RunRows(state, Packed("psp"), [] { return std::make_unique<TPSPRLEDecoder>(); }, false, kWidth);
}

void BM_RLADecoder(benchmark::State& state)
{
  RunRows(state, Packed("rla"), [] { return std::make_unique<TRLADecoder>(); }, true, kWidth);
}

void BM_GIFLZWDecoder(benchmark::State& state)
{
  const Bytes& packed = GifPacked();
  const Bytes& plain = Picture().planes[1];
  // Just the green plane, so a pass yields a third of the bytes of the other benchmarks; the
  // processed bytes below are counted from this size.
  Bytes out(plain.size());
  for (auto _ : state) {
    TGIFLZWDecoder decoder(8);
    std::span<const std::uint8_t> source(packed);
    std::span<std::uint8_t> dest(out);
    decoder.Decode(source, dest, std::int64_t(out.size()), std::int64_t(packed.size()));
    benchmark::DoNotOptimize(out.data());
  }
  if (out != plain)
    state.SkipWithError("GIF LZW output differs from the picture");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
  state.counters["packed_ratio"] = double(packed.size()) / double(out.size());
}

void BM_LZ77Decoder(benchmark::State& state)
{
  const QByteArray& zlib = Deflated().zlib;
  const std::span<const std::uint8_t> packed(
    reinterpret_cast<const std::uint8_t*>(zlib.constData()), std::size_t(zlib.size()));
  const Bytes& plain = Picture().rgb;
  Bytes out(plain.size());
  for (auto _ : state) {
    TLZ77Decoder decoder(Z_FINISH, false);
    // Setup and teardown belong to the timed pass, because a finished inflate stream cannot take
    // the same data again without a restart.
    decoder.DecodeInit();
    std::span<const std::uint8_t> source = packed;
    std::span<std::uint8_t> dest(out);
    decoder.Decode(source, dest, std::int64_t(out.size()), std::int64_t(packed.size()));
    decoder.DecodeEnd();
    // Inflate reports the stream end only after the Adler-32 trailer has matched. The result is
    // read after DecodeEnd, so that call must leave it in place.
    if (decoder.ZLibResult() != Z_STREAM_END)
      state.SkipWithError("inflate did not reach the stream end");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != plain)
    state.SkipWithError("inflate output differs from the picture");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
  state.counters["packed_ratio"] = double(packed.size()) / double(out.size());
}

}  // namespace

// Each benchmark prepares its input on first use, before its timed loop, so they can be filtered
// or run in a different order.
BENCHMARK(BM_TargaRLEDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackbitsRLEDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PCXRLEDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SGIRLEDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CUTRLEDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PSPRLEDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RLADecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GIFLZWDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LZ77Decoder)->Unit(benchmark::kMillisecond);
