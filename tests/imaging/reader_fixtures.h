#pragma once
// Helpers of the readers' golden tests: files built byte by byte, the pixels
// a load gave, and the error text a load raised.
#include "imaging/readers/reader_graphic.h"

#include "tests/support/test_env.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace readertest {

// A file built byte by byte, little- or big-endian as each call says.
class TFileBuilder {
public:
  TFileBuilder& Byte(int v)
  {
    FData.append(char(std::uint8_t(v)));
    return *this;
  }
  TFileBuilder& Bytes(std::initializer_list<int> values)
  {
    for (int v : values)
      Byte(v);
    return *this;
  }
  TFileBuilder& Word(int v) { return Byte(v).Byte(v >> 8); }
  TFileBuilder& WordBE(int v) { return Byte(v >> 8).Byte(v); }
  TFileBuilder& Long(std::uint32_t v) { return Word(int(v & 0xFFFF)).Word(int(v >> 16)); }
  TFileBuilder& LongBE(std::uint32_t v) { return WordBE(int(v >> 16)).WordBE(int(v & 0xFFFF)); }
  TFileBuilder& Text(const char* text)
  {
    FData.append(text);
    return *this;
  }
  TFileBuilder& Append(const QByteArray& bytes)
  {
    FData.append(bytes);
    return *this;
  }
  // Zero bytes (or `v`) up to `offset`.
  TFileBuilder& PadTo(qsizetype offset, int v = 0)
  {
    while (FData.size() < offset)
      Byte(v);
    return *this;
  }
  // Overwrites bytes already written.
  TFileBuilder& SetByte(qsizetype offset, int v)
  {
    FData[offset] = char(std::uint8_t(v));
    return *this;
  }
  TFileBuilder& SetWordBE(qsizetype offset, int v)
  {
    return SetByte(offset, v >> 8).SetByte(offset + 1, v);
  }
  TFileBuilder& SetLongBE(qsizetype offset, std::uint32_t v)
  {
    return SetWordBE(offset, int(v >> 16)).SetWordBE(offset + 2, int(v & 0xFFFF));
  }
  qsizetype Size() const { return FData.size(); }
  const QByteArray& Data() const { return FData; }
  operator QByteArray() const { return FData; }

private:
  QByteArray FData;
};

inline QByteArray Raw(std::initializer_list<int> bytes)
{
  TFileBuilder f;
  f.Bytes(bytes);
  return f;
}

inline const std::uint8_t* Memory(const QByteArray& data)
{
  return reinterpret_cast<const std::uint8_t*>(data.constData());
}

// Loads the bytes; the text of the error the load raised, empty when none.
inline std::string LoadError(TReaderGraphic& reader, const QByteArray& data, int imageIndex = 0)
{
  try {
    reader.LoadFromBytesByIndex(data, imageIndex);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

inline std::string InvalidText(const char* formatName)
{
  return InvalidFormatText(QString::fromLatin1(formatName)).toStdString();
}

// The image's pixels as opaque-or-not QRgb values, row by row.
inline std::vector<QRgb> Pixels(const QImage& image)
{
  std::vector<QRgb> pixels;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      pixels.push_back(image.pixel(x, y));
  return pixels;
}

inline std::string RgbText(QRgb c)
{
  char text[32];
  std::snprintf(text, sizeof text, "#%02x%02x%02x/%02x", qRed(c), qGreen(c), qBlue(c), qAlpha(c));
  return text;
}

// The image has this size and these pixels, row by row.
inline void ExpectPixels(const QImage& image,
                         int width,
                         int height,
                         const std::vector<QRgb>& expected)
{
  ASSERT_EQ(image.width(), width);
  ASSERT_EQ(image.height(), height);
  const std::vector<QRgb> actual = Pixels(image);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_EQ(RgbText(actual[i]), RgbText(expected[i]))
      << "pixel " << i % std::size_t(width) << ", " << i / std::size_t(width);
}

inline QRgb Grey(int v)
{
  return qRgb(v, v, v);
}

// A golden case: a file and the picture it must give (top row first).
struct TGoldenRow {
  const char* name;
  QByteArray file;
  int width;
  int height;
  QImage::Format format;
  std::vector<QRgb> expected;
};
PICROVA_PRINT_ROW_BY_NAME(TGoldenRow)

template<class TReader>
void ExpectGolden(const TGoldenRow& row)
{
  TReader reader;
  ASSERT_EQ(LoadError(reader, row.file), "");
  EXPECT_EQ(reader.Image().format(), row.format);
  ExpectPixels(reader.Image(), row.width, row.height, row.expected);
}

// A file that must fail with this text, and leave the reader without open
// progress sections.
struct TErrorRow {
  const char* name;
  QByteArray file;
  std::string error;
};
PICROVA_PRINT_ROW_BY_NAME(TErrorRow)

template<class TReader>
void ExpectLoadError(const TErrorRow& row)
{
  TReader reader;
  EXPECT_EQ(LoadError(reader, row.file), row.error);
  EXPECT_FALSE(reader.HasProgressSections());
}

}  // namespace readertest
