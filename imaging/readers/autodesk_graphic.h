/*
 * Declares the cell reader; loading runs ReadImageProperties itself, so the image properties are
 * filled whether a caller asks for them or for the whole image.
 */
#pragma once
// TAutodeskGraphic: the Autodesk Animator cell reader (cel, pic).
#include "imaging/readers/reader_graphic.h"

class TAutodeskGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
