#include "imaging/cut_graphic.h"

constinit const TGraphicClass TCUTGraphic::Class{"TCUTGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TCUTGraphic>, &TCUTGraphic::CanLoad};

bool TCUTGraphic::CanLoad(const std::uint8_t*, std::int64_t)
{
  return false;
}

void TCUTGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("CUT"));
}
