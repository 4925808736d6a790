/*
 * An in-memory TAudioPlayer and its factory: Open turns a file name into the open state, Play
 * needs that state, and the mode, position and length are computed from the two flags.
 */
#pragma once
// A player that plays nothing, for the music page's suites: every open
// succeeds and a started title plays until it is stopped.
#include "music/ui/media_player.h"
#include "music/ui/player_panel.h"

#include <memory>

namespace musicpage {

class TSilentPlayer final : public TAudioPlayer {
public:
  QString FileName() const override { return FFileName; }
  void SetFileName(const QString& fileName) override { FFileName = fileName; }
  // The disk is not looked at, so a test's file may hold anything; an empty name leaves the player
  // closed.
  bool Open() override { return FOpen = !FFileName.isEmpty(); }
  void Close() override { FOpen = FPlaying = false; }
  bool IsOpen() const override { return FOpen; }
  void Play() override { FPlaying = FOpen; }
  void Stop() override { FPlaying = false; }
  // Pausing equals stopping here: the position drops from 61000 to 0 and the mode reads
  // State_Stopped.
  void Pause() override { FPlaying = false; }
  bool Playing() const override { return FPlaying; }
  TFilterState Mode() const override { return FPlaying ? State_Running : State_Stopped; }
  std::int64_t Position() const override { return FPlaying ? 61000 : 0; }
  void SetPosition(std::int64_t) override {}
  std::int64_t Length() const override { return FOpen ? 184000 : 0; }
  int Volume() const override { return FVolume; }
  void SetVolume(int volume) override { FVolume = volume; }

private:
  QString FFileName;
  bool FOpen = false;
  bool FPlaying = false;
  int FVolume = 100;
};

inline TAudioPlayerFactory SilentPlayers()
{
  return [] { return std::make_unique<TSilentPlayer>(); };
}

}  // namespace musicpage
