#pragma once
// The player panel's rules without widgets: its scrolling title line, the
// position and pixel maths of its bars, and what each tick of its timer
// shows and starts.
#include "music/mp3_tag.h"

#include <QString>

#include <cstdint>

// The file name the panel shows when no file is open.
inline const QString kPlayerNoFile = QStringLiteral("<none>");

// ---- the ticker

// The line shown while a file opens: its name without folder.
QString StartingTickerText(const QString& fileName);

// The title (the file name without folder when the tag has none), after the
// artist when there is one, with the album when there is one, and the
// length; three blanks in front, and the whole text three times in a row, so
// the line stays full while it scrolls.
QString BuildTickerText(const TMP3Tag& tag, const QString& fileName, std::int64_t lengthMs);

// One step of scrolling: the first character moves to the end.
QString ScrollTickerText(const QString& text);

// ---- the sound tracker

constexpr int kTrackerSlideWidth = 20;
// Sideways mouse travel, in pixels, after which a press becomes a drag.
constexpr int kTrackerDragThreshold = 2;

std::int64_t TrackerClampPosition(std::int64_t position, std::int64_t min, std::int64_t max);

// Left edge of the slide in a control `width` pixels wide, the position
// limited to min..max; meaningless without a range (min >= max), which
// paints no slide.
int TrackerSlideLeft(std::int64_t position, std::int64_t min, std::int64_t max, int width);

// The position under the mouse at x, limited to min..max; min when the
// control is too narrow to hold the slide.
std::int64_t TrackerPositionAt(int x, std::int64_t min, std::int64_t max, int width);

// The position after an arrow key: `step` added (negative for Left), limited
// to min..max.
std::int64_t TrackerStepPosition(std::int64_t position, std::int64_t step, std::int64_t min,
                                 std::int64_t max);

// True once the mouse, pressed at downX, has moved far enough to drag.
bool TrackerDragStarted(int downX, int x);

// ---- the timer's tick

struct TPlayerTickState {
  bool TagEdit = false;
  bool FileOpen = false;
  bool Playing = false;
  std::int64_t Position = 0;  // ms
  std::int64_t Length = 0;    // ms
  bool UseCrossFade = false;
  bool FadeOutExists = false;
  std::int64_t CrossFadeMS = 5000;
};

struct TPlayerTick {
  bool Work = false;          // false during a tag edit: nothing changes
  bool ShowPosition = false;  // the time label, the position bar and one step of the ticker
  QString TimeText;
  bool AskNextTitle = false;  // a cross-fade starts when the owner names a next title
};

TPlayerTick DecidePlayerTick(const TPlayerTickState& state);
