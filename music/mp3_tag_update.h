#pragma once
// Writing edited records back to their files for the music explorer: the
// player lets go of a file it plays while its tags are rewritten, the file
// keeps its date, a failure is reported and the record is read back from
// the file, and the index's and the play list's records of that file take
// the new values. Several records are written under a wait window that
// appears after a second and can cancel before the next file.
//
// An update works on edited copies, never on the lists' own records: the
// lists' records of a file only take what the file holds after its write,
// so a cancel leaves every file not yet written as the lists show it.
#include "core/text/bd_timer.h"
#include "music/tags/id3v2_tag.h"
#include "music/mp3_tag_list.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// What an update needs from its owner: the player and the messages.
struct TTagUpdateServices {
  // The file the player has open, empty for none.
  std::function<QString()> PlayerFileName;
  std::function<void()> StopForTagEdit;
  std::function<void()> ResumeAfterTagEdit;
  // Without one the message goes to the program's message dialog.
  std::function<void(const QString& message)> ShowError;
};

// One file's edit: the record as it was read and as the user left it. Only
// the fields in which the two differ are written.
struct TTagEdit {
  TMP3Tag Before;
  TMP3Tag After;
};

// The wait window of a long update, as the update drives it.
class TTagUpdateWait {
public:
  virtual ~TTagUpdateWait() = default;
  virtual void Show(const QString& header) = 0;
  virtual void Progress(int percent, const QString& status, const QString& timeLeft) = 0;
  // Lets the window and the program answer; before the window is shown
  // no user input is taken.
  virtual void ProcessMessages() = 0;
  virtual bool Cancelled() = 0;
  virtual void Hide() = 0;
};

class TTagUpdater {
public:
  static constexpr std::uint32_t kWaitShowDelay = 1000;
  static constexpr std::uint32_t kWaitRefresh = 250;

  TTagUpdater(TMP3TagList& index, TMP3TagList& playList, TTagUpdateServices services);

  TUnicodeOption UnicodeOption = uoExactRequired;

  // Writes the edit to its file and reads the file back into the index's
  // and the play list's records of that file. False (after the message)
  // when the file could not be written.
  bool UpdateTag(const TTagEdit& edit);
  // Each edit in turn; the wait window (none: nothing shown) is shown after
  // a second and refreshed at most every 250 ms. The number of files
  // written; a cancel stops before the next file, whose records stay. The
  // lists keep their records meanwhile: the owner is Busy until the end.
  int UpdateTags(const QList<TTagEdit>& edits, TTagUpdateWait* wait,
                 const TTickClock* clock = nullptr);

  // The message of a file that could not be written.
  static QString ErrorMessage(const QString& fileName);
  // The message of a file whose edit was refused, since it would have lost
  // part of the old tags (WriteMP3Tag).
  static QString RefusalMessage(const QString& fileName);

private:
  bool Update(const TTagEdit& edit);
  PMP3Tag IndexRecordOf(const QString& fileName);

  TMP3TagList& FIndex;
  TMP3TagList& FPlayList;
  TTagUpdateServices FServices;
  // The index's records by file name while several are written.
  QHash<QString, PMP3Tag> FIndexByName;
  bool FUseIndexMap = false;
};
