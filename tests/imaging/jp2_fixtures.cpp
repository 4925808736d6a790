/*
 * Encodes test images and rewrites the colour box of a JP2 file by splitting it into boxes and
 * joining them again with fresh lengths. The split runs once over the file and once inside the
 * header box, whose content is itself a row of boxes.
 */
#include "tests/imaging/jp2_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace jp2fix {

namespace {

struct TBox {
  QByteArray type;
  QByteArray content;
};

std::vector<TBox> Boxes(const QByteArray& data)
{
  std::vector<TBox> boxes;
  qsizetype pos = 0;
  while (pos + 8 <= data.size()) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData() + pos);
    const std::uint32_t length = std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    // The length counts the 8-byte header too; 0 means the box runs to the end of the data, and
    // Join then writes its real length.
    const qsizetype size = length == 0 ? data.size() - pos : qsizetype(length);
    boxes.push_back({data.mid(pos + 4, 4), data.mid(pos + 8, size - 8)});
    pos += size;
  }
  return boxes;
}

QByteArray Join(const std::vector<TBox>& boxes)
{
  QByteArray out;
  for (const TBox& b : boxes)
    out += BE32(std::uint32_t(8 + b.content.size())) + b.type + b.content;
  return out;
}

}  // namespace

QByteArray BE16(std::uint32_t v)
{
  QByteArray b(2, '\0');
  b[0] = char(v >> 8);
  b[1] = char(v);
  return b;
}

QByteArray BE32(std::uint32_t v)
{
  return BE16(v >> 16) + BE16(v & 0xFFFF);
}

QByteArray Encode(const std::vector<TComponent>& components, const TEncodeOptions& options)
{
  const QByteArray data = jp2enc::EncodeLossless(components, options);
  // The failure is recorded without ending the test, so the empty array still goes back to the
  // caller.
  if (data.isEmpty())
    ADD_FAILURE() << "the encoder refused the image";
  return data;
}

QByteArray ReplaceColourBox(const QByteArray& jp2, const QByteArray& colourBoxContent)
{
  std::vector<TBox> boxes = Boxes(jp2);
  for (TBox& box : boxes)
    if (box.type == "jp2h") {
      std::vector<TBox> inner = Boxes(box.content);
      for (TBox& b : inner)
        if (b.type == "colr")
          b.content = colourBoxContent;
      box.content = Join(inner);
    }
  return Join(boxes);
}

QByteArray EnumeratedColour(std::uint32_t space)
{
  // The length is given because the zero bytes would otherwise end the string after 01.
  return QByteArray("\x01\x00\x00", 3) + BE32(space);
}

QByteArray ProfileColour(const QByteArray& iccProfile)
{
  return QByteArray("\x02\x00\x00", 3) + iccProfile;
}

}  // namespace jp2fix
