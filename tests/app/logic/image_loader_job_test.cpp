/*
 * Runs one real loader job on a missing file and checks that its end still reaches the caller,
 * without a bitmap.
 */
#include "app/logic/image_loader_job.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(ThreadImageLoaderJob, AFailedLoadEndsOnTheMainThreadWithoutABitmap)
{
  TImageLoaderJob* ended = nullptr;
  TThreadImageLoaderJob job(QStringLiteral("/nonexistent/missing.jpg"), 0,
                            [&](TImageLoaderJob* j) { ended = j; });
  EXPECT_FALSE(job.Started());
  job.Start();
  EXPECT_TRUE(job.Started());
  QElapsedTimer clock;
  clock.start();
  // The end arrives while events are processed here. The limit of 30 seconds turns a lost end into
  // a failed test instead of a hang.
  while (!ended && clock.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(ended, &job);
  EXPECT_FALSE(job.HasBitmap());
  EXPECT_FALSE(job.Terminated());
  EXPECT_EQ(job.FileName(), QStringLiteral("/nonexistent/missing.jpg"));
}
