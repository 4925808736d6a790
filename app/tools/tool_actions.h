#pragma once
// The main window's tool actions: the rules that need no window (what the
// duplicates search is given, the mail's text, the help topics, the names of
// scanned images) and the one that runs a tool window over the folder.
#include "app/tools/duplicates_search.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;
class TBmpFileImageList;
class TBmpFileList;

inline constexpr char kOverviewHelpTopic[] = "picrova/MainOverview";
inline constexpr char kMusicHelpTopic[] = "picrova/MP3/MP3MusicExplorer";
inline constexpr char kSoundHelpTopic[] = "picrova/Use/UseSoundInterface";

// The help topic of F1: the music explorer's while the music page is active.
QString OverviewHelpTopic(bool musicPage);

// The listed files, as the duplicates search takes them.
std::vector<TDuplicateEntry> DuplicateEntries(const TBmpFileList& AList);

// "The files have been attached to the message by " and the title.
QString SendToMailBody(const QString& title);

// The extension a scan is saved with for the scan dialog's format (0 BMP,
// 1 JPEG, 2 PNG).
QString ScanExtension(int formatIndex);

// The next free name for a scan: the folder (the current folder when empty),
// the date as "yyyy-MMdd_", a three-digit number from ALastIndex + 1 up, and
// the extension. ALastIndex becomes the number used.
QString ScanTargetName(const QString& AFolder, const QString& ACurrentFolder, const QDate& ADate,
                       int& ALastIndex, const QString& AExtension,
                       const std::function<bool(const QString&)>& AExists);

// "EXIF Time Stamp Wizard...": the scan of the folder's files and the
// wizard, as a file operation (FileOperation is set meanwhile); the folder
// is relisted afterwards.
void ActImgAutoDateExifExecute(QWidget* AOwner, const QStringList& AFiles,
                               TBmpFileImageList* ABmpList, const QString& ACurrentFile,
                               bool& FileOperation, const std::function<void()>& FilesChanged);
