#pragma once
// The main window's tool actions: the rules that need no window (what the
// duplicates search is given, the mail's text, the help topics, the names of
// scanned images), the one that runs a tool window over the folder, and
// scanning, which reaches the window through TScanHost so that tests scan
// from SANE's test backend without it.
#include "app/logic/down_size_rules.h"
#include "app/tools/duplicates_search.h"
#include "imaging/bitmap/image_writers.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;
class TBitmapRes;
class TBmpFileImageList;
class TBmpFileList;
class TSaneScanner;
struct TMainState;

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
// is relisted afterwards, and the shown image reloaded when files changed.
void ActImgAutoDateExifExecute(QWidget* AOwner, const QStringList& AFiles,
                               TBmpFileImageList* ABmpList, const QString& ACurrentFile,
                               bool& FileOperation, const std::function<void()>& FilesChanged,
                               const std::function<void()>& ReloadImage);

// The downsize dialog on the last settings; false on Cancel.
using TDownSizeQuestion = std::function<bool(TDownSizeOpt& AOptions)>;

// "Send To Mail": the files go to the mail program as attachments, reduced
// first when the user wants: the copies are made in the run's private
// temporary folder, which nobody else can read or plant files in, and go
// with it at the end of the run. AAskDownSize is the downsize dialog when
// empty. False when nothing was handed over.
bool ActFileSendtoExecute(QWidget* AOwner, QStringList AFiles, TDownSizeOpt& ALastDownSize,
                          const QString& ATitle, const TDownSizeQuestion& AAskDownSize = {});

// The window's side of scanning.
class TScanHost {
public:
  virtual ~TScanHost() = default;
  virtual TMainState& State() = 0;
  virtual QWidget* Owner() = 0;
  virtual void StopSlideShow() = 0;
  // SANE, made on first use and kept.
  virtual TSaneScanner& Scanner() = 0;
  // The open dialog's initial folder.
  virtual QString InitialFolder() = 0;
  // The save dialog's filter index (from 1) and its file name.
  virtual int& SaveFilterIndex() = 0;
  virtual void SetSaveFileName(const QString& AFileName) = 0;
  // The scan settings dialog; false on Cancel.
  virtual bool ScanSettings(QString& AFolder, bool& AAskRotate, int& AFormat,
                            TSaveOptionsImage& AOptions);
  // A choice between options; false on Cancel.
  virtual bool SelectOption(const QString& ACaption, const QString& APrompt,
                            const QStringList& AOptions, int& AIndex);
  virtual void CloseImage() = 0;
  // The scan in the view at scale 0 on the image page, the tree without
  // selection.
  virtual void ShowScan(const TBitmapRes& ABitmap) = 0;
  // The shown image turned: 1 left, 2 right, 3 by 180 degrees.
  virtual void Rotate(int ATurn) = 0;
  // The shown image saved under the name with the save options.
  virtual bool SaveImage(const QString& AFileName) = 0;
  virtual void RefreshFolder(const QString& AFolder, const QString& AFileName) = 0;
  // The day that names the scans.
  virtual QDate Today();
};

inline constexpr char kNoScannerText[] = "No scanner devices detected.";
inline constexpr char kNoSaneText[] = "SANE is not installed.";

class TScanActions {
public:
  explicit TScanActions(TScanHost& host) : FHost(host) {}

  void ActTwainSourceExecute();
  void ActTwainAcquireExecute();
  // The scanned page: shown, named, turned when asked and saved.
  void TwainAcquire(const TBitmapRes& ABitmap);
  void TwainAcquireCancel() {}

private:
  TScanHost& FHost;
};
