#pragma once
// Every command of the main window, once: its name, caption, shortcuts,
// glyph, handler and check behaviour; and the main menu, the two pop-up
// menus and the tool bar as lists that name those actions. The window
// builds its QActions, menus and buttons from these lists only, so that a
// caption or a shortcut cannot differ between the places showing it.
#include <QKeyCombination>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

enum class TActionId {
  ActFileCopy, ActFileDelete, ActImgRotLeft, ActImgRotRight, ActFileRename, ActFileBrowse,
  ActImgRot180, ActImgRotAuto, ActFileMove, ActFileUpdateThumbs, ActFileUpdate,
  ActFilePrintImgNoPrev, ActFileOpen, ActFilePrintCards, ActFilePrintThumb, ActFilePrintImage,
  ActFileClose, ActEditCopy, ActEditPaste, ActHelpOverview, ActHelpAbout, ActScaleFit,
  ActScale50, ActScale100, ActScale200, ActViewToolbar, ActViewToolTips, ActSlideShow,
  ActHelpSound, ActViewFullScreen, ActViewFullScreenImage, ActFileExit, ActViewMinimize,
  ActFilePrefers, ActWPCenter, ActWPTile, ActWPStretch, ActWPClear, ActScaleZoomIn,
  ActScaleZoomOut, ActFlipThumbs, ActFileNext, ActToolsDuplicates, ActFilePrev, ActScreenshot,
  ActFileSaveAs, ActImgFlipHorz, ActImgFlipVert, ActHelpUpdate, ActHelpContact, ActImgResample,
  ActTwainSource, ActTwainAcquire, ActEditEdit, ActFileClearMRU, ActImgExifInfo,
  ActFileDeleteNoRecycle, ActFileSyncMP3, ActFileSyncBMP, ActFileMP3ExcelExport, ActHelpSetup,
  ActFileMP3ExcelAll, ActFileMP3ExcelList, ActFileMP3ExcelPlayList, ActFileNewFolder,
  ActFileSendto, ActMP3Find, ActViewPgNext, ActViewPgPrev, ActSortName, ActSortLocation,
  ActSortSize, ActSortTime, ActSortType, ActSortShuffle, ActEditSelectAll, ActImgDownSize,
  ActImgAutoDateExif,
  Count
};
inline constexpr std::size_t kActionCount = std::size_t(TActionId::Count);

// The recent list's own standard images; the other glyphs are resources
// named by the row.
enum class TStdGlyph { None, Explorer, Open, Save, Print, Copy, Paste, Help, Info };

struct TActionRow {
  TActionId Id;
  const char* Name;
  const char* Caption;
  // Up to two shortcuts; an empty combination is none.
  std::array<QKeyCombination, 2> Shortcuts;
  TStdGlyph Std;
  const char* Glyph;  // resource name, or nullptr
  // The slot of the window that runs the action (taking no argument).
  const char* Handler;
  // Actions of one radio group (above 0) check one another out.
  int RadioGroup;
  bool Checkable;
  // The shortcut exists only while the action is enabled, so that the tree
  // and the list get the key otherwise.
  bool ShortcutOnlyWhileEnabled;
};

std::span<const TActionRow> ActionTable();
const TActionRow& ActionRow(TActionId AId);
// nullptr for an unknown name.
const TActionRow* FindActionRow(std::string_view AName);

// The entries of a menu, pop-up or tool bar.
enum class TMenuKind {
  Action,     // Name: the action
  Separator,  // Name: nullptr, or the separator's own name in the tool bar
  SubMenu,    // Name: the sub-menu's object name; Caption its text
  ActionMenu, // a sub-menu under an action's caption and glyph (Name the action)
  Place,      // Name: a place other lists fill (histories, recent files)
  DropDown    // tool bar: a drop-down button (Name the action, or the button's own name)
};

struct TMenuEntry {
  TMenuKind Kind;
  const char* Name;
  const char* Caption = nullptr;
  std::span<const TMenuEntry> Children = {};
};

// The top menus of the main menu, each a SubMenu entry.
std::span<const TMenuEntry> MainMenuEntries();
std::span<const TMenuEntry> LvPopupMenuEntries();
std::span<const TMenuEntry> PopupMenuBmpEntries();
std::span<const TMenuEntry> ToolBarEntries();

// Places of the File menu.
inline constexpr const char* kPlaceImgFolders = "MnuHistImg";
inline constexpr const char* kPlaceMP3Folders = "MnuHistMP3";
inline constexpr const char* kPlaceRecentFiles = "MnuRecentFiles";
// Sub-menus whose visibility the rules decide.
inline constexpr const char* kMenuEdit = "MnuEdit";
inline constexpr const char* kMenuView = "MnuView";
inline constexpr const char* kMenuImage = "MnuImage";
inline constexpr const char* kMenuTools = "MnuTools";
inline constexpr const char* kMenuPrint = "MnuPrint";
inline constexpr const char* kMenuTwain = "MnuTwain";
inline constexpr const char* kMenuSort = "MnuSort";
// The tool bar's page-select button.
inline constexpr const char* kPageSelectButton = "TbPageSelect";
