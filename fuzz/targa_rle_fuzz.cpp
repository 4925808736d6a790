// Targa run-length packets; the parameter picks the colour depth (some invalid).
#include "fuzz/decoder_fuzz.h"
#include "fuzz/fuzz_target.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunDecoderFuzz(bytes, [](std::uint8_t parameter) -> std::unique_ptr<TDecoder> {
    static const int kDepths[] = {8, 15, 16, 24, 32, 0, 7, 33};
    return std::make_unique<TTargaRLEDecoder>(kDepths[parameter % 8]);
  });
}
