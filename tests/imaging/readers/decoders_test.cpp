/*
 * Checks the stream decoders of the image readers against hand-written packed bytes, encoder
 * output and random data. Nearly everything goes through RunDecode, which lets a decoder advance a
 * source and a dest span and reports how far each one moved. The run-length members share one
 * table of rows and two sweeps over random input; GIF LZW is tested by round trips and by single
 * codes packed with TBitWriter. The zlib tests also cover state kept between calls: DecodeInit
 * comes before Decode, and a stream that ended or failed gives no more output.
 */
#include "imaging/readers/decoders.h"

#include "tests/imaging/gif_lzw_encoder.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Fills the whole output buffer before a decode, so that a write behind the room shows as a
// changed byte.
constexpr std::uint8_t kGuard = 0xEE;

struct TDecodeResult {
  Bytes output;        // what was written
  // Bytes taken off the front of source, including those of a run whose output was cut.
  std::size_t consumed;
  std::size_t written;  // how far dest moved
};

// Runs one Decode with the packed bytes in a buffer of exactly their size and
// the output room followed by guard bytes that must stay untouched.
TDecodeResult RunDecode(TDecoder& decoder, const Bytes& packed, std::int64_t unpacked,
                        std::int64_t packedSize, std::size_t room)
{
  // An allocation of exactly the packed size lets a memory checker notice a read of even one byte
  // too many.
  const auto input = std::make_unique<std::uint8_t[]>(packed.size());
  std::copy(packed.begin(), packed.end(), input.get());
  Bytes out(room + 16, kGuard);
  // Decode takes both spans by reference and moves their starts forward. What is left of each
  // afterwards gives the consumed and written counts below.
  std::span<const std::uint8_t> source(input.get(), packed.size());
  std::span<std::uint8_t> dest(out.data(), room);
  decoder.Decode(source, dest, unpacked, packedSize);
  for (std::size_t i = room; i < out.size(); ++i)
    EXPECT_EQ(out[i], kGuard) << "written past the room at " << i;
  TDecodeResult r;
  r.consumed = packed.size() - source.size();
  r.written = room - dest.size();
  r.output.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.written));
  return r;
}

struct TRleRow {
  const char* name;
  // Builds a fresh decoder for each test, so that no row sees state from another.
  std::function<std::unique_ptr<TDecoder>()> make;
  Bytes packed;
  // Counted in pixels for Targa: a fill of 3 pixels at 32 bits gives 12 bytes.
  std::int64_t unpacked;
  // Bounds the input of PackBits, PSP and RLA. The Targa, PCX, SGI and CUT rows pass 0 and still
  // decode, as those members stop by other rules.
  std::int64_t packedSize;
  std::size_t room;
  Bytes expected;
  std::size_t consumed;
};
PICROVA_PRINT_ROW_BY_NAME(TRleRow)

template <class T, class... A>
std::function<std::unique_ptr<TDecoder>()> Make(A... args)
{
  // The arguments are captured by value, so the returned function can outlive this call and be
  // called any number of times.
  return [=] { return std::make_unique<T>(args...); };
}

const auto Targa8 = Make<TTargaRLEDecoder>(8);
const auto Targa15 = Make<TTargaRLEDecoder>(15);
const auto Targa24 = Make<TTargaRLEDecoder>(24);
const auto Targa32 = Make<TTargaRLEDecoder>(32);
const auto PackBits = Make<TPackbitsRLEDecoder>();
const auto Pcx = Make<TPCXRLEDecoder>();
const auto Sgi8 = Make<TSGIRLEDecoder>(8);
const auto Sgi16 = Make<TSGIRLEDecoder>(16);
const auto Cut = Make<TCUTRLEDecoder>();
const auto Psp = Make<TPSPRLEDecoder>();
const auto Rla = Make<TRLADecoder>();

// The same count byte differs by format. 0x02 stands for three literals in PackBits, three copies
// in RLA, two copies in SGI, and two literals in CUT and PSP. A run cut by the output size is
// still taken from the source as far as it goes: TargaCutLiteralLeavesSourceBehindIt wants 2 of 4
// pixels but consumes 1 + 4 = 5 bytes. Truncated input ends the decode and keeps the whole pixels
// or words made so far.
const std::vector<TRleRow> kRleRows = {
  // Targa: unpacked size in pixels, a count byte of (n - 1) with bit 7 for a fill.
  {"TargaFill8", Targa8, {0x82, 7}, 3, 0, 8, {7, 7, 7}, 2},
  {"TargaLiteralThenFill8", Targa8, {0x01, 4, 5, 0x80, 9}, 3, 0, 8, {4, 5, 9}, 5},
  {"TargaFill32WritesTheFourBytesNTimes", Targa32, {0x82, 1, 2, 3, 4}, 3, 0, 12,
   {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}, 5},
  {"TargaFill15TakesTwoBytes", Targa15, {0x81, 0x1F, 0x7C}, 2, 0, 4, {0x1F, 0x7C, 0x1F, 0x7C}, 3},
  {"TargaLiteral24", Targa24, {0x01, 1, 2, 3, 4, 5, 6}, 2, 0, 6, {1, 2, 3, 4, 5, 6}, 7},
  {"TargaStopsAtUnpackedSizeBehindThePacket", Targa8, {0x84, 7, 0x80, 8}, 2, 0, 8, {7, 7}, 2},
  {"TargaCutLiteralLeavesSourceBehindIt", Targa8, {0x03, 1, 2, 3, 4, 0x80, 9}, 2, 0, 8, {1, 2}, 5},
  {"TargaTruncatedFillPixel", Targa24, {0x83, 1, 2}, 4, 0, 12, {}, 3},
  {"TargaTruncatedLiteralKeepsWholePixels", Targa24, {0x02, 1, 2, 3, 4, 5}, 3, 0, 9,
   {1, 2, 3}, 6},
  {"TargaRoomBoundsThePixelCount", Targa32, {0x83, 1, 2, 3, 4}, 100, 0, 8,
   {1, 2, 3, 4, 1, 2, 3, 4}, 5},
  // PackBits: signed count, -128 skipped.
  {"PackBitsMinus128AloneConsumesOneByte", PackBits, {0x80}, 10, 1, 10, {}, 1},
  {"PackBitsLiteralAndFill", PackBits, {0x02, 1, 2, 3, 0xFE, 9}, 6, 6, 8, {1, 2, 3, 9, 9, 9}, 6},
  {"PackBitsStopsAtPackedSize", PackBits, {0x02, 1, 2, 3, 0xFE, 9}, 6, 3, 8, {1, 2}, 3},
  {"PackBitsFillCutToRoom", PackBits, {0xFD, 5, 0x00, 6}, 2, 4, 8, {5, 5}, 2},
  {"PackBitsLiteralCutToInput", PackBits, {0x05, 1, 2}, 6, 10, 8, {1, 2}, 3},
  {"PackBitsMissingFillValue", PackBits, {0x00, 4, 0xFF}, 6, 3, 8, {4}, 3},
  // PCX: bytes from 0xC0 on are counts.
  {"PcxFillAndLiteral", Pcx, {0xC3, 9, 0x10}, 4, 0, 8, {9, 9, 9, 0x10}, 3},
  {"PcxCountZeroConsumesTwoBytes", Pcx, {0xC0, 5, 0x11}, 1, 0, 8, {0x11}, 3},
  {"PcxFillCutToUnpackedSize", Pcx, {0xC5, 1, 2}, 3, 0, 8, {1, 1, 1}, 2},
  {"PcxTruncatedCount", Pcx, {0x01, 0xC5}, 4, 0, 8, {1}, 2},
  {"PcxRoomSmallerThanUnpacked", Pcx, {0xC8, 3}, 8, 0, 2, {3, 3}, 2},
  // SGI: ends on a count of 0, bit 7 marks a literal run.
  {"Sgi8LiteralFillEnd", Sgi8, {0x83, 1, 2, 3, 0x02, 7, 0x00, 0x55}, 100, 0, 16,
   {1, 2, 3, 7, 7}, 7},
  {"Sgi8TruncatedLiteral", Sgi8, {0x85, 1, 2}, 100, 0, 16, {1, 2}, 3},
  {"Sgi8WithoutEndStopsAtDataEnd", Sgi8, {0x02, 7}, 100, 0, 16, {7, 7}, 2},
  {"Sgi8FillCutToRoom", Sgi8, {0x7F, 7, 0x00}, 3, 0, 16, {7, 7, 7}, 2},
  {"Sgi16WordsInFileOrder", Sgi16, {0x00, 0x82, 1, 2, 3, 4, 0x00, 0x02, 8, 9, 0x00, 0x00}, 100,
   0, 16, {1, 2, 3, 4, 8, 9, 8, 9}, 12},
  {"Sgi16CountIsTheLowSevenBitsOfTheWord", Sgi16, {0xFF, 0x01, 5, 6, 0x00, 0x00}, 100, 0, 16,
   {5, 6}, 6},
  {"Sgi16TruncatedFillValue", Sgi16, {0x00, 0x03, 5}, 100, 0, 16, {}, 2},
  {"Sgi16OddRoomKeepsWholeWords", Sgi16, {0x00, 0x83, 1, 2, 3, 4, 5, 6}, 5, 0, 5,
   {1, 2, 3, 4}, 8},
  // Dr. Halo: two length bytes, then runs up to a count of 0.
  {"CutSkipsLengthThenRuns", Cut, {6, 0, 0x83, 9, 0x02, 1, 2, 0x00}, 100, 0, 16,
   {9, 9, 9, 1, 2}, 8},
  {"CutFillOfZeroStillTakesItsValue", Cut, {3, 0, 0x80, 9, 0x00}, 100, 0, 16, {}, 5},
  {"CutOnlyLengthBytes", Cut, {3}, 100, 0, 16, {}, 1},
  {"CutLiteralCutToRoom", Cut, {5, 0, 0x04, 1, 2, 3, 4, 0}, 2, 0, 16, {1, 2}, 7},
  // Paint Shop Pro: 128 and more fill (c - 128), below that a literal of c.
  {"PspFillAndLiteral", Psp, {0x83, 9, 0x02, 1, 2}, 100, 5, 16, {9, 9, 9, 1, 2}, 5},
  {"PspStopsAtPackedSize", Psp, {0x83, 9, 0x02, 1, 2}, 100, 2, 16, {9, 9, 9}, 2},
  {"PspTruncatedFill", Psp, {0x01, 4, 0x85}, 100, 3, 16, {4}, 3},
  {"PspFillCutToUnpacked", Psp, {0xFF, 9}, 4, 2, 16, {9, 9, 9, 9}, 2},
  // RLA: negative counts are literals.
  {"RlaLiteralAndFill", Rla, {0xFE, 1, 2, 0x02, 7}, 100, 5, 16, {1, 2, 7, 7, 7}, 5},
  {"RlaTruncatedLiteral", Rla, {0xF0, 1, 2}, 100, 3, 16, {1, 2}, 3},
  {"RlaFillCutToRoom", Rla, {0x7F, 4}, 100, 2, 3, {4, 4, 4}, 2},
  {"RlaZeroPackedSizeDoesNothing", Rla, {0x02, 7}, 100, 0, 16, {}, 0},
};

class RleDecoders : public testing::TestWithParam<TRleRow> {};

// The consumed count is compared as well as the output, because a decoder can produce the right
// bytes and still leave the source at the wrong place for whatever follows.
TEST_P(RleDecoders, UnpacksByTheFormatsRuleWithinBothBounds)
{
  const TRleRow& row = GetParam();
  const auto decoder = row.make();
  const TDecodeResult r = RunDecode(*decoder, row.packed, row.unpacked, row.packedSize, row.room);
  EXPECT_EQ(r.output, row.expected);
  EXPECT_EQ(r.consumed, row.consumed);
}

INSTANTIATE_TEST_SUITE_P(Members, RleDecoders, testing::ValuesIn(kRleRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Every member, every cut of a busy packed stream and every output room: no
// read or write outside the buffers (the sanitizers and the guard bytes watch).
TEST(RleDecoders, EveryTruncationAndRoomStaysInsideTheBuffers)
{
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  Bytes packed(96);
  for (auto& b : packed)
    b = static_cast<std::uint8_t>(random());
  const std::vector<std::function<std::unique_ptr<TDecoder>()>> members = {
    Targa8, Targa15, Targa24, Targa32, PackBits, Pcx, Sgi8, Sgi16, Cut, Psp, Rla};
  for (const auto& make : members) {
    // The cuts are 0, 5, 10 and so on up to 95 bytes, which end inside counts, pixels and words
    // alike.
    for (std::size_t cut = 0; cut <= packed.size(); cut += 5) {
      const Bytes part(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
      // Rooms of 1 and 3 bytes are smaller than one 32-bit pixel; a room of 0 allows no write at
      // all.
      for (std::size_t room : {0u, 1u, 3u, 64u}) {
        const auto decoder = make();
        // Both sizes claim 1000, far more than either buffer has, so that only the lengths of the
        // spans can stop the decoder.
        const TDecodeResult r = RunDecode(*decoder, part, 1000, 1000, room);
        EXPECT_LE(r.written, room);
        EXPECT_LE(r.consumed, cut);
      }
    }
  }
}

// The readers refuse rows packed in fewer bytes than RunsLeastPacked: no input
// of the run-length members they use makes more, and fills of 128 make that.
TEST(RleDecoders, RunsMakeNoMoreThanTheirFewestBytesAllow)
{
  std::mt19937 random(11);
  // Each member with the count byte of its longest fill.
  const std::vector<std::pair<std::function<std::unique_ptr<TDecoder>()>, std::uint8_t>> members =
    {{PackBits, 0x81}, {Rla, 0x7F}};
  for (const auto& [make, fill] : members) {
    for (std::size_t length = 0; length <= 24; ++length) {
      // A run needs at least a count and one value, so the limit goes by whole pairs of bytes.
      // With 5 bytes it allows two pairs, and an odd last byte adds nothing.
      const std::size_t most = 2 * std::size_t(kRunsMostPerByte) * (length / 2);
      for (int trial = 0; trial < 200; ++trial) {
        Bytes packed(length);
        for (auto& b : packed)
          b = static_cast<std::uint8_t>(random());
        const auto decoder = make();
        // The output room of 4096 is above the limit for 24 bytes, so it is the input that bounds
        // what is written.
        EXPECT_LE(RunDecode(*decoder, packed, 4096, std::int64_t(length), 4096).written, most);
      }
    }
    // The sizes lie on both sides of a full fill. 128 takes one pair of bytes, 129 takes two, and
    // 1794 = 14 * 128 + 2 takes fifteen.
    for (const std::int64_t unpacked : {1, 2, 127, 128, 129, 256, 1794}) {
      const std::int64_t least = RunsLeastPacked(unpacked);
      Bytes packed;
      while (std::int64_t(packed.size()) < least)
        packed.insert(packed.end(), {fill, 9});
      const auto decoder = make();
      EXPECT_EQ(RunDecode(*decoder, packed, unpacked, least, std::size_t(unpacked)).written,
                std::size_t(unpacked))
        << unpacked;
      // Without its last byte the final fill has a count but no value and writes nothing. For 129
      // the remaining 3 bytes give only 128, which shows that the least size is not set too high.
      const Bytes shorter(packed.begin(), packed.end() - 1);
      const auto again = make();
      EXPECT_LT(RunDecode(*again, shorter, unpacked, least - 1, std::size_t(unpacked)).written,
                std::size_t(unpacked))
        << unpacked;
    }
  }
}

// ---- GIF LZW ------------------------------------------------------------

class TBitWriter {
public:
  // Packs codes from the lowest bit up, as GIF does. Codes 4, 1 and 2 of 3 bits make 4 + (1 << 3)
  // + (2 << 6) = 0x8C; that byte goes out and one bit stays behind. The code has to fit its width,
  // or its upper bits would run into the next code.
  void Put(int code, int width)
  {
    FBits |= static_cast<std::uint64_t>(code) << FCount;
    FCount += width;
    // Fewer than 8 bits remain between calls, so the 64-bit buffer has ample room for the next
    // code.
    while (FCount >= 8) {
      FBytes.push_back(static_cast<std::uint8_t>(FBits));
      FBits >>= 8;
      FCount -= 8;
    }
  }
  Bytes Finish()
  {
    // Pads the last, partly filled byte with zero bits.
    if (FCount > 0)
      FBytes.push_back(static_cast<std::uint8_t>(FBits));
    FCount = 0;
    FBits = 0;
    return FBytes;
  }

private:
  Bytes FBytes;
  // Bits not yet written out, the oldest in the lowest place; FCount says how many are valid.
  std::uint64_t FBits = 0;
  int FCount = 0;
};

// The base value rises by one every 40 bytes and noise of 0 to 2 is added: bytes 0 to 39 lie in
// 0..2, bytes 40 to 79 in 1..3, all modulo levels. Strings therefore repeat, but not so evenly
// that the LZW table stays small. The same seed gives the same data.
Bytes NoisyRows(std::size_t size, int levels, unsigned seed)
{
  std::mt19937 random(seed);
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<std::uint8_t>((i / 40 + random() % 3) % levels);
  return data;
}

struct TGifRow {
  const char* name;
  int rootBits;
  // Whether the encoder sends a clear code once the table is full or goes on with the full table
  // unchanged.
  bool clearWhenFull;
  std::size_t size;
  // At most 1 << rootBits, as every data value must be a root code: 4 levels for 2 bits, 16 for 4.
  int levels;
};
PICROVA_PRINT_ROW_BY_NAME(TGifRow)

class GifLzwRoundTrip : public testing::TestWithParam<TGifRow> {};

TEST_P(GifLzwRoundTrip, DecodesWhatTheEncoderPacked)
{
  const TGifRow& row = GetParam();
  const Bytes data = NoisyRows(row.size, row.levels, 11);
  gifcodec::TEncodeStats stats;
  const Bytes packed = gifcodec::LzwEncode(data, row.rootBits, row.clearWhenFull, &stats);
  TGIFLZWDecoder decoder(static_cast<std::uint8_t>(row.rootBits));
  const TDecodeResult r = RunDecode(decoder, packed, std::int64_t(data.size()),
                                    std::int64_t(packed.size()), data.size());
  EXPECT_EQ(r.output, data);
  // Makes sure that the large inputs do reach 12-bit codes and a full table, since otherwise the
  // round trip would prove nothing about them. The 300-byte row is exempt.
  if (row.size > 20000) {
    EXPECT_EQ(stats.maxWidth, 12);
    EXPECT_TRUE(stats.filled);
    EXPECT_EQ(stats.clears > 0, row.clearWhenFull);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Streams, GifLzwRoundTrip,
  testing::Values(TGifRow{"TwoRootBitsShort", 2, true, 300, 4},
                  TGifRow{"EightBitsGrowsToTwelveAndClears", 8, true, 200000, 200},
                  TGifRow{"EightBitsKeepsAFullTable", 8, false, 200000, 200},
                  TGifRow{"FourBitsKeepsAFullTable", 4, false, 100000, 16}),
  [](const auto& info) { return std::string(info.param.name); });

// The smaller of the two limits wins: first the unpacked size of 1234 within a room of 4000, then
// a room of 77 within an unpacked size of 5000.
TEST(GifLzw, StopsAtTheUnpackedSizeAndTheRoom)
{
  const Bytes data = NoisyRows(5000, 50, 3);
  const Bytes packed = gifcodec::LzwEncode(data, 8, true);
  TGIFLZWDecoder decoder(8);
  const TDecodeResult r = RunDecode(decoder, packed, 1234, std::int64_t(packed.size()), 4000);
  EXPECT_EQ(r.output, Bytes(data.begin(), data.begin() + 1234));
  TGIFLZWDecoder small(8);
  const TDecodeResult s = RunDecode(small, packed, 5000, std::int64_t(packed.size()), 77);
  EXPECT_EQ(s.output, Bytes(data.begin(), data.begin() + 77));
}

TEST(GifLzw, TruncatedDataGivesThePrefixThatWasThere)
{
  const Bytes data = NoisyRows(5000, 50, 5);
  const Bytes packed = gifcodec::LzwEncode(data, 8, true);
  for (std::size_t cut : {0u, 1u, 2u, 100u, 1000u}) {
    TGIFLZWDecoder decoder(8);
    const Bytes part(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
    const TDecodeResult r = RunDecode(decoder, part, 5000, std::int64_t(part.size()), 5000);
    // Has to hold before the next line, which would otherwise build a range past the end of data.
    ASSERT_LE(r.output.size(), data.size());
    EXPECT_EQ(r.output, Bytes(data.begin(), data.begin() + std::ptrdiff_t(r.output.size())));
    // All the input is used up, even when its last bits do not make a whole code.
    EXPECT_EQ(r.consumed, cut);
  }
}

// The source span holds the whole stream, so only the packed size of 10 can stop the reading.
TEST(GifLzw, PackedSizeBoundsTheBytesRead)
{
  const Bytes data = NoisyRows(3000, 30, 9);
  const Bytes packed = gifcodec::LzwEncode(data, 8, true);
  TGIFLZWDecoder decoder(8);
  const TDecodeResult r = RunDecode(decoder, packed, 3000, 10, 3000);
  EXPECT_EQ(r.consumed, 10u);
  EXPECT_LT(r.output.size(), data.size());
}

// Hand-made code streams with 2 root bits (clear 4, end 5, codes of 3 bits).
struct TCodeRow {
  const char* name;
  // The widths are written out by hand, because TBitWriter does not follow the table. Codes of 0
  // with an odd width, such as (0, 7), fill up the byte whose rest the decoder drops.
  std::vector<std::pair<int, int>> codes;  // (code, width)
  Bytes expected;
};
PICROVA_PRINT_ROW_BY_NAME(TCodeRow)

class GifLzwCodes : public testing::TestWithParam<TCodeRow> {};

TEST_P(GifLzwCodes, FollowTheCodeRules)
{
  TBitWriter w;
  for (const auto& [code, width] : GetParam().codes)
    w.Put(code, width);
  const Bytes packed = w.Finish();
  TGIFLZWDecoder decoder(2);
  // The limits of 100 exceed the output of every row, so the codes alone decide where decoding
  // stops.
  const TDecodeResult r = RunDecode(decoder, packed, 100, std::int64_t(packed.size()), 100);
  EXPECT_EQ(r.output, GetParam().expected);
}

// In RootsAndAnEntry, 4 clears the table, 1 and 2 are roots, and reading 2 adds entry 6 = (1, 2).
// Code 6 then yields 1, 2 and adds entry 7, which widens the codes, so the end code 5 takes 4
// bits. In RepeatOfThePreviousString code 6 is used before it exists: it means the previous string
// plus its own first value, here 1, 1.
INSTANTIATE_TEST_SUITE_P(
  Rules, GifLzwCodes,
  testing::Values(
    TCodeRow{"RootsAndAnEntry", {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}}, {1, 2, 1, 2}},
    TCodeRow{"RepeatOfThePreviousString", {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {1, 1, 1}},
    // The code above the free code (7 > 6) drops the rest of that byte; the
    // next byte starts fresh with the previous string remembered.
    TCodeRow{"CodeAboveFreeDropsTheBitsInHand",
             {{4, 3}, {1, 3}, {7, 3}, {0, 7}, {2, 3}, {6, 3}, {5, 4}}, {1, 2, 1, 2}},
    TCodeRow{"FirstCodeAfterClearThatIsNoRoot", {{4, 3}, {6, 3}, {0, 2}, {3, 3}, {5, 3}}, {3}},
    TCodeRow{"EndCodeDropsOnlyTheBitsInHand", {{4, 3}, {2, 3}, {5, 3}, {0, 7}, {3, 3}, {5, 3}},
             {2, 3}},
    TCodeRow{"ClearForgetsThePreviousCode",
             {{4, 3}, {1, 3}, {4, 3}, {6, 3}, {0, 4}, {2, 3}, {5, 3}}, {1, 2}},
    TCodeRow{"WidthGrowsAfterEntrySeven",
             // entries 6 and 7 are both (1,1); adding 7 widens the codes to 4 bits
             {{4, 3}, {1, 3}, {1, 3}, {6, 3}, {7, 4}, {5, 4}},
             {1, 1, 1, 1, 1, 1}}),
  [](const auto& info) { return std::string(info.param.name); });

// GIF codes have at most 12 bits. With 12 root bits the clear code would be 1 << 12 = 4096, one
// above the largest code, so no output is expected.
TEST(GifLzw, RootSizesOutsideTheTableDecodeNothing)
{
  TGIFLZWDecoder decoder(12);
  const TDecodeResult r = RunDecode(decoder, Bytes(64, 0xFF), 100, 64, 100);
  EXPECT_TRUE(r.output.empty());
}

// ---- LZ77 ------------------------------------------------------------------

Bytes Deflate(const Bytes& data)
{
  // compressBound gives the worst-case size, so compress2 cannot run out of room. It replaces size
  // with the real length, to which the buffer is then cut.
  uLongf size = compressBound(uLong(data.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), uLong(data.size()), 6), Z_OK);
  out.resize(size);
  return out;
}

TEST(LZ77, InflatesAWholeStreamAndThenWritesNothing)
{
  const Bytes data = NoisyRows(20000, 60, 1);
  const Bytes packed = Deflate(data);
  TLZ77Decoder decoder(Z_FINISH, false);
  decoder.DecodeInit();
  TDecodeResult r = RunDecode(decoder, packed, std::int64_t(data.size()),
                              std::int64_t(packed.size()), data.size());
  EXPECT_EQ(r.output, data);
  EXPECT_EQ(r.consumed, packed.size());
  EXPECT_EQ(decoder.ZLibResult(), Z_STREAM_END);
  // The same decoder gets the whole stream again. Having reached the stream end without a reset,
  // it must neither read nor write.
  r = RunDecode(decoder, packed, std::int64_t(data.size()), std::int64_t(packed.size()),
                data.size());
  EXPECT_TRUE(r.output.empty());
  EXPECT_EQ(r.consumed, 0u);
  EXPECT_NO_THROW(decoder.DecodeEnd());
}

TEST(LZ77, TruncatedInputAndShortRoomStopQuietly)
{
  const Bytes data = NoisyRows(20000, 60, 2);
  const Bytes packed = Deflate(data);
  {
    TLZ77Decoder decoder(Z_FINISH, false);
    decoder.DecodeInit();
    const Bytes part(packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() / 2));
    const TDecodeResult r =
      RunDecode(decoder, part, std::int64_t(data.size()), std::int64_t(part.size()), data.size());
    EXPECT_LT(r.output.size(), data.size());
    EXPECT_EQ(r.output, Bytes(data.begin(), data.begin() + std::ptrdiff_t(r.output.size())));
    // With Z_FINISH zlib reports Z_BUF_ERROR when it cannot reach the end of the stream; the part
    // already inflated stays valid.
    EXPECT_EQ(decoder.ZLibResult(), Z_BUF_ERROR);
  }
  {
    TLZ77Decoder decoder(Z_FINISH, false);
    decoder.DecodeInit();
    const TDecodeResult r =
      RunDecode(decoder, packed, std::int64_t(data.size()), std::int64_t(packed.size()), 100);
    EXPECT_EQ(r.output, Bytes(data.begin(), data.begin() + 100));
  }
  {
    // The packed size, not the span, says how much input there is.
    TLZ77Decoder decoder(Z_FINISH, false);
    decoder.DecodeInit();
    const TDecodeResult r = RunDecode(decoder, packed, std::int64_t(data.size()), 5, data.size());
    EXPECT_EQ(r.consumed, 5u);
  }
}

// The first two bytes form a valid zlib header, and the 0xFF behind them opens a block of the
// reserved type, so inflating fails only after it has begun. The failure is visible through
// ZLibResult alone.
TEST(LZ77, DamagedDataEndsDecodingWithoutAnError)
{
  TLZ77Decoder decoder(Z_FINISH, false);
  decoder.DecodeInit();
  const Bytes garbage = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12};
  EXPECT_NO_THROW(RunDecode(decoder, garbage, 100, std::int64_t(garbage.size()), 100));
  EXPECT_EQ(decoder.ZLibResult(), Z_DATA_ERROR);
  // A sound stream after the failure still gives nothing, because the error result is kept.
  const TDecodeResult again = RunDecode(decoder, Deflate({1, 2, 3}), 3, 100, 3);
  EXPECT_TRUE(again.output.empty());
  EXPECT_NO_THROW(decoder.DecodeEnd());
}

// Here the second constructor argument is true, yet a second Decode of the same stream gives no
// output, as the stored result still says that the stream has ended.
TEST(LZ77, AutoResetKeepsTheResultOfTheStreamEnd)
{
  const Bytes packed = Deflate({1, 2, 3});
  TLZ77Decoder decoder(Z_FINISH, true);
  decoder.DecodeInit();
  EXPECT_EQ(RunDecode(decoder, packed, 3, std::int64_t(packed.size()), 3).output,
            (Bytes{1, 2, 3}));
  EXPECT_TRUE(RunDecode(decoder, packed, 3, std::int64_t(packed.size()), 3).output.empty());
}

TEST(LZ77, PiecewiseInflateWithoutFinish)
{
  const Bytes data = NoisyRows(5000, 60, 4);
  const Bytes packed = Deflate(data);
  TLZ77Decoder decoder(Z_NO_FLUSH, false);
  decoder.DecodeInit();
  Bytes out(data.size());
  std::span<const std::uint8_t> source(packed);
  std::span<std::uint8_t> dest(out);
  // Hands over at most 7 packed bytes a call, and both spans move on between calls. The loop
  // relies on the result being Z_OK after DecodeInit and until the stream end, where it turns to
  // Z_STREAM_END.
  while (!source.empty() && decoder.ZLibResult() == Z_OK)
    decoder.Decode(source, dest, 1000, 7);
  EXPECT_EQ(decoder.ZLibResult(), Z_STREAM_END);
  EXPECT_EQ(out, data);
}

// Before DecodeInit a Decode writes nothing, and a second DecodeEnd must not throw.
TEST(LZ77, DecodeWithoutInitAndEndTwiceAreHarmless)
{
  TLZ77Decoder decoder(Z_FINISH, false);
  EXPECT_TRUE(RunDecode(decoder, Deflate({1}), 1, 100, 1).output.empty());
  decoder.DecodeInit();
  EXPECT_NO_THROW(decoder.DecodeEnd());
  EXPECT_NO_THROW(decoder.DecodeEnd());
}

}  // namespace
