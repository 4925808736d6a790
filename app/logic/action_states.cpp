/*
 * Turns a window snapshot into a full set of action states, keeping nothing between calls.
 * ComputeActionStates first reduces the snapshot to a few conditions, then sets visibility by
 * page, enabling by rule and the overrides for running modes. The shortcuts and tool-bar
 * separators come last because they read what those steps wrote. Every state starts visible and
 * enabled, so an action without a rule stays usable. The two scale functions map between a scale
 * action and its number.
 */
#include "app/logic/action_states.h"

#include <cmath>
#include <initializer_list>

namespace {

using enum TActionId;

// Shown only on the image page.
constexpr TActionId kImagePageOnly[] = {
    ActScaleFit, ActScale50, ActScale100, ActScale200, ActScaleZoomIn, ActScaleZoomOut,
    ActFileOpen, ActFileClose, ActFileSaveAs, ActFilePrintImage, ActFilePrintImgNoPrev,
    ActFileSendto, ActEditCopy, ActEditEdit, ActScreenshot, ActFlipThumbs, ActSlideShow,
    ActFileCopy, ActFileMove, ActFileRename, ActFileDelete, ActFileDeleteNoRecycle,
    ActFileUpdate, ActFileUpdateThumbs, ActImgFlipHorz, ActImgFlipVert, ActImgRotLeft,
    ActImgRotRight, ActImgRot180, ActImgResample, ActViewFullScreen, ActViewFullScreenImage,
    ActFileNext, ActFilePrev, ActFileSyncMP3};
constexpr TActionId kMusicPageOnly[] = {ActMP3Find, ActFileMP3ExcelExport, ActFileSyncBMP};

}  // namespace

TActionStates ComputeActionStates(const TActionSnapshot& S)
{
  TActionStates r;
  const bool I = S.MasterPage == kImageMasterPage;
  const bool M = S.MasterPage == kMusicMasterPage;
  const bool ready = I && S.Initialized && !S.Closing;
  const bool V = ready && S.ValidBitmap;
  // Q does not ask for a valid bitmap, so ActFileNext and ActFilePrev, which need only Q and an
  // entry, can still step away from an entry without one.
  const bool Q = ready && (S.DisplayMode == 1 || S.DisplayMode == 2 || S.DisplayMode == 4 ||
                           S.FullScreenImage);
  // R adds to V that no loader is queued and no view processing or listing runs; saving, rotating,
  // flipping and resizing wait for that.
  const bool R = V && !S.ImageQueued && !S.ViewProcessing && !S.Listing;
  const bool B = ready && !S.Listing;
  const bool listing = S.Listing;
  const int N = S.EntryCount;
  const int X = S.Index;
  const bool pages = S.PageCount > 1;

  auto at = [&](TActionId id) -> TActionState& { return r.Actions[std::size_t(id)]; };
  auto enable = [&](std::initializer_list<TActionId> ids, bool on) {
    for (TActionId id : ids)
      at(id).Enabled = on;
  };

  for (TActionId id : kImagePageOnly)
    at(id).Visible = I;
  for (TActionId id : kMusicPageOnly)
    at(id).Visible = M;
  for (const char* menu : {kMenuEdit, kMenuView, kMenuImage, kMenuTools, kMenuPrint, kMenuTwain})
    r.Visible[menu] = I;

  if (M)
    at(ActMP3Find).Enabled = S.MusicFindEnabled;
  enable({ActScaleFit, ActScale50, ActScale100, ActScale200}, V && Q);
  at(ActScaleZoomIn).Enabled = V && Q && S.CanZoomIn;
  at(ActScaleZoomOut).Enabled = V && Q && S.CanZoomOut;
  enable({ActFileOpen, ActScreenshot, ActFlipThumbs}, B);
  at(ActFileBrowse).Enabled = B || (M && !S.MusicBusy);
  enable({ActFileClose, ActFilePrintImage, ActFilePrintImgNoPrev, ActWPCenter, ActWPTile,
          ActWPStretch, ActViewFullScreenImage},
         V);
  // The actions on the selected files wait for a listing to end: until
  // then the rows and the list behind them do not agree.
  at(ActFileSendto).Enabled = V && !listing;
  enable({ActWPClear, ActViewFullScreen}, I);
  enable({ActFileSaveAs, ActImgFlipHorz, ActImgFlipVert, ActImgRotLeft, ActImgRotRight,
          ActImgRot180, ActImgDownSize, ActImgRotAuto},
         R);
  at(ActImgResample).Enabled = R && S.SelectedCount == 1;
  enable({ActFilePrintThumb, ActFilePrintCards}, I && S.GridImageCount >= 1);
  at(ActFileClearMRU).Enabled = !S.NoHistory;
  enable({ActTwainSource, ActTwainAcquire}, I && !listing);
  enable({ActFileMP3ExcelAll, ActFileMP3ExcelList}, M && S.MusicHasFiles && !S.MusicScanning);
  at(ActFileMP3ExcelPlayList).Enabled = M && S.PlayListHasTitles && !S.MusicScanning;
  at(ActFilePrefers).Enabled = !listing;
  enable({ActToolsDuplicates, ActImgAutoDateExif}, V && X >= 1 && N >= 2 && !listing);
  at(ActImgExifInfo).Enabled = V && S.HasExif;
  at(ActEditPaste).Enabled = I && S.ClipboardBitmap && !listing;
  at(ActEditCopy).Enabled = V && !listing;
  at(ActEditSelectAll).Enabled = I && N > 0;
  at(ActEditEdit).Enabled = V && !listing && S.RealFile;
  // Entries can include sounds, so images are counted apart: one image among four entries gives N
  // = 4 but FolderImageCount = 1, and the action stays disabled.
  at(ActSlideShow).Enabled = V && X > 0 && N > 1 && S.FolderImageCount > 1;
  at(ActSlideShow).Checked = S.SlideShow;
  enable({ActFileCopy, ActFileMove}, V && X >= 1 && !S.SlideShow && !listing);
  at(ActFileRename).Enabled = V && X >= 1 && !S.SlideShow && !S.TreeFocused && !listing;
  enable({ActFileDelete, ActFileDeleteNoRecycle},
         I && X > 0 && !S.SlideShow && !S.TreeFocused && !listing);
  enable({ActFileUpdate, ActFileUpdateThumbs}, I && !S.SlideShow);
  at(ActFileNewFolder).Enabled = I && S.CurrentFolderExists;
  at(ActFileSyncMP3).Enabled = I && !S.MusicBusy && S.CurrentFolder;
  at(ActFileSyncBMP).Enabled = M && !S.Closing && !listing && S.MusicHasFolder;
  enable({ActFileNext, ActFilePrev}, Q && N > 0);
  // PageIndex counts from 0: with three pages, index 2 disables the next page and index 0 the
  // previous one.
  at(ActViewPgNext).Enabled = V && Q && pages && S.PageIndex < S.PageCount - 1;
  at(ActViewPgPrev).Enabled = V && Q && pages && S.PageIndex > 0;
  // A running slide show and an open full-screen image keep their
  // actions, so that their keys end them.
  if (S.SlideShow)
    at(ActSlideShow).Enabled = true;
  if (S.FullScreenImage)
    at(ActViewFullScreenImage).Enabled = true;

  at(ActViewPgNext).Visible = I && pages;
  at(ActViewPgPrev).Visible = I && pages;
  r.Visible[kPageSelectButton] = V && Q && pages;

  // This has to follow the last change to Enabled. With the tree focused, for example,
  // ActFileRename is disabled and its row is flagged, so its F2 shortcut goes off.
  for (const TActionRow& row : ActionTable()) {
    TActionState& state = at(row.Id);
    state.ShortcutsOn = !row.ShortcutOnlyWhileEnabled || state.Enabled;
  }

  // A tool-bar separator shows when a shown button stands on each side of
  // it within its groups, so that no two meet and none ends the bar.
  const auto entryShows = [&](const TMenuEntry& e) {
    if (e.Kind == TMenuKind::DropDown && FindActionRow(e.Name) == nullptr)
      return r.Shows(e.Name);
    const TActionRow* row = FindActionRow(e.Name);
    return row != nullptr && r[row->Id].Visible;
  };
  const auto bar = ToolBarEntries();
  // pending is the latest separator still waiting for a shown button on its right. On the image
  // page with a single-page image, SepPages is pending when SepRotate arrives and gets hidden;
  // SepRotate then shows because ActImgRotLeft does.
  bool shownBefore = false;
  const char* pending = nullptr;
  for (const TMenuEntry& e : bar) {
    if (e.Kind == TMenuKind::Separator) {
      if (pending != nullptr)
        r.Visible[pending] = false;
      pending = shownBefore ? e.Name : nullptr;
      // Nothing becomes pending here, so the separator is hidden at once; a name missing from the
      // map would count as shown.
      if (!shownBefore)
        r.Visible[e.Name] = false;
      continue;
    }
    if (entryShows(e)) {
      if (pending != nullptr)
        r.Visible[pending] = true;
      pending = nullptr;
      shownBefore = true;
    }
  }
  if (pending != nullptr)
    r.Visible[pending] = false;
  return r;
}

std::optional<TActionId> ScaleActionOf(double AScale)
{
  // The tolerance absorbs floating-point rounding in a computed scale. A scale of 0.75 matches no
  // action and gives none.
  for (TActionId id : {ActScaleFit, ActScale50, ActScale100, ActScale200})
    if (std::abs(ScaleOfAction(id) - AScale) <= 0.000001)
      return id;
  return std::nullopt;
}

double ScaleOfAction(TActionId AId)
{
  switch (AId) {
    case ActScaleFit: return 0;
    case ActScale50: return 0.5;
    case ActScale100: return 1.0;
    case ActScale200: return 2.0;
    default: return -1;
  }
}
