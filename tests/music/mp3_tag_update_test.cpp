#include "music/mp3_tag_update.h"

#include "core/date_time.h"
#include "core/files/file_helpers.h"
#include "music/music_explorer_texts.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

ino_t InodeOf(const QString& path)
{
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// An edit of the record, both sides as it stands.
TTagEdit EditOf(PMP3Tag record)
{
  return {*record, *record};
}

TMP3Tag ReadBack(const QString& path)
{
  TMP3Tag tag;
  EXPECT_TRUE(ReadMP3Tag(path, tag));
  return tag;
}

class TagUpdateTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  QString Track(const QString& name, const QString& title)
  {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(mp3fix::WriteTrack(path, {title, "Artist", "Album", "Rock", "1999", "3/12"}));
    return path;
  }

  // The index holds each file once, the play list a copy of each.
  void Index(const QStringList& paths)
  {
    for (const QString& path : paths) {
      TMP3Tag tag;
      ASSERT_TRUE(ReadMP3Tag(path, tag));
      index.AddTag(tag);
      playList.AddTag(tag);
    }
  }

  TTagUpdateServices Services()
  {
    TTagUpdateServices services;
    services.PlayerFileName = [this] { return playing; };
    services.StopForTagEdit = [this] { calls.push_back("stop " + playing.toStdString()); };
    services.ResumeAfterTagEdit = [this] { calls.push_back("resume"); };
    services.ShowError = [this](const QString& message) { errors.append(message); };
    return services;
  }

  QTemporaryDir dir;
  TMP3TagList index;
  TMP3TagList playList;
  QString playing;
  std::vector<std::string> calls;
  QStringList errors;
};

TEST_F(TagUpdateTest, WritesTheRecordAndCopiesItIntoTheIndexAndThePlayList)
{
  const QString a = Track("a.mp3", "Old A");
  const QString b = Track("b.mp3", "Old B");
  Index({a, b});
  // The play list holds b twice, before a: its order stays.
  playList.Clear();
  playList.AddTag(*index.GetEntry(1));
  playList.AddTag(*index.GetEntry(0));
  playList.AddTag(*index.GetEntry(1));
  const qint64 total = playList.TotalDuration();
  TTagUpdater updater(index, playList, Services());

  TTagEdit edit = EditOf(index.GetEntry(1));
  edit.After.Title = "New B";
  edit.After.Duration = 1;  // what the file holds comes back
  EXPECT_TRUE(updater.UpdateTag(edit));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ReadBack(b).Title, "New B");
  EXPECT_EQ(index.GetEntry(1)->Title, "New B");
  EXPECT_EQ(index.GetEntry(1)->Duration, ReadBack(b).Duration);
  EXPECT_EQ(playList.GetEntry(0)->Title, "New B");
  EXPECT_EQ(playList.GetEntry(1)->Title, "Old A");
  EXPECT_EQ(playList.GetEntry(2)->Title, "New B");
  EXPECT_EQ(playList.GetEntry(0)->FileName, b);
  EXPECT_EQ(playList.TotalDuration(), total);
}

TEST_F(TagUpdateTest, APlayedFileIsLetGoForTheWriteAndTakenUpAgain)
{
  const QString a = Track("a.mp3", "A");
  const QString b = Track("b.mp3", "B");
  Index({a, b});
  TTagUpdater updater(index, playList, Services());
  playing = a;
  const auto retitle = [&](int i, const QString& title) {
    TTagEdit edit = EditOf(index.GetEntry(i));
    edit.After.Title = title;
    return updater.UpdateTag(edit);
  };
  EXPECT_TRUE(retitle(1, "B2"));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(retitle(0, "A2"));
  EXPECT_EQ(calls, (std::vector<std::string>{"stop " + a.toStdString(), "resume"}));
  // Paths keep their case: another spelling is another file.
  calls.clear();
  playing = a.toUpper();
  EXPECT_TRUE(retitle(0, "A3"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(TagUpdateTest, TheFileKeepsItsDateAfterInPlaceAndWholeFileWrites)
{
  const QString a = Track("a.mp3", "A");
  Index({a});
  const TDateTime date = datetime::EncodeDateTime(2004, 5, 6, 7, 8, 10);
  ASSERT_TRUE(SetFileDateTime(a, date));
  TTagUpdater updater(index, playList, Services());

  // A field only the ID3v2 tag holds fits its padding and is written in
  // place; a title is in both tags and needs a new file.
  const ino_t before = InodeOf(a);
  TTagEdit composer = EditOf(index.GetEntry(0));
  composer.After.Composer = "Small change";
  ASSERT_TRUE(updater.UpdateTag(composer));
  EXPECT_EQ(InodeOf(a), before) << "written in place";
  TDateTime got = 0;
  ASSERT_TRUE(GetFileDateTime(a, got));
  EXPECT_NEAR(got, date, 1.0 / 86400);

  TTagEdit title = EditOf(index.GetEntry(0));
  title.After.Title = "New title";
  ASSERT_TRUE(updater.UpdateTag(title));
  EXPECT_NE(InodeOf(a), before) << "a new file in place";
  ASSERT_TRUE(GetFileDateTime(a, got));
  EXPECT_NEAR(got, date, 1.0 / 86400);
  EXPECT_EQ(ReadBack(a).Title, "New title");
  EXPECT_EQ(ReadBack(a).Composer, "Small change");
}

TEST_F(TagUpdateTest, AFileThatCannotBeRewrittenIsReportedAndReadBack)
{
  // Audio without tags: the new tags need a new file, which a plain user
  // cannot make in a folder that is not his.
  const QString path = mp3fix::MakeChildFile(dir.path(), dir.filePath("music"), "a.mp3",
                                             mp3fix::Frames(mp3fix::THeader(), 417, 20), false,
                                             true, 0644);
  ASSERT_FALSE(path.isEmpty());
  const QByteArray bytes = testenv::ReadFile(path);
  const int code = mp3fix::RunInChild(
      [&] {
        const mp3fix::TUpdaterRun run = mp3fix::RetitleThroughUpdater(path, "Never written");
        if (!run.read)
          return 10;
        if (run.written)
          return 11;
        if (run.messages != QStringList{TTagUpdater::ErrorMessage(path)})
          return 12;
        // The records show what the file holds: no tag, its name as title.
        if (run.listedTitle != "a.mp3")
          return 13;
        return 0;
      },
      true);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testenv::ReadFile(path), bytes);
  EXPECT_TRUE(TTagUpdater::ErrorMessage(path).startsWith("Error updating Tag on " + path + "\n"));
}

// The wait window as the update drives it, on a clock that moves when the
// window processes its messages.
class TFakeWait : public TTagUpdateWait {
public:
  explicit TFakeWait(TManualTickClock& clock) : FClock(clock) {}
  void Show(const QString& header) override { events.push_back("show " + header.toStdString()); }
  void Progress(int percent, const QString& status, const QString&) override
  {
    // "Processing file '<path>'...": the file's name.
    events.push_back(std::to_string(percent) + " " +
                     QFileInfo(status.section(u'\'', 1, 1)).fileName().toStdString());
  }
  void ProcessMessages() override
  {
    FClock.Advance(300);
    ++processed;
  }
  bool Cancelled() override { return processed > cancelAfter; }
  void Hide() override { events.push_back("hide"); }

  std::vector<std::string> events;
  int processed = 0;
  int cancelAfter = 1000;

private:
  TManualTickClock& FClock;
};

TEST_F(TagUpdateTest, SeveralRecordsShowTheWaitWindowAfterASecondAndCanBeCancelled)
{
  QStringList paths;
  for (int i = 0; i < 6; ++i)
    paths.append(Track(QStringLiteral("t%1.mp3").arg(i), QStringLiteral("T%1").arg(i)));
  Index(paths);
  TManualTickClock clock;
  TFakeWait wait(clock);
  TTagUpdater updater(index, playList, Services());
  QList<TTagEdit> edits;
  for (PMP3Tag tag : index.Items()) {
    edits.append(EditOf(tag));
    edits.last().After.Album = "Together";
  }
  EXPECT_EQ(updater.UpdateTags(edits, &wait, &clock), 6);
  // 300 ms pass per record: shown before the fourth, then refreshed with
  // every record, as each is more than 250 ms after the last.
  const std::string header = slngMp3TagUpdating.toStdString();
  EXPECT_EQ(wait.events, (std::vector<std::string>{"show " + header, "67 t3.mp3", "83 t4.mp3",
                                                   "100 t5.mp3", "hide"}));
  for (const QString& path : paths)
    EXPECT_EQ(ReadBack(path).Album, "Together");

  TFakeWait cancelling(clock);
  cancelling.cancelAfter = 2;
  for (TTagEdit& edit : edits) {
    edit.Before = edit.After;
    edit.After.Album = "Apart";
  }
  EXPECT_EQ(updater.UpdateTags(edits, &cancelling, &clock), 2);
  EXPECT_EQ(ReadBack(paths[1]).Album, "Apart");
  EXPECT_EQ(ReadBack(paths[2]).Album, "Together");
  EXPECT_TRUE(cancelling.events.empty());
  // The lists show what every file holds, the unwritten ones included.
  for (const TMP3TagList* list : {&index, &playList}) {
    for (int i = 0; i < list->Count(); ++i)
      EXPECT_EQ(list->GetEntry(i)->Album, ReadBack(list->GetEntry(i)->FileName).Album) << i;
  }
}

}  // namespace
