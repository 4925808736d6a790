/*
 * Connects the music explorer and the small player with the window through FHost and the shared
 * state S. A folder or play list chosen during a scan is remembered and started by
 * BrowseCompleted. FCancelMP3Browse carries the wish to stop a scan to BrowseProgress, which
 * reports it back through AAbort.
 */
#include "app/logic/music_actions.h"

#include "app/logic/main_texts.h"
#include "app/logic/path_compare.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/mru_folders.h"
#include "music/mp3_texts.h"

#include <QFileInfo>

#include <utility>

void TMusicActions::BrowseProgress(int APercent, const QString& AText, bool& AAbort)
{
  // A negative percentage still shows its text but creates no bar.
  if (APercent >= 0 && !FHost.HasMusicProgressBar())
    FHost.CreateMusicProgressBar();
  const QString text = AText.isEmpty() ? QString(slngBrowsingFolder).remove(QLatin1String("%s"))
                                       : AText;
  // The text may take half the bar: 400 of 800 pixels.
  FHost.ShowMusicProgress(
      MinimizePathToWidth(&FHost.MusicStatusMetrics(), text, FHost.MusicStatusBarWidth() / 2.0),
      APercent);
  AAbort = S.FClosing || S.FCancelMP3Browse;
}

void TMusicActions::BrowseCompleted()
{
  FHost.FreeMusicProgressBar();
  // Cleared before a waiting folder starts, or that new browse would be told to abort at its first
  // progress call.
  S.FCancelMP3Browse = false;
  FHost.UpdateItems();
  if (S.FClosing)
    return;
  // The explorer is idle again: what waited for it runs, one at a time; a
  // play list waits for the folder's browse as well.
  if (!FPendingFolder.isEmpty()) {
    // The exchange empties the member before the call, so a later completion does not browse the
    // same folder again. A waiting play list stays for that completion.
    FHost.ExplorerBrowseFolder(std::exchange(FPendingFolder, QString()));
    FHost.UpdateItems();
  } else if (!FPendingPlayList.isEmpty()) {
    FHost.ExplorerLoadPlayList(std::exchange(FPendingPlayList, QString()), true);
  }
}

void TMusicActions::AfterTranslate()
{
  FHost.SetFindAction(FHost.ExplorerFindCaption());
}

void TMusicActions::CopyPlayListFiles(const QStringList& AFiles)
{
  const QString caption = GetMP3PlayListCopyCaption();
  QString folder;
  if (!FHost.SelectFolder(caption, caption, FHost.RecentCopyTarget(), folder) || folder.isEmpty())
    return;
  FHost.SetRecentCopyTarget(folder);
  const QString target = IncludeTrailingSlash(folder);
  QStringList targets;
  targets.reserve(AFiles.size());
  // Source and target share an index in the two lists.
  for (const QString& file : AFiles)
    targets << target + QFileInfo(file).fileName();
  // The copy reports its own errors.
  FHost.CopyFiles(AFiles, targets);
}

void TMusicActions::PlaySoundFile(const QString& AFileName, bool AByFolder)
{
  if (AFileName.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive)) {
    // A refresh fills the lists meanwhile: neither cleared nor a second
    // thread started.
    if (FHost.ExplorerBusy())
      return;
    FHost.ExplorerClearPlayList();
    S.FSoundStartedAuto = AByFolder;
    FHost.ExplorerLoadPlayList(AFileName, true);
    return;
  }
  FHost.ShowSmallPlayer();
  // The same file already playing goes on undisturbed, and FSoundStartedAuto keeps its value.
  if (FHost.SmallPlayerPlaying() && SameFileName(FHost.SmallPlayerFileName(), AFileName))
    return;
  FHost.SmallPlayerPlay(AFileName);
  S.FSoundStartedAuto = AByFolder;
  if (!AByFolder) {
    FHost.SetRecentFile(AFileName);
    FHost.SetRecentImageFolder(QFileInfo(AFileName).absolutePath());
  }
}

void TMusicActions::LoadPlayListAndPlay(const QString& AFileName)
{
  // Only the latest request is kept; a second one replaces the first.
  if (FHost.ExplorerScanning()) {
    FPendingPlayList = AFileName;
    return;
  }
  FHost.ExplorerLoadPlayList(AFileName, true);
}

// False means an empty name or no existing folder; the slide show is stopped even then. True may
// also mean that the browse is only waiting.
bool TMusicActions::MRUFolderMP3(const QString& AFolder)
{
  FHost.StopSlideShow();
  if (AFolder.isEmpty() || !QFileInfo(AFolder).isDir())
    return false;
  const QString folder = IncludeTrailingSlash(AFolder);
  FHost.ActivateMusicPage();
  FHost.SetInitialDir(folder);
  FHost.SetRecentMusicFolder(folder);
  if (FHost.ExplorerScanning()) {
    // The scan reads the flag at its next file; its end browses the folder
    // chosen last.
    S.FCancelMP3Browse = true;
    FPendingFolder = folder;
    FHost.UpdateItems();
    return true;
  }
  // Drops an older waiting folder, so it cannot replace this choice later.
  FPendingFolder.clear();
  S.FCancelMP3Browse = false;
  if (!S.FClosing)
    FHost.ExplorerBrowseFolder(folder);
  FHost.UpdateItems();
  return true;
}

void TMusicActions::BrowseMusicFolder()
{
  QString folder;
  if (FHost.SelectFolder(main_texts::slngBrowseTitle, slngBrowseCaptionSnd, FHost.ExplorerFolder(),
                         folder) &&
      !folder.isEmpty())
    MRUFolderMP3(folder);
}
