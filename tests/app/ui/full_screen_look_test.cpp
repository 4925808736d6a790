// Pictures to look at: with PICROVA_SHOT_DIR set, the image view in the
// full-screen window over the whole screen, black around a photo made in
// code, with the information line drawn turned at its side, and the view
// back in its window afterwards. Run on a real display (xvfb-run with
// QT_QPA_PLATFORM=xcb) to see the window as the screen shows it.
#include "app/logic/status_texts.h"
#include "app/ui/full_screen_form.h"
#include "imaging/ui/bitmap_scroller.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TBitmap Photo()
{
  QImage image(900, 600, QImage::Format_RGB888);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 600);
  sky.setColorAt(0, QColor(40, 90, 200));
  sky.setColorAt(1, QColor(240, 200, 120));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(250, 240, 180));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPoint(650, 180), 70, 70);
  painter.setBrush(QColor(40, 110, 50));
  painter.drawRect(0, 430, 900, 170);
  painter.end();
  return TBitmap(image, TPixelFormat::pf24bit);
}

TEST(FullScreenLook, WritesTheImageWindowAndTheViewBackInItsWindow)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the pictures";
  ASSERT_TRUE(QDir().mkpath(target));

  QWidget owner;
  auto* layout = new QVBoxLayout(&owner);
  auto* splitter = new QSplitter(&owner);
  layout->addWidget(splitter);
  splitter->addWidget(new QWidget);
  auto* view = new TBitmapScroller;
  splitter->addWidget(view);
  view->SetColor(0xC0C0C0);
  view->SetScale(0);
  view->SetBitmap(Photo());
  TImageInfoRequest request;
  request.ShowImageInfo = true;
  request.Status.FileName = QStringLiteral("/photos/holiday_07.jpg");
  request.Status.Index = 7;
  request.Status.Count = 24;
  request.Status.BitmapValid = true;
  request.Status.Width = 900;
  request.Status.Height = 600;
  request.Status.FileSize = 412345;
  request.Modified = QDateTime(QDate(2024, 6, 12), QTime(18, 4));
  bool fullScreen = false;
  view->SetOnImageInfo([&](TBitmapScroller* sender, QString& text, bool& rotated) {
    request.FullScreenOpen = fullScreen;
    request.Status.ShownScale = sender->LastScale();
    rotated = true;
    const std::optional<QString> info = ImageInfoText(request);
    if (info)
      text = *info;
    return info.has_value();
  });
  owner.resize(900, 500);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

  auto* form = new TfmFullScreen(&owner);
  form->TakeView(view);
  fullScreen = true;
  view->SetColor(0x000000);
  form->SetCursorHidden(true);
  form->ShowNow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  QTest::qWait(300);
  QScreen* screen = form->screen();
  ASSERT_NE(screen, nullptr);
  const QImage shown = screen->grabWindow(0).toImage();
  ASSERT_TRUE(shown.save(target + "/full_screen_image.png"));
  // The black of the window shows beside the fitted photo.
  EXPECT_EQ(shown.pixelColor(2, shown.height() / 2), QColor(Qt::black));

  splitter->addWidget(view);
  view->show();
  fullScreen = false;
  view->SetColor(0xC0C0C0);
  form->hide();
  delete form;
  QTest::qWait(300);
  ASSERT_TRUE(owner.grab().save(target + "/full_screen_view_back.png"));
  EXPECT_EQ(view->window(), &owner);
}

}  // namespace
