/*
 * Holds the wording of the main window and the helpers that fill in its placeholders. Nearly every
 * text stands here twice: as the start value of its variable, and as the English text in
 * kMainTexts beside that variable's address. MainTexts() hands out the table, through which a
 * language can overwrite the variables in place. Code that shows a text therefore has to read the
 * variable when it needs it, since a copy kept from earlier stays in the old language. SubstText
 * serves texts with one "%s", FormatMainText those with several placeholders or with counts.
 */
#include "app/logic/main_texts.h"

#include "printing/message_format.h"

#include <QLocale>

// A change of wording has to be made in the variable and in its kMainTexts entry alike, or the
// start text and the table's English text drift apart. These are global objects built at program
// start, and the order between source files is not fixed, so the initializer of a global in
// another file must not read them.
QString slngFiles = QStringLiteral("Files");
QString slngThumbnails = QStringLiteral("Thumbnails");
QString slngImage = QStringLiteral("Image");
QString slngSize = QStringLiteral("Size");
QString slngModified = QStringLiteral("Modified");
// One line per file filter, in the order of TThumbFileFilter.
QString slngFileFilter =
    QStringLiteral("Images+Sounds\nAll Images\nJPG images only\nSounds\nAll files");
QString slngLedImageHint = QStringLiteral("When flashing thumbnails are being updated.");
QString slngTabImgExplorer = QStringLiteral("Image Explorer");
QString slngTabSndExplorer = QStringLiteral("MP3 Music Explorer");
QString slngScale = QStringLiteral("Scale");
QString slngBrowseRecurse = QStringLiteral("Recurse subfolders for images");
QString slngStartSlideShow = QStringLiteral("Starting SlideShow...");
QString slngWhileLoadPL = QStringLiteral("Please wait while loading PlayList...");
QString slngUninstConfirm = QStringLiteral(
    "This will remove Orvane Picrova from this machine.\rDo you want really want to uninstall?");
QString slngUninstCloseApp =
    QStringLiteral("Please close all instances of this program before uninstallation.");
// A translation has to keep the "%s". TMusicActions::BrowseProgress also uses this text without a
// folder: it cuts the "%s" out, which leaves "Browsing folder  ..." with both spaces around the
// gap.
QString slngBrowsingFolder = QStringLiteral("Browsing folder %s ...");
QString slngSortingImages = QStringLiteral("Sorting images %s ...");
QString slngLoadingThumbs = QStringLiteral("Loading thumbnails (picrovai.dat) ...");
QString slngSavingThumbs = QStringLiteral("Saving thumbnails (picrovai.dat) ...");
QString slngLoadingImage = QStringLiteral("Loading %s, please wait ...");

// Works on a copy, because replace() changes the string it is called on and the argument may be
// one of the shared variables. Each "%s" in the text gets the same value: "Loading %s, please wait
// ..." with "a.jpg" becomes "Loading a.jpg, please wait ...", but "Comparing %s and %s" would name
// one file twice, so that text needs FormatMainText. A text without "%s" comes back unchanged.
QString SubstText(const QString& AText, const QString& AValue)
{
  QString text = AText;
  // The replacement goes over the original text once and does not search the inserted value again,
  // so a file name that itself contains "%s" stays intact.
  return text.replace(QStringLiteral("%s"), AValue);
}
// Has no entry in kMainTexts, so code that walks MainTexts() does not reach it and its English
// text stays unless something else assigns the variable.
QString slng3rdPartyWarning = QStringLiteral(
    "Warning: You are calling an application which might not be safe.\r\r"
    "This application might contain viruses, spy out your system or data or might harm your "
    "system and/or data in any other way. Orvane Group does not take any responsibility for the "
    "application you are calling and for what it does.\r\r"
    "Are you sure you want to launch this application anyway?");
// Also without an entry in kMainTexts. Its placeholder is "%d", which SubstText does not look for;
// FormatMainText fills it from a number already turned into text.
QString slngNamesLeftOut =
    QStringLiteral("%d files or folders left out because their names cannot be shown");

QString slngClipboard = QStringLiteral("Clipboard");
// Starts with the same characters as kClipboardFileName in mainstate.h, but this variable is in
// the table and may be translated, while the constant stays fixed. The two are therefore not
// interchangeable once a language is applied. The same holds for the scanner and screenshot names
// below.
QString slngClipboardFile = QStringLiteral("<Clipboard>");
QString slngScanner = QStringLiteral("Scanner");
QString slngScannerFile = QStringLiteral("<Scanner>");
QString slngScreenShot = QStringLiteral("ScreenShot");
QString slngScreenShotFile = QStringLiteral("<ScreenShot>");
// The "%s" stands in the middle of the sentence, and a translation may move it, since SubstText
// finds it at any position. The move text below works alike.
QString slngFolderCopy = QStringLiteral("Select folder to copy %s to.");
QString slngFolderMove = QStringLiteral("Select folder to move %s to.");
QString slngRenameFile = QStringLiteral("Rename file");
QString slngEnterFileName = QStringLiteral("Please enter new filename:");
QString slngBrowseCaptionImg = QStringLiteral("Please select image folder:");
// Passed by TMusicActions::BrowseMusicFolder to the folder selection as its second text, after
// main_texts::slngBrowseTitle.
QString slngBrowseCaptionSnd = QStringLiteral("Please select music folder:");
QString slngClearMRU =
    QStringLiteral("Are you sure you want to delete all lists of last used files and folders?");
QString slngRebuildThumbs = QStringLiteral(
    "The thumbnail size has changed.\nDo you want to rebuild the thumbnails in the current folder?");
QString slngConfirmCancelMP3 = QStringLiteral(
    "Orvane Picrova is collecting MP3 files. Do you want to cancel this operation?");
QString slngMP3TagExport = QStringLiteral("Select columns to export:");
QString slngExcelMessage = QStringLiteral("<Filling in data, please wait...>");
QString slngNewFolder = QStringLiteral("New Folder");
QString slngNewFolderPrompt = QStringLiteral("Folder name:");
// Takes two values in this order: a count as text, normally from FormatCountText, then the time. A
// translation that swaps the placeholders would show the time as the total, because values are
// matched by position and not by kind.
QString slngStatusBarSndAll = QStringLiteral("Total: %0.0n; Time: %s");
QString slngStatusBarSndPL = QStringLiteral("Playlist: %0.0n; Time: %s");
QString slngEmailResizeQuestion = QStringLiteral("Do you want to resize images before sending?");
// The page count goes in for "%d" as a string, as FormatMainText takes its values as a
// QStringList.
QString slngPrintJob = QStringLiteral("Are you sure you want to start a print job with %d pages?");
QString slngPrintResHeader = QStringLiteral("Print resolution");
QString slngPrintResCaption = QStringLiteral("Please select resolution:");
QString slngPrintResLow = QStringLiteral("Fast preview print (low resolution)");
QString slngPrintResHigh = QStringLiteral("High resolution print (time consuming)");
QString slngCardTextHeader = QStringLiteral("Text information on cards");
QString slngCardTextPrompt = QStringLiteral("Do you want to include text information within images?");
QString slngCardText_All = QStringLiteral("Check / Clear all");
QString slngCardText_Model = QStringLiteral("Camera Model (if available)");
QString slngCardText_Name = QStringLiteral("File name");
QString slngCardText_DateTime = QStringLiteral("Date and Time");
QString slngCardText_SizeInfo = QStringLiteral("Image size information");
QString slngCardText_PageFooter = QStringLiteral("Print footer line on page");
QString slngCardMultipleHeader = QStringLiteral("Card print style");
QString slngCardMultiplePrompt = QStringLiteral("Select printing style for cards:");
QString slngCardMultipleOpt1 = QStringLiteral("Print each image once");
QString slngCardMultipleOpt2 = QStringLiteral("Fill one page with each image");
QString slngDupStatHeader = QStringLiteral("File compare");
QString slngDupSearching = QStringLiteral("Searching for duplicate images...");
// Two different names go in here, so it needs a list of two values in the order in which they are
// to be read.
QString slngDupComparing = QStringLiteral("Comparing %s and %s");
QString slngDupSorting = QStringLiteral("Sorting duplicates...");
// The first value is the number of pairs, the second the number of files compared. With "3" and
// "1,200" it begins "3 identical file pairs" and ends "1,200 files."
QString slngDupResults = QStringLiteral("%0.0n identical file pairs have been found out of a %0.0n files.");
// The qualified name defines the variable that the header declares inside the namespace; without
// the qualifier this would be a separate global, and the declared one would have no definition.
// Users have to write main_texts:: as well.
QString main_texts::slngBrowseTitle = QStringLiteral("Browse for Folder");

namespace {

// The English text beside each variable, so that a language without an
// item leaves the variable as it starts.
const TTextVariable kMainTexts[] = {
    {u"*slngClipboard", &slngClipboard, u"Clipboard"},
    {u"*slngClipboardFile", &slngClipboardFile, u"<Clipboard>"},
    {u"*slngScanner", &slngScanner, u"Scanner"},
    {u"*slngScannerFile", &slngScannerFile, u"<Scanner>"},
    {u"*slngScreenShot", &slngScreenShot, u"ScreenShot"},
    {u"*slngScreenShotFile", &slngScreenShotFile, u"<ScreenShot>"},
    {u"*slngFiles", &slngFiles, u"Files"},
    {u"*slngThumbnails", &slngThumbnails, u"Thumbnails"},
    {u"*slngImage", &slngImage, u"Image"},
    {u"*slngSize", &slngSize, u"Size"},
    {u"*slngModified", &slngModified, u"Modified"},
    {u"*slngFileFilter", &slngFileFilter,
     u"Images+Sounds\nAll Images\nJPG images only\nSounds\nAll files"},
    {u"*slngLedImageHint", &slngLedImageHint, u"When flashing thumbnails are being updated."},
    {u"*slngTabImgExplorer", &slngTabImgExplorer, u"Image Explorer"},
    {u"*slngTabSndExplorer", &slngTabSndExplorer, u"MP3 Music Explorer"},
    {u"*slngScale", &slngScale, u"Scale"},
    {u"*slngFolderCopy", &slngFolderCopy, u"Select folder to copy %s to."},
    {u"*slngFolderMove", &slngFolderMove, u"Select folder to move %s to."},
    {u"*slngRenameFile", &slngRenameFile, u"Rename file"},
    {u"*slngEnterFileName", &slngEnterFileName, u"Please enter new filename:"},
    {u"*slngBrowseTitle", &main_texts::slngBrowseTitle, u"Browse for Folder"},
    {u"*slngBrowseCaptionImg", &slngBrowseCaptionImg, u"Please select image folder:"},
    {u"*slngBrowseCaptionSnd", &slngBrowseCaptionSnd, u"Please select music folder:"},
    {u"*slngBrowseRecurse", &slngBrowseRecurse, u"Recurse subfolders for images"},
    {u"*slngStartSlideShow", &slngStartSlideShow, u"Starting SlideShow..."},
    {u"*slngWhileLoadPL", &slngWhileLoadPL, u"Please wait while loading PlayList..."},
    {u"*slngLoadingImage", &slngLoadingImage, u"Loading %s, please wait ..."},
    {u"*slngClearMRU", &slngClearMRU,
     u"Are you sure you want to delete all lists of last used files and folders?"},
    {u"*slngRebuildThumbs", &slngRebuildThumbs,
     u"The thumbnail size has changed.\nDo you want to rebuild the thumbnails in the current folder?"},
    {u"*slngPrintJob", &slngPrintJob, u"Are you sure you want to start a print job with %d pages?"},
    {u"*slngPrintResHeader", &slngPrintResHeader, u"Print resolution"},
    {u"*slngPrintResCaption", &slngPrintResCaption, u"Please select resolution:"},
    {u"*slngPrintResLow", &slngPrintResLow, u"Fast preview print (low resolution)"},
    {u"*slngPrintResHigh", &slngPrintResHigh, u"High resolution print (time consuming)"},
    {u"*slngCardTextHeader", &slngCardTextHeader, u"Text information on cards"},
    {u"*slngCardTextPrompt", &slngCardTextPrompt, u"Do you want to include text information within images?"},
    {u"*slngCardText_All", &slngCardText_All, u"Check / Clear all"},
    {u"*slngCardText_Model", &slngCardText_Model, u"Camera Model (if available)"},
    {u"*slngCardText_Name", &slngCardText_Name, u"File name"},
    {u"*slngCardText_DateTime", &slngCardText_DateTime, u"Date and Time"},
    {u"*slngCardText_SizeInfo", &slngCardText_SizeInfo, u"Image size information"},
    {u"*slngCardText_PageFooter", &slngCardText_PageFooter, u"Print footer line on page"},
    {u"*slngCardMultipleHeader", &slngCardMultipleHeader, u"Card print style"},
    {u"*slngCardMultiplePrompt", &slngCardMultiplePrompt, u"Select printing style for cards:"},
    {u"*slngCardMultipleOpt1", &slngCardMultipleOpt1, u"Print each image once"},
    {u"*slngCardMultipleOpt2", &slngCardMultipleOpt2, u"Fill one page with each image"},
    {u"*slngBrowsingFolder", &slngBrowsingFolder, u"Browsing folder %s ..."},
    {u"*slngSortingImages", &slngSortingImages, u"Sorting images %s ..."},
    {u"*slngLoadingThumbs", &slngLoadingThumbs, u"Loading thumbnails (picrovai.dat) ..."},
    {u"*slngSavingThumbs", &slngSavingThumbs, u"Saving thumbnails (picrovai.dat) ..."},
    {u"*slngConfirmCancelMP3", &slngConfirmCancelMP3,
     u"Orvane Picrova is collecting MP3 files. Do you want to cancel this operation?"},
    {u"*slngMP3TagExport", &slngMP3TagExport, u"Select columns to export:"},
    {u"*slngExcelMessage", &slngExcelMessage, u"<Filling in data, please wait...>"},
    {u"*slngDupStatHeader", &slngDupStatHeader, u"File compare"},
    {u"*slngDupSearching", &slngDupSearching, u"Searching for duplicate images..."},
    {u"*slngDupComparing", &slngDupComparing, u"Comparing %s and %s"},
    {u"*slngDupSorting", &slngDupSorting, u"Sorting duplicates..."},
    {u"*slngDupResults", &slngDupResults, u"%0.0n identical file pairs have been found out of a %0.0n files."},
    {u"*slngNewFolder", &slngNewFolder, u"New Folder"},
    {u"*slngNewFolderPrompt", &slngNewFolderPrompt, u"Folder name:"},
    {u"*slngUninstConfirm", &slngUninstConfirm,
     u"This will remove Orvane Picrova from this machine.\rDo you want really want to uninstall?"},
    {u"*slngUninstCloseApp", &slngUninstCloseApp,
     u"Please close all instances of this program before uninstallation."},
    {u"*slngStatusBarSndAll", &slngStatusBarSndAll, u"Total: %0.0n; Time: %s"},
    {u"*slngStatusBarSndPL", &slngStatusBarSndPL, u"Playlist: %0.0n; Time: %s"},
    {u"*slngEmailResizeQuestion", &slngEmailResizeQuestion,
     u"Do you want to resize images before sending?"},
};

}  // namespace

// Reduces the count placeholder to the plain "%d" first, so that FormatMessage meets only that
// form. "Total: %0.0n; Time: %s" turns into "Total: %d; Time: %s", and the values "1,234" and
// "05:10" then give "Total: 1,234; Time: 05:10". Digit grouping is lost with the "%0.0n", so the
// caller has to put it into the value beforehand with FormatCountText.
QString FormatMainText(const QString& AText, const QStringList& AValues)
{
  // A copy again, so that the shared variable keeps its "%0.0n" for the next call.
  QString text = AText;
  return FormatMessage(text.replace(QStringLiteral("%0.0n"), QStringLiteral("%d")), AValues);
}

QString FormatCountText(qint64 ACount)
{
  // A default-constructed QLocale is the application's default locale, read anew at each call.
  // 12345 gives "12,345" under US English and "12.345" under German settings.
  return QLocale().toString(ACount);
}

// The span views a static array, so it stays valid for the whole run and nobody has to free it.
// Entries come in the table's order, which differs from the order of the definitions above; code
// that relies on positions depends on the table alone.
std::span<const TTextVariable> MainTexts()
{
  return kMainTexts;
}
