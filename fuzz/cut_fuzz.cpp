// The Dr. Halo reader: content test, header and load of the image, and the
// reading of a palette file, both from the same bytes.
#include "fuzz/fuzz_target.h"
#include "fuzz/reader_fuzz.h"
#include "imaging/readers/cut_graphic.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::RunReaderFuzz<TCUTGraphic>(bytes);
  TCUTGraphic::ReadPaletteFile(bytes);
}
