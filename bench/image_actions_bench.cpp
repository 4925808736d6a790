// The rotate action on a folder: 50 camera-like photos (4000 x 3000) turned
// in place by TransformSelectedJpegs, the whole action as the menu runs it:
// each file read, turned with the EXIF fix-up, verified at 1/8, written to a
// sibling, the sibling flushed (fsync), renamed over the original, the
// folder flushed (fsync) and the date kept. bench/compare/rotate_folder.sh
// puts it beside exiftran -9 -i -p on copies of the same photos.
#include "app/logic/image_actions.h"
#include "bench/bench_photos.h"
#include "bench/bench_work.h"
#include "imaging/readers/format_registry.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPhotos = 50;

// The window's side does nothing: no wait window, no grid, no view.
struct TQuietHost : TImageActionsHost {
  QStringList Files;
  int Errors = 0;
  QStringList GetSelectedFiles() override { return Files; }
  void StopSlideShow() override {}
  void ShowTransformWait(const QString&, const QString&) override {}
  bool TransformWaitProgress(int, const QString&) override { return false; }
  void FreeTransformWait() override {}
  void ThumbModified(const QString&) override {}
  void ShellChange() override {}
  void PostDelayedLoad(int) override {}
  void EnsureImageLoaded() override {}
  void TurnView(TViewTurn) override {}
  void ShowImageTab() override {}
  void ShowError(const QString&) override { ++Errors; }
  void ShowInformation(const QString&) override {}
  void RefreshFolder(const QString&, const QString&) override {}
  bool ExecuteOpenDialog(TImageDialogs&) override { return false; }
  bool ExecuteSaveDialog(TImageDialogs&) override { return false; }
  bool ExecuteImageOptions(TSaveOptionsImage&) override { return false; }
  bool LoadUnderWay() const override { return false; }
  const TBitmapRes* ViewBitmap() const override { return nullptr; }
  QStringList ViewExifs() const override { return {}; }
  void Repaint() override {}
  void CopyViewToClipboard() override {}
  bool ClipboardHasImage() const override { return false; }
  void PasteIntoView() override {}
  void ActivateImageMasterPage() override {}
  void CloseImage() override {}
  void ClearTreeSelection() override {}
  void ActivateImagePageWhenFlipped() override {}
  void ResampleView(const TImgRebuildSetup&) override {}
  void UpdateItems() override {}
};

// Written once per run into the work folder: the photos ours turns, and a
// tiny one for the peer's start-up.
QStringList Photos()
{
  static const QStringList photos = [] {
    const QString folder = BenchWorkFolder() + "/rotate_folder";
    if (!QDir().mkpath(folder)) {
      std::fprintf(stderr, "rotate_folder: cannot make the work folder\n");
      std::exit(1);
    }
    QStringList files;
    for (int i = 0; i < kPhotos; ++i)
      files << QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i, 2, 10, QChar(u'0'));
    if (!QFile::exists(folder + "/ready")) {
      for (int i = 0; i < kPhotos; ++i)
        WriteNoisyJpeg(files[i], NoisyPhoto(4000, 3000, std::uint32_t(4711 + 13 * i)), 92);
      WriteNoisyJpeg(folder + "/tiny.jpg", NoisyPhoto(16, 16, 3), 92);
      QFile ready(folder + "/ready");
      if (!ready.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "rotate_folder: cannot mark the photos ready\n");
        std::exit(1);
      }
    }
    return files;
  }();
  return photos;
}

void BM_RotateFolderInPlace(benchmark::State& state)
{
  if (!GlobalFileFormatList())
    InitializeReaderFileFormats();
  TMainState mainState;
  TQuietHost host;
  host.Files = Photos();
  mainState.FFileName = host.Files.first();
  TImageActions actions(mainState, host);
  for (auto _ : state) {
    if (!actions.TransformSelectedJpegs(jt_ROT_90) || host.Errors > 0) {
      state.SkipWithError("a photo was not turned");
      break;
    }
  }
  state.counters["photos"] = kPhotos;
}
BENCHMARK(BM_RotateFolderInPlace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
