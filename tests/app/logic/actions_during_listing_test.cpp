// File actions pressed while a folder is listed: the rows still show the
// files of the last listing while the list behind them is refilled in the
// folder's own order, so an action then must reach the file the user chose
// or nothing at all.
#include "app/logic/file_actions.h"
#include "app/logic/folder_navigator.h"
#include "core/message_sink.h"
#include "core/controls/mru_folders.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/thumbs/folder_scan.h"
#include "tests/app/logic/fake_file_list_view.h"
#include "tests/support/odd_names.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace {

class NullGrid : public TThumbGridView {
public:
  void SetFocusedIndex(int) override {}
  void SetItemSelected(int, bool) override {}
  bool IsItemSelected(int) const override { return false; }
  void ScrollFocusedIntoView() override {}
};

class NullSelectionHost : public TSelectionHost {
public:
  void StopSlideShow() override {}
  void PostDelayedLoad(int) override {}
  bool FullScreenImageOpen() const override { return false; }
};

// The window around the navigator: the list's rows are filled from the
// entries as the real list fills them; every progress call of the scan is
// where a key pressed meanwhile would be served.
class ListingHost : public TFolderNavHost {
public:
  ListingHost(TMainState& state, FakeList& list) : S(state), list(list) {}

  void ShowTreeFolder(const QString& f) override { tree = f; }
  QString TreePath() const override { return tree; }
  void RefreshShellTree() override {}
  void WatchFolder(const QString&) override {}
  void ShowStatusText(const QString&) override
  {
    if (S.FSorting && duringListing)
      duringListing();
  }
  void ShowListingNote(const QString&) override {}
  void SetBusy(bool) override {}
  void ShowRecurseBox(bool) override {}
  void UncheckRecurseBox() override {}
  void FillGrid(const TBmpFileList&, bool, bool) override {}
  void UpdateGridSortOrder(const TBmpFileList&) override {}
  void ClearGrid() override {}
  void SetListCount(int c) override
  {
    list.Show(S.FFileList);
    list.selected.assign(std::size_t(c), false);
  }
  void LoadImage(const QString&, int) override {}
  void PostDelayedLoad(int) override {}
  bool ViewHasBitmap() const override { return false; }
  void ClearView() override {}
  void PlayFolderSound() override {}
  void ResetSoundPlayers() override {}
  void StopSlideShow() override {}
  bool FullScreenImageOpen() const override { return false; }
  void LeaveFullScreen() override {}
  void Beep() override {}
  void UpdateItems() override {}

  TMainState& S;
  FakeList& list;
  QString tree;
  std::function<void()> duringListing;
};

// The main window's side of the file actions: the selection through the
// mirror, the relist after a change through the navigator.
class ActionsHost : public TFileActionsHost {
public:
  ActionsHost(TSelectionMirror& mirror, TFolderNavigator& nav) : mirror(mirror), nav(nav) {}

  QStringList GetSelectedFiles() override
  {
    mirror.MarkSelectedEntries();
    return mirror.GetSelectedFiles();
  }
  void StopSlideShow() override {}
  QWidget* OwnerWindow() override { return nullptr; }
  void TerminateThumbThreads() override {}
  void ShellChange() override { nav.RefreshFolder(QString(), QString()); }
  bool InputQuery(const QString&, const QString&, QString&, int) override { return false; }
  void ShowError(const QString& AText) override { errors << AText; }
  int PickItem(const QStringList&) override { return -1; }
  QString SelectFolder(const QString&, const QString&, const QString&) override { return target; }
  void RefreshShellTree() override {}
  void RefreshTreeAfterNewFolder() override {}
  void EnsureImageLoaded() override {}
  const TBitmapRes* ViewBitmap() const override { return nullptr; }
  bool SetDesktopWallpaper(const QString&, int) override { return false; }

  TSelectionMirror& mirror;
  TFolderNavigator& nav;
  QString target;
  QStringList errors;
};

class ActionsDuringListing : public ::testing::Test {
protected:
  static constexpr int kFiles = 3000;

  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path() + "/photos/";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/target"));
    for (int i = 0; i < kFiles; ++i)
      testenv::WriteFile(folder + Name(i), Name(i).toUtf8());
    S.FInitialized = true;
    S.FPreferences.FileFilter = ffAll;
    // No question before a delete: an action that got through would act at
    // once, and a wrong file would be gone.
    S.FPreferences.DeleteConfirm = false;
    S.FCompare = sbName;
    S.FCompareForward = true;
    SetScanProgressInterval(0);
    nav.RefreshFolder(folder, QString());
    ASSERT_EQ(list.ItemCount(), kFiles);
    before = testenv::FolderContents(dir.path());
  }
  void TearDown() override { SetScanProgressInterval(250); }

  static QString Name(int i) { return QStringLiteral("f%1.jpg").arg(i, 4, 10, QChar(u'0')); }
  void Choose(int row)
  {
    list.ClearSelection();
    list.selected.at(std::size_t(row)) = true;
  }
  // The action pressed once, half way through the next listing.
  void PressDuringListing(std::function<void()> action)
  {
    calls = 0;
    host.duringListing = [this, action = std::move(action)] {
      if (++calls == kFiles / 2)
        action();
    };
  }
  int calls = 0;

  QTemporaryDir dir;
  QString folder;
  TMainState S;
  FakeList list;
  NullGrid grid;
  NullSelectionHost selectionHost;
  TSelectionMirror mirror{S, list, grid, selectionHost};
  ListingHost host{S, list};
  TFolderNavigator nav{S, host, mirror, list};
  ActionsHost actionsHost{mirror, nav};
  TMRUFolders targets{nullptr, nullptr, QStringLiteral("TargetFolders")};
  TFileActions actions{S, actionsHost, targets};
  QMap<QString, QByteArray> before;
  TRecordingMessageSink messages;
  TScopedMessageSink sink{&messages};
};

TEST_F(ActionsDuringListing, ADeleteOrMovePressedWhileTheFolderIsListedIsRefused)
{
  Choose(1000);
  actionsHost.target = dir.path() + "/target";
  bool deleted = true;
  bool moved = true;
  QStringList chosen{QStringLiteral("unset")};
  PressDuringListing([&] {
    chosen = actionsHost.GetSelectedFiles();
    deleted = actions.DeleteFiles(false);
    moved = actions.CopyMoveFiles(true);
  });
  nav.ActFileUpdateExecute();
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_FALSE(deleted);
  EXPECT_FALSE(moved);
  EXPECT_EQ(testenv::FolderContents(dir.path()), before);
}

TEST_F(ActionsDuringListing, ASecondDeleteDuringTheRelistOfTheFirstReachesNoOtherFile)
{
  Choose(1000);
  bool second = true;
  PressDuringListing([&] { second = actions.DeleteFiles(false); });
  ASSERT_TRUE(actions.DeleteFiles(false));
  EXPECT_FALSE(second);
  before.remove("photos/" + Name(1000));
  EXPECT_EQ(testenv::FolderContents(dir.path()), before);
  // Once listed, the rows show the files again and an action takes them.
  ASSERT_EQ(list.ItemCount(), kFiles - 1);
  Choose(1000);
  EXPECT_EQ(actionsHost.GetSelectedFiles(), QStringList{folder + Name(1001)});
}

}  // namespace
