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
#include <ostream>
#include <vector>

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

// A photo of this orientation whose sides are no multiple of its 16-pixel
// blocks: every lossless quarter turn trims its edges, so that a second
// turn shows in its size.
QByteArray OddSizedPhoto(int orientation);
// The pixels of the photo after one lossless turn by the library itself.
QImage OneTurnByLibrary(const QByteArray& jpeg, int turboOperation);

// How a name of a folder reaches its photo.
enum class TNameKind { Photo, SymLink, HardLink };
struct TPhotoName {
  const char* name;
  TNameKind kind;
};
// The names of one photo in `folder`, in the order given: the photo itself
// (written with `bytes`), symbolic links to it and hard links of it. With
// no Photo among them the photo is written outside the folder, beside it.
// Returns the full names, in that order, and the photo's in `photo`.
QStringList MakePhotoNames(const QString& folder, const std::vector<TPhotoName>& names,
                           const QByteArray& bytes, QString* photo);
// A row of the tables of one photo under several names: the names as they
// stand in the folder, and the one a tool keeps for the photo.
struct TLinkedPhotoRow {
  const char* name;
  std::vector<TPhotoName> names;
  const char* kept;
};
std::vector<TLinkedPhotoRow> LinkedPhotoRows();
void PrintTo(const TLinkedPhotoRow& row, std::ostream* out);

// The inode of a name (links followed), 0 when it cannot be looked at.
std::uint64_t InodeOf(const QString& fileName);
bool IsSymLink(const QString& fileName);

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
