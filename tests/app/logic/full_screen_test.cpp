/*
 * Tests how TFullScreenControl moves between the normal window, the window's own full screen and a
 * separate image window that borrows the view. Mouse, key and action handlers are called directly,
 * with no real window behind them: FakeFullScreenHost holds what the screen would show and writes
 * down the calls it gets in order, while fState supplies the files and preferences and takes back
 * the flags. Questions to the user are answered by a recording sink. Many tests enter a mode first
 * and clear the call log, so that only the calls of the step under test are compared.
 */
#include "app/logic/full_screen.h"

#include "app/logic/main_texts.h"
#include "core/message_sink.h"
#include "tests/app/logic/fake_full_screen_host.h"
#include "tests/support/test_env.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The two differ so that a check of viewColor shows which window the view was coloured for.
constexpr TColor kWindowColor = 0xC0C0C0;
constexpr TColor kFullScreenColor = 0x000000;

bool Has(const std::vector<std::string>& calls, const std::string& call)
{
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class FullScreenTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const timespec time{1700000000, 0};
    for (const char* name : {"/photos/a.jpg", "/photos/b.jpg", "/photos/song.mp3"})
      fState.FFileList.AddFile(name, time, 100, QString(name).endsWith(".mp3") ? tfbSoundMP3 : tfbImage);
    // Equal names mean that the view already shows the chosen file; the double-click tests set
    // them apart. FIndex counts from 1, so 2 is b.jpg and 3 is the sound.
    fState.FFileName = fState.FFileNameLoaded = "/photos/a.jpg";
    fState.FIndex = 1;
    fState.FInitialized = true;
    fState.FPreferences.BkColorWindow = kWindowColor;
    fState.FPreferences.BkColorFullScreen = kFullScreenColor;
    fHost.viewColor = kWindowColor;
  }
  // The window's own state is back as it was before any full screen.
  void ExpectWindowed()
  {
    EXPECT_FALSE(fControl.IsFullScreen());
    EXPECT_FALSE(fHost.formExists);
    EXPECT_EQ(fHost.viewIn, "main");
    EXPECT_EQ(fHost.viewColor, kWindowColor);
    EXPECT_FALSE(fHost.cursorHidden);
    EXPECT_FALSE(fHost.windowChecked);
    EXPECT_FALSE(fHost.imageChecked);
    // Both must be back at zero, or the window would stay without redraws or tree events.
    EXPECT_EQ(fHost.redrawLocks, 0);
    EXPECT_EQ(fHost.eventsOff, 0);
  }

  TMainState fState;
  FakeFullScreenHost fHost;
  // Built from references to fState and fHost, so it must stay below both: members are made in
  // this order and destroyed in reverse.
  TFullScreenControl fControl{fState, fHost};
  TRecordingMessageSink fMessages;
  // Declared after fMessages, so it goes before the sink it points to.
  TScopedMessageSink fSink{&fMessages};
};

TEST_F(FullScreenTest, TheWindowsFullScreenKeepsItsPositionAndLeavingRestoresIt)
{
  fControl.ActViewFullScreenExecute();
  EXPECT_TRUE(fHost.borderless);
  EXPECT_TRUE(fControl.IsFullScreen());
  EXPECT_FALSE(fControl.IsFullScreenImage());
  EXPECT_TRUE(fHost.windowChecked);
  EXPECT_FALSE(fHost.imageChecked);
  // The position has to be saved before the window grows, or the full-screen size would be what
  // load Main brings back.
  EXPECT_EQ(fHost.calls, (std::vector<std::string>{"save Main", "window full screen", "tree /photos"}));
  // The tree moved with its change events off, so that it lists nothing.
  EXPECT_TRUE(fHost.Quiet("window full screen"));
  EXPECT_TRUE(fHost.Quiet("tree /photos"));
  EXPECT_EQ(fHost.focused, "list");
  EXPECT_EQ(fHost.viewIn, "main");
  EXPECT_EQ(fHost.redrawLocks, 0);
  EXPECT_EQ(fHost.eventsOff, 0);

  fHost.calls.clear();
  fControl.ActViewFullScreenExecute();
  // The same action toggles back. The window turns normal first, and the saved position is applied
  // after that.
  EXPECT_EQ(fHost.calls, (std::vector<std::string>{"window normal", "load Main", "tree /photos"}));
  EXPECT_TRUE(fHost.Quiet("load Main"));
  ExpectWindowed();
  EXPECT_EQ(fHost.focused, "list");
}

TEST_F(FullScreenTest, AMaximizedWindowOnlyChecksTheAction)
{
  // A maximized window is not turned borderless, so IsFullScreen stays false even though the
  // action shows as checked.
  fHost.maximized = true;
  fControl.ActViewFullScreenExecute();
  EXPECT_TRUE(fHost.windowChecked);
  EXPECT_FALSE(fHost.borderless);
  EXPECT_FALSE(Has(fHost.calls, "save Main"));
  EXPECT_FALSE(Has(fHost.calls, "window full screen"));
  EXPECT_FALSE(fControl.IsFullScreen());
}

TEST_F(FullScreenTest, TheImageWindowTakesTheViewInItsColourAndGivesItBack)
{
  fControl.ActViewFullScreenImageExecute();
  EXPECT_TRUE(fControl.IsFullScreenImage());
  EXPECT_TRUE(fControl.IsFullScreen());
  EXPECT_EQ(fHost.viewIn, "form");
  EXPECT_EQ(fHost.viewColor, kFullScreenColor);
  EXPECT_EQ(fHost.focused, "view");
  EXPECT_TRUE(fHost.imageChecked);
  EXPECT_FALSE(fHost.windowChecked);
  // The main window itself stays as it was.
  EXPECT_FALSE(fHost.borderless);
  EXPECT_FALSE(Has(fHost.calls, "save Main"));
  EXPECT_EQ(fHost.Count("form made"), 1);
  EXPECT_EQ(fHost.Count("form shown"), 1);

  // A second request makes no second window.
  fControl.EnterFullScreen(true);
  EXPECT_EQ(fHost.Count("form made"), 1);

  // Runs the toggle the other way; the view has to be back in the main window once the form is
  // gone.
  fControl.ActViewFullScreenImageExecute();
  ExpectWindowed();
  EXPECT_EQ(fHost.Count("form freed"), 1);
  EXPECT_TRUE(Has(fHost.calls, "main to front"));
  // The window was not in its own full screen: its position stays.
  EXPECT_FALSE(Has(fHost.calls, "load Main"));
  // The view had the focus in the full-screen window and keeps it.
  EXPECT_EQ(fHost.focused, "view");
}

TEST_F(FullScreenTest, EnteringOneFullScreenLeavesTheOther)
{
  fControl.EnterFullScreen(true);
  // Going from the image window to the window's own full screen closes the form, whereas the other
  // way round, below, the borderless window stays underneath.
  fControl.EnterFullScreen(false);
  EXPECT_FALSE(fHost.formExists);
  EXPECT_EQ(fHost.viewIn, "main");
  EXPECT_EQ(fHost.viewColor, kWindowColor);
  EXPECT_TRUE(fHost.borderless);
  EXPECT_TRUE(fHost.windowChecked);
  EXPECT_FALSE(fHost.imageChecked);

  fControl.EnterFullScreen(true);
  EXPECT_TRUE(fHost.formExists);
  EXPECT_TRUE(fHost.imageChecked);
  EXPECT_FALSE(fHost.windowChecked);
  // Leaving the image window comes back to the window's own full screen,
  // which a second leave ends.
  fControl.LeaveFullScreen();
  EXPECT_FALSE(fHost.formExists);
  EXPECT_TRUE(fHost.borderless);
  EXPECT_TRUE(fControl.IsFullScreen());
  fControl.LeaveFullScreen();
  ExpectWindowed();
}

struct CursorRow {
  const char* name;
  bool hideCursor;
  bool image;
  // True just for image and hideCursor together; the other two rows each lack one of them.
  bool hiddenInFullScreen;
};
PICROVA_PRINT_ROW_BY_NAME(CursorRow)

class FullScreenCursorTest : public FullScreenTest, public ::testing::WithParamInterface<CursorRow> {};

TEST_P(FullScreenCursorTest, OnlyTheImageWindowHidesTheCursorAndOnlyWhenAsked)
{
  const CursorRow& row = GetParam();
  fState.FPreferences.HideCursor = row.hideCursor;
  fControl.EnterFullScreen(row.image);
  EXPECT_EQ(fHost.cursorHidden, row.hiddenInFullScreen);
  fControl.LeaveFullScreen();
  EXPECT_FALSE(fHost.cursorHidden);
}

INSTANTIATE_TEST_SUITE_P(Rows, FullScreenCursorTest,
                         ::testing::Values(CursorRow{"ImageWindowHides", true, true, true},
                                           CursorRow{"ImageWindowWithoutTheWish", false, true, false},
                                           CursorRow{"WindowFullScreenKeepsIt", true, false, false}));

TEST_F(FullScreenTest, TheWindowsFullScreenWaitsForItsStartUp)
{
  // Until start-up is done the action does nothing, not even check itself.
  fState.FInitialized = false;
  fControl.ActViewFullScreenExecute();
  EXPECT_FALSE(fHost.borderless);
  EXPECT_FALSE(fHost.windowChecked);
  // The image window has no such condition.
  fControl.ActViewFullScreenImageExecute();
  EXPECT_TRUE(fHost.formExists);
}

TEST_F(FullScreenTest, MinimizingLeavesFullScreenFirst)
{
  fControl.EnterFullScreen(false);
  fHost.calls.clear();
  fControl.ActViewMinimizeExecute();
  // With minimize the last call, window normal must have come before it.
  EXPECT_EQ(fHost.calls.back(), "minimize");
  EXPECT_TRUE(Has(fHost.calls, "window normal"));
  ExpectWindowed();
}

TEST_F(FullScreenTest, AClickInTheImageWindowAdvancesAfterTheDelay)
{
  fControl.EnterFullScreen(true);
  fHost.calls.clear();
  fControl.ScrollerButtonUp(Qt::LeftButton);
  // Not at once: a double click may still follow.
  EXPECT_TRUE(fHost.calls.empty());
  // The flag is up while the delay runs, and is down again once the step to the next image is
  // made.
  EXPECT_TRUE(fState.FDoubleClickDelay);
  // Ends at the first call; 30 seconds is just the limit for a slow machine.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fHost.calls.empty(); }, 30000));
  EXPECT_EQ(fHost.calls, std::vector<std::string>{"next image"});
  EXPECT_FALSE(fState.FDoubleClickDelay);
  EXPECT_TRUE(fControl.IsFullScreenImage());
}

TEST_F(FullScreenTest, ADoubleClickLeavesTheImageWindowWithoutAdvancing)
{
  fControl.EnterFullScreen(true);
  fControl.ScrollerButtonUp(Qt::LeftButton);
  // The release before it has started the delay, which this must stop.
  fControl.ScrollerDblClick();
  // Twice the delay leaves a timer that was not stopped time to fire.
  QTest::qWait(TFullScreenControl::kDoubleClickDelayMs * 2);
  EXPECT_FALSE(Has(fHost.calls, "next image"));
  EXPECT_TRUE(Has(fHost.calls, "loaders stopped"));
  ExpectWindowed();

  // In the window a double click on an image opens the image window.
  fControl.ScrollerDblClick();
  EXPECT_TRUE(fControl.IsFullScreenImage());
  fControl.LeaveFullScreen();
  fHost.viewHasBitmap = false;
  fControl.ScrollerDblClick();
  EXPECT_FALSE(fControl.IsFullScreenImage());
}

TEST_F(FullScreenTest, ClicksThatDoNotAdvance)
{
  // Outside the image window, another button, or no next image to go to.
  fControl.ScrollerButtonUp(Qt::LeftButton);
  fControl.EnterFullScreen(true);
  fControl.ScrollerButtonUp(Qt::RightButton);
  fHost.nextEnabled = false;
  fControl.ScrollerButtonUp(Qt::LeftButton);
  // None of the three clicks may have started the delay; the wait after it also catches a step
  // that was posted without the flag.
  EXPECT_FALSE(fState.FDoubleClickDelay);
  QTest::qWait(TFullScreenControl::kDoubleClickDelayMs * 2);
  EXPECT_FALSE(Has(fHost.calls, "next image"));
}

TEST_F(FullScreenTest, TheViewsKeys)
{
  int key = 0;
  // Zero is a key already dealt with, so it is not sent on to the files.
  fControl.ScrollerKeyDown(key, Qt::NoModifier);
  EXPECT_TRUE(fHost.calls.empty());

  // Enter opens the image window, where it is the next image.
  key = Qt::Key_Return;
  fControl.ScrollerKeyDown(key, Qt::NoModifier);
  // Handlers take the key by reference and set it to zero once it is used.
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(fControl.IsFullScreenImage());
  key = Qt::Key_Enter;
  fControl.ScrollerKeyDown(key, Qt::NoModifier);
  EXPECT_EQ(fHost.Count("next image"), 1);
  fHost.nextEnabled = false;
  key = Qt::Key_Return;
  fControl.ScrollerKeyDown(key, Qt::NoModifier);
  // Still one: with the next action off, Return in the image window makes no step.
  EXPECT_EQ(fHost.Count("next image"), 1);

  // Every other key goes to the files, and no further.
  key = Qt::Key_Home;
  fControl.ScrollerKeyDown(key, Qt::NoModifier);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(fHost.calls.back(), "key " + std::to_string(Qt::Key_Home) + " to files");
}

TEST_F(FullScreenTest, TheViewsStepsNeedTheirActions)
{
  fControl.ScrollerNextImage();
  fControl.ScrollerPrevImage();
  fHost.nextEnabled = fHost.prevEnabled = false;
  fControl.ScrollerNextImage();
  fControl.ScrollerPrevImage();
  // Four requests, two calls: the second pair came while both actions were off.
  EXPECT_EQ(fHost.calls, (std::vector<std::string>{"next image", "previous image"}));
}

// ---- Esc

// WindowStateTakenBack: entered with F11, then the window manager took the
// window's full-screen state back while the window still covers the screen.
enum class TScreen { Window, WindowFullScreen, WindowStateTakenBack, ImageWindow };

struct EscRow {
  const char* name;
  bool quitWithEsc;
  TScreen screen;
  bool musicScanning;
  bool sorting;
  bool cancelPending;
  int answer;  // mrNone: no question expected
  // Just the calls that end or leave something, in order; the test filters out the rest.
  std::vector<std::string> calls;
  // Expected flags after the key; in ListingAlreadyCancelled cancelSorting was true beforehand and
  // stays so.
  bool cancelSorting;
  bool cancelMusic;
};
PICROVA_PRINT_ROW_BY_NAME(EscRow)

class FullScreenEscTest : public FullScreenTest, public ::testing::WithParamInterface<EscRow> {};

// Shows the order of precedence through rows with several things going on. Leaving a full screen
// comes before any question, as in ImageWindowIsLeft with a music scan running, and the scan is
// asked about before the listing: MusicScanCancelled has both, gets one question and leaves the
// listing alone.
TEST_P(FullScreenEscTest, EscDoesOneThingAndIsAlwaysConsumed)
{
  const EscRow& row = GetParam();
  fState.FPreferences.QuitWithEsc = row.quitWithEsc;
  if (row.screen != TScreen::Window)
    fControl.EnterFullScreen(row.screen == TScreen::ImageWindow);
  // Full screen was entered by the control, so Esc must still leave it though the host no longer
  // reports it.
  if (row.screen == TScreen::WindowStateTakenBack)
    fHost.borderless = false;
  fHost.musicScanning = row.musicScanning;
  fState.FSorting = row.sorting;
  fState.FCancelSorting = row.cancelPending;
  // Queued only where a question is due; a row with mrNone must finish without one.
  if (row.answer != mrNone)
    fMessages.QueueAnswer(row.answer);
  fHost.calls.clear();

  int key = Qt::Key_Escape;
  fControl.FormKeyDown(key, Qt::NoModifier);
  EXPECT_EQ(key, 0);
  std::vector<std::string> steps;
  for (const std::string& call : fHost.calls)
    if (call == "stop show" || call == "minimize" || call == "close" || call == "window normal" ||
        call == "form freed")
      steps.push_back(call);
  EXPECT_EQ(steps, row.calls);
  EXPECT_EQ(fMessages.Messages().size(), row.answer != mrNone ? 1u : 0u);
  EXPECT_EQ(fState.FCancelSorting, row.cancelSorting);
  EXPECT_EQ(fState.FCancelMP3Browse, row.cancelMusic);
  // A row that began in full screen must end fully restored, also when Esc went on to close the
  // program.
  if (row.screen != TScreen::Window)
    ExpectWindowed();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FullScreenEscTest,
    ::testing::Values(
        EscRow{"QuitWithEscFromTheWindow", true, TScreen::Window, false, false, false, mrNone,
               {"stop show", "minimize", "close"}, false, false},
        EscRow{"QuitWithEscFromTheImageWindow", true, TScreen::ImageWindow, false, false, false,
               mrNone, {"stop show", "form freed", "minimize", "close"}, false, false},
        EscRow{"WindowFullScreenIsLeft", false, TScreen::WindowFullScreen, false, true, false,
               mrNone, {"stop show", "window normal"}, false, false},
        EscRow{"WindowFullScreenIsLeftAlsoWhenItsStateWasTakenBack", false,
               TScreen::WindowStateTakenBack, false, false, false, mrNone,
               {"stop show", "window normal"}, false, false},
        EscRow{"ImageWindowIsLeft", false, TScreen::ImageWindow, true, false, false, mrNone,
               {"stop show", "form freed"}, false, false},
        EscRow{"MusicScanCancelled", false, TScreen::Window, true, true, false, mrYes, {}, false,
               true},
        EscRow{"MusicScanGoesOn", false, TScreen::Window, true, false, false, mrNo, {}, false,
               false},
        EscRow{"ListingAborted", false, TScreen::Window, false, true, false, mrYes, {}, true,
               false},
        EscRow{"ListingGoesOn", false, TScreen::Window, false, true, false, mrNo, {}, false,
               false},
        EscRow{"ListingAlreadyCancelled", false, TScreen::Window, false, true, true, mrNone, {},
               true, false},
        EscRow{"NothingToEnd", false, TScreen::Window, false, false, false, mrNone, {}, false,
               false}));

TEST_F(FullScreenTest, OtherKeysPassThePreview)
{
  int key = Qt::Key_F;
  fControl.FormKeyDown(key, Qt::NoModifier);
  EXPECT_EQ(key, Qt::Key_F);
  EXPECT_TRUE(fHost.calls.empty());
}

TEST_F(FullScreenTest, AnAnswerToAFinishedListingCancelsNothing)
{
  // The listing ends while the question is open: its Yes comes too late.
  fState.FSorting = true;
  class TEndingSink : public TRecordingMessageSink {
  public:
    explicit TEndingSink(TMainState& state) : FState(state) {}
    int ShowMessage(const TMessageRequest& request) override
    {
      // Runs before the answer is returned, so the control has to look at FSorting again after the
      // question and not rely on what it saw before.
      FState.FSorting = false;
      return TRecordingMessageSink::ShowMessage(request);
    }
    TMainState& FState;
  } ending(fState);
  ending.QueueAnswer(mrYes);
  const TScopedMessageSink sink(&ending);
  int key = Qt::Key_Escape;
  fControl.FormKeyDown(key, Qt::NoModifier);
  EXPECT_EQ(ending.Messages().size(), 1u);
  EXPECT_FALSE(fState.FCancelSorting);
}

// ---- the files' double click and Enter

TEST_F(FullScreenTest, ADoubleClickOnAnImageOpensTheImageWindow)
{
  fControl.ThumbDblClick();
  EXPECT_TRUE(fControl.IsFullScreenImage());
  // The view shows the current image already: no message.
  EXPECT_FALSE(Has(fHost.calls, "view cleared"));

  // The click before the double click chose b.jpg: its load is posted,
  // the view still shows a.jpg. The picture clicked is the one announced.
  for (const char* fileName : {"/photos/b.jpg", "/photos/a.jpg"}) {
    fControl.LeaveFullScreen();
    fHost.calls.clear();
    // FIndex points at b.jpg while FFileNameLoaded is still a.jpg. FFileName is tried both ways,
    // already b.jpg and still a.jpg; in the second pass it equals the loaded name, so only FIndex
    // tells that another picture was clicked.
    fState.FIndex = 2;
    fState.FFileName = fileName;
    fControl.ThumbDblClick();
    EXPECT_TRUE(fControl.IsFullScreenImage());
    // Keeps the two index reads below from running past the end.
    ASSERT_GE(fHost.calls.size(), 2u);
    EXPECT_EQ(fHost.calls[0], "view cleared");
    EXPECT_EQ(fHost.calls[1],
              "message " + SubstText(slngLoadingImage, "/photos/b.jpg").toStdString());
  }
}

TEST_F(FullScreenTest, ADoubleClickOnASoundFilePlaysIt)
{
  fState.FFileName = fState.FFileNameLoaded = "/photos/song.mp3";
  fState.FIndex = 3;
  fControl.ThumbDblClick();
  EXPECT_EQ(fHost.calls, std::vector<std::string>{"play /photos/song.mp3"});
  EXPECT_FALSE(fControl.IsFullScreen());
}

TEST_F(FullScreenTest, ADoubleClickNeedsABitmapAndTheFullScreenAction)
{
  fHost.viewHasBitmap = false;
  fControl.ThumbDblClick();
  // The bitmap is back, so the second refusal comes from the disabled action alone.
  fHost.viewHasBitmap = true;
  fHost.fullScreenEnabled = false;
  fControl.ThumbDblClick();
  EXPECT_FALSE(fControl.IsFullScreen());
  EXPECT_TRUE(fHost.calls.empty());
}

TEST_F(FullScreenTest, EnterInTheFilesIsADoubleClickOnlyWithoutModifiers)
{
  int key = Qt::Key_Return;
  fControl.ThumbKeyDown(key, Qt::ShiftModifier);
  // Left as it was, so Shift with Return stays available to other handlers.
  EXPECT_EQ(key, Qt::Key_Return);
  EXPECT_FALSE(fControl.IsFullScreen());
  key = Qt::Key_A;
  fControl.ThumbKeyDown(key, Qt::NoModifier);
  EXPECT_EQ(key, Qt::Key_A);
  key = Qt::Key_Enter;
  // Key_Enter is the one on the keypad; without modifiers it opens the image window and is used
  // up.
  fControl.ThumbKeyDown(key, Qt::NoModifier);
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(fControl.IsFullScreenImage());
}

}  // namespace
