#pragma once
// TGEDGraphic: the reader of the bitmap thumbnail inside Arts & Letters files (ged).
#include "imaging/reader_graphic.h"

class TGEDGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
