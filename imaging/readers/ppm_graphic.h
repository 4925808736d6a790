#pragma once
// TPPMGraphic: the portable bitmap, grey map and pixel map reader (ppm, pgm,
// pbm), as decimal text or as raw bytes.
#include "imaging/readers/reader_graphic.h"

class TPPMGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  // Data that ends before the last pixel raises "Stream read error in PPM file.".
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
