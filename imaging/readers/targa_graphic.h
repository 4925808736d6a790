#pragma once
// TTargaGraphic: the Truevision Targa reader (win, vst, vda, tga, icb).
#include "imaging/readers/reader_graphic.h"

class TTargaGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  // Data too short for its header, colour map or pixels leaves the image
  // empty rather than raising an error.
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
