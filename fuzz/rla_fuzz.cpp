// The reader of RLA images: content test, header and load.
#include "fuzz/fuzz_target.h"
#include "fuzz/reader_fuzz.h"
#include "imaging/readers/rla_graphic.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunReaderFuzz<TRLAGraphic>(bytes);
}
