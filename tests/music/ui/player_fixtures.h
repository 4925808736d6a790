#pragma once
// Files and players for the player suites: short MP3 files encoded by
// GStreamer's command-line tool, small ones built byte by byte, tags written
// by the program's own writer, and a fake player on a settable clock.
#include "core/text/bd_timer.h"
#include "music/ui/media_player.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace playerfix {

// The three kinds the back end tells apart when it learns a length.
enum class TMp3Kind {
  Cbr,       // constant bit rate, no Xing header
  VbrXing,   // variable bit rate with a Xing header
  Vbr,       // variable bit rate without one
};

// Encodes a sine tone of about `seconds` into the file; an empty text on
// success, else what went wrong.
QString EncodeMp3(const QString& path, TMp3Kind kind, double seconds);

// A file of `frames` silent MPEG 1 Layer III frames (128 kbit/s, 44.1 kHz:
// 26 ms each).
void WriteFramesMp3(const QString& path, int frames);

// What the player learns of the sound outputs while it lives: the suites
// that play say an output exists, as the machine they run on may have none
// and the back end then plays into a sink of its own.
class TAudioOutputs {
public:
  explicit TAudioOutputs(bool exist);
  ~TAudioOutputs();
  TAudioOutputs(const TAudioOutputs&) = delete;
  TAudioOutputs& operator=(const TAudioOutputs&) = delete;
};

// Writes both tags with the program's writer; fails the test on error.
void WriteTag(const QString& path, const QString& title, const QString& artist = {},
              const QString& album = {});

// A player that plays nothing: Open succeeds for existing files (with the
// length set for the name, else DefaultLength), positions run on the clock
// while it plays, and Finish() ends the title as the back end would.
class TFakePlayer : public TAudioPlayer {
public:
  struct TLog {
    std::vector<TFakePlayer*> alive;
    int created = 0;
    std::map<QString, std::int64_t> lengths;
    QStringList failing;  // names whose open fails with a message
    std::int64_t DefaultLength = 60000;
  };

  TFakePlayer(const TTickClock& clock, TLog& log);
  ~TFakePlayer() override;

  QString FileName() const override { return FFileName; }
  void SetFileName(const QString& fileName) override { FFileName = fileName; }
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return FOpen; }
  void Play() override;
  void Stop() override;
  void Pause() override;
  bool Playing() const override { return FOpen && FMode == State_Running; }
  TFilterState Mode() const override { return FOpen ? FMode : State_Stopped; }
  std::int64_t Position() const override;
  void SetPosition(std::int64_t ms) override;
  std::int64_t Length() const override { return FOpen ? FLength : 0; }
  int Volume() const override { return FVolume; }
  void SetVolume(int volume) override { FVolume = volume; }

  // The end of the title: stopped at its end, then the completion event.
  void Finish();

  int Opens = 0;
  int Completions = 0;

private:
  void Error(const QString& message);

  const TTickClock& FClock;
  TLog& FLog;
  QString FFileName;
  bool FOpen = false;
  TFilterState FMode = State_Stopped;
  std::int64_t FLength = 0;
  std::int64_t FBase = 0;        // position when it last started or stopped running
  std::uint32_t FStartTick = 0;  // clock when it last started running
  int FVolume = 99;
};

}  // namespace playerfix
