/*
 * Scans one page on a worker thread while the calling thread keeps handling events and updating
 * the wait window. The worker leaves its outcome in FResult and its byte counts in two atomics,
 * which AcquireScan polls. FResult has no lock, so it is read after the thread has ended.
 */
#include "app/tools/scan_acquire.h"

#include "app/tools/tool_forms.h"
#include "core/text/bd_timer.h"
#include "core/files/file_helpers.h"
#include "core/system/user_registry.h"
#include "core/controls/wait_form.h"
#include "imaging/bitmap/bitmap_res.h"
#include "printing/message_format.h"

#include <QCoreApplication>

#include <cmath>

QString slngScanning = QStringLiteral("Scanning from %s ...");
QString slngScanReceived = QStringLiteral("%s received");

namespace {

const TTextVariable kAcquireTexts[] = {
  {u"*slngScanning", &slngScanning, u"Scanning from %s ..."},
  {u"*slngScanReceived", &slngScanReceived, u"%s received"},
};

}  // namespace

void RegisterScanAcquireTexts()
{
  RegisterToolTexts(QStringLiteral("fmscan"), kAcquireTexts);
}

TThScanAcquire::TThScanAcquire(TSaneScanner& scanner, const QString& deviceName)
    : FScanner(scanner), FDeviceName(deviceName)
{
}

TThScanAcquire::~TThScanAcquire()
{
  // A scan still running is stopped first, so that the wait is short.
  if (isRunning()) {
    // Without the cancel, the wait below would last until the page is complete.
    FScanner.Cancel();
    wait();
  }
}

void TThScanAcquire::run()
{
  try {
    FResult.Page = FScanner.Acquire(FDeviceName, [this](std::int64_t received, std::int64_t expected) {
      FExpected = expected;
      FReceived = received;
    });
    FResult.Outcome = TScanOutcome::soScanned;
  } catch (const ESaneCancelled&) {
    // A cancelled scan is kept apart from a failed one and carries no error text.
    FResult.Outcome = TScanOutcome::soCancelled;
  } catch (const std::exception& e) {
    FResult.Outcome = TScanOutcome::soFailed;
    FResult.Error = QString::fromUtf8(e.what());
  }
}

TScanResult AcquireScan(TSaneScanner& scanner, const TSaneDevice& device,
                        const std::function<void()>& onCancel, QWidget* owner)
{
  RegisterScanAcquireTexts();
  // Clears a cancel left by an earlier scan. Done before the worker starts, or it could wipe out
  // one meant for this scan.
  scanner.ResetCancel();
  TfmWait wait(owner);
  wait.Show(ApplicationTitle(), FormatMessage(slngScanning, {SaneDeviceCaption(device)}));
  TThScanAcquire worker(scanner, device.Name);
  worker.start();
  TBdTimer pace;
  pace.SetTime(250);
  bool cancelSent = false;
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Waits up to 20 ms for the worker to end, which also keeps the loop from spinning when no
    // events are pending.
    if (worker.wait(20))
      break;
    // The cancel is sent once; the loop then goes on until the worker has really ended.
    if (wait.Cancelled() && !cancelSent) {
      cancelSent = true;
      scanner.Cancel();
      if (onCancel)
        onCancel();
    }
    if (pace.TimeOut()) {
      const std::int64_t expected = worker.Expected();
      const std::int64_t received = worker.Received();
      // 50000 of 200000 bytes gives 25; an unknown (-1) or zero expected size gives -1 and avoids
      // the division.
      const int percent = expected > 0 ? int(received * 100 / expected) : -1;
      wait.ProgressStatus(percent, FormatMessage(slngScanReceived, {FormatByteSize(double(received))}),
                          QString());
      pace.SetTime(250);
    }
  }
  wait.Close();
  return worker.Result();
}

void ScanPageToBitmap(const TSanePage& page, TBitmapRes& bitmap)
{
  bitmap.Bitmap().SetImage(page.Image);
  // 300 dots per inch gives 300 / 0.0254 = 11811 pels per metre.
  const std::int32_t pelsPerMeter = page.DotsPerInch > 0
                                      ? std::int32_t(std::lround(page.DotsPerInch / 0.0254))
                                      : ScreenPelsPerMeter();
  bitmap.SetXPelsPerMeter(pelsPerMeter);
  bitmap.SetYPelsPerMeter(pelsPerMeter);
}
