#pragma once
// TCUTGraphic: the Dr. Halo reader (cut); found by its extension only. A
// palette file beside the image (its name with ".pal") gives the colours.
#include "imaging/readers/reader_graphic.h"

#include <QVector>

class TCUTGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  // Looks for the palette file, then loads as usual.
  void LoadFromFile(const QString& fileName) override;
  // Data too short for its header or its rows leaves the image empty.
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;

  // The colours of a palette file's bytes; empty when its header is incomplete.
  static QVector<QRgb> ReadPaletteFile(const QByteArray& bytes);

private:
  QString FPaletteFile;
};
