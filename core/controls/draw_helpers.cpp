#include "core/controls/draw_helpers.h"

#include "core/files/file_helpers.h"
#include "core/text/text_codec.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

static void InitDrawResources()
{
  // The resource object sits in a static library; without a reference the
  // linker drops it.
  static const bool done = [] {
    Q_INIT_RESOURCE(draw_helpers);
    return true;
  }();
  (void)done;
}

namespace {

QStringList SplitTextLines(const QString& text)
{
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n')
      continue;
    lines.append(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
      ++i;
    start = i + 1;
  }
  lines.append(text.mid(start));
  return lines;
}

bool IsWrapSpace(QChar c)
{
  return c == u' ' || c == u'\t';
}

// Width of the first `length` characters of the text from `from`.
qreal PrefixWidth(const TTextMetrics& metrics, const QString& text, qsizetype from,
                  qsizetype length)
{
  return metrics.TextWidth(QString(text.constData() + from, length));
}

// The longest prefix of text[from..] that is at most `available` wide, or -1
// when not even the empty one is. Prefix widths grow with their length, so a
// galloping search around the last answer finds it without measuring the
// whole rest of a long line.
qsizetype LongestFittingPrefix(const TTextMetrics& metrics, const QString& text,
                               qsizetype from, qreal available, qsizetype& guess)
{
  const qsizetype rest = text.size() - from;
  if (available < 0)
    return -1;
  const auto fits = [&](qsizetype length) {
    return PrefixWidth(metrics, text, from, length) <= available;
  };
  qsizetype probe = std::clamp<qsizetype>(guess, 1, std::max<qsizetype>(rest, 1));
  qsizetype low = 0;   // known to fit
  qsizetype high = -1; // known not to fit, -1 while unknown
  if (rest == 0)
    return 0;
  if (fits(probe)) {
    low = probe;
    qsizetype step = 8;
    while (low < rest) {
      const qsizetype next = std::min(rest, low + step);
      if (!fits(next)) {
        high = next;
        break;
      }
      low = next;
      step *= 2;
    }
    if (high < 0)
      return rest;
  } else {
    high = probe;
    qsizetype step = 8;
    while (high > 1) {
      const qsizetype next = std::max<qsizetype>(0, high - step);
      if (next == 0 || fits(next)) {
        low = next;
        break;
      }
      high = next;
      step *= 2;
    }
  }
  while (high - low > 1) {
    const qsizetype mid = low + (high - low) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid;
  }
  guess = low;
  return low;
}

void TextOutClipped(TCanvas& canvas, qreal x, qreal y, const QString& text, const QRect* clip)
{
  if (!canvas.HandleAllocated())
    return;
  QPainter* painter = canvas.Painter();
  if (clip) {
    painter->save();
    painter->setClipRect(*clip, Qt::IntersectClip);
  }
  canvas.TextOut(x, y, text);
  if (clip)
    painter->restore();
}

// x where a line of the given width starts at the alignment.
qreal AlignedX(const QRect& rect, qreal width, TDrawTextFlags flags)
{
  const qreal left = rect.left();
  const qreal right = rect.left() + rect.width();
  if (flags & dtCenter)
    return left + (rect.width() - width) / 2;
  if (flags & dtRight)
    return right - width;
  return left;
}

QImage LoadResourceImage(const QString& resName)
{
  InitDrawResources();
  QImage image(BitmapResourcePath(resName));
  if (image.isNull())
    throw EDrawError(QStringLiteral("Resource %1 not found").arg(resName).toStdString());
  switch (image.format()) {
  case QImage::Format_Mono:
  case QImage::Format_Indexed8:
  case QImage::Format_RGB32:
  case QImage::Format_ARGB32:
    return image;
  default:
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
  }
}

QImage MonoMask(const QImage& source)
{
  return source.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither |
                                                         Qt::AvoidDither);
}

// Glyph and mask of a resource, see the header for the two layouts.
void SplitGlyph(const QImage& image, QImage& glyph, QImage& mask)
{
  if (image.hasAlphaChannel()) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    glyph = image;
    mask = QImage(image.size(), QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < argb.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x)
        mask.setPixel(x, y, qAlpha(line[x]) >= 128 ? 0 : 1);
    }
    return;
  }
  const int half = image.width() / 2;
  if (half < 1)
    throw EDrawError("A glyph resource needs a glyph and a mask half");
  glyph = image.copy(0, 0, half, image.height());
  mask = MonoMask(image.copy(half, 0, half, image.height()));
}

bool MaskIsOpaque(const QImage& mask, int x, int y)
{
  return qGray(mask.pixel(x, y)) < 128;
}

// The glyph put on the face through its mask, at x0 of the target.
void PutMasked(QImage& target, int x0, const QImage& glyph, const QImage& mask)
{
  const QImage source = glyph.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < source.height() && y < target.height(); ++y)
    for (int x = 0; x < source.width() && x0 + x < target.width(); ++x)
      if (MaskIsOpaque(mask, x, y))
        target.setPixel(x0 + x, y, source.pixel(x, y));
}

}  // namespace

// ---- TCanvas

TCanvas::~TCanvas()
{
  Release();
}

bool TCanvas::Begin(QPaintDevice* device)
{
  Release();
  if (!device)
    return false;
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(device))
    return false;
  FOwnPainter = std::move(painter);
  FPainter = FOwnPainter.get();
  FPainter->setFont(FFont);
  return true;
}

void TCanvas::Attach(QPainter* painter)
{
  Release();
  FPainter = painter;
  if (HandleAllocated())
    FPainter->setFont(FFont);
}

void TCanvas::Release()
{
  if (FOwnPainter && FOwnPainter->isActive())
    FOwnPainter->end();
  FOwnPainter.reset();
  FPainter = nullptr;
}

void TCanvas::SetFont(const QFont& font)
{
  FFont = font;
  if (HandleAllocated())
    FPainter->setFont(FFont);
}

TFontTextMetrics TCanvas::Metrics() const
{
  return TFontTextMetrics(FFont, Device());
}

void TCanvas::TextOut(qreal x, qreal y, const QString& text)
{
  if (!HandleAllocated() || text.isEmpty())
    return;
  // Qt draws from the base line; the cell's top-left is the anchor here.
  const qreal ascent = Metrics().Ascent();
  if (FOrientation == 0) {
    FPainter->drawText(QPointF(x, y + ascent), text);
    return;
  }
  FPainter->save();
  FPainter->translate(x, y);
  // Orientation turns counter-clockwise; Qt's y axis points down.
  FPainter->rotate(-FOrientation / 10.0);
  FPainter->drawText(QPointF(0, ascent), text);
  FPainter->restore();
}

// ---- colour depth

std::int64_t GetDCColorCount(const QPaintDevice* device)
{
  const int depth = device ? device->depth() : 0;
  if (depth <= 0)
    return 2;
  if (depth >= 63)
    return std::numeric_limits<std::int64_t>::max();
  return std::int64_t(1) << depth;
}

int GetBitmapBitsPerPixel(const TBitmap* bitmap)
{
  if (!bitmap)
    return 0;
  switch (bitmap->PixelFormat()) {
  case TPixelFormat::pf1bit:
    return 1;
  case TPixelFormat::pf4bit:
    return 4;
  case TPixelFormat::pf8bit:
    return 8;
  case TPixelFormat::pf15bit:  // stored in 16-bit words
  case TPixelFormat::pf16bit:
    return 16;
  case TPixelFormat::pf24bit:
    return 24;
  case TPixelFormat::pf32bit:
    return 32;
  case TPixelFormat::pfDevice:
  case TPixelFormat::pfCustom:
    break;
  }
  return bitmap->Image().isNull() ? 0 : bitmap->Image().depth();
}

bool ScreenHasManyColors()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen && screen->depth() > 8;
}

// ---- text

Qt::Alignment DrawTextAlignment(TDrawTextFlags flags)
{
  Qt::Alignment result = Qt::AlignLeft;
  if (flags & dtCenter)
    result = Qt::AlignHCenter;
  else if (flags & dtRight)
    result = Qt::AlignRight;
  if (flags & dtVCenter)
    result |= Qt::AlignVCenter;
  else if (flags & dtBottom)
    result |= Qt::AlignBottom;
  else
    result |= Qt::AlignTop;
  return result;
}

void WrapTextLines(const TTextMetrics& metrics, QStringList& lines, qreal width,
                   qreal firstLineReserve)
{
  // Each line is broken at the last white space whose text before it fits,
  // else at the last character that fits; the rest becomes the next line
  // and is broken in its turn. Built into a new list so a long text costs
  // no list insertions.
  QStringList result;
  result.reserve(lines.size());
  qsizetype guess = std::max<qsizetype>(1, qsizetype(width / std::max<qreal>(
                                                              metrics.AverageCharWidth(), 1)));
  for (const QString& line : std::as_const(lines)) {
    qsizetype from = 0;
    for (;;) {
      const qreal available = result.isEmpty() ? width - firstLineReserve : width;
      const qsizetype rest = line.size() - from;
      const qsizetype fit = LongestFittingPrefix(metrics, line, from, available, guess);
      if (fit >= rest) {
        result.append(from == 0 ? line : line.mid(from));
        break;
      }
      // The last white space at or before the end of the fitting part: the
      // text before it fits.
      // A space at the very start would leave an empty line: no break there.
      qsizetype space = -1;
      for (qsizetype i = std::max<qsizetype>(fit, 0); i > 0; --i)
        if (IsWrapSpace(line.at(from + i))) {
          space = i;
          break;
        }
      qsizetype cut = 0;
      qsizetype skip = 0;
      if (space >= 0) {
        cut = space;
        skip = 1;
      } else {
        cut = fit;
      }
      if (cut <= 0) {
        // No non-empty part fits: the line stays as it is.
        result.append(from == 0 ? line : line.mid(from));
        break;
      }
      result.append(line.mid(from, cut));
      from += cut + skip;
    }
  }
  lines = std::move(result);
}

TTextLayout LayoutDrawText(const TTextMetrics& metrics, const QString& text, int count,
                           const QRect& rect, TDrawTextFlags flags)
{
  const QString source = count < 0 ? text : text.left(count);
  QStringList lines = (flags & dtSingleLine) ? QStringList{source} : SplitTextLines(source);
  if ((flags & dtWordBreak) && !(flags & dtSingleLine))
    WrapTextLines(metrics, lines, rect.width(), 0);
  const qreal lineHeight = metrics.Height();
  TTextLayout layout;
  layout.Height = lines.size() * lineHeight;
  qreal y = rect.top();
  if (flags & dtSingleLine) {
    if (flags & dtVCenter)
      y = rect.top() + (rect.height() - lineHeight) / 2;
    else if (flags & dtBottom)
      y = rect.top() + rect.height() - lineHeight;
  }
  for (const QString& line : std::as_const(lines)) {
    const qreal w = metrics.TextWidth(line);
    layout.Width = std::max(layout.Width, w);
    layout.Pieces.append({AlignedX(rect, w, flags), y, line});
    y += lineHeight;
  }
  return layout;
}

int DrawText(TCanvas& canvas, const TTextMetrics& metrics, const QString& text, int count,
             QRect& rect, TDrawTextFlags flags)
{
  const TTextLayout layout = LayoutDrawText(metrics, text, count, rect, flags);
  const int height = static_cast<int>(std::ceil(layout.Height));
  if (flags & dtCalcRect) {
    rect.setWidth(static_cast<int>(std::ceil(layout.Width)));
    rect.setHeight(height);
    return height;
  }
  const QRect* clip = (flags & dtNoClip) ? nullptr : &rect;
  for (const TTextPiece& piece : layout.Pieces)
    TextOutClipped(canvas, piece.X, piece.Y, piece.Text, clip);
  return height;
}

int DrawText(TCanvas& canvas, const QString& text, int count, QRect& rect, TDrawTextFlags flags)
{
  return DrawText(canvas, canvas.Metrics(), text, count, rect, flags);
}

TTextLayout LayoutTextWithSideTexts(const TTextMetrics& metrics, const QString& text, int count,
                                    TDrawTextFlags flags, const QRect& rect,
                                    const QString& rightText, const QString& leftText)
{
  if (rightText.isEmpty() && leftText.isEmpty())
    return LayoutDrawText(metrics, text, count, rect, flags);
  const qreal spacer = metrics.TextWidth(kSideTextSpacer);
  const qreal a = leftText.isEmpty() ? 0 : metrics.TextWidth(leftText) + spacer;
  const qreal b = rightText.isEmpty() ? 0 : metrics.TextWidth(rightText) + spacer;
  qreal reserve = a + b;
  if (flags & dtCenter)
    reserve = (a > 0 && b > 0) ? 2 * std::max(a, b) : std::max(a, b);
  QStringList lines = SplitTextLines(count < 0 ? text : text.left(count));
  WrapTextLines(metrics, lines, rect.width(), reserve);
  const qreal lineHeight = metrics.Height();
  const qreal left = rect.left();
  const qreal right = rect.left() + rect.width();
  TTextLayout layout;
  layout.Height = std::max<qsizetype>(lines.size(), 1) * lineHeight;
  if (!leftText.isEmpty())
    layout.Pieces.append({left, qreal(rect.top()), leftText});
  if (!rightText.isEmpty())
    layout.Pieces.append({right - metrics.TextWidth(rightText), qreal(rect.top()), rightText});
  qreal y = rect.top();
  bool first = true;
  for (const QString& line : std::as_const(lines)) {
    const qreal w = metrics.TextWidth(line);
    layout.Width = std::max(layout.Width, w);
    qreal x = AlignedX(rect, w, flags);
    if (first) {
      // The first line keeps clear of the side texts.
      if (flags & dtCenter) {
        if (a > 0 && b == 0)
          x = std::max(x, left + a);
        else if (b > 0 && a == 0 && x < left + b)
          x = right - b - w;
      } else if (flags & dtRight) {
        x = right - b - w;
      } else {
        x = left + a;
      }
      first = false;
    }
    layout.Pieces.append({x, y, line});
    y += lineHeight;
  }
  return layout;
}

void DrawTextWithSideTexts(TCanvas& canvas, const TTextMetrics& metrics, const QString& text,
                           int count, TDrawTextFlags flags, QRect& rect,
                           const QString& rightText, const QString& leftText)
{
  if (rightText.isEmpty() && leftText.isEmpty()) {
    DrawText(canvas, metrics, text, count, rect, flags);
    return;
  }
  const TTextLayout layout =
      LayoutTextWithSideTexts(metrics, text, count, flags, rect, rightText, leftText);
  if (flags & dtCalcRect) {
    rect.setBottom(rect.top() + static_cast<int>(std::ceil(layout.Height)) - 1);
    return;
  }
  for (const TTextPiece& piece : layout.Pieces)
    TextOutClipped(canvas, piece.X, piece.Y, piece.Text, &rect);
}

void DrawTextWithSideTexts(TCanvas& canvas, const QString& text, int count,
                           TDrawTextFlags flags, QRect& rect, const QString& rightText,
                           const QString& leftText)
{
  DrawTextWithSideTexts(canvas, canvas.Metrics(), text, count, flags, rect, rightText,
                        leftText);
}

void SetFontAngle(TCanvas& canvas, float degrees)
{
  canvas.SetFontOrientation(static_cast<int>(std::nearbyint(degrees * 10.0)));
}

void TextOutRotated(TCanvas& canvas, qreal x, qreal y, const QString& text, float degrees)
{
  SetFontAngle(canvas, degrees);
  canvas.TextOut(x, y, text);
  SetFontAngle(canvas, 0);
}

void DrawOutlinedText(TCanvas& canvas, qreal x, qreal y, const QString& text, qreal offset,
                      TColor textColor, TColor outlineColor)
{
  if (!canvas.HandleAllocated())
    return;
  QPainter* painter = canvas.Painter();
  painter->setBackgroundMode(Qt::TransparentMode);
  QPen pen = painter->pen();
  pen.setColor(color::ToQColor(outlineColor));
  painter->setPen(pen);
  canvas.TextOut(x + offset, y, text);
  canvas.TextOut(x - offset, y, text);
  canvas.TextOut(x, y - offset, text);
  canvas.TextOut(x, y + offset, text);
  pen.setColor(color::ToQColor(textColor));
  painter->setPen(pen);
  canvas.TextOut(x, y, text);
  pen.setColor(Qt::black);
  painter->setPen(pen);
}

void DrawOutlinedTextLines(TCanvas& canvas, bool rightAligned, bool upwards,
                           const QStringList& lines, qreal offset, TColor textColor,
                           TColor outlineColor, qreal y, qreal x, int rotation)
{
  if (!canvas.HandleAllocated())
    return;
  const qreal h = canvas.TextHeight();
  const qreal zeroWidth = canvas.TextWidth(QStringLiteral("0"));
  const auto draw = [&](qreal px, qreal py, const QString& line, qreal off) {
    DrawOutlinedText(canvas, px, py, line, off, textColor, outlineColor);
  };
  const qsizetype n = lines.size();
  if (rightAligned && !upwards) {
    // Each line ends at x, going down from y.
    for (qsizetype i = 0; i < n; ++i)
      draw(x - canvas.TextWidth(lines[i]), y + i * h, lines[i], zeroWidth);
    return;
  }
  if (rightAligned) {
    // The block ends at x with its last line's bottom at y; turned by 90
    // or -90 degrees as a whole about x, y.
    if (rotation == 1) {
      SetFontAngle(canvas, 90);
      qreal cx = x;
      for (qsizetype i = n - 1; i >= 0; --i) {
        draw(cx - h, y + canvas.TextWidth(lines[i]), lines[i], offset);
        cx -= h;
      }
    } else if (rotation == 2) {
      SetFontAngle(canvas, -90);
      qreal cx = x;
      for (qsizetype i = n - 1; i >= 0; --i) {
        draw(cx + h, y - canvas.TextWidth(lines[i]), lines[i], offset);
        cx += h;
      }
    } else {
      qreal cy = y;
      for (qsizetype i = n - 1; i >= 0; --i) {
        cy -= h;
        draw(x - canvas.TextWidth(lines[i]), cy, lines[i], offset);
      }
    }
    return;
  }
  if (upwards) {
    qreal cy = y;
    for (qsizetype i = n - 1; i >= 0; --i) {
      cy -= h;
      draw(x, cy, lines[i], zeroWidth);
    }
    return;
  }
  for (qsizetype i = 0; i < n; ++i)
    draw(x, y + i * h, lines[i], zeroWidth);
}

QString MinimizePathToWidth(const TTextMetrics* metrics, const QString& path, qreal maxWidth)
{
  if (!metrics || !path.contains(u'/'))
    return path;
  QString shortest = path;
  for (int maxLen = static_cast<int>(path.size()); maxLen >= 0; --maxLen) {
    shortest = ShortenPathName(path, maxLen);
    if (metrics->TextWidth(shortest) <= maxWidth)
      return shortest;
  }
  return shortest;
}

QString MinimizePathToWidth(TCanvas& canvas, const QString& path, qreal maxWidth)
{
  if (!canvas.HandleAllocated())
    return path;
  const TFontTextMetrics metrics = canvas.Metrics();
  return MinimizePathToWidth(&metrics, path, maxWidth);
}

QString FormatDurationMs(std::int64_t milliseconds)
{
  // The magnitude in unsigned arithmetic, so the most negative value has one too.
  const std::uint64_t magnitude = milliseconds < 0
                                      ? std::uint64_t(0) - static_cast<std::uint64_t>(milliseconds)
                                      : static_cast<std::uint64_t>(milliseconds);
  const std::uint64_t seconds = magnitude / 1000;
  const std::uint64_t ss = seconds % 60;
  const std::uint64_t minutes = seconds / 60;
  if (magnitude < 3600000)
    return QStringLiteral("%1:%2").arg(minutes).arg(ss, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2:%3")
      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(minutes % 60, 2, 10, QLatin1Char('0'))
      .arg(ss, 2, 10, QLatin1Char('0'));
}

// ---- fonts

bool FontInstalled(const QString& name)
{
  return QFontDatabase::families().contains(name, Qt::CaseInsensitive);
}

bool FontAvailable(TCanvas& canvas, const QString& name)
{
  QFont font = canvas.Font();
  font.setFamily(name);
  canvas.SetFont(font);
  return QFontInfo(font).family().compare(name, Qt::CaseInsensitive) == 0;
}

QString GetPropFontName(bool /*preferTahoma*/)
{
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString GetMonoFontName(bool /*courierNew*/)
{
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString GetDialogFontName()
{
  return GetPropFontName();
}

QString PreferredFontName()
{
  return GetPropFontName();
}

// ---- bitmaps from resources

QString BitmapResourcePath(const QString& resName)
{
  return QStringLiteral(":/bitmaps/%1.png").arg(resName);
}

bool BitmapResourceExists(const QString& resName)
{
  InitDrawResources();
  return QFile::exists(BitmapResourcePath(resName));
}

void LoadGlyphAndMask(const QString& resName, TBitmap& glyph, TBitmap& mask)
{
  QImage glyphImage;
  QImage maskImage;
  SplitGlyph(LoadResourceImage(resName), glyphImage, maskImage);
  glyph.SetImage(std::move(glyphImage));
  mask.SetImage(std::move(maskImage));
}

void LoadBitmapResource(const QString& resName, TBitmap& bitmap, bool leftHalfOnly)
{
  QImage image = LoadResourceImage(resName);
  if (leftHalfOnly && !image.hasAlphaChannel()) {
    if (image.width() < 2)
      throw EDrawError("A glyph resource needs a glyph and a mask half");
    image = image.copy(0, 0, image.width() / 2, image.height());
  }
  bitmap.SetImage(std::move(image));
}

void GreyBitmap(TBitmap& bitmap, bool light)
{
  QImage& image = bitmap.Image();
  if (image.isNull())
    return;
  const auto grey = [light](QRgb c) {
    int g = color::Red(ColorToGrey(color::FromQRgb(c)));
    if (light && g < 127)
      g = 127;
    return qRgba(g, g, g, qAlpha(c));
  };
  if (image.colorCount() > 0) {
    // Indexed pictures: greying the palette greys every pixel.
    QList<QRgb> table = image.colorTable();
    for (QRgb& c : table)
      c = grey(c);
    image.setColorTable(table);
    return;
  }
  const QImage::Format format = image.format();
  QImage work = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
  for (int y = 0; y < work.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(work.scanLine(y));
    for (int x = 0; x < work.width(); ++x)
      line[x] = grey(line[x]);
  }
  image = work.format() == format ? std::move(work) : work.convertToFormat(format);
}

int TImageList::Add(QImage image)
{
  if (image.isNull())
    return -1;
  FImages.append(std::move(image));
  return Count() - 1;
}

int ImageListAddResGlyph(TImageList& list, const QString& resName)
{
  try {
    TBitmap glyph;
    TBitmap mask;
    LoadGlyphAndMask(resName, glyph, mask);
    QImage image = glyph.Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (!MaskIsOpaque(mask.Image(), x, y))
          image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return list.Add(std::move(image));
  } catch (const std::exception&) {
    return -1;
  }
}

int ImageListAddResMasked(TImageList& list, const QString& resName, bool leftHalfOnly)
{
  try {
    TBitmap bitmap;
    LoadBitmapResource(resName, bitmap, leftHalfOnly);
    QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    const QRgb clear = image.pixel(0, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] | 0xFF000000u) == clear)
          line[x] = qRgba(0, 0, 0, 0);
    }
    return list.Add(std::move(image));
  } catch (const std::exception&) {
    return -1;
  }
}

void LoadButtonGlyph(const QString& resName, TBitmap& bitmap, bool withDisabled)
{
  TBitmap glyph;
  TBitmap mask;
  LoadGlyphAndMask(resName, glyph, mask);
  const int w = glyph.Width();
  QImage face(withDisabled ? 2 * w : w, glyph.Height(), QImage::Format_RGB32);
  face.fill(QGuiApplication::palette().color(QPalette::Button));
  PutMasked(face, 0, glyph.Image(), mask.Image());
  if (withDisabled) {
    GreyBitmap(glyph, true);
    PutMasked(face, w, glyph.Image(), mask.Image());
  }
  bitmap = TBitmap(face.convertToFormat(TBitmap::ImageFormatFor(TPixelFormat::pfDevice)),
                   TPixelFormat::pfDevice);
}

// ---- bitmaps and devices

QSize StretchViaBitmapSize(int srcWidth, int srcHeight, int destWidth, int destHeight)
{
  // The smooth first step goes down to the smaller size, but never below a
  // quarter of the larger, so the plain second step never stretches by more
  // than four: that keeps large reductions acceptable on printers.
  const auto between = [](int src, int dst) {
    return std::max(std::min(src, dst), std::max(src, dst) / 4);
  };
  return QSize(between(srcWidth, destWidth), between(srcHeight, destHeight));
}

std::int64_t CalcBitmapByteSize(int width, int height, TPixelFormat format)
{
  int bits = 32;
  switch (format) {
  case TPixelFormat::pf1bit:
    bits = 1;
    break;
  case TPixelFormat::pf4bit:
    bits = 4;
    break;
  case TPixelFormat::pf8bit:
    bits = 8;
    break;
  case TPixelFormat::pf15bit:
    bits = 15;
    break;
  case TPixelFormat::pf16bit:
    bits = 16;
    break;
  case TPixelFormat::pf24bit:
    bits = 24;
    break;
  case TPixelFormat::pf32bit:
  case TPixelFormat::pfDevice:
  case TPixelFormat::pfCustom:
    break;
  }
  // The widest ints overflow 64 bits once multiplied by the bits.
  const __int128 bytes = static_cast<__int128>(width) * height * bits / 8;
  constexpr auto top = std::numeric_limits<std::int64_t>::max();
  constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::clamp<__int128>(bytes, bottom, top));
}

QPainter::CompositionMode CompositionModeOf(TRasterOp rop)
{
  switch (rop) {
  case TRasterOp::SRCAND:
    return QPainter::RasterOp_SourceAndDestination;
  case TRasterOp::SRCPAINT:
    return QPainter::RasterOp_SourceOrDestination;
  case TRasterOp::SRCINVERT:
    return QPainter::RasterOp_SourceXorDestination;
  case TRasterOp::SRCCOPY:
    break;
  }
  return QPainter::CompositionMode_Source;
}

namespace {

// The painter can take the raster operation.
bool CanUseRop(QPainter& painter, TRasterOp rop)
{
  if (rop == TRasterOp::SRCCOPY)
    return true;
  // Vector engines (PDF) claim the modes but drop them: only the raster
  // engine really combines pixels.
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Raster;
}

void DrawWithRop(QPainter& painter, const QRectF& target, const QImage& image, TRasterOp rop)
{
  painter.save();
  painter.setCompositionMode(CompositionModeOf(rop));
  painter.drawImage(target, image);
  painter.restore();
}

}  // namespace

bool PrintBitmapStretched(QPainter& painter, const TBitmap& bitmap, const QRect& rect,
                          TRasterOp rop)
{
  if (bitmap.Empty())
    throw EDrawError("Printing failed (the bitmap has no pixels)");
  if (!painter.isActive() || !CanUseRop(painter, rop))
    throw EDrawError("Printing failed (StretchDIBits error)");
  DrawWithRop(painter, QRectF(rect), bitmap.Image(), rop);
  return true;
}

bool StretchBltViaBitmap(QPainter& dest, int xDest, int yDest, int destWidth, int destHeight,
                         const QImage& source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                         TRasterOp rop)
{
  if (!dest.isActive() || source.isNull() || destWidth <= 0 || destHeight <= 0 ||
      srcWidth <= 0 || srcHeight <= 0 || !CanUseRop(dest, rop))
    return false;
  const QRect part(xSrc, ySrc, srcWidth, srcHeight);
  if (!source.rect().contains(part))
    return false;
  const QSize size = StretchViaBitmapSize(srcWidth, srcHeight, destWidth, destHeight);
  const int w = size.width();
  const int h = size.height();
  if (!IsImageSizeAllowed(w, h))
    return false;
  const QImage intermediate = source.copy(part).convertToFormat(QImage::Format_RGB32).scaled(
      w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (intermediate.isNull())
    return false;
  DrawWithRop(dest, QRectF(xDest, yDest, destWidth, destHeight), intermediate, rop);
  return true;
}

namespace {

void CaptureFromScreen(QScreen* screen, const QRect& area, TBitmap& bitmap)
{
  if (!screen)
    throw EDrawError("There is no screen to capture");
  if (!IsImageSizeAllowed(area.width(), area.height()))
    throw EImageSizeError("The area to capture is empty or too large");
  const QRect screenArea = screen->geometry();
  QImage image(area.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  // Only the part on the screen is read, and put where it belongs: a grab
  // that starts off the screen is moved to its edge by the platform.
  const QRect onScreen = area.intersected(screenArea);
  if (!onScreen.isEmpty()) {
    const QPixmap grab = screen->grabWindow(0, onScreen.x() - screenArea.x(),
                                            onScreen.y() - screenArea.y(), onScreen.width(),
                                            onScreen.height());
    if (!grab.isNull()) {
      QPainter painter(&image);
      painter.drawPixmap(onScreen.topLeft() - area.topLeft(), grab);
    }
  }
  const TPixelFormat format = bitmap.PixelFormat();
  bitmap.SetImage(std::move(image));
  if (format != bitmap.PixelFormat())
    bitmap.SetPixelFormat(format);
}

}  // namespace

void CaptureScreenToBitmap(const QWidget* window, TBitmap& bitmap)
{
  QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    throw EDrawError("There is no screen to capture");
  QRect area = screen->geometry();
  if (window)
    area = window->isWindow() ? window->frameGeometry()
                              : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
  CaptureFromScreen(screen, area, bitmap);
}

void CaptureScreenRectToBitmap(const QRect& area, TBitmap& bitmap)
{
  QScreen* screen = QGuiApplication::screenAt(area.center());
  CaptureFromScreen(screen ? screen : QGuiApplication::primaryScreen(), area, bitmap);
}

void SetRectXYWH(QRect& rect, int x, int y, int width, int height)
{
  rect.setRect(x, y, width, height);
}

// ---- controls

void BeginRedrawLock(QWidget* control, bool updateFirst)
{
  if (!control)
    return;
  if (updateFirst)
    control->repaint();
  control->setUpdatesEnabled(false);
}

void EndRedrawLock(QWidget* control)
{
  if (!control)
    return;
  control->setUpdatesEnabled(true);
  control->repaint();
}

void SetScrollBarParams(QScrollBar* scrollBar, int position, int min, int pageSize, int max)
{
  if (!scrollBar)
    return;
  // In 64 bits: Max - Min + 1 overflows for the widest ranges.
  const std::int64_t span = std::max<std::int64_t>(0, std::int64_t(max) - min + 1);
  const std::int64_t page = std::clamp<std::int64_t>(pageSize, 0, span);
  // Qt's maximum is the last position, not the last unit shown.
  const std::int64_t last =
      std::max<std::int64_t>(min, page < 2 ? std::int64_t(max) : std::int64_t(max) - page + 1);
  const std::int64_t value = std::clamp<std::int64_t>(position, min, last);
  scrollBar->setRange(min, static_cast<int>(last));
  scrollBar->setPageStep(static_cast<int>(page));
  scrollBar->setValue(static_cast<int>(value));
}

void InitializeDrawHelpers(bool asProgram)
{
  InitDrawResources();
  if (!asProgram)
    return;
  QFont font = QGuiApplication::font();
  font.setFamily(GetDialogFontName().left(31));
  QGuiApplication::setFont(font);
  QGuiApplication::setWindowIcon(QIcon(BitmapResourcePath(QStringLiteral("MAINICON"))));
}
