#pragma once
// TCUTGraphic: the Dr. Halo reader (cut); found by its extension only.
#include "imaging/reader_graphic.h"

class TCUTGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
