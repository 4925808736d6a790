/*
 * Works out where and how large a print lies on the page, and how that looks in a preview. Sizes
 * and positions are kept in millimetres in Info; typed text is converted on the way in, and
 * printer pixels are derived from Page only when a rectangle or preview is wanted. The edit
 * methods change Info at once and report which other fields they recalculated. The setters for
 * centring, fitting and ratio only change settings, so ApplySizeRules has to run before the
 * derived sizes and positions agree with them.
 */
#include "printing/page_setup.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Lengths under puInch are shown in mils, thousandths of an inch: 25.4 mm is 1000 mil.
constexpr double kMMPerMil = 0.0254;
// Fitting leaves 20 mm on every side.
constexpr float kFitMarginMM = 40;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Nearest(double value)
{
  return static_cast<int>(std::nearbyint(value));
}

// Formatting and parsing share this locale, so 1000 mil appears without a group separator and can
// be read back as typed.
QLocale FieldLocale()
{
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

}  // namespace

// Five significant digits are kept: 210 mm shows as 8267.7 mil, 297 mm as 11693 mil. Reading a
// shown value back can therefore differ slightly from the stored one.
QString FormatLength(float mm, TPrinterUnits units)
{
  const double value = units == puInch ? mm / kMMPerMil : mm;
  return FieldLocale().toString(value, 'g', 5);
}

// Blank text means 0 and is accepted. Text that is no number gives no value, and neither do
// infinity and NaN, which would spread through all later sizes.
std::optional<float> ParseLength(const QString& text, TPrinterUnits units)
{
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty())
    return 0.0f;
  bool ok = false;
  const double value = FieldLocale().toDouble(trimmed, &ok);
  if (!ok || !std::isfinite(value))
    return std::nullopt;
  return static_cast<float>(units == puInch ? value * kMMPerMil : value);
}

QString UnitName(TPrinterUnits units)
{
  return units == puInch ? QStringLiteral("mil") : QStringLiteral("mm");
}

double PrintRatioFactor(TPrintRatios ratio)
{
  switch (ratio) {
  case pr025: return 0.25;
  case pr05: return 0.5;
  case pr1: return 1;
  case pr2: return 2;
  case pr3: return 3;
  case pr4: return 4;
  case pr5: return 5;
  case pr6: return 6;
  case pr7: return 7;
  case pr8: return 8;
  case prManual: break;
  }
  return 0;
}

// SetRatio casts an index straight to TPrintRatios, so a list that feeds it has to keep these
// texts in the enumeration's order.
QStringList PrintRatioItems()
{
  return {QStringLiteral("Manual"), QStringLiteral("1 : 1/4"), QStringLiteral("1 : 1/2"),
          QStringLiteral("1 : 1"),  QStringLiteral("1 : 2"),   QStringLiteral("1 : 3"),
          QStringLiteral("1 : 4"),  QStringLiteral("1 : 5"),   QStringLiteral("1 : 6"),
          QStringLiteral("1 : 7"),  QStringLiteral("1 : 8")};
}

// Without a positive resolution the size in millimetres keeps its default, which avoids a division
// by zero. 4960 pixels at 600 per inch give about 210 mm.
TPageGeometry PageGeometryOf(const TPrinterGeometry& printer)
{
  TPageGeometry g;
  g.HorzSizePix = printer.PhysicalWidth;
  g.VertSizePix = printer.PhysicalHeight;
  g.HorzResPerIn = printer.ResolutionX;
  g.VertResPerIn = printer.ResolutionY;
  if (g.HorzResPerIn > 0)
    g.HorzSizeMM = static_cast<float>(double(g.HorzSizePix) / g.HorzResPerIn * 25.4);
  if (g.VertResPerIn > 0)
    g.VertSizeMM = static_cast<float>(double(g.VertSizePix) / g.VertResPerIn * 25.4);
  g.GutterLeft = printer.OffsetX;
  g.GutterTop = printer.OffsetY;
  // The right and bottom gutters are coordinates from the sheet's corner, not margin widths: an
  // offset of 100 and a printable width of 4760 give 4860.
  g.GutterRight = printer.PrintableWidth + g.GutterLeft;
  g.GutterBottom = printer.PrintableHeight + g.GutterTop;
  g.XPixelPerMM = static_cast<float>(g.HorzResPerIn / 25.4);
  g.YPixelPerMM = static_cast<float>(g.VertResPerIn / 25.4);
  return g;
}

// Right and bottom are exclusive edges. Left 10 and right 30 give a width of 20, for which
// QRect::right() answers 29.
QRect RectLTRB(int left, int top, int right, int bottom)
{
  return QRect(left, top, right - left, bottom - top);
}

// LayoutPreview multiplies its scale by this and then divides by the scale, so a smaller factor
// enlarges the page: 0.5 doubles it.
double UserScaleFactor(int userScale)
{
  switch (userScale) {
  case 2: return 0.75;
  case 3: return 0.5;
  default: return 1.0;
  }
}

// An image larger than its box starts at 0 instead of a negative offset.
QPoint ImageOffset(const QSize& box, const QSize& image)
{
  return QPoint(std::max(0, (box.width() - image.width()) / 2),
                std::max(0, (box.height() - image.height()) / 2));
}

TPrintDialogSetup PrintDialogSetupFor(const TPrintPageRecord& pages, int fromPage, int toPage)
{
  TPrintDialogSetup setup;
  // With a single page there is no range to choose, so the requested pages pass through unclamped.
  if (pages.MaxPage - pages.MinPage <= 0) {
    setup.PageRange = false;
    setup.MinPage = 0;
    setup.MaxPage = 0;
    setup.FromPage = fromPage;
    setup.ToPage = toPage;
    return setup;
  }
  setup.PageRange = true;
  setup.MinPage = pages.MinPage;
  setup.MaxPage = pages.MaxPage;
  setup.FromPage = std::max(fromPage, pages.MinPage);
  setup.ToPage = std::min(toPage, pages.MaxPage);
  // A request wholly outside the job crosses over when clamped: 12 to 15 of pages 1 to 10 becomes
  // 12 to 10, and the whole job is offered instead.
  if (setup.ToPage < setup.FromPage) {
    setup.FromPage = pages.MinPage;
    setup.ToPage = pages.MaxPage;
  }
  return setup;
}

std::pair<int, int> JobPageRange(bool withDialog, const TPrintDialogSetup& chosen,
                                 const TPrintPageRecord& pages)
{
  if (withDialog) {
    if (chosen.Range == TPrintRange::CurrentPage)
      return {pages.CurrentPage, pages.CurrentPage};
    if (chosen.Range == TPrintRange::PageNums)
      return {chosen.FromPage, chosen.ToPage};
  }
  return {pages.MinPage, pages.MaxPage};
}

// Makes the pixels square by stretching the axis with the higher value of the other resolution. A
// bitmap of 1000 x 500 at 200 x 100 per inch becomes 1000 x 1000, which matches its 5 by 5 inches.
// Without positive resolutions the size stays.
QSize FixedBitmapSize(int bmpWidth, int bmpHeight, int xRes, int yRes)
{
  const int m = std::min(xRes, yRes);
  if (m <= 0)
    return QSize(bmpWidth, bmpHeight);
  // Resolutions come from image files: the products need 64 bits.
  const auto narrow = [](std::int64_t value) {
    return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
  };
  return QSize(narrow(std::int64_t(bmpWidth) * yRes / m),
               narrow(std::int64_t(bmpHeight) * xRes / m));
}

// ---- TPageSetup

void TPageSetup::SetDefaults(const TPrintInfoRecord& info)
{
  Info = info;
  if (Info.WidthMM <= 0)
    Info.WidthMM = Info.HeightMM;
}

void TPageSetup::SetFixBitmapSize(int bmpWidthPix, int bmpHeightPix)
{
  if (bmpWidthPix <= 0 || bmpHeightPix <= 0) {
    BmpWidth = 0;
    BmpHeight = 0;
    BmpAspectRatio = 0;
    return;
  }
  BmpWidth = bmpWidthPix;
  BmpHeight = bmpHeightPix;
  BmpAspectRatio = static_cast<float>(double(bmpHeightPix) / bmpWidthPix);
  // Turns the print area to the bitmap's shape: for 800 x 600 pixels, an area of 100 x 150 mm
  // becomes 150 x 100. A square bitmap counts as upright. The exact height is left to
  // ApplySizeRules.
  const bool bitmapUpright = bmpHeightPix >= bmpWidthPix;
  if (bitmapUpright ? Info.WidthMM > Info.HeightMM : Info.HeightMM > Info.WidthMM)
    std::swap(Info.WidthMM, Info.HeightMM);
}

// Fitting takes precedence over a fixed scale, and that over the bitmap's ratio. Centring comes
// last because it needs the final size.
void TPageSetup::ApplySizeRules()
{
  if (BmpScale < prManual || BmpScale > pr8)
    BmpScale = prManual;
  if (Info.FitOnPage) {
    Info.WidthMM = PageWidthMM() - kFitMarginMM;
    if (HasBitmapRatio()) {
      Info.HeightMM = BmpAspectRatio * Info.WidthMM;
      // On a 210 x 297 mm page the width starts at 170. A ratio of 1.5 gives a height of 255,
      // which fits; a ratio of 2 gives 340, so the height becomes 257 and the width 128.5.
      if (Info.HeightMM > PageHeightMM() - kFitMarginMM) {
        Info.HeightMM = PageHeightMM() - kFitMarginMM;
        Info.WidthMM = Info.HeightMM / BmpAspectRatio;
      }
    } else {
      Info.HeightMM = PageHeightMM() - kFitMarginMM;
    }
  } else if (HasFixedScale()) {
    // Both sides through the horizontal resolution: printer pixels are
    // square here.
    const double factor = PrintRatioFactor(BmpScale);
    if (Page.XPixelPerMM > 0) {
      Info.HeightMM = static_cast<float>(BmpHeight * factor / Page.XPixelPerMM);
      Info.WidthMM = static_cast<float>(BmpWidth * factor / Page.XPixelPerMM);
    }
  } else if (HasBitmapRatio()) {
    // The height is rounded to whole millimetres: 150 wide at a ratio of 0.75 gives 112.5 and so
    // 112.
    Info.HeightMM = static_cast<float>(Nearest(BmpAspectRatio * Info.WidthMM));
  }
  if (Info.CenterOnPage) {
    Info.LeftMM = (PageWidthMM() - Info.WidthMM) / 2;
    Info.TopMM = (PageHeightMM() - Info.HeightMM) / 2;
  }
}

TPageSetupControls TPageSetup::ControlStates(bool printing, bool hasOnPrint, bool hasOnBitmap,
                                             bool hasHelp, bool upDownVisible) const
{
  TPageSetupControls c;
  if (printing)
    return c;
  // Centring alone leaves the position editable, because EditPosition then turns a typed margin
  // into a new size.
  c.EdLeft = !(Info.CenterOnPage && Info.FitOnPage);
  c.EdTop = c.EdLeft;
  c.EdWidth = !(Info.FitOnPage || HasFixedScale());
  c.EdHeight = c.EdWidth;
  c.UpDown = upDownVisible;
  c.ChkCenter = !Info.FitOnPage;
  c.ChkFitOnPage = true;
  c.Groups = true;
  c.BtnPrint = hasOnPrint;
  c.BtnBitmap = hasOnBitmap;
  c.BtnOK = true;
  c.BtnHelp = hasHelp;
  return c;
}

namespace {

QString NotANumberMessage(const QString& text)
{
  return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}


// The typed size, or nothing with the refusal in the outcome.
std::optional<float> ParseSize(const QString& text, TPrinterUnits units, TEditOutcome& outcome)
{
  const std::optional<float> value = ParseLength(text, units);
  if (!value) {
    outcome.Accepted = false;
    outcome.Error = NotANumberMessage(text);
  }
  return value;
}

}  // namespace

// A refused text leaves Info untouched. The width is kept as typed, and only the height derived
// from it is rounded.
TEditOutcome TPageSetup::EditWidth(const QString& text)
{
  TEditOutcome outcome;
  const std::optional<float> value = ParseSize(text, Info.Units, outcome);
  if (!value)
    return outcome;
  Info.WidthMM = *value;
  if (HasBitmapRatio()) {
    Info.HeightMM = static_cast<float>(Nearest(BmpAspectRatio * Info.WidthMM));
    outcome.Show |= lfHeight;
  }
  outcome.UpdateControls = true;
  return outcome;
}

TEditOutcome TPageSetup::EditHeight(const QString& text)
{
  TEditOutcome outcome;
  const std::optional<float> value = ParseSize(text, Info.Units, outcome);
  if (!value)
    return outcome;
  Info.HeightMM = *value;
  if (HasBitmapRatio()) {
    // A height of 100 at a ratio of 0.5 gives a width of 200, and on a page 297 wide the centred
    // left edge moves to 48.5.
    Info.WidthMM = Info.HeightMM / BmpAspectRatio;
    outcome.Show |= lfWidth;
    if (Info.CenterOnPage) {
      Info.LeftMM = (PageWidthMM() - Info.WidthMM) / 2;
      outcome.Show |= lfLeft;
    }
  }
  outcome.UpdateControls = true;
  return outcome;
}

TEditOutcome TPageSetup::EditLeft(const QString& text)
{
  return EditPosition(text, true);
}

TEditOutcome TPageSetup::EditTop(const QString& text)
{
  return EditPosition(text, false);
}

TEditOutcome TPageSetup::EditPosition(const QString& text, bool horizontal)
{
  TEditOutcome outcome;
  const std::optional<float> value = ParseLength(text, Info.Units);
  if (!value) {
    // Half-typed numbers ("-") are common here: silently kept.
    outcome.Accepted = false;
    return outcome;
  }
  // The typed axis and the other one.
  float& position = horizontal ? Info.LeftMM : Info.TopMM;
  // The references let one calculation serve both axes, and writing through them changes Info
  // directly.
  float& size = horizontal ? Info.WidthMM : Info.HeightMM;
  float& otherPosition = horizontal ? Info.TopMM : Info.LeftMM;
  float& otherSize = horizontal ? Info.HeightMM : Info.WidthMM;
  const float page = horizontal ? PageWidthMM() : PageHeightMM();
  const float otherPage = horizontal ? PageHeightMM() : PageWidthMM();
  position = *value;
  // While centred, a typed margin applies to both sides and so fixes the size. On a 210 x 297 page
  // a left of 30 gives a width of 150; a ratio of 1.5 then gives a height of 225 and a top of 36.
  if (Info.CenterOnPage && !Info.FitOnPage) {
    size = page - 2 * position;
    outcome.Show |= horizontal ? lfWidth : lfHeight;
    if (HasBitmapRatio()) {
      otherSize = horizontal ? BmpAspectRatio * size : size / BmpAspectRatio;
      otherPosition = (otherPage - otherSize) / 2;
      outcome.Show |= horizontal ? lfHeight | lfTop : lfWidth | lfLeft;
    }
  }
  return outcome;
}

void TPageSetup::SetCenter(bool value)
{
  Info.CenterOnPage = value;
}

// Fitting brings centring with it and drops a fixed scale, as SetRatio in turn drops fitting.
// Switching it off leaves the centring on.
void TPageSetup::SetFit(bool value)
{
  Info.FitOnPage = value;
  if (value) {
    Info.CenterOnPage = true;
    BmpScale = prManual;
  }
}

void TPageSetup::SetRatio(int index)
{
  BmpScale = index >= prManual && index <= pr8 ? static_cast<TPrintRatios>(index) : prManual;
  if (BmpScale != prManual)
    Info.FitOnPage = false;
}

// With a bitmap the sides stay, since its shape and not the paper decides the area's orientation.
void TPageSetup::ChangeOrientation(TPrinterOrientation chosen, TPrinterOrientation current)
{
  if (chosen != current && !HasBitmapRatio())
    std::swap(Info.WidthMM, Info.HeightMM);
}

// The far edges are rounded from their own positions, not from a rounded width, so areas that
// share an edge in millimetres share it in pixels. The printable origin lies inside the sheet, so
// relative coordinates can be negative.
QRect TPageSetup::CalcPrintRect(bool relativeToPrintable) const
{
  const double x = Page.XPixelPerMM;
  const double y = Page.YPixelPerMM;
  int left = Nearest(Info.LeftMM * x);
  int top = Nearest(Info.TopMM * y);
  int right = Nearest((double(Info.LeftMM) + Info.WidthMM) * x);
  int bottom = Nearest((double(Info.TopMM) + Info.HeightMM) * y);
  if (relativeToPrintable) {
    left -= Page.GutterLeft;
    right -= Page.GutterLeft;
    top -= Page.GutterTop;
    bottom -= Page.GutterTop;
  }
  return RectLTRB(left, top, right, bottom);
}

TPreviewLayout TPageSetup::LayoutPreview(const QSize& panel, int userScale,
                                         bool useViewport) const
{
  TPreviewLayout layout;
  const double w = double(Page.HorzSizeMM) * Page.XPixelPerMM;
  const double h = double(Page.VertSizeMM) * Page.YPixelPerMM;
  // A panel squeezed to nothing would divide by zero or turn the page over.
  const auto room = [](int size, int margin) { return double(std::max(1, size - margin)); };
  const double sx = w / room(panel.width(), 8);
  const double sy = h / room(panel.height(), 8);
  // Scales are printer pixels per preview pixel, and the larger one makes both sides fit. A page
  // of 2100 x 2970 in a panel of 428 x 608 gives 5 and 4.95, so 5 is used and the page becomes 420
  // x 594.
  double s = std::max(sx, sy);
  // Taken from the same axis with half the margin, so the image comes out slightly larger than the
  // page: 424 x 600 in that example.
  double s2 = sx >= sy ? w / room(panel.width(), 4) : h / room(panel.height(), 4);
  const double zoom = UserScaleFactor(userScale);
  s *= zoom;
  s2 *= zoom;
  // An empty page geometry gives a scale of 0, which the divisions below could not take; the
  // negated test catches NaN as well.
  if (!(s > 0) || !(s2 > 0)) {
    s = 1;
    s2 = 1;
  }
  layout.Scale = s;
  layout.Scale2 = s2;
  layout.Page = QSize(Nearest(w / s), Nearest(h / s));
  layout.Gutter = RectLTRB(Nearest(Page.GutterLeft / s), Nearest(Page.GutterTop / s),
                           Nearest(Page.GutterRight / s), Nearest(Page.GutterBottom / s));
  layout.Image = QSize(Nearest(w / s2), Nearest(h / s2));
  const int left = Nearest(Info.LeftMM * Page.XPixelPerMM / s);
  const int top = Nearest(Info.TopMM * Page.YPixelPerMM / s);
  const int right = Nearest(left + Info.WidthMM * Page.XPixelPerMM / s);
  const int bottom = Nearest(top + Info.HeightMM * Page.YPixelPerMM / s);
  layout.PrintArea = RectLTRB(left, top, right, bottom);
  layout.HasContent = Info.WidthMM >= 1 && Info.HeightMM >= 1;
  // With a viewport the printer's resolution stays and the two extents carry the reduction.
  // Otherwise the resolution itself is reduced: 600 at scale 5 becomes 120, and never less than 1.
  if (useViewport) {
    layout.PixelsPerInch = Page.HorzResPerIn;
    layout.WindowExtent = Nearest(Info.WidthMM * Page.XPixelPerMM);
    layout.ViewportExtent = Nearest(Info.WidthMM * Page.XPixelPerMM / s);
  } else {
    layout.PixelsPerInch = std::max(1, Nearest(Page.HorzResPerIn / s));
  }
  return layout;
}

// The limit is 1 mm, shown as 39.37 in mils. With a bitmap ratio the height follows the width and
// gets no message of its own.
std::vector<TMinimumSizeMessage> TPageSetup::CheckMinimumSize(const QString& minWidthText,
                                                              const QString& minHeightText) const
{
  std::vector<TMinimumSizeMessage> messages;
  const QString size =
      QLatin1Char(' ') + FormatLength(1, Info.Units) + QLatin1Char(' ') + UnitName(Info.Units) +
      QStringLiteral(" !");
  if (Info.WidthMM < 1)
    messages.push_back({minWidthText + size, lfWidth});
  if (!HasBitmapRatio() && Info.HeightMM < 1)
    messages.push_back({minHeightText + size, lfHeight});
  return messages;
}

// A square sheet fits either orientation.
bool TPageSetup::OrientationMismatch(TPrinterOrientation orientation) const
{
  if (Page.HorzSizePix > Page.VertSizePix)
    return orientation == poPortrait;
  if (Page.VertSizePix > Page.HorzSizePix)
    return orientation == poLandscape;
  return false;
}
