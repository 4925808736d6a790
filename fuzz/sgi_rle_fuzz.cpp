// SGI runs of 8- and 16-bit samples, ended by a count of 0.
#include "fuzz/decoder_fuzz.h"
#include "fuzz/fuzz_target.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunDecoderFuzz(bytes, [](std::uint8_t parameter) -> std::unique_ptr<TDecoder> {
    return std::make_unique<TSGIRLEDecoder>(parameter % 2 ? 16 : 8);
  });
}
