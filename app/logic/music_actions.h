#pragma once
// What the main window does for its music side: the explorer's browse
// progress in the music status bar, the copy of play-list files, the sounds
// a folder or the user picks among the images, the music folder actions and
// the play list of the "m3u:" switch. The widgets are the host's.
#include "app/logic/mainstate.h"
#include "core/text/text_metrics.h"

#include <QString>
#include <QStringList>

// What the music actions need of the window.
class TMusicHost {
public:
  virtual ~TMusicHost() = default;

  // ---- the music explorer
  // A browse thread or a play list's tag reading is under way.
  [[nodiscard]] virtual bool ExplorerBusy() const = 0;
  // A browse thread or a play list's tag reading runs: its end comes
  // through BrowseCompleted.
  [[nodiscard]] virtual bool ExplorerScanning() const = 0;
  [[nodiscard]] virtual QString ExplorerFolder() const = 0;
  virtual void ExplorerBrowseFolder(const QString& AFolder) = 0;
  // TPnMP3Explorer::LoadPlayList: false, with nothing changed, while busy.
  virtual bool ExplorerLoadPlayList(const QString& AFileName, bool AAutoStart) = 0;
  virtual void ExplorerClearPlayList() = 0;
  virtual void ResetExplorerPlayer() = 0;
  [[nodiscard]] virtual QString ExplorerFindCaption() const = 0;
  // The window's own Find action: caption and hint.
  virtual void SetFindAction(const QString& ACaption) = 0;

  // ---- the small player under the file list
  virtual void ShowSmallPlayer() = 0;
  [[nodiscard]] virtual QString SmallPlayerFileName() const = 0;
  [[nodiscard]] virtual bool SmallPlayerPlaying() const = 0;
  // Gives the player the file, which it plays.
  virtual void SmallPlayerPlay(const QString& AFileName) = 0;
  virtual void ResetSmallPlayer() = 0;

  // ---- the music status bar
  [[nodiscard]] virtual bool HasMusicProgressBar() const = 0;
  // Size grip off, one simple panel, a progress bar up to 100.
  virtual void CreateMusicProgressBar() = 0;
  // The simple panel's text and the bar's position, repainted.
  virtual void ShowMusicProgress(const QString& AText, int APercent) = 0;
  // The bar freed, the panels and the size grip back.
  virtual void FreeMusicProgressBar() = 0;
  [[nodiscard]] virtual int MusicStatusBarWidth() const = 0;
  [[nodiscard]] virtual const TTextMetrics& MusicStatusMetrics() const = 0;

  // ---- pages, recent lists and dialogs
  virtual void StopSlideShow() = 0;
  virtual void ActivateMusicPage() = 0;
  [[nodiscard]] virtual QString RecentCopyTarget() const = 0;
  virtual void SetRecentCopyTarget(const QString& AFolder) = 0;
  virtual void SetRecentFile(const QString& AFileName) = 0;
  virtual void SetRecentImageFolder(const QString& AFolder) = 0;
  virtual void SetRecentMusicFolder(const QString& AFolder) = 0;
  // The initial folder of the recent list and of the open dialog.
  virtual void SetInitialDir(const QString& AFolder) = 0;
  // The folder browser; AFolder the chosen folder on true.
  virtual bool SelectFolder(const QString& ACaption, const QString& APrompt,
                            const QString& AStartFolder, QString& AFolder) = 0;
  // ShellCopyFileList, owned by the full-screen window when it is open.
  virtual bool CopyFiles(const QStringList& ASources, const QStringList& ATargets) = 0;
  // The image side's folder action (MRUFolderImg).
  virtual bool OpenImageFolder(const QString& AFolder) = 0;
  virtual void ProcessMessages() = 0;
  virtual void Repaint() = 0;
  virtual void UpdateItems() = 0;
};

class TMusicActions {
public:
  TMusicActions(TMainState& AState, TMusicHost& AHost) : S(AState), FHost(AHost) {}

  // The explorer's browse progress; AAbort is set on closing or cancel.
  void BrowseProgress(int APercent, const QString& AText, bool& AAbort);
  void BrowseCompleted();
  void AfterTranslate();
  // The play list's files copied into a folder the user picks.
  void CopyPlayListFiles(const QStringList& AFiles);
  // A sound file or play list, started by a folder's settings or by the
  // user.
  void PlaySoundFile(const QString& AFileName, bool AByFolder);
  // The play list of the "m3u:" switch, started; after the scan when one
  // runs (the start-up browse).
  void LoadPlayListAndPlay(const QString& AFileName);
  // The music page on the folder. A scan under way is cancelled and the
  // folder browsed when it has ended; of several folders chosen meanwhile
  // the last. False when the folder does not exist.
  bool MRUFolderMP3(const QString& AFolder);
  void ActFileSyncMP3Execute() { MRUFolderMP3(S.FPath); }
  void ActFileSyncBMPExecute() { FHost.OpenImageFolder(FHost.ExplorerFolder()); }
  // The music page's Browse, also the explorer's browse request.
  void BrowseMusicFolder();

private:
  TMainState& S;
  TMusicHost& FHost;
  // What waits for the scan under way to end: a folder to browse, then a
  // play list to start.
  QString FPendingFolder;
  QString FPendingPlayList;
};
