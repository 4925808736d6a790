// Draws the 16 x 16 menu glyphs of the complex control into PNG files beside
// this source (the alpha channel is the mask). Not part of the build; run it
// again after changing a picture:
//   g++ -std=c++20 -fPIC make_bitmaps.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_cc_bitmaps
//   QT_QPA_PLATFORM=offscreen /tmp/make_cc_bitmaps printing/complex_control_bitmaps
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <functional>

namespace {

const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 180);
const QColor kRed(190, 30, 30);
const QColor kPaper(250, 250, 245);

void Save(const QString& folder, const QString& name, const std::function<void(QPainter&)>& paint)
{
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  p.end();
  image.save(QDir(folder).filePath(name + ".png"));
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? argv[1] : ".";
  Save(folder, "resbmpstdZoom", [](QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(kBlue, 1.2));
    p.drawLine(QPointF(4, 6), QPointF(8, 6));
    p.drawLine(QPointF(6, 4), QPointF(6, 8));
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
  });
  Save(folder, "resbmpstdProperties", [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(QPen(kBlue, 1.2));
    for (int y = 4; y <= 12; y += 3) {
      p.drawLine(QPointF(4.5, y + 0.5), QPointF(5.5, y + 0.5));
      p.drawLine(QPointF(7, y + 0.5), QPointF(11.5, y + 0.5));
    }
  });
  Save(folder, "resbmpstdDelete", [](QPainter& p) {
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  });
  Save(folder, "resbmpstdClipCopy", [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(200, 170, 110));
    p.drawRect(QRectF(2.5, 2.5, 9, 12));
    p.setBrush(kInk);
    p.drawRect(QRectF(5, 1, 4, 3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6.5, 5.5, 8, 9));
    p.setPen(QPen(kBlue, 1));
    p.drawLine(QPointF(8, 8.5), QPointF(13, 8.5));
    p.drawLine(QPointF(8, 11.5), QPointF(13, 11.5));
  });
  return 0;
}
