/*
 * Feeds hand-filled TImageStatus values to the status panel functions and compares the six texts,
 * the panel widths and the progress rectangle with fixed results. The C locale keeps number
 * formats independent of the machine. The last test uses a temporary folder instead, as
 * HasRealFile depends on what is on disk.
 */
#include "app/logic/status_panels.h"

#include <gtest/gtest.h>

#include "app/logic/mainstate.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>

namespace {

const QLocale kC = QLocale::c();

TEST(StatusPanels, NoFileShowsNoneAndAnEmptyPosition)
{
  const TFixedTextMetrics metrics(6);
  const auto texts = ImageStatusTexts({}, metrics, 600, kC);
  EXPECT_TRUE(texts[0].isEmpty());
  EXPECT_EQ(texts[1], "<none>");
  EXPECT_EQ(texts[2], "0/0");
  EXPECT_TRUE(texts[3].isEmpty());
  EXPECT_TRUE(texts[4].isEmpty());
  EXPECT_TRUE(texts[5].isEmpty());
}

TEST(StatusPanels, ImageWithScaleBitmapAndSlideShow)
{
  TImageStatus status;
  status.FileName = "/home/me/a.jpg";
  status.Index = 3;
  status.Count = 12;
  status.ShownScale = 0.5f;
  status.BitmapValid = true;
  status.Width = 640;
  status.Height = 480;
  status.BitsPerPixel = 24;
  status.SlideShow = true;
  const TFixedTextMetrics metrics(6);
  const auto texts = ImageStatusTexts(status, metrics, 600, kC);
  EXPECT_EQ(texts[1], "/home/me/a.jpg");
  EXPECT_EQ(texts[2], "3/12");
  EXPECT_EQ(texts[3], "Scale: 50.0%");
  EXPECT_TRUE(texts[4].startsWith("640 x 480 pix. x 24 bits/pix.")) << texts[4].toStdString();
  EXPECT_EQ(texts[5], "Slide show, <F10> to terminate.");
}

TEST(StatusPanels, LongNameIsShortenedToTheWidth)
{
  TImageStatus status;
  status.FileName = "/home/me/a/very/long/folder/path/of/photos/picture.jpg";
  const TFixedTextMetrics metrics(1);
  const auto texts = ImageStatusTexts(status, metrics, 30, kC);
  // With a metrics value of 1, the width of 30 can be compared directly with a number of
  // characters.
  EXPECT_LE(texts[1].size(), 30);
  EXPECT_TRUE(texts[1].endsWith("picture.jpg")) << texts[1].toStdString();
}

TEST(StatusPanels, PanelWidthHasAMinimum)
{
  const TFixedTextMetrics metrics(5);
  // The longer text fits 10 * 5 + 10 = 60. The same sum gives only 20 for two characters, so the
  // minimum of 40 applies.
  EXPECT_EQ(StatusPanelWidth("ab", metrics), 40);
  EXPECT_EQ(StatusPanelWidth("abcdefghij", metrics), 60);
}

TEST(StatusPanels, ProgressBarSitsInTheRightHalf)
{
  // The numbers fit half the width plus 8 for the left edge, half the width less 20, and the
  // height less 6: 208, 180 and 14. For 10 by 4 the sizes would be -15 and -2, and must come out
  // as 0.
  EXPECT_EQ(StatusProgressRect(QSize(400, 20)), QRect(208, 4, 180, 14));
  EXPECT_EQ(StatusProgressRect(QSize(10, 4)), QRect(13, 4, 0, 0));
}

TEST(StatusPanels, PseudoNamesAreNoFiles)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.path() + "/a.jpg", "x");
  EXPECT_TRUE(HasRealFile(dir.path() + "/a.jpg"));
  EXPECT_FALSE(HasRealFile(dir.path() + "/b.jpg"));
  // The folder exists, so existence alone is not enough for a real file.
  EXPECT_FALSE(HasRealFile(dir.path()));
  EXPECT_FALSE(HasRealFile(kClipboardFileName));
  EXPECT_FALSE(HasRealFile(kScannerFileName));
  EXPECT_FALSE(HasRealFile(kScreenShotFileName));
  EXPECT_FALSE(HasRealFile(QString()));
}

}  // namespace
