/*
 * Works out the new names for a batch of files from a mask with macros in square brackets; it
 * renames nothing itself. BuildDestNames refuses forbidden characters, splits the mask once,
 * expands the parts for each source with a running counter and a date, and then looks for clashes.
 * Disk and EXIF access go through the functions of TRenameFileSystem, so the same logic can run
 * without a real disk.
 */
#include "app/logic/rename_mask.h"

#include "app/logic/exif_date_scan.h"
#include "core/files/file_helpers.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

#include <cmath>

namespace {

struct TDateMacro {
  QStringView Name;
  QStringView Format;
};

// The mask's date macros and the QDateTime formats they stand for: "M" is
// the month and "m" the minute there too, and the hour of 0 to 23 is "H".
constexpr TDateMacro kDateMacros[] = {
    {u"YY", u"yy"}, {u"YYYY", u"yyyy"}, {u"M", u"M"},   {u"MM", u"MM"},
    {u"D", u"d"},   {u"DD", u"dd"},     {u"h", u"H"},   {u"hh", u"HH"},
    {u"m", u"m"},   {u"mm", u"mm"},     {u"s", u"s"},   {u"ss", u"ss"},
};

// Day 0 is 1899-12-30; these are 0001-01-01 and 9999-12-31 23:59:59.
constexpr double kFirstDay = -693593.0;
// Compared with "<": day 2958465 is the last one let through, with any time on it.
constexpr double kLastDay = 2958466.0;

// Infinite values, NaN and days outside the bounds become day 0, so the conversion to QDateTime
// gets a date it can express.
TDateTime UsableDate(TDateTime value)
{
  return std::isfinite(value) && value > kFirstDay && value < kLastDay ? value : 0.0;
}

// An empty name is no counter, so "[]" does not become one with zero digits.
bool AllHashes(const QString& name)
{
  if (name.isEmpty())
    return false;
  for (const QChar c : name)
    if (c != u'#')
      return false;
  return true;
}

// Names are compared with their case, which keeps "M" and "m" apart. "[###]" is a counter of 3
// digits. An unknown name adds no part, so the macro vanishes from the result.
void AddMacro(TRenameMask& mask, const QString& name)
{
  if (name == u"N") {
    mask.Parts.push_back({TMaskPartKind::Name, {}, 0});
  } else if (name == u"F") {
    mask.Parts.push_back({TMaskPartKind::Folder, {}, 0});
  } else if (AllHashes(name)) {
    mask.Parts.push_back({TMaskPartKind::Counter, {}, int(name.size())});
  } else if (name == u"DATE") {
    mask.Parts.push_back({TMaskPartKind::ShortDate, {}, 0});
  } else {
    for (const TDateMacro& macro : kDateMacros) {
      if (name == macro.Name) {
        mask.Parts.push_back({TMaskPartKind::Date, macro.Format.toString(), 0});
        return;
      }
    }
  }
}

QString CounterText(std::int64_t counter, int digits)
{
  // The magnitude as unsigned, so that the lowest value has one too.
  const std::uint64_t magnitude =
      counter < 0 ? std::uint64_t(0) - std::uint64_t(counter) : std::uint64_t(counter);
  // The digits are a minimum and the sign comes on top: with 3 digits 7 gives "007", -7 gives
  // "-007" and 1234 stays whole.
  QString text = QString::number(magnitude);
  if (text.size() < digits)
    text.prepend(QString(digits - text.size(), u'0'));
  return counter < 0 ? u'-' + text : text;
}

// A macro's text stays inside the file's folder.
QString InName(QString text)
{
  // A short date such as 1/2/2024 would otherwise add folders to the path; it becomes 1-2-2024.
  return text.replace(u'/', u'-');
}

// lstat does not follow links, so a link whose target is gone still counts as a taken name.
bool LstatExists(const QString& path)
{
  struct stat st{};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

TDateTime FileDateOf(const QString& path)
{
  TDateTime date = 0;
  return GetFileDateTime(path, date) ? date : 0.0;
}

}  // namespace

// "a[N]-[##]" gives literal "a", the name, literal "-", a counter of 2 digits and an empty
// literal. With an unclosed "[" the text before it is kept, the rest is dropped and Complete turns
// false.
TRenameMask SplitRenameMask(const QString& AMask)
{
  TRenameMask mask;
  qsizetype at = 0;
  while (true) {
    const qsizetype open = AMask.indexOf(u'[', at);
    if (open < 0) {
      mask.Parts.push_back({TMaskPartKind::Literal, AMask.mid(at), 0});
      return mask;
    }
    mask.Parts.push_back({TMaskPartKind::Literal, AMask.mid(at, open - at), 0});
    const qsizetype close = AMask.indexOf(u']', open + 1);
    if (close < 0) {
      mask.Complete = false;
      return mask;
    }
    AddMacro(mask, AMask.mid(open + 1, close - open - 1));
    at = close + 1;
  }
}

// Besides the listed keys, "/" is refused because it would lead into another folder, and the null
// character because it ends a path for the system.
bool RenameMaskHasRefusedChars(const QString& AMask)
{
  for (const QChar c : AMask)
    if (kRenameMaskRefusedKeys.contains(c) || c == u'/' || c == QChar(0))
      return true;
  return false;
}

// "/a/b/c.tar.gz" gives folder "/a/b/", name "c.tar", extension ".gz" and folder name "b". Without
// a slash the folder is empty, and ".profile" has an empty name and is all extension.
TRenameFileParts SplitRenameFileName(const QString& AFileName)
{
  TRenameFileParts parts;
  const qsizetype slash = AFileName.lastIndexOf(u'/');
  parts.Folder = AFileName.left(slash + 1);
  const QString name = AFileName.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  parts.Name = dot < 0 ? name : name.left(dot);
  parts.Extension = dot < 0 ? QString() : name.mid(dot);
  // The folder without its trailing "/"; "/" itself has no name.
  const QString folder = parts.Folder.left(qMax<qsizetype>(0, parts.Folder.size() - 1));
  parts.FolderName = folder.mid(folder.lastIndexOf(u'/') + 1);
  return parts;
}

QString ExpandRenameMask(const TRenameMask& AMask, const QString& AFileName,
                         std::int64_t ACounter, TDateTime ADate, const QLocale& ALocale)
{
  const TRenameFileParts file = SplitRenameFileName(AFileName);
  // UTC has no daylight-saving gaps, so the hour is written as it stands in the value.
  const QDateTime date = datetime::ToQDateTime(UsableDate(ADate), Qt::UTC);
  QString name = file.Folder;
  for (const TMaskPart& part : AMask.Parts) {
    switch (part.Kind) {
      case TMaskPartKind::Literal:
        name += part.Text;
        break;
      case TMaskPartKind::Name:
        name += InName(file.Name);
        break;
      case TMaskPartKind::Folder:
        name += InName(file.FolderName);
        break;
      case TMaskPartKind::Counter:
        name += CounterText(ACounter, part.Digits);
        break;
      case TMaskPartKind::ShortDate:
        name += InName(ALocale.toString(date.date(), QLocale::ShortFormat));
        break;
      case TMaskPartKind::Date:
        name += InName(ALocale.toString(date, part.Text));
        break;
    }
  }
  // Folder and extension come from the source, so the mask decides only the part between them.
  return name + file.Extension;
}

TRenameFileSystem DiskRenameFileSystem()
{
  return {LstatExists, GetExifDateTime, FileDateOf};
}

TRenameNames BuildDestNames(const TRenameSettings& ASettings, const QStringList& ASourceFiles,
                            const TRenameFileSystem& AFileSystem, const QLocale& ALocale)
{
  TRenameNames names;
  if (RenameMaskHasRefusedChars(ASettings.Mask)) {
    names.Result = TRenameCheck::RefusedChars;
    return names;
  }
  const TRenameMask mask = SplitRenameMask(ASettings.Mask);
  bool repeated = false;
  QSet<QString> built;
  // Advances per file, whether or not the mask has a counter: start 1 and step 2 give 1, 3, 5.
  std::int64_t counter = ASettings.Start;
  for (const QString& source : ASourceFiles) {
    TDateTime date = ASettings.UseExifDate ? AFileSystem.ExifDate(source) : 0.0;
    // A date of 0 means none was found or wanted, so the file's own date steps in.
    if (date == 0)
      date = AFileSystem.FileDate(source);
    const QString dest = ExpandRenameMask(mask, source, counter, date, ALocale);
    // Paths keep their case: only an exact repeat is one.
    if (built.contains(dest))
      repeated = true;
    built.insert(dest);
    names.DestFiles.append(dest);
    // Wraps instead of overflowing, whatever the stored values are.
    counter = std::int64_t(std::uint64_t(counter) + std::uint64_t(ASettings.Inc));
  }
  // An existing file is reported ahead of repeated names or an unclosed mask, and the first one
  // found ends the search. DestFiles stays filled.
  for (const QString& dest : names.DestFiles) {
    if (AFileSystem.Exists(dest)) {
      names.Result = TRenameCheck::FileExists;
      names.Clash = dest.mid(dest.lastIndexOf(u'/') + 1);
      return names;
    }
  }
  // Repeats count only for a complete mask, since a cut one may have lost its counter.
  if (mask.Complete && repeated)
    names.Result = TRenameCheck::NoNumber;
  else if (!mask.Complete)
    names.Result = TRenameCheck::Unclosed;
  return names;
}
