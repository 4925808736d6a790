// The music explorer's work on files and texts: tag edits with the player
// let go and taken up again, deleting to the trash, play list files and the
// clipboard, locating and finding, the table of a list, and the captions in
// another language.
#include "music/ui/music_explorer.h"

#include "core/language/common_texts.h"
#include "core/language/language_manager.h"
#include "core/language/language_options.h"
#include "music/mp3_texts.h"
#include "music/music_explorer_texts.h"
#include "music/ui/music_tree.h"
#include "music/ui/track_list.h"
#include "tests/music/ui/explorer_fixtures.h"
#include "tests/support/odd_names.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <vector>

namespace {

using explorerfix::TExplorerFixture;

// Every test starts with the fixture's ten tracks written to disk and browsed, so that the index,
// the tree and the track list are filled.
class ExplorerFilesTest : public ::testing::Test, public TExplorerFixture {
protected:
  void SetUp() override
  {
    WriteLibrary();
    Browse();
  }
  TLvMP3* Tracks() const { return explorer->LvMP3; }
  TLvMP3* Plays() const { return explorer->LvPlayList; }
  // Reads the tags back from disk instead of from the explorer's records, so a test can tell a
  // written file from a changed list. A failed read is reported and the empty record returned.
  TMP3Tag FromFile(const QString& relative) const
  {
    TMP3Tag tag;
    EXPECT_TRUE(ReadMP3Tag(folder + "/" + relative, tag));
    return tag;
  }
};

// The dialog is replaced by a function that changes the records and sets the Unicode flag, so the
// test covers what the explorer does around it: freeing the file, writing it, taking up the player
// again and passing the change on to index and tree.
TEST_F(ExplorerFilesTest, EditingTheTagOfThePlayingTitleStopsAndResumesIt)
{
  SelectTitles(Tracks(), {"Waterloo"});
  // Adding to the empty play list also starts the title, which the edit below needs.
  explorer->ActLvMP3AddExecute();
  ASSERT_TRUE(explorer->Player()->Playing());
  // Moves the title to 12 seconds, so that resuming at the old place differs from starting over.
  playerClock.Advance(12000);
  const int opens = Player()->Opens;
  std::vector<bool> flags;
  explorer->Dialogs.EditTags = [&](QWidget*, const QList<PMP3Tag>& records, bool& unicode) {
    flags.push_back(unicode);
    EXPECT_EQ(records.size(), 1);
    records.first()->Album = "Gold";
    // The flag goes both ways: it comes in true from the explorer's option, and the false left
    // here turns that option to uoNever. The second edit leaves true and gets uoExactRequired.
    unicode = false;
    return true;
  };
  explorer->ActLvPlayEditExecute();  // the play list's Waterloo is selected
  EXPECT_EQ(flags, std::vector<bool>({true}));
  EXPECT_EQ(explorer->UnicodeOption, uoNever);
  EXPECT_EQ(FromFile("Abba/Waterloo/waterloo.mp3").Album, "Gold");
  // Closed for the write and opened again, at the same place, playing.
  EXPECT_EQ(Player()->Opens, opens + 1);
  EXPECT_TRUE(explorer->Player()->Playing());
  EXPECT_EQ(Player()->Position(), 12000);
  // The index's record and the tree took the new album too.
  EXPECT_EQ(explorer->TagList().GetEntry(explorer->TagList().FastFindIndex(
                folder + "/Abba/Waterloo/waterloo.mp3"))->Album, "Gold");
  // The play list's record now carries "Gold", so finding its node under the albums shows that the
  // tree has gained that album.
  EXPECT_NE(explorer->TvTreeMP3->Model().LocateNode(nkAlbumRoot, *explorer->PlayList().GetEntry(0)),
            nullptr);
  EXPECT_EQ(Plays()->SelectedTag()->Title, "Waterloo");

  // Several records from the track list; Cancel changes nothing.
  SelectTitles(Tracks(), {"So What", "Blue in Green"});
  explorer->Dialogs.EditTags = [&](QWidget*, const QList<PMP3Tag>& records, bool& unicode) {
    flags.push_back(unicode);
    for (PMP3Tag tag : records)
      tag->Genre = "Cool Jazz";
    unicode = true;
    return true;
  };
  explorer->ActLvMP3EditExecute();
  EXPECT_EQ(explorer->UnicodeOption, uoExactRequired);
  EXPECT_EQ(FromFile("Miles/kind/so what.mp3").Genre, "Cool Jazz");
  EXPECT_EQ(FromFile("Miles/kind/blue.mp3").Genre, "Cool Jazz");
  // The genre was set in both records; the rest of the tag has to survive the write.
  EXPECT_EQ(FromFile("Miles/kind/blue.mp3").Title, "Blue in Green");
  explorer->Dialogs.EditTags = [](QWidget*, const QList<PMP3Tag>&, bool&) { return false; };
  // The whole file is compared, so even a rewrite with the same tags but other bytes would show.
  const QByteArray before = testenv::ReadFile(folder + "/Miles/kind/blue.mp3");
  explorer->ActLvMP3EditExecute();
  EXPECT_EQ(testenv::ReadFile(folder + "/Miles/kind/blue.mp3"), before);
}

TEST_F(ExplorerFilesTest, DeletingMovesTheFilesToTheTrash)
{
  // The desktop trash keeps its files in Trash/files under the data home, which the environment
  // names.
  const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
  ShowAndFocus(Tracks());
  SelectTitles(Tracks(), {"Hymn", "Waterloo"});
  // The answer has to wait in the sink before DeleteFile asks for it.
  sink.QueueAnswer(mrNo);
  explorer->DeleteFile();
  EXPECT_TRUE(QFileInfo::exists(folder + "/misc/Hymn.mp3"));
  EXPECT_EQ(explorer->FileCount(), 10);

  // Refused or not, the list is shown anew with one row selected.
  EXPECT_EQ(Tracks()->SelCount(), 1);
  // The refused delete left one row selected, so both titles are chosen again.
  SelectTitles(Tracks(), {"Hymn", "Waterloo"});
  sink.QueueAnswer(mrYes);
  // Taken before the delete: afterwards the same row number must be selected, though another track
  // now stands there.
  const int row = Tracks()->SelectedRows().first();
  explorer->DeleteFile();
  // One question per call, not per file: the refused call and this one, with two files each.
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages().back().dlgType, mtConfirmation);
  EXPECT_FALSE(QFileInfo::exists(folder + "/misc/Hymn.mp3"));
  EXPECT_FALSE(QFileInfo::exists(folder + "/Abba/Waterloo/waterloo.mp3"));
  EXPECT_TRUE(QFileInfo::exists(trash + "/Hymn.mp3"));
  EXPECT_TRUE(QFileInfo::exists(trash + "/waterloo.mp3"));
  EXPECT_EQ(explorer->FileCount(), 8);
  EXPECT_FALSE(Titles(Tracks()).contains("Hymn"));
  EXPECT_EQ(Tracks()->SelectedRows(), QList<int>({row}));

  // Not without the focus.
  Plays()->setFocus();
  // A track is selected, but the play list has the focus, so the delete must leave all 8 files.
  SelectTitles(Tracks(), {"So What"});
  explorer->DeleteFile();
  EXPECT_EQ(explorer->FileCount(), 8);
}

// A track whose file name holds line breaks, a leading "-", quotes or
// blanks goes to the trash as itself; the tracks a split or trim of its
// name would give stay byte for byte.
class ExplorerOddNames : public ::testing::TestWithParam<testenv::TOddName>,
                         public TExplorerFixture {};

TEST_P(ExplorerOddNames, DeletingTakesOnlyTheChosenTrack)
{
  // The shared odd names are made for pictures, so ".jpg" becomes ".mp3" wherever it stands in the
  // name.
  const auto mp3 = [](QString name) { return name.replace(".jpg", ".mp3"); };
  // Only a name that ends in ".mp3" is listed as a track.
  QString chosen = mp3(GetParam().file);
  // A name that goes on after its extension needs a second one: "a.jpg " becomes "a.mp3 " and then
  // "a.mp3 .mp3", the blank now inside.
  if (!chosen.endsWith(".mp3"))
    chosen += ".mp3";
  // The plain title lets the test select the track without going through its odd name.
  std::vector<explorerfix::TTrack> tracks{
      {chosen, {"Chosen", "Odd", "Names", "Test", "2024", "1"}}};
  int n = 0;
  // A bystander that has the chosen name is left out, as both would be the same file.
  for (const QString& name : testenv::BystanderNames())
    if (mp3(name) != chosen)
      tracks.push_back(
          {mp3(name), {QString("Bystander %1").arg(++n), "Odd", "Names", "Test", "2024", "2"}});
  WriteLibrary(tracks);
  Browse();
  const QMap<QString, QByteArray> before = testenv::FolderContents(folder);
  // Counted from the list, not from `tracks`, since a bystander whose name does not end in ".mp3"
  // is not listed.
  const qsizetype listed = Titles(explorer->LvMP3).size();
  ASSERT_TRUE(Titles(explorer->LvMP3).contains("Chosen"));
  ShowAndFocus(explorer->LvMP3);
  SelectTitles(explorer->LvMP3, {"Chosen"});
  sink.QueueAnswer(mrYes);
  explorer->DeleteFile();
  QMap<QString, QByteArray> expected = before;
  // take() removes the entry and returns its bytes, so one map gives both what must remain in the
  // folder and what must lie in the trash.
  const QByteArray bytes = expected.take(chosen);
  EXPECT_EQ(testenv::FolderContents(folder), expected);
  EXPECT_EQ(testenv::ReadFile(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/" + chosen),
            bytes);
  EXPECT_FALSE(Titles(explorer->LvMP3).contains("Chosen"));
  EXPECT_EQ(Titles(explorer->LvMP3).size(), listed - 1);
}

INSTANTIATE_TEST_SUITE_P(Names, ExplorerOddNames, ::testing::ValuesIn(testenv::OddNames()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExplorerFilesTest, PlayListsAreSavedWithRelativePathsInEitherEncoding)
{
  // Chosen in this order, but the files below hold Hymn first: the tracks are added in the order
  // of the list.
  SelectTitles(Tracks(), {"So What", "Hymn"});
  explorer->ActLvMP3AddExecute();
  // The play lists lie in a folder of their own, so their entries have to climb out with "../".
  QDir().mkpath(folder + "/lists");
  const QString ansi = folder + "/lists/ansi.m3u";
  ASSERT_TRUE(explorer->SavePlayListAs(ansi, true));
  EXPECT_EQ(testenv::ReadFile(ansi),
            "#EXTM3U\r\n../misc/Hymn.mp3\r\n../Miles/kind/so what.mp3\r\n");

  const QString unicode = folder + "/lists/unicode.m3u";
  std::vector<QString> offered;
  explorer->Dialogs.SavePlayList = [&](QWidget*, const QString& name, bool& isAnsi) {
    offered.push_back(name);
    isAnsi = false;
    return unicode;
  };
  explorer->ActLvPlaySaveExecute();
  const QByteArray bytes = testenv::ReadFile(unicode);
  // Guards the reads below, which skip two bytes.
  ASSERT_GE(bytes.size(), 2);
  // The byte order mark of little-endian UTF-16.
  EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
  // The text starts after the mark, and its length is counted in units of two bytes: a file of 10
  // bytes would hold (10 - 2) / 2 = 4 of them.
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                               (bytes.size() - 2) / 2),
            "#EXTM3U\r\n../misc/Hymn.mp3\r\n../Miles/kind/so what.mp3\r\n");
  EXPECT_EQ(explorer->PlayListFileName(), unicode);
  EXPECT_FALSE(explorer->Busy());

  // What was saved loads back to the same titles.
  explorer->ActLvPlayDelAllExecute();
  explorer->Dialogs.OpenPlayList = [&](QWidget*, const QString&) { return unicode; };
  explorer->ActLvPlayLoadExecute();
  // The loading goes on after the action returns.
  WaitIdle();
  EXPECT_EQ(Titles(explorer->PlayList()), QStringList({"Hymn", "So What"}));
  EXPECT_EQ(explorer->DialogFolder(), folder + "/lists");

  // A play list that cannot be written is reported.
  sink.Clear();
  EXPECT_FALSE(explorer->SavePlayListAs(folder + "/no such folder/x.m3u", true));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
}

TEST_F(ExplorerFilesTest, ThePlayListGoesToTheClipboardAndToTheCopyHandler)
{
  SelectTitles(Tracks(), {"So What", "Hymn"});
  explorer->ActLvMP3AddExecute();
  explorer->ActLvPlayExportExecute();
  // The lines are numbered from 1 and parted by CR LF, with none after the last.
  EXPECT_EQ(QApplication::clipboard()->text(), "1. Choir: Hymn [0:00]\r\n2. Miles Davis: So What [0:00]");
  QStringList copied;
  // Copying needs a handler to give the files to. Setting one does not enable the action by
  // itself; UpdateItems looks at it again.
  EXPECT_FALSE(explorer->ActLvPlayCopy->isEnabled());
  explorer->OnCopyFiles = [&](QObject*, const QStringList& files) { copied = files; };
  explorer->UpdateItems();
  EXPECT_TRUE(explorer->ActLvPlayCopy->isEnabled());
  explorer->ActLvPlayCopy->trigger();
  // The handler gets full paths, in the order of the play list.
  EXPECT_EQ(copied, QStringList({folder + "/misc/Hymn.mp3", folder + "/Miles/kind/so what.mp3"}));
}

TEST_F(ExplorerFilesTest, LocatingSelectsTheNodeAndTheRecord)
{
  SelectTitles(Tracks(), {"Love of My Life"});
  // The record itself, not a copy: the checks below compare pointers to see that the same one
  // stays selected while the list around it changes.
  const PMP3Tag love = Tracks()->SelectedTag();
  explorer->UpdateItems();
  EXPECT_TRUE(explorer->ActLvMp3InArtist->isEnabled());
  explorer->ActLvMp3InArtist->trigger();
  EXPECT_EQ(explorer->TvTreeMP3->SelectedKind(), nkArtist);
  EXPECT_EQ(explorer->TvTreeMP3->Selected()->Text(), "Queen");
  // The list has narrowed to the node, and Queen has three tracks.
  EXPECT_EQ(Tracks()->Count(), 3);
  EXPECT_EQ(Tracks()->SelectedTag(), love);
  // In the artist branch locating there is off; the genre is found.
  EXPECT_FALSE(explorer->ActLvMp3InArtist->isEnabled());
  explorer->LvMP3LocateTagInGenre(love);
  EXPECT_EQ(explorer->TvTreeMP3->Selected()->Text(), "Rock");
  explorer->LvMP3LocateTagInAlbum(love);
  EXPECT_EQ(explorer->TvTreeMP3->Selected()->Text(), "A Night at the Opera");
  EXPECT_EQ(Tracks()->SelectedTag(), love);
  // A record whose value has no node leaves the tree alone.
  TMP3Tag stranger = *love;
  stranger.Genre = "Polka";
  explorer->LvMP3LocateTagInGenre(&stranger);
  EXPECT_EQ(explorer->TvTreeMP3->Selected()->Text(), "A Night at the Opera");
}

TEST_F(ExplorerFilesTest, TheFindersAnswers)
{
  SelectTitles(Tracks(), {"Hymn"});
  // Gives the play list a first entry, so the titles played below show whether they are appended.
  explorer->ActLvMP3AddExecute();
  // A record listed in the track list is played from there.
  TTreeNode* abba = explorer->TvTreeMP3->FindNodeByPath(
      nullptr, TMP3TreeModel::kPathSeparator, QStringLiteral("Artist\nAbba"));
  explorer->TvTreeMP3->SelectNode(abba);
  // The Abba node lists three tracks, and the third is Waterloo; the next line makes sure of it.
  const PMP3Tag waterloo = Tracks()->Model().Tag(2);
  ASSERT_EQ(waterloo->Title, "Waterloo");
  // The record is in the list shown, so it gets selected there, is appended after Hymn and becomes
  // the active entry, index 1.
  explorer->FinderPlay(waterloo);
  EXPECT_EQ(Tracks()->SelectedTag(), waterloo);
  EXPECT_EQ(explorer->Player()->FileName(), waterloo->FileName);
  EXPECT_EQ(Titles(explorer->PlayList()), QStringList({"Hymn", "Waterloo"}));
  EXPECT_EQ(Plays()->ActiveIdx(), 1);

  // One that is not listed is opened and appended.
  const int index = explorer->TagList().FastFindIndex(folder + "/Miles/kind/blue.mp3");
  const PMP3Tag blue = explorer->TagList().GetEntry(index);
  // The list still shows Abba, so this record has no row to select.
  explorer->FinderPlay(blue);
  EXPECT_EQ(explorer->Player()->FileName(), blue->FileName);
  EXPECT_EQ(Titles(explorer->PlayList()), QStringList({"Hymn", "Waterloo", "Blue in Green"}));
  EXPECT_EQ(Plays()->ActiveIdx(), 2);
  // ... unless it plays already.
  explorer->FinderPlay(blue);
  EXPECT_EQ(explorer->FileCountPL(), 3);

  // Adding does not look for duplicates: Waterloo is in the play list already and comes in again
  // as the fourth entry. The player stays with its title.
  explorer->FinderAdd(waterloo);
  EXPECT_EQ(explorer->FileCountPL(), 4);
  EXPECT_EQ(Plays()->SelectedRows(), QList<int>({3}));
  EXPECT_EQ(Tracks()->SelectedTag(), waterloo);
  EXPECT_EQ(explorer->Player()->FileName(), blue->FileName);

  // The play list's finder plays the play list's own item.
  explorer->FinderPlayPlayList(explorer->PlayList().GetEntry(0));
  EXPECT_EQ(Plays()->ActiveIdx(), 0);
  EXPECT_EQ(explorer->Player()->FileName(), folder + "/misc/Hymn.mp3");
}

TEST_F(ExplorerFilesTest, TheTablesOfTheThreeLists)
{
  SelectTitles(Tracks(), {"Hymn"});
  explorer->ActLvMP3AddExecute();
  // Narrows the track list to two records, so that the three lists differ in length (10, 2 and 1)
  // and cannot be mistaken for one another.
  explorer->TvTreeMP3->SelectNode(explorer->TvTreeMP3->FindNodeByPath(
      nullptr, TMP3TreeModel::kPathSeparator, QStringLiteral("Genre\nJazz")));
  int rows = 0;
  int cols = 0;
  const TMP3RowTypes columns{rtTitle, rtGenre, rtFileName};
  // The text given here becomes the heading of the file name column. `rows` counts records without
  // the heading, which is row 0 of the cells.
  TVarArray table = explorer->BuildVarArray(columns, "File", rows, cols, mlAll);
  EXPECT_EQ(rows, 10);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(table.Cells[0], QStringList({"Title", "Genre", "File"}));
  table = explorer->BuildVarArray(columns, "File", rows, cols, mlList);
  EXPECT_EQ(rows, 2);
  // The column comes first, then the row: column 1 is the genre, row 2 the second record.
  EXPECT_EQ(table.Cell(1, 2), "Jazz");
  table = explorer->BuildVarArray(columns, "File", rows, cols, mlPlay);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(table.Cells[1], QStringList({"Hymn", "Gospel", folder + "/misc/Hymn.mp3"}));
}

TEST_F(ExplorerFilesTest, TheActionsAndMenusAsTheMainWindowPlacesThem)
{
  EXPECT_EQ(explorer->ActTvBrowse->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
  EXPECT_EQ(explorer->ActLvMP3Add->shortcut(), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
  EXPECT_EQ(explorer->ActLvMP3FileDel->toolTip(), "Delete");
  EXPECT_EQ(explorer->ActLvMp3InGenre->text(), "Genre");
  EXPECT_EQ(explorer->ActLvMp3InGenre->toolTip(), "Locate in Genre tree");
  EXPECT_EQ(explorer->MitLocateIn->title(), "Locate in tree");
  EXPECT_EQ(explorer->PmPlayList->defaultAction(), explorer->ActLvPlayPlay);
  EXPECT_EQ(explorer->PmTrackList->defaultAction(), explorer->ActLvMP3Add);
  QStringList texts;
  // Separators are written as "-", so a single comparison covers both the order and the grouping.
  for (QAction* action : explorer->PmTrackList->actions())
    texts.append(action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(texts, QStringList({"Add to playlist", "Play", "Find...", "Locate in tree", "-",
                                "Edit tag...", "-", "Select all", "-", "&Delete"}));
  for (QAction* action : {explorer->ActTvFind, explorer->ActLvPlayPlay, explorer->ActLvMP3Add,
                          explorer->ActLvPlayCopy, explorer->ActLvPlayExport})
    EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
  EXPECT_EQ(explorer->Images().Count(), 10);
}

// A language in which "Title" and "Artist" are German.
class ExplorerLanguageTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetLanguageOptions();
    FManager = std::make_unique<TLanguagesManager>();
    // Loads the unit as built in and then gives German captions to three of its items. The others
    // get none, which lets the test see what becomes of an untranslated text.
    FManager->SetUnitLoader([](TLanguage& unit, const QString& id) {
      if (!unit.LoadUnit(id))
        return false;
      unit.AddLanguage("DEU");
      for (const auto& [name, caption] : {std::pair{"*slngMP3Title", "Titel"},
                                          std::pair{"*slngMP3Artist", "K\u00fcnstler"},
                                          std::pair{"*slngMP3Find", "Suchen..."}})
        if (TLangItem* item = unit.FindItem(name))
          item->SetCaption("DEU", QString::fromUtf8(caption));
      return true;
    });
    ReadLanguageOptions(QStringLiteral("ENU,DEU"));
    FManager->SetValidLanguages({QStringLiteral("ENU"), QStringLiteral("DEU")});
    FManager->UnitTranslation(QString()).RegVars(CommonTexts());
    FManager->TranslateTo(QStringLiteral("ENU"));
  }
  // Translating writes into variables shared by the whole process. They are set back to English
  // here, after the manager is gone, or later tests would meet German captions.
  void TearDown() override
  {
    FManager.reset();
    ResetLanguageOptions();
    RestoreEnglishTexts();
    for (auto texts : {MP3CaptionTexts(), MP3ExplorerTexts()})
      for (const TTextVariable& text : texts)
        *text.variable = text.englishText.toString();
  }

  std::unique_ptr<TLanguagesManager> FManager;
};

TEST_F(ExplorerLanguageTest, ARenamedTitleReachesTheColumnsTheTreeAndTheCaptions)
{
  // Made while the manager exists, and being local it is gone before TearDown drops the manager.
  TExplorerFixture fixture;
  int translated = 0;
  fixture.explorer->AfterTranslate = [&](QObject*) { ++translated; };
  EXPECT_EQ(GetMP3ColumnCaption(rtTitle), "Title");
  FManager->TranslateTo(QStringLiteral("DEU"));
  // At least once: how often the explorer is told is not fixed.
  EXPECT_GE(translated, 1);
  EXPECT_EQ(GetMP3ColumnCaption(rtTitle), "Titel");
  TPnMP3Explorer& explorer = *fixture.explorer;
  // The title is column 0 of the track list, the artist column 1 of the play list.
  EXPECT_EQ(explorer.LvMP3->model()->headerData(0, Qt::Horizontal).toString(), "Titel");
  EXPECT_EQ(explorer.LvPlayList->model()->headerData(1, Qt::Horizontal).toString(),
            QString::fromUtf8("K\u00fcnstler"));
  EXPECT_EQ(explorer.TvTreeMP3->NodeArtist()->Text(), QString::fromUtf8("K\u00fcnstler"));
  EXPECT_EQ(explorer.ActLvMp3InArtist->text(), QString::fromUtf8("K\u00fcnstler"));
  EXPECT_EQ(explorer.ActLvMP3Find->text(), "Suchen...");
  EXPECT_EQ(explorer.ActLvPlayFind->text(), "Suchen...");
  // Texts the language leaves alone stay English.
  EXPECT_EQ(explorer.TvTreeMP3->NodeVolume()->Text(), "Volume");

  // Back again, to see that the English captions were not lost when the German ones took their
  // place.
  FManager->TranslateTo(QStringLiteral("ENU"));
  EXPECT_EQ(explorer.TvTreeMP3->NodeArtist()->Text(), "Artist");
  EXPECT_EQ(GetMP3ColumnCaption(rtTitle), "Title");
}

TEST(ExplorerLanguageUnit, TheBuiltInUnitHoldsEveryTextInEnglish)
{
  TLanguage unit(QStringLiteral("pnmp3"));
  ASSERT_TRUE(unit.LoadUnit(QStringLiteral("pnmp3")));
  // Goes through both tables of texts, so an entry added to either without an item in the unit
  // fails here by name.
  for (auto texts : {MP3CaptionTexts(), MP3ExplorerTexts()}) {
    for (const TTextVariable& text : texts) {
      TLangItem* item = unit.FindItem(text.itemName.toString());
      ASSERT_NE(item, nullptr) << text.itemName.toString().toStdString();
      // The variables break lines with a lone CR, the unit with CR LF, so "a\rb" is compared as
      // "a\r\nb". The replacement works on a temporary string, not on the variable's text.
      EXPECT_EQ(item->GetCaption("ENU"), text.englishText.toString().replace(u'\r', QStringLiteral("\r\n")))
          << text.itemName.toString().toStdString();
    }
  }
}

}  // namespace
