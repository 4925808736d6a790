// The reader of TIFF pages through libtiff: content test, header and load.
#include "fuzz/fuzz_target.h"
#include "fuzz/reader_fuzz.h"
#include "imaging/readers/tiff_graphic.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunReaderFuzz<TTIFFGraphic>(bytes);
}
