// Deflate data through zlib. avail_in and avail_out come from the spans, so a
// count in the file can never make inflate read or write past them.
#include "imaging/readers/decoders.h"

#include <algorithm>
#include <limits>

namespace {

const char* const kLZ77Error = "LZ77 decompression error.";

uInt ZLibCount(std::size_t spanSize, std::int64_t count)
{
  if (count <= 0)
    return 0;
  const auto n = std::min(spanSize, static_cast<std::size_t>(count));
  return static_cast<uInt>(std::min<std::size_t>(n, std::numeric_limits<uInt>::max()));
}

}  // namespace

TLZ77Decoder::TLZ77Decoder(int flushMode, bool autoReset)
    : FFlushMode(flushMode), FAutoReset(autoReset)
{
}

TLZ77Decoder::~TLZ77Decoder()
{
  if (FInitialized)
    inflateEnd(&FStream);
}

void TLZ77Decoder::DecodeInit()
{
  if (FInitialized)
    inflateEnd(&FStream);
  FStream = z_stream{};
  FZLibResult = inflateInit(&FStream);
  FInitialized = FZLibResult == Z_OK;
  if (FZLibResult < 0)
    throw EGraphicCompression(QString::fromLatin1(kLZ77Error));
}

void TLZ77Decoder::Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
                          std::int64_t unpackedSize, std::int64_t packedSize)
{
  if (!FInitialized)
    return;
  if (FAutoReset)
    inflateReset(&FStream);
  if (FZLibResult != Z_OK)
    return;
  const uInt inCount = ZLibCount(source.size(), packedSize);
  const uInt outCount = ZLibCount(dest.size(), unpackedSize);
  FStream.next_in = const_cast<Bytef*>(source.data());
  FStream.avail_in = inCount;
  FStream.next_out = dest.data();
  FStream.avail_out = outCount;
  FZLibResult = inflate(&FStream, FFlushMode);
  source = source.subspan(inCount - FStream.avail_in);
  dest = dest.subspan(outCount - FStream.avail_out);
  FStream.next_in = nullptr;
  FStream.next_out = nullptr;
}

void TLZ77Decoder::DecodeEnd()
{
  // Nothing to end twice: the reader base ends a decoder again in its final part.
  if (!FInitialized)
    return;
  const int result = inflateEnd(&FStream);
  FInitialized = false;
  if (result < 0)
    throw EGraphicCompression(QString::fromLatin1(kLZ77Error));
}
