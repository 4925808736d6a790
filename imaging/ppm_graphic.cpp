/*
 * Recognises portable any-maps by "P" and a digit and describes the class through a record holding
 * its name, parent record, factory and test.
 */
#include "imaging/ppm_graphic.h"

constinit const TGraphicClass TPPMGraphic::Class{"TPPMGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TPPMGraphic>, &TPPMGraphic::CanLoad};

bool TPPMGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // Only two bytes are compared; the rest of the header is not checked here.
  return size > 10 && memory[0] == 'P' && memory[1] >= '1' && memory[1] <= '6';
}

void TPPMGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("PBM, PGM or PPM"));
}
