// The MIF (with its images in turn) reader of the JPEG 2000 family, then the mapping.
#include "fuzz/fuzz_target.h"
#include "fuzz/jp2_family_fuzz.h"

PICROVA_FUZZ_TARGET(bytes)
{
  picrova::fuzz::ReadAndMapJP2Family(bytes, ReadMifComponents);
}
