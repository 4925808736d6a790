// The zlib and gzip decompression of the stream helpers (compressed XML and
// other files from outside). What decompresses must survive a round trip.
#include "core/files/streams.h"
#include "fuzz/fuzz_target.h"

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  const QByteArray plain = DecompressBytes(bytes);
  if (DecompressBytes(CompressBytes(plain, zcFastest, bytes.size() % 2 == 1)) != plain)
    std::abort();
  (void)DecompressString(bytes);
}
