/*
 * Finds files of identical content and runs the cycle of search, dialog and folder refresh.
 * ExecuteDuplicatesSearch fetches the entries, SearchDuplicates puts a wait window around the
 * work, and FindDuplicatePairs groups the entries by size and hands each group to TSearch, which
 * calls back for comparing, progress and cancelling. A result is one string per pair, two names
 * joined by a separator, which DuplicatePairLeft and DuplicatePairRight take apart again.
 * DuplicatePairFirst alone decides which name goes left.
 */
#include "app/tools/duplicates_search.h"

#include "app/logic/main_texts.h"
#include "app/logic/wizard_scan_walk.h"
#include "app/tools/compare_files.h"
#include "app/tools/duplicates_dialog.h"
#include "core/files/same_file.h"
#include "core/text/bd_timer.h"
#include "core/controls/message_dlg.h"
#include "core/text/time_left.h"
#include "core/controls/wait_form.h"
#include "imaging/thumbs/bmp_file_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// The pause given to the timer after each shown progress step; steps that come before it has run
// out are not drawn.
constexpr std::uint32_t kShowMs = 250;

// Counts the slash: "/p/a/x.jpg" gives 5. A name without a slash gives 0, since lastIndexOf
// returns -1, and is then all file name.
qsizetype FolderLength(const QString& fileName)
{
  return fileName.lastIndexOf(u'/') + 1;
}

// The view points into the given string, which must outlive it.
QStringView NameOf(const QString& fileName)
{
  return QStringView(fileName).mid(FolderLength(fileName));
}

bool PairBefore(const QString& a, const QString& b)
{
  // Case is ignored first; the exact comparison only breaks ties, so two paths that differ in case
  // alone still have a fixed order.
  const int folded = a.compare(b, Qt::CaseInsensitive);
  return folded != 0 ? folded < 0 : a < b;
}

// One file met under several names (a link beside its target, two hard
// links) is one file: deleting one name of it frees nothing, and deleting
// the target of a link leaves a dangling link. The name kept is one that is
// no symbolic link; a name that cannot be looked at stays in.
void DropRepeatedFiles(std::vector<TDuplicateEntry>& entries)
{
  QStringList names;
  for (const TDuplicateEntry& entry : entries)
    names << entry.FileName;
  DropMarkedEntries(entries, RepeatedFileNames(names));
}

// The files of one size, in the order of the sorted entries.
struct TSizeGroup {
  std::int64_t Size = 0;
  // These point into the entry vector, which must not be sorted, resized or dropped while a group
  // is in use.
  std::vector<const TDuplicateEntry*> Files;
};

// Carries progress, the cancel flag and the pairs found from one size group to the next. SetTotal
// comes before the first Group, or the percentage stays at its fallback.
class TSearch {
 public:
  TSearch(const TDuplicateCompare& compare, const TDuplicateProgress& progress,
          const TDuplicateCancel& cancel)
      : FCompare(compare), FProgress(progress), FCancel(cancel)
  {
  }

  void SetTotal(double total) { FTotal = total; }
  [[nodiscard]] bool Cancelled() const { return FCancelled; }
  [[nodiscard]] QStringList& Pairs() { return FPairs; }

  // Sorts the files of one size into classes of identical content. Each file is compared with one
  // readable member of a class, which is enough because identity carries over to the other
  // members. It joins the first class that matches and otherwise founds its own, so ten identical
  // files need 9 comparisons, not 45.
  void Group(const TSizeGroup& group)
  {
    const std::size_t count = group.Files.size();
    const double size = double(group.Size);
    // Groups of identical files, by index into the group's files.
    std::vector<std::vector<std::size_t>> classes;
    std::vector<bool> failed(count, false);
    for (std::size_t j = 0; j < count && !FCancelled; ++j) {
      // The pairs among the earlier files are decided.
      const double done = FDone + size * double(j) * double(j - (j > 0 ? 1 : 0)) / 2;
      // Counts the earlier files whose relation to file j is settled; times the size, it moves the
      // progress on within this file.
      double decided = 0;
      bool joined = false;
      for (std::vector<std::size_t>& members : classes) {
        // Once the file has its class, has failed or the search is cancelled, the remaining
        // classes are just counted.
        if (joined || failed[j] || FCancelled) {
          decided += double(members.size());
          continue;
        }
        for (const std::size_t m : members) {
          if (failed[m])
            continue;
          // Asked before each comparison, so a cancel takes effect between two files and not
          // within one.
          if (FCancel && FCancel()) {
            FCancelled = true;
            break;
          }
          const QString& a = group.Files[m]->FileName;
          const QString& b = group.Files[j]->FileName;
          if (FProgress)
            FProgress(Percent(done + decided * size), a, b);
          const int result = FCompare(a, b);
          // Codes ending in 1 blame the first argument, the class member. It is marked and the
          // next member takes its place: in a class of files 0 and 2, file 2 is tried when 0 can
          // no longer be read.
          if (result == cfOpenError1 || result == cfReadError1) {
            failed[m] = true;
            continue;
          }
          if (result == cfOpenError2 || result == cfReadError2)
            failed[j] = true;
          else if (result == cfIdentical)
            joined = true;
          // Any answer about file j ends the loop; further members would give the same one.
          break;
        }
        if (joined)
          members.push_back(j);
        // A file that has just joined is in the count and is taken off again: joining a class of
        // two makes three members, of which two are decided pairs.
        decided += double(members.size() - (joined ? 1 : 0));
      }
      // A class of one is kept for later files to match; AddPairs drops it if none does.
      if (!joined && !failed[j] && !FCancelled)
        classes.push_back({j});
    }
    // Also after a cancel: what was found so far is kept.
    for (const std::vector<std::size_t>& members : classes)
      AddPairs(group, members, failed);
    // The group's full share is added however few comparisons were needed. The formula must match
    // the one behind FindDuplicatePairs' total: four files count as 4 * 3 / 2 = 6 pairs times
    // their size.
    FDone += size * double(count) * double(count - 1) / 2;
  }

 private:
  // A group of n identical files gives n - 1 pairs, each of its files with
  // the group's first in pair order: every combination of them would grow
  // with the square of n and say nothing more. A file that failed since it
  // joined is left out.
  void AddPairs(const TSizeGroup& group, const std::vector<std::size_t>& members,
                const std::vector<bool>& failed)
  {
    std::vector<const QString*> names;
    for (const std::size_t m : members)
      if (!failed[m])
        names.push_back(&group.Files[m]->FileName);
    // A lone file, or a class whose other members failed, makes no pair.
    if (names.size() < 2)
      return;
    // DuplicatePairFirst is true for equal names, but min_element needs a strict order, hence the
    // test for inequality in front.
    const QString* first = *std::min_element(
        names.begin(), names.end(),
        [](const QString* a, const QString* b) { return *a != *b && DuplicatePairFirst(*a, *b); });
    // The pointers are compared, not the texts, which skips exactly the entry chosen as first. A,
    // B and C give A-B and A-C.
    for (const QString* name : names)
      if (name != first)
        FPairs.append(DuplicatePair(*first, *name));
  }

  [[nodiscard]] int Percent(double done) const
  {
    // Groups of empty files alone add up to a total of 0; a fixed middle value avoids dividing by
    // it.
    if (FTotal <= 0)
      return 50;
    return std::clamp(int(done * 100.0 / FTotal), 0, 100);
  }

  // References, not copies: the three callbacks must outlive the search object.
  const TDuplicateCompare& FCompare;
  const TDuplicateProgress& FProgress;
  const TDuplicateCancel& FCancel;
  QStringList FPairs;
  double FTotal = 0;
  // In the unit of FTotal, bytes times pairs, so that large files weigh more than small ones.
  double FDone = 0;
  bool FCancelled = false;
};

}  // namespace

// The shorter folder goes first, then the shorter file name, then the alphabet without case, and
// last the exact text. "/p/img.jpg" thus comes before "/p/img (1).jpg", and a file in "/p/" before
// one in "/p/sub/". Equal names give true.
bool DuplicatePairFirst(const QString& AFileName1, const QString& AFileName2)
{
  const qsizetype folder1 = FolderLength(AFileName1);
  const qsizetype folder2 = FolderLength(AFileName2);
  if (folder1 != folder2)
    return folder1 < folder2;
  const QStringView name1 = NameOf(AFileName1);
  const QStringView name2 = NameOf(AFileName2);
  if (name1.size() != name2.size())
    return name1.size() < name2.size();
  if (const int names = name1.compare(name2, Qt::CaseInsensitive); names != 0)
    return names < 0;
  if (const int full = AFileName1.compare(AFileName2, Qt::CaseInsensitive); full != 0)
    return full < 0;
  return AFileName1 <= AFileName2;
}

// The order of the arguments does not matter: both ways round give the same string.
QString DuplicatePair(const QString& AFileName1, const QString& AFileName2)
{
  return DuplicatePairFirst(AFileName1, AFileName2)
             ? AFileName1 + kDuplicatePairSeparator + AFileName2
             : AFileName2 + kDuplicatePairSeparator + AFileName1;
}

QString DuplicatePairLeft(const QString& APair)
{
  return APair.section(kDuplicatePairSeparator, 0, 0);
}

// Takes everything after the first separator, so a further one stays part of the right name.
// Without a separator this is empty and the left part is the whole string.
QString DuplicatePairRight(const QString& APair)
{
  return APair.section(kDuplicatePairSeparator, 1);
}

// The entries come by value, so dropping and sorting them leaves the caller's list alone. After a
// cancel the pairs found up to then are still returned, and ACancelled, when given, tells the
// difference.
QStringList FindDuplicatePairs(std::vector<TDuplicateEntry> AEntries,
                               const TDuplicateCompare& ACompare,
                               const TDuplicateProgress& AProgress,
                               const TDuplicateCancel& ACancel, bool* ACancelled)
{
  DropRepeatedFiles(AEntries);
  // Brings equal sizes together and keeps the incoming order within a size. It has to be done
  // before the groups take pointers to the entries.
  std::stable_sort(AEntries.begin(), AEntries.end(),
                   [](const TDuplicateEntry& a, const TDuplicateEntry& b) { return a.Size < b.Size; });
  std::vector<TSizeGroup> groups;
  double total = 0;
  for (std::size_t i = 0; i < AEntries.size();) {
    std::size_t end = i + 1;
    while (end < AEntries.size() && AEntries[end].Size == AEntries[i].Size)
      ++end;
    // A size that occurs once cannot have a duplicate, so such a file is not opened at all. Sizes
    // 10, 20, 20, 30 leave one group, that of 20.
    if (end - i > 1) {
      TSizeGroup group;
      group.Size = AEntries[i].Size;
      for (std::size_t k = i; k < end; ++k)
        group.Files.push_back(&AEntries[k]);
      const double count = double(end - i);
      // Weighs the group by the bytes of all its possible pairs: three files of 100 bytes count
      // 100 * 3 * 2 / 2 = 300.
      total += double(group.Size) * count * (count - 1) / 2;
      groups.push_back(std::move(group));
    }
    i = end;
  }
  TSearch search(ACompare, AProgress, ACancel);
  search.SetTotal(total);
  for (const TSizeGroup& group : groups) {
    search.Group(group);
    if (search.Cancelled())
      break;
  }
  if (ACancelled)
    *ACancelled = search.Cancelled();
  QStringList pairs = std::move(search.Pairs());
  std::sort(pairs.begin(), pairs.end(), PairBefore);
  return pairs;
}

// Name and size are taken from the list's records, without a look at the disk here.
std::vector<TDuplicateEntry> DuplicateEntriesOf(const TBmpFileList& AList)
{
  std::vector<TDuplicateEntry> entries;
  entries.reserve(std::size_t(AList.Count()));
  for (int i = 0; i < AList.Count(); ++i)
    entries.push_back({AList.Items(i)->FileName, AList.Items(i)->FileSize});
  return entries;
}

QString DuplicatesSummary(qsizetype APairs, qsizetype AFiles)
{
  return FormatMainText(slngDupResults,
                        {FormatCountText(qint64(APairs)), FormatCountText(qint64(AFiles))});
}

QStringList SearchDuplicates(QWidget* AOwner, const std::vector<TDuplicateEntry>& AEntries,
                             bool* ACancelled)
{
  // The comparison handles events, so the window can be destroyed during the search, for example
  // together with its owner. The guarded pointer then turns null, which the callbacks and the end
  // of this function test.
  QPointer<TfmWait> wait = new TfmWait(AOwner);
  wait->Show(slngDupStatHeader, slngDupSearching);
  TTimeLeft timeLeft;
  TBdTimer pace(0);
  bool first = true;
  const TDuplicateProgress progress = [&](int percent, const QString& a, const QString& b) {
    // The first step is shown at once; later ones wait for the timer.
    if (!wait || (!first && !pace.TimeOut()))
      return;
    first = false;
    pace.SetTime(kShowMs);
    wait->ProgressStatus(percent,
                         FormatMainText(slngDupComparing, {NameOf(a).toString(), NameOf(b).toString()}),
                         timeLeft.EstimateTimeLeft(float(percent)));
  };
  // The search's own blocks: a nested search (the comparison handles
  // events) reads into its own.
  TCompareBuffers buffers;
  // Reports a failed file where it happens. The search does not compare a failed file again, so
  // each one brings a single message.
  const TDuplicateCompare compare = [&buffers](const QString& a, const QString& b) {
    double throughput = 0;
    std::int64_t size = 0;
    const int result = CompareFiles(a, b, throughput, size, buffers);
    if (result == cfOpenError1 || result == cfOpenError2)
      ShowMessageDlg(QStringLiteral("File open error \"%1\".").arg(result == cfOpenError1 ? a : b),
                     mtError, mbOK, 0);
    else if (result == cfReadError1 || result == cfReadError2)
      ShowMessageDlg(QStringLiteral("File read error \"%1\".").arg(result == cfReadError1 ? a : b),
                     mtError, mbOK, 0);
    return result;
  };
  // A window that is gone counts as a cancel, since nobody could press the button any more.
  const TDuplicateCancel cancel = [&] { return !wait || wait->Cancelled(); };
  QStringList pairs = FindDuplicatePairs(AEntries, compare, progress, cancel, ACancelled);
  if (wait) {
    wait->ProgressStatus(100, slngDupSorting, QString());
    wait->Close();
    wait->Release();
  }
  return pairs;
}

void ExecuteDuplicatesSearch(const TDuplicatesSearchHost& AHost)
{
  bool redo = true;
  while (redo) {
    redo = false;
    // Fetched anew in each round, because a delete or a refresh may have changed what the host
    // lists.
    const std::vector<TDuplicateEntry> entries = AHost.Entries ? AHost.Entries()
                                                               : std::vector<TDuplicateEntry>();
    if (entries.size() < 2)
      return;
    // No cancel flag is asked for: after a cancel the dialog offers the pairs found so far.
    const QStringList pairs = SearchDuplicates(AHost.Owner, entries);
    const QString summary = DuplicatesSummary(pairs.size(), qsizetype(entries.size()));
    if (pairs.isEmpty()) {
      ShowMessageDlg(summary, mtInformation, mbOK, 0);
      return;
    }
    // Lets pending events, those of the closed wait window among them, be handled before the
    // dialog opens.
    QCoreApplication::processEvents();
    bool changed = false;
    // A host may bring its own dialog; it has to set redo and changed through the references as
    // Execute does.
    if (AHost.RunDialog) {
      AHost.RunDialog(summary, pairs, redo, changed);
    } else {
      TfmDuplicates dialog(AHost.Owner);
      // A copy, because the dialog removes pairs from the list it is given.
      QStringList list = pairs;
      dialog.Execute(summary, list, redo, changed, AHost.GridList);
    }
    // Comes before the next round, so that a repeated search starts from the refreshed folder.
    if ((changed || redo) && AHost.RefreshFolder)
      AHost.RefreshFolder();
  }
}
