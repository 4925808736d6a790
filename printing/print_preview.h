#pragma once
// Everything the programs print goes through TPreviewDialog: it shows the
// "Printer Page Settings" window with the page setup and a preview of the
// caller's pages, and runs the caller's print callback against the printer
// (or into a PDF file), also without showing itself. The last page setup is
// kept as the shared print settings of the maker's programs.
#include <QObject>
#include <QString>

#include <functional>

class TfmPrintPreview;
class TPreviewDialog;
class TPrinterBackend;
class TTargetInfo;

enum TPrinterUnits { puMM, puInch };

// The print area. Lengths are millimetres, Left and Top from the top-left
// corner of the physical page; Units only changes what the fields show.
struct TPrintInfoRecord {
  float HeightMM = 100;
  float WidthMM = 100;
  float LeftMM = 10;
  float TopMM = 10;
  bool CenterOnPage = true;
  bool FitOnPage = true;
  TPrinterUnits Units = puMM;

  bool operator==(const TPrintInfoRecord&) const = default;
};
inline constexpr TPrintInfoRecord kDefaultPrintInfo{};

// The pages of a job: the paint callbacks write MaxPage and keep
// CurrentPage within it.
struct TPrintPageRecord {
  int MinPage = 1;
  int MaxPage = 1;
  int CurrentPage = 1;
};
using PPrintPageRecord = TPrintPageRecord*;

enum TAutoPrintMode { apmManual, apmPrint, apmJPG, apmPrintHide, apmJPGHide, apmPDFHide };

// One bitmap pixel printed as 1/4, 1/2, 1 ... 8 printer pixels.
enum TPrintRatios { prManual, pr025, pr05, pr1, pr2, pr3, pr4, pr5, pr6, pr7, pr8 };

// The target is made and freed by the dialog for each call.
using TOnPrintEvent = std::function<void(TPreviewDialog* Sender, TTargetInfo* TargetInfo)>;

// The print settings in the store: shared application "General Settings",
// sub-key "Print Settings".
namespace printsettings {
inline constexpr QLatin1String kOrientation("PrnOrientation");
inline constexpr QLatin1String kHeightMM("PrnHeightMM");
inline constexpr QLatin1String kWidthMM("PrnWidthMM");
inline constexpr QLatin1String kLeftMM("PrnLeftMM");
inline constexpr QLatin1String kTopMM("PrnTopMM");
inline constexpr QLatin1String kCenterOnPage("PrnCenterOnPage");
inline constexpr QLatin1String kFitOnPage("PrnFitOnPage");
inline constexpr QLatin1String kPrintUnits("PrnPrintUnits");
}  // namespace printsettings

// The stored page setup, defaults for what is missing; "PrnOrientation" is
// applied to the printer (its own orientation when missing).
TPrintInfoRecord ReadPrintSettings(TPrinterBackend& printer);
// "PrnOrientation" is the printer's orientation at this moment.
void WritePrintSettings(TPrinterBackend& printer, const TPrintInfoRecord& info);

class TPreviewDialog : public QObject {
  Q_OBJECT
public:
  // Prints on `printer` (not owned); the program's printer when null.
  explicit TPreviewDialog(QObject* owner = nullptr, TPrinterBackend* printer = nullptr);
  ~TPreviewDialog() override;

  // A job of free size (sheets, cards, listings).
  bool Execute(const TOnPrintEvent& OnPrint, const TOnPrintEvent& OnPreviewPaint,
               const TOnPrintEvent& OnBitmapPaint, TAutoPrintMode AutoPrint = apmManual,
               const QString& AutoFileName = QString());
  // A job of one bitmap of fixed pixel size; XRes and YRes are its pixels
  // per metre (0 for none).
  bool ExecuteEx(int BmpWidth, int BmpHeight, TAutoPrintMode AutoPrint,
                 const TOnPrintEvent& OnPrint, const TOnPrintEvent& OnPreviewPaint, int XRes,
                 int YRes, const QString& AutoFileName = QString());

  // Status panel text while the window exists, repainted at once.
  void StatusMessage(const QString& AMessage);

  // A PDF writer can be printed to.
  static bool PdfPrinterAvailable(TPrinterBackend* printer = nullptr);

  // The page setup in force; after a confirmed run what the user set.
  const TPrintInfoRecord& Info() const { return FPrintInfo; }
  // The running form's page record inside the callbacks; null otherwise.
  PPrintPageRecord PrintPages() const { return FPrintPages; }
  // The printer the running job goes to (the PDF writer while printing to a
  // file): print callbacks start and end their document on it.
  TPrinterBackend& Printer() const;
  TfmPrintPreview* Form() const { return FfmPrintPreview; }
  // The form whose callbacks get this dialog as their sender; null to let go.
  void AttachForm(TfmPrintPreview* form);

  bool UseViewportPreview = false;
  QString HelpJump = QStringLiteral("common/print/PrintSettings");

private:
  bool Run(int BmpWidth, int BmpHeight, bool fixedSize, TAutoPrintMode AutoPrint,
           const TOnPrintEvent& OnPrint, const TOnPrintEvent& OnPreviewPaint,
           const TOnPrintEvent& OnBitmapPaint, const QString& AutoFileName);
  // A printer to print on; without the print dialog it must also need no
  // file name first.
  bool PrinterInstalled(bool AWithoutDialog);
  bool PrinterDriverReachable();

  TPrinterBackend* FPrinter;
  TfmPrintPreview* FfmPrintPreview = nullptr;
  TPrintInfoRecord FPrintInfo;
  PPrintPageRecord FPrintPages = nullptr;
};

// The program-wide default bitmap file name: the program's name with ".bmp"
// while it still reads "<none>". A start-up step.
void InitializePrintPreview();
