#include "app/logic/file_list_model.h"

#include "app/logic/main_texts.h"
#include "core/language/common_texts.h"
#include "core/date_time.h"
#include "core/files/file_helpers.h"

#include <QFileInfo>

TFileListModel::TFileListModel(const TBmpFileList& list, QObject* parent)
    : QAbstractTableModel(parent),
      FList(list),
      FCaptions{slngDefFileName, slngSize, slngModified, slngDefLocation}
{
}

void TFileListModel::SetItemCount(int count)
{
  beginResetModel();
  FItemCount = std::max(0, count);
  FShown.clear();
  const int filled = std::min(FItemCount, FList.Count());
  FShown.reserve(filled);
  for (int i = 0; i < filled; ++i)
    FShown << FList.Items(i)->FileName;
  endResetModel();
}

QString TFileListModel::FileNameOfRow(int row) const
{
  return row >= 0 && row < FShown.size() ? FShown[row] : QString();
}

void TFileListModel::SetCaptions(const QStringList& captions)
{
  FCaptions = captions;
  emit headerDataChanged(Qt::Horizontal, 0, colCount - 1);
}

int TFileListModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : FItemCount;
}

int TFileListModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : colCount;
}

QString TFileListModel::CellText(int row, int column) const
{
  const QString shown = FileNameOfRow(row);
  if (shown.isEmpty())
    return QString();
  const QFileInfo info(shown);
  if (column == colFileName)
    return info.fileName();
  if (column == colLocation)
    return info.path();
  if (row >= FList.Count() || FList.Items(row)->FileName != shown)
    return QString();
  const TBmpFileEntry& entry = *FList.Items(row);
  switch (column) {
  case colSize: return FormatByteSize(double(entry.FileSize), FLocale);
  case colModified: {
    if (entry.FileDateLocal == 0)
      return QString();
    return FLocale.toString(datetime::DatePart(entry.FileDateLocal), QLocale::ShortFormat) +
           u' ' + FLocale.toString(datetime::TimePart(entry.FileDateLocal), QLocale::ShortFormat);
  }
  default: return QString();
  }
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid())
    return QVariant();
  if (role == Qt::DisplayRole)
    return CellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole && index.column() == colSize)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  return QVariant();
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || section < 0 || section >= FCaptions.size())
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole)
    return FCaptions[section];
  if (role == Qt::TextAlignmentRole && section == colSize)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  return QVariant();
}
