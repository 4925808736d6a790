/*
 * Runs print jobs behind one interface, either on a QPrinter or on a fake printer that records its
 * requests. A job goes from BeginDoc, which starts the canvas painter and enters the backend in a
 * shared list, through NewPage to EndDoc or Abort, which end the painter and remove the entry.
 * StartNewSheet and AbortDocument are given just a drawing target, so they search that list for
 * the backend behind its canvas and fall back to the canvas or its device when there is none.
 * Whether a job runs is read from the canvas handle, not from a separate flag.
 */
#include "printing/printer_backend.h"

#include "core/controls/target_info.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace {

// The printers whose document runs right now; main thread only.
std::vector<TPrinterBackend*>& RunningDocuments()
{
  // The pointers are not owned, so a backend must leave the list before it dies: OfCanvas calls
  // Canvas() on the entries it walks over.
  static std::vector<TPrinterBackend*> running;
  return running;
}

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3, and 2.9 gives 3 where a plain
// cast would give 2.
int Rounded(qreal value)
{
  return static_cast<int>(std::lround(value));
}

}  // namespace

// Canvases are compared by address, so the target has to carry the backend's own canvas object.
// Outside a running document the same canvas yields nullptr, because its backend is not listed
// then.
TPrinterBackend* TPrinterBackend::OfCanvas(const TCanvas* canvas)
{
  if (!canvas)
    return nullptr;
  for (TPrinterBackend* backend : RunningDocuments())
    if (&backend->Canvas() == canvas)
      return backend;
  return nullptr;
}

void TPrinterBackend::DocumentStarted()
{
  auto& running = RunningDocuments();
  // Keeps a backend in the list at most once, however often it reports a start.
  if (std::find(running.begin(), running.end(), this) == running.end())
    running.push_back(this);
}

void TPrinterBackend::DocumentEnded()
{
  auto& running = RunningDocuments();
  // Erasing a backend that is not listed changes nothing, so the call needs no check before it.
  running.erase(std::remove(running.begin(), running.end(), this), running.end());
}

TPrinterBackend& DefaultPrinterBackend()
{
  // Built on the first call instead of at program start, since a QPrinter needs the application
  // object to exist.
  static TQtPrinterBackend backend;
  return backend;
}

bool StartNewSheet(TTargetInfo& target)
{
  // The backend is asked before the device because its device can be a paged one too. Going
  // straight to that device would bypass the backend's checks and the fake printer's sheet count
  // and log. A failing backend raises EPrinterError, while a failing paged device makes this
  // return false.
  if (TPrinterBackend* printer = TPrinterBackend::OfCanvas(target.Canvas)) {
    printer->NewPage();
    return true;
  }
  auto* paged = dynamic_cast<QPagedPaintDevice*>(target.Canvas ? target.Canvas->Device() : nullptr);
  return paged && paged->newPage();
}

void AbortDocument(TTargetInfo& target)
{
  if (TPrinterBackend* printer = TPrinterBackend::OfCanvas(target.Canvas)) {
    printer->Abort();
    return;
  }
  if (target.Canvas)
    target.Canvas->Release();
}

// ---- TQtPrinterBackend

TQtPrinterBackend::TQtPrinterBackend(const QString& pdfFileName)
    : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
  // The format is set explicitly, so a file name without a .pdf suffix still produces PDF. An
  // empty name leaves the printer at its defaults.
  if (!pdfFileName.isEmpty()) {
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    FPrinter->setOutputFileName(pdfFileName);
  }
}

TQtPrinterBackend::~TQtPrinterBackend()
{
  // A job still running is dropped here, which also takes this object out of the list of running
  // documents; otherwise a dangling pointer would stay there.
  Abort();
}

QStringList TQtPrinterBackend::Printers()
{
  QStringList names = QPrinterInfo::availablePrinterNames();
  names.append(kPdfPrinterName);
  return names;
}

// Relies on Printers() appending the PDF entry last: with two system printers the list has three
// names and PDF output gives index 2. A printer name that is not in the list gives -1 from
// indexOf.
int TQtPrinterBackend::PrinterIndex()
{
  const QStringList names = Printers();
  if (FPrinter->outputFormat() == QPrinter::PdfFormat)
    return static_cast<int>(names.size()) - 1;
  return static_cast<int>(names.indexOf(FPrinter->printerName()));
}

QString TQtPrinterBackend::PrinterName()
{
  return FPrinter->outputFormat() == QPrinter::PdfFormat ? QString(kPdfPrinterName)
                                                         : FPrinter->printerName();
}

// Made of the printer name and the number of the output format. The output file name is not part
// of it, so choosing just another file leaves the identity unchanged.
QString TQtPrinterBackend::PrinterIdentity()
{
  return FPrinter->printerName() + QLatin1Char('|') +
         QString::number(static_cast<int>(FPrinter->outputFormat()));
}

bool TQtPrinterBackend::HasDevice()
{
  return FPrinter->isValid();
}

std::int64_t TQtPrinterBackend::ColorCount()
{
  // A printer set to grey prints like a black-and-white one.
  if (FPrinter->colorMode() == QPrinter::GrayScale)
    return 2;
  return GetDCColorCount(FPrinter.get());
}

TPrinterOrientation TQtPrinterBackend::Orientation()
{
  return FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape
                                                                        : poPortrait;
}

void TQtPrinterBackend::SetOrientation(TPrinterOrientation orientation)
{
  FPrinter->setPageOrientation(orientation == poLandscape ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait);
}

bool TQtPrinterBackend::IsBusy()
{
  return FPrinter->printerState() == QPrinter::Active;
}

TPrinterGeometry TQtPrinterBackend::Geometry()
{
  const QRectF paper = FPrinter->paperRect(QPrinter::DevicePixel);
  const QRectF page = FPrinter->pageRect(QPrinter::DevicePixel);
  TPrinterGeometry geometry;
  geometry.PhysicalWidth = Rounded(paper.width());
  geometry.PhysicalHeight = Rounded(paper.height());
  // The offset is the distance from the paper's corner to the printable area's corner, so it does
  // not depend on where the paper rectangle has its origin.
  geometry.OffsetX = Rounded(page.x() - paper.x());
  geometry.OffsetY = Rounded(page.y() - paper.y());
  geometry.PrintableWidth = Rounded(page.width());
  geometry.PrintableHeight = Rounded(page.height());
  // QPrinter has a single resolution, which serves both axes.
  geometry.ResolutionX = FPrinter->resolution();
  geometry.ResolutionY = FPrinter->resolution();
  return geometry;
}

// The dialog works directly on FPrinter, so an accepted choice of printer or output file is in
// force afterwards. On cancel the setup is left as the caller passed it.
bool TQtPrinterBackend::ExecPrintDialog(QWidget* parent, TPrintDialogSetup& setup)
{
  QPrintDialog dialog(FPrinter.get(), parent);
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
  if (setup.PageRange) {
    options |= QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage;
    dialog.setMinMax(setup.MinPage, setup.MaxPage);
    FPrinter->setFromTo(setup.FromPage, setup.ToPage);
  } else {
    dialog.setMinMax(0, 0);
    // Clears a page range left on the printer by an earlier dialog, since the same QPrinter is
    // used again.
    FPrinter->setFromTo(0, 0);
  }
  dialog.setOptions(options);
  dialog.setPrintRange(QAbstractPrintDialog::AllPages);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  switch (dialog.printRange()) {
  case QAbstractPrintDialog::CurrentPage:
  // A selection is treated like the current page, as TPrintRange has no value of its own for it.
  case QAbstractPrintDialog::Selection:
    setup.Range = TPrintRange::CurrentPage;
    break;
  case QAbstractPrintDialog::PageRange:
    setup.Range = TPrintRange::PageNums;
    // The page numbers are read back for an explicit range alone; with the other choices FromPage
    // and ToPage keep the values that were offered.
    setup.FromPage = FPrinter->fromPage();
    setup.ToPage = FPrinter->toPage();
    break;
  case QAbstractPrintDialog::AllPages:
    setup.Range = TPrintRange::AllPages;
    break;
  }
  return true;
}

// A file name made of blanks counts as missing too.
bool TQtPrinterBackend::NeedsOutputFile()
{
  // Qt falls back to its PDF writer, without a file, when the system has no
  // printer at all.
  return FPrinter->outputFormat() == QPrinter::PdfFormat &&
         FPrinter->outputFileName().trimmed().isEmpty();
}

// The name must not be empty, because the constructor switches to PDF output for a non-empty name
// only.
std::unique_ptr<TPrinterBackend> TQtPrinterBackend::CreatePdfPrinter(const QString& fileName)
{
  auto pdf = std::make_unique<TQtPrinterBackend>(fileName);
  pdf->SetOrientation(Orientation());
  return pdf;
}

QPaintDevice* TQtPrinterBackend::Device()
{
  return FPrinter.get();
}

// The title is set before the painter starts, since the job takes its name at that moment. The
// backend is registered last, so a start that raises leaves no entry behind.
void TQtPrinterBackend::BeginDoc(const QString& title)
{
  if (Printing())
    throw EPrinterError(QStringLiteral("Printing is already in progress."));
  FPrinter->setDocName(title);
  if (!FCanvas.Begin(FPrinter.get())) {
    if (FPrinter->outputFormat() == QPrinter::PdfFormat)
      throw EPrinterError(
          QStringLiteral("Cannot write the PDF file \"%1\".").arg(FPrinter->outputFileName()));
    throw EPrinterError(
        QStringLiteral("The printer \"%1\" cannot start the document.").arg(PrinterName()));
  }
  DocumentStarted();
}

void TQtPrinterBackend::NewPage()
{
  if (!Printing() || !FPrinter->newPage())
    throw EPrinterError(QStringLiteral("The printer cannot start a new page."));
}

void TQtPrinterBackend::EndDoc()
{
  if (!Printing())
    return;
  // Ending the painter completes the job; after that Printing() is false and a second EndDoc
  // returns at once.
  FCanvas.Release();
  DocumentEnded();
}

void TQtPrinterBackend::Abort()
{
  if (!Printing())
    return;
  // Qt refuses to abort PDF output; the file is closed and removed instead.
  if (!FPrinter->abort()) {
    const bool toFile = FPrinter->outputFormat() == QPrinter::PdfFormat;
    const QString file = FPrinter->outputFileName();
    FCanvas.Release();
    // The file can be removed only after the painter has ended, because until then the PDF output
    // is still being written to it.
    if (toFile && !file.isEmpty())
      QFile::remove(file);
  }
  FCanvas.Release();
  DocumentEnded();
}

bool TQtPrinterBackend::Printing()
{
  return FCanvas.HandleAllocated();
}

// ---- TFakePrinterBackend

namespace {

TPrinterGeometry FakeA4Geometry()
{
  // 254 pixels per inch are 10 per millimetre: page numbers stay exact.
  TPrinterGeometry g;
  g.PhysicalWidth = 2100;
  g.PhysicalHeight = 2970;
  // At 10 pixels per millimetre the 5 mm margin is 50 pixels, which leaves 2100 - 2 * 50 = 2000 by
  // 2970 - 2 * 50 = 2870 printable.
  g.OffsetX = 50;
  g.OffsetY = 50;
  g.PrintableWidth = 2000;
  g.PrintableHeight = 2870;
  g.ResolutionX = 254;
  g.ResolutionY = 254;
  return g;
}

// A PDF writer into memory with the page of a geometry.
class TMemoryPdfWriter : public QPdfWriter {
public:
  // The base class is built before the member, so it gets the raw pointer while the parameter
  // still owns the buffer; the move comes afterwards.
  TMemoryPdfWriter(std::unique_ptr<QBuffer> buffer, const TPrinterGeometry& geometry)
      : QPdfWriter(buffer.get()), FBuffer(std::move(buffer))
  {
    // The writer writes to its device as it is; a closed buffer takes nothing.
    FBuffer->open(QIODevice::WriteOnly);
    // A geometry left at its zero defaults would divide by zero below. With the A4 numbers the
    // width is 2100 * 25.4 / 254 = 210 mm.
    const int res = std::max(1, geometry.ResolutionX);
    setResolution(res);
    // Without margins the painter's origin is the corner of the sheet, matching the physical size
    // in the geometry.
    setPageMargins(QMarginsF(0, 0, 0, 0));
    setPageSize(QPageSize(QSizeF(std::max(1, geometry.PhysicalWidth) * 25.4 / res,
                                 std::max(1, geometry.PhysicalHeight) * 25.4 / res),
                          QPageSize::Millimeter));
  }

private:
  std::unique_ptr<QBuffer> FBuffer;
};

}  // namespace

TFakePrinterBackend::TFakePrinterBackend() : PortraitGeometry(FakeA4Geometry()) {}

// Takes over the parent's colours, page, orientation and job device; the failure switches and the
// dialog answer start at their defaults. The parent is not owned and must outlive this object,
// which writes into its Events, even from the destructor if a job is still running.
TFakePrinterBackend::TFakePrinterBackend(TFakePrinterBackend* parent, const QString& pdfFileName)
    : PrinterList{QString(kPdfPrinterName)},
      Output(QStringLiteral("pdf:") + pdfFileName),
      Colors(parent->Colors),
      PortraitGeometry(parent->PortraitGeometry),
      CurrentOrientation(parent->CurrentOrientation),
      JobDevice(parent->JobDevice),
      FParent(parent)
{
}

TFakePrinterBackend::~TFakePrinterBackend()
{
  Abort();
}

void TFakePrinterBackend::Log(const QString& event)
{
  if (FParent)
    FParent->Events.push_back(QStringLiteral("pdf ") + event);
  else
    Events.push_back(event);
}

QStringList TFakePrinterBackend::Printers()
{
  if (RaiseOnPrinters)
    throw EPrinterError(QStringLiteral("The printer list cannot be read."));
  return PrinterList;
}

int TFakePrinterBackend::PrinterIndex()
{
  if (RaiseOnPrinters)
    throw EPrinterError(QStringLiteral("The printer list cannot be read."));
  // An index outside the list counts as no printer: CurrentIndex 1 with one printer gives -1, and
  // PrinterName() is then empty.
  return CurrentIndex >= 0 && CurrentIndex < PrinterList.size() ? CurrentIndex : -1;
}

QString TFakePrinterBackend::PrinterName()
{
  const int index = PrinterIndex();
  return index >= 0 ? PrinterList.at(index) : QString();
}

QString TFakePrinterBackend::PrinterIdentity()
{
  return PrinterName() + QLatin1Char('|') + Output;
}

bool TFakePrinterBackend::HasDevice()
{
  if (RaiseOnDevice)
    throw EPrinterError(QStringLiteral("The printer driver cannot be reached."));
  return DeviceAvailable;
}

std::int64_t TFakePrinterBackend::ColorCount()
{
  return Colors;
}

TPrinterOrientation TFakePrinterBackend::Orientation()
{
  if (RaiseOnOrientation)
    throw EPrinterError(QStringLiteral("The orientation cannot be read."));
  return CurrentOrientation;
}

void TFakePrinterBackend::SetOrientation(TPrinterOrientation orientation)
{
  CurrentOrientation = orientation;
  Log(QStringLiteral("orientation:%1").arg(static_cast<int>(orientation)));
}

// Landscape is derived by swapping each pair, so tests set the portrait numbers alone: 2100 x 2970
// becomes 2970 x 2100.
TPrinterGeometry TFakePrinterBackend::Geometry()
{
  TPrinterGeometry g = PortraitGeometry;
  if (CurrentOrientation == poLandscape) {
    std::swap(g.PhysicalWidth, g.PhysicalHeight);
    std::swap(g.OffsetX, g.OffsetY);
    std::swap(g.PrintableWidth, g.PrintableHeight);
    std::swap(g.ResolutionX, g.ResolutionY);
  }
  return g;
}

bool TFakePrinterBackend::ExecPrintDialog(QWidget*, TPrintDialogSetup& setup)
{
  ++DialogCount;
  Log(QStringLiteral("dialog"));
  // Copied before the answer runs, so it holds what was offered and not what was chosen.
  LastDialogSetup = setup;
  return OnPrintDialog ? OnPrintDialog(setup) : true;
}

std::unique_ptr<TPrinterBackend> TFakePrinterBackend::CreatePdfPrinter(const QString& fileName)
{
  Log(QStringLiteral("pdf:") + fileName);
  // The constructor is private, so std::make_unique cannot call it. The orientation is copied
  // there without SetOrientation, so no orientation event is logged.
  return std::unique_ptr<TPrinterBackend>(new TFakePrinterBackend(this, fileName));
}

// Creates the memory writer on demand, so fonts can be measured before a document starts. An
// existing writer keeps the page it was made with, even if the orientation changes later.
QPagedPaintDevice* TFakePrinterBackend::JobTarget()
{
  if (JobDevice)
    return JobDevice;
  if (!FOwnDevice)
    FOwnDevice = std::make_unique<TMemoryPdfWriter>(std::make_unique<QBuffer>(), Geometry());
  return FOwnDevice.get();
}

QPaintDevice* TFakePrinterBackend::Device()
{
  return JobTarget();
}

void TFakePrinterBackend::BeginDoc(const QString& title)
{
  if (Printing())
    throw EPrinterError(QStringLiteral("Printing is already in progress."));
  if (RaiseOnBeginDoc)
    throw EPrinterError(QStringLiteral("The document cannot start."));
  // A fresh writer for the document picks up the present geometry and holds no earlier pages. A
  // pointer obtained from Device() before this is no longer valid unless JobDevice is set.
  if (!JobDevice)
    FOwnDevice = std::make_unique<TMemoryPdfWriter>(std::make_unique<QBuffer>(), Geometry());
  if (!FCanvas.Begin(JobTarget()))
    throw EPrinterError(QStringLiteral("The document cannot start."));
  // The first sheet is open as soon as the painter runs, so NewPage counts the further ones.
  SheetCount = 1;
  Log(QStringLiteral("begin:") + title);
  DocumentStarted();
}

void TFakePrinterBackend::NewPage()
{
  if (!Printing())
    throw EPrinterError(QStringLiteral("The printer cannot start a new page."));
  JobTarget()->newPage();
  ++SheetCount;
  Log(QStringLiteral("newpage"));
}

void TFakePrinterBackend::EndDoc()
{
  if (!Printing())
    return;
  FCanvas.Release();
  ++Documents;
  Log(QStringLiteral("end"));
  DocumentEnded();
}

void TFakePrinterBackend::Abort()
{
  if (!Printing())
    return;
  FCanvas.Release();
  Log(QStringLiteral("abort"));
  DocumentEnded();
}
