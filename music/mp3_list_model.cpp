/*
 * Presents a track list as a table for Qt's views. Setup takes the entries into a list of the
 * model's own, so sorting here leaves the caller's list in its order. A sort column of -1 means
 * the order as given; UpdateOrder applies a changed order and moves the selection and the active
 * row along with their records. The active row is held as a row number, and the first column's
 * icon depends on it.
 */
#include "music/mp3_list_model.h"

#include "core/controls/draw_helpers.h"
#include "music/mp3_texts.h"
#include "music/mp3_tree_model.h"

#include <QHash>

namespace {

// The list columns by their row types, in the order they are shown.
constexpr TMP3RowType kColumnRows[TMP3ListModel::kColumnCount] = {
    rtTitle, rtArtist, rtAlbum, rtDuration, rtTrack, rtYear, rtGenre, rtBitRate, rtSampleRate};

// Indexed by the same column number as kColumnRows, so a column moved in one must move in the
// other, or a click on a header sorts by another field.
constexpr TMP3SortBy kColumnSorts[TMP3ListModel::kColumnCount] = {
    sbTitle, sbArtist, sbAlbum, sbDuration, sbTrack, sbYear, sbGenre, sbBitRate, sbSampleRate};

}  // namespace

TMP3ListModel::TMP3ListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString TMP3ListModel::CellText(int column, const TMP3Tag& tag)
{
  if (column < 0 || column >= kColumnCount)
    return QString();
  // A track without a title shows its file name: "/music/a/song.mp3" gives "song.mp3". Without a
  // slash lastIndexOf gives -1, and the whole name is kept.
  if (column == 0 && tag.Title.isEmpty())
    return tag.FileName.mid(tag.FileName.lastIndexOf(u'/') + 1);
  return GetMP3ColumnText(kColumnRows[column], tag);
}

TMP3SortBy TMP3ListModel::SortOfColumn(int column)
{
  return column >= 0 && column < kColumnCount ? kColumnSorts[column] : sbFileName;
}

QString TMP3ListModel::ColumnCaption(int column)
{
  return column >= 0 && column < kColumnCount ? GetMP3ColumnCaption(kColumnRows[column])
                                              : QString();
}

void TMP3ListModel::Setup(const TMP3TagRefList* list)
{
  // A reset makes views drop their selection and persistent indexes, unlike the layout change in
  // UpdateOrder, which keeps them.
  beginResetModel();
  FTags.Clear();
  if (list) {
    FTags.FastAssign(*list);
    if (FSortedCol >= 0)
      FTags.Sortby(SortOfColumn(FSortedCol));
    if (!FForward)
      FTags.Reverse();
  }
  // The active row is kept by number: row 7 stays 7 in a list of ten and becomes -1 in a list of
  // five.
  if (FActiveIdx >= FTags.Count())
    FActiveIdx = -1;
  endResetModel();
}

void TMP3ListModel::SetSortOrder(int column, bool forward)
{
  FSortedCol = column >= 0 && column < kColumnCount ? column : -1;
  // Without a sort column the direction is forced to forward, so that UpdateOrder neither sorts
  // nor reverses.
  FForward = FSortedCol < 0 || forward;
  UpdateOrder();
}

void TMP3ListModel::UpdateOrder()
{
  // The active record, like the held ones below, must be fetched before the sort, since afterwards
  // the same row number means another record.
  const PMP3Tag active = Tag(FActiveIdx);
  // This signal comes before the persistent indexes are read, because views may create more of
  // them in answer to it.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  QList<PMP3Tag> held;
  held.reserve(before.size());
  for (const QModelIndex& index : before)
    held.append(Tag(index.row()));
  if (FSortedCol >= 0)
    FTags.Sortby(SortOfColumn(FSortedCol));
  if (!FForward)
    FTags.Reverse();
  // Persistent indexes (the view's selection and current row) follow their
  // records.
  QHash<const TMP3Tag*, int> rows;
  rows.reserve(FTags.Count());
  // Going from the last row to the first lets the lowest row win for a record listed twice: in
  // rows 2 and 5, the entry for 5 is overwritten by 2.
  for (int row = FTags.Count() - 1; row >= 0; --row)
    rows.insert(FTags.GetEntry(row), row);
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    // The new indexes must match the old ones in number and order, so a record that is not found
    // still takes its place, as an invalid index.
    const int row = rows.value(held[i], -1);
    after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
  }
  changePersistentIndexList(before, after);
  FActiveIdx = active ? rows.value(active, -1) : -1;
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TMP3ListModel::RowOf(const TMP3Tag* tag) const
{
  if (!tag)
    return -1;
  // The cast only matches the list's element type for the comparison; nothing is written through
  // it. A record not in the list gives -1.
  return static_cast<int>(FTags.Items().indexOf(const_cast<PMP3Tag>(tag)));
}

void TMP3ListModel::SetActiveIdx(int row)
{
  if (row < -1 || row >= FTags.Count())
    row = -1;
  if (row == FActiveIdx)
    return;
  const int old = FActiveIdx;
  // Set before the signals, so that a view repainting at once gets the plain icon for the old row
  // and the active one for the new. RowChanged ignores a -1 on either side.
  FActiveIdx = row;
  RowChanged(old);
  RowChanged(row);
}

void TMP3ListModel::RowChanged(int row)
{
  if (row < 0 || row >= FTags.Count())
    return;
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void TMP3ListModel::AllChanged()
{
  if (FTags.Count() > 0)
    emit dataChanged(index(0, 0), index(FTags.Count() - 1, kColumnCount - 1));
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int TMP3ListModel::rowCount(const QModelIndex& parent) const
{
  // Rows have no children, so a valid parent has none; only the invisible root has the tracks.
  return parent.isValid() ? 0 : FTags.Count();
}

int TMP3ListModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TMP3ListModel::data(const QModelIndex& index, int role) const
{
  const PMP3Tag tag = index.isValid() ? Tag(index.row()) : nullptr;
  if (!tag)
    return QVariant();
  switch (role) {
  case Qt::DisplayRole:
    return CellText(index.column(), *tag);
  case Qt::DecorationRole: {
    if (index.column() != 0 || !FImages)
      return QVariant();
    const int image = index.row() == FActiveIdx ? mp3img::kActiveTrack : mp3img::kTrack;
    return image < FImages->Count() ? QVariant(FImages->Image(image)) : QVariant();
  }
  case Qt::TextAlignmentRole:
    // Columns 3 and 4 are the duration and the track number in kColumnRows; headerData repeats
    // these numbers to align the captions with them.
    if (index.column() == 3 || index.column() == 4)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  default:
    return QVariant();
  }
}

QVariant TMP3ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal)
    return QVariant();
  if (role == Qt::DisplayRole)
    return ColumnCaption(section);
  if (role == Qt::TextAlignmentRole && (section == 3 || section == 4))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return QVariant();
}

Qt::ItemFlags TMP3ListModel::flags(const QModelIndex& index) const
{
  // An invalid index stands for the area outside the rows, so a drop is accepted there too, even
  // on an empty list.
  if (!index.isValid())
    return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
         Qt::ItemIsDropEnabled;
}
