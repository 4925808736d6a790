// The reader of Arts & Letters thumbnails: content test, header and load.
#include "fuzz/fuzz_target.h"
#include "fuzz/reader_fuzz.h"
#include "imaging/readers/ged_graphic.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunReaderFuzz<TGEDGraphic>(bytes);
}
