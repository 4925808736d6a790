#pragma once
// TTargaGraphic: the Truevision Targa reader (win, vst, vda, tga, icb).
#include "imaging/reader_graphic.h"

class TTargaGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
