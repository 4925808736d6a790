#pragma once
// The shared body of the targets of our JPEG 2000 family readers: one reader
// over the bytes, then the mapping to a bitmap. A reader that says it used
// more than it was given is a find.
#include "imaging/readers/jp2_image.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <span>

namespace picrova::fuzz {

template <class Reader>
void ReadAndMapJP2Family(const QByteArray& bytes, Reader read)
{
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           std::size_t(bytes.size()));
  TJP2ComponentSet set;
  const std::int64_t used = read(data, set);
  if (used < 0 || used > bytes.size())
    std::abort();
  MapJP2Components(set);
}

}  // namespace picrova::fuzz
