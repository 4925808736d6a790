#pragma once
// What the glyph generators beside the resources share (they are not part of
// the build; each is compiled by hand with -I. from the repository's top
// folder): the ink and paper, the folder's colours and its picture, and a
// transparent picture drawn antialiased.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace glyphs {

inline const QColor kInk(40, 40, 40);
inline const QColor kPaper(250, 250, 245);
inline const QColor kFolderBack(230, 190, 80);
inline const QColor kFolderFront(250, 215, 110);
inline const QColor kFolderEdge(130, 90, 10);

using Painter = std::function<void(QPainter&)>;

inline QImage Draw(int w, int h, const Painter& paint)
{
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
  return image;
}

// A folder with its tab, closed or open (the front leaning back).
inline void Folder(QPainter& p, bool open)
{
  p.setPen(QPen(kFolderEdge, 1));
  p.setBrush(kFolderBack);
  QPainterPath tab;
  tab.moveTo(1.5, 3.5);
  tab.lineTo(6.5, 3.5);
  tab.lineTo(7.5, 5.5);
  tab.lineTo(14.5, 5.5);
  tab.lineTo(14.5, 13.5);
  tab.lineTo(1.5, 13.5);
  tab.closeSubpath();
  p.drawPath(tab);
  p.setBrush(kFolderFront);
  if (!open) {
    p.drawRect(QRectF(1.5, 6.5, 13, 7));
    return;
  }
  QPainterPath front;
  front.moveTo(3.5, 7.5);
  front.lineTo(15.5, 7.5);
  front.lineTo(13.5, 13.5);
  front.lineTo(1.5, 13.5);
  front.closeSubpath();
  p.drawPath(front);
}

}  // namespace glyphs
