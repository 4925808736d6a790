#pragma once
// Drawing helpers shared by every picture the program draws itself: colour
// depth, wrapped and outlined text, glyphs from resources, stretched
// printing, screen capture, font names, duration texts and the redraw lock.
//
// A device context is a QPainter on a QPaintDevice. Functions that draw or
// measure text take a TCanvas: Qt fonts carry no orientation, so the canvas
// keeps the font angle beside the painter's font.
#include "core/bitmap.h"
#include "core/controls/color.h"
#include "core/text/text_metrics.h"

#include <QFlags>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QPaintDevice;
class QScrollBar;
class QWidget;

// Raised when a bitmap cannot be put on a device, or a resource is missing.
class EDrawError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A painter with the font state the platform's canvas has: its own font
// (selected into every painter it takes) and the font's orientation.
class TCanvas {
public:
  TCanvas() = default;
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Starts a painter of its own on the device; false when Qt cannot paint there.
  bool Begin(QPaintDevice* device);
  // Takes a painter that someone else holds.
  void Attach(QPainter* painter);
  // Ends its own painter, or lets go of an attached one.
  void Release();

  bool HandleAllocated() const { return FPainter && FPainter->isActive(); }
  QPainter* Painter() const { return FPainter; }
  QPaintDevice* Device() const { return HandleAllocated() ? FPainter->device() : nullptr; }

  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& font);
  // Tenths of a degree, counter-clockwise.
  int FontOrientation() const { return FOrientation; }
  void SetFontOrientation(int tenths) { FOrientation = tenths; }

  // The current font measured on the device (or the screen without one).
  TFontTextMetrics Metrics() const;
  qreal TextWidth(const QString& text) const { return Metrics().TextWidth(text); }
  qreal TextHeight() const { return Metrics().Height(); }

  // Draws the text with the top-left corner of its cell at x, y, turned by
  // the font orientation about that point; the background stays.
  void TextOut(qreal x, qreal y, const QString& text);

private:
  std::unique_ptr<QPainter> FOwnPainter;
  QPainter* FPainter = nullptr;
  QFont FFont;
  int FOrientation = 0;
};

// ---- colour depth

// Colours a device shows: 2 to the power of its depth; 2 when unknown.
std::int64_t GetDCColorCount(const QPaintDevice* device);
// Bits per pixel of a bitmap as its pixel format holds them; 0 for none.
int GetBitmapBitsPerPixel(const TBitmap* bitmap);
// The screen shows more than 256 colours.
bool ScreenHasManyColors();

// ---- text

enum TDrawTextFlag : unsigned {
  dtLeft = 0x0,
  dtCenter = 0x1,
  dtRight = 0x2,
  dtTop = 0x0,
  dtVCenter = 0x4,
  dtBottom = 0x8,
  dtWordBreak = 0x10,
  dtSingleLine = 0x20,
  dtNoClip = 0x100,
  dtCalcRect = 0x400,
};
Q_DECLARE_FLAGS(TDrawTextFlags, TDrawTextFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDrawTextFlags)

// The alignment part of the flags as Qt's.
Qt::Alignment DrawTextAlignment(TDrawTextFlags flags);

// The width that separates side texts from the main text.
inline constexpr QLatin1String kSideTextSpacer("W");

// Breaks every line that is wider than the width (the first line has
// firstLineReserve less) at its last fitting white space, else inside the
// word; a line with no fitting non-empty part stays as it is.
void WrapTextLines(const TTextMetrics& metrics, QStringList& lines, qreal width,
                   qreal firstLineReserve);

// One line of laid-out text: its cell's top-left corner and its text.
struct TTextPiece {
  qreal X = 0;
  qreal Y = 0;
  QString Text;
  bool operator==(const TTextPiece&) const = default;
};

// Where DrawText and DrawTextWithSideTexts put their lines. Width is that of
// the widest line, Height that of all lines.
struct TTextLayout {
  QList<TTextPiece> Pieces;
  qreal Width = 0;
  qreal Height = 0;
};
TTextLayout LayoutDrawText(const TTextMetrics& metrics, const QString& text, int count,
                           const QRect& rect, TDrawTextFlags flags);
// The side texts come first (left, then right, those given), then the lines.
TTextLayout LayoutTextWithSideTexts(const TTextMetrics& metrics, const QString& text, int count,
                                    TDrawTextFlags flags, const QRect& rect,
                                    const QString& rightText, const QString& leftText);

// Text in a rectangle: aligned lines, broken at words with dtWordBreak. With
// dtCalcRect it only measures: Rect's right and bottom bound the text.
// Count < 0 takes the whole text. Answers the height of the text.
int DrawText(TCanvas& canvas, const TTextMetrics& metrics, const QString& text, int count,
             QRect& rect, TDrawTextFlags flags);
int DrawText(TCanvas& canvas, const QString& text, int count, QRect& rect,
             TDrawTextFlags flags);

// Wrapped text with a left and a right text on its first line, which the
// first line keeps clear of. With dtCalcRect only Rect's bottom is set.
void DrawTextWithSideTexts(TCanvas& canvas, const TTextMetrics& metrics, const QString& text,
                           int count, TDrawTextFlags flags, QRect& rect,
                           const QString& rightText, const QString& leftText);
void DrawTextWithSideTexts(TCanvas& canvas, const QString& text, int count,
                           TDrawTextFlags flags, QRect& rect, const QString& rightText,
                           const QString& leftText);

// The canvas font's orientation in tenths of a degree, to the nearest.
void SetFontAngle(TCanvas& canvas, float degrees);
void TextOutRotated(TCanvas& canvas, qreal x, qreal y, const QString& text, float degrees);

// Text with a border: drawn four times in the outline colour, offset left,
// right, up and down, then once in the text colour. The pen is black after.
void DrawOutlinedText(TCanvas& canvas, qreal x, qreal y, const QString& text, qreal offset,
                      TColor textColor, TColor outlineColor);

// A block of outlined lines anchored at x, y (see the .cpp for the corners).
// Rotation 1 and 2 leave the font turned by 90 and -90 degrees.
void DrawOutlinedTextLines(TCanvas& canvas, bool rightAligned, bool upwards,
                           const QStringList& lines, qreal offset, TColor textColor,
                           TColor outlineColor, qreal y, qreal x, int rotation);

// The path with folders replaced by ".." until it is at most maxWidth wide;
// unchanged without metrics or without a folder.
QString MinimizePathToWidth(const TTextMetrics* metrics, const QString& path, qreal maxWidth);
QString MinimizePathToWidth(TCanvas& canvas, const QString& path, qreal maxWidth);

// A duration as "n:ss" below one hour and "hh:nn:ss" from one hour on (the
// hours run past 24, at least two digits); negative values show their
// magnitude. Whole seconds, truncated.
QString FormatDurationMs(std::int64_t milliseconds);

// ---- fonts

// The family is one the font database lists.
bool FontInstalled(const QString& name);
// Asks the canvas font for the family and tells whether it got it.
bool FontAvailable(TCanvas& canvas, const QString& name);
// The platform's proportional family (the argument chooses nothing here).
QString GetPropFontName(bool preferTahoma = true);
// The platform's fixed-pitch family (the argument chooses nothing here).
QString GetMonoFontName(bool courierNew = true);
QString GetDialogFontName();
// The font name drawn controls use for their texts.
QString PreferredFontName();

// ---- bitmaps from resources
// A resource name is a PNG under ":/bitmaps/": glyph in the left half and
// mask (black opaque, white clear) in the right half, or, when the PNG has an
// alpha channel, the whole picture is the glyph and its alpha the mask.

QString BitmapResourcePath(const QString& resName);
// Whether the program holds a bitmap resource of that name; nothing is decoded.
bool BitmapResourceExists(const QString& resName);
void LoadGlyphAndMask(const QString& resName, TBitmap& glyph, TBitmap& mask);
void LoadBitmapResource(const QString& resName, TBitmap& bitmap, bool leftHalfOnly);
// Every pixel its grey value; with light, greys below 127 become 127.
void GreyBitmap(TBitmap& bitmap, bool light);

// The pictures of a list of icons, each with its transparency.
class TImageList {
public:
  int Add(QImage image);
  int Count() const { return static_cast<int>(FImages.size()); }
  const QImage& Image(int index) const { return FImages.at(index); }

private:
  QList<QImage> FImages;
};

// The new index, -1 on any failure.
int ImageListAddResGlyph(TImageList& list, const QString& resName);
// Masked by the colour of the bottom-left pixel; -1 on any failure.
int ImageListAddResMasked(TImageList& list, const QString& resName, bool leftHalfOnly);
// A button face with the glyph on it; with withDisabled a greyed copy beside.
void LoadButtonGlyph(const QString& resName, TBitmap& bitmap, bool withDisabled);

// ---- bitmaps and devices

std::int64_t CalcBitmapByteSize(int width, int height, TPixelFormat format);
// Size of the intermediate image of StretchBltViaBitmap.
QSize StretchViaBitmapSize(int srcWidth, int srcHeight, int destWidth, int destHeight);

enum class TRasterOp { SRCCOPY, SRCAND, SRCPAINT, SRCINVERT };
QPainter::CompositionMode CompositionModeOf(TRasterOp rop);

// Draws the bitmap stretched into the rectangle; raises EDrawError when the
// device cannot take it. True otherwise.
bool PrintBitmapStretched(QPainter& painter, const TBitmap& bitmap, const QRect& rect,
                          TRasterOp rop = TRasterOp::SRCCOPY);
// Stretches a part of the source in two steps through an intermediate image
// (keeps large reductions smooth). True when both steps were done.
bool StretchBltViaBitmap(QPainter& dest, int xDest, int yDest, int destWidth, int destHeight,
                         const QImage& source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                         TRasterOp rop = TRasterOp::SRCCOPY);
// The window's area of the screen (the whole screen without a window).
void CaptureScreenToBitmap(const QWidget* window, TBitmap& bitmap);
// A rectangle of the desktop in screen coordinates (another program's window,
// say), read from the screen that holds its centre; parts off that screen are
// black.
void CaptureScreenRectToBitmap(const QRect& area, TBitmap& bitmap);
// Left = x, Top = y, width and height as given (Qt's right is left + width - 1).
void SetRectXYWH(QRect& rect, int x, int y, int width, int height);

// ---- controls

// Stops the control's redrawing; with updateFirst it paints first.
void BeginRedrawLock(QWidget* control, bool updateFirst);
// Redraws the control and its children at once.
void EndRedrawLock(QWidget* control);
// Position, range and page size in one step, each brought into range.
void SetScrollBarParams(QScrollBar* scrollBar, int position, int min, int pageSize, int max);

// Start-up step: the default font and, as the program, the application icon.
void InitializeDrawHelpers(bool asProgram);
