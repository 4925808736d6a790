#include "music/mp3_tag_update.h"

#include "core/language/common_texts.h"
#include "core/files/file_helpers.h"
#include "core/controls/message_dlg.h"
#include "core/text/time_left.h"
#include "music/music_explorer_texts.h"
#include "printing/message_format.h"

#include <algorithm>
#include <cmath>

TTagUpdater::TTagUpdater(TMP3TagList& index, TMP3TagList& playList, TTagUpdateServices services)
    : FIndex(index), FPlayList(playList), FServices(std::move(services))
{
}

namespace {

// A message text with the file's name, its line breaks in whichever form a
// language gives them made plain ones.
QString NamingTheFile(const QString& text, const QString& fileName)
{
  return FormatMessage(text, {fileName})
      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(u'\r', u'\n');
}

}  // namespace

QString TTagUpdater::ErrorMessage(const QString& fileName)
{
  return NamingTheFile(slngMP3TagError, fileName);
}

QString TTagUpdater::RefusalMessage(const QString& fileName)
{
  return NamingTheFile(slngMP3TagRefused, fileName);
}

PMP3Tag TTagUpdater::IndexRecordOf(const QString& fileName)
{
  if (FUseIndexMap)
    return FIndexByName.value(fileName, nullptr);
  // A scan, not the binary search: that one would sort the index by file
  // name, and the views show the index in its own order.
  for (PMP3Tag tag : FIndex.Items()) {
    if (tag->FileName == fileName)
      return tag;
  }
  return nullptr;
}

bool TTagUpdater::Update(const TTagEdit& edit)
{
  const QString fileName = edit.After.FileName;
  const bool playing = FServices.PlayerFileName && !fileName.isEmpty() &&
                       FServices.PlayerFileName() == fileName;
  if (playing && FServices.StopForTagEdit)
    FServices.StopForTagEdit();
  TDateTime date = 0;
  const bool dated = GetFileDateTime(fileName, date);
  bool refused = false;
  const bool written = WriteMP3Tag(fileName, edit.After, UnicodeOption, &edit.Before, &refused);
  if (!written) {
    const QString message = refused ? RefusalMessage(fileName) : ErrorMessage(fileName);
    if (FServices.ShowError)
      FServices.ShowError(message);
    else
      ShowMessageDlg(message, mtError, mbOK, 0);
  }
  // A rewrite puts a new file in place, which has the time of the write.
  // A failed or refused write left the file as it was, its times included:
  // setting the date again would only round them.
  if (written && dated)
    (void)SetFileDateTime(fileName, date);
  // What the file really holds now, also after a failure.
  TMP3Tag fromFile;
  if (!ReadMP3Tag(fileName, fromFile))
    fromFile = edit.Before;
  if (playing && FServices.ResumeAfterTagEdit)
    FServices.ResumeAfterTagEdit();

  if (PMP3Tag indexed = IndexRecordOf(fileName))
    FIndex.UpdateTag(indexed, fromFile);
  for (PMP3Tag tag : FPlayList.Items()) {
    if (tag->FileName == fileName)
      FPlayList.UpdateTag(tag, fromFile);
  }
  return written;
}

bool TTagUpdater::UpdateTag(const TTagEdit& edit)
{
  return Update(edit);
}

int TTagUpdater::UpdateTags(const QList<TTagEdit>& edits, TTagUpdateWait* wait,
                            const TTickClock* clock)
{
  FIndexByName.clear();
  FIndexByName.reserve(FIndex.Count());
  // The first record of a name, as the scan would find it.
  for (int i = FIndex.Count() - 1; i >= 0; --i)
    FIndexByName.insert(FIndex.GetEntry(i)->FileName, FIndex.GetEntry(i));
  FUseIndexMap = true;
  struct TMapOff {
    bool& flag;
    ~TMapOff() { flag = false; }
  } mapOff{FUseIndexMap};

  TBdTimer showTimer(kWaitShowDelay, clock);
  showTimer.SetTime(kWaitShowDelay);
  TBdTimer refreshTimer(kWaitRefresh, clock);
  TTimeLeft timeLeft(clock);
  bool shown = false;
  int written = 0;
  const int count = static_cast<int>(edits.size());
  for (int i = 0; i < count; ++i) {
    const TTagEdit& edit = edits[i];
    if (wait) {
      wait->ProcessMessages();
      if (wait->Cancelled())
        break;
      if (!shown && showTimer.TimeOut()) {
        wait->Show(slngMp3TagUpdating);
        shown = true;
        refreshTimer.ForceTimeOut();
      }
      if (shown && refreshTimer.TimeOut()) {
        const int percent = static_cast<int>(std::nearbyint((i + 1) * 100.0 / count));
        wait->Progress(percent, FormatMessage(slngDefProcessingFile, {edit.After.FileName}),
                       timeLeft.EstimateTimeLeft(static_cast<float>(percent)));
        refreshTimer.SetTime(kWaitRefresh);
      }
    }
    if (Update(edit))
      ++written;
  }
  if (shown)
    wait->Hide();
  return written;
}
