// The main window's layouts and display modes, and the master pages'
// status bars, worked by TMainLayout on the window's widgets.
#include "app/mainform.h"

#include "app/ui/main_actions.h"
#include "app/ui/main_layout.h"
#include "app/ui/tool_bar.h"
#include "core/controls/mru_list.h"
#include "imaging/ui/bitmap_scroller.h"
#include "imaging/ui/thumb_grid.h"
#include "music/ui/player_panel.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>


#include <QSplitter>
#include <QTabWidget>
#include <QTableView>

// Hands the window's widgets and a set of callbacks to TMainLayout, after which the window's
// layout and display mode calls only forward to that object. The widget pointers are copied once,
// so they must be set by now, the player from BuildMusic included, while the callbacks read the
// window's members afresh at each call.
void TMainForm::BuildLayout()
{
  TMainLayoutWidgets w;
  w.PageControl = FPageControl;
  w.TabMasterImg = FTabMasterImg;
  w.PageControlImg = FPageControlImg;
  w.TabFileList = FTabFileList;
  w.PnFiles = FPnFiles;
  w.PnImage = FPnImage;
  w.View = FBMPScroller;
  w.Splitter = FSplitterBmp;
  w.Player = FPnPlayerMP3;
  w.Tree = FTvShellTree;
  w.StatusBarImg = StatusBarImg;
  w.StatusBarSnd = StatusBarSnd;
  TMainLayoutHooks h;
  h.ViewValid = [this] { return FBMPScroller->BitmapValid(); };
  h.GridHasSelection = [this] { return FThumbNails->Selected() != nullptr; };
  h.TreePath = [this] { return ShellTreePath(); };
  h.RestoreTreePath = [this](const QString& APath) { RestoreTreePath(APath); };
  h.ConnectChangeEvents = [this](bool AConnect) { ConnectChangeEvents(AConnect); };
  h.FlipChecked = [this](bool AOn) { Actions().Action(TActionId::ActFlipThumbs)->setChecked(AOn); };
  // The layout may ask for this before FMirror is there, and ShowCurrentItem uses it without a
  // test.
  h.ShowCurrentItem = [this] {
    if (FMirror)
      ShowCurrentItem();
  };
  h.UpdateItems = [this] { UpdateItems(); };
  h.FocusGrid = [this] { return FocusGrid(); };
  // An empty list refuses the focus: the answer is false and FocusFileList is not even tried.
  h.FocusFileList = [this] { return FState.FFileList.Count() > 0 && FocusFileList(); };
  h.FileListFocused = [this] { return FLvFiles->hasFocus(); };
  h.FocusView = [this] { return FocusView(); };
  // Asked for at each call, as a progress bar can come and go while the layout lives.
  h.ProgressBarImg = [this] { return FProgressBarImg; };
  h.ProgressBarSnd = [this] { return FProgressBarSnd; };
  FLayout = std::make_unique<TMainLayout>(w, std::move(h));

  connect(FPageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
  connect(FPageControlImg, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });

  const auto& images = FMRUList->Images();
  const auto glyph = [&](const char* AName) {
    const int index = FMRUList->AddMaskedBmpResource(QLatin1String(AName));
    // A negative index means no picture was added: the tab then gets an empty icon.
    return index >= 0 ? images[std::size_t(index)] : QIcon();
  };
  FPageControlImg->setTabIcon(0, glyph("resbmpTabFileList"));
  FPageControlImg->setTabIcon(1, glyph("resbmpTabThumbNails"));
  FPageControlImg->setTabIcon(2, glyph("resbmpTabImage"));
}

int TMainForm::GetDisplayMode() const
{
  // Mode 1 stands in until BuildLayout has made the layout, so early callers get a usable answer.
  return FLayout ? FLayout->GetDisplayMode() : 1;
}

void TMainForm::SetDisplayMode(int mode)
{
  FLayout->SetDisplayMode(mode);
}

void TMainForm::SetFlipThumbs(bool AFlipped)
{
  FLayout->SetFlipThumbs(AFlipped);
}

void TMainForm::ActFlipThumbsExecute()
{
  FLayout->ActFlipThumbsExecute();
}

void TMainForm::HideMasterTabs(int pageIndex)
{
  FLayout->HideMasterTabs(pageIndex);
}

void TMainForm::PageControlChange()
{
  // Page changes can arrive before the layout exists or while the window closes; both are ignored.
  if (!FLayout || FState.FClosing)
    return;
  FLayout->PageControlChange();
  // Comes after the layout has followed the page change, so that the items are not updated against
  // the old state.
  UpdateItems();
}
