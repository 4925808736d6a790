/*
 * Recognises RLA data by two marker bytes and the text rgb or xyz at a fixed offset; loading ends
 * in the format error.
 */
#include "imaging/rla_graphic.h"

constinit const TGraphicClass TRLAGraphic::Class{"TRLAGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TRLAGraphic>, &TRLAGraphic::CanLoad};

bool TRLAGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The size test comes first, so no offset is read in shorter data.
  return size > 740 && memory[26] == 0xFF && memory[27] == 0xFE &&
         (TextAt(memory + 580, "rgb", true) || TextAt(memory + 580, "xyz", true));
}

void TRLAGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("RLA"));
}
