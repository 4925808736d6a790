#pragma once
// The shared body of the image reader targets. The input's first byte picks
// the page index (a few are negative); the rest is the file, handed over in a
// buffer of exactly its size. Each target runs the reader's content test, its
// header reading and a whole load with the palette check every way of
// loading ends with. A load that ends without an error must hand back one of
// the program's bitmap formats.
#include "imaging/readers/reader_graphic.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace picrova::fuzz {

inline void CheckBitmapFormat(const QImage& image)
{
  if (image.isNull())
    return;
  switch (image.format()) {
  case QImage::Format_Mono:
  case QImage::Format_Indexed8:
  case QImage::Format_RGB555:
  case QImage::Format_RGB888:
  case QImage::Format_RGB32:
  case QImage::Format_ARGB32:
    break;
  default:
    std::abort();
  }
}

template<class TReader>
void RunReaderFuzz(const QByteArray& bytes)
{
  if (bytes.isEmpty())
    return;
  const int imageIndex = static_cast<std::int8_t>(bytes[0]) % 4;
  const auto size = std::size_t(bytes.size() - 1);
  // A copy of exactly the file's size, so a read past its end is found.
  const auto file = std::make_unique<std::uint8_t[]>(size ? size : 1);
  std::memcpy(file.get(), bytes.constData() + 1, size);
  const std::int64_t length = std::int64_t(size);

  TReader::CanLoad(file.get(), length);
  TReader reader;
  try {
    reader.ReadImageProperties(file.get(), length, imageIndex);
  } catch (const std::exception&) {
  }
  try {
    reader.LoadFromMemory(file.get(), length, imageIndex);
    reader.CheckBitmapPalette();
  } catch (const std::exception&) {
    return;
  }
  CheckBitmapFormat(reader.Image());
}

}  // namespace picrova::fuzz
