/*
 * Wraps an image loader thread as a queue job: starting it raises the started flag, and its end
 * calls the queue back.
 */
#include "app/logic/image_loader_job.h"

TThreadImageLoaderJob::TThreadImageLoaderJob(const QString& AFileName, int APage, TOnEnd AOnEnd)
    : FLoader(std::make_unique<TThImageLoader>(AFileName, false, true, APage))
{
  FLoader->SetOnTerminate([this, onEnd = std::move(AOnEnd)](TThImageLoader*) {
    if (onEnd)
      onEnd(this);
  });
}

void TThreadImageLoaderJob::Start()
{
  FStarted = true;
  FLoader->start();
}
