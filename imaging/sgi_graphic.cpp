/*
 * Recognises SGI data by its first header fields; loading ends in the format error.
 */
#include "imaging/sgi_graphic.h"

constinit const TGraphicClass TSGIGraphic::Class{"TSGIGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TSGIGraphic>, &TSGIGraphic::CanLoad};

bool TSGIGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // Data of 512 bytes or fewer is refused before any byte is read.
  if (size <= 512)
    return false;
  const std::uint16_t dimension = BEWord(memory + 4);
  // The word at 4 must be 1, 2 or 3; a 0 or a 4 is refused.
  return BEWord(memory) == 0x01DA && (memory[3] == 1 || memory[3] == 2) && dimension >= 1 &&
         dimension <= 3;
}

void TSGIGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("sgi, bw or rgb(a)"));
}
