#pragma once
// TTIFFGraphic: the TIFF reader (tiff, tif, fax): one page per load, decoded
// by libtiff straight from the bytes in memory.
#include "imaging/readers/reader_graphic.h"

#include <QString>

class TTIFFGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  // Loads page `imageIndex`; a page that is not there raises the format error.
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  // The page count, and the header of page `imageIndex`. libtiff's errors
  // are raised with its own text.
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;

protected:
  // Told the bytes of each buffer a page's decode is about to make, or to
  // have libtiff make, before it is made: a seam for tests to count them.
  virtual void BufferAhead(std::int64_t /*bytes*/) {}

private:
  friend struct TTIFFClient;
  class THandle;

  // Refuses, before any buffer is made for the page, a scheme libtiff cannot
  // decode and a page that decodes to more than the page's own strips or
  // tiles could.
  void CheckDecodedSize(THandle& handle) const;
  void LoadSingleSample(THandle& handle);
  void LoadRGBA(THandle& handle);

  // The data libtiff reads through the client procedures.
  const std::uint8_t* FMemory = nullptr;
  std::int64_t FCurrentPointer = 0;
  std::int64_t FSize = 0;
  // The first error libtiff reported on the open handle.
  QString FError;
};
