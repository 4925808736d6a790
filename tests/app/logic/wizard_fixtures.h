#pragma once
// Fixtures of the wizards' suites, built in code: JPEGs with an EXIF block
// (orientation and times) placed first or behind a JFIF or XMP block, the
// eight orientations made from one upright picture by the inverse lossless
// turn, and a wait window that plays a script.
#include "app/logic/wizard_scan_walk.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace wizfix {

enum class TExifPlace { First, AfterJfif, AfterXmp };

struct TExifFields {
  int Orientation = 0;        // 0: no Orientation tag
  QByteArray DateTime;        // IFD0 DateTime, empty for none
  QByteArray DateTimeOriginal;  // in the EXIF directory, empty for none
};

// The upright picture, 4:4:4 with sides a multiple of the block, so every
// lossless turn of it is exact.
QByteArray UprightJpeg();
QImage Decoded(const QByteArray& jpeg);
// The upright picture stored as a camera with this orientation would store
// it (the inverse turn of what the orientation asks), with the EXIF block.
QByteArray OrientedJpeg(int orientation, TExifPlace place = TExifPlace::First,
                        const TExifFields& more = {});
// A JPEG with just the EXIF block of these fields.
QByteArray ExifJpeg(const TExifFields& fields, TExifPlace place = TExifPlace::First);

// Sets a file's modification time to the epoch milliseconds.
void SetMTimeMs(const QString& fileName, std::int64_t ms);
std::int64_t MTimeMs(const QString& fileName);

// A clock that moves on by `step` ms each time it is read.
class TSteppingClock : public TTickClock {
 public:
  explicit TSteppingClock(std::uint32_t step) : FStep(step) {}
  [[nodiscard]] std::uint32_t Now() const override { return FNow += FStep; }

 private:
  std::uint32_t FStep;
  mutable std::uint32_t FNow = 0;
};

// Records what the walk shows; cancels once `CancelAtUpdate` updates were
// shown (-1: never).
class TScriptedProgress : public TWizardProgress {
 public:
  void Show(const QString& caption, const QString& header) override
  {
    ++Shows;
    Caption = caption;
    Header = header;
  }
  void ProgressStatus(int progress, const QString& status, const QString&) override
  {
    Percents.push_back(progress);
    Statuses.append(status);
  }
  [[nodiscard]] bool Cancelled() const override
  {
    return CancelAtUpdate >= 0 && int(Percents.size()) >= CancelAtUpdate;
  }
  void ProcessMessages() override { ++Messages; }

  int Shows = 0;
  int Messages = 0;
  int CancelAtUpdate = -1;
  QString Caption;
  QString Header;
  std::vector<int> Percents;
  QStringList Statuses;
};

}  // namespace wizfix
