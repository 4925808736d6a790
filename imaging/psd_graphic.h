/*
 * Declares a reader whose class record ties the static signature test to the objects that do the
 * loading.
 */
#pragma once
// TPSDGraphic: the Photoshop reader (psd, pdd).
#include "imaging/reader_graphic.h"

class TPSDGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
