/*
 * Checks how TBitmap keeps its format tag beside the QImage, bounds its dimensions and carries its
 * resolution into a copy.
 */
#include "core/bitmap.h"

#include <gtest/gtest.h>

TEST(Bitmap, TagFollowsTheImageAndKeepsFourBitsInIndexed8)
{
  QImage rgb(4, 3, QImage::Format_RGB888);
  rgb.fill(Qt::red);
  TBitmap bmp(rgb);
  EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
  bmp.SetPixelFormat(TPixelFormat::pf4bit);
  EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(bmp.Image().format(), QImage::Format_Indexed8);
  // QImage has no four-bit format, so the limit shows in the colour table instead.
  EXPECT_LE(bmp.Image().colorCount(), 16);
  EXPECT_EQ(bmp.Image().pixel(1, 1), qRgb(255, 0, 0));
  bmp.SetPixelFormat(TPixelFormat::pf32bit);
  EXPECT_EQ(bmp.Image().format(), QImage::Format_RGB32);
  EXPECT_FALSE(bmp.HasAlpha());
}

TEST(Bitmap, SizeBoundsRejectHostileDimensions)
{
  // 65535 x 4096 is 268,431,360 pixels, just under 2^28 = 268,435,456. The next case has few
  // pixels but one side too long.
  EXPECT_TRUE(IsImageSizeAllowed(65535, 4096));
  EXPECT_FALSE(IsImageSizeAllowed(65536, 1));
  EXPECT_FALSE(IsImageSizeAllowed(0, 10));
  EXPECT_FALSE(IsImageSizeAllowed(20000, 20000));  // over 2^28 pixels
  TBitmap bmp;
  EXPECT_THROW(bmp.SetSize(-1, 5), EImageSizeError);
  bmp.SetSize(7, 2);
  EXPECT_EQ(bmp.Width(), 7);
  bmp.SetSize(0, 0);
  EXPECT_TRUE(bmp.Empty());
}

TEST(Bitmap, ResolutionZeroMeansNone)
{
  TBitmap bmp;
  EXPECT_EQ(bmp.XPelsPerMeter, 0);
  bmp.XPelsPerMeter = 2835;
  TBitmap copy = bmp;
  EXPECT_EQ(copy.XPelsPerMeter, 2835);
}
