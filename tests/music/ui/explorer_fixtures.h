#pragma once
// The music explorer on fake players, over a folder of short MP3 files with
// tags written by the program's own writer, and the helpers its suites
// share: browsing to the end, waiting for a play list refresh, drops.
#include "core/text/bd_timer.h"
#include "core/message_sink.h"
#include "music/ui/music_explorer.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/music/ui/player_fixtures.h"

#include <QMimeData>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class QAbstractItemView;

namespace explorerfix {

// A clock that a worker thread moves on by 250 ms with every reading, so
// that its pacing runs out at each file; the main thread's readings leave
// it alone.
class TWorkerStepClock : public TTickClock {
public:
  std::uint32_t Now() const override;
  void Advance(std::uint32_t ms) { FNow += ms; }

private:
  mutable std::atomic<std::uint32_t> FNow{0};
};

// One track of a generated library: its place below the folder and tags.
struct TTrack {
  QString path;
  mp3fix::TTrackFields fields;
};

// Ten tracks by four artists on five albums in four genres, in sub-folders,
// and the play list "Favourites.m3u" of three of them.
const std::vector<TTrack>& Library();

class TExplorerFixture {
public:
  TExplorerFixture();
  ~TExplorerFixture();

  // Writes the tracks below the folder (the library when none are given).
  void WriteLibrary(const std::vector<TTrack>& tracks = Library());
  // Browses the folder and waits for the end.
  void Browse(const QString& folder = QString());
  // Waits until the explorer is no longer busy.
  void WaitIdle();
  // The track list's or play list's titles top to bottom.
  static QStringList Titles(const TLvMP3* list);
  static QStringList Titles(const TMP3TagRefList& list);
  // Selects the rows of the titles in the list.
  static void SelectTitles(TLvMP3* list, const QStringList& titles);
  // Shows the explorer in a window and gives the view the focus.
  void ShowAndFocus(QWidget* view);
  // The fake player of the explorer's panel.
  playerfix::TFakePlayer* Player() const;

  QTemporaryDir dir;
  QString folder;
  TRecordingMessageSink sink;
  TScopedMessageSink sinkGuard{&sink};
  TManualTickClock playerClock;
  playerfix::TFakePlayer::TLog log;
  TWorkerStepClock clock;
  std::unique_ptr<TPnMP3Explorer> explorer;
  int completed = 0;
};

// The centre of a row in the view's viewport, and a point below the rows.
QPoint RowPoint(const QAbstractItemView* view, int row);
QPoint BelowRows(const QAbstractItemView* view);

}  // namespace explorerfix
