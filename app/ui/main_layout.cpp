/*
 * Switches between two arrangements by moving the same widgets to new parents, never by making
 * second ones. SetFlipThumbs does the move, and SetDisplayMode goes through it before choosing a
 * page and the focus. PlaceView reads FFlipped, so the flag has to be set before the view is
 * placed. Hooks may be left empty, as each is tested before its call; of the widgets, only the
 * player and the tree may be null for a flip.
 */
#include "app/ui/main_layout.h"

#include "app/logic/mainstate.h"
#include "app/logic/path_compare.h"
#include "app/logic/status_panels.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int kFlippedBorder = 3;

// A host without a layout gets a vertical one without margins. Adding a widget to the box also
// takes it from its former parent.
QBoxLayout* BoxOf(QWidget* AHost)
{
  if (auto* box = qobject_cast<QBoxLayout*>(AHost->layout()))
    return box;
  auto* box = new QVBoxLayout(AHost);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  return box;
}

void Replace(QProgressBar* ABar)
{
  // Asks isHidden and not isVisible, so a bar is also placed while its status bar is not on screen
  // yet.
  if (ABar && !ABar->isHidden() && ABar->parentWidget())
    ABar->setGeometry(StatusProgressRect(ABar->parentWidget()->size()));
}

bool Focus(QWidget* AControl)
{
  if (!AControl || !AControl->isVisible() || !AControl->isEnabled() ||
      AControl->focusPolicy() == Qt::NoFocus)
    return false;
  AControl->setFocus();
  return true;
}

}  // namespace

TMainLayout::TMainLayout(const TMainLayoutWidgets& AWidgets, TMainLayoutHooks AHooks)
    : W(AWidgets), H(std::move(AHooks))
{
}

void TMainLayout::SetFlipThumbs(bool AFlipped)
{
  if (AFlipped == FFlipped)
    return;
  const QPointer<QWidget> active = QApplication::focusWidget();
  // Set before the hook runs, so a call back into SetFlipThumbs with the same value returns at
  // once.
  FFlipped = AFlipped;
  if (H.FlipChecked)
    H.FlipChecked(AFlipped);
  {
    // Both guards last until the end of this block; ShowCurrentItem and UpdateItems run after
    // their release.
    const TRedrawLockGuard redraw(W.TabMasterImg);
    const TChangeEventsGuard quiet(H.ConnectChangeEvents ? H.ConnectChangeEvents : [](bool) {});
    const bool treeShown = W.Tree && W.Tree->isVisible();
    const QString treePath = treeShown && H.TreePath ? H.TreePath() : QString();
    // Read before any widget moves, since the moves change the sizes. With 300 of 1000 pixels on
    // the left, the new pair gets 300 and 700.
    const int leftWidth = W.Splitter->sizes().value(0);
    const int total = std::max(leftWidth, W.Splitter->width());
    if (AFlipped) {
      // The files panel pushes the page control to index 1 and the view to 2; PlaceView then takes
      // the view out, which leaves two panes.
      W.Splitter->insertWidget(0, W.PnFiles);
      W.PnFiles->setFrameShape(QFrame::Panel);
      W.PnFiles->setFrameShadow(QFrame::Raised);
      W.PnFiles->setContentsMargins(kFlippedBorder, kFlippedBorder, kFlippedBorder, kFlippedBorder);
      if (W.Player)
        BoxOf(W.PnFiles)->addWidget(W.Player);
      PlaceView();
      W.PageControlImg->setTabVisible(int(TImgPage::Image), true);
      W.PageControlImg->setTabVisible(int(TImgPage::Files), false);
      W.PnFiles->show();
      W.Splitter->setStretchFactor(0, 0);
      W.Splitter->setStretchFactor(1, 1);
      W.Splitter->setSizes({leftWidth, std::max(0, total - leftWidth)});
      ActivateImgPage(PageOnFlip(H.ViewValid && H.ViewValid(),
                                 H.GridHasSelection && H.GridHasSelection()));
    } else {
      W.PageControlImg->setTabVisible(int(TImgPage::Image), false);
      W.PageControlImg->setTabVisible(int(TImgPage::Files), true);
      // Taking the files panel out of the splitter puts the page control back at index 0, and
      // PlaceView appends the view to its right.
      BoxOf(W.TabFileList)->insertWidget(0, W.PnFiles, 1);
      W.PnFiles->setFrameShape(QFrame::NoFrame);
      W.PnFiles->setFrameShadow(QFrame::Plain);
      W.PnFiles->setContentsMargins(0, 0, 0, 0);
      if (W.Player)
        BoxOf(W.TabFileList)->addWidget(W.Player);
      PlaceView();
      W.Splitter->setStretchFactor(0, 0);
      W.Splitter->setStretchFactor(1, 1);
      W.Splitter->setSizes({leftWidth, std::max(0, total - leftWidth)});
      ActivateImgPage(TImgPage::Files);
    }
    // Moving a widget can cost it the focus; it is given back only if the widget still exists and
    // is visible.
    if (active && active->isVisible())
      Focus(active);
    // The path is restored only if the moves changed the tree's folder.
    if (W.Tree && W.Tree->isVisible() && !treePath.isEmpty() && H.TreePath && H.RestoreTreePath &&
        !SameFolder(H.TreePath(), treePath))
      H.RestoreTreePath(treePath);
  }
  if (H.ShowCurrentItem)
    H.ShowCurrentItem();
  if (H.UpdateItems)
    H.UpdateItems();
}

void TMainLayout::PlaceView()
{
  if (FFlipped)
    BoxOf(W.PnImage)->addWidget(W.View);
  else
    W.Splitter->addWidget(W.View);
  W.View->show();
}

void TMainLayout::ActivateImgPage(TImgPage APage)
{
  W.PageControlImg->setCurrentIndex(int(APage));
}

int TMainLayout::GetDisplayMode() const
{
  return DisplayModeOf(FFlipped, TImgPage(W.PageControlImg->currentIndex()));
}

void TMainLayout::SetDisplayMode(int AMode)
{
  const std::optional<TDisplayLayout> layout = LayoutOfDisplayMode(AMode);
  if (!layout)
    return;
  // The flip comes first because it activates a page of its own, which the mode's page then
  // replaces.
  SetFlipThumbs(layout->Flipped);
  ActivateImgPage(layout->Page);
  // Mode 4 wants the focus in the file list, and the view gets it when the list cannot take it.
  if (AMode == 4 && !(H.FileListFocused && H.FileListFocused())) {
    if (!(H.FocusFileList && H.FocusFileList()) && H.FocusView)
      H.FocusView();
  }
}

void TMainLayout::HideMasterTabs(int APageIndex)
{
  W.PageControl->tabBar()->hide();
  W.PageControl->setCurrentIndex(APageIndex);
}

void TMainLayout::PageControlChange()
{
  const bool music = W.PageControl->currentIndex() == 1;
  {
    const TRedrawLockGuard redraw(W.PageControl->window());
    W.StatusBarImg->setVisible(!music);
    W.StatusBarSnd->setVisible(music);
    Replace(music ? (H.ProgressBarSnd ? H.ProgressBarSnd() : nullptr)
                  : (H.ProgressBarImg ? H.ProgressBarImg() : nullptr));
  }
  if (music)
    return;
  W.PageControl->window()->update();
  if (H.ShowCurrentItem)
    H.ShowCurrentItem();
  // The file list gets the focus when another page than the thumbnails is active or the grid does
  // not take it.
  const bool grid = W.PageControlImg->currentIndex() == int(TImgPage::Thumbnails);
  if (!(grid && H.FocusGrid && H.FocusGrid()) && H.FocusFileList)
    H.FocusFileList();
}
