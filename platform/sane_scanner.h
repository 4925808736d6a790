#pragma once
// The program's scanner interface on SANE: the device list, one page scanned
// from a device, a cancel that may come from another thread, and the frame
// assembly that turns the bytes of a scan into an image (a plain function,
// so that it can be fuzzed without a scanner).
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>

struct TSaneDevice {
  QString Name;  // for opening it
  QString Vendor;
  QString Model;
  QString Type;
};
// "Vendor Model", as the source choice shows a device.
QString SaneDeviceCaption(const TSaneDevice& device);

// The frame layout a device announces; the values are SANE's.
enum TSaneFrameFormat : int { sffGray = 0, sffRGB = 1, sffRed = 2, sffGreen = 3, sffBlue = 4 };
struct TSaneParameters {
  int Format = sffGray;
  bool LastFrame = true;
  int BytesPerLine = 0;
  int PixelsPerLine = 0;
  int Lines = 0;  // -1: not known before the scan ends
  int Depth = 0;  // bits per sample
};

class ESaneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The scan was cancelled.
class ESaneCancelled : public ESaneError {
 public:
  ESaneCancelled();
};

// Raises ESaneError for parameters no image can be made of: a frame format
// other than grey or RGB, a depth other than 1, 8, 16 for grey and 8, 16 for
// RGB, sides beyond the image bounds, bytes per line that cannot hold a line.
void CheckSaneParameters(const TSaneParameters& params);
// The most bytes the frame may take: its lines when known, else as many as
// the image bounds allow.
std::int64_t SaneFrameByteLimit(const TSaneParameters& params);
// The complete lines of the bytes (at most the announced ones) as an image:
// 1 bit Format_Mono (a set bit is black), grey Format_Indexed8 with a grey
// palette, RGB Format_RGB888; 16-bit samples (host byte order) keep their
// high byte. Raises ESaneError for bad parameters or no complete line.
QImage AssembleSaneFrame(const TSaneParameters& params, const QByteArray& data);

// A scanned page and the resolution the device scanned it at (0: not told).
struct TSanePage {
  QImage Image;
  double DotsPerInch = 0;
};

// SANE while it lives: initialised on construction, ended with the last
// scanner object. Devices and scans are used from one thread at a time;
// Cancel may come from any thread.
class TSaneScanner {
 public:
  // Progress of a scan on the scanning thread: bytes received and expected
  // (-1 while the page's length is not known).
  using TProgress = std::function<void(std::int64_t received, std::int64_t expected)>;

  TSaneScanner();
  ~TSaneScanner();
  TSaneScanner(const TSaneScanner&) = delete;
  TSaneScanner& operator=(const TSaneScanner&) = delete;

  // SANE answered its initialisation.
  [[nodiscard]] bool Loaded() const { return FLoaded; }
  // The devices there are, local and on the network. Raises ESaneError.
  QList<TSaneDevice> Devices();
  // One page from the device with its own settings. Raises ESaneCancelled
  // after a Cancel, ESaneError on any other failure.
  TSanePage Acquire(const QString& deviceName, const TProgress& progress = {});
  // Ends a scan under way (or the next one to start) from any thread.
  void Cancel();
  [[nodiscard]] bool CancelRequested() const { return FCancel.load(); }
  // Clears a cancel before the next scan.
  void ResetCancel() { FCancel = false; }

 private:
  bool FLoaded = false;
  std::atomic<bool> FCancel{false};
  QMutex FHandleLock;
  void* FHandle = nullptr;  // the open device, guarded by FHandleLock
};
