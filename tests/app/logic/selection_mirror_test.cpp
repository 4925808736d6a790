/*
 * Checks the object that keeps the selection of the file list and of the thumbnail grid the same
 * and decides when a photo is loaded. A test changes one view, calls the matching handler of
 * TSelectionMirror, and looks at the other view, the current index in TMainState and the loads the
 * host was asked for. The fakes only record. The entries' Selected flags are the grid's selection,
 * while the list has flags of its own. Rows count from 0 but FIndex from 1, with 0 for no current
 * entry.
 */
#include "app/logic/selection_mirror.h"

#include "tests/app/logic/fake_file_list_view.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

// A grid without a window, working on the same entries as the state.
class FakeGrid : public TThumbGridView {
public:
  explicit FakeGrid(TBmpFileList& entries) : entries(entries) {}
  void SetFocusedIndex(int i) override { focused = i; }
  // The grid keeps its selection in the entries' flags.
  void SetItemSelected(int i, bool s) override { entries[i]->Selected = s; }
  bool IsItemSelected(int i) const override { return entries[i]->Selected; }
  void ScrollFocusedIntoView() override { ++scrolls; }

  TBmpFileList& entries;
  // Starts at -2, which no test expects from the mirror: -1 is a real call that takes the focus
  // away, so -2 means the focus was never set.
  int focused = -2;
  int scrolls = 0;
};

// Collects the requested pages instead of loading, so a test can count the loads.
class FakeHost : public TSelectionHost {
public:
  void StopSlideShow() override { ++slideStops; }
  void PostDelayedLoad(int page) override { loads.push_back(page); }
  bool FullScreenImageOpen() const override { return fullScreen; }

  int slideStops = 0;
  bool fullScreen = false;
  std::vector<int> loads;
};

class SelectionMirrorTest : public ::testing::Test {
protected:
  // Five entries, img0 to img4, in rows 0 to 4.
  void SetUp() override
  {
    const timespec time{1700000000, 0};
    for (int i = 0; i < 5; ++i)
      fState.FFileList.AddFile(QString("/photos/img%1.jpg").arg(i), time, 100 + i, tfbImage);
    fList.Show(fState.FFileList);
  }
  // The user's own selection, with the change event the list sends.
  void UserSelectsInList(std::vector<int> rows, int changed)
  {
    // Setting the flags directly sends no event. The one event comes from the call at the end,
    // when the selection is complete.
    fList.ClearSelection();
    for (int r : rows)
      fList.selected[std::size_t(r)] = true;
    fMirror.LvFilesChange(changed);
  }
  std::vector<bool> GridSelection() const
  {
    std::vector<bool> flags;
    for (int i = 0; i < fState.FFileList.Count(); ++i)
      flags.push_back(fState.FFileList[i]->Selected);
    return flags;
  }

  TMainState fState;
  FakeList fList;
  FakeGrid fGrid{fState.FFileList};
  FakeHost fHost;
  // Declared last because it is built from the four members above, and members are built in the
  // order of declaration.
  TSelectionMirror fMirror{fState, fList, fGrid, fHost};
};

// Row 2 becomes index 3. FSyncSelect must be back at 0 afterwards, or later events of the user
// would be ignored.
TEST_F(SelectionMirrorTest, OneRowChosenInTheListBecomesCurrentAndLoads)
{
  UserSelectsInList({2}, 2);
  EXPECT_EQ(fState.FIndex, 3);
  EXPECT_EQ(fHost.loads, std::vector<int>{-1});
  EXPECT_EQ(fGrid.focused, 2);
  EXPECT_EQ(fList.focused, 2);
  EXPECT_EQ(fList.scrolledTo, 2);
  EXPECT_EQ(fState.FSyncSelect, 0);
}

TEST_F(SelectionMirrorTest, ChoosingTheCurrentRowAgainLoadsNothing)
{
  UserSelectsInList({2}, 2);
  UserSelectsInList({2}, 2);
  EXPECT_EQ(fHost.loads.size(), 1u);
}

// A load needs exactly one selected row; with two, the current entry stays as it was.
TEST_F(SelectionMirrorTest, SeveralRowsAreMirroredIntoTheGridWithoutALoad)
{
  UserSelectsInList({1, 3}, 3);
  EXPECT_EQ(GridSelection(), (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(fState.FIndex, 0);
  EXPECT_TRUE(fHost.loads.empty());
}

// The event is about row 1, which has just lost its selection, while row 4 is still selected. The
// focus goes to row 4, but nothing is loaded.
TEST_F(SelectionMirrorTest, DeselectedRowDoesNotBecomeCurrent)
{
  UserSelectsInList({4}, 1);
  EXPECT_TRUE(fHost.loads.empty());
  EXPECT_EQ(fGrid.focused, 4);
}

// A non-zero FSyncSelect marks changes the mirror makes itself. Without this guard each view would
// answer the other's update with another one.
TEST_F(SelectionMirrorTest, EventsDuringTheMirrorsOwnChangesAreIgnored)
{
  fState.FSyncSelect = 1;
  UserSelectsInList({2}, 2);
  fState.FFileList[3]->Selected = true;
  fMirror.ThumbSelectItem(3);
  EXPECT_EQ(fState.FIndex, 0);
  EXPECT_TRUE(fHost.loads.empty());
  EXPECT_EQ(fGrid.focused, -2);
  EXPECT_FALSE(fList.selected[3]);
}

TEST_F(SelectionMirrorTest, GridSelectionIsMirroredIntoTheList)
{
  fState.FFileList[1]->Selected = true;
  fState.FFileList[4]->Selected = true;
  fMirror.ThumbSelectItem(4);
  EXPECT_EQ(fList.selected, (std::vector<bool>{false, true, false, false, true}));
  EXPECT_TRUE(fHost.loads.empty());

  // Leaves a single entry selected, which makes it current and loads it, just as a single row in
  // the list does.
  fState.FFileList.ClearSelected();
  fState.FFileList[4]->Selected = true;
  fMirror.ThumbSelectItem(4);
  EXPECT_EQ(fState.FIndex, 5);
  EXPECT_EQ(fHost.loads, std::vector<int>{-1});
}

// Index 2 is row 1. An index past the last entry, 6 of 5, counts as no current entry: both
// selections are cleared, and the guard is released on this path too.
TEST_F(SelectionMirrorTest, SyncShowsTheCurrentEntryOrClearsBoth)
{
  fState.FIndex = 2;
  fMirror.SyncListSelection();
  EXPECT_EQ(fList.selected, (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(fGrid.focused, 1);
  EXPECT_EQ(fGrid.scrolls, 1);

  fState.FIndex = 6;  // beyond the entries
  fMirror.SyncListSelection();
  EXPECT_EQ(fList.SelectedCount(), 0);
  EXPECT_EQ(fGrid.focused, -1);
  EXPECT_EQ(fState.FSyncSelect, 0);
}

TEST_F(SelectionMirrorTest, SelectedFilesInListOrderOrTheCurrentInFullScreen)
{
  EXPECT_TRUE(fMirror.GetSelectedFiles().isEmpty());
  fList.selected = {true, false, false, true, true};
  EXPECT_EQ(fMirror.GetSelectedFiles(),
            QStringList({"/photos/img0.jpg", "/photos/img3.jpg", "/photos/img4.jpg"}));
  // In full screen the current file name decides, and the three rows still selected in the list do
  // not count.
  fHost.fullScreen = true;
  fState.FFileName = "/photos/img3.jpg";
  EXPECT_EQ(fMirror.GetSelectedFiles(), QStringList{"/photos/img3.jpg"});
}

TEST_F(SelectionMirrorTest, MarkSelectedEntriesTakesTheListsSelection)
{
  // A flag left over on an entry the list does not have selected; it must be cleared, not added
  // to.
  fState.FFileList[2]->Selected = true;
  fList.selected = {false, true, false, true, false};
  fMirror.MarkSelectedEntries();
  EXPECT_EQ(GridSelection(), (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(fState.FFileList.FirstSelected(), 1);
  EXPECT_EQ(fState.FFileList.LastSelected(), 3);
}

}  // namespace
