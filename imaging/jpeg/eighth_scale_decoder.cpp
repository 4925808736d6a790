#include "imaging/jpeg/eighth_scale_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace {

// Codes up to this length are found with one look-up; longer ones (rare in
// the standard tables) by their length.
constexpr int kLookBits = 11;
constexpr int kChainBits = 13;
constexpr int kMaxComponents = 3;
// Room past the last term for the index a damaged run can reach, so that a
// run need not be checked before its term's weight is read.
constexpr int kTermRoom = 64 + 16;

// The zigzag order of the terms in the data, as row * 8 + column.
constexpr std::array<std::uint8_t, 64> kNaturalOrder = {
  0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
  41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
  30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The entropy-coded data, most significant bit first. Stuffed bytes are
// taken out as they are read; at a marker or the end of the data zeros are
// fed instead, counted, so that reading past the real data shows.
class TBitReader {
public:
  TBitReader(const unsigned char* data, std::size_t size) : FPos(data), FEnd(data + size) {}

  // At least 32 bits in the buffer.
  void Ensure()
  {
    if (FBits < 32 && !TopUp())
      Fill();
  }
  // The next n bits, 1 <= n <= 32, without taking them.
  unsigned Peek(int n) const { return unsigned(FBuffer >> (64 - n)); }
  void Drop(int n)
  {
    FBuffer <<= n;
    FBits -= n;
  }
  // Whether bits were taken that the data does not hold.
  bool Overrun() const { return FPadding > FBits; }

  // At a restart marker: the bits left over must be the last byte's fill,
  // and the marker must be the expected one. Starts afresh after it.
  bool Restart(int number)
  {
    if (FBits - FPadding >= 8 || Overrun())
      return false;
    while (FPos + 1 < FEnd && FPos[0] == 0xFF && FPos[1] == 0xFF)
      ++FPos;  // fill bytes before the marker
    if (FEnd - FPos < 2 || FPos[0] != 0xFF || FPos[1] != 0xD0 + number)
      return false;
    FPos += 2;
    FBuffer = 0;
    FBits = 0;
    FPadding = 0;
    return true;
  }

private:
  // With no byte 0xFF among the next eight: as many whole bytes as fit,
  // at once. The part of a byte that does not fit is the same data the next
  // top-up puts there again.
  bool TopUp()
  {
    if (FEnd - FPos < 8)
      return false;
    std::uint64_t word;
    std::memcpy(&word, FPos, 8);
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    if ((((~word) - kOnes) & word & kHighs) != 0)
      return false;
    FBuffer |= __builtin_bswap64(word) >> FBits;
    FPos += (63 - FBits) >> 3;
    FBits |= 56;
    return true;
  }

  void Fill()
  {
    while (FBits <= 56) {
      unsigned byte = 0;
      if (FPos < FEnd && FPos[0] != 0xFF) {
        byte = *FPos++;
      } else if (FEnd - FPos >= 2 && FPos[1] == 0x00) {
        byte = 0xFF;
        FPos += 2;
      } else {
        FPadding += 8;  // a marker or the end: not passed
      }
      FBuffer |= std::uint64_t(byte) << (56 - FBits);
      FBits += 8;
    }
  }

  const unsigned char* FPos;
  const unsigned char* FEnd;
  std::uint64_t FBuffer = 0;
  int FBits = 0;
  int FPadding = 0;
};

int Extend(unsigned bits, int size)
{
  return bits < (1u << (size - 1)) ? int(bits) - (1 << size) + 1 : int(bits);
}

// One Huffman table, for look-up by the next bits of the data.
struct THuffman {
  struct TEntry {
    std::uint8_t length = 0;  // of the code; 0 when it is longer than kLookBits
    std::uint8_t symbol = 0;
    // For a term that is skipped: the bits of its code and its value, and
    // how far it moves the position in the block (64 ends the block).
    std::uint8_t skipBits = 0;
    std::uint8_t advance = 0;
  };
  std::array<TEntry, 1u << kLookBits> fast{};
  // Longer codes: the largest code of each length (-1 when none) and where
  // that length's symbols begin.
  std::array<std::int32_t, 17> maxCode{};
  std::array<std::int32_t, 17> firstIndex{};
  std::array<std::int32_t, 17> firstCode{};
  std::array<std::uint8_t, 256> symbols{};

  // For skipping: every whole term (code and value) that the next
  // kChainBits bits hold, taken in one step; built for the AC tables of
  // blocks that are skipped. By those bits: the bits the terms take, and
  // how far they move the position in the block (bits 0-6) and whether they
  // end with the block's end (bit 7). The bit counts stand apart, as the
  // next step waits for them alone. An entry that holds no whole term moves
  // past any block, so that it is never taken.
  static_assert(kLookBits <= kChainBits, "a chain looks codes up in its own window");
  std::vector<std::uint8_t> chainBits;
  std::vector<std::uint8_t> chainMoves;

  void BuildChains()
  {
    if (!chainBits.empty())
      return;
    chainBits.resize(std::size_t(1) << kChainBits);
    chainMoves.resize(std::size_t(1) << kChainBits);
    for (unsigned window = 0; window < chainBits.size(); ++window) {
      int used = 0;
      int advance = 0;
      bool end = false;
      while (used < kChainBits) {
        // The bits past the window read as zeros: a code that ends inside
        // the window is the same whatever follows it.
        const unsigned next =
          ((window << used) & ((1u << kChainBits) - 1)) >> (kChainBits - kLookBits);
        const TEntry& entry = fast[next];
        if (entry.length == 0 || used + entry.skipBits > kChainBits)
          break;
        used += entry.skipBits;
        if (entry.advance == 64) {
          end = true;
          break;
        }
        advance += entry.advance;
      }
      if (used == 0)
        advance = 127;
      chainBits[window] = std::uint8_t(used);
      chainMoves[window] = std::uint8_t((end ? 128 : 0) | std::min(advance, 127));
    }
  }

  static std::uint8_t Advance(unsigned symbol)
  {
    const unsigned size = symbol & 15, run = symbol >> 4;
    if (size != 0)
      return std::uint8_t(run + 1);
    return run == 15 ? 16 : 64;
  }

  // False for a table the library refuses when it starts decoding: codes
  // that do not fit their lengths, or for a DC table a symbol above 15,
  // whether the data uses it or not.
  bool Build(const JHUFF_TBL& table, bool dc)
  {
    int count = 0;
    std::int32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
      const int n = table.bits[length];
      firstIndex[std::size_t(length)] = count;
      firstCode[std::size_t(length)] = code;
      if (count + n > 256)
        return false;
      for (int i = 0; i < n; ++i, ++count, ++code) {
        // The all-ones code of a length is not a code; past it nothing fits.
        if (code >= (1 << length) - 1)
          return false;
        const std::uint8_t symbol = table.huffval[count];
        if (dc && symbol > 15)
          return false;
        symbols[std::size_t(count)] = symbol;
        if (length <= kLookBits) {
          const int shift = kLookBits - length;
          TEntry entry;
          entry.length = std::uint8_t(length);
          entry.symbol = symbol;
          entry.skipBits = std::uint8_t(length + (symbol & 15));
          entry.advance = Advance(symbol);
          for (int j = code << shift; j < (code + 1) << shift; ++j)
            fast[std::size_t(j)] = entry;
        }
      }
      maxCode[std::size_t(length)] = n ? code - 1 : -1;
      code <<= 1;
    }
    return true;
  }

  // The symbol and code length of a code longer than kLookBits, from the
  // next 16 bits; false when no code matches.
  bool Long(unsigned next16, int& length, unsigned& symbol) const
  {
    for (length = kLookBits + 1; length <= 16; ++length) {
      const std::int32_t code = std::int32_t(next16 >> (16 - length));
      if (code <= maxCode[std::size_t(length)]) {
        const std::int32_t index =
          firstIndex[std::size_t(length)] + code - firstCode[std::size_t(length)];
        if (index < 0 || index > 255)
          return false;
        symbol = symbols[std::size_t(index)];
        return true;
      }
    }
    return false;
  }

  // The next term: its symbol and value (0 for a symbol of size 0), its
  // code and value taken from the data in one step.
  bool Term(TBitReader& bits, unsigned& symbol, int& value) const
  {
    const TEntry& entry = fast[bits.Peek(kLookBits)];
    int taken = entry.skipBits;
    symbol = entry.symbol;
    if (entry.length == 0) {
      int length = 0;
      if (!Long(bits.Peek(16), length, symbol))
        return false;
      taken = length + int(symbol & 15);
    }
    const int size = int(symbol & 15);
    value = size == 0 ? 0 : Extend(bits.Peek(taken) & ((1u << size) - 1), size);
    bits.Drop(taken);
    return true;
  }
};

struct TComponent {
  int plane = 0;  // the frame's component: 0 luma or grey, 1 Cb, 2 Cr
  int h = 1;      // blocks across and down in an MCU
  int v = 1;
  int splitX = 1;  // the block's means across and down: 1 or 2
  int splitY = 1;
  const THuffman* dc = nullptr;
  const THuffman* ac = nullptr;
  int dcStep = 0;  // the DC term's quantisation step
  // For a split block: each part's weight of every term, the terms in data
  // order and each weight holding its quantisation step.
  std::array<std::array<float, kTermRoom>, 4> weights{};
};

}  // namespace

struct TEighthScaleDecoder::TTables {
  std::vector<THuffman> huffman;  // kept in place: components point into it
  std::array<TComponent, kMaxComponents> components{};  // in the scan's order
  int componentCount = 0;
  bool colour = false;
  int maxH = 1;
  int maxV = 1;
  int mcusX = 0;
  int mcusY = 0;
  unsigned restartInterval = 0;
};

namespace {

// The mean over part q of split equal parts of 0..7 of the cosine of
// term u of an 8-point inverse DCT, for split 1 and 2.
struct TPartMeans {
  std::array<std::array<std::array<double, 2>, 2>, 8> mean{};  // [u][split - 1][q]
  TPartMeans()
  {
    for (int u = 0; u < 8; ++u)
      for (int split = 1; split <= 2; ++split)
        for (int q = 0; q < split; ++q) {
          const int width = 8 / split;
          double sum = 0;
          for (int x = q * width; x < (q + 1) * width; ++x)
            sum += std::cos((2 * x + 1) * u * std::numbers::pi / 16.0);
          mean[std::size_t(u)][std::size_t(split - 1)][std::size_t(q)] = sum / width;
        }
  }
};

double PartMean(int u, int q, int split)
{
  static const TPartMeans means;
  return means.mean[std::size_t(u)][std::size_t(split - 1)][std::size_t(q)];
}

void SetWeights(TComponent& c, const JQUANT_TBL& quant)
{
  for (int qy = 0; qy < c.splitY; ++qy)
    for (int qx = 0; qx < c.splitX; ++qx) {
      auto& weights = c.weights[std::size_t(qy * c.splitX + qx)];
      for (int k = 0; k < 64; ++k) {
        const int natural = kNaturalOrder[std::size_t(k)];
        const int u = natural % 8, v = natural / 8;
        const double cu = u == 0 ? std::numbers::sqrt2 / 2 : 1.0;
        const double cv = v == 0 ? std::numbers::sqrt2 / 2 : 1.0;
        weights[std::size_t(k)] = float(0.25 * cu * cv * PartMean(u, qx, c.splitX) *
                                        PartMean(v, qy, c.splitY) * quant.quantval[natural]);
      }
    }
}

// The DC term: the difference to the component's previous one.
bool DecodeDc(TBitReader& bits, const THuffman& table, int& difference)
{
  bits.Ensure();
  unsigned symbol = 0;
  // A DC symbol is the size of its value alone.
  return table.Term(bits, symbol, difference) && symbol <= 11;
}

// The AC terms of a block whose mean is its DC term alone.
bool SkipAc(TBitReader& bits, const THuffman& table)
{
  int k = 1;
  while (k < 64) {
    bits.Ensure();
    // Several terms at once unless they would reach past the block: there
    // the next block's bits begin, which are not terms of this one.
    const unsigned window = bits.Peek(kChainBits);
    const unsigned move = table.chainMoves[window];
    const int after = k + int(move & 127);
    const int end = int(move >> 7);
    if (after + end <= 64) {
      bits.Drop(table.chainBits[window]);
      if (end)
        break;
      k = after;
      continue;
    }
    unsigned symbol = 0;
    int value = 0;
    if (!table.Term(bits, symbol, value))
      return false;
    k += THuffman::Advance(symbol);
  }
  return true;
}

// The AC terms of a split block, added into its parts' sums.
bool SumAc(TBitReader& bits, const TComponent& c, int parts, float* sums)
{
  int k = 1;
  while (k < 64) {
    bits.Ensure();
    unsigned symbol = 0;
    int value = 0;
    if (!c.ac->Term(bits, symbol, value))
      return false;
    if ((symbol & 15) == 0) {
      if ((symbol >> 4) != 15)
        break;  // the end of the block
      k += 16;
      continue;
    }
    k += int(symbol >> 4);
    const float term = float(value);
    for (int p = 0; p < parts; ++p)
      sums[p] += term * c.weights[std::size_t(p)][std::size_t(k)];
    ++k;
  }
  return true;
}

std::uint8_t Clamp(long long value)
{
  return std::uint8_t(std::clamp(value, 0LL, 255LL));
}

// YCbCr to RGB in 16-bit fixed point, rounded as JFIF readers do.
struct TColourTables {
  std::array<int, 256> crR{}, cbB{}, crG{}, cbG{};
  TColourTables()
  {
    constexpr int kScale = 16;
    constexpr long long kHalf = 1LL << (kScale - 1);
    const auto fix = [](double x) { return (long long)(x * (1LL << kScale) + 0.5); };
    for (int i = 0; i < 256; ++i) {
      const long long x = i - 128;
      crR[std::size_t(i)] = int((fix(1.40200) * x + kHalf) >> kScale);
      cbB[std::size_t(i)] = int((fix(1.77200) * x + kHalf) >> kScale);
      crG[std::size_t(i)] = int(-fix(0.71414) * x + kHalf);
      cbG[std::size_t(i)] = int(-fix(0.34414) * x);
    }
  }
};

const TColourTables& ColourTables()
{
  static const TColourTables tables;
  return tables;
}

}  // namespace

TEighthScaleDecoder::TEighthScaleDecoder(const jpeg_decompress_struct& cinfo)
{
  const bool grey = cinfo.num_components == 1 && cinfo.jpeg_color_space == JCS_GRAYSCALE;
  const bool colour = cinfo.num_components == 3 && cinfo.jpeg_color_space == JCS_YCbCr;
  if ((!grey && !colour) || cinfo.progressive_mode || cinfo.arith_code ||
      cinfo.data_precision != 8 || cinfo.comps_in_scan != cinfo.num_components ||
      cinfo.Ss != 0 || cinfo.Se != 63 || cinfo.Ah != 0 || cinfo.Al != 0 ||
      cinfo.image_width == 0 || cinfo.image_height == 0)
    return;

  auto tables = std::make_unique<TTables>();
  tables->colour = colour;
  tables->componentCount = cinfo.num_components;
  tables->restartInterval = cinfo.restart_interval;
  if (colour) {
    for (int i = 0; i < 3; ++i) {
      tables->maxH = std::max(tables->maxH, cinfo.comp_info[i].h_samp_factor);
      tables->maxV = std::max(tables->maxV, cinfo.comp_info[i].v_samp_factor);
    }
  }
  if (tables->maxH > 2 || tables->maxV > 2)
    return;
  // Each component builds its own two tables, also where components share
  // one: that costs less than a block row. Reserved so that none moves.
  tables->huffman.reserve(2 * kMaxComponents);
  for (int i = 0; i < cinfo.comps_in_scan; ++i) {
    const jpeg_component_info* info = cinfo.cur_comp_info[i];
    if (!info || info->component_index < 0 || info->component_index >= cinfo.num_components)
      return;
    TComponent& c = tables->components[std::size_t(i)];
    c.plane = info->component_index;
    if (colour) {
      c.h = info->h_samp_factor;
      c.v = info->v_samp_factor;
      if (c.h < 1 || c.v < 1 || tables->maxH % c.h != 0 || tables->maxV % c.v != 0)
        return;
      c.splitX = tables->maxH / c.h;
      c.splitY = tables->maxV / c.v;
    }
    const int dcNo = info->dc_tbl_no, acNo = info->ac_tbl_no, qNo = info->quant_tbl_no;
    if (dcNo < 0 || dcNo >= NUM_HUFF_TBLS || acNo < 0 || acNo >= NUM_HUFF_TBLS || qNo < 0 ||
        qNo >= NUM_QUANT_TBLS)
      return;
    const JHUFF_TBL* dc = cinfo.dc_huff_tbl_ptrs[dcNo];
    const JHUFF_TBL* ac = cinfo.ac_huff_tbl_ptrs[acNo];
    const JQUANT_TBL* quant = cinfo.quant_tbl_ptrs[qNo];
    if (!dc || !ac || !quant)
      return;
    tables->huffman.emplace_back();
    if (!tables->huffman.back().Build(*dc, true))
      return;
    c.dc = &tables->huffman.back();
    tables->huffman.emplace_back();
    if (!tables->huffman.back().Build(*ac, false))
      return;
    c.ac = &tables->huffman.back();
    c.dcStep = quant->quantval[0];
    if (c.splitX * c.splitY > 1)
      SetWeights(c, *quant);
    else
      tables->huffman.back().BuildChains();
  }
  // The library takes at most 10 blocks in an MCU of an interleaved scan.
  constexpr int kMostBlocksInMcu = 10;
  int blocks = 0;
  for (int i = 0; i < tables->componentCount; ++i)
    blocks += tables->components[std::size_t(i)].h * tables->components[std::size_t(i)].v;
  if (tables->componentCount > 1 && blocks > kMostBlocksInMcu)
    return;
  const auto roundUp = [](unsigned long long a, unsigned long long b) {
    return int((a + b - 1) / b);
  };
  tables->mcusX = roundUp(cinfo.image_width, 8ULL * unsigned(tables->maxH));
  tables->mcusY = roundUp(cinfo.image_height, 8ULL * unsigned(tables->maxV));
  FWidth = roundUp(cinfo.image_width, 8);
  FHeight = roundUp(cinfo.image_height, 8);
  FTables = std::move(tables);
}

TEighthScaleDecoder::~TEighthScaleDecoder() = default;

bool TEighthScaleDecoder::Decode(const unsigned char* data, std::size_t size, QImage& image,
                                 const std::function<void(int rows)>& rowsDone) const
{
  if (!FTables || image.width() != FWidth || image.height() != FHeight ||
      image.format() != QImage::Format_RGB888)
    return false;
  const TTables& t = *FTables;
  // One band of rows of each plane at an eighth: an MCU row's worth.
  const int planeWidth = t.mcusX * t.maxH;
  std::vector<std::uint8_t> planes(std::size_t(t.componentCount) * std::size_t(planeWidth) *
                                   std::size_t(t.maxV));
  const auto plane = [&](int index, int x, int y) -> std::uint8_t& {
    return planes[(std::size_t(index) * std::size_t(t.maxV) + std::size_t(y)) *
                    std::size_t(planeWidth) +
                  std::size_t(x)];
  };
  // Where each of the scan's components writes its means.
  std::array<std::uint8_t*, kMaxComponents> bases{};
  for (int ci = 0; ci < t.componentCount; ++ci)
    bases[std::size_t(ci)] = &plane(t.components[std::size_t(ci)].plane, 0, 0);
  const TColourTables& colour = ColourTables();

  TBitReader bits(data, size);
  std::array<std::int32_t, kMaxComponents> previousDc{};
  unsigned untilRestart = t.restartInterval;
  int restartNumber = 0;
  for (int my = 0; my < t.mcusY; ++my) {
    for (int mx = 0; mx < t.mcusX; ++mx) {
      if (t.restartInterval != 0) {
        if (untilRestart == 0) {
          if (!bits.Restart(restartNumber))
            return false;
          restartNumber = (restartNumber + 1) & 7;
          untilRestart = t.restartInterval;
          previousDc.fill(0);
        }
        --untilRestart;
      }
      for (int ci = 0; ci < t.componentCount; ++ci) {
        const TComponent& c = t.components[std::size_t(ci)];
        const int parts = c.splitX * c.splitY;
        for (int by = 0; by < c.v; ++by)
          for (int bx = 0; bx < c.h; ++bx) {
            int difference = 0;
            if (!DecodeDc(bits, *c.dc, difference))
              return false;
            // Wraps on damaged data instead of overflowing.
            const std::int32_t dc =
              std::int32_t(std::uint32_t(previousDc[std::size_t(ci)]) + std::uint32_t(difference));
            previousDc[std::size_t(ci)] = dc;
            std::uint8_t* const out = bases[std::size_t(ci)] +
                                      std::ptrdiff_t(by * c.splitY) * planeWidth +
                                      (mx * c.h + bx) * c.splitX;
            if (parts == 1) {
              if (!SkipAc(bits, *c.ac))
                return false;
              // The block's mean: the DC term over eight, rounded.
              *out = Clamp(((static_cast<long long>(dc) * c.dcStep + 4) >> 3) + 128);
              continue;
            }
            std::array<float, 4> sums{};
            for (int p = 0; p < parts; ++p)
              sums[std::size_t(p)] = float(dc) * c.weights[std::size_t(p)][0];
            if (!SumAc(bits, c, parts, sums.data()))
              return false;
            for (int qy = 0; qy < c.splitY; ++qy)
              for (int qx = 0; qx < c.splitX; ++qx)
                out[std::ptrdiff_t(qy) * planeWidth + qx] = std::uint8_t(
                  std::clamp(sums[std::size_t(qy * c.splitX + qx)] + 128.5f, 0.0f, 255.5f));
          }
      }
    }
    if (bits.Overrun())
      return false;
    const int top = my * t.maxV;
    const int rows = std::min(t.maxV, FHeight - top);
    for (int y = 0; y < rows; ++y) {
      std::uint8_t* out = image.scanLine(top + y);
      const std::uint8_t* luma = &plane(0, 0, y);
      if (!t.colour) {
        for (int x = 0; x < FWidth; ++x, out += 3)
          out[0] = out[1] = out[2] = luma[x];
        continue;
      }
      const std::uint8_t* cb = &plane(1, 0, y);
      const std::uint8_t* cr = &plane(2, 0, y);
      for (int x = 0; x < FWidth; ++x, out += 3) {
        const int l = luma[x];
        out[0] = Clamp(l + colour.crR[cr[x]]);
        out[1] = Clamp(l + ((colour.cbG[cb[x]] + colour.crG[cr[x]]) >> 16));
        out[2] = Clamp(l + colour.cbB[cb[x]]);
      }
    }
    if (rowsDone)
      rowsDone(top + rows);
  }
  return true;
}
