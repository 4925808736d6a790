// JP2 files and J2K code streams through the OpenJPEG adapter, then the
// mapping. Sizes within the program's cap can still ask for gigabytes of
// samples from a few bytes; the fuzzer skips those to stay in its memory.
#include "fuzz/fuzz_target.h"
#include "imaging/readers/jp2_image.h"

#include <span>

PICROVA_FUZZ_TARGET(bytes)
{
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           std::size_t(bytes.size()));
  const TJP2Format format = SniffJP2Format(data);
  if (format != TJP2Format::jfJP2 && format != TJP2Format::jfJ2K)
    return;
  TJ2KSize size;
  if (ReadJ2KSize(data, format, size) &&
      std::uint64_t(size.Width) * size.Height * size.Components > (std::uint64_t(1) << 22))
    return;
  TJP2ComponentSet set;
  ReadOpenJpegComponents(data, format, set);
  MapJP2Components(set);
}
