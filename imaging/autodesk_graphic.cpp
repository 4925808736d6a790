/*
 * Recognises one image format by its leading bytes and refuses to load it, so loading always ends
 * in an error.
 */
#include "imaging/autodesk_graphic.h"

constinit const TGraphicClass TAutodeskGraphic::Class{
  "TAutodeskGraphic", &TReaderGraphic::Class,
  &MakeGraphic<TAutodeskGraphic>, &TAutodeskGraphic::CanLoad};

bool TAutodeskGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The size is tested first, so bytes 10 and 11 are read only when they exist.
  return size > 32 && LEWord(memory) == 0x9119 && memory[10] == 8 && memory[11] == 0;
}

void TAutodeskGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("Autodesk"));
}
