/*
 * Draws the glyph into bitmaps and judges it by how many pixels of a colour fall inside a
 * rectangle, so the letters' exact shapes, which depend on the font, do not matter. A second test
 * draws the glyph with two labels and with none and compares regions of the pictures.
 */
#include "imaging/thumbs/sound_glyph.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Both ends of the loops are inclusive, as QRect's right() and bottom() name the last column and
// row inside: a width of 30 from 0 ends at 29.
int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match)
{
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += match(image.pixel(x, y)) ? 1 : 0;
  return n;
}

TEST(SoundGlyph, IsTheNoteGlyphOnTheButtonFaceWithAnOutlinedLabel)
{
  TBitmap bitmap;
  DrawSoundGlyph(QStringLiteral("MP3"), bitmap);
  const QImage& image = bitmap.Image();
  ASSERT_EQ(image.size(), QSize(50, 50));
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);

  const QRect label(0, 0, 30, 14);
  const int yellow = CountPixels(image, label, [](QRgb c) {
    return qRed(c) > 230 && std::abs(qGreen(c) - 206) < 30 && qBlue(c) < 60;
  });
  const int dark = CountPixels(image, label, [](QRgb c) {
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
  });
  EXPECT_GT(yellow, 5);
  EXPECT_GT(dark, 20);  // the outline around the letters

  // The note below the label, and the face where the glyph is clear.
  const int note = CountPixels(image, QRect(15, 15, 35, 35),
                               [](QRgb c) { return qBlue(c) > qRed(c) + 50; });
  EXPECT_GT(note, 100);
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  EXPECT_EQ(image.pixel(49, 49), face.rgb());
}

TEST(SoundGlyph, TheLabelIsTheOnlyDifference)
{
  TBitmap mp3;
  TBitmap wav;
  TBitmap bare;
  DrawSoundGlyph(QStringLiteral("MP3"), mp3);
  DrawSoundGlyph(QStringLiteral("Wav"), wav);
  DrawSoundGlyph(QString(), bare);
  EXPECT_NE(mp3.Image(), wav.Image());
  // Outside the label's corner the three are the same.
  const QRect below(0, 16, 50, 34);
  // The strip begins at row 16, clear of the 14 rows in which the label is looked for.
  EXPECT_EQ(mp3.Image().copy(below), bare.Image().copy(below));
  EXPECT_EQ(wav.Image().copy(below), bare.Image().copy(below));
  EXPECT_NE(mp3.Image().copy(0, 0, 50, 16), bare.Image().copy(0, 0, 50, 16));
}

}  // namespace
