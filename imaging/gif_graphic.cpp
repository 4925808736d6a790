#include "imaging/gif_graphic.h"

constinit const TGraphicClass TGIFGraphic::Class{"TGIFGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TGIFGraphic>, &TGIFGraphic::CanLoad};

bool TGIFGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  return size > 22 && TextAt(memory, "GIF", true);
}

void TGIFGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("GIF"));
}
