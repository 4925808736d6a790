#include "platform/sane_scanner.h"

#include <QMutexLocker>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The scanner library's routines, looked up when the first scanner object
// is made: a start of the program does not load SANE and its USB and
// network libraries. A failed load is tried again by the next object.
#define PICROVA_SANE_ROUTINES(X) \
  X(sane_init) \
  X(sane_exit) \
  X(sane_get_devices) \
  X(sane_open) \
  X(sane_close) \
  X(sane_get_option_descriptor) \
  X(sane_control_option) \
  X(sane_get_parameters) \
  X(sane_start) \
  X(sane_read) \
  X(sane_cancel) \
  X(sane_strstatus)

struct TSaneRoutines {
#define PICROVA_SANE_POINTER(name) decltype(&::name) name = nullptr;
  PICROVA_SANE_ROUTINES(PICROVA_SANE_POINTER)
#undef PICROVA_SANE_POINTER
};

TSaneRoutines gSane;  // complete once gSaneLoaded, under SaneLock
bool gSaneLoaded = false;

bool LoadSane()
{
  if (gSaneLoaded)
    return true;
  // Kept for the life of the process: its backends stay loaded beneath it.
  void* module = ::dlopen(PICROVA_SANE_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!module)
    return false;
  TSaneRoutines routines;
  bool complete = true;
#define PICROVA_SANE_LOOKUP(name) \
  routines.name = reinterpret_cast<decltype(&::name)>(::dlsym(module, #name)); \
  complete = complete && routines.name;
  PICROVA_SANE_ROUTINES(PICROVA_SANE_LOOKUP)
#undef PICROVA_SANE_LOOKUP
  if (!complete)
    return false;
  gSane = routines;
  gSaneLoaded = true;
  return true;
}

const TSaneRoutines& Sane() { return gSane; }

// The program's image bounds (the same as every reader's): no side beyond
// 65,535 pixels, no image beyond 2^28 pixels.
constexpr std::int64_t kMaxSide = 65535;
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
// Padding a device may add at the end of each line.
constexpr std::int64_t kMaxLinePadding = 65536;
constexpr int kReadChunk = 64 * 1024;

QMutex& SaneLock()
{
  static QMutex lock;
  return lock;
}
int gSaneUsers = 0;  // under SaneLock

QString StatusText(SANE_Status status)
{
  return QString::fromLocal8Bit(Sane().sane_strstatus(status));
}

[[noreturn]] void Fail(const QString& what, SANE_Status status)
{
  throw ESaneError((what + QStringLiteral(": ") + StatusText(status)).toStdString());
}

// Bytes of the samples of one line, without padding.
std::int64_t LineBytes(const TSaneParameters& p)
{
  const std::int64_t channels = p.Format == sffRGB ? 3 : 1;
  return (std::int64_t(p.PixelsPerLine) * channels * p.Depth + 7) / 8;
}

std::int64_t MaxLines(const TSaneParameters& p)
{
  const std::int64_t byPixels = kMaxPixels / std::max(1, p.PixelsPerLine);
  const std::int64_t bound = std::min(kMaxSide, byPixels);
  return p.Lines > 0 ? std::min<std::int64_t>(p.Lines, bound) : bound;
}

int Sample16High(const std::uint8_t* p)
{
  std::uint16_t value = 0;
  std::memcpy(&value, p, 2);  // host byte order, as SANE sends it
  return value >> 8;
}

// The resolution option of an open device in dots per inch; 0 when it has none.
double DeviceResolution(SANE_Handle handle)
{
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* option = Sane().sane_get_option_descriptor(handle, i);
    if (!option)
      return 0;
    if (!option->name || std::strcmp(option->name, SANE_NAME_SCAN_RESOLUTION) != 0)
      continue;
    if (option->size < SANE_Int(sizeof(SANE_Word)) || !SANE_OPTION_IS_ACTIVE(option->cap))
      return 0;
    std::vector<SANE_Word> value(std::size_t(option->size) / sizeof(SANE_Word) + 1);
    if (Sane().sane_control_option(handle, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD)
      return 0;
    if (option->type == SANE_TYPE_INT)
      return double(value[0]);
    if (option->type == SANE_TYPE_FIXED)
      return SANE_UNFIX(value[0]);
    return 0;
  }
}

}  // namespace

QString SaneDeviceCaption(const TSaneDevice& device)
{
  return (device.Vendor + u' ' + device.Model).trimmed();
}

ESaneCancelled::ESaneCancelled() : ESaneError("The scan was cancelled.") {}

void CheckSaneParameters(const TSaneParameters& p)
{
  if (p.Format == sffRed || p.Format == sffGreen || p.Format == sffBlue)
    throw ESaneError("The scanner sends its colours in separate passes, which is not supported.");
  if (p.Format != sffGray && p.Format != sffRGB)
    throw ESaneError("The scanner sends an image format that is not supported.");
  const bool depthOk = p.Format == sffGray ? (p.Depth == 1 || p.Depth == 8 || p.Depth == 16)
                                           : (p.Depth == 8 || p.Depth == 16);
  if (!depthOk)
    throw ESaneError("The scanner sends a colour depth that is not supported.");
  if (p.PixelsPerLine < 1 || p.PixelsPerLine > kMaxSide || p.Lines == 0 || p.Lines < -1 ||
      p.Lines > kMaxSide ||
      (p.Lines > 0 && std::int64_t(p.PixelsPerLine) * p.Lines > kMaxPixels))
    throw ESaneError("The scanned image is empty or too large.");
  const std::int64_t needed = LineBytes(p);
  if (p.BytesPerLine < needed || p.BytesPerLine > needed + kMaxLinePadding)
    throw ESaneError("The scanner's line length does not match its image width.");
}

std::int64_t SaneFrameByteLimit(const TSaneParameters& p)
{
  CheckSaneParameters(p);
  return std::int64_t(p.BytesPerLine) * MaxLines(p);
}

QImage AssembleSaneFrame(const TSaneParameters& p, const QByteArray& data)
{
  CheckSaneParameters(p);
  const std::int64_t lines = std::min<std::int64_t>(data.size() / p.BytesPerLine, MaxLines(p));
  if (lines < 1)
    throw ESaneError("The scanner sent no complete line of the image.");
  const int width = p.PixelsPerLine;
  const int height = int(lines);
  QImage image;
  if (p.Format == sffRGB) {
    image = QImage(width, height, QImage::Format_RGB888);
  } else if (p.Depth == 1) {
    image = QImage(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  } else {
    image = QImage(width, height, QImage::Format_Indexed8);
    QList<QRgb> grey(256);
    for (int i = 0; i < 256; ++i)
      grey[i] = qRgb(i, i, i);
    image.setColorTable(grey);
  }
  if (image.isNull())
    throw ESaneError("There is not enough memory for the scanned image.");

  const auto* source = reinterpret_cast<const std::uint8_t*>(data.constData());
  const std::int64_t lineBytes = LineBytes(p);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = source + std::int64_t(y) * p.BytesPerLine;
    std::uint8_t* out = image.scanLine(y);
    if (p.Depth != 16) {
      // 1 bit: SANE's set bit is black, index 1 of the table, MSB first as
      // Format_Mono holds it; 8 bits: samples as they are.
      std::memcpy(out, in, std::size_t(lineBytes));
      continue;
    }
    const int samples = width * (p.Format == sffRGB ? 3 : 1);
    for (int i = 0; i < samples; ++i)
      out[i] = std::uint8_t(Sample16High(in + 2 * i));
  }
  return image;
}

// ---- TSaneScanner

TSaneScanner::TSaneScanner()
{
  QMutexLocker lock(&SaneLock());
  if (gSaneUsers == 0) {
    SANE_Int version = 0;
    if (!LoadSane() || Sane().sane_init(&version, nullptr) != SANE_STATUS_GOOD)
      return;
  }
  ++gSaneUsers;
  FLoaded = true;
}

TSaneScanner::~TSaneScanner()
{
  Cancel();
  QMutexLocker lock(&SaneLock());
  if (FLoaded && --gSaneUsers == 0)
    Sane().sane_exit();
}

QList<TSaneDevice> TSaneScanner::Devices()
{
  if (!FLoaded)
    throw ESaneError("SANE is not installed.");
  const SANE_Device** list = nullptr;
  const SANE_Status status = Sane().sane_get_devices(&list, SANE_FALSE);
  if (status != SANE_STATUS_GOOD)
    Fail(QStringLiteral("The scanners could not be listed"), status);
  QList<TSaneDevice> devices;
  for (; list && *list; ++list) {
    const SANE_Device* d = *list;
    const auto text = [](const char* s) { return s ? QString::fromLocal8Bit(s) : QString(); };
    devices.append({text(d->name), text(d->vendor), text(d->model), text(d->type)});
  }
  return devices;
}

TSanePage TSaneScanner::Acquire(const QString& deviceName, const TProgress& progress)
{
  if (!FLoaded)
    throw ESaneError("SANE is not installed.");
  if (FCancel)
    throw ESaneCancelled();
  SANE_Handle handle = nullptr;
  const SANE_Status opened = Sane().sane_open(deviceName.toLocal8Bit().constData(), &handle);
  if (opened != SANE_STATUS_GOOD)
    Fail(QStringLiteral("The scanner \"%1\" could not be opened").arg(deviceName), opened);
  {
    QMutexLocker lock(&FHandleLock);
    FHandle = handle;
  }
  // The device is idled and closed however the scan ends; the handle is
  // withdrawn from Cancel first.
  const auto closer = [this](SANE_Handle h) {
    {
      QMutexLocker lock(&FHandleLock);
      FHandle = nullptr;
    }
    Sane().sane_cancel(h);
    Sane().sane_close(h);
  };
  const std::unique_ptr<void, decltype(closer)> guard(handle, closer);

  const double dpi = DeviceResolution(handle);
  if (FCancel)
    throw ESaneCancelled();
  const SANE_Status started = Sane().sane_start(handle);
  if (started == SANE_STATUS_CANCELLED || FCancel)
    throw ESaneCancelled();
  if (started != SANE_STATUS_GOOD)
    Fail(QStringLiteral("The scan could not be started"), started);

  SANE_Parameters raw{};
  const SANE_Status got = Sane().sane_get_parameters(handle, &raw);
  if (got != SANE_STATUS_GOOD)
    Fail(QStringLiteral("The scanner did not tell its image size"), got);
  TSaneParameters params;
  params.Format = int(raw.format);
  params.LastFrame = raw.last_frame != SANE_FALSE;
  params.BytesPerLine = raw.bytes_per_line;
  params.PixelsPerLine = raw.pixels_per_line;
  params.Lines = raw.lines;
  params.Depth = raw.depth;
  // Checked before any byte is kept, so that the buffer never grows beyond
  // what the image may hold.
  const std::int64_t limit = SaneFrameByteLimit(params);
  const std::int64_t expected = params.Lines > 0 ? limit : -1;

  QByteArray data;
  std::vector<SANE_Byte> chunk(kReadChunk);
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status status = Sane().sane_read(handle, chunk.data(), kReadChunk, &length);
    if (FCancel || status == SANE_STATUS_CANCELLED)
      throw ESaneCancelled();
    if (status == SANE_STATUS_EOF)
      break;
    if (status != SANE_STATUS_GOOD)
      Fail(QStringLiteral("The scan failed"), status);
    if (length < 0 || length > kReadChunk)
      throw ESaneError("The scanner returned a bad block of data.");
    if (data.size() + std::int64_t(length) > limit)
      throw ESaneError("The scanner sent more data than its image holds.");
    data.append(reinterpret_cast<const char*>(chunk.data()), length);
    if (progress)
      progress(data.size(), expected);
  }
  TSanePage page;
  page.Image = AssembleSaneFrame(params, data);
  // Only a resolution a device can have: anything else counts as not told.
  page.DotsPerInch = dpi >= 1 && dpi <= 100000 ? dpi : 0;
  return page;
}

void TSaneScanner::Cancel()
{
  FCancel = true;
  QMutexLocker lock(&FHandleLock);
  if (FHandle)
    Sane().sane_cancel(FHandle);
}
