#pragma once
// TGIFGraphic: the CompuServe GIF reader (gif). It reads the first image of
// the file into an 8-bit palette bitmap; the palette entry a graphic control
// block marks transparent gets alpha 0.
#include "imaging/readers/reader_graphic.h"

class TGIFGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;

  // The palette index the last skipped extensions marked transparent; -1 for none.
  int TransparentColorIndex() const { return FTransparentColorIndex; }

private:
  // Passes over extensions up to the next image descriptor or the trailer and
  // returns that introducer byte.
  std::uint8_t SkipExtensions(TByteCursor& source);

  std::int32_t FTransparentColorIndex = -1;
};
