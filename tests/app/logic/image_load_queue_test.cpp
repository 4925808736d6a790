/*
 * Drives TImageLoadQueue without reading a picture: a fake host hands out fake jobs, and a test
 * ends a job by calling ImageLoaderTerminate itself. A request goes to CreateLoader either
 * directly from LoadImage or from PostDelayedLoad by way of the Qt event loop, and the end of a
 * job comes back to the host as view, recent list and cursor calls. Queue and tests share one
 * TMainState, where the tests set indexes and flags and read the outcome. The host records its
 * calls in order, since the order of the steps at a load's end is checked too.
 */
#include "app/logic/image_load_queue.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// Start and Terminate only set flags, so neither one ends the job. A stopped job stays queued as
// well until ImageLoaderTerminate is called for it, which lets a test look at the queue between
// any two ends.
class FakeJob : public TImageLoaderJob {
public:
  FakeJob(QString fileName, int page) : fileName(std::move(fileName)), page(page) {}
  void Start() override { started = true; }
  bool Started() const override { return started; }
  void Terminate() override { terminated = true; }
  bool Terminated() const override { return terminated; }
  QString FileName() const override { return fileName; }
  int ImageIndex() const override { return page; }
  int ImageCount() const override { return 3; }
  bool HasBitmap() const override { return bitmap; }
  QString ErrorText() const override { return error; }

  QString fileName;
  QString error;
  int page;
  bool started = false;
  bool terminated = false;
  bool bitmap = true;
};

class FakeLoadHost : public TImageLoadHost {
public:
  // The raw pointer is noted before the queue takes ownership through the return value. With
  // endAtOnce the end is put on a zero timer, because the queue cannot hold the job yet while this
  // call is still running.
  std::unique_ptr<TImageLoaderJob> CreateLoader(const QString& fileName, int page) override
  {
    auto job = std::make_unique<FakeJob>(fileName, page);
    job->bitmap = bitmaps;
    jobs.push_back(job.get());
    if (queue && endAtOnce)
      QTimer::singleShot(0, [this, j = job.get()] { queue->ImageLoaderTerminate(j); });
    return job;
  }
  void Beep() override { ++beeps; }
  void ShowLoading(const QString&) override {}
  void EndLoading() override {}
  // Folds the arguments into one text so that a test can compare a whole call: a transformed img0
  // with rotation 1 and flip 2 becomes "/photos/img0.jpg turned 1/2".
  void ShowBitmap(TImageLoaderJob& job, bool transform, int rotation, int flip) override
  {
    shown.push_back(job.FileName().toStdString() + (transform ? " turned " : " as is ") +
                    std::to_string(rotation) + "/" + std::to_string(flip));
    ends.push_back("shown");
  }
  void ClearView() override
  {
    shown.push_back("cleared");
    ends.push_back("cleared");
  }
  void ShowLoadError(const QString& text) override { ends.push_back("error " + text.toStdString()); }
  // Answers from the switch that new jobs copy into their bitmap flag, so view and job agree as
  // long as a test sets it before the load.
  bool ShowsImage() const override { return bitmaps; }
  void AddRecentImage(const QString& fileName) override { recent.push_back(fileName); }
  void LoadEnded() override { ends.push_back("items"); }
  void SyncListSelection() override { ends.push_back("sync"); }
  void StopSlideShow() override {}
  void StartSuspendedSlideShow() override { ends.push_back("show started"); }
  void SetDefaultCursor() override { ends.push_back("cursor"); }
  void CommandLinePrint() override { ends.push_back("print"); }

  TImageLoadQueue* queue = nullptr;
  bool endAtOnce = false;
  bool bitmaps = true;
  int beeps = 0;
  std::vector<FakeJob*> jobs;  // owned by the queue; valid while queued
  std::vector<std::string> shown;
  std::vector<QString> recent;
  // What the end of a load did to the window, in order.
  std::vector<std::string> ends;
};

class ImageLoadQueueTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const timespec time{1700000000, 0};
    // The list holds img0 to img2, while FIndex counts from 1: FIndex 3 selects img2.
    for (int i = 0; i < 3; ++i)
      fState.FFileList.AddFile(QString("/photos/img%1.jpg").arg(i), time, 100, tfbImage);
    fHost.queue = &fQueue;
  }
  // Posted loads do nothing until this runs, so several posts can be piled up first.
  void Pump() { QCoreApplication::processEvents(); }

  TMainState fState;
  FakeLoadHost fHost;
  // Declared last because it is built from references to the state and the host. Destruction runs
  // in reverse, so both still exist when the queue goes.
  TImageLoadQueue fQueue{fState, fHost};
};

// All three posts are made before the loop runs. They give two beeps, one fewer than the posts,
// and a single job for the last index.
TEST_F(ImageLoadQueueTest, ThreeSelectionChangesGiveTwoBeepsAndOneLoad)
{
  fState.FIndex = 1;
  fQueue.PostDelayedLoad(-1);
  fState.FIndex = 2;
  fQueue.PostDelayedLoad(-1);
  fState.FIndex = 3;
  fQueue.PostDelayedLoad(-1);
  Pump();
  EXPECT_EQ(fHost.beeps, 2);
  ASSERT_EQ(fHost.jobs.size(), 1u);
  EXPECT_EQ(fHost.jobs[0]->fileName, "/photos/img2.jpg");
  EXPECT_TRUE(fHost.jobs[0]->started);
  EXPECT_EQ(fState.FFileName, "/photos/img2.jpg");
}

// With FClosing set, running the loop creates no job and leaves no post counted as pending.
TEST_F(ImageLoadQueueTest, ClosingPostsNothing)
{
  fState.FIndex = 1;
  fState.FClosing = true;
  fQueue.PostDelayedLoad(-1);
  Pump();
  EXPECT_TRUE(fHost.jobs.empty());
  EXPECT_EQ(fQueue.PendingPosts(), 0);
}

TEST_F(ImageLoadQueueTest, OnlyTheNewestQueuedRequestIsShown)
{
  fQueue.LoadImage("/photos/img0.jpg", -1);
  fQueue.LoadImage("/photos/img1.jpg", -1);
  fQueue.LoadImage("/photos/img2.jpg", -1);
  ASSERT_EQ(fHost.jobs.size(), 3u);
  FakeJob* running = fHost.jobs[0];
  FakeJob* older = fHost.jobs[1];
  FakeJob* newest = fHost.jobs[2];
  // The first request starts at once and the later ones wait for it. Each new request marks the
  // earlier ones as terminated, the running one included, so only the last keeps its flag down.
  EXPECT_TRUE(running->started);
  EXPECT_FALSE(older->started);
  EXPECT_TRUE(running->terminated);
  EXPECT_TRUE(older->terminated);
  EXPECT_FALSE(newest->terminated);

  // The stopped ones end and leave the view alone; their end starts the rest.
  fQueue.ImageLoaderTerminate(running);
  EXPECT_TRUE(fHost.shown.empty());
  // The older job is started although it was already told to stop. It therefore has to end like
  // the others before the queue is empty.
  EXPECT_TRUE(older->started);
  EXPECT_TRUE(newest->started);
  fQueue.ImageLoaderTerminate(older);
  EXPECT_TRUE(fHost.shown.empty());
  EXPECT_TRUE(fState.FFileNameLoaded.isEmpty());

  fQueue.ImageLoaderTerminate(newest);
  EXPECT_EQ(fHost.shown, std::vector<std::string>{"/photos/img2.jpg as is 0/0"});
  // The loaded name, page count and recent list are filled only by the job that was not stopped.
  // The count of 3 comes from the job's ImageCount.
  EXPECT_EQ(fState.FFileNameLoaded, "/photos/img2.jpg");
  EXPECT_EQ(fState.FImgCount, 3);
  EXPECT_EQ(fHost.recent, std::vector<QString>{"/photos/img2.jpg"});
  EXPECT_EQ(fQueue.QueuedCount(), 0);
  EXPECT_EQ(fState.FInProcedure, 0);
}

TEST_F(ImageLoadQueueTest, PageLoadKeepsTheRotationAWholeLoadResetsIt)
{
  fQueue.LoadImage("/photos/img0.jpg", -1);
  fQueue.ImageLoaderTerminate(fHost.jobs[0]);
  fState.FImgRot = 5;  // turned right five times: one quarter turn
  fState.FImgFlip = 2;
  // A page of 0 or more keeps the turn and flip. The rotation reaches the view reduced to a full
  // circle, 5 becoming 1, while flip 2 passes unchanged.
  fQueue.LoadImage("/photos/img0.jpg", 1);
  fQueue.ImageLoaderTerminate(fHost.jobs[1]);
  // Page -1 asks for the whole file and drops the turn even though the file name is the same,
  // hence "as is 0/0" again.
  fQueue.LoadImage("/photos/img0.jpg", -1);
  fQueue.ImageLoaderTerminate(fHost.jobs[2]);
  EXPECT_EQ(fHost.shown, (std::vector<std::string>{"/photos/img0.jpg as is 0/0",
                                                   "/photos/img0.jpg turned 1/2",
                                                   "/photos/img0.jpg as is 0/0"}));
  EXPECT_EQ(fState.FImgRot, 0);
}

TEST_F(ImageLoadQueueTest, AnEndedLoadStartsAWaitingShowOnceTheViewHoldsItsImage)
{
  // A slide show made while its first image was loading starts after the
  // view took that image, the cursor follows the full screen at the end,
  // and a stopped loader does neither.
  fQueue.LoadImage("/photos/img0.jpg", -1);
  fQueue.LoadImage("/photos/img1.jpg", -1);
  fQueue.ImageLoaderTerminate(fHost.jobs[0]);
  EXPECT_TRUE(fHost.ends.empty());
  fQueue.ImageLoaderTerminate(fHost.jobs[1]);
  EXPECT_EQ(fHost.ends,
            (std::vector<std::string>{"shown", "show started", "items", "sync", "cursor"}));

  fHost.ends.clear();
  // Has to come before LoadImage, because a job copies the switch when it is created. The waiting
  // show is started after a load without a bitmap too; only the first step changes, from "shown"
  // to "cleared".
  fHost.bitmaps = false;
  fQueue.LoadImage("/photos/img2.jpg", -1);
  fQueue.ImageLoaderTerminate(fHost.jobs[2]);
  EXPECT_EQ(fHost.ends,
            (std::vector<std::string>{"cleared", "show started", "items", "sync", "cursor"}));
}

TEST_F(ImageLoadQueueTest, FailedLoadEmptiesTheViewAndKeepsTheRecentList)
{
  fHost.bitmaps = false;
  fQueue.LoadImage("/photos/img0.jpg", -1);
  fQueue.ImageLoaderTerminate(fHost.jobs[0]);
  EXPECT_EQ(fHost.shown, std::vector<std::string>{"cleared"});
  EXPECT_TRUE(fHost.recent.empty());
}

TEST_F(ImageLoadQueueTest, PageStepsStayWithinThePages)
{
  fState.FIndex = 1;
  fState.FImgCount = 3;
  // Pages count from 0, so 2 is the last of three and a step forward posts nothing. The step back
  // asks for page 1.
  fState.FImgIndex = 2;
  fQueue.ActViewPgNextExecute();
  EXPECT_EQ(fQueue.PendingPosts(), 0);
  fQueue.ActViewPgPrevExecute();
  Pump();
  ASSERT_EQ(fHost.jobs.size(), 1u);
  EXPECT_EQ(fHost.jobs[0]->page, 1);
}

TEST_F(ImageLoadQueueTest, EnsureImageLoadedNeedsNothingWhenShown)
{
  // Equal names mean the wanted file is already in the view, so the call returns true without a
  // post or a job.
  fState.FFileName = fState.FFileNameLoaded = "/photos/img0.jpg";
  EXPECT_TRUE(fQueue.EnsureImageLoaded());
  EXPECT_EQ(fQueue.PendingPosts(), 0);
  EXPECT_TRUE(fHost.jobs.empty());
}

TEST_F(ImageLoadQueueTest, EnsureImageLoadedEndsAfterAFailedLoad)
{
  fHost.endAtOnce = true;
  fHost.bitmaps = false;
  fState.FIndex = 2;
  fState.FFileName = "/photos/img1.jpg";
  // No test code pumps events here, so the zero timer set by endAtOnce can fire only inside this
  // call. A load that gives no bitmap must still end the wait and take FForceLoad back.
  fQueue.EnsureImageLoaded();
  EXPECT_EQ(fHost.shown, std::vector<std::string>{"cleared"});
  EXPECT_FALSE(fState.FForceLoad);
  EXPECT_EQ(fQueue.QueuedCount(), 0);
}

TEST_F(ImageLoadQueueTest, EnsureImageLoadedEndsWhenClosingBegins)
{
  // The loader never ends; the window closing ends the wait.
  fState.FIndex = 2;
  fState.FFileName = "/photos/img1.jpg";
  // Fires from within the wait below, which would otherwise go on, as nothing ends the fake job.
  QTimer::singleShot(20, [this] { fState.FClosing = true; });
  EXPECT_FALSE(fQueue.EnsureImageLoaded());
  EXPECT_FALSE(fState.FForceLoad);
  EXPECT_TRUE(fHost.shown.empty());
}

}  // namespace

// The print switch is served once, at the first loader end, and only with an
// image in the view.
struct PrintSwitchCase {
  const char* name;
  bool bitmap;
  // Running totals after each of the two loads, not prints per load: {1, 1} is one print at the
  // first end and none at the second.
  std::vector<int> printsAfterEachEnd;
};

class ImageLoadQueuePrintSwitch : public ImageLoadQueueTest,
                                  public ::testing::WithParamInterface<PrintSwitchCase> {};

TEST_P(ImageLoadQueuePrintSwitch, ServedAtTheFirstLoaderEnd)
{
  fHost.bitmaps = GetParam().bitmap;
  // Raised once, before the loop, so the second load shows that the switch does not come back.
  fState.FSwPrint = true;
  std::vector<int> prints;
  for (int i = 0; i < 2; ++i) {
    fQueue.LoadImage(QString("/photos/img%1.jpg").arg(i), -1);
    fQueue.ImageLoaderTerminate(fHost.jobs.back());
    prints.push_back(int(std::count(fHost.ends.begin(), fHost.ends.end(), "print")));
    EXPECT_FALSE(fState.FSwPrint) << "cleared at the first end whatever the load gave";
  }
  EXPECT_EQ(prints, GetParam().printsAfterEachEnd);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Loads, ImageLoadQueuePrintSwitch,
    ::testing::Values(PrintSwitchCase{"GoodLoadPrintsOnce", true, {1, 1}},
                      PrintSwitchCase{"FailedLoadPrintsNothing", false, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });
