#pragma once
// TBitmapRes: the bitmap picture with a physical resolution, the bitmap that
// loaders, the image view, the screen capture and the downsizer hand around.
// It reads the resolution from BMP data, writes it into BMP data (our own
// writer) and puts it on the clipboard with the pixels.
#include "imaging/readers/platform_pictures.h"

#include <cstdint>

// The screen's pixels per inch in pels per metre, rounded (96 dpi: 3780).
std::int32_t ScreenPelsPerMeter();

class TBitmapRes : public TBitmapPicture {
public:
  static const TGraphicClass Class;

  // The screen default in both directions.
  TBitmapRes();

  // 0 is a value of its own here (a file that gives none); a positive value
  // is also handed to the image, which cannot keep a 0.
  std::int32_t XPelsPerMeter() const { return FBitmap.XPelsPerMeter; }
  std::int32_t YPelsPerMeter() const { return FBitmap.YPelsPerMeter; }
  void SetXPelsPerMeter(std::int32_t value);
  void SetYPelsPerMeter(std::int32_t value);

  // The pixels of any picture, then AssignRes.
  void Assign(const TGraphic& source) override;
  // Another TBitmapRes's resolution when both values are positive; the
  // screen default for anything else.
  void AssignRes(const TGraphic& source);

  // The resolution of a complete information header (else the screen
  // default), then the pixels by the bitmap picture. A failed load leaves
  // the picture as it was.
  void LoadFromStream(QIODevice& stream) override;
  // Our BMP writer, with the resolution in the information header.
  void SaveToStream(QIODevice& stream) const override;

  // The pixels with their resolution, as an image and as "image/bmp" bytes.
  void CopyToClipboard() const;

private:
  void ShowResolutionToImage();
};
