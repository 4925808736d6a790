/*
 * Recognises PSD data by its signature and describes the class through a record holding its name,
 * parent record, factory and test.
 */
#include "imaging/psd_graphic.h"

constinit const TGraphicClass TPSDGraphic::Class{"TPSDGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TPSDGraphic>, &TPSDGraphic::CanLoad};

bool TPSDGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The size test must stay first; it keeps the reads up to byte 5 in range.
  return size > 26 && TextAt(memory, "8BPS", true) && BEWord(memory + 4) == 1;
}

void TPSDGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("PSD or PDD"));
}
