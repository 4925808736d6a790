// Deflate data through zlib; the parameter picks the flush mode and auto-reset.
#include "fuzz/decoder_fuzz.h"
#include "fuzz/fuzz_target.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunDecoderFuzz(bytes, [](std::uint8_t parameter) -> std::unique_ptr<TDecoder> {
    static const int kModes[] = {Z_NO_FLUSH, Z_SYNC_FLUSH, Z_FINISH, Z_BLOCK, 99};
    return std::make_unique<TLZ77Decoder>(kModes[parameter % 5], parameter & 0x80);
  });
}
