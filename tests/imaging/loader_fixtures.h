#pragma once
// Fixtures of the loader and builder suites: a small reader of the tests'
// own (several pages, a resolution of choice, a hook before each row's
// progress report), JPEG files that the decoder must refuse, a clock that
// threads may read while the test moves it, and the program's registry for
// the length of a test.
#include "core/text/bd_timer.h"
#include "imaging/readers/reader_graphic.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace loaderfix {

// One page of a test reader file.
struct TPage {
  int width = 4;
  int height = 4;
  int xResolution = 0;  // dots per inch as the file states them
  int yResolution = 0;
  int grey = 128;
};

// "TPGS", the page count, then per page its size, resolution and grey value.
QByteArray PagesFile(const std::vector<TPage>& pages);

// The test reader: grey pages, one progress report per row (percent
// row * 100 / height), RowHook called before each of them.
class TPagesGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;
  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;

  // Set before a load starts; called on the loading thread.
  static std::function<void(int row)> RowHook;
};

// The program's registry with the test reader added (extension "tpgs"),
// from construction to destruction; a registry that was there before stays.
class TScopedGlobalFormats {
public:
  TScopedGlobalFormats();
  ~TScopedGlobalFormats();
  TScopedGlobalFormats(const TScopedGlobalFormats&) = delete;
  TScopedGlobalFormats& operator=(const TScopedGlobalFormats&) = delete;

private:
  bool FOwn = false;
};

// A clock for timers read on other threads.
class TAtomicTickClock : public TTickClock {
public:
  [[nodiscard]] std::uint32_t Now() const override { return FNow.load(); }
  void Advance(std::uint32_t ms) { FNow += ms; }

private:
  std::atomic<std::uint32_t> FNow{0};
};

// A picture with detail, encoded with libjpeg directly.
QByteArray Jpeg(int width, int height, int quality = 90, bool progressive = false);
// A grey progressive JPEG of about 700 scans (every coefficient refined bit
// by bit): valid, but more scans than the decoder accepts.
QByteArray ManyScansJpeg();
// A small JPEG whose frame header claims width x height.
QByteArray JpegClaimingSize(int width, int height);

}  // namespace loaderfix
