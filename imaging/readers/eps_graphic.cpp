/*
 * Recognises the binary EPS header by its magic number and passes the block it points to on to the
 * TIFF reader, which does the decoding. The block's offset and length are two 32-bit values at
 * bytes 20 and 24.
 */
#include "imaging/readers/eps_graphic.h"

constinit const TGraphicClass TEPSGraphic::Class{"TEPSGraphic",
                                                 &TTIFFGraphic::Class,
                                                 &MakeGraphic<TEPSGraphic>,
                                                 &TEPSGraphic::CanLoad};

namespace {

const QString kEPSName = QStringLiteral("EPS");

constexpr std::uint32_t kEPSMagic = 0xC6D3D0C5u;

}  // namespace

bool TEPSGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  // The size test comes first, so the reads, which end at byte 27, stay inside the data.
  return size > 30 && LELong(memory) == kEPSMagic && LELong(memory + 20) >= 30 &&
         LELong(memory + 24) > 0;
}

void TEPSGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  TByteCursor cursor(memory, size, kEPSName);
  if (cursor.ReadLong() != kEPSMagic)
    cursor.Fail();
  cursor.Seek(20);
  const std::int64_t offset = cursor.ReadLong();
  const std::int64_t length = cursor.ReadLong();
  // The preview must lie inside the data, behind the binary header.
  if (offset < 30 || length <= 0 || !cursor.HasAt(offset, length))
    cursor.Fail();
  TTIFFGraphic::LoadFromMemory(memory + offset, length, 0);
}
