/*
 * Tells a TIFF by its header and ties that test to the reader through its class record; loading
 * runs the base class first, then raises the format error.
 */
#include "imaging/tiff_graphic.h"

constinit const TGraphicClass TTIFFGraphic::Class{
  "TTIFFGraphic", &TReaderGraphic::Class, &MakeGraphic<TTIFFGraphic>, &TTIFFGraphic::CanLoad};

bool TTIFFGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // More than eight bytes are needed, since bytes 0 to 7 are read below.
  if (size <= 8)
    return false;
  const bool little = memory[0] == 'I' && memory[1] == 'I';
  const bool big = memory[0] == 'M' && memory[1] == 'M';
  if (!little && !big)
    return false;
  const std::uint16_t version = big ? BEWord(memory + 2) : LEWord(memory + 2);
  const auto offset = static_cast<std::int32_t>(big ? BELong(memory + 4) : LELong(memory + 4));
  return version == 42 && offset < size;
}

void TTIFFGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("TIF/TIFF"));
}
