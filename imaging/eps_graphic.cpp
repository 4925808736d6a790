/*
 * Recognises EPS data by its binary header; loading runs the base load and then raises the format
 * error.
 */
#include "imaging/eps_graphic.h"

constinit const TGraphicClass TEPSGraphic::Class{"TEPSGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TEPSGraphic>, &TEPSGraphic::CanLoad};

bool TEPSGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The size test runs first, so the reads at offsets 20 and 24 stay inside the data.
  return size > 30 && LELong(memory) == 0xC6D3D0C5u && LELong(memory + 20) >= 30 &&
         LELong(memory + 24) > 0;
}

void TEPSGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("EPS"));
}
