// The reader of Photo-CD images: content test, header and load.
#include "fuzz/fuzz_target.h"
#include "fuzz/reader_fuzz.h"
#include "imaging/readers/pcd_graphic.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunReaderFuzz<TPCDGraphic>(bytes);
}
