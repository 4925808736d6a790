#pragma once
// The file list view's model over the window's TBmpFileList: the list owns
// no items, it is told how many rows it has and reads each row's texts from
// the entry when it is drawn. Columns: file name, size, modification time,
// folder.
#include "imaging/thumbs/bmp_file_list.h"

#include <QAbstractTableModel>
#include <QLocale>

class TFileListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { colFileName, colSize, colModified, colLocation, colCount };

  explicit TFileListModel(const TBmpFileList& list, QObject* parent = nullptr);

  // The number of rows the view shows; rows beyond the list's entries are
  // empty. The rows keep the files of the entries at this moment: while the
  // list is refilled (a listing under way) a row goes on naming the file it
  // showed, and shows no size or date that belong to another file.
  void SetItemCount(int count);
  // The full path of the file the row shows; empty for a row that shows none.
  [[nodiscard]] QString FileNameOfRow(int row) const;
  [[nodiscard]] int ItemCount() const { return FItemCount; }
  // The column captions, and the locale of the sizes and times.
  void SetCaptions(const QStringList& captions);
  void SetLocale(const QLocale& locale) { FLocale = locale; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The text of a cell, as the view shows it.
  [[nodiscard]] QString CellText(int row, int column) const;

 private:
  const TBmpFileList& FList;
  int FItemCount = 0;
  QStringList FShown;
  QStringList FCaptions;
  QLocale FLocale;
};
