/*
 * Carries a print job from the caller to the preview form and keeps the page setup between runs.
 * Execute and ExecuteEx both end in Run, which checks the printer, builds the form, loads the
 * stored settings into it, hands over the callbacks and writes the settings back after a confirmed
 * run. While Run is active the form is attached to the dialog, so Printer and StatusMessage go
 * through it. The orientation is not part of the settings record: it is read from the printer and
 * applied to it directly.
 */
#include "printing/print_preview.h"

#include "core/files/file_helpers.h"
#include "core/controls/message_dlg.h"
#include "core/system/user_registry.h"
#include "printing/page_setup.h"
#include "printing/print_preview_form.h"
#include "printing/printer_backend.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace {

// A stored value of another type (a hand-edited settings file) reads as
// missing.
template <class Read>
auto ReadOr(Read&& read, decltype(read()) fallback) -> decltype(read())
{
  try {
    return read();
  } catch (const std::exception&) {
    return fallback;
  }
}

// The shared print settings key of the maker's programs.
QString PrintSettingsKey()
{
  return TUserRegistry::GeneralSubKey(TUserRegistry::kPrint);
}

}  // namespace

TPrintInfoRecord ReadPrintSettings(TPrinterBackend& printer)
{
  namespace ps = printsettings;
  TPrintInfoRecord info = kDefaultPrintInfo;
  TUserRegistry reg(PrintSettingsKey());
  const bool opened = reg.OpenApplicationKey(false);
  TPrinterOrientation current = poPortrait;
  try {
    current = printer.Orientation();
  } catch (const std::exception&) {
    current = poPortrait;
  }
  if (!opened) {
    return info;
  }
  // A missing value falls back to the printer's current orientation, so the two agree below and
  // the printer is left alone.
  const int orientation = ReadOr([&] { return reg.DefReadInteger(ps::kOrientation, current); },
                                 static_cast<std::int32_t>(current));
  const TPrinterOrientation stored = orientation == 1 ? poLandscape : poPortrait;
  try {
    if (stored != current)
      printer.SetOrientation(stored);
  } catch (const std::exception&) {
    // The printer keeps its own orientation.
  }
  const auto readFloat = [&](QLatin1String name, float def) {
    return static_cast<float>(ReadOr([&] { return reg.DefReadFloat(name, def); }, double(def)));
  };
  const auto readBool = [&](QLatin1String name, bool def) {
    return ReadOr([&] { return reg.DefReadBool(name, def); }, def);
  };
  info.HeightMM = readFloat(ps::kHeightMM, kDefaultPrintInfo.HeightMM);
  info.WidthMM = readFloat(ps::kWidthMM, kDefaultPrintInfo.WidthMM);
  info.LeftMM = readFloat(ps::kLeftMM, kDefaultPrintInfo.LeftMM);
  info.TopMM = readFloat(ps::kTopMM, kDefaultPrintInfo.TopMM);
  info.CenterOnPage = readBool(ps::kCenterOnPage, kDefaultPrintInfo.CenterOnPage);
  info.FitOnPage = readBool(ps::kFitOnPage, kDefaultPrintInfo.FitOnPage);
  const int units = ReadOr([&] { return reg.DefReadInteger(ps::kPrintUnits, 0); }, 0);
  // Any stored number other than 1 reads as millimetres.
  info.Units = units == 1 ? puInch : puMM;
  return info;
}

// Does nothing when the key cannot be opened. The values are written in one try block, so the
// first failure skips the rest and the flush.
void WritePrintSettings(TPrinterBackend& printer, const TPrintInfoRecord& info)
{
  namespace ps = printsettings;
  TUserRegistry reg(PrintSettingsKey());
  if (!reg.OpenApplicationKey(true))
    return;
  TPrinterOrientation orientation = poPortrait;
  try {
    orientation = printer.Orientation();
  } catch (const std::exception&) {
    orientation = poPortrait;
  }
  try {
    reg.WriteInteger(ps::kOrientation, orientation == poLandscape ? 1 : 0);
    reg.WriteFloat(ps::kHeightMM, info.HeightMM);
    reg.WriteFloat(ps::kWidthMM, info.WidthMM);
    reg.WriteFloat(ps::kLeftMM, info.LeftMM);
    reg.WriteFloat(ps::kTopMM, info.TopMM);
    reg.WriteBool(ps::kCenterOnPage, info.CenterOnPage);
    reg.WriteBool(ps::kFitOnPage, info.FitOnPage);
    reg.WriteInteger(ps::kPrintUnits, info.Units == puInch ? 1 : 0);
    reg.Flush();
  } catch (const std::exception&) {
    // The settings stay as they were; printing went through.
  }
}

// ---- TPreviewDialog

TPreviewDialog::TPreviewDialog(QObject* owner, TPrinterBackend* printer)
    : QObject(owner), FPrinter(printer ? printer : &DefaultPrinterBackend())
{
}

TPreviewDialog::~TPreviewDialog() = default;

// Sets the form and its page record together, so PrintPages is null whenever no form is attached.
// Passing null does not touch the form let go.
void TPreviewDialog::AttachForm(TfmPrintPreview* form)
{
  FfmPrintPreview = form;
  FPrintPages = form ? &form->PrintPages() : nullptr;
  if (form)
    form->FPreviewDialog = this;
}

TPrinterBackend& TPreviewDialog::Printer() const
{
  // The form swaps its printer while it writes a PDF file, so its printer takes precedence over
  // the dialog's own.
  return FfmPrintPreview ? FfmPrintPreview->Printer() : *FPrinter;
}

bool TPreviewDialog::PdfPrinterAvailable(TPrinterBackend* printer)
{
  return (printer ? *printer : DefaultPrinterBackend()).PdfPrinterAvailable();
}

void TPreviewDialog::StatusMessage(const QString& AMessage)
{
  if (FfmPrintPreview)
    FfmPrintPreview->StatusMessage(AMessage);
}

bool TPreviewDialog::PrinterInstalled(bool AWithoutDialog)
{
  try {
    // A negative index means that no printer is selected. A backend that throws counts as no
    // printer too.
    return FPrinter->PrinterIndex() >= 0 && !(AWithoutDialog && FPrinter->NeedsOutputFile());
  } catch (const std::exception&) {
    return false;
  }
}

bool TPreviewDialog::PrinterDriverReachable()
{
  try {
    // A plain false is returned without a message; the message appears only when the backend
    // throws.
    return FPrinter->HasDevice();
  } catch (const std::exception&) {
    ShowMessageDlg(QStringLiteral("Error: Cannot access printer driver!\n\n"
                                  "Please check your standard printer. Maybe no printer defined.\n"
                                  "If you want to print over a network, then maybe the network "
                                  "resource is not at all or not anymore available."),
                   mtError, mbOK, 0);
    return false;
  }
}

bool TPreviewDialog::Execute(const TOnPrintEvent& OnPrint, const TOnPrintEvent& OnPreviewPaint,
                             const TOnPrintEvent& OnBitmapPaint, TAutoPrintMode AutoPrint,
                             const QString& AutoFileName)
{
  return Run(0, 0, false, AutoPrint, OnPrint, OnPreviewPaint, OnBitmapPaint, AutoFileName);
}

bool TPreviewDialog::ExecuteEx(int BmpWidth, int BmpHeight, TAutoPrintMode AutoPrint,
                               const TOnPrintEvent& OnPrint, const TOnPrintEvent& OnPreviewPaint,
                               int XRes, int YRes, const QString& AutoFileName)
{
  // An unusable size becomes 0 x 0. Run still treats the job as one of fixed size, but clears the
  // bitmap and hides the ratio box.
  const QSize size = BmpWidth <= 0 || BmpHeight <= 0
                         ? QSize(0, 0)
                         : FixedBitmapSize(BmpWidth, BmpHeight, XRes, YRes);
  return Run(size.width(), size.height(), true, AutoPrint, OnPrint, OnPreviewPaint, {},
             AutoFileName);
}

bool TPreviewDialog::Run(int BmpWidth, int BmpHeight, bool fixedSize, TAutoPrintMode AutoPrint,
                         const TOnPrintEvent& OnPrint, const TOnPrintEvent& OnPreviewPaint,
                         const TOnPrintEvent& OnBitmapPaint, const QString& AutoFileName)
{
  if (!PrinterInstalled(AutoPrint == apmPrint || AutoPrint == apmPrintHide)) {
    ShowMessageDlg(QStringLiteral("Print function not available. No printer installed.\n"
                                  "There must be a printer installed prior to printing."),
                   mtError, mbOK, 0);
    return false;
  }
  // Held in an optional so that the wait cursor can end before the form opens; the early return
  // below restores it as well.
  std::optional<TWaitCursor> busy(std::in_place);
  if (!fixedSize && !PrinterDriverReachable())
    return false;

  auto form = std::make_unique<TfmPrintPreview>(*FPrinter);
  // Declared after the form and therefore destroyed before it, also on an exception: the dialog
  // lets go of the form while it still exists.
  struct TAtEnd {
    TPreviewDialog* dialog;
    ~TAtEnd() { dialog->AttachForm(nullptr); }
  } atEnd{this};
  AttachForm(form.get());
  // This may turn the printer, so it has to run before SetDefaults, which reads the page geometry
  // from the printer.
  FPrintInfo = ReadPrintSettings(*FPrinter);

  const bool bitmap = fixedSize && BmpWidth > 0 && BmpHeight > 0;
  form->SetDefaults(FPrintInfo);
  form->SetFixBitmapSize(bitmap ? BmpWidth : 0, bitmap ? BmpHeight : 0);
  form->SetSizeRatioVisible(bitmap);
  form->UseViewportPreview = UseViewportPreview;
  form->SetHelpTopic(HelpJump);
  // The form derives control states from the presence of these callbacks, and its next control
  // update takes them into account.
  form->OnPrint = OnPrint;
  form->OnPreviewPaint = OnPreviewPaint;
  form->OnBitmapPaint = OnBitmapPaint;
  busy.reset();
  const bool ok = form->Execute(AutoPrint, AutoFileName);
  // A run that was not confirmed leaves both the record and the stored settings unchanged.
  if (ok) {
    FPrintInfo = form->PrintInfo();
    WritePrintSettings(*FPrinter, FPrintInfo);
  }
  return ok;
}

void InitializePrintPreview()
{
  if (GetDefaultBitmapFileName() != QLatin1String("<none>"))
    return;
  // Only the last extension is dropped: a program file "tools.v2.exe" gives "tools.v2.bmp".
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  SetDefaultBitmapFileName(program + QStringLiteral(".bmp"));
}
