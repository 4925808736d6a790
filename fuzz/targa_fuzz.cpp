// The reader of Targa images: content test, header and load.
#include "fuzz/fuzz_target.h"
#include "fuzz/reader_fuzz.h"
#include "imaging/readers/targa_graphic.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunReaderFuzz<TTargaGraphic>(bytes);
}
