#pragma once
// TSGIGraphic: the SGI image reader (sgi, rgba, rgb, bw).
#include "imaging/reader_graphic.h"

class TSGIGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
