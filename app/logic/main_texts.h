#pragma once
// The main window's translatable texts that the start-up, the commands and
// the status bar use. Plain mutable strings that start with their English
// text; the language support overwrites them when a language is applied.
#include "core/language/common_texts.h"

#include <QString>
#include <QStringList>

#include <span>

extern QString slngFiles;
extern QString slngThumbnails;
extern QString slngImage;
extern QString slngSize;
extern QString slngModified;
extern QString slngFileFilter;
extern QString slngLedImageHint;
extern QString slngTabImgExplorer;
extern QString slngTabSndExplorer;
extern QString slngScale;
extern QString slngBrowseRecurse;
extern QString slngStartSlideShow;
extern QString slngWhileLoadPL;
extern QString slngUninstConfirm;
extern QString slngUninstCloseApp;
extern QString slngBrowsingFolder;
extern QString slngSortingImages;
extern QString slngLoadingThumbs;
extern QString slngSavingThumbs;
extern QString slngLoadingImage;

// The text with its "%s" filled in by the value.
QString SubstText(const QString& AText, const QString& AValue);
// The warning before a program outside the system starts.
extern QString slng3rdPartyWarning;
// After a listing: how many files or folders were left out, "%d" their number.
extern QString slngNamesLeftOut;

extern QString slngClipboard;
extern QString slngClipboardFile;
extern QString slngScanner;
extern QString slngScannerFile;
extern QString slngScreenShot;
extern QString slngScreenShotFile;
extern QString slngFolderCopy;
extern QString slngFolderMove;
extern QString slngRenameFile;
extern QString slngEnterFileName;
extern QString slngBrowseCaptionImg;
extern QString slngBrowseCaptionSnd;
extern QString slngClearMRU;
extern QString slngRebuildThumbs;
extern QString slngConfirmCancelMP3;
extern QString slngMP3TagExport;
extern QString slngExcelMessage;
extern QString slngNewFolder;
extern QString slngNewFolderPrompt;
extern QString slngStatusBarSndAll;
extern QString slngStatusBarSndPL;
extern QString slngEmailResizeQuestion;
extern QString slngPrintJob;
extern QString slngPrintResHeader;
extern QString slngPrintResCaption;
extern QString slngPrintResLow;
extern QString slngPrintResHigh;
extern QString slngCardTextHeader;
extern QString slngCardTextPrompt;
extern QString slngCardText_All;
extern QString slngCardText_Model;
extern QString slngCardText_Name;
extern QString slngCardText_DateTime;
extern QString slngCardText_SizeInfo;
extern QString slngCardText_PageFooter;
extern QString slngCardMultipleHeader;
extern QString slngCardMultiplePrompt;
extern QString slngCardMultipleOpt1;
extern QString slngCardMultipleOpt2;
extern QString slngDupStatHeader;
extern QString slngDupSearching;
extern QString slngDupComparing;
extern QString slngDupSorting;
extern QString slngDupResults;

// A text with its placeholders ("%s", "%d", "%0.0n") filled in order by
// the values; a placeholder without a value stays as it is.
QString FormatMainText(const QString& AText, const QStringList& AValues);
// A count in the user's style, for "%0.0n".
QString FormatCountText(qint64 ACount);
// The scanning target's unit has a text of this name of its own.
namespace main_texts {
extern QString slngBrowseTitle;
}
// The duplicates list's pair separator: fixed, never translated.
inline constexpr QChar kDupPairSeparator = u'\n';

// The "main" unit's texts in their registration order.
std::span<const TTextVariable> MainTexts();
