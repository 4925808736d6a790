// The main window's tool windows: the folder browser of the image page.
#include "mainform.h"
#include "mainform_music.h"

#include "app/logic/path_compare.h"
#include "app/tools/folder_browser.h"
#include "core/controls/mru_list.h"

#include <QComboBox>

void TMainForm::BrowseAction()
{
  StopSlideShow();
  if (ActiveMasterPage() != 0) {
    FMusic->Actions().BrowseMusicFolder();
    return;
  }
  const bool recursive = FState.FRecursive;
  BrowseImageFolder(FState.FRecursive, FMRUList->InitialDir(), [this, recursive](const QString& AFolder) {
    // The folder shown already is listed again only when the recurse box
    // changed; the recent list's opening passes it over.
    if (SameFolder(AFolder, ShellTreePath())) {
      if (FState.FRecursive != recursive)
        FNavigator->FilterChange(FCobFileFilter->currentIndex(), FState.FRecursive);
      return true;
    }
    return MRUFolderImg(AFolder);
  });
}
