#pragma once
// TRLAGraphic: the Alias/Wavefront RLA reader (rpf, rla).
#include "imaging/readers/reader_graphic.h"

class TRLAGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  // The gamma text is read in the user's number format.
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
