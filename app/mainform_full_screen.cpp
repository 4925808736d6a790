// The main window's side of the two full screens and the slide show: what
// TFullScreenControl and TSlideShowControl ask of its widgets, the image
// view's events, the files' double click and Enter, and the window's Esc.
#include "mainform.h"

#include "app/logic/display_modes.h"

#include "app/logic/main_texts.h"
#include "app/ui/full_screen_form.h"
#include "app/ui/key_down_filter.h"
#include "app/ui/main_layout.h"
#include "core/date_time.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/key_filters.h"
#include "core/controls/position_saver.h"
#include "core/system/user_registry.h"
#include "imaging/thumbs/file_list_key_search.h"
#include "imaging/ui/bitmap_scroller.h"
#include "imaging/ui/thumb_grid.h"
#include "platform/screensaver_inhibitor.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include <functional>

namespace {

// The page of the image page control that holds the grid.
constexpr int kThumbnailsPage = 1;

bool CanFocus(const QWidget* AControl)
{
  return AControl && AControl->isVisible() && AControl->isEnabled() &&
         AControl->focusPolicy() != Qt::NoFocus && AControl->window()->isVisible();
}

bool FocusIfCan(QWidget* AControl)
{
  if (!CanFocus(AControl))
    return false;
  AControl->setFocus(Qt::OtherFocusReason);
  return true;
}

// The number pad's keys of the actions. The X keyboard's mapping offers the
// shortcut machinery no key with the keypad flag, so such a press arrives
// as a plain key event: the windows' key preview runs the action then, as
// its shortcut would have: the focus widget's actions and those of the
// widgets that hold it.
class TKeypadActions : public QObject {
public:
  TKeypadActions(QObject* AOwner, std::function<bool(const QWidget*)> AOurs)
      : QObject(AOwner), FOurs(std::move(AOurs))
  {
    qApp->installEventFilter(this);
  }
  ~TKeypadActions() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override
  {
    if (AEvent->type() != QEvent::KeyPress)
      return false;
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    auto* focus = qobject_cast<QWidget*>(AWatched);
    // Once, at the receiver: the press travels on to the parents.
    if (!key->modifiers().testFlag(Qt::KeypadModifier) || !focus ||
        focus != QApplication::focusWidget() || !FOurs(focus->window()))
      return false;
    // A text field types the key, as it takes it from a shortcut too.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
        qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
      return false;
    const QKeySequence pressed(key->keyCombination());
    for (QWidget* holder = focus; holder; holder = holder->parentWidget()) {
      for (QAction* action : holder->actions()) {
        if (action->shortcutContext() == Qt::WidgetShortcut && holder != focus)
          continue;
        if (action->isEnabled() && action->shortcuts().contains(pressed)) {
          action->trigger();
          return true;
        }
      }
      if (holder->isWindow())
        break;
    }
    return false;
  }

private:
  std::function<bool(const QWidget*)> FOurs;
};

}  // namespace

void TMainForm::BuildFullScreen()
{
  FFullScreen = std::make_unique<TFullScreenControl>(FState, static_cast<TFullScreenHost&>(*this));
  FSlideShowCtl = std::make_unique<TSlideShowControl>(FState, static_cast<TSlideShowHost&>(*this),
                                                      *FFullScreen);
  FInhibitor = new TScreenSaverInhibitor(ApplicationTitle(), QStringLiteral("Slide show"),
                                         QString(), this);
  // The show is a worker the end of the window waits for.
  FShutdown.AddWorker({QStringLiteral("slide show"), [this] { StopSlideShow(); },
                       [this] { return FSlideShowCtl->SlideShowThreadRunning(); }});

  FBMPScroller->SetOnKeyDown([this](TBitmapScroller*, int& key, Qt::KeyboardModifiers shift) {
    FFullScreen->ScrollerKeyDown(key, shift);
  });
  FBMPScroller->SetOnButtonUp(
      [this](TBitmapScroller*, Qt::MouseButton button) { FFullScreen->ScrollerButtonUp(button); });
  FBMPScroller->SetOnDblClick([this](TBitmapScroller*) { FFullScreen->ScrollerDblClick(); });
  FBMPScroller->SetOnNextImage([this](TBitmapScroller*) { FFullScreen->ScrollerNextImage(); });
  FBMPScroller->SetOnPrevImage([this](TBitmapScroller*) { FFullScreen->ScrollerPrevImage(); });
  FBMPScroller->SetOnImageInfo([this](TBitmapScroller*, QString& text, bool& rotated) {
    return BitmapScrollerImageInfo(text, rotated);
  });

  FThumbNails->SetOnDblClick([this](TThumbGrid*) { FFullScreen->ThumbDblClick(); });
  connect(FLvFiles, &QAbstractItemView::doubleClicked, this, [this] { FFullScreen->ThumbDblClick(); });
  FKeySearch = std::make_unique<TFileListKeySearch>(FThumbNails->FileList());
  FKeySearch->SetOnIndexChange([this] { KeySearchIndexChange(); });
  for (QWidget* files : {static_cast<QWidget*>(FLvFiles), static_cast<QWidget*>(FThumbNails)}) {
    new TKeyDownFilter(files, TKeyDownFilter::TScope::Widget,
                       [this](int& key, Qt::KeyboardModifiers shift) {
                         FFullScreen->ThumbKeyDown(key, shift);
                       });
    SetWidgetKeyPress(files, [this](QObject*, QChar& key) { FilesKeyPress(key); });
  }
  new TKeypadActions(
      this, [this](const QWidget* window) { return window == this || window == FFullForm; });
  // The window's key preview: Esc, whichever of its controls has the focus.
  new TKeyDownFilter(this, TKeyDownFilter::TScope::Window,
                     [this](int& key, Qt::KeyboardModifiers shift) {
                       FFullScreen->FormKeyDown(key, shift);
                     });
}

void TMainForm::FilesKeyPress(QChar& AKey)
{
  if (AKey.unicode() < u' ' || AKey.unicode() == 0x7F)
    return;
  // Taken from the list's own search, which would treat the Shift that a
  // capital or an underscore needs as extending the selection.
  FKeySearch->KeyPress(AKey);
  AKey = QChar();
}

void TMainForm::KeySearchIndexChange()
{
  const int found = FKeySearch->SelectedIndex();
  FThumbNails->SetFocusedIndex(found);
  // The search chose the entry in the grid's list already, so the focus may
  // not have moved: the list follows the grid's selection either way.
  FMirror->ThumbSelectItem(found);
  FThumbNails->viewport()->update();
}

void TMainForm::UpdateFullScreenItems()
{
  if (FSlideShowCtl)
    FSlideShowCtl->AppEventsMessage();
}

bool TMainForm::SlideShowRunning() const
{
  return FSlideShowCtl && FSlideShowCtl->SlideShowRunning();
}

void TMainForm::FocusFullScreenForm()
{
  if (!FFullForm || !FFullForm->isVisible() || !FFullForm->isEnabled())
    return;
  FFullForm->raise();
  FFullForm->activateWindow();
  FocusIfCan(FBMPScroller);
}

TImageStatus TMainForm::CurrentImageStatus() const
{
  TImageStatus status;
  status.FileName = FState.FFileName;
  status.Index = FState.FIndex;
  status.Count = FState.FFileList.Count();
  status.FileSize = FState.FFileSize;
  status.ShownScale = FBMPScroller->LastScale();
  status.BitmapValid = FBMPScroller->BitmapValid();
  if (status.BitmapValid) {
    const TBitmap& bitmap = FBMPScroller->Bitmap().Bitmap();
    status.Width = bitmap.Width();
    status.Height = bitmap.Height();
    status.BitsPerPixel = GetBitmapBitsPerPixel(&bitmap);
  }
  status.SlideShow = SlideShowRunning();
  return status;
}

bool TMainForm::BitmapScrollerImageInfo(QString& AText, bool& ARotated)
{
  const TPicrovaOptions& p = FState.FPreferences;
  ARotated = p.ImageInfoRotated;
  TImageInfoRequest request;
  request.ShowImageInfo = p.ShowImageInfo;
  request.FullScreenOpen = ImageFullScreen();
  request.Status = CurrentImageStatus();
  const int index = FState.FIndex - 1;
  if (index >= 0 && index < FState.FFileList.Count() && FState.FFileList[index]->FileDateLocal != 0)
    request.Modified = datetime::ToQDateTime(FState.FFileList[index]->FileDateLocal);
  const std::optional<QString> text = ImageInfoText(request);
  if (!text)
    return false;
  AText = *text;
  return true;
}

void TMainForm::ShowLoadError(const QString& AText)
{
  // In the view, where the picture would be: a folder walked image by image
  // is not held up by a message box for each file that cannot be read.
  ShowViewMessage(AText);
}

bool TMainForm::ImageViewShown() const
{
  return FPageControl->currentIndex() == 0 && FState.FInitialized && !FState.FClosing &&
         (GetDisplayMode() != DisplayModeOf(true, TImgPage::Thumbnails) || FFullForm);
}

// ---- the hooks of the commands, the navigation and the loading queue

bool TMainForm::ImageFullScreen() const
{
  return FFullScreen && FFullScreen->IsFullScreenImage();
}

void TMainForm::EnterFullScreen()
{
  FFullScreen->EnterFullScreen(true);
}

void TMainForm::LeaveFullScreen()
{
  FFullScreen->LeaveFullScreen();
}

void TMainForm::StopSlideShow()
{
  if (FSlideShowCtl)
    FSlideShowCtl->SetSlideShow(false);
}

void TMainForm::StartSlideShow()
{
  FSlideShowCtl->SetSlideShow(true);
}

void TMainForm::StartSuspendedSlideShow()
{
  FSlideShowCtl->StartSuspendedShow();
}

void TMainForm::SetDefaultCursor()
{
  FFullScreen->SetDefaultCursor();
}

// ---- TFullScreenHost

bool TMainForm::WindowBorderless() const
{
  return windowState().testFlag(Qt::WindowFullScreen);
}

bool TMainForm::WindowMaximized() const
{
  return windowState().testFlag(Qt::WindowMaximized);
}

void TMainForm::SaveWindowPosition()
{
  SaveMainFormPosition(this);
}

void TMainForm::LoadWindowPosition()
{
  LoadMainFormPosition(this);
}

void TMainForm::ShowWindowFullScreen()
{
  showFullScreen();
  // Without a window manager the request keeps the window's own size. Set
  // after the state changed, so that the normal bounds stay the window's.
  if (QScreen* display = screen())
    setGeometry(display->geometry());
}

void TMainForm::ShowWindowNormal()
{
  showNormal();
}

void TMainForm::MinimizeApplication()
{
  showMinimized();
}

void TMainForm::BringMainWindowToFront()
{
  raise();
  activateWindow();
}

void TMainForm::SetRedrawLock(bool ALocked)
{
  if (ALocked) {
    if (FRedrawLocks++ == 0)
      BeginRedrawLock(this, false);
  } else if (FRedrawLocks > 0 && --FRedrawLocks == 0) {
    EndRedrawLock(this);
  }
}

void TMainForm::RememberActiveControl()
{
  FActiveControl = QApplication::focusWidget();
}

bool TMainForm::FocusRememberedControl()
{
  return FocusIfCan(FActiveControl);
}

bool TMainForm::FocusGrid()
{
  return FocusIfCan(FThumbNails);
}

bool TMainForm::FocusFileList()
{
  return FocusIfCan(FLvFiles);
}

bool TMainForm::FocusView()
{
  return FocusIfCan(FBMPScroller);
}

bool TMainForm::TreeVisible() const
{
  return FTvShellTree->isVisibleTo(this);
}

void TMainForm::RestoreTreePath(const QString& APath)
{
  // The caller has the change events disconnected already.
  if (APath.isEmpty())
    return;
  const QModelIndex index = FShellModel->index(APath);
  if (!index.isValid())
    return;
  if (FTvShellTree->currentIndex() != index)
    FTvShellTree->setCurrentIndex(index);
  FTvShellTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TMainForm::ShowCurrentItem()
{
  FMirror->ShowCurrentItem();
}

void TMainForm::PostKeyToFiles(int AKey, Qt::KeyboardModifiers AShift)
{
  QWidget* target = FPageControlImg->currentIndex() == kThumbnailsPage
                        ? static_cast<QWidget*>(FThumbNails)
                        : static_cast<QWidget*>(FLvFiles);
  // With its character, as typing would give it, for the type-ahead search.
  QString text;
  if (AKey >= Qt::Key_Space && AKey <= Qt::Key_AsciiTilde &&
      !(AShift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    text = QChar(AKey);
    if (!AShift.testFlag(Qt::ShiftModifier))
      text = text.toLower();
  }
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, AKey, AShift, text));
}

bool TMainForm::FullScreenFormExists() const
{
  return !FFullForm.isNull();
}

void TMainForm::CreateFullScreenWindow()
{
  FFullForm = new TfmFullScreen(this);
  // The window's keys work in front of it too (a shortcut of a window's
  // action reaches only the window that has the action).
  FFullForm->addActions(actions());
  FFullForm->SetOnKeyDown(
      [this](int& key, Qt::KeyboardModifiers shift) { FFullScreen->FormKeyDown(key, shift); });
  FViewSplitSizes = FSplitterBmp->sizes();
  FFullForm->TakeView(FBMPScroller);
}

void TMainForm::ShowFullScreenWindow()
{
  FFullForm->ShowNow();
}

void TMainForm::FreeFullScreenWindow()
{
  TfmFullScreen* form = FFullForm;
  FFullForm = nullptr;
  // The view goes back before the window goes: it must not go with it.
  FLayout->PlaceView();
  if (FViewSplitSizes.size() == 2)
    FSplitterBmp->setSizes(FViewSplitSizes);
  // Freed once the event that led here (its own key, the view's double
  // click) is through with it.
  form->hide();
  form->deleteLater();
}

void TMainForm::SetViewColor(TColor AColor)
{
  FBMPScroller->SetColor(AColor);
}

void TMainForm::SetCursorHidden(bool AHidden)
{
  FBMPScroller->SetDefaultCursor(AHidden ? TBitmapScroller::crNone : TBitmapScroller::crDefault);
  if (FFullForm)
    FFullForm->SetCursorHidden(AHidden);
  if (!AHidden)
    FBMPScroller->unsetCursor();
}

void TMainForm::TabImageShow()
{
  FLoadQueue->TabImageShow();
}

void TMainForm::TerminateLoaders()
{
  FLoadQueue->TerminateLoaders();
}

void TMainForm::SetFullScreenChecks(bool AWindow, bool AImage)
{
  FActViewFullScreen->setChecked(AWindow);
  FActViewFullScreenImage->setChecked(AImage);
}

bool TMainForm::FullScreenEnabled() const
{
  return FPageControl->currentIndex() == 0;
}

bool TMainForm::NextImageEnabled() const
{
  return ImageViewShown() && FState.FFileList.Count() > 0;
}

void TMainForm::NextImage()
{
  FNavigator->ActFileNextExecute();
}

void TMainForm::PrevImage()
{
  FNavigator->ActFilePrevExecute();
}

// ---- TSlideShowHost

void TMainForm::MarkSelectedEntries()
{
  FMirror->MarkSelectedEntries();
}

bool TMainForm::ImageLoadUnderWay() const
{
  return FLoadQueue->QueuedCount() > 0 || FLoadQueue->PendingPosts() > 0;
}

void TMainForm::ShowSlide(const TBitmap& ABitmap)
{
  FBMPScroller->SetBitmapScale(ABitmap, FBMPScroller->Scale());
}

void TMainForm::ShowMainMenu(bool AShow)
{
  menuBar()->setVisible(AShow);
}

int TMainForm::ListSelectedCount() const
{
  return int(FLvFiles->selectionModel()->selectedRows().size());
}

void TMainForm::ClearListSelection()
{
  FLvFiles->selectionModel()->clearSelection();
}

void TMainForm::InhibitScreenSaver(bool AOn)
{
  FInhibitor->SetInhibited(AOn);
}
