/*
 * Answers font measurements from one QFontMetricsF built at construction, and fixed ones by plain
 * arithmetic on the given sizes.
 */
#include "core/text/text_metrics.h"

#include <QPaintDevice>

namespace {

QFontMetricsF MetricsOf(const QFont& font, QPaintDevice* device)
{
  return device ? QFontMetricsF(font, device) : QFontMetricsF(font);
}

}  // namespace

TFontTextMetrics::TFontTextMetrics(const QFont& font, QPaintDevice* device)
    : FMetrics(MetricsOf(font, device))
{
}

qreal TFontTextMetrics::TextWidth(const QString& text) const
{
  return FMetrics.horizontalAdvance(text);
}

qreal TFontTextMetrics::Height() const
{
  return FMetrics.height();
}

qreal TFontTextMetrics::Ascent() const
{
  return FMetrics.ascent();
}

qreal TFontTextMetrics::Descent() const
{
  return FMetrics.descent();
}

qreal TFontTextMetrics::AverageCharWidth() const
{
  return FMetrics.averageCharWidth();
}

// A negative ascent stands for 0.8 of the line height: height 10 gives ascent 8 and descent 2.
TFixedTextMetrics::TFixedTextMetrics(qreal charWidth, qreal lineHeight, qreal ascent)
    : FCharWidth(charWidth), FLineHeight(lineHeight),
      FAscent(ascent < 0 ? lineHeight * 0.8 : ascent)
{
}

qreal TFixedTextMetrics::TextWidth(const QString& text) const
{
  // Counts UTF-16 units, so a surrogate pair is two characters wide.
  return FCharWidth * text.size();
}
