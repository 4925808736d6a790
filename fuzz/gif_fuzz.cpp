// The reader of GIF images: content test, header and load. A GIF of a few
// bytes may claim the largest image the program allows, which is legal but
// takes long to fill; inputs over a budget stop after the header, so the
// fuzzer spends its time on the parsing.
#include "fuzz/fuzz_target.h"
#include "fuzz/reader_fuzz.h"
#include "imaging/readers/gif_graphic.h"

#include <exception>

namespace {

constexpr std::int64_t kPixelBudget = std::int64_t(1) << 22;

bool OverBudget(const QByteArray& bytes)
{
  if (bytes.isEmpty())
    return false;
  TGIFGraphic gif;
  try {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 1;
    if (!gif.ReadImageProperties(data, bytes.size() - 1, 0))
      return false;
  } catch (const std::exception&) {
    return false;
  }
  const TImageProperties& p = gif.ImageProperties();
  return std::int64_t(p.Width) * p.Height > kPixelBudget;
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  if (!OverBudget(bytes))
    picrova::fuzz::RunReaderFuzz<TGIFGraphic>(bytes);
}
