/*
 * Sets up a music explorer over a temporary folder of tagged MP3 files, with fake players and
 * clocks that move without real time. A suite writes the library first, then browses it, which
 * returns once the explorer is idle, and then reads or selects rows by title. Failed waits and
 * track writes are non-fatal expectations, so the test runs on after them.
 */
#include "tests/music/ui/explorer_fixtures.h"

#include "music/ui/track_list.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QThread>

namespace explorerfix {

// fetch_add returns the value before the step: from zero a worker reads 0, 250, 500, while the
// main thread reads the current sum. Without an application object the caller counts as the main
// thread.
std::uint32_t TWorkerStepClock::Now() const
{
  const bool worker = QCoreApplication::instance() &&
                      QThread::currentThread() != QCoreApplication::instance()->thread();
  return worker ? FNow.fetch_add(250) : FNow.load();
}

const std::vector<TTrack>& Library()
{
  static const std::vector<TTrack> tracks = {
      {"Abba/Arrival/dancing.mp3", {"Dancing Queen", "Abba", "Arrival", "Pop", "1976", "2/10"}},
      {"Abba/Arrival/money.mp3", {"Money, Money, Money", "Abba", "Arrival", "Pop", "1976", "3/10"}},
      {"Abba/Waterloo/waterloo.mp3", {"Waterloo", "Abba", "Waterloo", "Pop", "1974", "1/12"}},
      {"Queen/Opera/bohemian.mp3", {"Bohemian Rhapsody", "Queen", "A Night at the Opera", "Rock",
                                    "1975", "11/12"}},
      {"Queen/Opera/love.mp3", {"Love of My Life", "Queen", "A Night at the Opera", "Rock", "1975",
                                "9/12"}},
      {"Queen/News/champions.mp3", {"We Are the Champions", "Queen", "News of the World", "Rock",
                                    "1977", "2/11"}},
      {"Miles/kind/so what.mp3", {"So What", "Miles Davis", "Kind of Blue", "Jazz", "1959", "1/5"}},
      {"Miles/kind/blue.mp3", {"Blue in Green", "Miles Davis", "Kind of Blue", "Jazz", "1959", "3/5"}},
      {"misc/untitled.mp3", {"", "", "", "", "", ""}},
      {"misc/Hymn.mp3", {"Hymn", "Choir", "", "Gospel", "2001", ""}},
  };
  return tracks;
}

TExplorerFixture::TExplorerFixture()
{
  EXPECT_TRUE(dir.isValid());
  folder = dir.path() + "/library";
  // The factory and the handler below capture this, so the fixture must outlive the explorer.
  explorer = std::make_unique<TPnMP3Explorer>(
      nullptr, [this] { return std::make_unique<playerfix::TFakePlayer>(playerClock, log); },
      &clock);
  explorer->OnBrowseCompleted = [this](QObject*) { ++completed; };
}

TExplorerFixture::~TExplorerFixture()
{
  // Ends the explorer while the members it uses, such as the clocks, the log and the counter, are
  // all still alive.
  explorer.reset();
}

void TExplorerFixture::WriteLibrary(const std::vector<TTrack>& tracks)
{
  for (const TTrack& track : tracks)
    EXPECT_TRUE(mp3fix::WriteTrack(folder + "/" + track.path, track.fields)) << track.path.toStdString();
  // The entries are relative to the folder and are written whichever tracks were passed, so with
  // another set they may name files that do not exist.
  testenv::WriteFile(folder + "/Favourites.m3u",
                     "#EXTM3U\r\nQueen/Opera/love.mp3\r\nAbba/Waterloo/waterloo.mp3\r\n"
                     "Miles/kind/so what.mp3\r\n");
}

void TExplorerFixture::Browse(const QString& browsed)
{
  explorer->BrowseFolder(browsed.isEmpty() ? folder : browsed);
  WaitIdle();
}

void TExplorerFixture::WaitIdle()
{
  EXPECT_TRUE(QTest::qWaitFor([this] { return !explorer->Busy(); }, 30000));
  // Handles events still queued at the moment Busy() turned false.
  QCoreApplication::processEvents();
}

QStringList TExplorerFixture::Titles(const TLvMP3* list)
{
  QStringList titles;
  for (int row = 0; row < list->Count(); ++row)
    titles.append(TMP3ListModel::CellText(0, *list->Model().Tag(row)));
  return titles;
}

QStringList TExplorerFixture::Titles(const TMP3TagRefList& list)
{
  QStringList titles;
  for (PMP3Tag tag : list.Items())
    titles.append(TMP3ListModel::CellText(0, *tag));
  return titles;
}

void TExplorerFixture::SelectTitles(TLvMP3* list, const QStringList& titles)
{
  QList<int> rows;
  const QStringList shown = Titles(list);
  for (const QString& title : titles) {
    // The first row with the title is taken, so titles should be unique in the list.
    const qsizetype row = shown.indexOf(title);
    EXPECT_GE(row, 0) << title.toStdString();
    rows.append(static_cast<int>(row));
  }
  list->SelectRows(rows);
  // The first title given becomes the current row, even if it is not the topmost; NoUpdate keeps
  // the selection just made.
  if (!rows.isEmpty())
    list->selectionModel()->setCurrentIndex(list->Model().index(rows.first(), 0),
                                            QItemSelectionModel::NoUpdate);
}

void TExplorerFixture::ShowAndFocus(QWidget* view)
{
  explorer->resize(900, 600);
  explorer->show();
  QApplication::setActiveWindow(explorer.get());
  // A widget has the focus only in the active window, so activation has to come before setFocus.
  EXPECT_TRUE(QTest::qWaitForWindowActive(explorer.get()));
  view->setFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(view->hasFocus());
}

playerfix::TFakePlayer* TExplorerFixture::Player() const
{
  // The unchecked cast relies on the constructor's factory, which makes nothing but TFakePlayer.
  return static_cast<playerfix::TFakePlayer*>(explorer->Player()->Player());
}

QPoint RowPoint(const QAbstractItemView* view, int row)
{
  return view->visualRect(view->model()->index(row, 0)).center();
}

QPoint BelowRows(const QAbstractItemView* view)
{
  // Three pixels above the viewport's bottom edge, which is below the rows only while they do not
  // fill the view.
  return QPoint(10, view->viewport()->height() - 3);
}

}  // namespace explorerfix
