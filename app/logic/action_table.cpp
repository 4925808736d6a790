/*
 * Holds the constant data behind the window's commands: one table of action rows, and nested lists
 * that arrange those actions into menus, pop-ups and the tool bar. The lists refer to actions by
 * name, and FindActionRow leads from such a name back to its row, while ActionRow goes straight
 * from an id to its row by position. Compile-time checks keep the table in step with TActionId,
 * which that positional lookup depends on. The accessors at the end hand out views of static
 * arrays, so the results stay valid for the whole run and nobody has to free them.
 */
#include "app/logic/action_table.h"

#include <algorithm>

namespace {

using enum TActionId;
using K = QKeyCombination;
// Fills an unused shortcut slot. Only ActImgRotLeft, ActImgRotRight and ActScaleFit use both
// slots; a row with kNo twice has no key at all.
constexpr K kNo = QKeyCombination::fromCombined(0);
// A key without modifiers, such as F2 for ActFileRename.
constexpr K Key(Qt::Key AKey) { return K(AKey); }
// Covers Ctrl alone; rows that need a further modifier spell the combination out, as
// ActFileUpdateThumbs does for Ctrl+Shift+F5. Ctrl+C and Ctrl+X belong to the file actions
// ActFileCopy and ActFileMove, so ActEditCopy has no shortcut.
constexpr K Ctrl(Qt::Key AKey) { return Qt::CTRL | AKey; }
// The keypad modifier is part of the combination, so the zoom actions are bound to plus and minus
// of the number pad, and ActScaleFit takes the pad's asterisk next to F5.
constexpr K Pad(Qt::Key AKey) { return Qt::KeypadModifier | AKey; }
// Marks a row without a standard image; its picture is then the resource in Glyph, or there is
// none if that is nullptr too. No row sets both kinds.
constexpr TStdGlyph kNoStd = TStdGlyph::None;

// In the order of the window's action list.
constexpr TActionRow kRows[] = {
    {ActFileCopy, "ActFileCopy", "Cop&y file to...", {Ctrl(Qt::Key_C), kNo}, kNoStd, nullptr, "ActFileCopyClick", 0, false, false},
    {ActFileDelete, "ActFileDelete", "&Delete file...", {Key(Qt::Key_Delete), kNo}, kNoStd, "resbmpstdDelete", "ActFileDeleteClick", 0, false, true},
    {ActImgRotLeft, "ActImgRotLeft", "Rotate &left", {Ctrl(Qt::Key_Comma), Qt::CTRL | Qt::ALT | Qt::Key_L}, kNoStd, "resbmpRotateLeft", "ActImgRotLeftExecute", 0, false, false},
    {ActImgRotRight, "ActImgRotRight", "Rotate &right", {Ctrl(Qt::Key_Period), Qt::CTRL | Qt::ALT | Qt::Key_R}, kNoStd, "resbmpRotateRight", "ActImgRotRightExecute", 0, false, false},
    {ActFileRename, "ActFileRename", "&Rename file...", {Key(Qt::Key_F2), kNo}, kNoStd, "resbmpstdRename", "ActFileRenameExecute", 0, false, true},
    {ActFileBrowse, "ActFileBrowse", "&Browse...", {Ctrl(Qt::Key_B), kNo}, TStdGlyph::Explorer, nullptr, "ActFileBrowseExecute", 0, false, false},
    {ActImgRot180, "ActImgRot180", "Rotate by 180\u00b0", {kNo, kNo}, kNoStd, nullptr, "ActImgRot180Execute", 0, false, false},
    {ActImgRotAuto, "ActImgRotAuto", "Image Rotation Wizard...", {kNo, kNo}, kNoStd, nullptr, "ActImgRotAutoExecute", 0, false, false},
    {ActFileMove, "ActFileMove", "&Move file to...", {Ctrl(Qt::Key_X), kNo}, kNoStd, "resbmpstdFileMove", "ActFileMoveClick", 0, false, false},
    {ActFileUpdateThumbs, "ActFileUpdateThumbs", "Update thumbnails", {Qt::CTRL | Qt::SHIFT | Qt::Key_F5, kNo}, kNoStd, "resbmpUpdateThumbs", "ActFileUpdateThumbsExecute", 0, false, false},
    {ActFileUpdate, "ActFileUpdate", "Update file list", {Ctrl(Qt::Key_F5), kNo}, kNoStd, "resbmpstdUpdate", "ActFileUpdateExecute", 0, false, false},
    {ActFilePrintImgNoPrev, "ActFilePrintImgNoPrev", "Image w/o preview", {Qt::CTRL | Qt::SHIFT | Qt::Key_P, kNo}, TStdGlyph::Print, nullptr, "ActFilePrintImgNoPrevExecute", 0, false, false},
    {ActFileOpen, "ActFileOpen", "&Open...", {Ctrl(Qt::Key_O), kNo}, TStdGlyph::Open, nullptr, "ActFileOpenExecute", 0, false, false},
    {ActFilePrintCards, "ActFilePrintCards", "Postcards...", {kNo, kNo}, TStdGlyph::Print, nullptr, "ActFilePrintCardsExecute", 0, false, false},
    {ActFilePrintThumb, "ActFilePrintThumb", "&Thumbnails...", {kNo, kNo}, TStdGlyph::Print, nullptr, "ActFilePrintThumbExecute", 0, false, false},
    {ActFilePrintImage, "ActFilePrintImage", "&Image...", {Ctrl(Qt::Key_P), kNo}, TStdGlyph::Print, nullptr, "ActFilePrintImageExecute", 0, false, false},
    {ActFileClose, "ActFileClose", "Close image", {Ctrl(Qt::Key_F4), kNo}, kNoStd, "resbmpstdProjectClose", "ActFileCloseExecute", 0, false, false},
    {ActEditCopy, "ActEditCopy", "&Copy to clipboard", {kNo, kNo}, TStdGlyph::Copy, nullptr, "ActEditCopyExecute", 0, false, false},
    {ActEditPaste, "ActEditPaste", "&Paste from clipboard", {kNo, kNo}, TStdGlyph::Paste, nullptr, "ActEditPasteExecute", 0, false, false},
    {ActHelpOverview, "ActHelpOverview", "Overview...", {Key(Qt::Key_F1), kNo}, TStdGlyph::Help, nullptr, "ActHelpOverviewExecute", 0, false, false},
    {ActHelpAbout, "ActHelpAbout", "&About...", {kNo, kNo}, TStdGlyph::Info, nullptr, "ActHelpAboutExecute", 0, false, false},
    {ActScaleFit, "ActScaleFit", "Scale to fit", {Key(Qt::Key_F5), Pad(Qt::Key_Asterisk)}, kNoStd, "resbmpScaleFit", "ActScaleExecute", 0, true, false},
    {ActScale50, "ActScale50", "Scale &50%", {Key(Qt::Key_F6), kNo}, kNoStd, "resbmpScale50", "ActScaleExecute", 0, true, false},
    {ActScale100, "ActScale100", "Scale &100%", {Key(Qt::Key_F7), kNo}, kNoStd, "resbmpScale100", "ActScaleExecute", 0, true, false},
    {ActScale200, "ActScale200", "Scale &200%", {Key(Qt::Key_F8), kNo}, kNoStd, "resbmpScale200", "ActScaleExecute", 0, true, false},
    {ActViewToolbar, "ActViewToolbar", "&Toolbar", {kNo, kNo}, kNoStd, nullptr, "ActViewToolbarExecute", 0, true, false},
    {ActViewToolTips, "ActViewToolTips", "Tool t&ips", {kNo, kNo}, kNoStd, nullptr, "ActViewToolTipsExecute", 0, true, false},
    {ActSlideShow, "ActSlideShow", "Slide sho&w", {Key(Qt::Key_F10), kNo}, kNoStd, "resbmpStopWatch", "ActSlideShowExecute", 0, true, false},
    {ActHelpSound, "ActHelpSound", "Sound Interface...", {kNo, kNo}, kNoStd, "resbmpSound", "ActHelpSoundExecute", 0, false, false},
    {ActViewFullScreen, "ActViewFullScreen", "Full screen", {Key(Qt::Key_F11), kNo}, kNoStd, nullptr, "ActViewFullScreenExecute", 0, true, false},
    {ActViewFullScreenImage, "ActViewFullScreenImage", "Full screen image", {Ctrl(Qt::Key_F11), kNo}, kNoStd, "resbmpFullScreen", "ActViewFullScreenImageExecute", 0, true, false},
    {ActFileExit, "ActFileExit", "E&xit", {Qt::ALT | Qt::Key_F4, kNo}, kNoStd, nullptr, "ActFileExitExecute", 0, false, false},
    {ActViewMinimize, "ActViewMinimize", "&Minimize", {Key(Qt::Key_Insert), kNo}, kNoStd, "resbmpMinimize", "ActViewMinimizeExecute", 0, false, false},
    {ActFilePrefers, "ActFilePrefers", "P&references...", {Ctrl(Qt::Key_R), kNo}, kNoStd, "resbmpstdSetup", "ActFilePrefersExecute", 0, false, false},
    {ActWPCenter, "ActWPCenter", "Set &Centered", {kNo, kNo}, kNoStd, nullptr, "ActWPCenterExecute", 0, false, false},
    {ActWPTile, "ActWPTile", "Set &Tiled", {kNo, kNo}, kNoStd, nullptr, "ActWPTileExecute", 0, false, false},
    {ActWPStretch, "ActWPStretch", "Set &Stretched", {kNo, kNo}, kNoStd, nullptr, "ActWPStretchExecute", 0, false, false},
    {ActWPClear, "ActWPClear", "C&lear desktop wallpaper", {kNo, kNo}, kNoStd, nullptr, "ActWPClearExecute", 0, false, false},
    {ActScaleZoomIn, "ActScaleZoomIn", "Zoom In", {Pad(Qt::Key_Plus), kNo}, kNoStd, "resbmptrZoomIn256", "ActScaleZoomInExecute", 0, false, false},
    {ActScaleZoomOut, "ActScaleZoomOut", "Zoom Out", {Pad(Qt::Key_Minus), kNo}, kNoStd, "resbmptrZoomOut256", "ActScaleZoomOutExecute", 0, false, false},
    {ActFlipThumbs, "ActFlipThumbs", "Flip thumbnails", {kNo, kNo}, kNoStd, "resbmpFlipThumbs", "ActFlipThumbsExecute", 0, true, false},
    {ActFileNext, "ActFileNext", "Next Image", {Key(Qt::Key_PageDown), kNo}, kNoStd, "resbmptrNext256", "ActFileNextExecute", 0, false, true},
    {ActToolsDuplicates, "ActToolsDuplicates", "Find duplicate images...", {kNo, kNo}, kNoStd, nullptr, "ActToolsDuplicatesExecute", 0, false, false},
    {ActFilePrev, "ActFilePrev", "Previous Image", {Key(Qt::Key_PageUp), kNo}, kNoStd, "resbmptrPrev256", "ActFilePrevExecute", 0, false, true},
    {ActScreenshot, "ActScreenshot", "Screen capture...", {kNo, kNo}, kNoStd, "resbmpScreenFull", "ActScreenshotExecute", 0, false, false},
    {ActFileSaveAs, "ActFileSaveAs", "Save &As...", {kNo, kNo}, TStdGlyph::Save, nullptr, "ActFileSaveAsExecute", 0, false, false},
    {ActImgFlipHorz, "ActImgFlipHorz", "Flip &horizontally", {kNo, kNo}, kNoStd, nullptr, "ActImgFlipHorzExecute", 0, false, false},
    {ActImgFlipVert, "ActImgFlipVert", "Flip &vertically", {kNo, kNo}, kNoStd, nullptr, "ActImgFlipVertExecute", 0, false, false},
    {ActHelpUpdate, "ActHelpUpdate", "Check for &update...", {kNo, kNo}, kNoStd, "resbmpstdBrowseInternet", "ActHelpUpdateExecute", 0, false, false},
    {ActHelpContact, "ActHelpContact", "Contact Author...", {kNo, kNo}, kNoStd, "resbmpstdSendMail", "ActHelpContactExecute", 0, false, false},
    {ActImgResample, "ActImgResample", "Re&sample...", {kNo, kNo}, kNoStd, nullptr, "ActImgResampleExecute", 0, false, false},
    {ActTwainSource, "ActTwainSource", "Select source...", {kNo, kNo}, kNoStd, nullptr, "ActTwainSourceExecute", 0, false, false},
    {ActTwainAcquire, "ActTwainAcquire", "Acquire...", {kNo, kNo}, kNoStd, nullptr, "ActTwainAcquireExecute", 0, false, false},
    {ActEditEdit, "ActEditEdit", "Edit...", {Key(Qt::Key_F4), kNo}, kNoStd, "resbmpstdEdit", "ActEditEditExecute", 0, false, false},
    {ActFileClearMRU, "ActFileClearMRU", "Clear Histories...", {kNo, kNo}, kNoStd, nullptr, "ActFileClearMRUExecute", 0, false, false},
    {ActImgExifInfo, "ActImgExifInfo", "EXIF Image Information...", {kNo, kNo}, kNoStd, nullptr, "ActImgExifInfoExecute", 0, false, false},
    {ActFileDeleteNoRecycle, "ActFileDeleteNoRecycle", "", {Qt::SHIFT | Qt::Key_Delete, kNo}, kNoStd, nullptr, "ActFileDeleteNoRecycleExecute", 0, false, false},
    {ActFileSyncMP3, "ActFileSyncMP3", "Open folder in MP3 Music Explorer", {kNo, kNo}, kNoStd, "resbmpSync", "ActFileSyncMP3Execute", 0, false, false},
    {ActFileSyncBMP, "ActFileSyncBMP", "Open current folder in Image Explorer", {kNo, kNo}, kNoStd, "resbmpSync", "ActFileSyncBMPExecute", 0, false, false},
    {ActFileMP3ExcelExport, "ActFileMP3ExcelExport", "Export MP3 Tags to MS-Excel...", {kNo, kNo}, kNoStd, "bmpExcel", "ActFileMP3ExcelExportExecute", 0, false, false},
    {ActHelpSetup, "ActHelpSetup", "Setup sequence...", {kNo, kNo}, kNoStd, nullptr, "ActHelpSetupExecute", 0, false, false},
    {ActFileMP3ExcelAll, "ActFileMP3ExcelAll", "All Titles...", {kNo, kNo}, kNoStd, "bmpExcel", "ActFileMP3ExcelAllExecute", 0, false, false},
    {ActFileMP3ExcelList, "ActFileMP3ExcelList", "Titles out of filtered list...", {kNo, kNo}, kNoStd, "bmpExcel", "ActFileMP3ExcelListExecute", 0, false, false},
    {ActFileMP3ExcelPlayList, "ActFileMP3ExcelPlayList", "Titles from Playlist...", {kNo, kNo}, kNoStd, "bmpExcel", "ActFileMP3ExcelPlayListExecute", 0, false, false},
    {ActFileNewFolder, "ActFileNewFolder", "New folder...", {kNo, kNo}, kNoStd, "resbmpstdFldNew", "ActFileNewFolderExecute", 0, false, false},
    {ActFileSendto, "ActFileSendto", "&Send to e-mail recipient...", {kNo, kNo}, kNoStd, "bmpMailInOut", "ActFileSendtoExecute", 0, false, false},
    {ActMP3Find, "ActMP3Find", "Find...", {kNo, kNo}, kNoStd, "resbmpstdFind", "ActMP3FindExecute", 0, false, false},
    {ActViewPgNext, "ActViewPgNext", "Next page", {Ctrl(Qt::Key_PageDown), kNo}, kNoStd, "resbmpPageNext", "ActViewPgNextExecute", 0, false, false},
    {ActViewPgPrev, "ActViewPgPrev", "Previous page", {Ctrl(Qt::Key_PageUp), kNo}, kNoStd, "resbmpPagePrev", "ActViewPgPrevExecute", 0, false, false},
    {ActSortName, "ActSortName", "&Name", {kNo, kNo}, kNoStd, nullptr, "ActSortByClick", 1, true, false},
    {ActSortLocation, "ActSortLocation", "&Location", {kNo, kNo}, kNoStd, nullptr, "ActSortByClick", 1, true, false},
    {ActSortSize, "ActSortSize", "&Size", {kNo, kNo}, kNoStd, nullptr, "ActSortByClick", 1, true, false},
    {ActSortTime, "ActSortTime", "&Time", {kNo, kNo}, kNoStd, nullptr, "ActSortByClick", 1, true, false},
    {ActSortType, "ActSortType", "T&ype", {kNo, kNo}, kNoStd, nullptr, "ActSortByClick", 1, true, false},
    {ActSortShuffle, "ActSortShuffle", "Random &Order", {kNo, kNo}, kNoStd, nullptr, "ActSortByClick", 1, true, false},
    {ActEditSelectAll, "ActEditSelectAll", "Select all", {Ctrl(Qt::Key_A), kNo}, kNoStd, nullptr, "ActEditSelectAllExecute", 0, false, false},
    {ActImgDownSize, "ActImgDownSize", "&Quick downsize...", {kNo, kNo}, kNoStd, nullptr, "ActImgDownSizeExecute", 0, false, false},
    {ActImgAutoDateExif, "ActImgAutoDateExif", "EXIF Time Stamp Wizard...", {kNo, kNo}, kNoStd, nullptr, "ActImgAutoDateExifExecute", 0, false, false},
};
// The order check below looks only at rows that exist, so a table with its last rows missing would
// pass it. This comparison catches that case, and it relies on Count staying the last enumerator.
static_assert(std::size(kRows) == kActionCount);

// Evaluated by the compiler through the static_assert below, so a misplaced row stops the build
// instead of giving an action the caption and handler of another. A new action therefore goes to
// the same position in TActionId and in kRows.
constexpr bool RowsInEnumOrder()
{
  // ActFileCopy has the value 0 and must be row 0, ActFileDelete the value 1 and row 1, and so on.
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    if (std::size_t(kRows[i].Id) != i)
      return false;
  return true;
}
static_assert(RowsInEnumOrder(), "ActionRow looks rows up by their place");

using M = TMenuEntry;
// The nameless separator for menus and pop-ups. It must not go into the tool bar, where the
// visibility rules store a separator's state under its name and use nullptr to mean that none is
// pending.
constexpr M Sep{TMenuKind::Separator, nullptr};
// AName has to equal the Name of a row exactly, including case, because it is looked up as text.
// In the tool bar, a name without a row counts as not shown.
constexpr M A(const char* AName) { return {TMenuKind::Action, AName}; }

// The sub-lists come before the menus that hold them, since a constexpr entry can only refer to an
// array already defined. These two actions have no visibility rule of their own; the music page
// hides them here by hiding the whole kMenuTwain sub-menu.
constexpr M kTwain[] = {A("ActTwainSource"), A("ActTwainAcquire")};
// The first two entries print the current image and need a valid bitmap; the thumbnails and
// postcards need at least one image in the grid instead.
constexpr M kPrint[] = {A("ActFilePrintImage"), A("ActFilePrintImgNoPrev"), A("ActFilePrintThumb"),
                        A("ActFilePrintCards")};
// Used twice, under the File menu's entry and under the tool bar's drop-down button. Both carry
// the name ActFileMP3ExcelExport, so that action's visibility, limited to the music page, decides
// for both.
constexpr M kExport[] = {A("ActFileMP3ExcelAll"), A("ActFileMP3ExcelList"),
                         A("ActFileMP3ExcelPlayList")};
// Shared by the Edit menu and both pop-ups, so a change here reaches all three. The six rows form
// radio group 1 and have one handler in common, ActSortByClick.
constexpr M kSort[] = {A("ActSortName"), A("ActSortLocation"), A("ActSortSize"),
                       A("ActSortTime"), A("ActSortType"),     A("ActSortShuffle")};
// Setting a wallpaper needs a valid bitmap, while clearing it needs only the image page, so the
// last entry can be enabled when the three above are not.
constexpr M kWallpaper[] = {A("ActWPCenter"), A("ActWPTile"), A("ActWPStretch"), Sep,
                            A("ActWPClear")};

// This menu stays on both master pages, so its entries are hidden one by one through their
// actions, or through the names of the Twain and print sub-menus. The export entry has no caption
// of its own because an ActionMenu takes it from the action. The Place entries only reserve a
// position under a fixed name.
constexpr M kFile[] = {
    A("ActFileOpen"), A("ActFileBrowse"), A("ActFileClose"), Sep, A("ActFileSaveAs"), Sep,
    {TMenuKind::SubMenu, kMenuTwain, "SANE Import", kTwain},
    {TMenuKind::SubMenu, kMenuPrint, "&Print", kPrint}, Sep,
    A("ActFileUpdate"), A("ActFileUpdateThumbs"), Sep,
    A("ActFileCopy"), A("ActFileMove"), A("ActFileRename"), A("ActFileDelete"), Sep,
    A("ActFileSendto"), {TMenuKind::ActionMenu, "ActFileMP3ExcelExport", nullptr, kExport}, Sep,
    A("ActFilePrefers"), Sep,
    {TMenuKind::Place, kPlaceImgFolders, "History of image folders"},
    {TMenuKind::Place, kPlaceMP3Folders, "History of music folders"},
    A("ActFileClearMRU"), Sep,
    {TMenuKind::Place, kPlaceRecentFiles}, A("ActFileExit")};
// The music page hides this menu as a whole. That covers entries such as ActEditPaste, which has
// no visibility rule and so keeps its tool-bar button there, though disabled.
constexpr M kEdit[] = {
    A("ActEditCopy"), A("ActEditPaste"), Sep, A("ActEditEdit"), Sep,
    {TMenuKind::SubMenu, kMenuSort, "Sort images by", kSort}, Sep, A("ActScreenshot"), Sep,
    {TMenuKind::SubMenu, "MnuWallpaper", "Desktop wallpaper", kWallpaper}, Sep,
    A("ActSlideShow")};
// ActViewToolbar, ActViewToolTips and ActViewMinimize have no rule in ComputeActionStates and are
// always enabled; on the music page they leave the main menu only because the whole menu is
// hidden. The two page entries disappear unless the image has more than one page.
constexpr M kView[] = {
    A("ActViewToolbar"), A("ActViewToolTips"), Sep, A("ActScaleFit"), A("ActScale50"),
    A("ActScale100"), A("ActScale200"), Sep, A("ActViewPgPrev"), A("ActViewPgNext"), Sep,
    A("ActFlipThumbs"), Sep, A("ActViewFullScreen"), A("ActViewFullScreenImage"), Sep,
    A("ActViewMinimize")};
// The entries that change the image wait until loading, processing and listing are over, and
// ActImgResample also needs exactly one selected item. ActImgExifInfo needs just a valid bitmap
// with EXIF data.
constexpr M kImage[] = {
    A("ActImgFlipHorz"), A("ActImgFlipVert"), Sep, A("ActImgRotLeft"), A("ActImgRotRight"),
    A("ActImgRot180"), Sep, A("ActImgDownSize"), A("ActImgResample"), Sep, A("ActImgExifInfo")};
// The first and last entries work across the folder and need at least two entries in it;
// ActImgRotAuto follows the same condition as the single rotations.
constexpr M kTools[] = {A("ActToolsDuplicates"), A("ActImgRotAuto"), A("ActImgAutoDateExif")};
// No visibility or enabling rule touches these actions, so this menu is the same on both master
// pages.
constexpr M kHelp[] = {A("ActHelpOverview"), Sep, A("ActHelpSound"), Sep, A("ActHelpUpdate"),
                       A("ActHelpContact"), Sep, A("ActHelpSetup"), Sep, A("ActHelpAbout")};

// The four menus named by constants are those ComputeActionStates switches by page, using the same
// constants as keys. File and Help have plain names because no rule looks them up, which leaves
// these two on the music page.
constexpr M kMainMenu[] = {
    {TMenuKind::SubMenu, "MnuFile", "&File", kFile},
    {TMenuKind::SubMenu, kMenuEdit, "&Edit", kEdit},
    {TMenuKind::SubMenu, kMenuView, "&View", kView},
    {TMenuKind::SubMenu, kMenuImage, "&Image", kImage},
    {TMenuKind::SubMenu, kMenuTools, "&Tools", kTools},
    {TMenuKind::SubMenu, "MnuHelp", "&Help", kHelp},
};

// Unlike the other pop-up, this one offers browsing and the two update actions. ActFileNewFolder
// and ActEditSelectAll appear in the two pop-ups but in neither the main menu nor the tool bar.
// ActFileDeleteNoRecycle is in no list at all: its caption is empty and it works through
// Shift+Delete.
constexpr M kLvPopup[] = {
    A("ActFileBrowse"), Sep, A("ActEditEdit"), A("ActEditCopy"), Sep, A("ActFileCopy"),
    A("ActFileMove"), A("ActFileRename"), A("ActFileDelete"), A("ActFileNewFolder"), Sep,
    A("ActImgRotLeft"), A("ActImgRotRight"), A("ActImgRot180"), Sep, A("ActImgDownSize"),
    A("ActImgResample"), A("ActFileSendto"), Sep, A("ActEditSelectAll"),
    {TMenuKind::SubMenu, kMenuSort, "Sort images by", kSort}, Sep, A("ActFileUpdate"),
    A("ActFileUpdateThumbs"), Sep, A("ActImgExifInfo"), A("ActFilePrefers")};

// Adds stepping between images and pages, the full-screen and slide-show switches and the fixed
// scales to the file and edit actions of the other pop-up.
constexpr M kBmpPopup[] = {
    A("ActFilePrev"), A("ActFileNext"), Sep, A("ActViewPgPrev"), A("ActViewPgNext"), Sep,
    A("ActViewFullScreenImage"), A("ActSlideShow"), Sep, A("ActScaleFit"), A("ActScale50"),
    A("ActScale100"), A("ActScale200"), Sep, A("ActImgRotLeft"), A("ActImgRotRight"),
    A("ActImgRot180"), Sep, A("ActEditEdit"), A("ActEditCopy"), Sep, A("ActFileCopy"),
    A("ActFileMove"), A("ActFileRename"), A("ActFileDelete"), A("ActFileNewFolder"), Sep,
    A("ActImgDownSize"), A("ActImgResample"), A("ActFileSendto"), Sep, A("ActEditSelectAll"),
    {TMenuKind::SubMenu, kMenuSort, "Sort images by", kSort}, Sep, A("ActImgExifInfo"),
    A("ActFilePrefers")};

// A tool-bar separator with a name, which becomes its key in TActionStates::Visible. Each name
// must differ from the others and from the menu and button names, or two items would share one
// state.
constexpr M S(const char* AName) { return {TMenuKind::Separator, AName}; }
// The order matters beyond looks: ComputeActionStates walks this list from left to right and takes
// the entries between two separators as a group. On the music page only SepClipboard, SepSettings
// and SepHelp remain, because the groups behind the others have no shown button. Of the two
// drop-downs, the export button follows its action, while the page button has no row and keeps its
// state under its own name.
constexpr M kToolBar[] = {
    A("ActFileOpen"), A("ActFileBrowse"), A("ActFileClose"), A("ActFileSyncMP3"),
    A("ActFileSyncBMP"), {TMenuKind::DropDown, "ActFileMP3ExcelExport", nullptr, kExport},
    S("SepPrint"), A("ActFilePrintImage"), S("SepClipboard"), A("ActEditCopy"),
    A("ActEditPaste"), S("SepSettings"), A("ActFilePrefers"), A("ActFlipThumbs"),
    A("ActMP3Find"), S("SepNavigation"), A("ActFilePrev"), A("ActFileNext"),
    S("SepFullScreen"), A("ActViewFullScreenImage"), A("ActSlideShow"), S("SepScale"),
    A("ActScaleZoomIn"), A("ActScaleZoomOut"), A("ActScaleFit"), A("ActScale50"),
    A("ActScale100"), A("ActScale200"), S("SepPages"), A("ActViewPgPrev"),
    {TMenuKind::DropDown, kPageSelectButton, "Select Page"}, A("ActViewPgNext"),
    S("SepRotate"), A("ActImgRotLeft"), A("ActImgRotRight"), S("SepCapture"),
    A("ActScreenshot"), S("SepHelp"), A("ActHelpOverview"), A("ActHelpSound"),
    A("ActHelpAbout")};

}  // namespace

// The position of a row in the span equals the numeric value of its id.
std::span<const TActionRow> ActionTable()
{
  return kRows;
}

// A plain array access without a range check, so AId must be a real action and not Count. The
// static_asserts above make every value below Count land on its own row.
const TActionRow& ActionRow(TActionId AId)
{
  return kRows[std::size_t(AId)];
}

// Searches the rows from the start and compares the full text, case included. A menu's nameless
// separator must be sorted out before the call, since a string_view cannot be built from a null
// pointer.
const TActionRow* FindActionRow(std::string_view AName)
{
  const auto row = std::ranges::find_if(kRows, [&](const TActionRow& r) { return AName == r.Name; });
  // The end position is not a row, so it is turned into nullptr, which callers such as the
  // separator rules test for. ComputeActionStates uses this to tell the page button from the
  // export button.
  return row == std::end(kRows) ? nullptr : &*row;
}

// Returns only the top level; the deeper levels are reached through Children of each entry.
std::span<const TMenuEntry> MainMenuEntries() { return kMainMenu; }
std::span<const TMenuEntry> LvPopupMenuEntries() { return kLvPopup; }
std::span<const TMenuEntry> PopupMenuBmpEntries() { return kBmpPopup; }
// Both the builder of the bar and the separator rules have to use this one list, or the computed
// states would not fit the buttons.
std::span<const TMenuEntry> ToolBarEntries() { return kToolBar; }
