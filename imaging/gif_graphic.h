/*
 * Plugs GIF loading into the reader base class, with a descriptor from which the picture is made.
 */
#pragma once
// TGIFGraphic: the CompuServe GIF reader (gif).
#include "imaging/reader_graphic.h"

class TGIFGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
