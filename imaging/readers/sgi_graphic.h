#pragma once
// TSGIGraphic: the SGI image reader (sgi, rgba, rgb, bw).
#include "imaging/readers/reader_graphic.h"

#include <vector>

class TSGIGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;

private:
  std::vector<std::uint32_t> FRowStart;  // offsets of the packed rows, row + channel * height
};
