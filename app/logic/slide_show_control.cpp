#include "app/logic/slide_show_control.h"

#include "app/logic/main_texts.h"
#include "app/logic/path_compare.h"
#include "core/files/file_helpers.h"

#include <QFileInfo>
#include <QMetaObject>

// ---------------------------------------------------------------- the thread

TThreadSlideShowRun::TThreadSlideShowRun(const TSlideShowSetup& ASetup, TSlideLoaderFactory ALoads)
    : FShow(std::make_unique<TThSlideShow>(*ASetup.List, ASetup.StartFileName, std::move(ALoads)))
{
  // Owned here, not freed by itself.
  FShow->SetFreeOnTerminate(false);
  FShow->SetInterval(ASetup.Interval);
  FShow->SetAutoRestart(ASetup.AutoRestart);
  FShow->SetOnNextSlide([next = ASetup.OnNextSlide](TThSlideShow*, const QString& file,
                                                   const TBitmap* bitmap) {
    if (next)
      next(file, bitmap);
  });
  // The end handler runs inside the thread's own end signal; its owner may
  // free the show, so it hears of the end one event later.
  FShow->SetOnTerminate([this, end = ASetup.OnTerminate](TThSlideShow*) {
    QMetaObject::invokeMethod(
        &FContext, [this, end] {
          if (end)
            end(this);
        },
        Qt::QueuedConnection);
  });
}

TThreadSlideShowRun::~TThreadSlideShowRun()
{
  // A run freed by its owner reports no end to it: the show's destructor
  // serves events while it waits for the thread.
  FShow->SetOnTerminate({});
}

void TThreadSlideShowRun::Start()
{
  FStarted = true;
  FShow->start();
}

std::unique_ptr<TSlideShowRun> CreateThreadSlideShow(const TSlideShowSetup& ASetup)
{
  return std::make_unique<TThreadSlideShowRun>(ASetup);
}

// ---------------------------------------------------------------- the control

TSlideShowControl::TSlideShowControl(TMainState& AState, TSlideShowHost& AHost,
                                     TFullScreenControl& AFullScreen, TSlideShowFactory AFactory)
    : S(AState), FHost(AHost), FFullScreen(AFullScreen), FFactory(std::move(AFactory))
{
}

TSlideShowControl::~TSlideShowControl()
{
  // Out of the field first, so that nothing reached while the show ends
  // takes it for the current one.
  std::unique_ptr<TSlideShowRun> show = std::move(FSlideShow);
}

bool TSlideShowControl::SlideShowThreadRunning() const
{
  return FSlideShow && FSlideShow->Running();
}

void TSlideShowControl::SetSlideShow(bool AOn)
{
  if (AOn == SlideShowRunning())
    return;
  if (!AOn) {
    FSlideShow->Terminate();
    // A show that still waits for its start would never end: it starts
    // now, sees that it is to stop and ends at once.
    if (!FSlideShow->Started())
      FSlideShow->Start();
    return;
  }
  FHost.MarkSelectedEntries();
  const bool loaded = SameFileName(S.FFileName, S.FFileNameLoaded);
  if (!loaded) {
    FHost.ClearView();
    FHost.ShowViewMessage(SubstText(slngLoadingImage, S.FFileName));
  }
  TSlideShowSetup setup;
  setup.List = &S.FFileList;
  setup.StartFileName = S.FFileName;
  setup.Interval = S.FPreferences.SlideShowDelayMS;
  setup.AutoRestart = S.FPreferences.SlideShowAutoRestart;
  setup.OnNextSlide = [this](const QString& file, const TBitmap* bitmap) {
    SlideShowNextSlide(file, bitmap);
  };
  setup.OnTerminate = [this](TSlideShowRun* sender) { SlideShowTerminate(sender); };
  FSlideShow = FFactory(setup);
  if (!FSlideShow)
    return;
  // The end of the current load starts it; with none under way nothing
  // would.
  if (loaded || !FHost.ImageLoadUnderWay())
    FSlideShow->Start();
  FHost.ShowMainMenu(false);
  if (S.FPreferences.SlideShowFullScreen)
    FFullScreen.EnterFullScreen(true);
  FHost.UpdateItems();
}

void TSlideShowControl::ActSlideShowExecute()
{
  SetSlideShow(!SlideShowRunning());
}

void TSlideShowControl::SlideShowNextSlide(const QString& AFileName, const TBitmap* ABitmap)
{
  if (!ABitmap) {
    FHost.ClearView();
    FHost.ShowViewMessage(SubstText(slngLoadingImage, QFileInfo(AFileName).fileName()));
    return;
  }
  const int index = S.FFileList.FastFindIndexByFileName(AFileName);
  if (index < 0)
    return;
  // The folder was listed anew and the entry is another file now.
  if (!SameFileName(S.FFileList[index]->FileName, AFileName)) {
    SetSlideShow(false);
    return;
  }
  S.FFileName = AFileName;
  S.FFileSize = GetFileSize64(AFileName);
  S.FIndex = index + 1;
  if (FHost.ListSelectedCount() == 1)
    FHost.ClearListSelection();
  FHost.SyncListSelection();
  S.FFileNameLoaded = AFileName;
  FHost.ShowSlide(*ABitmap);
  FHost.UpdateItems();
}

void TSlideShowControl::SlideShowTerminate(TSlideShowRun* ASender)
{
  if (!FSlideShow || FSlideShow.get() != ASender)
    return;
  FHost.ShowMainMenu(true);
  if (FSlideShow->AutoCompleted() && FFullScreen.IsFullScreenImage())
    FFullScreen.LeaveFullScreen();
  FSlideShow.reset();
  FHost.UpdateItems();
}

void TSlideShowControl::StartSuspendedShow()
{
  if (FSlideShow && !FSlideShow->Started())
    FSlideShow->Start();
}

bool TSlideShowControl::ScreenSaverHeldOff() const
{
  return S.FPreferences.SlideShowNoSaver && SlideShowRunning() && FFullScreen.IsFullScreenImage();
}

void TSlideShowControl::AppEventsMessage()
{
  FHost.InhibitScreenSaver(ScreenSaverHeldOff());
}
