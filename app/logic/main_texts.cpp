#include "app/logic/main_texts.h"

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
QString slngBrowsingFolder = QStringLiteral("Browsing folder %s ...");
QString slngSortingImages = QStringLiteral("Sorting images %s ...");
QString slngLoadingThumbs = QStringLiteral("Loading thumbnails (picrovai.dat) ...");
QString slngSavingThumbs = QStringLiteral("Saving thumbnails (picrovai.dat) ...");
QString slngLoadingImage = QStringLiteral("Loading %s, please wait ...");

QString SubstText(const QString& AText, const QString& AValue)
{
  QString text = AText;
  return text.replace(QStringLiteral("%s"), AValue);
}
QString slng3rdPartyWarning = QStringLiteral(
    "Warning: You are calling an application which might not be safe.\r\r"
    "This application might contain viruses, spy out your system or data or might harm your "
    "system and/or data in any other way. Orvane Group does not take any responsibility for the "
    "application you are calling and for what it does.\r\r"
    "Are you sure you want to launch this application anyway?");
QString slngNamesLeftOut =
    QStringLiteral("%d files or folders left out because their names cannot be shown");
