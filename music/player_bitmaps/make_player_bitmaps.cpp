// Draws the player panel's button images and its background tile into PNG
// files beside this source. Not part of the build; run it again after
// changing a picture:
//   g++ -std=c++20 -fPIC make_player_bitmaps.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_player_bitmaps
//   QT_QPA_PLATFORM=offscreen /tmp/make_player_bitmaps music/player_bitmaps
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

constexpr int kSize = 22;

// One state of a button: the disc behind the symbol and the symbol itself.
struct TLook {
  const char* suffix;
  QColor discLight;
  QColor discDark;
  QColor rim;
  QColor symbol;
  qreal shift;  // the pressed button sinks by a pixel
};

const TLook kLooks[] = {
    {"Normal", QColor(70, 112, 88), QColor(22, 48, 34), QColor(210, 228, 210, 200),
     QColor(255, 251, 240), 0},
    {"MouseOver", QColor(112, 168, 130), QColor(40, 86, 60), QColor(255, 255, 255, 230),
     QColor(255, 255, 255), 0},
    {"Down", QColor(16, 36, 26), QColor(52, 92, 70), QColor(180, 200, 180, 200),
     QColor(236, 232, 210), 1},
    {"Disabled", QColor(128, 134, 130, 150), QColor(90, 96, 92, 150), QColor(160, 166, 162, 140),
     QColor(176, 180, 178, 200), 0},
};

using TSymbol = std::function<void(QPainter&, const QColor&)>;

QImage Button(const TLook& look, const TSymbol& symbol)
{
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(look.shift, look.shift);
  const QRectF disc(1.5, 1.5, kSize - 3.5, kSize - 3.5);
  QRadialGradient glow(disc.center() - QPointF(3, 4), kSize * 0.75);
  glow.setColorAt(0, look.discLight);
  glow.setColorAt(1, look.discDark);
  p.setPen(QPen(look.rim, 1));
  p.setBrush(glow);
  p.drawEllipse(disc);
  p.setPen(Qt::NoPen);
  symbol(p, look.symbol);
  return image;
}

void PlaySymbol(QPainter& p, const QColor& c)
{
  QPainterPath path;
  path.moveTo(8, 6);
  path.lineTo(15.5, 10.75);
  path.lineTo(8, 15.5);
  path.closeSubpath();
  p.setBrush(c);
  p.drawPath(path);
}

void PauseSymbol(QPainter& p, const QColor& c)
{
  p.setBrush(c);
  p.drawRect(QRectF(7, 6.5, 3, 8.5));
  p.drawRect(QRectF(12, 6.5, 3, 8.5));
}

void StopSymbol(QPainter& p, const QColor& c)
{
  p.setBrush(c);
  p.drawRect(QRectF(7, 7, 7.5, 7.5));
}

// The panel's background: a dark green band, lighter at the top, with fine
// brushed lines; it tiles seamlessly to the side.
QImage Background()
{
  QImage image(32, 70, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient band(0, 0, 0, 70);
  band.setColorAt(0, QColor(46, 88, 66));
  band.setColorAt(0.45, QColor(26, 58, 42));
  band.setColorAt(1, QColor(14, 38, 27));
  p.fillRect(image.rect(), band);
  for (int y = 1; y < 70; y += 3) {
    p.setPen(QColor(255, 255, 255, y % 2 ? 9 : 5));
    p.drawLine(0, y, 31, y);
  }
  return image;
}

bool Save(const QImage& image, const QString& folder, const QString& name)
{
  const QString path = folder + "/" + name + ".png";
  if (!image.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  const struct {
    const char* name;
    TSymbol symbol;
  } buttons[] = {{"Play", PlaySymbol}, {"Pause", PauseSymbol}, {"Stop", StopSymbol}};
  bool ok = true;
  for (const auto& button : buttons)
    for (const TLook& look : kLooks)
      ok = Save(Button(look, button.symbol), folder,
                QStringLiteral("bmpPlayer%1%2").arg(button.name, look.suffix)) && ok;
  ok = Save(Background(), folder, "bmpPlayerBkgnd") && ok;
  return ok ? 0 : 1;
}
