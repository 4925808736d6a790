// Makes the setup's pictures as PNG files beside this source: the installer
// picture of the wizard's white band, and for each of the three window
// layouts two example pictures of the main window with, for each, a
// transparent picture of the same size holding the red ellipse that marks
// the tabs to switch with. Not part of the build; run it again after
// changing a picture (from the repository's top folder):
//   g++ -std=c++20 -fPIC app/tools/setup_bitmaps/make_setup_bitmaps.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_setup_bitmaps
//   QT_QPA_PLATFORM=offscreen /tmp/make_setup_bitmaps app/tools/setup_bitmaps
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 180;

const QColor kFace(212, 208, 200);
const QColor kShadow(128, 128, 128);
const QColor kDark(64, 64, 64);
const QColor kInk(90, 90, 90);
const QColor kSelect(49, 106, 197);
const QColor kFolder(238, 196, 82);
const QColor kMark(220, 0, 0);

enum class TTabIcon { List, Grid, Picture, Note };

void Sunken(QPainter& p, const QRect& r, const QColor& fill = Qt::white)
{
  p.fillRect(r, fill);
  p.setPen(kShadow);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(Qt::white);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

// A short grey bar standing for a word.
void Word(QPainter& p, int x, int y, int w, const QColor& c = kInk)
{
  p.fillRect(QRect(x, y, w, 2), c);
}

// The bare window: title bar, menu, tool bar and status bar; the rectangle
// left for the contents is returned.
QRect Window(QPainter& p)
{
  const QRect all(0, 0, kWidth, kHeight);
  p.fillRect(all, kFace);
  p.setPen(kDark);
  p.drawRect(all.adjusted(0, 0, -1, -1));
  QLinearGradient title(0, 0, kWidth, 0);
  title.setColorAt(0, QColor(10, 36, 106));
  title.setColorAt(1, QColor(140, 180, 230));
  p.fillRect(QRect(2, 2, kWidth - 4, 11), title);
  for (int i = 0; i < 3; ++i)
    p.fillRect(QRect(kWidth - 12 - i * 10, 4, 7, 7), kFace);
  Word(p, 6, 7, 40, Qt::white);
  // Menu words and tool bar icons.
  for (int x = 6, i = 0; i < 6; ++i) {
    const int w = 10 + (i * 7) % 9;
    Word(p, x, 17, w);
    x += w + 7;
  }
  const QColor icons[] = {QColor(230, 190, 60), QColor(70, 130, 200), QColor(90, 160, 90),
                          QColor(200, 80, 70), QColor(150, 110, 190), QColor(70, 170, 180)};
  for (int i = 0; i < 9; ++i)
    p.fillRect(QRect(6 + i * 11 + (i / 3) * 5, 23, 8, 8), icons[i % 6]);
  // Status bar.
  const int statusTop = kHeight - 11;
  for (int x : {2, 70, 140})
    Sunken(p, QRect(x, statusTop + 2, x == 140 ? kWidth - 142 : 66, 7), kFace);
  return QRect(2, 34, kWidth - 4, statusTop - 34);
}

void TabIcon(QPainter& p, const QRect& r, TTabIcon icon)
{
  const QPoint c = r.center();
  p.save();
  switch (icon) {
  case TTabIcon::List:
    for (int i = 0; i < 3; ++i)
      p.fillRect(QRect(c.x() - 4, c.y() - 3 + i * 3, 9, 1), kDark);
    break;
  case TTabIcon::Grid:
    for (int i = 0; i < 4; ++i)
      p.fillRect(QRect(c.x() - 4 + (i % 2) * 5, c.y() - 4 + (i / 2) * 5, 4, 4), kSelect);
    break;
  case TTabIcon::Picture: {
    p.fillRect(QRect(c.x() - 5, c.y() - 4, 11, 8), QColor(120, 180, 230));
    QPainterPath hill;
    hill.moveTo(c.x() - 5, c.y() + 4);
    hill.lineTo(c.x() - 1, c.y() - 1);
    hill.lineTo(c.x() + 2, c.y() + 2);
    hill.lineTo(c.x() + 4, c.y());
    hill.lineTo(c.x() + 6, c.y() + 4);
    hill.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 140, 60));
    p.drawPath(hill);
    break;
  }
  case TTabIcon::Note:
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    p.drawEllipse(QRect(c.x() - 4, c.y() + 1, 4, 3));
    p.fillRect(QRect(c.x() - 1, c.y() - 4, 1, 7), kDark);
    p.fillRect(QRect(c.x() - 1, c.y() - 4, 4, 2), kDark);
    break;
  }
  p.restore();
}

// A row of tabs from (x, y), the active one raised; the strip's rectangle.
QRect Tabs(QPainter& p, int x, int y, std::initializer_list<TTabIcon> icons, int active)
{
  constexpr int kTabWidth = 20;
  constexpr int kTabHeight = 11;
  int i = 0;
  for (TTabIcon icon : icons) {
    const bool on = i == active;
    const QRect tab(x + i * kTabWidth, on ? y : y + 2, kTabWidth, on ? kTabHeight + 1 : kTabHeight - 1);
    p.fillRect(tab, on ? QColor(236, 233, 226) : kFace);
    p.setPen(on ? kDark : kShadow);
    p.drawLine(tab.topLeft(), tab.topRight());
    p.drawLine(tab.topLeft(), tab.bottomLeft());
    p.drawLine(tab.topRight(), tab.bottomRight());
    TabIcon(p, tab, icon);
    ++i;
  }
  return QRect(x, y, kTabWidth * i, kTabHeight);
}

void Photo(QPainter& p, const QRect& r, int seed)
{
  p.save();
  p.setClipRect(r);
  const QColor skies[] = {QColor(110, 170, 235), QColor(240, 170, 110), QColor(150, 200, 240),
                          QColor(90, 120, 200)};
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, skies[seed % 4]);
  sky.setColorAt(1, Qt::white);
  p.fillRect(r, sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 220, 80));
  const int sun = std::max(3, r.height() / 6);
  p.drawEllipse(QPoint(r.left() + r.width() * (2 + seed % 3) / 6, r.top() + r.height() / 4), sun, sun);
  QPainterPath hills;
  hills.moveTo(r.left(), r.bottom() + 1);
  hills.lineTo(r.left(), r.top() + r.height() * 3 / 5);
  hills.cubicTo(r.left() + r.width() / 4, r.top() + r.height() * (2 + seed % 2) / 5,
                r.left() + r.width() / 2, r.top() + r.height() * 4 / 5, r.right() + 1,
                r.top() + r.height() / 2);
  hills.lineTo(r.right() + 1, r.bottom() + 1);
  hills.closeSubpath();
  const QColor greens[] = {QColor(70, 150, 70), QColor(120, 160, 60), QColor(50, 120, 90),
                           QColor(90, 140, 50)};
  p.setBrush(greens[seed % 4]);
  p.drawPath(hills);
  p.restore();
}

void Tree(QPainter& p, const QRect& r, bool music)
{
  Sunken(p, r);
  const int levels[] = {0, 1, 1, 2, 2, 2, 1, 2, 1, 0, 1, 1, 2};
  int y = r.top() + 4;
  for (int i = 0; y + 6 < r.bottom(); ++i, y += 9) {
    const int x = r.left() + 4 + levels[i % 13] * 7;
    if (music) {
      p.setPen(Qt::NoPen);
      p.setBrush(levels[i % 13] == 2 ? QColor(70, 130, 200) : QColor(200, 120, 60));
      p.drawEllipse(QRect(x, y, 6, 6));
    } else {
      p.fillRect(QRect(x, y + 1, 7, 5), kFolder);
      p.fillRect(QRect(x, y, 3, 1), kFolder);
    }
    const bool selected = i == 4;
    const int w = 18 + (i * 13) % 20;
    if (selected)
      p.fillRect(QRect(x + 9, y, w + 4, 7), kSelect);
    Word(p, x + 11, y + 3, std::min(w, r.right() - x - 14), selected ? Qt::white : kInk);
  }
}

void FileList(QPainter& p, const QRect& r, int columns)
{
  Sunken(p, r);
  p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, 8), kFace);
  const int columnWidth = (r.width() - 4) / columns;
  for (int c = 0; c < columns; ++c) {
    Word(p, r.left() + 4 + c * columnWidth, r.top() + 4, std::min(20, columnWidth - 6));
    if (c > 0)
      p.fillRect(QRect(r.left() + c * columnWidth, r.top() + 1, 1, 8), kShadow);
  }
  int y = r.top() + 12;
  for (int i = 0; y + 6 < r.bottom(); ++i, y += 8) {
    const bool selected = i == 2;
    if (selected)
      p.fillRect(QRect(r.left() + 2, y - 1, r.width() - 4, 7), kSelect);
    for (int c = 0; c < columns; ++c) {
      const int x = r.left() + 4 + c * columnWidth;
      if (c == 0) {
        p.fillRect(QRect(x, y, 5, 5), QColor(120, 170, 220));
        Word(p, x + 8, y + 2, std::min(14 + (i * 7) % 16, columnWidth - 12), selected ? Qt::white : kInk);
      } else {
        Word(p, x, y + 2, std::min(8 + (i * 5 + c * 3) % 12, columnWidth - 4), selected ? Qt::white : kInk);
      }
    }
  }
}

void Thumbs(QPainter& p, const QRect& r, int cell)
{
  Sunken(p, r, QColor(245, 245, 245));
  const int columns = std::max(1, (r.width() - 4) / cell);
  int seed = 0;
  for (int y = r.top() + 3; y + cell - 2 < r.bottom(); y += cell) {
    for (int c = 0; c < columns; ++c, ++seed) {
      const QRect frame(r.left() + 3 + c * cell, y, cell - 4, cell - 4);
      p.fillRect(frame, seed == 1 ? kSelect : Qt::white);
      p.setPen(kShadow);
      p.drawRect(frame.adjusted(0, 0, -1, -1));
      Photo(p, frame.adjusted(2, 3, -2, -3 - cell / 6), seed);
      Word(p, frame.left() + 3, frame.bottom() - 3, frame.width() / 2, seed == 1 ? Qt::white : kInk);
    }
  }
}

void LargeImage(QPainter& p, const QRect& r)
{
  Sunken(p, r, QColor(128, 128, 128));
  Photo(p, r.adjusted(8, 10, -8, -10), 0);
}

void TrackList(QPainter& p, const QRect& r)
{
  FileList(p, r, 3);
}

void PlayerBar(QPainter& p, const QRect& r)
{
  p.fillRect(r, kFace);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 120, 40));
  QPainterPath play;
  play.moveTo(r.left() + 4, r.top() + 2);
  play.lineTo(r.left() + 10, r.center().y() + 1);
  play.lineTo(r.left() + 4, r.bottom() - 1);
  play.closeSubpath();
  p.drawPath(play);
  p.fillRect(QRect(r.left() + 14, r.top() + 3, 3, r.height() - 5), kDark);
  p.fillRect(QRect(r.left() + 19, r.top() + 3, 3, r.height() - 5), kDark);
  const QRect bar(r.left() + 28, r.center().y() - 1, r.width() - 34, 4);
  Sunken(p, bar);
  p.fillRect(QRect(bar.left() + 1, bar.top() + 1, bar.width() / 3, 2), kSelect);
}

// The master tabs of images and music above the contents; the rectangle
// below them and the strip.
QRect MasterTabs(QPainter& p, const QRect& contents, int active, QRect* strip)
{
  const QRect tabs = Tabs(p, contents.left() + 2, contents.top(), {TTabIcon::Picture, TTabIcon::Note}, active);
  if (strip)
    *strip = tabs;
  return contents.adjusted(0, tabs.height() + 1, 0, 0);
}

// The images page in the default layout: tree and the tabbed file pane at
// the left, the image at the right.
QRect DefaultImages(QPainter& p, const QRect& area, bool thumbs)
{
  const int left = 92;
  const QRect treeRect(area.left(), area.top(), left, area.height() / 2 - 2);
  Tree(p, treeRect, false);
  const QRect strip = Tabs(p, area.left(), treeRect.bottom() + 3, {TTabIcon::List, TTabIcon::Grid}, thumbs ? 1 : 0);
  const QRect pane(area.left(), strip.bottom() + 1, left, area.bottom() - strip.bottom() - 1);
  if (thumbs)
    Thumbs(p, pane, 29);
  else
    FileList(p, pane, 1);
  LargeImage(p, QRect(area.left() + left + 3, area.top(), area.width() - left - 3, area.height()));
  return strip;
}

QRect FlippedImages(QPainter& p, const QRect& area, bool thumbs)
{
  const int left = 92;
  Tree(p, QRect(area.left(), area.top(), left, area.height() / 2 - 2), false);
  FileList(p, QRect(area.left(), area.top() + area.height() / 2 + 1, left, area.height() - area.height() / 2 - 1), 1);
  const QRect strip = Tabs(p, area.left() + left + 3, area.top(), {TTabIcon::Picture, TTabIcon::Grid}, thumbs ? 1 : 0);
  const QRect pane(area.left() + left + 3, strip.bottom() + 1, area.width() - left - 3, area.bottom() - strip.bottom() - 1);
  if (thumbs)
    Thumbs(p, pane, 36);
  else
    LargeImage(p, pane);
  return strip;
}

void Music(QPainter& p, const QRect& area)
{
  const int left = 80;
  const QRect player(area.left(), area.bottom() - 12, area.width(), 13);
  Tree(p, QRect(area.left(), area.top(), left, player.top() - area.top() - 2), true);
  TrackList(p, QRect(area.left() + left + 3, area.top(), area.width() - left - 3, player.top() - area.top() - 2));
  PlayerBar(p, player);
}

using TPicture = std::function<QRect(QPainter&)>;

struct TExample {
  const char* name;
  TPicture paint;  // returns the tabs to mark
};

bool Save(const QImage& image, const QString& path)
{
  if (!image.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

bool WriteExample(const QString& folder, const TExample& example)
{
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  QRect tabs;
  {
    QPainter p(&picture);
    tabs = example.paint(p);
  }
  QImage mark(kWidth, kHeight, QImage::Format_ARGB32);
  mark.fill(Qt::transparent);
  {
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kMark, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(tabs).adjusted(-9, -6, 9, 6));
  }
  const QString base = folder + QLatin1Char('/') + QLatin1String(example.name);
  return Save(picture, base + QStringLiteral(".png")) && Save(mark, base + QStringLiteral("Mark.png"));
}

// A disc behind a photograph: what the setup puts in place.
QImage Installer()
{
  QImage image(48, 48, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient disc(QPointF(26, 20), 20);
  disc.setColorAt(0, QColor(250, 250, 255));
  disc.setColorAt(0.55, QColor(190, 205, 230));
  disc.setColorAt(0.8, QColor(225, 200, 235));
  disc.setColorAt(1, QColor(160, 170, 190));
  p.setPen(QPen(QColor(110, 120, 140), 1));
  p.setBrush(disc);
  p.drawEllipse(QPointF(28, 19), 18.5, 18.5);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(28, 19), 4, 4);
  p.translate(16, 31);
  p.rotate(-12);
  const QRect card(-13, -10, 26, 20);
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(Qt::white);
  p.drawRect(card);
  p.resetTransform();
  p.translate(16, 31);
  p.rotate(-12);
  p.setClipRect(card.adjusted(2, 2, -2, -2));
  QLinearGradient sky(0, -8, 0, 8);
  sky.setColorAt(0, QColor(90, 150, 230));
  sky.setColorAt(1, QColor(210, 235, 255));
  p.fillRect(card.adjusted(2, 2, -2, -2), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 210, 60));
  p.drawEllipse(QPointF(5, -3), 3, 3);
  QPainterPath hills;
  hills.moveTo(-11, 8);
  hills.lineTo(-11, 2);
  hills.cubicTo(-5, -3, 0, 5, 11, 0);
  hills.lineTo(11, 8);
  hills.closeSubpath();
  p.setBrush(QColor(60, 140, 60));
  p.drawPath(hills);
  return image;
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_setup_bitmaps <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder))
    return 1;
  const TExample examples[] = {
      {"setupLayout0A", [](QPainter& p) { return DefaultImages(p, MasterTabs(p, Window(p), 0, nullptr), false); }},
      {"setupLayout0B", [](QPainter& p) { return DefaultImages(p, MasterTabs(p, Window(p), 0, nullptr), true); }},
      {"setupLayout1A", [](QPainter& p) { return FlippedImages(p, MasterTabs(p, Window(p), 0, nullptr), true); }},
      {"setupLayout1B", [](QPainter& p) { return FlippedImages(p, MasterTabs(p, Window(p), 0, nullptr), false); }},
      {"setupLayout2A",
       [](QPainter& p) {
         QRect strip;
         Music(p, MasterTabs(p, Window(p), 1, &strip));
         return strip;
       }},
      {"setupLayout2B",
       [](QPainter& p) {
         QRect strip;
         FlippedImages(p, MasterTabs(p, Window(p), 0, &strip), true);
         return strip;
       }},
  };
  bool ok = Save(Installer(), folder + QStringLiteral("/bmpInstaller.png"));
  for (const TExample& example : examples)
    ok = WriteExample(folder, example) && ok;
  return ok ? 0 : 1;
}
