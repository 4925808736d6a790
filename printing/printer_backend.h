#pragma once
// The one seam between the print preview and a printer: the printer list and
// the current printer (name, colours, orientation, busy state), its page
// geometry in device pixels, the print dialog and the document's painter.
// TQtPrinterBackend runs on QPrinter (the PDF writer counts as a printer);
// TFakePrinterBackend answers with exact numbers and records what it is
// asked to do, for tests.
#include "core/controls/draw_helpers.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;
class QWidget;
class TTargetInfo;

// A printer query or a document that failed.
class EPrinterError : public std::runtime_error {
public:
  explicit EPrinterError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

enum TPrinterOrientation { poPortrait, poLandscape };

// The page as the printer sees it, in its device pixels.
struct TPrinterGeometry {
  int PhysicalWidth = 0;
  int PhysicalHeight = 0;
  // The printable area: its top-left corner on the page and its size.
  int OffsetX = 0;
  int OffsetY = 0;
  int PrintableWidth = 0;
  int PrintableHeight = 0;
  // Pixels per inch.
  int ResolutionX = 0;
  int ResolutionY = 0;

  bool operator==(const TPrinterGeometry&) const = default;
};

// What the user chose to print in the print dialog.
enum class TPrintRange { AllPages, CurrentPage, PageNums };

struct TPrintDialogSetup {
  // Page numbers and the current page can be chosen; without, only all.
  bool PageRange = false;
  int MinPage = 0;
  int MaxPage = 0;
  // In and out: the range offered and the range chosen.
  int FromPage = 0;
  int ToPage = 0;
  TPrintRange Range = TPrintRange::AllPages;
};

class TPrinterBackend {
public:
  virtual ~TPrinterBackend() = default;

  // The printers to choose from; raises EPrinterError when asking fails.
  virtual QStringList Printers() = 0;
  // The current printer's index in Printers(); -1 when there is none.
  virtual int PrinterIndex() = 0;
  virtual QString PrinterName() = 0;
  // Name and output of the current printer: another value after the print
  // dialog means that another printer was chosen there.
  virtual QString PrinterIdentity() = 0;
  // The printer can be drawn on; raises when asking fails.
  virtual bool HasDevice() = 0;
  // Colours the printer shows (2 for a black-and-white one).
  virtual std::int64_t ColorCount() = 0;
  // Raises EPrinterError when asking fails.
  virtual TPrinterOrientation Orientation() = 0;
  virtual void SetOrientation(TPrinterOrientation orientation) = 0;
  // A document of ours is still running on the printer.
  virtual bool IsBusy() = 0;
  virtual TPrinterGeometry Geometry() = 0;

  // The modal print dialog; false when the user cancelled it.
  virtual bool ExecPrintDialog(QWidget* parent, TPrintDialogSetup& setup) = 0;

  // The current printer writes a file that has no name yet: only the print
  // dialog can give it one, so nothing can be printed without asking.
  virtual bool NeedsOutputFile() { return false; }
  // A PDF writer can be printed to.
  virtual bool PdfPrinterAvailable() = 0;
  // A PDF writer of its own that writes `fileName`, with this printer's
  // orientation; this printer stays as it is.
  virtual std::unique_ptr<TPrinterBackend> CreatePdfPrinter(const QString& fileName) = 0;

  // ---- the document
  // The printer canvas: it holds a painter from BeginDoc to EndDoc.
  virtual TCanvas& Canvas() = 0;
  // The device fonts are measured on.
  virtual QPaintDevice* Device() = 0;
  // Starts a document titled `title`; raises EPrinterError when it cannot.
  virtual void BeginDoc(const QString& title) = 0;
  virtual void NewPage() = 0;
  // Ends the document; nothing when none is running (an aborted one).
  virtual void EndDoc() = 0;
  // Drops the running document so that nothing of it is printed.
  virtual void Abort() = 0;
  virtual bool Printing() = 0;

  // The printer whose running document paints on the canvas, or nullptr.
  static TPrinterBackend* OfCanvas(const TCanvas* canvas);

protected:
  // Called by BeginDoc once the painter runs and by EndDoc and Abort, so that
  // the drawn controls can reach the document from their target.
  void DocumentStarted();
  void DocumentEnded();
};

// The program's printer: a QPrinter.
TPrinterBackend& DefaultPrinterBackend();

// The name under which the PDF writer is listed among the printers.
inline constexpr QLatin1String kPdfPrinterName("PDF file");

class TQtPrinterBackend final : public TPrinterBackend {
public:
  // The printer of the system, or with `pdfFileName` a PDF writer into it.
  explicit TQtPrinterBackend(const QString& pdfFileName = QString());
  ~TQtPrinterBackend() override;

  QStringList Printers() override;
  int PrinterIndex() override;
  QString PrinterName() override;
  QString PrinterIdentity() override;
  bool HasDevice() override;
  std::int64_t ColorCount() override;
  TPrinterOrientation Orientation() override;
  void SetOrientation(TPrinterOrientation orientation) override;
  bool IsBusy() override;
  TPrinterGeometry Geometry() override;
  bool ExecPrintDialog(QWidget* parent, TPrintDialogSetup& setup) override;
  bool NeedsOutputFile() override;
  bool PdfPrinterAvailable() override { return true; }
  std::unique_ptr<TPrinterBackend> CreatePdfPrinter(const QString& fileName) override;

  TCanvas& Canvas() override { return FCanvas; }
  QPaintDevice* Device() override;
  void BeginDoc(const QString& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  bool Printing() override;

  QPrinter& Printer() { return *FPrinter; }

private:
  std::unique_ptr<QPrinter> FPrinter;
  TCanvas FCanvas;
};

// A printer with the numbers it is given. Every request to it is logged in
// Events ("begin:<title>", "newpage", "end", "abort", "dialog",
// "pdf:<file>", "orientation:<0|1>"); its PDF writers log into the same list.
class TFakePrinterBackend final : public TPrinterBackend {
public:
  // An A4 page at 254 pixels per inch with 5 mm margins, one printer.
  TFakePrinterBackend();
  ~TFakePrinterBackend() override;

  // ---- what it answers
  QStringList PrinterList{QStringLiteral("Fake Printer")};
  int CurrentIndex = 0;
  QString Output = QStringLiteral("printer");
  bool DeviceAvailable = true;
  std::int64_t Colors = 16777216;
  TPrinterGeometry PortraitGeometry;
  TPrinterOrientation CurrentOrientation = poPortrait;
  bool Busy = false;
  bool PdfAvailable = true;
  // The current printer is a file writer whose file is not named yet.
  bool OutputFileMissing = false;
  // Failures of the queries.
  bool RaiseOnPrinters = false;
  bool RaiseOnDevice = false;
  bool RaiseOnOrientation = false;
  bool RaiseOnBeginDoc = false;
  // Answers the print dialog; without one the dialog is confirmed as set up.
  std::function<bool(TPrintDialogSetup& setup)> OnPrintDialog;
  // Draws the documents on this device instead of its own PDF writer into
  // memory (not owned).
  QPagedPaintDevice* JobDevice = nullptr;

  // ---- what it was asked
  std::vector<QString> Events;
  int DialogCount = 0;
  TPrintDialogSetup LastDialogSetup;
  int SheetCount = 0;  // sheets of the last document
  int Documents = 0;   // documents ended normally

  QStringList Printers() override;
  int PrinterIndex() override;
  QString PrinterName() override;
  QString PrinterIdentity() override;
  bool HasDevice() override;
  std::int64_t ColorCount() override;
  TPrinterOrientation Orientation() override;
  void SetOrientation(TPrinterOrientation orientation) override;
  bool IsBusy() override { return Busy; }
  TPrinterGeometry Geometry() override;
  bool ExecPrintDialog(QWidget* parent, TPrintDialogSetup& setup) override;
  bool NeedsOutputFile() override { return OutputFileMissing; }
  bool PdfPrinterAvailable() override { return PdfAvailable; }
  std::unique_ptr<TPrinterBackend> CreatePdfPrinter(const QString& fileName) override;

  TCanvas& Canvas() override { return FCanvas; }
  QPaintDevice* Device() override;
  void BeginDoc(const QString& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  bool Printing() override { return FCanvas.HandleAllocated(); }

private:
  TFakePrinterBackend(TFakePrinterBackend* parent, const QString& pdfFileName);
  QPagedPaintDevice* JobTarget();
  void Log(const QString& event);

  TFakePrinterBackend* FParent = nullptr;  // of a PDF writer
  std::unique_ptr<QPagedPaintDevice> FOwnDevice;
  TCanvas FCanvas;
};

// The next sheet of the document that the target's canvas paints on: through
// its printer when a printer runs it, else on a paged device (a PDF writer);
// false when the canvas paints on neither.
bool StartNewSheet(TTargetInfo& target);
// Drops the document that the target's canvas paints on (its printer's
// Abort); on any other device the painter just ends.
void AbortDocument(TTargetInfo& target);
