// Pictures to look at: with PICROVA_SHOT_DIR set, the image view with a
// generated photo fitted, zoomed in and with the information line (also
// turned), and the message without an image, are written there as PNG
// files. Run under xvfb-run with QT_QPA_PLATFORM=xcb to see a real window.
#include "imaging/ui/bitmap_scroller.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A landscape with sky, hills, a sun and grain, so that stretching shows.
QImage GeneratedPhoto(int width, int height)
{
  // Format_RGB32 keeps each row as an array of QRgb, which the grain loop below relies on when it
  // writes through the scan line.
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, height * 0.6);
  sky.setColorAt(0, QColor(60, 110, 190));
  sky.setColorAt(1, QColor(190, 215, 240));
  p.fillRect(image.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(250, 210, 90));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(width * 0.75, height * 0.22), height * 0.09, height * 0.09);
  // The layers go from the farthest hill to the nearest, each painted over the one before. Their
  // base lines lie at 0.55, 0.67 and 0.79 of the height and swing by 0.06: for a height of 1000
  // the first runs between 490 and 610.
  for (int layer = 0; layer < 3; ++layer) {
    QPainterPath hill;
    hill.moveTo(0, height);
    // The whole-number step needs a width of at least 40. A width of 1600 gives steps of 40 and 41
    // points, the last one on the right edge.
    for (int x = 0; x <= width; x += width / 40)
      hill.lineTo(x, height * (0.55 + 0.12 * layer) +
                         height * 0.06 * std::sin(x * (0.004 + 0.002 * layer) + layer));
    hill.lineTo(width, height);
    p.setBrush(QColor(40 + 30 * layer, 120 - 20 * layer, 50 + 10 * layer));
    p.drawPath(hill);
  }
  // The painter has to let go of the image before its rows are written directly.
  p.end();
  // The fixed seed gives the same grain in each run, so that shots of two runs can be compared.
  QRandomGenerator random(7);
  for (int y = 0; y < height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // From -10 to 10, the same for all three channels: the grain changes the brightness and
      // hardly the hue.
      const int n = int(random.bounded(21)) - 10;
      line[x] = qRgb(std::clamp(qRed(line[x]) + n, 0, 255), std::clamp(qGreen(line[x]) + n, 0, 255),
                     std::clamp(qBlue(line[x]) + n, 0, 255));
    }
  }
  return image;
}

TEST(BitmapScrollerLook, WritesFittedZoomedAndOverlayShots)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));

  TBitmapScroller view;
  view.resize(640, 420);
  view.SetColor(color::RGB(64, 64, 64));
  view.SetOnZoomIn([](TBitmapScroller* v) { v->SetScale(v->LastScale() * 2); });
  view.SetOnZoomOut([](TBitmapScroller* v) { v->SetScale(v->LastScale() / 2); });
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  // Taken before a bitmap is set, because a picture clears the message.
  view.SetUserMessage("Loading photo.jpg, please wait ...");
  // Runs the event loop for a moment, so that pending layout and paint events are done before the
  // grab.
  QTest::qWait(50);
  ASSERT_TRUE(view.grab().save(target + "/view_message.png"));

  TBitmap photo(GeneratedPhoto(1600, 1000), TPixelFormat::pf32bit);
  view.SetBitmapScale(photo, 0);
  QTest::qWait(50);
  ASSERT_TRUE(view.grab().save(target + "/view_fitted.png"));

  view.SetScale(1);
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() * 3 / 4);
  QTest::qWait(50);
  ASSERT_TRUE(view.grab().save(target + "/view_zoomed.png"));

  view.SetOnImageInfo([](TBitmapScroller*, QString& text, bool& rotated) {
    text = "photo.jpg  1600 x 1000  100 %  3 / 12";
    rotated = false;
    return true;
  });
  view.SetScale(0);
  QTest::qWait(50);
  ASSERT_TRUE(view.grab().save(target + "/view_overlay.png"));

  view.SetOnImageInfo([](TBitmapScroller*, QString& text, bool& rotated) {
    text = "photo.jpg  1600 x 1000";
    rotated = true;
    return true;
  });
  // Nothing but the callback has changed, so the repaint is asked for by hand.
  view.update();
  QTest::qWait(50);
  ASSERT_TRUE(view.grab().save(target + "/view_overlay_turned.png"));
}

}  // namespace
