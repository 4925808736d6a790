#include "music/mp3_browse_thread.h"

#include "tests/music/mp3_fixtures.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A clock that moves on by a step at every reading, so the thread's pacing
// runs out after a known number of readings without a race on the clock.
class TSteppingClock : public TTickClock {
public:
  std::uint32_t Now() const override { return FNow.fetch_add(Step.load()); }
  std::atomic<std::uint32_t> Step{0};

private:
  mutable std::atomic<std::uint32_t> FNow{0};
};

struct TReport {
  int progress;
  QString fileName;
};

QStringList FileNames(const TMP3TagRefList& list)
{
  QStringList names;
  for (PMP3Tag tag : list.Items())
    names.append(tag->FileName);
  return names;
}

QStringList Titles(const TMP3TagRefList& list)
{
  QStringList titles;
  for (PMP3Tag tag : list.Items())
    titles.append(tag->Title);
  return titles;
}

class BrowseThreadTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + "/";
  }

  void Track(const QString& relative, const QString& title)
  {
    ASSERT_TRUE(mp3fix::WriteTrack(root + relative, {title, "Artist", "Album", "Pop", "", ""}))
        << relative.toStdString();
  }

  // Runs the thread to its end, serving its calls, and then the calls it
  // queued.
  static void Run(TMp3BrowseThread& thread)
  {
    thread.start();
    thread.WaitFor();
    QCoreApplication::processEvents();
  }

  QTemporaryDir dir;
  QString root;
  TSteppingClock clock;
  std::vector<TReport> reports;
};

TEST_F(BrowseThreadTest, FolderModeIndexesEveryMp3BelowTheFolderAndCollectsThePlayLists)
{
  Track("b.mp3", "Bravo");
  Track("B.MP3", "Alpha");  // differs from b.mp3 only in case
  Track("Music/c.mp3", "Delta");
  Track("music/c.mp3", "Charlie");  // a folder that differs only in case
  Track("Music/deep/e.Mp3", "Echo");
  testenv::WriteFile(root + "notes.txt", "not music");
  testenv::WriteFile(root + "noise.mp3", QByteArray(2000, '\x11'));
  testenv::WriteFile(root + "music/Zulu.M3U", "#EXTM3U\r\nc.mp3\r\n");
  testenv::WriteFile(root + "Music/alpha.m3u", "c.mp3\r\n");

  TMP3TagList list;
  list.AddTag(TMP3Tag{"/stale.mp3"});
  TMp3BrowseThread thread(list, root.chopped(1), &clock);
  EXPECT_EQ(thread.Folder(), root);
  Run(thread);

  // Sorted by title (a file without a tag by its name); the stale record
  // went with the clearing.
  EXPECT_EQ(Titles(list), QStringList({"Alpha", "Bravo", "Charlie", "Delta", "Echo", "noise.mp3"}));
  QStringList names = FileNames(list);
  names.sort();
  EXPECT_EQ(names, QStringList({root + "B.MP3", root + "Music/c.mp3", root + "Music/deep/e.Mp3",
                                root + "b.mp3", root + "music/c.mp3", root + "noise.mp3"}));
  EXPECT_EQ(list.PlayLists, QStringList({root + "Music/alpha.m3u", root + "music/Zulu.M3U"}));
  EXPECT_FALSE(thread.Aborted());
}

TEST_F(BrowseThreadTest, ProgressIsPacedByTheTimer)
{
  for (int i = 0; i < 6; ++i)
    Track(QStringLiteral("t%1.mp3").arg(i), QStringLiteral("T%1").arg(i));
  TMP3TagList list;
  TMp3BrowseThread thread(list, root, &clock);
  const QObject* running = &thread;
  const auto report = [&](QObject* sender, int progress, const QString& fileName, bool&) {
    EXPECT_EQ(sender, running);
    reports.push_back({progress, fileName});
  };
  thread.OnProgress = report;
  Run(thread);
  // The first report comes before the listing, the first file's at once,
  // and then none before 250 ms have passed.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].progress, 0);
  EXPECT_EQ(reports[0].fileName, "");
  EXPECT_TRUE(reports[1].fileName.endsWith(".mp3"));
  EXPECT_EQ(list.Count(), 6);

  // Every reading of the clock a pacing interval later: every file reports.
  reports.clear();
  clock.Step = TMp3BrowseThread::kProgressInterval;
  TMp3BrowseThread paced(list, root, &clock);
  running = &paced;
  paced.OnProgress = report;
  Run(paced);
  ASSERT_EQ(reports.size(), 7u);
  for (size_t i = 1; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].progress, static_cast<int>(std::lround((i - 1) * 100.0 / 6)));
    EXPECT_TRUE(QFileInfo(reports[i].fileName).isFile());
  }
}

TEST_F(BrowseThreadTest, AbortKeepsTheRecordsReadSoFarUnsorted)
{
  for (int i = 0; i < 5; ++i)
    Track(QStringLiteral("t%1.mp3").arg(i), "x");
  TMP3TagList list;
  TMp3BrowseThread thread(list, root, &clock);
  QStringList read;
  const QStringList titles{"Zulu", "Yankee", "Xray"};
  clock.Step = TMp3BrowseThread::kProgressInterval;
  thread.OnProgress = [&](QObject*, int, const QString& fileName, bool& abort) {
    if (fileName.isEmpty())
      return;
    if (read.size() == 2) {
      abort = true;
      return;
    }
    // Each file about to be read gets a title that sorts before the ones
    // read already, so a sort by title would turn their order round.
    mp3fix::WriteTrack(fileName, {titles[read.size()], "", "", "", "", ""});
    read.append(fileName);
  };
  Run(thread);
  EXPECT_TRUE(thread.Aborted());
  EXPECT_EQ(FileNames(list), read);
  EXPECT_EQ(Titles(list), QStringList({"Zulu", "Yankee"}));
}

TEST_F(BrowseThreadTest, AbortBeforeTheListingLeavesTheListAsItWas)
{
  Track("a.mp3", "A");
  TMP3TagList list;
  list.AddTag(TMP3Tag{"/kept.mp3"});
  TMp3BrowseThread thread(list, root, &clock);
  thread.OnProgress = [](QObject*, int, const QString&, bool& abort) { abort = true; };
  Run(thread);
  EXPECT_EQ(FileNames(list), QStringList({"/kept.mp3"}));
}

TEST_F(BrowseThreadTest, RefreshModeHandsEachRecordToTheMainThread)
{
  Track("one.mp3", "One");
  Track("two.mp3", "Two");
  TMP3TagList list;
  QList<TMp3BrowseThread::TRefreshJob> jobs;
  for (const char* name : {"one.mp3", "gone.mp3", "two.mp3"}) {
    TMP3Tag tag;
    tag.FileName = root + QLatin1String(name);
    jobs.append({list.AddTag(tag), tag.FileName});
  }
  QObject receiver;
  std::vector<std::pair<PMP3Tag, TMP3Tag>> results;
  const Qt::HANDLE mainThread = QThread::currentThreadId();
  TMp3BrowseThread thread(
      jobs, &receiver,
      [&](PMP3Tag target, const TMP3Tag& tag) {
        EXPECT_EQ(QThread::currentThreadId(), mainThread);
        results.emplace_back(target, tag);
      },
      &clock);
  EXPECT_FALSE(thread.FolderMode());
  clock.Step = TMp3BrowseThread::kProgressInterval;
  thread.OnProgress = [&](QObject*, int progress, const QString& fileName, bool&) {
    reports.push_back({progress, fileName});
  };
  Run(thread);
  // The records were not touched by the thread; the missing file gives none.
  for (PMP3Tag tag : list.Items())
    EXPECT_FALSE(tag->Filled);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].first, list.GetEntry(0));
  EXPECT_EQ(results[0].second.Title, "One");
  EXPECT_TRUE(results[0].second.Filled);
  EXPECT_EQ(results[1].first, list.GetEntry(2));
  EXPECT_EQ(results[1].second.Title, "Two");
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[1].progress, 33);
  EXPECT_EQ(reports[1].fileName, root + "gone.mp3");
}

TEST_F(BrowseThreadTest, ARunningThreadIsStoppedAndAwaitedWhenItGoes)
{
  for (int i = 0; i < 30; ++i)
    Track(QStringLiteral("t%1.mp3").arg(i), "x");
  TMP3TagList list;
  int calls = 0;
  {
    clock.Step = TMp3BrowseThread::kProgressInterval;
    auto thread = std::make_unique<TMp3BrowseThread>(list, root, &clock);
    thread->OnProgress = [&](QObject*, int, const QString&, bool&) { ++calls; };
    thread->start();
    while (calls < 3) {
      QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
      QThread::msleep(1);
    }
    thread.reset();
  }
  EXPECT_GE(calls, 3);
  EXPECT_LT(list.Count(), 30);
}

// ---- entries that are no regular files ----

// Beside a tagged MP3, an MP3 and a play list of the row's kind, the way a
// user may keep a named pipe among the music.
class BrowseSpecialEntryTest : public ::testing::TestWithParam<testenv::TSpecialEntry> {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + "/";
    ASSERT_TRUE(mp3fix::WriteTrack(root + "one.mp3", {"One", "Artist", "Album", "Pop", "", ""}));
    QString reason;
    for (const char* name : {"named pipe.mp3", "lists.m3u"})
      if (!entries.Make(GetParam(), root + QLatin1String(name), root + "one.mp3", &reason))
        GTEST_SKIP() << reason.toStdString();
    // Every file reports, so the thread waits on the main thread often.
    clock.Step = TMp3BrowseThread::kProgressInterval;
  }

  // The thread from its start to its end, with a guard against a hang.
  bool Run(TMp3BrowseThread& thread)
  {
    thread.OnProgress = [this](QObject*, int, const QString& fileName, bool&) {
      reported.append(fileName);
    };
    const bool ended = testenv::RunGuarded(
        [&] {
          thread.start();
          thread.wait();
        },
        entries.Pipes());
    QCoreApplication::processEvents();
    return ended;
  }

  QTemporaryDir dir;
  QString root;
  testenv::TSpecialEntries entries;
  TSteppingClock clock;
  QStringList reported;
};

TEST_P(BrowseSpecialEntryTest, AFolderBrowseEndsWithTheMp3sListed)
{
  TMP3TagList list;
  TMp3BrowseThread thread(list, root, &clock);
  ASSERT_TRUE(Run(thread)) << "the browse waited on the entry";
  QStringList names = FileNames(list);
  names.sort();
  if (testenv::LeadsToARegularFile(GetParam())) {
    EXPECT_EQ(names, QStringList({root + "named pipe.mp3", root + "one.mp3"}));
    EXPECT_EQ(Titles(list), QStringList({"One", "One"}));
    EXPECT_EQ(list.PlayLists, QStringList{root + "lists.m3u"});
  } else {
    EXPECT_EQ(names, QStringList{root + "one.mp3"});
    EXPECT_TRUE(list.PlayLists.isEmpty());
    EXPECT_FALSE(reported.contains(root + "named pipe.mp3"));
  }
  EXPECT_FALSE(thread.Aborted());
}

TEST_P(BrowseSpecialEntryTest, APlayListRefreshReadsNothingButRegularFiles)
{
  TMP3TagList list;
  QList<TMp3BrowseThread::TRefreshJob> jobs;
  for (const char* name : {"named pipe.mp3", "one.mp3"}) {
    TMP3Tag tag;
    tag.FileName = root + QLatin1String(name);
    jobs.append({list.AddTag(tag), tag.FileName});
  }
  QObject receiver;
  QStringList results;
  TMp3BrowseThread thread(
      jobs, &receiver, [&](PMP3Tag, const TMP3Tag& tag) { results.append(tag.Title); }, &clock);
  ASSERT_TRUE(Run(thread)) << "the refresh waited on the entry";
  // A regular file without MPEG data still gives its record, by its name.
  EXPECT_EQ(results, testenv::LeadsToARegularFile(GetParam()) ? QStringList({"One", "One"}) : QStringList{"One"});
  EXPECT_EQ(reported.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrowseSpecialEntryTest,
                         ::testing::ValuesIn(testenv::AllSpecialEntries()),
                         testenv::SpecialEntryTestName);

}  // namespace
