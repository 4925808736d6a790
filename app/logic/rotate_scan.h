#pragma once
// The rotation wizard's logic: the scan for JPEGs whose EXIF orientation asks
// for a quarter turn, and the turning of one file, which never puts the
// photo at risk: the turned copy is checked and a copy of the original is in
// the trash before the copy takes the original's place in one step.
#include "app/logic/wizard_scan_walk.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The texts of the unit "fmRotWiz".
namespace fmRotWiz {
extern QString slngRotation;
extern QString slngInfo;
extern QString slngRotLeft;
extern QString slngRotRight;
extern QString slngRotNone;
extern QString slngCaption;
extern QString slngSearching;
extern QString slngNoFiles;
}  // namespace fmRotWiz

// Registers the unit's eight texts and sets them from the active language.
void RegisterRotWizStrings();

// The EXIF "Orientation" as a number; 0 when missing, not a number or the
// EXIF block cannot be read.
[[nodiscard]] int ReadExifOrientation(const QString& FileName);

struct TRotateFile {
  QString FileName;
  // As read by the scan, for the list and the preview; the turn reads the
  // file again.
  int Orientation = 0;
  // Further names of the same file in the list that are no symbolic links:
  // they are given the turned file too.
  QStringList HardLinks;
};
using TRotateList = std::vector<TRotateFile>;

[[nodiscard]] TRotateList RotateListOf(const QStringList& FileNames);

// Keeps the files of orientation 6 and 8, the orientation attached, each
// file once however many names of the list reach it (the name kept is one
// that is no symbolic link where there is one); false when the user
// cancelled (the list is then only partly sifted).
bool CollectRotateFiles(TRotateList& List, TWizardProgress& Progress,
                        const TTickClock* Clock = nullptr);

[[nodiscard]] QString GetRotWizNoFilesText();
// "Right" for 6, "Left" for 8, "None" for the rest.
[[nodiscard]] QString RotationText(int Orientation);

enum class TRotateResult {
  Done,
  NotTurnable,     // the file reads an orientation other than 6 or 8 now
  // No orientation reads now, not a readable JPEG, the turn failed or the
  // copy could not be written.
  TransformFailed,
  NotUpright,      // the turned copy does not read Orientation 1
  TrashFailed,     // no copy of the original could be put in the trash
  ReplaceFailed,   // the turned copy could not take the original's place
  // The turned copy took the original's place, but the folder flush, the
  // date or giving a further hard link the turned file failed: the file is
  // turned and must not be turned again.
  ReplacedUnsynced,
};

// The message after turns that could not be done, each line a file and why.
[[nodiscard]] QString TurnFailuresText(const QStringList& AFailures);

// Turns one file upright. On any result but Done and ReplacedUnsynced the
// original is as it was, byte for byte, and no temporary file is left.
class TRotateFileJob {
 public:
  using TTrashCopy = std::function<bool(const QString& FileName)>;
  // The trash copy: CopyToTrash unless a test hands in another.
  explicit TRotateFileJob(TTrashCopy TrashCopy = {});

  // Turns by the orientation the file reads now, however it read at the
  // scan: a file turned meanwhile (through another name, by another
  // program) is not turned again. The further hard links are given the
  // turned file.
  TRotateResult Run(const QString& FileName, const QStringList& HardLinks = {});
  // The reason of the last failure; empty after Done.
  [[nodiscard]] const QString& Error() const { return FError; }
  // The last failure is one the user is told of: the turned file could not
  // be written or put in the photo's place (a file the user may not write,
  // a full disk, no copy in the trash). A picture that does not read or turn
  // stays silent, as with the main window's turns.
  [[nodiscard]] bool FailureToTell() const { return FToTell; }

 private:
  TTrashCopy FTrashCopy;
  QString FError;
  bool FToTell = false;
};
