/*
 * Computes what the player panel shows with functions that keep no state between calls. The ticker
 * functions build a line and rotate it, so the caller has to pass each scrolled result back in for
 * the next step. The tracker functions convert between positions and pixels through one shared
 * clamp. DecidePlayerTick turns a snapshot of the player into the work for a single timer tick.
 */
#include "music/player_panel_rules.h"

#include "core/controls/draw_helpers.h"
#include "music/mp3_texts.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

QString NameWithoutFolder(const QString& fileName)
{
  return QFileInfo(fileName).fileName();
}

// Nearest, halves to the even neighbour (the default rounding mode).
std::int64_t Round(double value)
{
  // 2.5 gives 2 and 3.5 gives 4.
  return std::llrint(value);
}

}  // namespace

QString StartingTickerText(const QString& fileName)
{
  return QStringLiteral("Starting %1...").arg(NameWithoutFolder(fileName));
}

QString BuildTickerText(const TMP3Tag& tag, const QString& fileName, std::int64_t lengthMs)
{
  QString text = tag.Title.isEmpty() ? NameWithoutFolder(fileName) : tag.Title;
  if (!tag.Artist.isEmpty())
    text = tag.Artist + QStringLiteral("   -   ") + text;
  // The two-argument arg() fills both places in one pass, so a percent sign in the caption or
  // album is not taken for a placeholder.
  if (!tag.Album.isEmpty())
    text += QStringLiteral(" (%1: %2)").arg(GetMP3AlbumCaption(), tag.Album);
  text += QStringLiteral("   <%1>   * * *").arg(FormatDurationMs(lengthMs));
  text = QStringLiteral("   ") + text;
  // With three equal copies, the line reads the same again after a third of its characters have
  // scrolled.
  return text + text + text;
}

QString ScrollTickerText(const QString& text)
{
  // Also keeps front() from being called on an empty string.
  if (text.size() < 2)
    return text;
  return text.mid(1) + text.front();
}

std::int64_t TrackerClampPosition(std::int64_t position, std::int64_t min, std::int64_t max)
{
  // Not std::clamp: a range without room (min > max) must not be undefined.
  return std::max(min, std::min(position, max));
}

int TrackerSlideLeft(std::int64_t position, std::int64_t min, std::int64_t max, int width)
{
  if (min >= max)
    return 2;
  const std::int64_t p = TrackerClampPosition(position, min, max);
  // Leaves two pixels free at either end: for width 120 and range 0 to 1000, travel is 96, so
  // position 500 gives 2 + 48 = 50.
  const double travel = width - kTrackerSlideWidth - 4;
  return 2 + static_cast<int>(Round(static_cast<double>(p - min) * travel /
                                    static_cast<double>(max - min)));
}

std::int64_t TrackerPositionAt(int x, std::int64_t min, std::int64_t max, int width)
{
  const int travel = width - kTrackerSlideWidth;
  if (travel <= 0)
    return min;
  // Half the slide is subtracted so that its middle lands under the mouse: with width 120 and
  // range 0 to 1000, x = 60 gives 50 * 1000 / 100 = 500.
  const double offset = static_cast<double>(x - kTrackerSlideWidth / 2) *
                        static_cast<double>(max - min) / travel;
  return TrackerClampPosition(Round(offset) + min, min, max);
}

std::int64_t TrackerStepPosition(std::int64_t position, std::int64_t step, std::int64_t min,
                                 std::int64_t max)
{
  return TrackerClampPosition(position + step, min, max);
}

bool TrackerDragStarted(int downX, int x)
{
  return std::abs(x - downX) >= kTrackerDragThreshold;
}

// With a length of 200000 and a fade of 5000, the next title is asked for from position 195000 on,
// and again on each tick until FadeOutExists is set or another condition fails.
TPlayerTick DecidePlayerTick(const TPlayerTickState& state)
{
  TPlayerTick tick;
  if (state.TagEdit)
    return tick;
  tick.Work = true;
  if (state.FileOpen) {
    tick.ShowPosition = true;
    tick.TimeText = FormatDurationMs(state.Position);
  }
  // A title that is not playing does not end, and one without a known
  // length would fade into the next one at once.
  tick.AskNextTitle = state.UseCrossFade && !state.FadeOutExists && state.FileOpen &&
                      state.Playing && state.Length > 0 &&
                      state.Length - state.Position <= state.CrossFadeMS;
  return tick;
}
