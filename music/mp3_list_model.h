#pragma once
// TMP3ListModel: the rows of a track list over its own copy of a record
// list, in nine columns (title, artist, album, duration, track, year, genre,
// bit rate, sample rate), sorted by a column in either direction, with one
// active (playing) row. It holds no items: every cell is read from its
// record when asked for, so a list of tens of thousands of records costs
// one pointer per row.
#include "music/mp3_tag_list.h"

#include <QAbstractTableModel>

class TImageList;

class TMP3ListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  static constexpr int kColumnCount = 9;

  explicit TMP3ListModel(QObject* parent = nullptr);

  // The pictures of the rows (not owned).
  void SetImages(const TImageList* images) { FImages = images; }

  // Shows a copy of the list (nothing for nullptr) in the current order.
  void Setup(const TMP3TagRefList* list);
  // No column sorted (-1) keeps the list's own order; a descending
  // direction reverses the column's order. The active record stays active.
  void SetSortOrder(int column, bool forward);
  int SortedCol() const { return FSortedCol; }
  bool Forward() const { return FForward; }
  // Sorts the copy by the column and direction.
  void UpdateOrder();

  const TMP3TagRefList& Tags() const { return FTags; }
  int Count() const { return FTags.Count(); }
  PMP3Tag Tag(int row) const { return FTags.GetEntry(row); }
  // The first row of the record, -1 when it is not shown.
  int RowOf(const TMP3Tag* tag) const;

  // -1 for none.
  int ActiveIdx() const { return FActiveIdx; }
  void SetActiveIdx(int row);
  // The summed duration of the rows in ms.
  qint64 Duration() const { return FTags.TotalDuration(); }

  // A record of a row was changed in place.
  void RowChanged(int row);
  // The records were changed in place, or the captions were translated.
  void AllChanged();

  // The text of a record in a column.
  static QString CellText(int column, const TMP3Tag& tag);
  static TMP3SortBy SortOfColumn(int column);
  static QString ColumnCaption(int column);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  TMP3TagRefList FTags;
  const TImageList* FImages = nullptr;
  int FSortedCol = -1;
  bool FForward = true;
  int FActiveIdx = -1;
};
