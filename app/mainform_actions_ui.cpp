// The main window's actions: built from the action table, bound to the
// window's slots by name, and their states applied after every change.
#include "app/mainform.h"

#include "app/logic/action_states.h"
#include "app/logic/action_table.h"
#include "app/logic/main_texts.h"
#include "app/logic/status_panels.h"
#include "app/logic/status_texts.h"
#include "app/logic/zoom_steps.h"
#include "app/logic/hints.h"
#include "app/ui/led.h"
#include "app/ui/main_actions.h"
#include "app/ui/music_page.h"
#include "music/ui/music_explorer.h"
#include "app/ui/tool_bar.h"
#include "core/language/language_manager.h"
#include "core/controls/mru_folders.h"
#include "core/controls/mru_list.h"
#include "core/text/text_metrics.h"
#include "imaging/ui/bitmap_scroller.h"
#include "imaging/ui/thumb_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QItemSelectionModel>
#include <QTableView>

using enum TActionId;

void TMainForm::BuildMenus()
{
  // Bind returns the names for which no slot was found. It is called on its own and not inside the
  // assertion, since Q_ASSERT_X is compiled out of release builds and the binding would vanish
  // with it.
  FMainActions = new TMainActions(this);
  // Every row names a slot of this window; one that is missing is a fault
  // of the build, found by the first start.
  const QStringList unbound = FMainActions->Bind(this);
  Q_ASSERT_X(unbound.isEmpty(), "TMainForm::BuildMenus", qPrintable(unbound.join(u' ')));
  FMainActions->BuildMainMenu(menuBar());
  auto* bar = new TToolBar(QStringLiteral("Toolbar"), this);
  // QMainWindow recognises a tool bar by its object name when it saves or restores its layout, so
  // the name should stay stable.
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setIconSize(QSize(16, 16));
  addToolBar(bar);
  ToolBar = bar;
  FMainActions->BuildToolBar(bar);

  // Also while the full-screen window is in front and while the menu bar
  // is hidden during a slide show.
  FActSlideShow = Actions().Action(ActSlideShow);
  FActViewFullScreen = Actions().Action(ActViewFullScreen);
  FActViewFullScreenImage = Actions().Action(ActViewFullScreenImage);
  FActViewMinimize = Actions().Action(ActViewMinimize);
  for (QAction* action : {FActSlideShow, FActViewFullScreen, FActViewFullScreenImage, FActViewMinimize})
    action->setShortcutContext(Qt::ApplicationShortcut);

  Actions().Action(ActViewToolTips)->setChecked(true);
  Actions().Action(ActViewToolbar)->setChecked(true);
  // The signal also comes when the whole window is hidden or minimised, and then the check must
  // not change. isHidden asks for the bar's own flag, not whether it can be seen at the moment.
  connect(bar, &QToolBar::visibilityChanged, this, [this] {
    if (isVisible())
      Actions().Action(ActViewToolbar)->setChecked(!ToolBar->isHidden());
  });

  // The list has to exist before the two folder lists, which are built on it, and before the glyph
  // loop below, which takes its icons from it.
  FMRUList = new TMRUList(Actions().Menu("MnuFile"), Actions().Action(ActFileExit),
                          QStringLiteral("BMP&PCX"));
  FMRUList->setParent(this);
  FMRUFoldersImg = new TMRUFolders(FMRUList, Actions().Menu(kPlaceImgFolders), QStringLiteral("IMG"));
  FMRUFoldersImg->setParent(this);
  FMRUFoldersImg->OnMRUFolder = [this](const QString& f) { return MRUFolderImg(f); };
  FMRUFoldersMP3 = new TMRUFolders(FMRUList, Actions().Menu(kPlaceMP3Folders), QStringLiteral("MP3"));
  FMRUFoldersMP3->setParent(this);
  // MRUFolderMP3 is called for its effect and success is always reported, unlike the image
  // variant, which returns the result of MRUFolderImg.
  FMRUFoldersMP3->OnMRUFolder = [this](const QString& f) {
    MRUFolderMP3(f);
    return true;
  };

  // This runs for the whole table once the image list is there; ActionGlyph would otherwise use a
  // null FMRUList.
  for (const TActionRow& row : ActionTable())
    Actions().Action(row.Id)->setIcon(ActionGlyph(row));
  // The button may be missing, hence the test. It borrows the icon of the next-page action, and
  // its menu is filled just before it opens, so it follows the page count of the current image.
  if (TToolButton* pages = Actions().Button(kPageSelectButton)) {
    pages->setIcon(ActionGlyph(ActionRow(ActViewPgNext)));
    connect(Actions().PageSelectMenu(), &QMenu::aboutToShow, this, &TMainForm::PopPageSelectPopup);
  }
  connect(&Actions(), &TMainActions::PageSelected, this, &TMainForm::MitPageSelectClick);

  // The clipboard is asked once a change, not at every state update.
  QClipboard* clipboard = QGuiApplication::clipboard();
  // The answer is kept in FClipboardBitmap, from which ActionSnapshot reads it.
  const auto clipboardChanged = [this, clipboard] {
    const QMimeData* data = clipboard->mimeData();
    FClipboardBitmap = data && data->hasImage();
  };
  // dataChanged reports later changes only, so the present content is asked once by hand.
  clipboardChanged();
  // The clipboard belongs to the application and not to this window, so the connection is also
  // kept in the list.
  FAppConnections.push_back(connect(clipboard, &QClipboard::dataChanged, this, clipboardChanged));
}

QIcon TMainForm::ActionGlyph(const TActionRow& ARow)
{
  // The value -1 means "no image" and ends in an empty icon at the bottom of the method.
  int index = -1;
  switch (ARow.Std) {
    case TStdGlyph::Explorer: index = FMRUList->ImgExplorer(); break;
    case TStdGlyph::Open: index = FMRUList->ImgOpen(); break;
    case TStdGlyph::Save: index = FMRUList->ImgSave(); break;
    case TStdGlyph::Print: index = FMRUList->ImgPrint(); break;
    case TStdGlyph::Copy: index = FMRUList->ImgCopy(); break;
    case TStdGlyph::Paste: index = FMRUList->ImgPaste(); break;
    case TStdGlyph::Help: index = FMRUList->ImgHelp(); break;
    case TStdGlyph::Info: index = FMRUList->ImgInfo(); break;
    case TStdGlyph::None: {
      // A row with neither a standard glyph nor a glyph name gets an empty icon.
      if (!ARow.Glyph)
        return {};
      const QString name = QString::fromLatin1(ARow.Glyph);
      // A glyph several actions share is added once.
      if (!FGlyphs.contains(name)) {
        // A negative result means the image could not be added. The empty icon is stored as well,
        // so a failed name is not tried again for the next action that shares it.
        const int added = FMRUList->AddMaskedBmpResource(name);
        FGlyphs.insert(name, added >= 0 ? FMRUList->Images()[std::size_t(added)] : QIcon());
      }
      return FGlyphs.value(name);
    }
  }
  const auto& images = FMRUList->Images();
  // The index is checked against both ends, so a standard image that was not loaded gives an empty
  // icon and not an access outside the list.
  return index >= 0 && std::size_t(index) < images.size() ? images[std::size_t(index)] : QIcon();
}

void TMainForm::BuildPopups()
{
  LvPopupMenu = Actions().BuildPopup(LvPopupMenuEntries(), this, QStringLiteral("LvPopupMenu"));
  PopupMenuBmp = Actions().BuildPopup(PopupMenuBmpEntries(), this, QStringLiteral("PopupMenuBmp"));
  PopupMenuBmp->setDefaultAction(Actions().Action(ActFileNext));
  // The entries are the shared actions, so their states are brought up to date just before the
  // menu is seen.
  connect(PopupMenuBmp, &QMenu::aboutToShow, this, [this] { UpdateItems(); });
  // This has to follow the building of both popups, so that their entries exist when the captions
  // are copied.
  Actions().CopyMenuCaptions();
  FBMPScroller->SetPopupMenu(PopupMenuBmp);
  FBMPScroller->SetOnZoomIn([this](TBitmapScroller*) { ScrollerZoomIn(); });
  FBMPScroller->SetOnZoomOut([this](TBitmapScroller*) { ScrollerZoomOut(); });
  // The zoom methods change the scale without refreshing the actions themselves; that refresh
  // depends on this callback, which leads to UpdateItems.
  FBMPScroller->SetOnScaleChanged([this](TBitmapScroller*) { ScrollerScaleChanged(); });

  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(QStringLiteral("main"));
  // The texts are registered before the component, because its callback TranslateTexts reads those
  // variables.
  unit.RegVars(MainTexts());
  unit.TranslateComponent(this, [this](TLanguage&) { TranslateTexts(); });
}

TActionSnapshot TMainForm::ActionSnapshot() const
{
  // The state of the window is gathered into plain values, so that ComputeActionStates can decide
  // without touching a widget.
  TActionSnapshot s;
  s.MasterPage = FPageControl->currentIndex();
  s.Initialized = FState.FInitialized;
  s.Closing = FState.FClosing;
  s.ValidBitmap = FBMPScroller->BitmapValid();
  // UpdateItems does not require the load queue, so it is tested here and a missing one counts as
  // empty.
  s.ImageQueued = FLoadQueue && FLoadQueue->QueuedCount() > 0;
  s.ViewProcessing = FBMPScroller->Processing();
  s.Listing = FState.FSorting;
  s.DisplayMode = GetDisplayMode();
  s.FullScreenImage = ImageFullScreen();
  s.SlideShow = SlideShowRunning();
  s.EntryCount = FState.FFileList.Count();
  // An explorer not made yet is idle, without folder, titles or play list;
  // on its own page it is always made.
  if (const TPnMP3Explorer* explorer =
          s.MasterPage == kMusicMasterPage ? MP3Explorer() : FMusicPage->MadeExplorer()) {
    s.MusicBusy = explorer->Busy();
    s.MusicScanning = explorer->Browsing();
    s.MusicHasFiles = explorer->FileCount() > 0;
    s.MusicHasFolder = !explorer->Folder().isEmpty();
    s.PlayListHasTitles = explorer->FileCountPL() > 0;
    s.MusicFindEnabled = explorer->ActTvFind->isEnabled();
  }
  s.Index = FState.FIndex;
  // selectedRows counts a row once, however many columns it has; counting selected cells would
  // give a multiple.
  s.SelectedCount = int(FLvFiles->selectionModel()->selectedRows().size());
  // The loop stops at the second image, since this runs at every update and a folder can be long.
  // With 500 pictures the result is 2, so it tells none, one and several apart but is no real
  // count.
  int images = 0;
  for (int i = 0; i < FState.FFileList.Count() && images < 2; ++i)
    images += FState.FFileList[i]->FileType == tfbImage;
  s.FolderImageCount = images;
  // This is the same capped number, not a count of its own.
  s.GridImageCount = images;
  s.TreeFocused = FTvShellTree->hasFocus();
  s.PageCount = FState.FImgCount;
  s.PageIndex = FState.FImgIndex;
  s.HasExif = FBMPScroller->ExifsValid();
  s.ClipboardBitmap = FClipboardBitmap;
  s.RealFile = FState.FFileSize > 0 && HasRealFile(FState.FFileName);
  s.NoHistory = FState.FSwNoHistory;
  s.CurrentFolder = !FState.FPath.isEmpty();
  // The disk is asked only when there is a path; an empty one gives false at once.
  s.CurrentFolderExists = s.CurrentFolder && QFileInfo(FState.FPath).isDir();
  // Both zoom tests compare the scale last shown with the scale that fits the window, the same
  // pair that ScrollerZoomIn and ScrollerZoomOut step from, so the actions and the steps agree.
  const double shown = FBMPScroller->LastScale();
  const double fit = FBMPScroller->GetFitScale();
  s.CanZoomIn = ::CanZoomIn(shown, fit);
  s.CanZoomOut = ::CanZoomOut(shown, fit);
  return s;
}

void TMainForm::UpdateItems()
{
  // Signals can arrive while the window is still being built; until the actions, the pages and the
  // status panels exist there is nothing to update.
  if (!FMainActions || !FPageControl || !FImgPanels[1])
    return;
  {
    // The counter is raised for this block alone and drops at its closing brace, before the
    // full-screen update is called.
    const TCounterGuard procedure(FState.FInProcedure);
    const TImageStatus status = CurrentImageStatus();
    const TFontTextMetrics metrics(FImgPanels[1]->font(), nullptr);
    // The texts may take half the window width but at least 80 pixels: a window of 1000 gives 500,
    // one of 120 gives 80 instead of 60.
    const auto texts = ImageStatusTexts(status, metrics, std::max(80, width() / 2));
    // Panel 0 is left out here. Panel 1 gets its text without a minimum width, while the later
    // ones are made as wide as their text, or 0 when empty so that they take no room.
    for (int i = 1; i < kImageStatusPanels; ++i) {
      FImgPanels[i]->setText(texts[i]);
      if (i > 1)
        FImgPanels[i]->setMinimumWidth(texts[i].isEmpty() ? 0 : StatusPanelWidth(texts[i], metrics));
    }
    ShowStatusPanels();
    if (FPageControl->currentIndex() == 1)
      UpdateMusicStatusBar();
    // The states are computed in one go from a fresh snapshot and then applied, so they all
    // describe the same moment.
    Actions().Apply(ComputeActionStates(ActionSnapshot()));
    UpdateScaleChecks();
  }
  // The slide show's own step may end the window; no procedure holds it.
  UpdateFullScreenItems();
}

void TMainForm::UpdateMusicStatusBar()
{
  FMusicPage->UpdateStatus();
}

void TMainForm::UpdateScaleChecks()
{
  // The check marks follow Scale, whereas the zoom steps work from LastScale.
  Actions().UpdateScaleChecks(FBMPScroller->Scale());
}

void TMainForm::TranslateTexts()
{
  // The page numbers are fixed: 0 is the image explorer and 1 the music explorer, and other
  // methods compare with the same numbers. A changed tab order would have to be followed there
  // too.
  FPageControl->setTabText(0, slngTabImgExplorer);
  FPageControl->setTabText(1, slngTabSndExplorer);
  FPageControlImg->setTabText(0, slngFiles);
  FPageControlImg->setTabText(1, slngThumbnails);
  FPageControlImg->setTabText(2, slngImage);
  // The list starts with the captions the model has now, and just size and modified are replaced,
  // so the other columns keep their text.
  QStringList captions;
  for (int column = 0; column < TFileListModel::colCount; ++column)
    captions.append(FFilesModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  captions[TFileListModel::colSize] = slngSize;
  captions[TFileListModel::colModified] = slngModified;
  FFilesModel->SetCaptions(captions);
  {
    // The filter keeps its choice.
    const QSignalBlocker quiet(FCobFileFilter);
    // Clearing the box loses its current index, so it is saved first and set again after filling.
    // This counts on every language having the same filters in the same order, one to a line.
    const int filter = FCobFileFilter->currentIndex();
    FCobFileFilter->clear();
    FCobFileFilter->addItems(slngFileFilter.split(u'\n'));
    FCobFileFilter->setCurrentIndex(filter);
  }
  FChkSubdirs->setText(slngBrowseRecurse);
  FBusyLed->setToolTip(slngLedImageHint);
  // The captions are copied again because the texts may have changed with the language.
  Actions().CopyMenuCaptions();
  UpdateItems();
}

// ---- the handlers the actions call

void TMainForm::ActFileUpdateExecute() { FNavigator->ActFileUpdateExecute(); }
void TMainForm::ActFileUpdateThumbsExecute() { FNavigator->ActFileUpdateThumbsExecute(); }
void TMainForm::ActFileNextExecute() { FNavigator->ActFileNextExecute(); }
void TMainForm::ActFilePrevExecute() { FNavigator->ActFilePrevExecute(); }
void TMainForm::ActFileCloseExecute() { FNavigator->CloseImage(); }
// close sends the usual close event, so leaving by the menu takes the same path as the window's
// close button.
void TMainForm::ActFileExitExecute() { close(); }

void TMainForm::ActEditSelectAllExecute()
{
  FLvFiles->selectAll();
}

void TMainForm::ActSortByClick()
{
  // sender is set only while a signal calls this slot; on a direct call it is null and nothing is
  // sorted.
  const auto* action = qobject_cast<QAction*>(sender());
  const TActionRow* row = action ? FindActionRow(action->objectName().toStdString()) : nullptr;
  if (!row)
    return;
  // The sort actions must follow one another in the enumeration, starting with ActSortName and in
  // the order of kSortActions. The action two places after ActSortName gives index 2 and thus the
  // key of kSortActions[2]; an id outside the table is ignored.
  const int index = int(row->Id) - int(ActSortName);
  if (index < 0 || index >= int(std::size(kSortActions)))
    return;
  // The check mark follows what the navigator returns, not the action that was clicked.
  CheckSortAction(FNavigator->ActSortByClick(kSortActions[index].Key));
}

void TMainForm::ActSlideShowExecute()
{
  FSlideShowCtl->ActSlideShowExecute();
  UpdateItems();
}

void TMainForm::ActViewFullScreenExecute() { FFullScreen->ActViewFullScreenExecute(); }
void TMainForm::ActViewFullScreenImageExecute() { FFullScreen->ActViewFullScreenImageExecute(); }
void TMainForm::ActViewMinimizeExecute() { FFullScreen->ActViewMinimizeExecute(); }

void TMainForm::ActViewToolbarExecute()
{
  // A checkable action changes its state before it triggers, so isChecked already gives the wanted
  // visibility.
  ToolBar->setVisible(Actions().Action(ActViewToolbar)->isChecked());
}

void TMainForm::ActViewToolTipsExecute()
{
  FHints->SetHintsShown(Actions().Action(ActViewToolTips)->isChecked());
  UpdateItems();
}

void TMainForm::ActScaleExecute()
{
  const auto* action = qobject_cast<QAction*>(sender());
  const TActionRow* row = action ? FindActionRow(action->objectName().toStdString()) : nullptr;
  // A negative scale stands for "no scale action", whether the row is missing or its id has no
  // scale; zero is let through.
  const double scale = row ? ScaleOfAction(row->Id) : -1;
  if (scale < 0)
    return;
  FBMPScroller->SetScale(float(scale));
  FBMPScroller->viewport()->update();
  UpdateItems();
}

void TMainForm::ActScaleZoomInExecute()
{
  // The action can be triggered by shortcut from elsewhere, so it asks whether an image is in
  // view; the scroller's own zoom request goes straight to ScrollerZoomIn.
  if (ImageViewShown() && FBMPScroller->BitmapValid())
    ScrollerZoomIn();
}

void TMainForm::ActScaleZoomOutExecute()
{
  if (ImageViewShown() && FBMPScroller->BitmapValid())
    ScrollerZoomOut();
}

void TMainForm::ScrollerZoomIn()
{
  // The slide show stops even if no larger step is left, and it does so before the scales are
  // read.
  StopSlideShow();
  const double shown = FBMPScroller->LastScale();
  const double fit = FBMPScroller->GetFitScale();
  if (::CanZoomIn(shown, fit))
    FBMPScroller->SetScale(float(NextLargerScale(shown, fit)));
}

void TMainForm::ScrollerZoomOut()
{
  StopSlideShow();
  const double shown = FBMPScroller->LastScale();
  const double fit = FBMPScroller->GetFitScale();
  if (::CanZoomOut(shown, fit))
    FBMPScroller->SetScale(float(NextSmallerScale(shown, fit)));
}

void TMainForm::ScrollerScaleChanged()
{
  UpdateItems();
}

void TMainForm::ActViewPgNextExecute() { FLoadQueue->ActViewPgNextExecute(); }
void TMainForm::ActViewPgPrevExecute() { FLoadQueue->ActViewPgPrevExecute(); }

void TMainForm::PopPageSelectPopup()
{
  // The menu is filled anew for an image of several pages on the image page; otherwise its content
  // stays as it is.
  if (FPageControl->currentIndex() == 0 && FState.FImgCount > 1)
    Actions().FillPageSelectMenu(FState.FImgCount);
}

void TMainForm::MitPageSelectClick(int APage)
{
  if (APage < 0 || FState.FImgIndex >= FState.FImgCount)
    return;
  StopSlideShow();
  PostDelayedLoad(APage);
}

void TMainForm::UpdatePageButton()
{
  // The index counts from 0 and the button from 1, so index 0 shows as page 1. With a single page
  // the button is not touched.
  if (FState.FImgCount > 1)
    Actions().UpdatePageButton(FState.FImgIndex + 1);
}

void TMainForm::LvPopupMenuPopup()
{
  UpdateItems();
}

// ---- the progress of an image load, inside the status bar

void TMainForm::ImageLoaderProgress(int APercent, const QString& AFileName)
{
  if (FState.FSorting)
    return;
  // The first report of a load builds the bar and shows the file name; later reports just move the
  // bar, so their file name is not used.
  if (!FProgressBarImg) {
    StatusBarImg->setSizeGripEnabled(false);
    FBusyLampShown = false;
    StatusBarImg->showMessage(SubstText(slngLoadingImage, AFileName));
    FProgressBarImg = new QProgressBar(StatusBarImg);
    FProgressBarImg->setRange(0, 100);
    FProgressBarImg->setTextVisible(false);
    // The bar is a plain child placed by hand and not added to the status bar's layout, so its
    // place is computed from the size at this moment.
    FProgressBarImg->setGeometry(StatusProgressRect(StatusBarImg->size()));
    FProgressBarImg->show();
  }
  // Values outside the range are held at its ends: 130 becomes 100 and -5 becomes 0.
  FProgressBarImg->setValue(std::clamp(APercent, 0, 100));
  // repaint draws at once, whereas update would wait for the event loop, which may not run again
  // until the load is done.
  FProgressBarImg->repaint();
}

void TMainForm::FreeImageProgress()
{
  // It may be called when no progress was shown, and then does nothing.
  if (!FProgressBarImg)
    return;
  FProgressBarImg->hide();
  // The bar is destroyed later by the event loop, but the pointer is cleared right away, so the
  // next load makes a new bar and does not use the dying one.
  FProgressBarImg->deleteLater();
  FProgressBarImg = nullptr;
  // This takes back what ImageLoaderProgress changed: the size grip and the busy lamp return
  // before the panels are shown again.
  StatusBarImg->setSizeGripEnabled(true);
  FBusyLampShown = true;
  ShowStatusPanels();
}
