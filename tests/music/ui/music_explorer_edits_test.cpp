// Tag edits in the music explorer over 40 files tagged in every form other
// programs write: a multi-file edit holds the explorer busy against
// deletes, removes and browses fired meanwhile; a cancel halfway leaves the
// lists as the files are; an edit of a play-list entry whose refresh was
// cancelled reads it first and keeps every field the user did not change;
// a refresh reads every entry still unread; the selected track stays
// selected across the browse's refreshes; an ANSI play list that cannot
// hold a path is not written.
#include "core/controls/wait_form.h"
#include "music/tags/id3v2_convert.h"
#include "music/ui/music_explorer.h"
#include "music/ui/track_list.h"
#include "tests/music/ui/explorer_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <functional>

namespace {

using explorerfix::TExplorerFixture;

constexpr int kFiles = 40;

// Every text of a record, one a line.
QString Fields(const TMP3Tag& t)
{
  return QStringList{t.Title,   t.Artist,    t.Album,    t.Genre,    t.Year,
                     t.TrackString, t.Comment, t.Composer, t.Encoder, t.Copyright,
                     t.Language, t.Link}
      .join(u'\n');
}

TMP3Tag FromFile(const QString& path)
{
  TMP3Tag tag;
  EXPECT_TRUE(ReadMP3Tag(path, tag)) << path.toStdString();
  return tag;
}

class ExplorerEditsTest : public ::testing::Test, public TExplorerFixture {
protected:
  void SetUp() override
  {
    for (int i = 0; i < kFiles; ++i) {
      const std::vector<mp3fix::TTaggedFile> forms =
          mp3fix::TaggedFiles(QStringLiteral("Track %1").arg(i, 2, 10, QChar(u'0')));
      const mp3fix::TTaggedFile& form = forms[static_cast<std::size_t>(i) % forms.size()];
      const QString path = QStringLiteral("%1/%2/t%3.mp3").arg(folder).arg(form.form).arg(i);
      testenv::WriteFile(path, form.bytes);
      paths.append(path);
    }
    Browse();
    ASSERT_EQ(explorer->FileCount(), kFiles);
  }

  // Runs `tick` from a zero timer, so on every pass of the event loop, while
  // `work` runs.
  static void During(const std::function<void()>& tick, const std::function<void()>& work)
  {
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, tick);
    timer.start();
    work();
    timer.stop();
  }

  // Every record of the index and the play list shows what its file holds.
  void ExpectListsShowTheFiles()
  {
    for (const TMP3TagList* list : {&explorer->TagList(), &explorer->PlayList()}) {
      for (PMP3Tag tag : list->Items())
        EXPECT_EQ(Fields(*tag).toStdString(), Fields(FromFile(tag->FileName)).toStdString());
    }
  }

  int FilesWithAlbum(const QString& album) const
  {
    int count = 0;
    for (const QString& path : paths)
      count += FromFile(path).Album == album ? 1 : 0;
    return count;
  }

  // The tag editor, setting the album of every record.
  void EditAlbumsTo(const QString& album)
  {
    explorer->Dialogs.EditTags = [album](QWidget*, const QList<PMP3Tag>& records, bool&) {
      for (PMP3Tag tag : records)
        tag->Album = album;
      return true;
    };
  }

  QStringList paths;
};

TEST_F(ExplorerEditsTest, AMultiFileEditRefusesDeletesRemovesAndBrowsesUntilItsEnd)
{
  QDir().mkpath(dir.filePath("elsewhere"));
  ShowAndFocus(explorer->LvPlayList);
  explorer->LvMP3->selectAll();
  explorer->ActLvMP3AddExecute();
  ASSERT_EQ(explorer->PlayList().Count(), kFiles);
  explorer->LvPlayList->selectAll();
  explorer->LvMP3->selectAll();
  EditAlbumsTo("Together");

  int ticks = 0;
  int busyTicks = 0;
  During(
      [&] {
        ++ticks;
        if (!explorer->Updating())
          return;
        ++busyTicks;
        EXPECT_TRUE(explorer->Busy());
        // What a timer, a queued request or a stale key could reach.
        explorer->ActLvMP3FileDel->trigger();
        explorer->ActLvPlayDel->trigger();
        explorer->ActLvPlayDelAll->trigger();
        explorer->DeleteFromPlayList();
        explorer->ActLvPlayDelAllExecute();
        explorer->BrowseFolder(dir.filePath("elsewhere"));
        EXPECT_EQ(explorer->PlayList().Count(), kFiles);
        EXPECT_EQ(explorer->TagList().Count(), kFiles);
      },
      [&] { explorer->ActLvMP3EditExecute(); });

  EXPECT_GT(busyTicks, 0) << ticks;
  EXPECT_FALSE(explorer->Updating());
  EXPECT_FALSE(explorer->Busy());
  EXPECT_EQ(explorer->Folder(), folder + "/");
  EXPECT_EQ(FilesWithAlbum("Together"), kFiles);
  EXPECT_EQ(explorer->PlayList().Count(), kFiles);
  ExpectListsShowTheFiles();
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(ExplorerEditsTest, ACancelHalfwayLeavesTheListsAsTheFilesAre)
{
  explorer->LvMP3->selectAll();
  explorer->ActLvMP3AddExecute();
  explorer->LvMP3->selectAll();
  EditAlbumsTo("Apart");
  bool late = false;
  During(
      [&] {
        if (!explorer->Updating())
          return;
        // Half the files in (the index shows each as it is written), the
        // wait window shows at the next one; its Cancel stops before the
        // one after.
        int done = 0;
        for (PMP3Tag tag : explorer->TagList().Items())
          done += tag->Album == "Apart" ? 1 : 0;
        if (!late && done >= kFiles / 2) {
          late = true;
          clock.Advance(TTagUpdater::kWaitShowDelay + 1);
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
          if (auto* wait = qobject_cast<TfmWait*>(window); wait && wait->isVisible())
            wait->Cancel();
        }
      },
      [&] { explorer->ActLvMP3EditExecute(); });

  const int written = FilesWithAlbum("Apart");
  EXPECT_GT(written, 0);
  EXPECT_LT(written, kFiles);
  ExpectListsShowTheFiles();
}

// The play list of the first three files, its refresh cancelled at once.
class ExplorerUnreadTest : public ExplorerEditsTest {
protected:
  void LoadUnread(const QString& m3u, const QStringList& entries)
  {
    QByteArray text = "#EXTM3U\r\n";
    for (const QString& entry : entries)
      text += QDir(folder).relativeFilePath(entry).toUtf8() + "\r\n";
    testenv::WriteFile(m3u, text);
    explorer->OnBrowseProgress = [](QObject*, int, const QString&, bool& abort) { abort = true; };
    ASSERT_TRUE(explorer->LoadPlayList(m3u, false));
    WaitIdle();
    explorer->OnBrowseProgress = nullptr;
  }
};

TEST_F(ExplorerUnreadTest, AnEditOfAnEntryNeverReadReadsItFirstAndKeepsEveryOtherField)
{
  LoadUnread(folder + "/first.m3u", paths.mid(0, 3));
  ASSERT_EQ(explorer->PlayList().Count(), 3);
  for (PMP3Tag tag : explorer->PlayList().Items())
    ASSERT_FALSE(tag->Filled) << tag->FileName.toStdString();

  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const QString path = explorer->PlayList().GetEntry(row)->FileName;
    const QByteArray bytes = testenv::ReadFile(path);
    const TMP3Tag before = FromFile(path);
    QString shown;
    explorer->Dialogs.EditTags = [&](QWidget*, const QList<PMP3Tag>& records, bool&) {
      shown = Fields(*records.first());
      records.first()->Title = "Edited";
      return true;
    };
    explorer->LvPlayList->SelectRow(row);
    explorer->ActLvPlayEditExecute();
    // The editor showed the file's tags, and only the title changed.
    EXPECT_EQ(shown.toStdString(), Fields(before).toStdString());
    TMP3Tag expected = before;
    expected.Title = "Edited";
    EXPECT_EQ(Fields(FromFile(path)).toStdString(), Fields(expected).toStdString());
    const auto others = [](const QByteArray& file) {
      std::vector<std::pair<QByteArray, QByteArray>> frames;
      const qint64 size = ID3v2TotalSize(file.left(kID3v2HeaderSize), file.size());
      for (const TID3v2Frame& frame : ReadID3v2Frames(file.left(size)))
        if (frame.ID != "TIT2" && frame.ID != "TYER")
          frames.emplace_back(frame.ID, frame.Content);
      std::sort(frames.begin(), frames.end());
      return frames;
    };
    // A file of an ID3v1 tag alone gets an ID3v2 tag of the texts the
    // fields above show; any other keeps its other frames.
    if (bytes.startsWith("ID3")) {
      EXPECT_EQ(others(testenv::ReadFile(path)), others(bytes));
    }
  }
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(ExplorerUnreadTest, ARefreshReadsEveryEntryStillUnread)
{
  LoadUnread(folder + "/first.m3u", paths.mid(0, 3));
  testenv::WriteFile(folder + "/second.m3u",
                     QDir(folder).relativeFilePath(paths[5]).toUtf8() + "\r\n");
  ASSERT_TRUE(explorer->LoadPlayList(folder + "/second.m3u", false));
  WaitIdle();
  ASSERT_EQ(explorer->PlayList().Count(), 4);
  for (PMP3Tag tag : explorer->PlayList().Items())
    EXPECT_TRUE(tag->Filled) << tag->FileName.toStdString();
  ExpectListsShowTheFiles();
}

TEST_F(ExplorerEditsTest, TheSelectedTrackStaysSelectedAcrossTheBrowsesRefreshes)
{
  PMP3Tag chosen = nullptr;
  int kept = 0;
  int lost = 0;
  explorer->OnBrowseProgress = [&](QObject*, int, const QString&, bool&) {
    // The thread waits in this call: the index's size reads the same
    // through the explorer as in the list itself.
    EXPECT_EQ(explorer->FileCount(), explorer->TagList().Count());
    EXPECT_EQ(explorer->TotalDuration(), explorer->TagList().TotalDuration());
    if (chosen)
      (explorer->LvMP3->SelectedTag() == chosen ? kept : lost) += 1;
    else if (explorer->LvMP3->Count() > 0) {
      explorer->LvMP3->SelectRow(explorer->LvMP3->Count() - 1);
      chosen = explorer->LvMP3->SelectedTag();
    }
    // The tree is built again at the next call.
    clock.Advance(TPnMP3Explorer::kBuildInterval);
  };
  Browse();
  EXPECT_NE(chosen, nullptr);
  EXPECT_GT(kept, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(explorer->LvMP3->SelectedTag(), chosen) << "after the browse's end";
}

TEST_F(ExplorerEditsTest, AnAnsiPlayListThatCannotHoldAPathIsNotWrittenAndNamesIt)
{
  const QString japanese = folder + QString::fromUtf8("/\xE6\x97\xA5\xE6\x9C\xAC/song.mp3");
  testenv::WriteFile(japanese, mp3fix::TaggedFiles()[0].bytes);
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(japanese, tag));
  explorer->PlayList().AddTag(*explorer->TagList().GetEntry(0));
  explorer->PlayList().AddTag(tag);
  const QString m3u = folder + "/list.m3u";
  EXPECT_FALSE(explorer->SavePlayListAs(m3u, true));
  EXPECT_FALSE(QFileInfo::exists(m3u));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_TRUE(sink.Messages()[0].msg.contains(QDir(folder).relativeFilePath(japanese)))
      << sink.Messages()[0].msg.toStdString();
  EXPECT_TRUE(explorer->SavePlayListAs(m3u, false));
  EXPECT_TRUE(QFileInfo::exists(m3u));
}

}  // namespace
