/*
 * Recognises Targa data by checking that four header fields hold permitted values; loading ends in
 * the format error.
 */
#include "imaging/targa_graphic.h"

constinit const TGraphicClass TTargaGraphic::Class{
  "TTargaGraphic", &TReaderGraphic::Class, &MakeGraphic<TTargaGraphic>, &TTargaGraphic::CanLoad};

bool TTargaGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // At least 19 bytes are needed, which covers the highest offset read below, 16.
  if (size <= 18)
    return false;
  const std::uint8_t imageType = memory[2];
  const std::uint8_t mapEntrySize = memory[7];
  const std::uint8_t depth = memory[16];
  // Types 0 to 3 and 9 to 11 pass, so 4 to 8 are refused.
  const bool typeKnown = imageType <= 3 || (imageType >= 9 && imageType <= 11);
  const bool mapSizeKnown = mapEntrySize == 0 || mapEntrySize == 15 || mapEntrySize == 16 ||
                            mapEntrySize == 24 || mapEntrySize == 32;
  const bool depthKnown =
    depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  // No signature is compared, so a match means only that these fields are plausible.
  return typeKnown && memory[1] < 2 && mapSizeKnown && depthKnown;
}

void TTargaGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("TGA"));
}
