// Makes the launcher's title picture "tollwick.jpg" beside this source: a
// small stack of photographs with a music note and the program's name, 300
// pixels square. Not part of the build; run it again after changing the
// picture (from the repository's top folder):
//   g++ -std=c++20 -fPIC launcher/make_title_picture.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_title_picture
//   QT_QPA_PLATFORM=offscreen /tmp/make_title_picture launcher
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

constexpr int kSide = 300;

// One photograph: a white print with a landscape of hills under a sun.
void Photo(QPainter& p, const QPointF& centre, qreal angle, const QColor& sky, const QColor& hill)
{
  p.save();
  p.translate(centre);
  p.rotate(angle);
  const QRectF print(-70, -54, 140, 108);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 70));
  p.drawRoundedRect(print.translated(4, 5), 3, 3);
  p.setBrush(QColor(252, 252, 248));
  p.drawRoundedRect(print, 3, 3);
  const QRectF scene = print.adjusted(7, 7, -7, -7);
  p.setClipRect(scene);
  QLinearGradient air(scene.topLeft(), scene.bottomLeft());
  air.setColorAt(0, sky.lighter(125));
  air.setColorAt(1, sky);
  p.fillRect(scene, air);
  p.setBrush(QColor(255, 214, 90));
  p.drawEllipse(QPointF(scene.right() - 30, scene.top() + 24), 12, 12);
  QPainterPath hills(QPointF(scene.left(), scene.bottom()));
  hills.lineTo(scene.left(), scene.top() + 62);
  hills.cubicTo(scene.left() + 30, scene.top() + 40, scene.left() + 55, scene.top() + 50,
                scene.left() + 75, scene.top() + 60);
  hills.cubicTo(scene.left() + 95, scene.top() + 45, scene.right() - 10, scene.top() + 52,
                scene.right(), scene.top() + 66);
  hills.lineTo(scene.bottomRight());
  hills.closeSubpath();
  p.setBrush(hill);
  p.drawPath(hills);
  p.restore();
}

// An eighth note pair, drawn with filled shapes.
void Note(QPainter& p, const QPointF& at)
{
  p.save();
  p.translate(at);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 235));
  for (const qreal x : {0.0, 34.0}) {
    p.save();
    p.translate(x, x == 0 ? 44 : 38);
    p.rotate(-22);
    p.drawEllipse(QPointF(0, 0), 10, 7);
    p.restore();
  }
  p.drawRect(QRectF(7, -2, 4, 44));
  p.drawRect(QRectF(41, -8, 4, 44));
  QPainterPath beam(QPointF(7, -2));
  beam.lineTo(45, -8);
  beam.lineTo(45, 2);
  beam.lineTo(7, 8);
  beam.closeSubpath();
  p.drawPath(beam);
  p.restore();
}

QImage TitlePicture()
{
  QImage image(kSide, kSide, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient back(QPointF(110, 90), 300);
  back.setColorAt(0, QColor(70, 120, 190));
  back.setColorAt(1, QColor(16, 34, 78));
  p.fillRect(image.rect(), back);

  Photo(p, QPointF(128, 122), -14, QColor(120, 170, 220), QColor(70, 130, 70));
  Photo(p, QPointF(160, 112), 9, QColor(240, 150, 110), QColor(110, 80, 60));
  Photo(p, QPointF(142, 132), -2, QColor(110, 190, 230), QColor(60, 150, 90));
  Note(p, QPointF(236, 158));

  QFont name(QStringLiteral("DejaVu Sans"));
  name.setPixelSize(44);
  name.setBold(true);
  p.setFont(name);
  p.setPen(QColor(0, 0, 0, 90));
  const QRectF nameBox(0, 222, kSide, 50);
  p.drawText(nameBox.translated(2, 2), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Picrova"));
  p.setPen(Qt::white);
  p.drawText(nameBox, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Picrova"));

  QFont line(QStringLiteral("DejaVu Sans"));
  line.setPixelSize(13);
  p.setFont(line);
  p.setPen(QColor(210, 225, 245));
  p.drawText(QRectF(0, 268, kSide, 22), Qt::AlignHCenter | Qt::AlignVCenter,
             QStringLiteral("photos and music"));
  return image;
}

}  // namespace

int main(int argc, char* argv[])
{
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("tollwick.jpg"));
  if (!TitlePicture().save(path, "JPEG", 90)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
  }
  return 0;
}
