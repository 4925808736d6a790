// Packed DOS dates come from file systems and archives: any 32-bit value must
// decode without a fault.
#include "core/date_time.h"
#include "fuzz/fuzz_target.h"

#include <cstring>

PICROVA_FUZZ_TARGET(bytes)
{
  if (bytes.size() < 4)
    return;
  std::int32_t packed = 0;
  std::memcpy(&packed, bytes.constData(), sizeof packed);
  if (datetime::IsValidFileDate(packed))
    (void)datetime::DateTimeToFileDate(datetime::FileDateToDateTime(packed));
}
