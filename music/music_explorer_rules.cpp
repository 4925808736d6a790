/*
 * Holds the decisions of the music explorer as functions that keep no state: what a table or play
 * list file contains, which title follows, how selected rows move, which drops are taken and which
 * actions are enabled. The caller passes in the current state and carries out the answer. A drop
 * on the tree goes through three of them in order: the node is turned into a target, the target is
 * accepted or not, and the records then take its values. Only that last step changes records.
 */
#include "music/music_explorer_rules.h"

#include "core/controls/draw_helpers.h"
#include "music/mp3_texts.h"
#include "printing/message_format.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// ---- lists and columns

TMP3RowTypes::TMP3RowTypes(std::initializer_list<TMP3RowType> rows)
{
  for (TMP3RowType row : rows)
    Include(row);
}

// Counts by walking the enumeration, so rtTitle must stay its first column and rtFileName its
// last. BuildVarArray relies on the same range.
int TMP3RowTypes::Count() const
{
  int count = 0;
  for (int row = rtTitle; row <= rtFileName; ++row)
    count += Contains(static_cast<TMP3RowType>(row)) ? 1 : 0;
  return count;
}

TVarArray BuildVarArray(const TMP3RowTypes& rowTypes, const QString& fileNameTitle, int& rows,
                        int& cols, const TMP3TagRefList& list)
{
  // The columns come in the order of the enumeration, whatever order the set was filled in.
  QList<TMP3RowType> columns;
  for (int row = rtTitle; row <= rtFileName; ++row) {
    if (rowTypes.Contains(static_cast<TMP3RowType>(row)))
      columns.append(static_cast<TMP3RowType>(row));
  }
  TVarArray table;
  // Rows counts the records without the header, so Cells has one line more: three records give
  // Rows 3 and four lines, with the header at index 0.
  table.Rows = rows = list.Count();
  table.Cols = cols = static_cast<int>(columns.size());
  table.Cells.reserve(table.Rows + 1);
  QStringList header;
  for (TMP3RowType row : std::as_const(columns))
    header.append(row == rtFileName ? fileNameTitle : GetMP3ColumnCaption(row));
  table.Cells.append(header);
  for (PMP3Tag tag : list.Items()) {
    QStringList cells;
    cells.reserve(columns.size());
    for (TMP3RowType row : std::as_const(columns))
      cells.append(GetMP3ColumnText(row, *tag));
    table.Cells.append(cells);
  }
  return table;
}

// ---- the play list

int NextTitleIndex(int activeIdx, int count, bool shuffle, bool repeat, const TRandomIndex& random)
{
  // Also covers an empty list, where no index is in range.
  if (activeIdx < 0 || activeIdx >= count)
    return -1;
  int next = activeIdx + 1;
  // A drawn index is held within the list, so shuffle with several titles never reaches the end
  // test below and goes on even without repeat. The draw may give the active title again. A single
  // title skips the draw and ends or repeats as usual.
  if (shuffle && count > 1 && random)
    next = std::clamp(random(count), 0, count - 1);
  // With five titles and index 4 active, next is 5: repeat gives 0, otherwise -1 ends the playing.
  if (next >= count)
    return repeat ? 0 : -1;
  return next;
}

// The moves are meant to be carried out one after the other, in the order given. Rows outside the
// list and duplicates are dropped first; the sorting is needed by unique and by the tests for the
// first and last row.
QList<TRowMove> SelectionMoves(int count, QList<int> selectedRows, bool up)
{
  QList<TRowMove> moves;
  selectedRows.erase(std::remove_if(selectedRows.begin(), selectedRows.end(),
                                    [count](int row) { return row < 0 || row >= count; }),
                     selectedRows.end());
  std::sort(selectedRows.begin(), selectedRows.end());
  selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
  if (selectedRows.isEmpty())
    return moves;
  if (up) {
    // A selection that touches the edge stays as a whole: rows 0 and 3 moved up give no moves, so
    // the distances between selected rows are kept.
    if (selectedRows.first() == 0)
      return moves;
    // Rows 1 and 2 give 1 to 0, then 2 to 1. The other way round, the first move would push row 1
    // out of its place before its own turn.
    for (int row : std::as_const(selectedRows))
      moves.append({row, row - 1});
  } else {
    if (selectedRows.last() == count - 1)
      return moves;
    // Downwards the last row goes first for the same reason: rows 1 and 2 give 2 to 3, then 1 to
    // 2.
    for (auto it = selectedRows.crbegin(); it != selectedRows.crend(); ++it)
      moves.append({*it, *it + 1});
  }
  return moves;
}

QString PlayListClipboardText(const TMP3TagRefList& list)
{
  QStringList lines;
  lines.reserve(list.Count());
  int number = 0;
  for (PMP3Tag tag : list.Items()) {
    lines.append(FormatMessage(QStringLiteral("%d. %s: %s [%s]"),
                               {QString::number(++number), tag->Artist, tag->Title,
                                FormatDurationMs(tag->Duration)}));
  }
  // The line break stands only between lines, so the last one has none and an empty list gives an
  // empty text.
  return lines.join(QStringLiteral("\r\n"));
}

// Paths are written relative to the play list's folder: for "/music/lists/a.m3u" the track
// "/music/x.mp3" becomes "../x.mp3". Both can then be moved together and the entries still fit.
QStringList PlayListFileLines(const TMP3TagRefList& list, const QString& m3uFile)
{
  const QDir folder = QFileInfo(m3uFile).absoluteDir();
  QStringList lines;
  lines.reserve(list.Count());
  for (PMP3Tag tag : list.Items())
    lines.append(folder.relativeFilePath(tag->FileName));
  return lines;
}

// ---- drops

bool AcceptPlayListDrop(TDropSource source, bool busy, bool overItem)
{
  if (busy)
    return false;
  switch (source) {
  case TDropSource::TrackList:
    return true;
  case TDropSource::PlayList:
    // Rows dragged within the play list need a row to land on, while new tracks are taken
    // anywhere.
    return overItem;
  case TDropSource::Other:
    break;
  }
  return false;
}

bool AcceptDroppedFiles(const QStringList& files)
{
  // Needed because all_of is true for an empty list.
  if (files.isEmpty())
    return false;
  // One unsuitable entry refuses the whole drop. A folder whose name ends in ".mp3" fails on
  // isFile.
  return std::all_of(files.begin(), files.end(), [](const QString& file) {
    const QFileInfo info(file);
    return info.isFile() && (file.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ||
                             file.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive));
  });
}

// Texts are copied out of the node, so the target does not depend on the node afterwards. The
// placeholder of an empty value is copied as it stands, and ApplyTreeDrop tests for it.
TTreeDropTarget TreeDropTargetOf(const TMP3TreeModel& model, const TTreeNode* node)
{
  TTreeDropTarget target;
  switch (model.Kind(node)) {
  case nkArtist:
    target.Kind = nkArtist;
    target.Artist = node->Text();
    break;
  case nkGenre:
    target.Kind = nkGenre;
    target.Genre = node->Text();
    break;
  case nkGenreArtist:
    target.Kind = nkGenreArtist;
    target.Artist = node->Text();
    target.Genre = node->Parent()->Text();
    break;
  default:
    break;
  }
  return target;
}

bool AcceptTreeDrop(const TTreeDropTarget& target, TDropSource source, bool busy)
{
  return !busy && source == TDropSource::TrackList && target.Kind != nkNone;
}

// The records are changed in place, so a caller that needs the old values must copy them before
// the call. The result lists just the records that changed, which are the ones worth writing to
// their files.
QList<PMP3Tag> ApplyTreeDrop(const TTreeDropTarget& target, const QList<PMP3Tag>& records)
{
  QList<PMP3Tag> changed;
  const bool setArtist = target.Kind == nkArtist || target.Kind == nkGenreArtist;
  const bool setGenre = target.Kind == nkGenre || target.Kind == nkGenreArtist;
  if (!setArtist && !setGenre)
    return changed;
  // The placeholder is a display text and must not get into a tag. If either needed value is the
  // placeholder, nothing is changed, not even the other field.
  if ((setArtist && target.Artist == kMP3EmptyNodeText) ||
      (setGenre && target.Genre == kMP3EmptyNodeText))
    return changed;
  for (PMP3Tag tag : records) {
    const bool artistDiffers = setArtist && tag->Artist != target.Artist;
    const bool genreDiffers = setGenre && tag->Genre != target.Genre;
    // For a target of artist "A" and genre "Rock", a record with "A" and "Pop" is listed once, and
    // one with "A" and "Rock" is left out. The comparison is exact, so a difference in case alone
    // counts as a change.
    if (!artistDiffers && !genreDiffers)
      continue;
    if (setArtist)
      tag->Artist = target.Artist;
    if (setGenre)
      tag->Genre = target.Genre;
    changed.append(tag);
  }
  return changed;
}

// ---- actions

TTreeBranch BranchOf(TMP3NodeKind kind)
{
  switch (kind) {
  case nkVolumeRoot:
  case nkFolder:
    return TTreeBranch::Volume;
  case nkArtistRoot:
  case nkArtist:
    return TTreeBranch::Artist;
  case nkAlbumRoot:
  case nkAlbum:
    return TTreeBranch::Album;
  case nkGenreRoot:
  case nkGenre:
  case nkGenreArtist:
    return TTreeBranch::Genre;
  case nkPlayListRoot:
  case nkPlayList:
    return TTreeBranch::PlayList;
  case nkNone:
    break;
  }
  return TTreeBranch::None;
}

// Works from the passed state alone, so it must be called again whenever a count, the selection or
// a mode changes.
TExplorerActionStates ExplorerActionStates(const TExplorerState& s)
{
  TExplorerActionStates a;
  // A tag update holds records that nothing may free or replace until it
  // ends; the two modes are only read when the next title is chosen.
  if (s.Updating)
    return a;
  a.TvBrowse = !s.Busy && s.BrowseRequestSet;
  a.TvExpand = !s.Busy && s.TreeNodes > 0;
  a.TvCollapse = a.TvExpand;
  a.LvMP3Find = s.IndexCount > 0 && !s.Browsing;
  a.TvFind = a.LvMP3Find;

  const bool playSelected = s.PlaySelected > 0;
  a.LvPlayPlay = playSelected;
  a.LvPlayFind = s.PlayListCount > 0;
  a.LvPlayDel = playSelected;
  a.LvPlayDelAll = playSelected;
  a.LvPlaySelAll = s.PlayCount > 0;
  // Editing, loading and saving wait until the explorer is no longer busy, whereas playing or
  // removing selected rows does not.
  a.LvPlayEdit = !s.Busy && playSelected;
  a.LvPlayLoad = !s.Busy;
  a.LvPlaySave = !s.Busy && s.PlayCount > 0;
  a.LvPlayExport = a.LvPlaySave;
  a.LvPlayCopy = a.LvPlaySave && s.CopyFilesSet;
  a.LvPlayShuffle = true;
  a.LvPlayRepeat = true;

  const bool trackSelected = s.TrackSelected > 0;
  a.LvMP3Play = trackSelected;
  a.LvMP3Add = trackSelected;
  a.LvMP3SelAll = !s.Busy && s.TrackCount > 0;
  a.LvMP3Edit = !s.Busy && trackSelected;
  a.LvMP3FileDel = !s.Browsing;
  // Locating needs exactly one record, since it leads to one node. The branch already shown is
  // left out: in the genre branch only artist and album are offered.
  const bool locate = !s.Busy && s.TrackSelected == 1;
  a.LvMp3InGenre = locate && s.TreeBranch != TTreeBranch::Genre;
  a.LvMp3InArtist = locate && s.TreeBranch != TTreeBranch::Artist;
  a.LvMp3InAlbum = locate && s.TreeBranch != TTreeBranch::Album;
  return a;
}
