// GIF LZW codes; the parameter picks the initial code size (12 and 13 are invalid).
#include "fuzz/decoder_fuzz.h"
#include "fuzz/fuzz_target.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunDecoderFuzz(bytes, [](std::uint8_t parameter) -> std::unique_ptr<TDecoder> {
    return std::make_unique<TGIFLZWDecoder>(std::uint8_t(parameter % 14));
  });
}
