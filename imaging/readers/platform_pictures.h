#pragma once
// The platform's own picture classes, on Qt's image readers: the bitmap
// (BMP), the icon, PNG and the metafile, which this platform cannot show.
#include "core/bitmap.h"
#include "imaging/graphic.h"

// The part every picture that holds its pixels as a bitmap shares.
class TBitmapGraphic : public TGraphic {
public:
  int Width() const override { return FBitmap.Width(); }
  int Height() const override { return FBitmap.Height(); }
  bool Empty() const override { return FBitmap.Empty(); }
  bool GetTransparent() const override { return FBitmap.Transparent; }
  void SetTransparent(bool value) override { FBitmap.Transparent = value; }
  const QImage& Image() const override { return FBitmap.Image(); }

  TBitmap& Bitmap() { return FBitmap; }
  const TBitmap& Bitmap() const { return FBitmap; }

  // Copies the pixels of any picture (a bitmap picture with its format tag).
  virtual void Assign(const TGraphic& source);

protected:
  TBitmap FBitmap;
};

// The bitmap picture: loads and saves BMP files. Its descriptor keeps the
// class name "TBitmap"; the program's own readers derive from it.
class TBitmapPicture : public TBitmapGraphic {
public:
  static const TGraphicClass Class;
  void LoadFromStream(QIODevice& stream) override;
  bool CanSaveToStream() const override { return true; }
  void SaveToStream(QIODevice& stream) const override;
};

// Icons through Qt's ico reader: the first image of the file, in ARGB32.
class TIcon : public TBitmapGraphic {
public:
  static const TGraphicClass Class;
  void LoadFromStream(QIODevice& stream) override;
};

// PNG through Qt's reader and writer.
class TPngImage : public TBitmapGraphic {
public:
  static const TGraphicClass Class;
  void LoadFromStream(QIODevice& stream) override;
  bool CanSaveToStream() const override { return true; }
  void SaveToStream(QIODevice& stream) const override;
};

// Windows metafiles: registered for their extensions, but no reader on this
// platform draws them; loading raises a clear error.
class TMetafile : public TGraphic {
public:
  static const TGraphicClass Class;
  void LoadFromStream(QIODevice& stream) override;
  int Width() const override { return 0; }
  int Height() const override { return 0; }
  const QImage& Image() const override { return FImage; }

private:
  QImage FImage;
};
