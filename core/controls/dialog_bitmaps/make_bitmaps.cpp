// Draws the glyphs, sort arrows, about-box header and mouse cursors of the
// small controls into PNG files beside this source. Not part of the build;
// run it again after changing a picture (from the repository's top folder):
//   g++ -std=c++20 -fPIC -I. core/controls/dialog_bitmaps/make_bitmaps.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_bitmaps
//   QT_QPA_PLATFORM=offscreen /tmp/make_bitmaps core/controls/dialog_bitmaps
#include "tools/glyph_drawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using namespace glyphs;

const QColor kBlue(30, 90, 180);

// A glyph resource: the normal glyph and its disabled (grey, lighter) copy
// side by side.
QImage Glyph(const Painter& paint)
{
  const QImage normal = Draw(16, 16, paint);
  QImage both(32, 16, QImage::Format_ARGB32);
  both.fill(Qt::transparent);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb c = normal.pixel(x, y);
      both.setPixel(x, y, c);
      const int g = std::max(128, qGray(c) / 2 + 110);
      both.setPixel(16 + x, y, qRgba(g, g, g, qAlpha(c)));
    }
  return both;
}

void Letter(QPainter& p, const QColor& disc, const QString& text)
{
  p.setPen(QPen(disc.darker(130), 1));
  p.setBrush(disc);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, text);
}

void Page(QPainter& p, const QRectF& r)
{
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(r);
}

void Lines(QPainter& p, qreal x0, qreal x1, qreal y0, int count)
{
  p.setPen(QPen(QColor(110, 110, 110), 1));
  for (int i = 0; i < count; ++i)
    p.drawLine(QPointF(x0, y0 + 2 * i), QPointF(x1, y0 + 2 * i));
}

// Cursors: 32 x 32, black with a white rim so they show on any picture.
QImage Cursor(const Painter& paint)
{
  return Draw(32, 32, [&](QPainter& p) {
    p.save();
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    paint(p);
    p.restore();
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    paint(p);
  });
}

void Cross(QPainter& p)
{
  p.drawLine(QPointF(8, 2), QPointF(8, 14));
  p.drawLine(QPointF(2, 8), QPointF(14, 8));
}

void Arrow(QPainter& p)
{
  QPainterPath path;
  path.moveTo(2, 2);
  path.lineTo(2, 18);
  path.lineTo(6, 14);
  path.lineTo(9, 21);
  path.lineTo(11, 20);
  path.lineTo(8, 13);
  path.lineTo(13, 13);
  path.closeSubpath();
  p.drawPath(path);
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  const QDir out(argc > 1 ? argv[1] : ".");
  const auto save = [&](const QString& name, const QImage& image) {
    if (!image.save(out.filePath(name + ".png")))
      qFatal("cannot write %s", qPrintable(name));
  };

  save("bmpglBtnHelp", Glyph([](QPainter& p) { Letter(p, kBlue, "?"); }));
  save("bmpglBtnInfo", Glyph([](QPainter& p) { Letter(p, QColor(20, 130, 90), "i"); }));
  save("bmpglBtnPlus", Glyph([](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(30, 150, 50));
         p.drawRect(QRectF(6, 2, 4, 12));
         p.drawRect(QRectF(2, 6, 12, 4));
       }));
  save("bmpglBtnMinus", Glyph([](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(200, 40, 40));
         p.drawRect(QRectF(2, 6, 12, 4));
       }));
  save("bmpglBtnPrint", Glyph([](QPainter& p) {
         Page(p, QRectF(4.5, 1.5, 7, 5));
         p.setBrush(QColor(150, 150, 150));
         p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
         Page(p, QRectF(4.5, 10.5, 7, 4));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(60, 200, 60));
         p.drawRect(QRectF(11, 8, 2, 1));
       }));
  save("bmpglBtnReport", Glyph([](QPainter& p) {
         Page(p, QRectF(2.5, 0.5, 11, 15));
         Lines(p, 4.5, 11.5, 3.5, 5);
         p.setPen(QPen(kBlue, 1));
         p.drawLine(QPointF(4.5, 13.5), QPointF(8.5, 13.5));
       }));
  save("bmpglBtnCopy", Glyph([](QPainter& p) {
         Page(p, QRectF(1.5, 0.5, 8, 10));
         Lines(p, 3.5, 7.5, 3.5, 3);
         Page(p, QRectF(6.5, 5.5, 8, 10));
         Lines(p, 8.5, 12.5, 8.5, 3);
       }));
  save("bmpglBtnPaste", Glyph([](QPainter& p) {
         p.setPen(QPen(QColor(90, 60, 20), 1));
         p.setBrush(QColor(190, 140, 70));
         p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
         p.setBrush(QColor(160, 160, 160));
         p.drawRect(QRectF(4.5, 1.5, 4, 2));
         Page(p, QRectF(6.5, 6.5, 8, 9));
         Lines(p, 8.5, 12.5, 9.5, 3);
       }));
  save("bmpglBtnSave", Glyph([](QPainter& p) {
         p.setPen(QPen(QColor(20, 40, 90), 1));
         p.setBrush(QColor(50, 90, 170));
         p.drawRect(QRectF(1.5, 1.5, 13, 13));
         p.setBrush(kPaper);
         p.drawRect(QRectF(4.5, 1.5, 7, 5));
         p.setBrush(QColor(200, 200, 200));
         p.drawRect(QRectF(4.5, 9.5, 7, 5));
       }));
  save("bmpglBtnOpen", Glyph([](QPainter& p) {
         p.setPen(QPen(QColor(130, 90, 10), 1));
         p.setBrush(QColor(230, 190, 80));
         QPainterPath back;
         back.moveTo(1.5, 3.5);
         back.lineTo(6.5, 3.5);
         back.lineTo(7.5, 5.5);
         back.lineTo(13.5, 5.5);
         back.lineTo(13.5, 13.5);
         back.lineTo(1.5, 13.5);
         back.closeSubpath();
         p.drawPath(back);
         p.setBrush(QColor(250, 215, 110));
         QPainterPath front;
         front.moveTo(3.5, 7.5);
         front.lineTo(15.5, 7.5);
         front.lineTo(13.5, 13.5);
         front.lineTo(1.5, 13.5);
         front.closeSubpath();
         p.drawPath(front);
       }));
  save("bmpglBtnNotepad", Glyph([](QPainter& p) {
         Page(p, QRectF(2.5, 2.5, 11, 13));
         Lines(p, 4.5, 11.5, 6.5, 4);
         p.setPen(QPen(QColor(80, 80, 80), 1));
         for (int x = 4; x <= 12; x += 3)
           p.drawEllipse(QRectF(x - 0.5, 0.5, 2, 3));
       }));
  save("bmpglBtnDelete", Glyph([](QPainter& p) {
         p.setPen(QPen(QColor(200, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(3, 3), QPointF(13, 13));
         p.drawLine(QPointF(13, 3), QPointF(3, 13));
       }));

  // Sort arrows of the list headers: 9 x 6, a grey triangle.
  const auto triangle = [](bool up) {
    return Draw(9, 6, [up](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(90, 90, 90));
      QPolygonF shape;
      if (up)
        shape << QPointF(0.5, 5.5) << QPointF(8.5, 5.5) << QPointF(4.5, 0.5);
      else
        shape << QPointF(0.5, 0.5) << QPointF(8.5, 0.5) << QPointF(4.5, 5.5);
      p.drawPolygon(shape);
    });
  };
  save("bmpSortUp", triangle(true));
  save("bmpSortDown", triangle(false));

  // The about box's header picture: a stack of three photographs.
  save("fminfo_Header", Draw(96, 64, [](QPainter& p) {
         const QColor sky[] = {QColor(120, 170, 230), QColor(90, 150, 220), QColor(70, 130, 210)};
         for (int i = 0; i < 3; ++i) {
           p.save();
           p.translate(48, 34);
           p.rotate(-14 + 12 * i);
           const QRectF frame(-30, -22, 60, 44);
           p.setPen(QPen(QColor(60, 60, 60), 1));
           p.setBrush(Qt::white);
           p.drawRect(frame);
           const QRectF picture = frame.adjusted(4, 4, -4, -10);
           p.setPen(Qt::NoPen);
           p.setBrush(sky[i]);
           p.drawRect(picture);
           p.setBrush(QColor(70, 140, 60));
           QPolygonF hills;
           hills << picture.bottomLeft() << QPointF(picture.left() + 14, picture.top() + 16)
                 << QPointF(picture.left() + 26, picture.bottom() - 8)
                 << QPointF(picture.left() + 38, picture.top() + 12) << picture.bottomRight();
           p.drawPolygon(hills);
           p.setBrush(QColor(250, 220, 80));
           p.drawEllipse(QPointF(picture.right() - 8, picture.top() + 7), 4, 4);
           p.restore();
         }
       }));

  // Cursors; their hot spots are in program_cursors.cpp.
  save("CURSOR_DRAGCOPY", Cursor([](QPainter& p) {
         Arrow(p);
         p.drawRect(QRectF(14, 17, 12, 12));
         p.drawLine(QPointF(20, 20), QPointF(20, 26));
         p.drawLine(QPointF(17, 23), QPointF(23, 23));
       }));
  save("CURSOR_VERTEX", Cursor([](QPainter& p) {
         Cross(p);
         p.drawRect(QRectF(16, 16, 8, 8));
       }));
  save("CURSOR_ROTATE", Cursor([](QPainter& p) {
         p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 280 * 16);
         p.drawLine(QPointF(24.7, 11), QPointF(25, 4));
         p.drawLine(QPointF(24.7, 11), QPointF(18, 10));
       }));
  save("CURSOR_MOVE", Cursor([](QPainter& p) {
         p.drawLine(QPointF(16, 3), QPointF(16, 29));
         p.drawLine(QPointF(3, 16), QPointF(29, 16));
         for (const auto& [a, b, c] :
              {std::tuple{QPointF(12, 7), QPointF(16, 3), QPointF(20, 7)},
               std::tuple{QPointF(12, 25), QPointF(16, 29), QPointF(20, 25)},
               std::tuple{QPointF(7, 12), QPointF(3, 16), QPointF(7, 20)},
               std::tuple{QPointF(25, 12), QPointF(29, 16), QPointF(25, 20)}}) {
           p.drawLine(a, b);
           p.drawLine(b, c);
         }
       }));
  save("CURSOR_ELLIPSE", Cursor([](QPainter& p) {
         Cross(p);
         p.drawEllipse(QRectF(14, 17, 15, 10));
       }));
  save("CURSOR_RECTANGLE", Cursor([](QPainter& p) {
         Cross(p);
         p.drawRect(QRectF(14, 17, 14, 10));
       }));
  save("CURSOR_HANDMOVE", Cursor([](QPainter& p) {
         p.drawRoundedRect(QRectF(8, 13, 16, 14), 5, 5);
         for (int i = 0; i < 4; ++i)
           p.drawLine(QPointF(10 + 4 * i, 13), QPointF(10 + 4 * i, 6 + (i == 0 || i == 3 ? 2 : 0)));
         p.drawLine(QPointF(8, 19), QPointF(4, 15));
       }));
  save("CURSOR_MAGNIFY", Cursor([](QPainter& p) {
         p.drawEllipse(QRectF(3, 3, 16, 16));
         p.drawLine(QPointF(17, 17), QPointF(28, 28));
         p.drawLine(QPointF(7, 11), QPointF(15, 11));
         p.drawLine(QPointF(11, 7), QPointF(11, 15));
       }));
  return 0;
}
