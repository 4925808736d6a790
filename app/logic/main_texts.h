#pragma once
// The main window's translatable texts that the start-up, the commands and
// the status bar use. Plain mutable strings that start with their English
// text; the language support overwrites them when a language is applied.
#include <QString>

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
