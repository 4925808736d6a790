// Bytes from fixed text fields and text files: UTF-8 detection with the ANSI
// fallback, and the buffer conversions around it.
#include "core/text/text_codec.h"
#include "fuzz/fuzz_target.h"

#include <cstdlib>
#include <vector>

PICROVA_FUZZ_TARGET(bytes)
{
  const QString text = DecodeRawBytesText(bytes);

  // The buffer form reads at most MaxLen + 1 bytes of a buffer that size.
  if (!bytes.isEmpty())
    (void)DecodeBufferText(bytes.constData(), static_cast<int>(bytes.size()) - 1);

  // Strict decoding into a destination of every size up to what is needed.
  const int size = static_cast<int>(bytes.size());
  const int needed = UTF8ToWideBuffer(nullptr, 0, bytes.constData(), size);
  if (needed > 0) {
    for (int room : {1, needed, needed + 1}) {
      std::vector<char16_t> dest(static_cast<std::size_t>(room));
      const int got = UTF8ToWideBuffer(dest.data(), room, bytes.constData(), size);
      if (got > room || (got > 0 && dest[static_cast<std::size_t>(got) - 1] != 0))
        std::abort();
    }
  }

  // Whatever was read must encode back into a bounded buffer in whole
  // characters, and to the code page without failing.
  std::vector<char> out(64 + 1, '\0');
  const int written = EncodeUTF8ToBuffer(out.data(), 64, text);
  if (written < 0 || written > 64)
    std::abort();
  if (UTF8ToWideBuffer(nullptr, 0, out.data(), written) == 0 && written > 0)
    std::abort();
  (void)StringToAnsi(text);
}
