// PCX runs.
#include "fuzz/decoder_fuzz.h"
#include "fuzz/fuzz_target.h"

// Passes the shared decoder run a factory that gives the same decoder for every parameter.
PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunDecoderFuzz(bytes, [](std::uint8_t parameter) -> std::unique_ptr<TDecoder> {
    (void)parameter;
    return std::make_unique<TPCXRLEDecoder>();
  });
}
