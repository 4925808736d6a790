#pragma once
// The queue's loader on a TThImageLoader thread: its end, handled on the
// main thread, goes to the queue's ImageLoaderTerminate.
#include "app/logic/image_load_queue.h"
#include "imaging/loading/image_loader.h"

#include <functional>
#include <memory>

class TThreadImageLoaderJob : public TImageLoaderJob {
public:
  using TOnEnd = std::function<void(TImageLoaderJob* AJob)>;

  TThreadImageLoaderJob(const QString& AFileName, int APage, TOnEnd AOnEnd);
  // The loader's own destructor stops and waits for a running thread.
  ~TThreadImageLoaderJob() override = default;

  void Start() override;
  [[nodiscard]] bool Started() const override { return FStarted; }
  void Terminate() override { FLoader->Terminate(); }
  [[nodiscard]] bool Terminated() const override { return FLoader->Terminated(); }
  [[nodiscard]] QString FileName() const override { return FLoader->FileName(); }
  [[nodiscard]] int ImageIndex() const override { return FLoader->ImageIndex(); }
  [[nodiscard]] int ImageCount() const override { return FLoader->ImageCount(); }
  [[nodiscard]] bool HasBitmap() const override { return FLoader->Bitmap() != nullptr; }
  [[nodiscard]] QString ErrorText() const override { return FLoader->Status(); }

  TThImageLoader& Loader() { return *FLoader; }

private:
  std::unique_ptr<TThImageLoader> FLoader;
  bool FStarted = false;
};
