#pragma once
// The page setup of the print preview without any window: lengths in the
// edit fields, the size rules and the coupling of the fields, the print
// rectangle on the printer, the scales and rectangles of the preview page,
// the minimum size, the fixed size of one bitmap and the ranges of the print
// dialog. The form only shows what these compute.
#include "printing/print_preview.h"
#include "printing/printer_backend.h"

#include <QFlags>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The length as the fields show it: the value in the unit (mm, or mil) as
// general text with 5 significant digits in the user's number format.
QString FormatLength(float mm, TPrinterUnits units);
// The text in millimetres; an empty text is 0; nothing when it is no number.
std::optional<float> ParseLength(const QString& text, TPrinterUnits units);
// "mm" or "mil".
QString UnitName(TPrinterUnits units);

// Printer pixels per bitmap pixel of a ratio; 0 for prManual and others.
double PrintRatioFactor(TPrintRatios ratio);
// The items of the ratio combo box, in the order of TPrintRatios.
QStringList PrintRatioItems();

// The printer's page in the numbers the page setup works with.
struct TPageGeometry {
  int HorzSizePix = 0;
  int VertSizePix = 0;
  int HorzResPerIn = 0;
  int VertResPerIn = 0;
  float HorzSizeMM = 0;
  float VertSizeMM = 0;
  float XPixelPerMM = 0;
  float YPixelPerMM = 0;
  // The printable area in page pixels: right = left + printable width.
  int GutterLeft = 0;
  int GutterTop = 0;
  int GutterRight = 0;
  int GutterBottom = 0;
};
// Without a resolution every length is 0.
TPageGeometry PageGeometryOf(const TPrinterGeometry& printer);

// Left, top, right and bottom as a QRect (right and bottom exclusive).
QRect RectLTRB(int left, int top, int right, int bottom);

enum TLengthField { lfNone = 0, lfLeft = 1, lfTop = 2, lfWidth = 4, lfHeight = 8 };
Q_DECLARE_FLAGS(TLengthFields, TLengthField)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLengthFields)
inline constexpr TLengthFields kAllLengthFields = lfLeft | lfTop | lfWidth | lfHeight;

// What typing in a length field did.
struct TEditOutcome {
  bool Accepted = true;  // false: the text was no number and nothing changed
  QString Error;         // the message to show for a refused text (may be empty)
  TLengthFields Show;    // fields whose value changed and are to be shown
  bool UpdateControls = false;  // the size rules run, the typed field kept
};

// Enabled states of the form's controls.
struct TPageSetupControls {
  bool EdLeft = false;
  bool EdTop = false;
  bool EdWidth = false;
  bool EdHeight = false;
  bool UpDown = false;
  bool ChkCenter = false;
  bool ChkFitOnPage = false;
  bool Groups = false;  // orientation, units and their radio buttons
  bool BtnPrint = false;
  bool BtnBitmap = false;
  bool BtnOK = false;
  bool BtnHelp = false;
};

// The preview page in preview pixels.
struct TPreviewLayout {
  double Scale = 1;   // printer pixels per preview pixel of the page
  double Scale2 = 1;  // the same for the image, which leaves room for the shadow
  QSize Page;
  QRect Gutter;
  QSize Image;
  QRect PrintArea;
  // The print area is at least 1 mm in both directions: the callback paints.
  bool HasContent = false;
  // The resolution a preview target paints with, so that fonts take the room
  // on the preview page that they take on the printed page.
  int PixelsPerInch = 96;
  // The viewport mode: printer pixels of the area onto preview pixels.
  int WindowExtent = 1;
  int ViewportExtent = 1;
};

// The zoom of step 1, 2 or 3: 1.0, 0.75 or 0.5.
double UserScaleFactor(int userScale);
// Where the image sits in the scroll box: centred, never above or left of it.
QPoint ImageOffset(const QSize& box, const QSize& image);

// A message of the minimum size check and the field it focuses.
struct TMinimumSizeMessage {
  QString Text;
  TLengthField Field = lfNone;
};

// The print dialog's range for the job's pages; fromPage and toPage are
// what the dialog had last.
TPrintDialogSetup PrintDialogSetupFor(const TPrintPageRecord& pages, int fromPage, int toPage);
// The pages a job prints: the current page for that choice of the dialog,
// its numbers for a page range, else all; without the dialog always all.
std::pair<int, int> JobPageRange(bool withDialog, const TPrintDialogSetup& chosen,
                                 const TPrintPageRecord& pages);

// The size a bitmap prints at with square pixels at the higher of its two
// resolutions (pixels per metre; 0 or less: as it is).
QSize FixedBitmapSize(int bmpWidth, int bmpHeight, int xRes, int yRes);

class TPageSetup {
public:
  TPrintInfoRecord Info = kDefaultPrintInfo;
  TPageGeometry Page;
  int BmpWidth = 0;
  int BmpHeight = 0;
  float BmpAspectRatio = 0;  // height / width; 0 for a job of free size
  TPrintRatios BmpScale = prManual;

  // The record as given, a width of 0 or less becoming the height.
  void SetDefaults(const TPrintInfoRecord& info);
  // 0 or less clears the bitmap; otherwise the area turns to the bitmap's
  // orientation.
  void SetFixBitmapSize(int bmpWidthPix, int bmpHeightPix);
  bool HasBitmapRatio() const { return BmpAspectRatio != 0; }
  // A fixed enlargement of the bitmap is in force.
  bool HasFixedScale() const { return HasBitmapRatio() && BmpScale != prManual; }

  // The size and centring rules of the form's control update.
  void ApplySizeRules();
  TPageSetupControls ControlStates(bool printing, bool hasOnPrint, bool hasOnBitmap,
                                   bool hasHelp, bool upDownVisible) const;

  // The fields as the user types in them.
  TEditOutcome EditWidth(const QString& text);
  TEditOutcome EditHeight(const QString& text);
  TEditOutcome EditLeft(const QString& text);
  TEditOutcome EditTop(const QString& text);
  void SetCenter(bool value);
  // Ticked also centres and drops a fixed ratio.
  void SetFit(bool value);
  // Any ratio but Manual turns fitting off.
  void SetRatio(int index);
  // The area's sides swap when the printer turns and no bitmap fixes them.
  void ChangeOrientation(TPrinterOrientation chosen, TPrinterOrientation current);

  // The print area in printer pixels of the page, or of its printable area.
  QRect CalcPrintRect(bool relativeToPrintable) const;
  // The preview of a panel of that size, with the zoom step.
  TPreviewLayout LayoutPreview(const QSize& panel, int userScale, bool useViewport) const;
  // Empty when the area is large enough to print.
  std::vector<TMinimumSizeMessage> CheckMinimumSize(const QString& minWidthText,
                                                    const QString& minHeightText) const;
  // The page is wider than high while the printer reports portrait, or the
  // other way round.
  bool OrientationMismatch(TPrinterOrientation orientation) const;

private:
  TEditOutcome EditPosition(const QString& text, bool horizontal);
  float PageWidthMM() const { return Page.HorzSizeMM; }
  float PageHeightMM() const { return Page.VertSizeMM; }
};
