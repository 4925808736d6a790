/*
 * Drives TThSlideShow, a thread that loads slides ahead and hands them to the main thread one
 * interval apart. In the fixture TFakeLoads stands in for the loader and a hand-moved clock for
 * time; a test advances the clock, wakes the show and waits for a state it can observe. WaitUntil
 * handles events meanwhile, which is what lets the handovers reach the recorder in Shown. The end
 * of the code covers TManualResetEvent and a show with its own image loader on real files.
 */
#include "imaging/loading/slide_show.h"

#include "tests/imaging/loader_fixtures.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits on the show's thread guard only against a hang: a loaded machine
// runs it at its own pace.
constexpr int kHangMs = 30000;

// Handles events until pred holds or the guard has passed.
template <class Pred>
bool WaitUntil(Pred pred)
{
  // qWaitFor handles events between its checks of pred, so handovers arrive during the wait; it
  // returns false if pred still fails at the limit.
  return QTest::qWaitFor(pred, kHangMs);
}

// The picture has to be non-empty, because the recorder counts an empty bitmap as no picture.
std::unique_ptr<TBitmapRes> SmallPicture()
{
  auto picture = std::make_unique<TBitmapRes>();
  picture->Bitmap() = TBitmap(QImage(2, 2, TBitmap::ImageFormatFor(TPixelFormat::pf24bit)), TPixelFormat::pf24bit);
  return picture;
}

// Loads that end at once with a picture, fail for the names in Failing, or
// wait for a stop when their name is in Held.
class TFakeLoads {
public:
  class TLoad : public TSlideLoad {
  public:
    TLoad(TFakeLoads& owner, TDone done) : FOwner(owner), FDone(std::move(done)) {}
    void Stop() override
    {
      ++FOwner.Stops;
      Finish(nullptr);
    }
    void Finish(std::unique_ptr<TBitmapRes> picture)
    {
      // exchange returns the old value, so only the first caller sees false and reports. A Stop
      // after a normal finish, or one racing with it on another thread, therefore cannot call
      // FDone a second time.
      if (!FFinished.exchange(true))
        FDone(std::move(picture));
    }

  private:
    TFakeLoads& FOwner;
    TDone FDone;
    std::atomic<bool> FFinished{false};
  };

  TSlideLoaderFactory Factory()
  {
    return [this](const QString& name, TSlideLoad::TDone done) -> std::unique_ptr<TSlideLoad> {
      {
        std::lock_guard lock(FLock);
        FRequested.push_back(name.toStdString());
      }
      // The request is recorded before the throw, so refused names count too. The three name sets
      // are read without the lock and have to be filled before the show starts.
      if (Throwing.count(name.toStdString()))
        throw std::runtime_error("no loader");
      auto load = std::make_unique<TLoad>(*this, std::move(done));
      if (Held.count(name.toStdString()))
        return load;
      // The callback fires before the factory has returned the load, so the show has to accept a
      // result for a load it does not hold yet.
      load->Finish(Failing.count(name.toStdString()) ? nullptr : SmallPicture());
      return load;
    };
  }
  std::vector<std::string> Requested()
  {
    std::lock_guard lock(FLock);
    return FRequested;
  }
  std::size_t RequestCount() { return Requested().size(); }

  std::set<std::string> Failing;
  std::set<std::string> Held;
  std::set<std::string> Throwing;
  std::atomic<int> Stops{0};

private:
  std::mutex FLock;
  std::vector<std::string> FRequested;
};

struct TShown {
  std::string Name;
  bool HasPicture;
  std::uint32_t Tick;
  std::size_t LoadsSoFar;
  bool OnMainThread;
};

// The list cannot be copied or moved: it comes on the heap.
std::unique_ptr<TBmpFileList> MakeList(const std::vector<std::string>& names,
                                       const std::set<std::string>& selected = {},
                                       const std::map<std::string, TBmpFileType>& types = {})
{
  auto made = std::make_unique<TBmpFileList>();
  TBmpFileList& list = *made;
  const struct timespec time {};
  for (const std::string& name : names) {
    const auto type = types.find(name);
    list.AddFile(QString::fromStdString(name), time, 10,
                 type == types.end() ? tfbImage : type->second);
    if (selected.count(name))
      list[list.Count() - 1]->Selected = true;
  }
  return made;
}

std::vector<std::string> Names(const TBmpFileList& list)
{
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i)
    names.push_back(list[i]->FileName.toStdString());
  return names;
}

std::vector<std::string> TenNames()
{
  std::vector<std::string> names;
  for (int i = 1; i <= 10; ++i)
    names.push_back("/p/" + std::to_string(i) + ".jpg");
  return names;
}

// A show over a fake loader with a recorder of what reaches the main thread.
class SlideShowTest : public ::testing::Test {
protected:
  // Callers pass a temporary list that is gone when Make returns, before start is called. The show
  // therefore has to take what it needs from the list in its constructor.
  void Make(const TBmpFileList& list, const std::string& start, std::uint32_t interval = 1000)
  {
    Show = std::make_unique<TThSlideShow>(list, QString::fromStdString(start), Loads.Factory(),
                                          &Clock);
    // Show is held by a unique_ptr; a show that freed itself would be deleted twice.
    Show->SetFreeOnTerminate(false);
    Show->SetInterval(interval);
    Show->SetOnNextSlide([this](TThSlideShow*, const QString& name, const TBitmap* bitmap) {
      Shown.push_back({name.toStdString(), bitmap && !bitmap->Empty(), Clock.Now(),
                       Loads.RequestCount(),
                       QThread::currentThread() == QCoreApplication::instance()->thread()});
    });
  }
  // Moves the clock and wakes the show, so that it looks at once.
  void Advance(std::uint32_t ms)
  {
    // Time moves before the wake-up; the other way round the show could look at the old time and
    // sleep again.
    Clock.Advance(ms);
    Show->WakeUp();
  }
  void TearDown() override
  {
    // The thread is ended here even after a failed assertion, while the clock, the loads and the
    // recorder it uses still exist.
    if (Show) {
      Show->Terminate();
      Show->WaitFor();
    }
  }

  // Clock, Loads and Shown are declared before Show, so they are destroyed after it; the show and
  // its loads refer to them.
  loaderfix::TAtomicTickClock Clock;
  TFakeLoads Loads;
  std::vector<TShown> Shown;
  std::unique_ptr<TThSlideShow> Show;
};

// ---- the list of slides

struct SelectionRow {
  const char* name;
  std::vector<std::string> files;
  std::set<std::string> selected;
  std::map<std::string, TBmpFileType> types;
  std::string start;
  std::vector<std::string> slides;
  // Counted within the remaining slides; the show goes on with the one after it, so -1 means that
  // the first slide comes next.
  int startIndex;
};
PICROVA_PRINT_ROW_BY_NAME(SelectionRow)

class SlideShowSelection : public ::testing::TestWithParam<SelectionRow> {};

TEST_P(SlideShowSelection, KeepsTheSlidesAndFindsTheStart)
{
  const SelectionRow& row = GetParam();
  TFakeLoads loads;
  TThSlideShow show(*MakeList(row.files, row.selected, row.types),
                    QString::fromStdString(row.start), loads.Factory());
  EXPECT_EQ(Names(show.SlideList()), row.slides);
  EXPECT_EQ(show.StartIndex(), row.startIndex);
}

const std::vector<std::string> kABCDE = {"a", "b", "c", "d", "e"};

// A selection counts from two files on, and sounds are dropped. With a, b and e as sounds and d as
// the start, c and d remain and the index falls from 3 to 1. An unknown start gives 0 in the whole
// list but -1 when it lies outside a selection.
INSTANTIATE_TEST_SUITE_P(
    Table, SlideShowSelection,
    ::testing::Values(
        SelectionRow{"nothing_selected", kABCDE, {}, {}, "d", kABCDE, 3},
        SelectionRow{"one_selected_counts_as_none", kABCDE, {"b"}, {}, "d", kABCDE, 3},
        SelectionRow{"start_not_in_list", kABCDE, {}, {}, "x", kABCDE, 0},
        SelectionRow{"start_case_differs", kABCDE, {}, {}, "D", kABCDE, 3},
        SelectionRow{"three_selected", kABCDE, {"a", "c", "e"}, {}, "c", {"a", "c", "e"}, 1},
        SelectionRow{"start_not_selected", kABCDE, {"a", "c", "e"}, {}, "d", {"a", "c", "e"}, -1},
        SelectionRow{"sounds_before_start_move_it",
                     kABCDE,
                     {},
                     {{"a", tfbSoundMP3}, {"b", tfbSoundWAV}, {"e", tfbSoundMID}},
                     "d",
                     {"c", "d"},
                     1},
        // The sound on screen: the next slide is the one after it.
        SelectionRow{"start_is_a_sound", kABCDE, {}, {{"c", tfbSoundMP3}}, "c",
                     {"a", "b", "d", "e"}, 1},
        SelectionRow{"first_is_the_sound_start", kABCDE, {}, {{"a", tfbSoundMP3}}, "a",
                     {"b", "c", "d", "e"}, -1},
        SelectionRow{"only_sounds", {"a", "b"}, {}, {{"a", tfbSoundMP3}, {"b", tfbSoundWAV}},
                     "a", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the show

TEST_F(SlideShowTest, ShowsTheFollowingSlidesOneIntervalApartAndCompletes)
{
  Make(*MakeList(TenNames()), "/p/5.jpg");
  Show->start();
  // Three slides are prepared ahead, no more.
  ASSERT_TRUE(WaitUntil([&] { return Loads.RequestCount() == 3; }));
  for (int n = 6; n <= 10; ++n) {
    const std::size_t before = Shown.size();
    Advance(999);
    // One millisecond left proves that the show has seen the new time. Without this wait the size
    // check below could pass merely because the thread had not looked yet.
    ASSERT_TRUE(WaitUntil([&] { return Show->NextSlideInMS() == 1; })) << n;
    EXPECT_EQ(Shown.size(), before) << "early at " << n;
    Advance(1);
    ASSERT_TRUE(WaitUntil([&] { return Shown.size() == before + 1; })) << n;
    EXPECT_EQ(Shown.back().Name, "/p/" + std::to_string(n) + ".jpg");
    EXPECT_TRUE(Shown.back().HasPicture);
    EXPECT_TRUE(Shown.back().OnMainThread);
  }
  EXPECT_EQ(Shown.front().LoadsSoFar, 3u);
  EXPECT_FALSE(Show->isFinished());
  // The last slide keeps its full interval too; only when that has passed does the show complete.
  Advance(1000);
  ASSERT_TRUE(WaitUntil([&] { return Show->isFinished(); }));
  EXPECT_TRUE(Show->AutoCompleted());
  EXPECT_EQ(Shown.size(), 5u);
  const std::vector<std::string> loaded(Loads.Requested());
  EXPECT_EQ(loaded.front(), "/p/6.jpg");
  EXPECT_EQ(loaded.back(), "/p/10.jpg");
  EXPECT_EQ(loaded.size(), 5u);
}

TEST_F(SlideShowTest, AutoRestartGoesOnWithTheFirst)
{
  Make(*MakeList({"a", "b", "c"}), "b");
  Show->SetAutoRestart(true);
  Show->start();
  for (const char* expected : {"c", "a", "b", "c"}) {
    const std::size_t before = Shown.size();
    // A positive remainder shows that the next interval is running; only then does moving the
    // clock count towards it.
    ASSERT_TRUE(WaitUntil([&] { return Show->NextSlideInMS() > 0; }));
    Advance(1000);
    ASSERT_TRUE(WaitUntil([&] { return Shown.size() == before + 1; })) << expected;
    EXPECT_EQ(Shown.back().Name, expected);
  }
  EXPECT_FALSE(Show->AutoCompleted());
}

TEST_F(SlideShowTest, FailedSlideIsSkippedWithoutAnotherInterval)
{
  Loads.Failing = {"b"};
  Loads.Throwing = {"c"};
  Make(*MakeList({"a", "b", "c", "d", "e"}), "a");
  Show->start();
  // The failed b and the refused c each used up a request, and d is the third; all this happens
  // before the clock moves.
  ASSERT_TRUE(WaitUntil([&] { return Loads.RequestCount() == 3; }));
  Advance(1000);
  // b fails and c has no loader: d follows at once.
  ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 1; }));
  EXPECT_EQ(Shown[0].Name, "d");
  // The tick is 1000, the moment b was due, so the two skipped slides cost no time of their own.
  EXPECT_EQ(Shown[0].Tick, 1000u);
  Advance(1000);
  ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 2; }));
  EXPECT_EQ(Shown[1].Name, "e");
}

TEST_F(SlideShowTest, StartOutsideTheSelectionAnnouncesTheFirstAndWaitsTwoIntervals)
{
  Make(*MakeList({"a", "b", "c", "d"}, {"b", "d"}), "a");
  Show->start();
  ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 1; }));
  EXPECT_EQ(Shown[0].Name, "b");
  EXPECT_FALSE(Shown[0].HasPicture);
  Advance(1000);
  // At 1000 a whole interval is still left, so the picture of b comes at 2000, two intervals after
  // its name was announced.
  ASSERT_TRUE(WaitUntil([&] { return Show->NextSlideInMS() == 1000; }));
  EXPECT_EQ(Shown.size(), 1u);
  Advance(1000);
  ASSERT_TRUE(WaitUntil([&] { return Shown.size() == 2; }));
  EXPECT_EQ(Shown[1].Name, "b");
  EXPECT_TRUE(Shown[1].HasPicture);
}

TEST_F(SlideShowTest, OneImageEndsAtOnce)
{
  // The sound is dropped and leaves only the picture already on screen, so there is nothing to
  // load or to complete.
  Make(*MakeList({"a", "song"}, {}, {{"song", tfbSoundMP3}}), "a");
  Show->start();
  ASSERT_TRUE(Show->wait(QDeadlineTimer(kHangMs)));
  EXPECT_TRUE(Shown.empty());
  EXPECT_EQ(Loads.RequestCount(), 0u);
  EXPECT_FALSE(Show->AutoCompleted());
}

TEST_F(SlideShowTest, StopWhileASlideLoadsEndsPromptly)
{
  Loads.Held = {"b"};
  Make(*MakeList({"a", "b", "c"}), "a");
  Show->start();
  // Only b is requested although c could be prepared too: the next load waits until the held one
  // has ended.
  ASSERT_TRUE(WaitUntil([&] { return Loads.RequestCount() == 1; }));
  Advance(1000);
  ASSERT_TRUE(WaitUntil([&] { return Show->NextSlideInMS() == 0; }));
  // The held load ends only when it is stopped, so the show's end alone
  // shows that it did not wait for the slide.
  Show->Terminate();
  ASSERT_TRUE(Show->wait(QDeadlineTimer(30000)));
  EXPECT_EQ(Loads.Stops.load(), 1);
  EXPECT_TRUE(Shown.empty());
}

TEST_F(SlideShowTest, StopWhileTheMainThreadWaitsMakesNoHandover)
{
  Make(*MakeList({"a", "b", "c"}), "a", 0);
  Show->start();
  // The first slide is due at once; its handover waits for this thread,
  // which does not handle events while it waits for the show.
  QThread::msleep(50);
  Show->Terminate();
  ASSERT_TRUE(Show->wait(QDeadlineTimer(kHangMs)));
  // A handover still queued for this thread would run now, so the empty recorder proves that none
  // was left behind.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Shown.empty());
}

TEST_F(SlideShowTest, StoppingFromTheHandlerShowsNothingMore)
{
  Make(*MakeList({"a", "b", "c", "d"}), "a", 0);
  // This replaces the recorder set in Make. At interval 0 the next slide would be due at once, so
  // only the stop can hold it back.
  Show->SetOnNextSlide([this](TThSlideShow* sender, const QString& name, const TBitmap*) {
    Shown.push_back({name.toStdString(), true, 0, 0, true});
    sender->Terminate();
  });
  Show->start();
  ASSERT_TRUE(WaitUntil([&] { return Show->isFinished(); }));
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Name, "b");
}

TEST(SlideShowEnd, FreesItselfAfterItsEndEvent)
{
  bool ended = false;
  TFakeLoads loads;
  // Self-freeing is left at its default, so nothing here deletes the show. Waiting for the null
  // pointer also keeps loads alive until the show is gone.
  QPointer<TThSlideShow> show = new TThSlideShow(*MakeList({"a"}), "a", loads.Factory());
  show->SetOnTerminate([&](TThSlideShow*) { ended = true; });
  show->start();
  ASSERT_TRUE(WaitUntil([&] { return show.isNull(); }));
  EXPECT_TRUE(ended);
}

TEST(ManualResetEvent, StaysSetUntilReset)
{
  TManualResetEvent event;
  EXPECT_FALSE(event.Wait(1));
  std::thread setter([&] { event.Set(); });
  EXPECT_TRUE(event.Wait(5000));
  setter.join();
  // The successful wait before this did not consume the event, so a second one succeeds without
  // waiting.
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.IsSet());
  event.Reset();
  EXPECT_FALSE(event.IsSet());
}

}  // namespace

namespace {

// The image loader itself: a picture written on the spot comes through, a
// file that is no picture is skipped.
TEST(SlideShowImageLoader, LoadsRealFilesAndSkipsUnreadableOnes)
{
  loaderfix::TScopedGlobalFormats formats;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString first = dir.filePath("1.png");
  const QString broken = dir.filePath("2.png");
  const QString third = dir.filePath("3.png");
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(first));
  ASSERT_TRUE(image.save(third));
  testenv::WriteFile(broken, QByteArray("not a picture at all"));
  auto list = std::make_unique<TBmpFileList>();
  const struct timespec time {};
  for (const QString& name : {first, broken, third})
    list->AddFile(name, time, 10, tfbImage);
  // Without a factory argument the show uses its own image loader, which needs the registry set up
  // above. From the first file it skips the broken one and shows the third.
  TThSlideShow show(*list, first);
  show.SetFreeOnTerminate(false);
  show.SetInterval(0);
  std::vector<std::pair<QString, QSize>> shown;
  show.SetOnNextSlide([&](TThSlideShow*, const QString& name, const TBitmap* bitmap) {
    shown.emplace_back(name, bitmap ? QSize(bitmap->Width(), bitmap->Height()) : QSize());
  });
  show.start();
  ASSERT_TRUE(WaitUntil([&] { return show.isFinished(); }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, third);
  EXPECT_EQ(shown[0].second, QSize(8, 6));
  EXPECT_TRUE(show.AutoCompleted());
}

}  // namespace
