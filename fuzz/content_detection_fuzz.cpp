// Content detection over arbitrary bytes: every reader's content test runs on
// the data (as memory and as a stream) until one accepts it.
#include "fuzz/fuzz_target.h"
#include "imaging/readers/format_registry.h"

#include <QBuffer>

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  static TFileFormatList* const list = [] {
    static TFileFormatList started;
    RegisterReaderFileFormats(started);
    RegisterThumbnailFileFormats(started);
    return &started;
  }();
  const auto* memory = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  const TGraphicClass* found = list->GraphicFromContent(memory, bytes.size());
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  buffer.seek(bytes.size() / 2);
  if (list->GraphicFromContent(buffer) != found || buffer.pos() != bytes.size() / 2)
    std::abort();
}
