/*
 * Recognises PSP data by its opening text and describes the class through a record holding its
 * name, parent record, factory and test.
 */
#include "imaging/psp_graphic.h"

constinit const TGraphicClass TPSPGraphic::Class{"TPSPGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TPSPGraphic>, &TPSPGraphic::CanLoad};

bool TPSPGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // More than 36 bytes are required first, so the word at offset 32 lies inside.
  return size > 36 && TextAt(memory, "Paint Shop Pro Image File", true) &&
         LEWord(memory + 32) >= 3;
}

void TPSPGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("PSP"));
}
