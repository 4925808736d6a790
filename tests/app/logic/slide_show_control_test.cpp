/*
 * Checks the slide show from two sides. TSlideShowControl runs against fakes: the hosts log what
 * they are told, and the factory hands out a FakeShow whose slides and end the test triggers by
 * hand through the callbacks in its setup. This covers the start, the wait for a load, the move
 * from slide to slide, the end and the hold on the screen saver. TThreadSlideShowRun then runs for
 * real with loaders that answer at once, and the tests wait in the event loop for its callbacks.
 */
#include "app/logic/slide_show_control.h"

#include "app/logic/main_texts.h"
#include "tests/app/logic/fake_full_screen_host.h"
#include "tests/support/test_env.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <string>
#include <vector>

namespace {

bool Has(const std::vector<std::string>& calls, const std::string& call)
{
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The size shows up in the host's log: a slide made from this bitmap reads "slide 2x2".
TBitmap SmallBitmap()
{
  return TBitmap(QImage(2, 2, TBitmap::ImageFormatFor(TPixelFormat::pf24bit)), TPixelFormat::pf24bit);
}

// A show that only records what it is told.
class FakeShow : public TSlideShowRun {
public:
  explicit FakeShow(TSlideShowSetup setup) : setup(std::move(setup)) {}
  void Start() override { started = true; }
  bool Started() const override { return started; }
  void Terminate() override { terminated = true; }
  bool AutoCompleted() const override { return autoCompleted; }
  // Still true after Terminate(): as with a thread, being told to stop is not yet the end, which
  // End() has to bring.
  bool Running() const override { return started && !ended; }

  // The show's end as its thread reports it.
  void End()
  {
    // Set before the callback, so that Running() is already false for the handler. The handler may
    // free this show, so no member is touched after the call.
    ended = true;
    setup.OnTerminate(this);
  }

  TSlideShowSetup setup;
  bool started = false;
  bool terminated = false;
  bool autoCompleted = false;
  bool ended = false;
};

class FakeSlideShowHost : public TSlideShowHost {
public:
  void MarkSelectedEntries() override { calls.push_back("mark selection"); }
  bool ImageLoadUnderWay() const override { return loadUnderWay; }
  void ClearView() override { calls.push_back("view cleared"); }
  void ShowViewMessage(const QString& message) override
  {
    calls.push_back("message " + message.toStdString());
  }
  void ShowSlide(const TBitmap& bitmap) override
  {
    calls.push_back("slide " + std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()));
  }
  void ShowMainMenu(bool show) override { menuShown = show; }
  int ListSelectedCount() const override { return selectedRows; }
  void ClearListSelection() override
  {
    calls.push_back("list selection cleared");
    // Brings the count in line with the logged call, so that a later slide sees no selected rows.
    selectedRows = 0;
  }
  void SyncListSelection() override { calls.push_back("sync"); }
  void InhibitScreenSaver(bool on) override { inhibited = on; }
  void UpdateItems() override
  {
    // Empty until the fixture's SetUp fills it; calling an empty std::function would throw.
    if (onUpdateItems)
      onUpdateItems();
  }

  bool loadUnderWay = true;
  bool menuShown = true;
  int selectedRows = 1;
  bool inhibited = false;
  std::function<void()> onUpdateItems;
  std::vector<std::string> calls;
};

class SlideShowControlTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const timespec time{1700000000, 0};
    // The order gives the positions the tests expect in FIndex, counted from 1: a.jpg is 1, b.jpg
    // is 2, c.jpg is 3.
    for (const char* name : {"/photos/a.jpg", "/photos/b.jpg", "/photos/c.jpg"})
      fState.FFileList.AddFile(name, time, 100, tfbImage);
    // Equal names mean that the current image is already loaded, so a show can start at once.
    // Tests that need a pending load change FFileName alone.
    fState.FFileName = fState.FFileNameLoaded = "/photos/a.jpg";
    fState.FIndex = 1;
    fState.FInitialized = true;
    fState.FPreferences.SlideShowDelayMS = 3000;
    fState.FPreferences.SlideShowAutoRestart = true;
    fState.FPreferences.SlideShowFullScreen = true;
    fState.FPreferences.SlideShowNoSaver = true;
    // As the window: the rule of the screen saver is handed on as the items
    // change.
    fHost.onUpdateItems = [this] { fControl.AppEventsMessage(); };
    // Entering or leaving full screen reports to the window fake, so it needs the same hook as the
    // host; fHost.inhibited then follows both kinds of change.
    fWindow.onUpdateItems = [this] { fControl.AppEventsMessage(); };
  }
  FakeShow& Show()
  {
    EXPECT_FALSE(fShows.empty());
    return *fShows.back();
  }

  TMainState fState;
  FakeFullScreenHost fWindow;
  TFullScreenControl fFullScreen{fState, fWindow};
  FakeSlideShowHost fHost;
  // Declared before fControl, whose factory fills it. The pointers do not own, so a show must not
  // be used through them once the control has let it go.
  std::vector<FakeShow*> fShows;  // owned by the control while it runs
  TSlideShowControl fControl{fState, fHost, fFullScreen, [this](const TSlideShowSetup& setup) {
                               auto show = std::make_unique<FakeShow>(setup);
                               // The address is noted before the unique_ptr is returned and
                               // ownership passes to the control.
                               fShows.push_back(show.get());
                               return show;
                             }};
};

TEST_F(SlideShowControlTest, AShowOfTheShownImageStartsAtOnceInTheImageWindow)
{
  // The action works as a switch: here, with no show, it starts one; in SlideShowEndTest, with a
  // show running, it stops it.
  fControl.ActSlideShowExecute();
  ASSERT_TRUE(fControl.SlideShowRunning());
  FakeShow& show = Show();
  EXPECT_TRUE(show.started);
  EXPECT_EQ(show.setup.List, &fState.FFileList);
  EXPECT_EQ(show.setup.StartFileName, "/photos/a.jpg");
  EXPECT_EQ(show.setup.Interval, 3000u);
  EXPECT_TRUE(show.setup.AutoRestart);
  // The whole log is compared, so a cleared view or a loading message would fail: the image is
  // already on the screen.
  EXPECT_EQ(fHost.calls, std::vector<std::string>{"mark selection"});
  EXPECT_FALSE(fHost.menuShown);
  EXPECT_TRUE(fFullScreen.IsFullScreenImage());
  EXPECT_TRUE(fHost.inhibited);

  // A second start makes no second show.
  fControl.SetSlideShow(true);
  EXPECT_EQ(fShows.size(), 1u);
}

TEST_F(SlideShowControlTest, WithoutTheFullScreenWishTheShowRunsInTheWindow)
{
  fState.FPreferences.SlideShowFullScreen = false;
  fControl.SetSlideShow(true);
  EXPECT_TRUE(Show().started);
  EXPECT_FALSE(fFullScreen.IsFullScreen());
  // Outside the image window the screen saver runs as usual.
  EXPECT_FALSE(fHost.inhibited);
}

TEST_F(SlideShowControlTest, AShowOfAnImageStillLoadingWaitsForTheLoad)
{
  // Now differs from FFileNameLoaded, and the host reports a load under way, so the show is made
  // but not started.
  fState.FFileName = "/photos/b.jpg";
  fControl.SetSlideShow(true);
  FakeShow& show = Show();
  EXPECT_FALSE(show.started);
  EXPECT_TRUE(Has(fHost.calls, "view cleared"));
  EXPECT_TRUE(Has(fHost.calls,
                  "message " + SubstText(slngLoadingImage, "/photos/b.jpg").toStdString()));
  // Stands for the end of the load, which is what releases the waiting show.
  fControl.StartSuspendedShow();
  EXPECT_TRUE(show.started);
}

TEST_F(SlideShowControlTest, WithNoLoadUnderWayTheShowStartsAtOnce)
{
  // No load would ever end to start it.
  fState.FFileName = "/photos/b.jpg";
  // The names differ as in the test before, but with nothing loading there is nothing to wait for.
  fHost.loadUnderWay = false;
  fControl.SetSlideShow(true);
  EXPECT_TRUE(Show().started);
}

TEST_F(SlideShowControlTest, EachSlideBecomesTheCurrentEntry)
{
  fControl.SetSlideShow(true);
  // Drops "mark selection" from the start, so that the log compared below holds the calls for the
  // slide alone.
  fHost.calls.clear();
  const TBitmap bitmap = SmallBitmap();
  // With one row selected, the selection is cleared before the sync, so that it can move on to the
  // new entry, and the picture comes last.
  Show().setup.OnNextSlide("/photos/c.jpg", &bitmap);
  EXPECT_EQ(fState.FFileName, "/photos/c.jpg");
  EXPECT_EQ(fState.FFileNameLoaded, "/photos/c.jpg");
  EXPECT_EQ(fState.FIndex, 3);
  EXPECT_EQ(fHost.calls,
            (std::vector<std::string>{"list selection cleared", "sync", "slide 2x2"}));

  // With several rows selected the selection stays: the show runs over them.
  fHost.calls.clear();
  // The limit lies between one row and two: one is just the current entry, two are a choice of the
  // user that must survive.
  fHost.selectedRows = 2;
  Show().setup.OnNextSlide("/photos/b.jpg", &bitmap);
  EXPECT_EQ(fState.FIndex, 2);
  EXPECT_EQ(fHost.calls, (std::vector<std::string>{"sync", "slide 2x2"}));

  // A slide still loading is announced by its name.
  fHost.calls.clear();
  // A null bitmap says that the slide is not ready. The message carries the bare file name, unlike
  // the full path shown while a show waits for its start.
  Show().setup.OnNextSlide("/photos/a.jpg", nullptr);
  EXPECT_EQ(fHost.calls,
            (std::vector<std::string>{"view cleared",
                                      "message " + SubstText(slngLoadingImage, "a.jpg").toStdString()}));
  // Still the position of b.jpg: the state moves with a finished slide, not with its announcement.
  EXPECT_EQ(fState.FIndex, 2);
}

TEST_F(SlideShowControlTest, AnEntryThatChangedStopsTheShowAndAVanishedOneIsPassedOver)
{
  fControl.SetSlideShow(true);
  const TBitmap bitmap = SmallBitmap();
  // The folder was listed anew meanwhile: one file went, one is another.
  fState.FFileList.Clear();
  const timespec time{1700000000, 0};
  fState.FFileList.AddFile("/photos/a.jpg", time, 100, tfbImage);
  // Differs from the b.jpg of the show in letter case alone. That near match counts as a changed
  // entry and stops the show, while c.jpg, which has no match at all, is passed over.
  fState.FFileList.AddFile("/photos/B.jpg", time, 100, tfbImage);
  fHost.calls.clear();

  Show().setup.OnNextSlide("/photos/c.jpg", &bitmap);
  EXPECT_FALSE(Show().terminated);
  EXPECT_TRUE(fHost.calls.empty());

  Show().setup.OnNextSlide("/photos/b.jpg", &bitmap);
  EXPECT_TRUE(Show().terminated);
  EXPECT_TRUE(fHost.calls.empty());
  // Neither call moved the current entry, although both came with a bitmap.
  EXPECT_EQ(fState.FFileName, "/photos/a.jpg");
}

struct EndRow {
  const char* name;
  // Decides what happens to the image window: a show that ran through to its last slide leaves
  // full screen, one that was stopped stays in it.
  bool autoCompleted;
  bool imageWindowAfter;
};
PICROVA_PRINT_ROW_BY_NAME(EndRow)

class SlideShowEndTest : public SlideShowControlTest, public ::testing::WithParamInterface<EndRow> {};

TEST_P(SlideShowEndTest, TheEndBringsTheMenuBackAndLeavesFullScreenOnlyAfterTheLastSlide)
{
  fControl.SetSlideShow(true);
  // Fetched while the show runs; End() reaches the control, which lets the show go, so the pointer
  // is not used after that.
  FakeShow* show = &Show();
  if (!GetParam().autoCompleted) {
    fControl.ActSlideShowExecute();
    EXPECT_TRUE(show->terminated);
    // Told to stop, the show exists until its end comes.
    EXPECT_TRUE(fControl.SlideShowRunning());
  }
  // Set before End(), as the control asks for it while it handles the end.
  show->autoCompleted = GetParam().autoCompleted;
  show->End();
  EXPECT_FALSE(fControl.SlideShowRunning());
  EXPECT_TRUE(fHost.menuShown);
  EXPECT_EQ(fFullScreen.IsFullScreenImage(), GetParam().imageWindowAfter);
  EXPECT_FALSE(fHost.inhibited);
}

INSTANTIATE_TEST_SUITE_P(Rows, SlideShowEndTest,
                         ::testing::Values(EndRow{"AfterTheLastSlide", true, false},
                                           EndRow{"Stopped", false, true}));

TEST_F(SlideShowControlTest, AShowStoppedBeforeItsStartStillEnds)
{
  // Makes the show wait for a load, so that the stop comes before its start.
  fState.FFileName = "/photos/b.jpg";
  fControl.SetSlideShow(true);
  FakeShow& show = Show();
  ASSERT_FALSE(show.started);
  fControl.SetSlideShow(false);
  EXPECT_TRUE(show.terminated);
  // Started, so that it sees the stop and its end is reported.
  EXPECT_TRUE(show.started);
}

TEST_F(SlideShowControlTest, TheEndOfAnEarlierShowLeavesTheCurrentOneAlone)
{
  fControl.SetSlideShow(true);
  // A show the control has not made. Had it been taken for the current one, SlideShowRunning()
  // would turn false and the menu would come back.
  FakeShow stale{TSlideShowSetup{}};
  fControl.SlideShowTerminate(&stale);
  EXPECT_TRUE(fControl.SlideShowRunning());
  EXPECT_FALSE(fHost.menuShown);
}

struct SaverRow {
  const char* name;
  bool noSaver;
  bool show;
  bool imageWindow;
  // True in a single row, where the wish, the show and the image window come together; each of the
  // other rows takes one of them away.
  bool heldOff;
};
PICROVA_PRINT_ROW_BY_NAME(SaverRow)

class ScreenSaverRuleTest : public SlideShowControlTest,
                            public ::testing::WithParamInterface<SaverRow> {};

TEST_P(ScreenSaverRuleTest, TheScreenSaverIsHeldOffOnlyWhileAllThreeHold)
{
  const SaverRow& row = GetParam();
  fState.FPreferences.SlideShowNoSaver = row.noSaver;
  // Keeps the show from opening the image window by itself, so that the row's own column decides
  // about it.
  fState.FPreferences.SlideShowFullScreen = false;
  if (row.show)
    fControl.SetSlideShow(true);
  if (row.imageWindow)
    fFullScreen.EnterFullScreen(true);
  EXPECT_EQ(fControl.ScreenSaverHeldOff(), row.heldOff);
  // The rule and what the host was told are checked apart: the second also needs the hook from
  // SetUp, which passes the rule on when items change.
  EXPECT_EQ(fHost.inhibited, row.heldOff);
  // Leaving the image window ends the hold.
  if (row.imageWindow)
    fFullScreen.LeaveFullScreen();
  EXPECT_FALSE(fHost.inhibited);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScreenSaverRuleTest,
                         ::testing::Values(SaverRow{"AllThree", true, true, true, true},
                                           SaverRow{"NotWished", false, true, true, false},
                                           SaverRow{"NoShow", true, false, true, false},
                                           SaverRow{"InTheWindow", true, true, false, false}));

// ---- the real show on its thread

TEST(ThreadSlideShowRun, ShowsTheSlidesAfterTheFirstAndEndsOutsideItsThreadsSignal)
{
  // Declared before the run, which gets a bare pointer to it, so that the list is still there when
  // the run is destroyed.
  TBmpFileList list;
  const timespec time{1700000000, 0};
  for (const char* name : {"/photos/a.jpg", "/photos/b.jpg", "/photos/c.jpg"})
    list.AddFile(name, time, 100, tfbImage);
  // Slides that are ready at once.
  const TSlideLoaderFactory loads = [](const QString&, TSlideLoad::TDone done) {
    auto picture = std::make_unique<TBitmapRes>();
    picture->Bitmap() = SmallBitmap();
    // Answers inside the factory call, before a loader exists; the null result then stands for a
    // load with nothing left to wait for.
    done(std::move(picture));
    return std::unique_ptr<TSlideLoad>();
  };
  std::vector<std::string> slides;
  std::unique_ptr<TThreadSlideShowRun> run;
  bool ended = false;
  bool completed = false;
  TSlideShowSetup setup;
  setup.List = &list;
  setup.StartFileName = "/photos/a.jpg";
  setup.Interval = 1;
  setup.OnNextSlide = [&](const QString& file, const TBitmap* bitmap) {
    // Calls without a bitmap are announcements of a slide still loading and are left out, so the
    // list holds each shown slide once.
    if (bitmap)
      slides.push_back(file.toStdString());
  };
  setup.OnTerminate = [&](TSlideShowRun* sender) {
    // Has to come before the reset, as does the question for AutoCompleted(): afterwards the
    // sender is gone.
    EXPECT_EQ(sender, run.get());
    completed = sender->AutoCompleted();
    // The handler frees the show, as the window does.
    run.reset();
    ended = true;
  };
  run = std::make_unique<TThreadSlideShowRun>(setup, loads);
  run->Start();
  EXPECT_TRUE(run->Started());
  // Waits by running the event loop, so that the show's calls can reach this thread; a plain sleep
  // would hold them back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
  EXPECT_TRUE(completed);
  // a.jpg is missing because it is the start image: the show takes it as already on the screen and
  // goes on with the next one.
  EXPECT_EQ(slides, (std::vector<std::string>{"/photos/b.jpg", "/photos/c.jpg"}));
}

TEST(ThreadSlideShowRun, ARunningShowFreedByItsOwnerStopsAndReportsNoEnd)
{
  TBmpFileList list;
  const timespec time{1700000000, 0};
  for (const char* name : {"/photos/a.jpg", "/photos/b.jpg"})
    list.AddFile(name, time, 100, tfbImage);
  // Atomic, as the loader may be called on the show's thread while this one reads the count.
  std::atomic<int> loads{0};
  bool ended = false;
  TSlideShowSetup setup;
  setup.List = &list;
  setup.StartFileName = "/photos/a.jpg";
  // A minute between slides, together with the restart, keeps the show from coming to its own end
  // before the reset.
  setup.Interval = 60000;
  setup.AutoRestart = true;
  setup.OnTerminate = [&](TSlideShowRun*) { ended = true; };
  auto run = std::make_unique<TThreadSlideShowRun>(setup, [&](const QString&, TSlideLoad::TDone done) {
    ++loads;
    done(nullptr);
    return std::unique_ptr<TSlideLoad>();
  });
  run->Start();
  // Waits for the first load, so that the reset meets a show at work and not one that has yet to
  // begin.
  ASSERT_TRUE(QTest::qWaitFor([&] { return loads > 0; }, 30000));
  EXPECT_TRUE(run->Running());
  run.reset();
  // Its owner freed it: no end is reported to it afterwards.
  QTest::qWait(100);
  // The wait before it runs the event loop, so an end still queued at the reset would have arrived
  // by now.
  EXPECT_FALSE(ended);
}

}  // namespace
