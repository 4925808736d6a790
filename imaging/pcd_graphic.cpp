/*
 * Recognises PCD data by text marks and describes the class through a record holding its name,
 * parent record, factory and test.
 */
#include "imaging/pcd_graphic.h"

constinit const TGraphicClass TPCDGraphic::Class{"TPCDGraphic", &TReaderGraphic::Class,
                                                 &MakeGraphic<TPCDGraphic>, &TPCDGraphic::CanLoad};

bool TPCDGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The size test runs first, so the reads at 0 and 2048 stay inside the data.
  return size > 6144 && (TextAt(memory, "PCD_OPA", false) || TextAt(memory + 2048, "PCD", false));
}

void TPCDGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  // No decoding yet: every file is refused with the format error.
  RaiseInvalidFormat(QStringLiteral("PCD"));
}
