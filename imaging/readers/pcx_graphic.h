#pragma once
// TPCXGraphic: the ZSoft PCX reader, also for Word 5.x screen captures (pcx, pcc, scr).
#include "imaging/readers/reader_graphic.h"

class TPCXGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  // A header of neither maker leaves the image empty without an error.
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
