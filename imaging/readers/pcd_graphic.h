#pragma once
// TPCDGraphic: the Kodak Photo-CD reader (pcd). The page index picks the
// resolution, 192 × 128 times 2^index; the three base sizes are read as they
// are stored, the two larger ones are made from the largest base by doubling.
// PhotoYCC becomes 24-bit colour, turned as the file's rotation code says.
#include "imaging/readers/reader_graphic.h"

#include <span>

class TPCDGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  // A file that is not a Photo-CD file leaves the image empty; an image pack
  // refuses index 5 and above, for which the file holds no data.
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;

private:
  void StageProgress(int percent, const QString& stage);
};

// Doubles the plane of width × height bytes in the top-left corner of a buffer
// whose rows lie `stride` bytes apart into 2 width × 2 height in place: new
// pixels between two are their rounded mean, those between four the mean of
// the four, the last column and row repeat their neighbour. The buffer must
// hold the doubled plane (std::invalid_argument otherwise).
void DoublePlane(std::span<std::uint8_t> plane, int width, int height, std::int64_t stride);
