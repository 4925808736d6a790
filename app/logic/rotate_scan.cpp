/*
 * Finds the photos whose EXIF orientation is 6 or 8 and turns them upright one file at a time. The
 * scan reduces the list to distinct files, reads each orientation during a walk with progress and
 * drops the entries that need no quarter turn. TRotateFileJob works apart from the scan: it reads
 * the orientation again, makes a turned sibling, checks it, copies the original to the trash and
 * only then commits. The wizard's texts are globals that start in English and are set from the
 * active language by RegisterRotWizStrings.
 */
#include "app/logic/rotate_scan.h"

#include "core/file_operations.h"
#include "core/files/same_file.h"
#include "core/language/language_manager.h"
#include "imaging/jpeg/exif_reader.h"
#include "imaging/jpeg_transform.h"

namespace fmRotWiz {
QString slngRotation = QStringLiteral("Rotation");
QString slngInfo = QStringLiteral(
    "Files with a different orientation are shown below. Select files to perform auto rotate.");
QString slngRotLeft = QStringLiteral("Left");
QString slngRotRight = QStringLiteral("Right");
QString slngRotNone = QStringLiteral("None");
QString slngCaption = QStringLiteral("Image Rotzation Wizard");
QString slngSearching = QStringLiteral("Please wait while checking orientation flag in EXIF...");
QString slngNoFiles = QStringLiteral(
    "There is no JPG file with automatic correctable orientation among images.\rNothing to do.");
}  // namespace fmRotWiz

namespace {

const QString kUnitId = QStringLiteral("fmRotWiz");

// Each row ties a key to the variable that receives the translation; the last column repeats that
// variable's initial English text.
const TTextVariable kTexts[] = {
    {u"*slngRotation", &fmRotWiz::slngRotation, u"Rotation"},
    {u"*slngInfo", &fmRotWiz::slngInfo,
     u"Files with a different orientation are shown below. Select files to perform auto rotate."},
    {u"*slngRotLeft", &fmRotWiz::slngRotLeft, u"Left"},
    {u"*slngRotRight", &fmRotWiz::slngRotRight, u"Right"},
    {u"*slngRotNone", &fmRotWiz::slngRotNone, u"None"},
    {u"*slngCaption", &fmRotWiz::slngCaption, u"Image Rotzation Wizard"},
    {u"*slngSearching", &fmRotWiz::slngSearching,
     u"Please wait while checking orientation flag in EXIF..."},
    {u"*slngNoFiles", &fmRotWiz::slngNoFiles,
     u"There is no JPG file with automatic correctable orientation among images.\rNothing to do."},
};

int OrientationOfLines(const QStringList& lines)
{
  static const QString kKey = QStringLiteral("Orientation=");
  for (const QString& line : lines)
    if (line.startsWith(kKey)) {
      // The first matching line decides: when its value is not a number the result is 0, and later
      // lines are not tried.
      bool ok = false;
      const int value = line.mid(kKey.size()).trimmed().toInt(&ok);
      return ok ? value : 0;
    }
  return 0;
}

}  // namespace

void RegisterRotWizStrings()
{
  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(kUnitId);
  unit.RegVars(kTexts);
  try {
    unit.TranslateVars();
  } catch (const ELanguageError&) {
    // A language without this unit leaves its texts in English.
  }
}

int ReadExifOrientation(const QString& FileName)
{
  QStringList lines;
  try {
    // The first directory comes first: a fault later in the chain still
    // leaves its Orientation.
    (void)ReadExifTags(FileName, lines);
  } catch (const EExifError&) {
    // The same answer as for a missing tag: the scan drops such a file and Run reports
    // TransformFailed.
    return 0;
  }
  return OrientationOfLines(lines);
}

TRotateList RotateListOf(const QStringList& FileNames)
{
  TRotateList list;
  list.reserve(std::size_t(FileNames.size()));
  for (const QString& name : FileNames)
    list.push_back({name, 0});
  return list;
}

namespace {

// One entry per file: a second turn through another name would turn the
// photo on its side again.
void KeepEachFileOnce(TRotateList& List)
{
  QStringList names;
  for (const TRotateFile& file : List)
    names << file.FileName;
  // Built anew, so an orientation the entries held before is reset to 0 until the scan reads it.
  // The hard links are kept for the turn, which must give them the turned file too.
  TRotateList distinct;
  for (const TFileNames& file : DistinctFiles(names))
    distinct.push_back({file.Name, 0, file.HardLinks});
  List = std::move(distinct);
}

}  // namespace

bool CollectRotateFiles(TRotateList& List, TWizardProgress& Progress, const TTickClock* Clock)
{
  RegisterRotWizStrings();
  KeepEachFileOnce(List);
  // Sized only after the duplicates are gone, so that its indices match the list's. Entries the
  // walk does not reach before a cancel keep false and stay in the list with orientation 0.
  std::vector<bool> drop(List.size(), false);
  const auto step = [&List, &drop](qsizetype index) {
    TRotateFile& file = List[std::size_t(index)];
    file.Orientation = ReadExifOrientation(file.FileName);
    drop[std::size_t(index)] = file.Orientation != 6 && file.Orientation != 8;
  };
  const auto nameOf = [&List](qsizetype index) { return List[std::size_t(index)].FileName; };
  const bool done = WalkWizardScan(qsizetype(List.size()), nameOf, step, Progress,
                                   {fmRotWiz::slngCaption, fmRotWiz::slngSearching}, Clock);
  // Removed only after the walk: step and nameOf address entries by index, and removing one
  // earlier would shift the rest.
  DropMarkedEntries(List, drop);
  return done;
}

QString GetRotWizNoFilesText()
{
  // Registered here as well, so the text is in the active language even when no scan ran before.
  RegisterRotWizStrings();
  return fmRotWiz::slngNoFiles;
}

QString RotationText(int Orientation)
{
  // The directions match the turns in Run: 6 is turned by 90 degrees clockwise, 8 by 270, which is
  // a quarter turn to the left.
  switch (Orientation) {
    case 6:
      return fmRotWiz::slngRotRight;
    case 8:
      return fmRotWiz::slngRotLeft;
    default:
      return fmRotWiz::slngRotNone;
  }
}

// An empty function is replaced by CopyToTrash, so Run can call FTrashCopy without testing it.
TRotateFileJob::TRotateFileJob(TTrashCopy TrashCopy)
    : FTrashCopy(TrashCopy ? std::move(TrashCopy) : TTrashCopy(CopyToTrash))
{
}

TRotateResult TRotateFileJob::Run(const QString& FileName, const QStringList& HardLinks)
{
  // Cleared first, so that Error and FailureToTell speak of this run only.
  FError.clear();
  FToTell = false;
  const int Orientation = ReadExifOrientation(FileName);
  if (Orientation == 0) {
    FError = QStringLiteral("No EXIF orientation can be read.");
    return TRotateResult::TransformFailed;
  }
  // A file that reads 1 by now, turned since the scan, ends here with no error text and nothing
  // written.
  if (Orientation != 6 && Orientation != 8)
    return TRotateResult::NotTurnable;
  // Turned and verified in memory, written beside the original; the
  // sibling goes again unless it is committed below.
  TJpegSibling turned =
      TransformJpegToSibling(FileName, Orientation == 6 ? jt_ROT_90 : jt_ROT_270);
  if (turned.Result != 0) {
    FError = turned.Error;
    FToTell = turned.Result == 3;
    return TRotateResult::TransformFailed;
  }
  // A copy that would be listed and turned again by the next run is not
  // put in the photo's place.
  if (ReadExifOrientation(turned.Sibling.Path()) != 1) {
    FError = QStringLiteral("The turned picture does not read upright.");
    return TRotateResult::NotUpright;
  }
  // Must come before the commit, which replaces the original. Returning here drops the uncommitted
  // sibling and leaves the photo as it was.
  if (!FTrashCopy(turned.Sibling.Target())) {
    FError = QStringLiteral("No copy of the original could be put in the trash.");
    FToTell = true;
    return TRotateResult::TrashFailed;
  }
  const TCommitResult committed = CommitToAllNames(turned.Sibling, true, HardLinks, &FError);
  if (committed)
    return TRotateResult::Done;
  // The commit failed in part: the turned picture is already in place, so the caller must not
  // repeat the turn. FToTell stays false here, unlike for a commit that replaced nothing.
  if (committed.Replaced())
    return TRotateResult::ReplacedUnsynced;
  FToTell = true;
  return TRotateResult::ReplaceFailed;
}

QString TurnFailuresText(const QStringList& AFailures)
{
  // An empty list would still give the heading line, so this is meant for at least one failure.
  return QStringLiteral("These files could not be turned:\n%1").arg(AFailures.join(u'\n'));
}
