#include "imaging/ged_graphic.h"

#include <string_view>

constinit const TGraphicClass TGEDGraphic::Class{"TGEDGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TGEDGraphic>, &TGEDGraphic::CanLoad};

bool TGEDGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The test reads up to byte 127, so the data must reach that far.
  static constexpr std::string_view kSignature("A&L-\0ARTS & LETTERS", 19);
  return size > 127 && TextAt(memory, kSignature, true) && memory[31] >= 133 &&
         memory[32] == '_' && memory[127] == 'Q';
}

void TGEDGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("GED"));
}
