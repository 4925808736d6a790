#include "app/logic/exif_date_scan.h"

#include "core/files/file_helpers.h"
#include "core/files/same_file.h"
#include "core/language/language_manager.h"
#include "imaging/exif_info.h"
#include "imaging/jpeg/exif_reader.h"

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

namespace fmExifDateWiz {
QString slngFileDate = QStringLiteral("File DateTime");
QString slngExifDate = QStringLiteral("Exif DateTime");
QString slngInfo = QStringLiteral(
    "Below is the list of images where the date/time stamp of the file system doesn't match the "
    "EXIF date/time stamp (time when picture was shot). Click on 'Time Stamp Now!' to reset the "
    "file time to the EXIF time.");
QString slngCaption = QStringLiteral("Exif Time Stamp Wizard");
QString slngSearching = QStringLiteral("Please wait while checking EXIF Date/Time...");
QString slngNoFiles = QStringLiteral("There is no JPG file with restorable time among images.");
}  // namespace fmExifDateWiz

namespace {

const QString kUnitId = QStringLiteral("fmExifDateWiz");

const TTextVariable kTexts[] = {
    {u"*slngFileDate", &fmExifDateWiz::slngFileDate, u"File DateTime"},
    {u"*slngExifDate", &fmExifDateWiz::slngExifDate, u"Exif DateTime"},
    {u"*slngInfo", &fmExifDateWiz::slngInfo,
     u"Below is the list of images where the date/time stamp of the file system doesn't match "
     u"the EXIF date/time stamp (time when picture was shot). Click on 'Time Stamp Now!' to reset "
     u"the file time to the EXIF time."},
    {u"*slngCaption", &fmExifDateWiz::slngCaption, u"Exif Time Stamp Wizard"},
    {u"*slngSearching", &fmExifDateWiz::slngSearching,
     u"Please wait while checking EXIF Date/Time..."},
    {u"*slngNoFiles", &fmExifDateWiz::slngNoFiles,
     u"There is no JPG file with restorable time among images."},
};

// The modification time as epoch milliseconds; false when it cannot be read.
bool FileEpochMs(const QString& fileName, std::int64_t& ms)
{
  struct stat st {};
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  ms = std::int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return true;
}

}  // namespace

void RegisterExifDateWizStrings()
{
  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(kUnitId);
  unit.RegVars(kTexts);
  try {
    unit.TranslateVars();
  } catch (const ELanguageError&) {
    // A language without this unit leaves its texts in English.
  }
}

TDateTime GetExifDateTime(const QString& FileName)
{
  QStringList lines;
  try {
    // A chain that ends in a fault still leaves the lines read before it.
    (void)ReadExifTags(FileName, lines);
  } catch (const EExifError&) {
    return 0;
  }
  if (lines.isEmpty())
    return 0;
  TDateTime value = 0;
  if (!TExifInfo(lines).GetTDateTime(value))
    return 0;
  return value;
}

TExifDateList ExifDateListOf(const QStringList& FileNames)
{
  TExifDateList list;
  list.reserve(std::size_t(FileNames.size()));
  for (const QString& name : FileNames)
    list.push_back({name, 0, 0});
  return list;
}

bool ExifDateDiffers(TDateTime ExifDate, std::int64_t FileEpochMs)
{
  if (std::fabs(ExifDate) <= 1e-12)
    return false;
  // Whole milliseconds, so an exact two seconds counts two.
  const std::int64_t seconds = std::llabs(datetime::EpochMsFromLocal(ExifDate) - FileEpochMs) / 1000;
  return seconds >= 2;
}

bool CollectExifDateFiles(TExifDateList& List, TWizardProgress& Progress, const TTickClock* Clock)
{
  RegisterExifDateWizStrings();
  // Each file once, however many names of the list reach it.
  QStringList names;
  for (const TExifDateFile& file : List)
    names << file.FileName;
  DropMarkedEntries(List, RepeatedFileNames(names));
  std::vector<bool> drop(List.size(), false);
  const auto step = [&List, &drop](qsizetype index) {
    TExifDateFile& file = List[std::size_t(index)];
    file.ExifDate = GetExifDateTime(file.FileName);
    std::int64_t fileMs = 0;
    // A file whose time cannot be read counts as one without EXIF time.
    const bool keep = std::fabs(file.ExifDate) > 1e-12 && FileEpochMs(file.FileName, fileMs) &&
                      GetFileDateTimeEx(file.FileName, file.FileDate, true) &&
                      ExifDateDiffers(file.ExifDate, fileMs);
    drop[std::size_t(index)] = !keep;
  };
  const auto nameOf = [&List](qsizetype index) { return List[std::size_t(index)].FileName; };
  const bool done = WalkWizardScan(qsizetype(List.size()), nameOf, step, Progress,
                                   {fmExifDateWiz::slngCaption, fmExifDateWiz::slngSearching}, Clock);
  DropMarkedEntries(List, drop);
  return done;
}

void FreeDateRecords(TExifDateList& List)
{
  List.clear();
}

QString GetExifDateWizNoFilesText()
{
  RegisterExifDateWizStrings();
  return fmExifDateWiz::slngNoFiles;
}
