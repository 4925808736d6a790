#pragma once
// TEPSGraphic: the reader of the TIFF preview inside Encapsulated PostScript files (eps).
#include "imaging/reader_graphic.h"

class TEPSGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
