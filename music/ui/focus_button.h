#pragma once
// TFocusButton: a picture button whose strip holds four equal images:
// normal, mouse over, pressed and disabled.
#include "core/bitmap.h"

#include <QWidget>

#include <functional>

class TFocusButton : public QWidget {
  Q_OBJECT
public:
  using TClickEvent = std::function<void(TFocusButton* sender)>;

  enum TGlyphImage { giNormal = 0, giMouseOver = 1, giDown = 2, giDisabled = 3 };

  explicit TFocusButton(QWidget* parent = nullptr);

  // Draws the bitmap into image n of the strip; the first call sizes the
  // strip to four times the bitmap.
  void SetGlyphNo(const TBitmap& bitmap, int n);
  // The same on a strip of one's own.
  static void DrawGlyphNo(TBitmap& strip, const TBitmap& bitmap, int n);
  // Replaces the whole strip; each image is a quarter of its width.
  void SetGlyph(const TBitmap& strip);
  const TBitmap& Glyph() const { return FGlyph; }

  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }

  // The image the button shows in its present state.
  TGlyphImage ShownImage() const;

  TClickEvent OnClick;

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void SetMouseOver(bool value);

  TBitmap FGlyph;
  bool FTransparent = false;
  bool FMouseOver = false;
  bool FPressed = false;
};
