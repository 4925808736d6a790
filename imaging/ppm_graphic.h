#pragma once
// TPPMGraphic: the portable bitmap, grey map and pixel map reader (ppm, pgm, pbm).
#include "imaging/reader_graphic.h"

class TPPMGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
