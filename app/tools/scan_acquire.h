#pragma once
// One page from a scanner on a worker thread, under the wait window whose
// Cancel stops the scan; the page then reaches the caller on the main thread.
#include "core/system/thread_ex.h"
#include "platform/sane_scanner.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;
class TBitmapRes;

extern QString slngScanning;      // "%s": the device
extern QString slngScanReceived;  // "%s": the amount received
// Registers them with the unit "fmscan" (done by every scan; repeating it
// is harmless).
void RegisterScanAcquireTexts();

enum class TScanOutcome { soScanned, soCancelled, soFailed };
struct TScanResult {
  TScanOutcome Outcome = TScanOutcome::soFailed;
  TSanePage Page;
  QString Error;  // for soFailed
};

// The worker: scans one page from the device and keeps the outcome.
class TThScanAcquire : public TThreadEx {
 public:
  TThScanAcquire(TSaneScanner& scanner, const QString& deviceName);
  ~TThScanAcquire() override;

  // Read once the thread has ended.
  [[nodiscard]] const TScanResult& Result() const { return FResult; }
  // Bytes so far and expected (-1 while unknown), from any thread.
  [[nodiscard]] std::int64_t Received() const { return FReceived.load(); }
  [[nodiscard]] std::int64_t Expected() const { return FExpected.load(); }

 protected:
  void run() override;

 private:
  TSaneScanner& FScanner;
  QString FDeviceName;
  TScanResult FResult;
  std::atomic<std::int64_t> FReceived{0};
  std::atomic<std::int64_t> FExpected{-1};
};

// Scans one page under the wait window and returns when the worker has
// ended. Cancel in the wait window stops the scanner and calls onCancel.
TScanResult AcquireScan(TSaneScanner& scanner, const TSaneDevice& device,
                        const std::function<void()>& onCancel = {}, QWidget* owner = nullptr);

// The scanned page as the view's bitmap, with the device's resolution (the
// screen's when it told none).
void ScanPageToBitmap(const TSanePage& page, TBitmapRes& bitmap);
