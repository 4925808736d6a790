// Draws the music explorer's 16 x 16 pictures side by side into one PNG
// strip beside this source, its alpha channel as the mask. Not part of the
// build; run it again after changing a picture:
//   g++ -std=c++20 -fPIC -I. music/explorer_bitmaps/make_explorer_bitmaps.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_explorer_bitmaps
//   QT_QPA_PLATFORM=offscreen /tmp/make_explorer_bitmaps music/explorer_bitmaps
// The places in the strip are the image indexes the tree and the lists use:
// 0 the folders' root, 1 the play lists' root, 2 a track, 3 an artist, 4 an
// album, 5 a genre, 6 a folder, 7 the selected folder, 8 the playing track.
#include "tools/glyph_drawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace {

using namespace glyphs;

void Note(QPainter& p, const QColor& color)
{
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QRectF(2.5, 10, 5, 4));
  p.drawEllipse(QRectF(8.5, 8.5, 5, 4));
  p.drawRect(QRectF(6.4, 2.5, 1.3, 9.5));
  p.drawRect(QRectF(12.4, 1, 1.3, 9.5));
  QPainterPath beam;
  beam.moveTo(6.4, 2.5);
  beam.lineTo(13.7, 1);
  beam.lineTo(13.7, 3.2);
  beam.lineTo(6.4, 4.7);
  beam.closeSubpath();
  p.drawPath(beam);
}

const Painter kPictures[] = {
    // 0: the folders' root, a drive.
    [](QPainter& p) {
      QLinearGradient body(0, 5, 0, 12);
      body.setColorAt(0, QColor(215, 215, 220));
      body.setColorAt(1, QColor(150, 150, 160));
      p.setPen(QPen(QColor(80, 80, 90), 1));
      p.setBrush(body);
      p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(60, 200, 80));
      p.drawRect(QRectF(11, 8, 2, 1.5));
      p.setBrush(QColor(90, 90, 100));
      p.drawRect(QRectF(3.5, 8, 5, 1));
    },
    // 1: the play lists' root, a sheet with a note.
    [](QPainter& p) {
      p.setPen(QPen(kInk, 1));
      p.setBrush(kPaper);
      p.drawRect(QRectF(2.5, 0.5, 11, 15));
      p.setPen(QPen(QColor(150, 150, 160), 1));
      for (qreal y : {3.5, 6.5, 9.5, 12.5})
        p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
      p.scale(0.6, 0.6);
      p.translate(8, 9);
      Note(p, QColor(30, 70, 160));
    },
    // 2: a track.
    [](QPainter& p) { Note(p, QColor(30, 70, 160)); },
    // 3: an artist.
    [](QPainter& p) {
      p.setPen(QPen(QColor(90, 60, 40), 1));
      p.setBrush(QColor(240, 200, 160));
      p.drawEllipse(QRectF(5, 1.5, 6, 6.5));
      p.setBrush(QColor(70, 110, 180));
      QPainterPath body;
      body.moveTo(2.5, 15.5);
      body.cubicTo(2.5, 9.5, 13.5, 9.5, 13.5, 15.5);
      body.closeSubpath();
      p.drawPath(body);
    },
    // 4: an album, a disc.
    [](QPainter& p) {
      QRadialGradient shine(8, 8, 7, 5, 5);
      shine.setColorAt(0, QColor(245, 245, 255));
      shine.setColorAt(0.6, QColor(190, 200, 225));
      shine.setColorAt(1, QColor(150, 160, 200));
      p.setPen(QPen(QColor(90, 90, 120), 1));
      p.setBrush(shine);
      p.drawEllipse(QRectF(1, 1, 14, 14));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(6, 6, 4, 4));
    },
    // 5: a genre, a guitar.
    [](QPainter& p) {
      p.setPen(QPen(QColor(110, 50, 10), 1));
      p.setBrush(QColor(210, 120, 40));
      p.drawEllipse(QRectF(1.5, 8, 7, 7));
      p.drawEllipse(QRectF(3, 5.5, 5, 5));
      p.setBrush(QColor(60, 30, 10));
      p.drawEllipse(QRectF(4, 10, 2.5, 2.5));
      p.setPen(QPen(QColor(90, 50, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(6.5, 8.5), QPointF(13.5, 1.8));
    },
    // 6: a folder.
    [](QPainter& p) { Folder(p, false); },
    // 7: the selected folder, open.
    [](QPainter& p) { Folder(p, true); },
    // 8: the playing track.
    [](QPainter& p) {
      p.setPen(QPen(QColor(20, 90, 30), 1));
      p.setBrush(QColor(60, 180, 70));
      QPainterPath play;
      play.moveTo(3.5, 2.5);
      play.lineTo(13.5, 8);
      play.lineTo(3.5, 13.5);
      play.closeSubpath();
      p.drawPath(play);
    },
};

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  if (argc < 2)
    qFatal("usage: make_explorer_bitmaps <output folder>");
  const int count = int(std::size(kPictures));
  QImage strip(16 * count, 16, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < count; ++i) {
    p.save();
    p.translate(16 * i, 0);
    p.setClipRect(0, 0, 16, 16);
    kPictures[i](p);
    p.restore();
  }
  p.end();
  if (!strip.save(QDir(argv[1]).filePath("bmpMP3Explorer.png")))
    qFatal("cannot write bmpMP3Explorer.png");
  return 0;
}
