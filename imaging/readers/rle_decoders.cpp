// The run-length members. Each trusts nothing in the data: every run is cut to
// the output room that is left and every read stops at the end of the input.
#include "imaging/readers/decoders.h"

#include <algorithm>
#include <cstring>

EGraphicCompression::EGraphicCompression(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

// Bounds a span by a caller's signed count: Limit(100, 250) is 100, Limit(100, -1) is 0. The sign
// test comes first, as a negative count cast to std::size_t would be huge and lift the bound.
std::size_t Limit(std::size_t spanSize, std::int64_t count)
{
  if (count <= 0)
    return 0;
  return std::min(spanSize, static_cast<std::size_t>(count));
}

// The packed bytes in hand and the output room, both bounded.
class TRunCursor {
public:
  // Both ends must lie within their spans; the cursor does not check them, so callers pass a
  // span's size or a value worked out with Limit.
  TRunCursor(std::span<const std::uint8_t> source, std::size_t inEnd, std::span<std::uint8_t> dest,
             std::size_t outEnd)
      : FIn(source.data()), FInEnd(inEnd), FOut(dest.data()), FOutEnd(outEnd)
  {
  }

  bool HasInput(std::size_t n = 1) const { return FInEnd - FInPos >= n; }
  std::size_t InputLeft() const { return FInEnd - FInPos; }
  std::size_t RoomLeft() const { return FOutEnd - FOutPos; }
  bool HasRoom() const { return FOutPos < FOutEnd; }
  // Unchecked: callers test HasInput first, which also keeps FInPos from passing FInEnd and the
  // subtractions above from wrapping.
  std::uint8_t Next() { return FIn[FInPos++]; }
  const std::uint8_t* InputHere() const { return FIn + FInPos; }
  void SkipInput(std::size_t n) { FInPos += std::min(n, InputLeft()); }

  // n copies of one byte, cut to the room.
  void Fill(std::uint8_t value, std::size_t n)
  {
    n = std::min(n, RoomLeft());
    std::memset(FOut + FOutPos, value, n);
    FOutPos += n;
  }
  // n copies of a unit of `size` bytes, cut to the whole units that fit.
  void FillUnit(const std::uint8_t* unit, std::size_t size, std::size_t n)
  {
    // Whole units only: 7 bytes of room take two units of 3.
    n = std::min(n, RoomLeft() / size);
    for (std::size_t i = 0; i < n; ++i, FOutPos += size)
      std::memcpy(FOut + FOutPos, unit, size);
  }
  // A literal run of n units of `size` bytes: copies the whole units that fit
  // and that are there; the input moves behind the whole run (as far as it goes).
  void Literal(std::size_t n, std::size_t size = 1)
  {
    const std::size_t units = std::min({n, RoomLeft() / size, InputLeft() / size});
    std::memcpy(FOut + FOutPos, FIn + FInPos, units * size);
    FOutPos += units * size;
    // Moves by the full run even when the output was cut, so the input stands at the next packet:
    // a run of 5 with room for 3 copies 3 and skips 5.
    SkipInput(n * size);
  }

  // Moves the caller's spans past what was read and written, so that it can go on from there. Each
  // Decode ends with it, also after a break.
  void Commit(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest) const
  {
    source = source.subspan(FInPos);
    dest = dest.subspan(FOutPos);
  }

private:
  const std::uint8_t* FIn;
  std::size_t FInPos = 0;
  std::size_t FInEnd;
  std::uint8_t* FOut;
  std::size_t FOutPos = 0;
  std::size_t FOutEnd;
};

// At least 1, so that the decoder can divide by it, and at most 4: depth 24 gives 3, depth 0 gives
// 1.
std::size_t TargaPixelBytes(int colorDepth)
{
  switch (colorDepth) {
  case 15:
  case 16:
    return 2;
  default:
    return static_cast<std::size_t>(std::clamp((colorDepth + 7) / 8, 1, 4));
  }
}

}  // namespace

TTargaRLEDecoder::TTargaRLEDecoder(int colorDepth) : FColorDepth(colorDepth)
{
}

// Here unpackedSize counts pixels, not bytes, and the packed size is not used. The room is a whole
// number of pixels: 100 bytes at 3 per pixel and a request for 50 give 33 pixels, 99 bytes.
void TTargaRLEDecoder::Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
                              std::int64_t unpackedSize, std::int64_t)
{
  const std::size_t bpp = TargaPixelBytes(FColorDepth);
  TRunCursor run(source, source.size(), dest, Limit(dest.size() / bpp, unpackedSize) * bpp);
  while (run.HasRoom() && run.HasInput()) {
    const std::uint8_t c = run.Next();
    // 0x82 repeats the next pixel 3 times, 0x02 copies 3 pixels.
    const std::size_t n = (c & 0x7F) + 1u;
    if (c & 0x80) {
      if (!run.HasInput(bpp)) {
        run.SkipInput(bpp);
        break;
      }
      run.FillUnit(run.InputHere(), bpp, n);
      run.SkipInput(bpp);
    } else {
      run.Literal(n, bpp);
    }
  }
  run.Commit(source, dest);
}

void TPackbitsRLEDecoder::Decode(std::span<const std::uint8_t>& source,
                                 std::span<std::uint8_t>& dest, std::int64_t unpackedSize,
                                 std::int64_t packedSize)
{
  TRunCursor run(source, Limit(source.size(), packedSize), dest, Limit(dest.size(), unpackedSize));
  while (run.HasRoom() && run.HasInput()) {
    // The signed value picks the case: 2 copies 3 bytes, 0xFE is -2 and repeats the next byte 3
    // times, and -128 writes nothing while the loop goes on.
    const auto c = static_cast<std::int8_t>(run.Next());
    if (c >= 0) {
      run.Literal(static_cast<std::size_t>(c) + 1);
    } else if (c != -128) {
      if (!run.HasInput())
        break;
      run.Fill(run.Next(), static_cast<std::size_t>(1 - c));
    }
  }
  run.Commit(source, dest);
}

// A byte below 0xC0 stands for itself; otherwise its low six bits count the next byte, so 0xC5
// 0x41 gives five 0x41. A value of 0xC0 or more therefore needs a run even when single.
void TPCXRLEDecoder::Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
                            std::int64_t unpackedSize, std::int64_t)
{
  TRunCursor run(source, source.size(), dest, Limit(dest.size(), unpackedSize));
  while (run.HasRoom() && run.HasInput()) {
    const std::uint8_t b = run.Next();
    if (b < 0xC0) {
      run.Fill(b, 1);
    } else {
      if (!run.HasInput())
        break;
      run.Fill(run.Next(), b & 0x3F);
    }
  }
  run.Commit(source, dest);
}

TSGIRLEDecoder::TSGIRLEDecoder(int sampleSize) : FSampleSize(sampleSize)
{
}

// The packed size is not used: a zero count, a full row or the end of the data stops the loop. The
// high bit marks a literal: 0x83 copies three samples, 0x03 repeats the next one three times.
void TSGIRLEDecoder::Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
                            std::int64_t unpackedSize, std::int64_t)
{
  TRunCursor run(source, source.size(), dest, Limit(dest.size(), unpackedSize));
  if (FSampleSize == 16) {
    // Counts and values are big-endian words; values stay in file byte order.
    while (run.RoomLeft() >= 2 && run.HasInput(2)) {
      // The count sits in the low byte of its word; the high byte is ignored.
      run.SkipInput(1);
      const std::uint8_t low = run.Next();
      const std::size_t n = low & 0x7F;
      if (n == 0)
        break;
      if (low & 0x80) {
        run.Literal(n, 2);
      } else {
        if (!run.HasInput(2))
          break;
        run.FillUnit(run.InputHere(), 2, n);
        run.SkipInput(2);
      }
    }
  } else {
    while (run.HasRoom() && run.HasInput()) {
      const std::uint8_t c = run.Next();
      const std::size_t n = c & 0x7F;
      if (n == 0)
        break;
      if (c & 0x80) {
        run.Literal(n);
      } else {
        if (!run.HasInput())
          break;
        run.Fill(run.Next(), n);
      }
    }
  }
  run.Commit(source, dest);
}

// The high bit means the reverse of the SGI scheme: 0x83 repeats the next byte three times, 0x03
// copies three bytes. A zero count ends the row.
void TCUTRLEDecoder::Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
                            std::int64_t unpackedSize, std::int64_t)
{
  TRunCursor run(source, source.size(), dest, Limit(dest.size(), unpackedSize));
  run.SkipInput(2);  // the row's byte count
  while (run.HasRoom() && run.HasInput()) {
    const std::uint8_t c = run.Next();
    if (c == 0)
      break;
    const std::size_t n = c & 0x7F;
    if (c & 0x80) {
      if (!run.HasInput())
        break;
      run.Fill(run.Next(), n);
    } else {
      run.Literal(n);
    }
  }
  run.Commit(source, dest);
}

// Counts are stored as they are: 0x85 repeats the next byte five times, 0x05 copies five bytes. A
// zero count does not end the row; each pass still uses up at least one byte, so the loop ends.
void TPSPRLEDecoder::Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
                            std::int64_t unpackedSize, std::int64_t packedSize)
{
  TRunCursor run(source, Limit(source.size(), packedSize), dest, Limit(dest.size(), unpackedSize));
  while (run.HasRoom() && run.HasInput()) {
    const std::uint8_t c = run.Next();
    if (c >= 0x80) {
      if (!run.HasInput())
        break;
      run.Fill(run.Next(), c - 0x80u);
    } else {
      run.Literal(c);
    }
  }
  run.Commit(source, dest);
}

// The sign means the reverse of the Packbits scheme: 0xFD is -3 and copies three bytes, 0x02
// repeats the next byte three times. There is no exception for -128, which copies 128 bytes.
void TRLADecoder::Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
                         std::int64_t unpackedSize, std::int64_t packedSize)
{
  TRunCursor run(source, Limit(source.size(), packedSize), dest, Limit(dest.size(), unpackedSize));
  while (run.HasRoom() && run.HasInput()) {
    const auto c = static_cast<std::int8_t>(run.Next());
    if (c < 0) {
      run.Literal(static_cast<std::size_t>(-c));
    } else {
      if (!run.HasInput())
        break;
      run.Fill(run.Next(), static_cast<std::size_t>(c) + 1);
    }
  }
  run.Commit(source, dest);
}
