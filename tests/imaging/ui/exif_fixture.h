#pragma once
// Photos made on the spot for the grid's tests and looks: a JPEG with an
// EXIF block written byte by byte (little-endian TIFF, IFD0 with a pointer
// to the EXIF directory).
#include "imaging/jpeg/jpeg_image.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <vector>

namespace exiffix {

struct TField {
  std::uint16_t tag;
  std::uint16_t type;  // 2 text, 3 u16, 4 u32, 5 fraction
  std::uint32_t count;
  QByteArray data;
};

inline void Put16(QByteArray& out, std::uint32_t v)
{
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}

inline void Put32(QByteArray& out, std::uint32_t v)
{
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline TField Text(std::uint16_t tag, const QByteArray& text)
{
  return {tag, 2, std::uint32_t(text.size() + 1), text + QByteArray(1, '\0')};
}

inline TField Short(std::uint16_t tag, std::uint32_t value)
{
  QByteArray data;
  Put16(data, value);
  return {tag, 3, 1, data};
}

inline TField Long(std::uint16_t tag, std::uint32_t value)
{
  QByteArray data;
  Put32(data, value);
  return {tag, 4, 1, data};
}

inline TField Fraction(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator)
{
  QByteArray data;
  Put32(data, numerator);
  Put32(data, denominator);
  return {tag, 5, 1, data};
}

// One directory at Offset in the TIFF block, its long values behind it.
inline QByteArray Directory(const std::vector<TField>& fields, std::uint32_t offset)
{
  QByteArray dir;
  QByteArray far;
  const std::uint32_t farStart = offset + 2 + 12 * std::uint32_t(fields.size()) + 4;
  Put16(dir, std::uint32_t(fields.size()));
  for (const TField& f : fields) {
    Put16(dir, f.tag);
    Put16(dir, f.type);
    Put32(dir, f.count);
    if (f.data.size() <= 4) {
      dir.append(f.data);
      dir.append(QByteArray(4 - f.data.size(), '\0'));
    } else {
      Put32(dir, farStart + std::uint32_t(far.size()));
      far.append(f.data);
      if (far.size() % 2)
        far.append('\0');
    }
  }
  Put32(dir, 0);
  return dir + far;
}

// A TIFF block: IFD0 with the main fields and a pointer to the EXIF fields.
inline QByteArray Tiff(std::vector<TField> main, const std::vector<TField>& exif)
{
  main.push_back(Long(0x8769, 0));
  const QByteArray probe = Directory(main, 8);
  main.back() = Long(0x8769, 8 + std::uint32_t(probe.size()));
  QByteArray tiff("II*\0", 4);
  Put32(tiff, 8);
  tiff += Directory(main, 8);
  tiff += Directory(exif, std::uint32_t(tiff.size()));
  return tiff;
}

// The fields of a typical photo.
inline QByteArray CameraTiff(const QByteArray& make, const QByteArray& model, int width, int height)
{
  return Tiff({Text(0x010F, make), Text(0x0110, model)},
              {Fraction(0x829A, 1, 250), Fraction(0x829D, 28, 10), Short(0x8827, 200),
               Text(0x9003, "2019:07:14 15:20:01"), Fraction(0x920A, 50, 1),
               Long(0xA002, std::uint32_t(width)), Long(0xA003, std::uint32_t(height)),
               Short(0xA405, 75)});
}

inline QByteArray PlainJpeg(const QImage& image)
{
  TJPEGImage jpeg;
  jpeg.Assign(image.convertToFormat(QImage::Format_RGB888));
  jpeg.Compress();
  return jpeg.Data();
}

// The JPEG of image with the TIFF block in an APP1 segment right after SOI.
inline QByteArray JpegWithExif(const QImage& image, const QByteArray& tiff)
{
  const QByteArray plain = PlainJpeg(image);
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xFF\xE1", 2);
  const int length = int(payload.size()) + 2;
  segment.append(char((length >> 8) & 0xFF));
  segment.append(char(length & 0xFF));
  segment += payload;
  return plain.left(2) + segment + plain.mid(2);
}

// A small picture that differs by its number.
inline QImage Picture(int width, int height, int number)
{
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(QColor::fromHsv((number * 47) % 360, 120, 220));
  QPainter painter(&image);
  painter.setPen(QPen(QColor::fromHsv((number * 47 + 180) % 360, 200, 120), 6));
  painter.drawEllipse(QRect(width / 5, height / 5, width * 3 / 5, height * 3 / 5));
  painter.drawLine(0, height - 1, width - 1, 0);
  return image;
}

}  // namespace exiffix
