#include "app/ui/led.h"

#include "app/ui/action_bitmaps.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kCells = 4;
constexpr int kOffCell = 0;
constexpr int kOnCell = 1;
constexpr int kNeutralCell = 2;
constexpr int kMaskCell = 3;

}  // namespace

TLed::TLed(QWidget* AOwner) : QWidget(AOwner), FTempBitmap(16, 16, QImage::Format_RGB32)
{
  // No background of its own: the parent's pixels show around the lamp.
  InitActionBitmaps();
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  resize(32, 32);
  // The field starts on another colour, so that red's strip is loaded.
  SetLedColor(clLedRed);
}

QString TLed::StripName(int AColor)
{
  switch (AColor) {
    case clLedYellow: return QStringLiteral("Bmp_LedYellow");
    case clLedGreen: return QStringLiteral("Bmp_LedGreen");
    case clLedBlue: return QStringLiteral("Bmp_LedBlue");
    default: return QStringLiteral("Bmp_LedRed");
  }
}

void TLed::SetLedOn(bool AValue)
{
  if (AValue == FLedOn)
    return;
  FLedOn = AValue;
  update();
}

void TLed::SetNeutral(bool AValue)
{
  if (AValue == FNeutral)
    return;
  FNeutral = AValue;
  update();
}

void TLed::SetLedColor(clLedColor AValue)
{
  if (AValue == FLedColor)
    return;
  FLedColor = AValue;
  FBitmap = QImage(QStringLiteral(":/bitmaps/%1.png").arg(StripName(AValue)))
                .convertToFormat(QImage::Format_RGB32);
  ++FStripLoads;
  update();
}

void TLed::paintEvent(QPaintEvent*)
{
  if (FBitmap.isNull())
    return;
  const int cellWidth = FBitmap.width() / kCells;
  const QRect place((width() - cellWidth) / 2, (height() - FBitmap.height()) / 2, cellWidth,
                    FBitmap.height());
  const int cell = FNeutral ? kNeutralCell : FLedOn ? kOnCell : kOffCell;
  // The mask blackens the lamp's pixels in what the parent painted there,
  // the cell's colours then fill them; the black around the lamp in the
  // cell leaves the background as it was.
  QPainter painter(this);
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  painter.drawImage(place.topLeft(), FBitmap, QRect(kMaskCell * cellWidth, 0, cellWidth, FBitmap.height()));
  painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  painter.drawImage(place.topLeft(), FBitmap, QRect(cell * cellWidth, 0, cellWidth, FBitmap.height()));
}

void TLed::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
  QWidget::mouseReleaseEvent(event);
}
