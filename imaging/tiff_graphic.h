#pragma once
// TTIFFGraphic: the TIFF reader (tiff, tif, fax).
#include "imaging/reader_graphic.h"

class TTIFFGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
