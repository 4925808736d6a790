#pragma once
// A 16 x 16 signal lamp drawn over whatever its parent painted: the lamp's
// pixels are cut out with the strip's mask cell and filled from the cell of
// its state, the background around it stays. The main window shows a yellow
// one as its busy lamp.
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>

enum clLedColor : std::uint8_t { clLedRed, clLedYellow, clLedGreen, clLedBlue };

class TLed : public QWidget {
  Q_OBJECT
 public:
  explicit TLed(QWidget* AOwner = nullptr);

  [[nodiscard]] bool LedOn() const { return FLedOn; }
  void SetLedOn(bool AValue);
  [[nodiscard]] bool Neutral() const { return FNeutral; }
  void SetNeutral(bool AValue);
  [[nodiscard]] clLedColor LedColor() const { return FLedColor; }
  // Loads the colour's strip only when the colour changes.
  void SetLedColor(clLedColor AValue);
  void Toggle() { SetLedOn(!FLedOn); }

  // The strip of the current colour: off, on, neutral and mask cells.
  [[nodiscard]] const QImage& Bitmap() const { return FBitmap; }
  // How often a strip was loaded, for the rule that a colour is loaded once.
  [[nodiscard]] int StripLoads() const { return FStripLoads; }
  // The resource name of a colour's strip; any unknown value is red's.
  static QString StripName(int AColor);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage FBitmap;
  QImage FTempBitmap;
  bool FLedOn = false;
  bool FNeutral = false;
  clLedColor FLedColor = clLedBlue;
  QRect FLocalRect{0, 0, 16, 16};
  int FStripLoads = 0;
};
