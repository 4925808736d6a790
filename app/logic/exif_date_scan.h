#pragma once
// The EXIF recording time of a file, shared by the time stamp wizard and the
// batch rename, and the wizard's scan for files whose modification time
// differs from it.
#include "app/logic/wizard_scan_walk.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The texts of the unit "fmExifDateWiz".
namespace fmExifDateWiz {
extern QString slngFileDate;
extern QString slngExifDate;
extern QString slngInfo;
extern QString slngCaption;
extern QString slngSearching;
extern QString slngNoFiles;
}  // namespace fmExifDateWiz

// Registers the unit's texts (once) and sets them from the active language.
void RegisterExifDateWizStrings();

// The recording time from the file's EXIF lines; 0 when it has none or no
// usable date.
[[nodiscard]] TDateTime GetExifDateTime(const QString& FileName);

// One file of the scan: after it, both times (local wall-clock time).
struct TExifDateFile {
  QString FileName;
  TDateTime ExifDate = 0;
  TDateTime FileDate = 0;
};
using TExifDateList = std::vector<TExifDateFile>;

[[nodiscard]] TExifDateList ExifDateListOf(const QStringList& FileNames);

// Whether a file with this EXIF time (local) and modification time (epoch
// milliseconds) is to be listed: an EXIF time is there and the two lie two
// whole seconds or more apart.
[[nodiscard]] bool ExifDateDiffers(TDateTime ExifDate, std::int64_t FileEpochMs);

// Keeps the files whose EXIF time and modification time differ (the keep
// rule above), each with both times, and each file once however many names
// of the list reach it (one that is no symbolic link kept where there is
// one); a file without EXIF time or whose time cannot be read goes. False
// when the user cancelled (the list is then only partly sifted).
bool CollectExifDateFiles(TExifDateList& List, TWizardProgress& Progress,
                          const TTickClock* Clock = nullptr);
// Empties the list.
void FreeDateRecords(TExifDateList& List);

[[nodiscard]] QString GetExifDateWizNoFilesText();
