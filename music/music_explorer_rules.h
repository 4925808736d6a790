#pragma once
// The music explorer's rules without widgets: the next title of the play
// list, the Ctrl+Up and Ctrl+Down moves, which drops are taken and what a
// drop on the tree changes, the play list as clipboard text and as M3U
// lines, the table of a list for the spreadsheet export, and which actions
// are enabled in a given state.
#include "music/mp3_tag_list.h"
#include "music/mp3_tree_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

// ---- lists and columns

// The explorer's lists: the index, the records shown in the track list, the
// play list.
enum TMP3List { mlAll, mlList, mlPlay };

// A set of list columns.
class TMP3RowTypes {
public:
  TMP3RowTypes() = default;
  TMP3RowTypes(std::initializer_list<TMP3RowType> rows);
  void Include(TMP3RowType row) { FBits |= 1u << row; }
  bool Contains(TMP3RowType row) const { return (FBits >> row) & 1u; }
  int Count() const;

private:
  unsigned FBits = 0;
};

// A table of texts with rows 0 to Rows and columns 1 to Cols.
struct TVarArray {
  int Rows = 0;
  int Cols = 0;
  QList<QStringList> Cells;  // Cells[row][col - 1]
  QString Cell(int row, int col) const { return Cells.value(row).value(col - 1); }
};

// Row 0 holds the column captions (the given title for rtFileName), row r
// the cells of record r; the columns follow the order of TMP3RowType, taking
// only the types in the set.
TVarArray BuildVarArray(const TMP3RowTypes& rowTypes, const QString& fileNameTitle, int& rows,
                        int& cols, const TMP3TagRefList& list);

// ---- the play list

// A random index from 0 to count - 1.
using TRandomIndex = std::function<int(int count)>;

// The index after the active one (-1 for none): the next, or in shuffle mode
// with more than one title a random one; past the end the first with
// repeat, else none. None without an active index inside the list.
int NextTitleIndex(int activeIdx, int count, bool shuffle, bool repeat, const TRandomIndex& random);

// One step of a move: the item at From goes to To (one place away).
struct TRowMove {
  int From = 0;
  int To = 0;
  bool operator==(const TRowMove&) const = default;
};

// The steps that move every selected row one place up or down, in the order
// they are applied (from the top for up, from the bottom for down); none when
// the first row visited is selected.
QList<TRowMove> SelectionMoves(int count, QList<int> selectedRows, bool up);

// "%d. %s: %s [%s]" per record (number from 1, artist, title, duration),
// joined by CR LF.
QString PlayListClipboardText(const TMP3TagRefList& list);

// The lines of a play list saved as `m3uFile`: each file's path relative to
// the play list's folder.
QStringList PlayListFileLines(const TMP3TagRefList& list, const QString& m3uFile);

// ---- drops

enum class TDropSource { TrackList, PlayList, Other };

// Records dragged inside the program onto the play list: from the track list
// anywhere, from the play list itself only onto an item; never while busy.
bool AcceptPlayListDrop(TDropSource source, bool busy, bool overItem);

// Files from other programs: every one exists and is an ".mp3" or ".m3u"
// file (ignoring case), and there is at least one.
bool AcceptDroppedFiles(const QStringList& files);

// What a drop of track list records on a tree node changes.
struct TTreeDropTarget {
  TMP3NodeKind Kind = nkNone;  // nkArtist, nkGenre or nkGenreArtist take drops
  QString Artist;              // the node's texts, "<empty>" as the tree shows it
  QString Genre;
};

// The drop target of a node (Kind nkNone when the node takes no drops).
TTreeDropTarget TreeDropTargetOf(const TMP3TreeModel& model, const TTreeNode* node);

// Track list records on a node below the artist or genre root, not while
// busy.
bool AcceptTreeDrop(const TTreeDropTarget& target, TDropSource source, bool busy);

// Gives every record whose artist or genre (or both, below a genre) differs
// from the node's the node's values, and returns exactly those records;
// nothing for an "<empty>" node.
QList<PMP3Tag> ApplyTreeDrop(const TTreeDropTarget& target, const QList<PMP3Tag>& records);

// ---- actions

enum class TTreeBranch { None, Volume, Artist, Album, Genre, PlayList };

// The branch of the tree a node kind lies in (the root or below it).
TTreeBranch BranchOf(TMP3NodeKind kind);

// What the enabling of the actions looks at.
struct TExplorerState {
  bool Busy = false;           // an index or play list operation runs
  bool Browsing = false;       // a browse thread runs
  bool Updating = false;       // a tag update writes files (Busy too)
  bool BrowseRequestSet = false;
  bool CopyFilesSet = false;
  int TreeNodes = 0;
  TTreeBranch TreeBranch = TTreeBranch::None;  // of the selected node
  int IndexCount = 0;
  int TrackCount = 0;     // rows of the track list
  int TrackSelected = 0;  // selected rows of the track list
  int PlayListCount = 0;  // records of the play list
  int PlayCount = 0;      // rows of the play list view
  int PlaySelected = 0;
};

struct TExplorerActionStates {
  bool TvBrowse = false;
  bool TvExpand = false;
  bool TvCollapse = false;
  bool TvFind = false;
  bool LvPlayPlay = false;
  bool LvPlayFind = false;
  bool LvPlayDel = false;
  bool LvPlayDelAll = false;
  bool LvPlaySelAll = false;
  bool LvPlayEdit = false;
  bool LvPlayLoad = false;
  bool LvPlaySave = false;
  bool LvPlayExport = false;
  bool LvPlayCopy = false;
  bool LvPlayShuffle = true;
  bool LvPlayRepeat = true;
  bool LvMP3Play = false;
  bool LvMP3Add = false;
  bool LvMP3Find = false;
  bool LvMP3SelAll = false;
  bool LvMP3Edit = false;
  bool LvMP3FileDel = false;
  bool LvMp3InGenre = false;
  bool LvMp3InArtist = false;
  bool LvMp3InAlbum = false;
  bool operator==(const TExplorerActionStates&) const = default;
};

TExplorerActionStates ExplorerActionStates(const TExplorerState& state);
