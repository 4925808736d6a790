// The tag editor and the finder as dialogs: what the editor shows for one
// and several records, what a save copies back and when it reports no
// change, its Unicode box; the finder's scopes and fields as the user types,
// Play, Add and Locate, and what it remembers for its next run.
#include "music/ui/mp3_finder.h"
#include "music/ui/mp3_tag_editor.h"

#include "music/tags/id3v1_tag.h"
#include "music/ui/music_tree.h"
#include "music/ui/track_list.h"
#include "tests/music/ui/explorer_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Year, track text and track number are the same in every record made here, so a row that leaves
// them alone expects "4/9" and 4 back, and a changed track stands out.
TMP3Tag Record(const char* file, const char* title, const char* artist, const char* album)
{
  TMP3Tag tag;
  tag.FileName = QString::fromUtf8(file);
  tag.Title = QString::fromUtf8(title);
  tag.Artist = QString::fromUtf8(artist);
  tag.Album = QString::fromUtf8(album);
  tag.Year = "1999";
  tag.TrackString = "4/9";
  tag.Track = 4;
  return tag;
}

// One run of the editor: the records it gets, what the user does in it
// (then Save, or Cancel when the step says so), and what comes out.
struct EditorRow {
  const char* name;
  // The test owns two records and hands over the first of them, so this is 1 or 2, and `after`
  // needs at least as many lists.
  int records;
  std::function<void(TfmMP3Editor&)> user;
  bool save;
  bool changed;
  std::vector<QStringList> after;  // title, artist, album, track text, track per record
};
PICROVA_PRINT_ROW_BY_NAME(EditorRow)

class EditorRun : public ::testing::TestWithParam<EditorRow> {};

// ExecuteEx returns only once the dialog is closed, so the user's part is queued before the call
// and runs inside it. What the fields show is taken first, then the step runs, then a button ends
// the dialog; the records are compared afterwards.
TEST_P(EditorRun, ShowsTheSharedFieldsAndCopiesBackWhatChanged)
{
  const EditorRow& row = GetParam();
  // The two agree in the artist and differ in file, title and album, which gives the editor one
  // shared field and several mixed ones.
  std::vector<TMP3Tag> tags = {Record("/m/a.mp3", "One", "Band", "First"),
                               Record("/m/b.mp3", "Two", "Band", "Second")};
  // The list holds pointers into `tags`, and the results are read from there, so the vector must
  // not grow from here on.
  QList<PMP3Tag> records;
  for (int i = 0; i < row.records; ++i)
    records.append(&tags[static_cast<size_t>(i)]);

  TfmMP3Editor editor;
  QStringList shown;
  // A zero timer fires when an event loop next runs, which here is the dialog's own. With the
  // editor as its context the call is dropped should the editor be gone.
  QTimer::singleShot(0, &editor, [&] {
    // Read before the user's step, so it is what the editor itself filled in.
    shown = {editor.EdFileName->text(), editor.EdTitle->text(), editor.EdArtist->text(),
             editor.EdAlbum->text()};
    row.user(editor);
    (row.save ? editor.BtnSave : editor.BtnCancel)->click();
  });
  bool unicode = false;
  EXPECT_EQ(editor.ExecuteEx(records, unicode), row.changed);
  // With two records the file box shows the first path, the common artist is shown, and the title
  // and album, which differ, are empty.
  if (row.records == 1)
    EXPECT_EQ(shown, QStringList({"/m/a.mp3", "One", "Band", "First"}));
  else
    EXPECT_EQ(shown, QStringList({"/m/a.mp3", "", "Band", ""}));
  for (int i = 0; i < row.records; ++i) {
    const TMP3Tag& tag = tags[static_cast<size_t>(i)];
    // The number is compared beside the text it comes from, since an edit of the text has to set
    // both.
    EXPECT_EQ(QStringList({tag.Title, tag.Artist, tag.Album, tag.TrackString,
                           QString::number(tag.Track)}),
              row.after[static_cast<size_t>(i)])
        << i;
  }
}

// An empty box means two things: with several records it leaves their differing titles alone, with
// one record it clears the title. Text is trimmed ("  Both  " is stored as "Both"), and the track
// number is read from the start of its text, so "12/20" gives 12 and "side B" gives 0. A save that
// changes nothing returns false, as Cancel does.
INSTANTIATE_TEST_SUITE_P(
    Rows, EditorRun,
    ::testing::Values(
        EditorRow{"several_new_album_keeps_the_titles", 2,
                  [](TfmMP3Editor& e) { e.EdAlbum->setText("  Both  "); }, true, true,
                  {{"One", "Band", "Both", "4/9", "4"}, {"Two", "Band", "Both", "4/9", "4"}}},
        EditorRow{"several_track_text_sets_the_number", 2,
                  [](TfmMP3Editor& e) { e.EdTrack->setText("12/20"); }, true, true,
                  {{"One", "Band", "First", "12/20", "12"}, {"Two", "Band", "Second", "12/20", "12"}}},
        EditorRow{"one_cleared_title_becomes_empty", 1,
                  [](TfmMP3Editor& e) { e.EdTitle->clear(); }, true, true,
                  {{"", "Band", "First", "4/9", "4"}}},
        EditorRow{"one_track_text_without_a_number", 1,
                  [](TfmMP3Editor& e) { e.EdTrack->setText("side B"); }, true, true,
                  {{"One", "Band", "First", "side B", "0"}}},
        EditorRow{"save_without_a_change", 2, [](TfmMP3Editor&) {}, true, false,
                  {{"One", "Band", "First", "4/9", "4"}, {"Two", "Band", "Second", "4/9", "4"}}},
        EditorRow{"blanks_alone_are_no_change", 1,
                  [](TfmMP3Editor& e) { e.EdTitle->setText("One"); }, true, false,
                  {{"One", "Band", "First", "4/9", "4"}}},
        EditorRow{"cancel_keeps_everything", 1,
                  [](TfmMP3Editor& e) { e.EdArtist->setText("Other"); }, false, false,
                  {{"One", "Band", "First", "4/9", "4"}}}));

TEST(EditorUnicode, TheBoxIsEnabledWhileAFieldNeedsUnicode)
{
  TfmMP3Editor editor;
  TMP3Tag tag = Record("/m/a.mp3", "One", "Band", "First");
  editor.Load(tag, false);
  EXPECT_FALSE(editor.ChkUnicode->isEnabled());
  // The omega lies outside Latin-1, which is what makes a field need Unicode.
  editor.EdTitle->setText("Ωmega");
  EXPECT_TRUE(editor.ChkUnicode->isEnabled());
  editor.MemComment->setPlainText("ein Lied über α");
  // The title and the comment count one each; the "ü" beside the "α" adds nothing.
  EXPECT_EQ(editor.UnicodeFieldCount(), 2);
  editor.EdTitle->setText("Omega");
  // The title is plain again, but the comment's "α" still keeps the box enabled: the count has
  // gone from 2 to 1.
  EXPECT_TRUE(editor.ChkUnicode->isEnabled());
  editor.MemComment->setPlainText("ein Lied über");  // Latin-1 is no reason
  EXPECT_FALSE(editor.ChkUnicode->isEnabled());
  // The genre box is not counted.
  editor.CobGenre->setCurrentText("Ψ-Rock");
  EXPECT_FALSE(editor.ChkUnicode->isEnabled());

  // Filling the fields counts them already, and the flag is the box's state.
  tag.Artist = "Ελένη";
  editor.Load(tag, true);
  EXPECT_TRUE(editor.ChkUnicode->isEnabled());
  EXPECT_TRUE(editor.ChkUnicode->isChecked());
  editor.EdAlbum->setText("Second");
  editor.ChkUnicode->setChecked(false);
  // Starts as the opposite of the box, so that the false below must have been written by Store.
  bool unicode = true;
  // The new album alone makes this a change, "First" having become "Second".
  ASSERT_TRUE(editor.Store(tag, unicode));
  EXPECT_FALSE(unicode);
  EXPECT_EQ(tag.Album, "Second");
  // Clearing the box alters the flag, not the text: the Greek name stays whole in the record.
  EXPECT_EQ(tag.Artist, "Ελένη");
}

TEST(EditorLayout, TheGenreListHoldsEveryGenreSorted)
{
  TfmMP3Editor editor;
  // The loop below looks at neighbours alone, which is enough to prove the order of the whole
  // list. Case is ignored, and equal neighbours would pass.
  ASSERT_EQ(editor.CobGenre->count(), kID3v1GenreCount);
  for (int i = 1; i < editor.CobGenre->count(); ++i)
    EXPECT_LE(QString::compare(editor.CobGenre->itemText(i - 1), editor.CobGenre->itemText(i),
                               Qt::CaseInsensitive),
              0)
        << i;
  EXPECT_TRUE(editor.CobGenre->isEditable());
  // An editor with nothing loaded has no field that needs Unicode.
  EXPECT_FALSE(editor.ChkUnicode->isEnabled());
  EXPECT_TRUE(editor.EdFileName->isReadOnly());
}

// The finder over the explorer's library, its track list showing Abba.
class FinderTest : public ::testing::Test, public explorerfix::TExplorerFixture {
protected:
  void SetUp() override
  {
    // What a finder remembers outlives it, so without this a test would start with the text and
    // scope another one left.
    TfmFindMP3::ResetRemembered();
    WriteLibrary();
    Browse();
    explorer->TvTreeMP3->SelectNode(explorer->TvTreeMP3->FindNodeByPath(
        nullptr, TMP3TreeModel::kPathSeparator, QStringLiteral("Artist\nAbba")));
    // The track list is read on the next line, so the change of node has to reach it now.
    explorer->TvTreeMP3->FlushChange();
    part.FastAssign(explorer->LvMP3->MP3TagList());
    ASSERT_EQ(part.Count(), 3);
    finder = std::make_unique<TfmFindMP3>(explorer.get());
    finder->OnPlay = [this](QObject*, PMP3Tag tag) { played.push_back(tag); };
    finder->OnAdd = [this](QObject*, PMP3Tag tag) { added.push_back(tag); };
  }
  void TearDown() override { finder.reset(); }

  QStringList Found() const { return Titles(finder->Result()); }
  // Selecting and making current are two steps: NoUpdate moves the current index without touching
  // the selection just made.
  void Select(int row)
  {
    finder->LvFind->SelectRows({row});
    finder->LvFind->selectionModel()->setCurrentIndex(finder->LvFind->Model().index(row, 0),
                                                      QItemSelectionModel::NoUpdate);
  }

  // The three Abba records out of the library's ten; this is what the current-folder scope
  // searches.
  TMP3TagRefList part;
  std::unique_ptr<TfmFindMP3> finder;
  std::vector<PMP3Tag> played;
  std::vector<PMP3Tag> added;
};

TEST_F(FinderTest, SearchesAsTheUserTypesInTheCheckedFieldAndScope)
{
  finder->Prepare(explorer.get(), part, &explorer->TagList(), &explorer->Images());
  EXPECT_TRUE(finder->RbTitle->isChecked());
  EXPECT_TRUE(finder->CobSearch->isEnabled());
  EXPECT_EQ(finder->Scope(), TFindScope::AllFolders);
  EXPECT_EQ(finder->Result().Count(), 10);  // an empty text lists the source

  finder->EdSearch->setText("Love");
  EXPECT_EQ(Found(), QStringList({"Love of My Life"}));
  // One title holds "money", but none holds both words. A search content with one word, or one
  // that also read the artist, would find something here.
  finder->EdSearch->setText("money queen");
  EXPECT_TRUE(Found().isEmpty());
  finder->EdSearch->setText("o");
  // The text stays as it is, so it is the change of scope that has to search anew. Index 1 is the
  // current folder, index 0 all folders.
  finder->CobSearch->setCurrentIndex(1);
  EXPECT_EQ(finder->Scope(), TFindScope::CurrentFolder);
  EXPECT_EQ(Found(), QStringList({"Money, Money, Money", "Waterloo"}));
  // An empty text follows the scope as well: 3 records here against the 10 above.
  finder->EdSearch->setText("");
  EXPECT_EQ(finder->Result().Count(), 3);

  finder->CobSearch->setCurrentIndex(0);
  finder->RbArtist->setChecked(true);
  finder->EdSearch->setText("davis");
  EXPECT_EQ(Found(), QStringList({"Blue in Green", "So What"}));
  finder->RbAlbum->setChecked(true);
  // The words match in any order and case: both hits are on "A Night at the Opera".
  finder->EdSearch->setText("opera night");
  EXPECT_EQ(Found(), QStringList({"Bohemian Rhapsody", "Love of My Life"}));
  EXPECT_EQ(finder->LvFind->Count(), 2);

  // The next run starts where this one ended.
  finder->Remember();
  TfmFindMP3 next(explorer.get());
  next.Prepare(explorer.get(), part, &explorer->TagList(), &explorer->Images());
  EXPECT_TRUE(next.RbAlbum->isChecked());
  EXPECT_EQ(next.EdSearch->text(), "opera night");
  EXPECT_EQ(next.Scope(), TFindScope::AllFolders);
  EXPECT_EQ(next.Result().Count(), 2);
}

TEST_F(FinderTest, WithoutAFullListOnlyThePartIsSearched)
{
  // Without a full list there is nothing to choose between, so the scope box is both disabled and
  // hidden.
  finder->Prepare(explorer.get(), part, nullptr, &explorer->Images());
  EXPECT_FALSE(finder->CobSearch->isEnabled());
  EXPECT_TRUE(finder->CobSearch->isHidden());
  finder->EdSearch->setText("o");
  EXPECT_EQ(Found(), QStringList({"Money, Money, Money", "Waterloo"}));
  // A scope chosen here is not what the next run with a full list takes.
  finder->Remember();
  TfmFindMP3 next(explorer.get());
  next.Prepare(explorer.get(), part, &explorer->TagList(), &explorer->Images());
  EXPECT_EQ(next.Scope(), TFindScope::AllFolders);
}

TEST_F(FinderTest, PlayAndAddHandTheSelectedRecordAndStayOpen)
{
  finder->Prepare(explorer.get(), part, &explorer->TagList(), &explorer->Images());
  finder->EdSearch->setText("Waterloo");
  // Waterloo is found but not selected, and the buttons go by the selection.
  EXPECT_FALSE(finder->BtnPlay->isEnabled());
  EXPECT_FALSE(finder->BtnAdd->isEnabled());
  EXPECT_EQ(finder->BtnPlay->text(), explorer->ActLvMP3Play->text());
  Select(0);
  ASSERT_TRUE(finder->BtnPlay->isEnabled());
  finder->BtnPlay->click();
  finder->BtnAdd->click();
  ASSERT_EQ(played.size(), 1u);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(played[0]->Title, "Waterloo");
  // Compares pointers: both handlers got the very same record, not two with equal fields.
  EXPECT_EQ(added[0], played[0]);
  // An accepted dialog would have 1 here.
  EXPECT_EQ(finder->result(), 0);

  // A finder without an add handler shows no Add.
  TfmFindMP3 playOnly(explorer.get());
  playOnly.OnPlay = finder->OnPlay;
  playOnly.Prepare(explorer.get(), part, &explorer->TagList(), &explorer->Images());
  // isHidden tells a button hidden on its own, whether or not the dialog is on the screen.
  EXPECT_TRUE(playOnly.BtnAdd->isHidden());
  EXPECT_FALSE(playOnly.BtnPlay->isHidden());
}

TEST_F(FinderTest, LocateSelectsTheRecordsNodeAndCloses)
{
  finder->Prepare(explorer.get(), part, &explorer->TagList(), &explorer->Images());
  finder->EdSearch->setText("champions");
  EXPECT_FALSE(finder->ActInGenre->isEnabled());
  Select(0);
  finder->ActInGenre->trigger();
  // Brings the track list up to the newly selected node before its selection is looked at.
  explorer->TvTreeMP3->FlushChange();
  EXPECT_EQ(finder->result(), QDialog::Accepted);
  EXPECT_EQ(explorer->TvTreeMP3->GetNodePath(TMP3TreeModel::kPathSeparator,
                                             explorer->TvTreeMP3->Selected()),
            "Genre\nRock");
  // Locating selects the record in the node's list as well as the node; a null here ends the test
  // before the next line reads through it.
  ASSERT_NE(explorer->LvMP3->SelectedTag(), nullptr);
  EXPECT_EQ(explorer->LvMP3->SelectedTag()->Title, "We Are the Champions");
}

}  // namespace
