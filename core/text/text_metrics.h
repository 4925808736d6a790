#pragma once
// The text measurements every layout of drawn text asks for, behind one
// interface: the real one measures a font on a paint device, the fixed one
// gives round numbers so that layouts can be checked exactly.
#include <QFont>
#include <QFontMetricsF>
#include <QString>

class QPaintDevice;

class TTextMetrics {
public:
  virtual ~TTextMetrics() = default;
  // Advance width of the text on one line.
  virtual qreal TextWidth(const QString& text) const = 0;
  // Line height: ascent plus descent.
  virtual qreal Height() const = 0;
  virtual qreal Ascent() const = 0;
  virtual qreal Descent() const = 0;
  virtual qreal AverageCharWidth() const = 0;
};

// A font measured on a paint device (its resolution and hinting); without a
// device, on the screen.
class TFontTextMetrics final : public TTextMetrics {
public:
  TFontTextMetrics(const QFont& font, QPaintDevice* device);

  qreal TextWidth(const QString& text) const override;
  qreal Height() const override;
  qreal Ascent() const override;
  qreal Descent() const override;
  qreal AverageCharWidth() const override;

private:
  QFontMetricsF FMetrics;
};

// Every character is CharWidth wide, every line LineHeight high, Ascent of it
// above the base line.
class TFixedTextMetrics final : public TTextMetrics {
public:
  explicit TFixedTextMetrics(qreal charWidth = 1, qreal lineHeight = 1, qreal ascent = -1);

  qreal TextWidth(const QString& text) const override;
  qreal Height() const override { return FLineHeight; }
  qreal Ascent() const override { return FAscent; }
  qreal Descent() const override { return FLineHeight - FAscent; }
  qreal AverageCharWidth() const override { return FCharWidth; }

private:
  qreal FCharWidth;
  qreal FLineHeight;
  qreal FAscent;
};
