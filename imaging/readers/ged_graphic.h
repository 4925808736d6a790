#pragma once
// TGEDGraphic: the reader of the bitmap thumbnail inside Arts & Letters files (ged).
#include "imaging/readers/reader_graphic.h"

class TGEDGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  // A file without a thumbnail, or one whose thumbnail does not lie inside
  // the file, leaves the image empty without an error.
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
};
