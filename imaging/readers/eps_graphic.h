#pragma once
// TEPSGraphic: the reader of the TIFF preview inside Encapsulated PostScript
// files with a binary header (eps). The PostScript itself is not read.
#include "imaging/readers/tiff_graphic.h"

class TEPSGraphic : public TTIFFGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  // Loads the preview's first page, whatever page is asked for.
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
