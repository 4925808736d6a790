/*
 * Recognises PCX data from its first three bytes and describes the class through a record holding
 * its name, parent record, factory and test.
 */
#include "imaging/pcx_graphic.h"

constinit const TGraphicClass TPCXGraphic::Class{"TPCXGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TPCXGraphic>, &TPCXGraphic::CanLoad};

bool TPCXGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // Exactly 128 bytes are still refused; from 129 on, the reads of bytes 0 to 2 are in range.
  if (size <= 128)
    return false;
  const std::uint8_t version = memory[1];
  return (memory[0] == 10 || memory[0] == 12) &&
         (version == 0 || version == 2 || version == 3 || version == 5) && memory[2] < 2;
}

void TPCXGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("PCX or SCR"));
}
