#pragma once
// TPSPGraphic: the Paint Shop Pro reader (psp), file versions 3 and later. It
// shows the first plain raster layer: its composite (index or grey) channel,
// or its red, green and blue channels, raw, run-length or deflate packed.
#include "imaging/readers/reader_graphic.h"

class TPSPGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;

private:
  // Reads the layer-start block; true when it held a raster layer, now drawn.
  bool ReadLayers(TByteCursor& block, std::int64_t rowSize);
  void ReadRasterLayer(TByteCursor& layer, int channelCount, std::int64_t rowSize);
};
