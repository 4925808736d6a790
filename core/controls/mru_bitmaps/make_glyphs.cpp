// Makes the standard menu glyphs of the recent-files lists (16 x 16, the
// alpha channel as the mask) as PNG files beside this source: those the
// small dialogs' button glyphs already show are their normal halves, the
// others are drawn here. Not part of the build; run it again after changing
// a picture (from the repository's top folder):
//   g++ -std=c++20 -fPIC -I. core/controls/mru_bitmaps/make_glyphs.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_glyphs
//   QT_QPA_PLATFORM=offscreen /tmp/make_glyphs core/controls/dialog_bitmaps core/controls/mru_bitmaps
#include "tools/glyph_drawing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using namespace glyphs;

// Fixes the size at 16 x 16, the size of the halves that normalHalf cuts, so drawn and copied
// glyphs fit the same lists.
QImage Glyph(const Painter& paint) { return Draw(16, 16, paint); }

void ClosedFolder(QPainter& p) { Folder(p, false); }

// The coordinates end in .5 because a pen one pixel wide is centred on its line: an edge at x =
// 2.5 fills pixel column 2 exactly, while x = 2 would straddle columns 1 and 2.
void Book(QPainter& p, const QColor& cover)
{
  p.setPen(QPen(cover.darker(160), 1));
  p.setBrush(cover);
  p.drawRect(QRectF(2.5, 1.5, 10, 13));
  p.setBrush(kPaper);
  p.drawRect(QRectF(12.5, 2.5, 1, 12));
  // The lighter crease at x = 4.5 is drawn last, over the cover; a caller puts its emblem to the
  // right of it.
  p.setPen(QPen(cover.lighter(160), 1));
  p.drawLine(QPointF(4.5, 1.5), QPointF(4.5, 14.5));
}

}  // namespace

int main(int argc, char** argv)
{
  // Comes before the argument check because Qt takes its own options out of argc and argv, and
  // before any drawing because text needs the application's fonts.
  QGuiApplication app(argc, argv);
  if (argc < 3)
    qFatal("usage: make_glyphs <dialog bitmaps folder> <output folder>");
  const QDir buttons(argv[1]);
  const QDir out(argv[2]);
  // The ".png" suffix selects the file format. A failed write ends the program at once, leaving
  // the pictures saved before it in place.
  const auto save = [&](const QString& name, const QImage& image) {
    if (!image.save(out.filePath(name + ".png")))
      qFatal("cannot write %s", qPrintable(name));
  };
  // A button glyph holds the normal picture in its left half.
  const auto normalHalf = [&](const QString& name) {
    // A missing or unreadable file loads as a null image of width 0, so the size check catches
    // that case too.
    const QImage both(buttons.filePath(name + ".png"));
    if (both.width() != 32 || both.height() != 16)
      qFatal("unexpected button glyph %s", qPrintable(name));
    return both.copy(0, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
  };

  // Pairs of output name and source name. Two outputs may share a source, as the two open glyphs
  // do, and then come out as equal pictures.
  const struct {
    const char* glyph;
    const char* button;
  } shared[] = {
      {"resbmpstdInfo", "bmpglBtnInfo"},        {"resbmpstdHelp", "bmpglBtnHelp"},
      {"resbmpstdFileOpen", "bmpglBtnOpen"},    {"resbmpstdFldOpen", "bmpglBtnOpen"},
      {"resbmpstdFileSave", "bmpglBtnSave"},
      {"resbmpstdPrint", "bmpglBtnPrint"},      {"resbmpstdReport", "bmpglBtnReport"},
      {"resbmpstdClipCopy", "bmpglBtnCopy"},    {"resbmpstdClipPaste", "bmpglBtnPaste"},
  };
  for (const auto& row : shared)
    save(row.glyph, normalHalf(row.button));

  save("resbmpstdBrowse", Glyph([](QPainter& p) {
         ClosedFolder(p);
         p.setPen(QPen(kInk, 1.6));
         // Alpha 200 of 255 lets about a fifth of the folder show through the lens, so the folder
         // must be drawn first.
         p.setBrush(QColor(200, 225, 250, 200));
         p.drawEllipse(QRectF(7.5, 6.5, 5, 5));
         // The handle starts on the rim: the lens has its centre at (10, 9) and radius 2.5, so its
         // lower right diagonal point is 2.5 x 0.707 = 1.77 further each way, about (11.8, 10.8).
         p.drawLine(QPointF(11.8, 10.8), QPointF(14.8, 13.8));
       }));
  save("resbmpstdFldClose", Glyph(ClosedFolder));
  save("resbmpstdHelpBook", Glyph([](QPainter& p) {
         Book(p, QColor(40, 80, 170));
         p.setPen(QPen(Qt::white, 1.4));
         QFont font("DejaVu Sans");
         // A size in pixels, not points, keeps the mark independent of the screen resolution.
         font.setPixelSize(9);
         font.setBold(true);
         p.setFont(font);
         // The box runs from x = 4 to 13, so the mark is centred at 8.5, midway between the crease
         // at 4.5 and the cover's edge at 12.5.
         p.drawText(QRectF(4, 2, 9, 12), Qt::AlignCenter, "?");
       }));
  save("resbmpstdHelpOnHelp", Glyph([](QPainter& p) {
         Book(p, QColor(150, 40, 40));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(250, 220, 80));
         p.drawEllipse(QRectF(6, 5, 5, 5));
       }));
  save("resbmpstdNew", Glyph([](QPainter& p) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(kPaper);
         QPainterPath sheet;
         sheet.moveTo(2.5, 0.5);
         sheet.lineTo(9.5, 0.5);
         sheet.lineTo(13.5, 4.5);
         sheet.lineTo(13.5, 15.5);
         sheet.lineTo(2.5, 15.5);
         sheet.closeSubpath();
         p.drawPath(sheet);
         // These two lines meet at (9.5, 4.5) and close the cut corner into a folded one.
         p.drawLine(QPointF(9.5, 0.5), QPointF(9.5, 4.5));
         p.drawLine(QPointF(9.5, 4.5), QPointF(13.5, 4.5));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(250, 200, 40));
         p.drawEllipse(QRectF(0, 9, 6, 6));
       }));
  // The blades cross at about (8, 5.9) and end just above the two rings, which have their centres
  // at (4, 12) and (12, 12).
  save("resbmpstdClipCut", Glyph([](QPainter& p) {
         p.setPen(QPen(kInk, 1.2));
         p.drawLine(QPointF(5, 1), QPointF(10.5, 10));
         p.drawLine(QPointF(11, 1), QPointF(5.5, 10));
         p.setBrush(Qt::NoBrush);
         p.setPen(QPen(QColor(190, 30, 30), 1.4));
         p.drawEllipse(QRectF(1.5, 9.5, 5, 5));
         p.drawEllipse(QRectF(9.5, 9.5, 5, 5));
       }));
  save("resbmpstdFind", Glyph([](QPainter& p) {
         p.setPen(QPen(kInk, 1.4));
         p.setBrush(QColor(200, 225, 250, 220));
         p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
         p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
         // The handle starts about 1.2 outside the rim; its round cap, half of the 2.6 pen,
         // reaches back 1.3 and closes the gap.
         p.drawLine(QPointF(9.2, 9.2), QPointF(14, 14));
       }));
  save("resbmpplayerplay", Glyph([](QPainter& p) {
         p.setPen(QPen(QColor(20, 90, 30), 1));
         p.setBrush(QColor(60, 170, 70));
         QPainterPath play;
         play.moveTo(4.5, 2.5);
         play.lineTo(13.5, 8);
         play.lineTo(4.5, 13.5);
         play.closeSubpath();
         p.drawPath(play);
       }));
  save("resbmpstdComment", Glyph([](QPainter& p) {
         p.setPen(QPen(kInk, 1));
         p.setBrush(QColor(255, 245, 170));
         QPainterPath bubble;
         bubble.addRoundedRect(QRectF(1.5, 1.5, 13, 9), 2, 2);
         // moveTo starts a second subpath for the tail, which stands on the bubble's bottom edge
         // at y = 1.5 + 9 = 10.5. simplified() then merges both, so that the pen follows one
         // outline.
         bubble.moveTo(4.5, 10.5);
         bubble.lineTo(4.5, 14.5);
         bubble.lineTo(8.5, 10.5);
         p.drawPath(bubble.simplified());
         p.setPen(QPen(kInk.lighter(180), 1));
         p.drawLine(QPointF(4, 4.5), QPointF(12, 4.5));
         p.drawLine(QPointF(4, 7.5), QPointF(10, 7.5));
       }));
  save("resbmpstdFldCopy", Glyph([](QPainter& p) {
         p.save();
         // Moving before scaling keeps the offset in whole-picture pixels: x = 10 lands at 10 x
         // 0.7 - 1 = 6 here and at 10 x 0.7 + 5 = 12 for the second folder. Without the restore
         // between them the scales would multiply to 0.49.
         p.translate(-1, 0);
         p.scale(0.7, 0.7);
         ClosedFolder(p);
         p.restore();
         p.save();
         p.translate(5, 5.5);
         p.scale(0.7, 0.7);
         ClosedFolder(p);
         p.restore();
         p.setPen(QPen(QColor(30, 90, 170), 1.4, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(9.5, 3), QPointF(14.5, 3));
         p.drawLine(QPointF(12.5, 1), QPointF(14.5, 3));
         p.drawLine(QPointF(12.5, 5), QPointF(14.5, 3));
       }));
  save("resbmpstdBtnPlus", Glyph([](QPainter& p) {
         // Both bars have their centre at (8, 8). With a pen, the outline of the second would show
         // as a seam across the first.
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(30, 120, 40));
         p.drawRect(QRectF(6.5, 2.5, 3, 11));
         p.drawRect(QRectF(2.5, 6.5, 11, 3));
       }));
  return 0;
}
