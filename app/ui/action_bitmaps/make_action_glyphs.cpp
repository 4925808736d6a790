// Draws the main window's action glyphs (16 x 16, the alpha channel as the
// mask), the image pages' tab glyphs and the signal lamp's strips (64 x 16:
// off, on, neutral and mask cells, without alpha) as PNG files beside this
// source. Not part of the build; run it again after changing a picture
// (from the repository's top folder):
//   g++ -std=c++20 -fPIC -I. app/ui/action_bitmaps/make_action_glyphs.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_action_glyphs
//   QT_QPA_PLATFORM=offscreen /tmp/make_action_glyphs app/ui/action_bitmaps
#include "tools/glyph_drawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using namespace glyphs;

// Accent colours shared by the glyphs below; kInk and kPaper, used for outlines and light areas,
// come from the glyphs namespace.
const QColor kBlue(50, 100, 190);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 50, 40);
const QColor kGold(230, 190, 80);

// Every glyph goes through here, so the drawing code can rely on coordinates from 0 to 16 in both
// directions.
QImage Glyph(const Painter& paint) { return Draw(16, 16, paint); }

void Sheet(QPainter& p)
{
  // A pen 1 wide is centred on its path, so edges at .5 fill whole pixels: this outline covers
  // columns 2 to 12 and rows 1 to 14. The other outlines follow the same rule.
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(QRectF(2.5, 1.5, 10, 13));
}

void Picture(QPainter& p, const QRectF& r)
{
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(150, 200, 240));
  p.drawRect(r);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  QPainterPath hill;
  // The hill is a triangle given in fractions of the frame and drawn half a pixel inside it, so it
  // fits any size. In a frame of 7 x 6 at (0.5, 0.5) its peak is at (3.3, 3.2).
  hill.moveTo(r.left() + 0.5, r.bottom() - 0.5);
  hill.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45);
  hill.lineTo(r.right() - 0.5, r.bottom() - 0.5);
  hill.closeSubpath();
  p.drawPath(hill);
  p.setBrush(QColor(250, 220, 60));
  // The centre follows the frame but the radius stays 1.4, so the disc remains visible in the
  // smallest pictures. It comes last and covers the hill where the two meet.
  p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.3), 1.4, 1.4);
}

void Folder(QPainter& p)
{
  p.setPen(QPen(QColor(130, 90, 10), 1));
  p.setBrush(kGold);
  p.drawRect(QRectF(1.5, 4.5, 13, 9));
  // The tab shares the edge at y = 4.5 with the body, so the two outlines join without a double
  // line.
  p.drawRect(QRectF(1.5, 3.5, 5, 1));
}

void Arrow(QPainter& p, bool right, const QColor& color, double y = 8)
{
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  QPainterPath a;
  // The left arrow is the right one mirrored at x = 8: the tip at 14 becomes 16 - 14 = 2 and the
  // shaft's end at 3 becomes 13. A change to one branch needs the mirrored change in the other.
  if (right) {
    a.moveTo(3, y - 2);
    a.lineTo(8, y - 2);
    a.lineTo(8, y - 5);
    a.lineTo(14, y);
    a.lineTo(8, y + 5);
    a.lineTo(8, y + 2);
    a.lineTo(3, y + 2);
  } else {
    a.moveTo(13, y - 2);
    a.lineTo(8, y - 2);
    a.lineTo(8, y - 5);
    a.lineTo(2, y);
    a.lineTo(8, y + 5);
    a.lineTo(8, y + 2);
    a.lineTo(13, y + 2);
  }
  a.closeSubpath();
  p.drawPath(a);
}

void Turn(QPainter& p, bool right)
{
  p.setPen(QPen(kBlue, 2));
  p.setBrush(Qt::NoBrush);
  // Qt counts arcs in sixteenths of a degree, from three o'clock and counter-clockwise. The right
  // turn runs clockwise from 200 to -50; mirrored, the left one starts at 180 - 200 = -20 and runs
  // to 230.
  p.drawArc(QRectF(3, 3, 10, 10), right ? 200 * 16 : -20 * 16, right ? -250 * 16 : 250 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  QPainterPath head;
  if (right) {
    head.moveTo(10, 1);
    head.lineTo(15, 4);
    head.lineTo(10, 7);
  } else {
    head.moveTo(6, 1);
    head.lineTo(1, 4);
    head.lineTo(6, 7);
  }
  head.closeSubpath();
  p.drawPath(head);
}

void Text(QPainter& p, const QRectF& r, const QString& text, int size, const QColor& color = kInk)
{
  QFont font("DejaVu Sans");
  // A pixel size keeps the text independent of the screen's resolution. The shapes still depend on
  // the fonts installed where the tool runs, as Qt substitutes a missing family.
  font.setPixelSize(size);
  font.setBold(true);
  p.setFont(font);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, text);
}

void Lens(QPainter& p, const QString& sign)
{
  p.setPen(QPen(kInk, 1.6));
  p.setBrush(QColor(210, 230, 250));
  p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  p.setPen(QPen(kInk, 2.4));
  p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
  p.setPen(QPen(kInk, 1.4));
  // The bar passes through the centre of the lens, 1.5 + 4.5 = 6. It is drawn for any sign, and
  // "+" adds the upright, so every other string gives a minus.
  p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
  if (sign == "+")
    p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

void Screen(QPainter& p)
{
  p.setPen(QPen(kInk, 1));
  p.setBrush(QColor(60, 60, 70));
  p.drawRect(QRectF(0.5, 1.5, 15, 11));
  p.setBrush(QColor(120, 180, 240));
  p.drawRect(QRectF(2.5, 3.5, 11, 7));
  p.setBrush(kInk);
  p.drawRect(QRectF(5.5, 13.5, 5, 1.5));
}

void Envelope(QPainter& p)
{
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(QRectF(1.5, 3.5, 13, 9));
  // The flap's two lines start in the upper corners and meet at (8, 9), above the lower edge at
  // 12.5.
  p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
  p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
}

void Page(QPainter& p, bool next)
{
  // The sheet has to come first, since the arrow lies across it and reaches past its edge.
  Sheet(p);
  Arrow(p, next, kGreen, 9);
}

// A lamp strip: the lamp a disc of the colour, black around it in the
// three state cells; the mask cell black on the lamp, white around it.
QImage Strip(const QColor& on)
{
  QImage image(64, 16, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  // Without smoothing each pixel is either lamp or background, so no blended rim appears and the
  // mask can match the disc exactly.
  p.setRenderHint(QPainter::Antialiasing, false);
  // A factor of 300 divides the brightness by three: a strongest component of 240 becomes 80. Each
  // lamp therefore needs only its lit colour.
  const QColor off = on.darker(300);
  const QColor grey(150, 150, 150);
  const QColor cells[] = {off, on, grey};
  for (int i = 0; i < 3; ++i) {
    p.setPen(Qt::NoPen);
    // Three discs in each cell give a dark rim, the body and a small highlight, which is stronger
    // in the lit cell, i == 1. The cells start at x = 0, 16 and 32.
    p.setBrush(cells[i].darker(130));
    p.drawEllipse(QRect(i * 16 + 2, 2, 12, 12));
    p.setBrush(cells[i]);
    p.drawEllipse(QRect(i * 16 + 3, 3, 9, 9));
    p.setBrush(cells[i].lighter(i == 1 ? 160 : 130));
    p.drawEllipse(QRect(i * 16 + 5, 4, 3, 3));
  }
  p.fillRect(QRect(48, 0, 16, 16), Qt::white);
  p.setBrush(Qt::black);
  // Has to repeat the offset and size of the rim discs above, or the mask would cut into the lamp
  // or leave black around it. It also relies on the NoPen set in the loop, as an outline would
  // enlarge the disc.
  p.drawEllipse(QRect(48 + 2, 2, 12, 12));
  return image;
}

}  // namespace

int main(int argc, char** argv)
{
  // Comes first because QFont needs the application object, and because Qt removes its own options
  // from argc before the count is tested.
  QGuiApplication app(argc, argv);
  if (argc < 2)
    qFatal("usage: make_action_glyphs <output folder>");
  const QDir out(argv[1]);
  // The folder must exist already, since saving does not create it, and files of the same name are
  // replaced. The first failure ends the program, leaving the pictures written before it.
  const auto save = [&](const QString& name, const QImage& image) {
    if (!image.save(out.filePath(name + ".png")))
      qFatal("cannot write %s", qPrintable(name));
  };
  // The name becomes the file name and so part of the resource path; renaming a glyph here also
  // concerns the places that refer to it.
  const auto glyph = [&](const QString& name, const Painter& paint) { save(name, Glyph(paint)); };

  glyph("resbmpRotateLeft", [](QPainter& p) { Turn(p, false); });
  glyph("resbmpRotateRight", [](QPainter& p) { Turn(p, true); });
  glyph("resbmpstdRename", [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(0.5, 4.5, 15, 7));
    Text(p, QRectF(1, 4, 10, 8), "ab", 7);
    p.setPen(QPen(kBlue, 1.2));
    // The caret runs from 3 to 13, past the box on both sides, so that it stands out from the
    // frame.
    p.drawLine(QPointF(12.5, 3), QPointF(12.5, 13));
  });
  glyph("resbmpstdFileMove", [](QPainter& p) {
    Sheet(p);
    Arrow(p, true, kBlue, 10);
  });
  glyph("resbmpUpdateThumbs", [](QPainter& p) {
    // The frames end at 7.5 and start at 8.5, so the outlines fill neighbouring columns and do not
    // overlap.
    Picture(p, QRectF(0.5, 0.5, 7, 6));
    Picture(p, QRectF(8.5, 0.5, 7, 6));
    p.setPen(QPen(kGreen, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4, 7, 8, 8), 30 * 16, 300 * 16);
  });
  glyph("resbmpstdUpdate", [](QPainter& p) {
    p.setPen(QPen(kGreen, 2));
    p.setBrush(Qt::NoBrush);
    // Runs from 40 to 330 degrees and leaves 70 degrees open at the right, beside the arrow head.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 40 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    QPainterPath head;
    head.moveTo(10, 1);
    head.lineTo(15, 5);
    head.lineTo(9, 7);
    head.closeSubpath();
    p.drawPath(head);
  });
  glyph("resbmpstdProjectClose", [](QPainter& p) {
    Picture(p, QRectF(0.5, 2.5, 12, 10));
    p.setPen(QPen(kRed, 2));
    p.drawLine(QPointF(9, 9), QPointF(15, 15));
    p.drawLine(QPointF(15, 9), QPointF(9, 15));
  });
  glyph("resbmpScaleFit", [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    // Two free pixels remain between the outer frame and the picture's outline.
    Picture(p, QRectF(3.5, 3.5, 9, 9));
  });
  glyph("resbmpScale50", [](QPainter& p) { Text(p, QRectF(0, 0, 16, 16), "50", 9, kBlue); });
  // Three digits need more than the glyph's 16 pixels, so the rectangle is 20 wide; starting at -2
  // it keeps its centre at 8.
  glyph("resbmpScale100", [](QPainter& p) { Text(p, QRectF(-2, 0, 20, 16), "100", 7, kBlue); });
  glyph("resbmpScale200", [](QPainter& p) { Text(p, QRectF(-2, 0, 20, 16), "200", 7, kBlue); });
  glyph("resbmpStopWatch", [](QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(2, 3, 12, 12));
    p.setBrush(kInk);
    p.drawRect(QRectF(6.5, 0.5, 3, 2));
    p.setPen(QPen(kRed, 1.5));
    // Both hands start at (8, 9), the centre of the dial and not of the glyph, as the dial sits
    // lower to make room for the knob.
    p.drawLine(QPointF(8, 9), QPointF(8, 5));
    p.drawLine(QPointF(8, 9), QPointF(11, 9));
  });
  glyph("resbmpSound", [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    QPainterPath speaker;
    speaker.moveTo(1, 6);
    speaker.lineTo(4, 6);
    speaker.lineTo(8, 2);
    speaker.lineTo(8, 14);
    speaker.lineTo(4, 10);
    speaker.lineTo(1, 10);
    speaker.closeSubpath();
    p.drawPath(speaker);
    p.setPen(QPen(kBlue, 1.3));
    p.setBrush(Qt::NoBrush);
    // Both arcs span 60 degrees above and below three o'clock; their boxes end at x = 12 and 15,
    // which places them one behind the other.
    p.drawArc(QRectF(6, 4, 6, 8), -60 * 16, 120 * 16);
    p.drawArc(QRectF(5, 1, 10, 14), -60 * 16, 120 * 16);
  });
  glyph("resbmpFullScreen", [](QPainter& p) {
    Screen(p);
    p.setPen(QPen(Qt::white, 1.2));
    p.drawLine(QPointF(4, 5), QPointF(12, 9));
    p.drawLine(QPointF(12, 5), QPointF(4, 9));
  });
  glyph("resbmpMinimize", [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 13, 11));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 2));
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(4, 10), QPointF(10, 10));
  });
  glyph("resbmpstdSetup", [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(170, 170, 180));
    QPainterPath gear;
    for (int i = 0; i < 8; ++i) {
      QTransform t;
      t.translate(8, 8);
      t.rotate(i * 45);
      // The later rotate acts first on the points, so a tooth is turned about the origin and then
      // moved to the centre at (8, 8).
      gear.addPolygon(t.map(QPolygonF(QRectF(-1.5, -7.5, 3, 4))));
    }
    gear.addEllipse(QPointF(8, 8), 5, 5);
    // The teeth reach 1.5 pixels into the disc. Without simplified() those overlaps would be left
    // unfilled by the path's odd-even rule and show inner outlines.
    p.drawPath(gear.simplified());
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(8, 8), 2, 2);
  });
  glyph("resbmptrZoomIn256", [](QPainter& p) { Lens(p, "+"); });
  glyph("resbmptrZoomOut256", [](QPainter& p) { Lens(p, "-"); });
  glyph("resbmpFlipThumbs", [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(0.5, 0.5, 6, 15));
    Picture(p, QRectF(8.5, 0.5, 7, 7));
    Picture(p, QRectF(8.5, 8.5, 7, 7));
  });
  glyph("resbmptrNext256", [](QPainter& p) { Arrow(p, true, kBlue); });
  glyph("resbmptrPrev256", [](QPainter& p) { Arrow(p, false, kBlue); });
  glyph("resbmpScreenFull", [](QPainter& p) {
    Screen(p);
    p.setPen(QPen(kRed, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 4.5, 7, 5));
  });
  glyph("resbmpstdBrowseInternet", [](QPainter& p) {
    p.setPen(QPen(kBlue, 1));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
  });
  glyph("resbmpstdSendMail", [](QPainter& p) {
    Envelope(p);
    // At y = 12 the head would span 7 to 17, so its lowest corner is cut off by the glyph's edge.
    Arrow(p, true, kGreen, 12);
  });
  glyph("resbmpstdEdit", [](QPainter& p) {
    Sheet(p);
    p.setPen(QPen(kBlue, 2.4));
    p.drawLine(QPointF(6, 12), QPointF(14, 4));
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(4.5, 14), QPointF(6, 12));
  });
  glyph("resbmpSync", [](QPainter& p) {
    // The centres 5 and 11 make the two arrows fill the height, 0 to 10 and 6 to 16; the blue one
    // is drawn over the green where they meet.
    Arrow(p, true, kGreen, 5);
    Arrow(p, false, kBlue, 11);
  });
  glyph("bmpExcel", [](QPainter& p) {
    p.setPen(QPen(kGreen.darker(130), 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    for (double y : {5.5, 9.5})
      p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    p.drawLine(QPointF(6.5, 1.5), QPointF(6.5, 14.5));
    p.setBrush(kGreen);
    // The heading band comes last to cover the top of the column line; its lower edge falls on the
    // first row line at 5.5.
    p.drawRect(QRectF(1.5, 1.5, 13, 4));
  });
  glyph("resbmpstdFldNew", [](QPainter& p) {
    Folder(p);
    p.setPen(QPen(QColor(250, 230, 30), 1.6));
    p.drawLine(QPointF(12, 0.5), QPointF(12, 6.5));
    p.drawLine(QPointF(9, 3.5), QPointF(15, 3.5));
  });
  glyph("bmpMailInOut", [](QPainter& p) {
    Envelope(p);
    Arrow(p, false, kBlue, 12);
  });
  glyph("resbmpPageNext", [](QPainter& p) { Page(p, true); });
  glyph("resbmpPagePrev", [](QPainter& p) { Page(p, false); });
  glyph("resbmpTabFileList", [](QPainter& p) {
    Folder(p);
    p.setPen(QPen(kInk, 1));
    for (double y : {7.5, 9.5, 11.5})
      p.drawLine(QPointF(4, y), QPointF(12, y));
  });
  glyph("resbmpTabThumbNails", [](QPainter& p) {
    for (double x : {0.5, 8.5})
      for (double y : {0.5, 8.5})
        Picture(p, QRectF(x, y, 7, 7));
  });
  glyph("resbmpTabImage", [](QPainter& p) { Picture(p, QRectF(0.5, 2.5, 15, 11)); });

  // Strips go straight to save, as glyph would draw them in a cell of 16 x 16.
  save("Bmp_LedRed", Strip(QColor(240, 40, 30)));
  save("Bmp_LedYellow", Strip(QColor(250, 220, 20)));
  save("Bmp_LedGreen", Strip(QColor(40, 220, 50)));
  save("Bmp_LedBlue", Strip(QColor(40, 120, 250)));
  return 0;
}
