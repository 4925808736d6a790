/*
 * Checks how the file list model turns a TBmpFileList into table rows. The number of rows comes
 * from SetItemCount and not from the list, so the two can disagree, and the tests look at what a
 * row shows then. A row has the file name it was given at the last SetItemCount, while size and
 * date also need the list's entry at that place to be the same file. SetItemCount therefore has to
 * be called again once the list is refilled.
 */
#include "app/logic/file_list_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <ctime>

namespace {

struct timespec Time(std::time_t seconds)
{
  struct timespec t{};
  t.tv_sec = seconds;
  return t;
}

TEST(FileListModel, RowsFollowTheCountAndReadTheEntries)
{
  TBmpFileList list;
  list.AddFile("/home/me/Fotos/a.jpg", Time(1700000000), 2048, tfbImage);
  TFileListModel model(list);
  model.SetLocale(QLocale::c());
  EXPECT_EQ(model.rowCount(), 0);
  // Two rows are announced for a list of one entry, so row 1 exists in the model but has nothing
  // behind it.
  model.SetItemCount(2);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.CellText(0, TFileListModel::colFileName), "a.jpg");
  EXPECT_EQ(model.CellText(0, TFileListModel::colLocation), "/home/me/Fotos");
  EXPECT_FALSE(model.CellText(0, TFileListModel::colSize).isEmpty());
  EXPECT_FALSE(model.CellText(0, TFileListModel::colModified).isEmpty());
  // A row the list does not have yet stays empty rather than reading past it.
  EXPECT_TRUE(model.CellText(1, TFileListModel::colFileName).isEmpty());
  EXPECT_TRUE(model.CellText(-1, TFileListModel::colFileName).isEmpty());
  model.SetItemCount(-3);
  EXPECT_EQ(model.rowCount(), 0);
}

// While the list is refilled (a listing under way) each row goes on naming
// the file it showed, and shows no size or date of the file that has come
// to sit at its place.
TEST(FileListModel, RowsKeepTheirFilesWhileTheListIsRefilled)
{
  TBmpFileList list;
  list.AddFile("/p/a.jpg", Time(1700000000), 2048, tfbImage);
  list.AddFile("/p/b.jpg", Time(1700000000), 4096, tfbImage);
  TFileListModel model(list);
  model.SetLocale(QLocale::c());
  model.SetItemCount(2);
  list.Clear();
  // Entry 0 is now b.jpg while row 0 still names a.jpg, and row 1 has no entry at all, so both
  // sizes come out empty.
  list.AddFile("/p/b.jpg", Time(1700000000), 4096, tfbImage);
  EXPECT_EQ(model.FileNameOfRow(0), "/p/a.jpg");
  EXPECT_EQ(model.FileNameOfRow(1), "/p/b.jpg");
  EXPECT_EQ(model.CellText(0, TFileListModel::colFileName), "a.jpg");
  EXPECT_TRUE(model.CellText(0, TFileListModel::colSize).isEmpty());
  EXPECT_TRUE(model.CellText(1, TFileListModel::colSize).isEmpty());
  EXPECT_TRUE(model.FileNameOfRow(2).isEmpty());
  model.SetItemCount(list.Count());
  EXPECT_EQ(model.FileNameOfRow(0), "/p/b.jpg");
  EXPECT_FALSE(model.CellText(0, TFileListModel::colSize).isEmpty());
}

TEST(FileListModel, CaptionsAndTheSizeColumnAlignment)
{
  TBmpFileList list;
  TFileListModel model(list);
  EXPECT_EQ(model.headerData(TFileListModel::colSize, Qt::Horizontal).toString(), "Size");
  EXPECT_EQ(model.headerData(TFileListModel::colModified, Qt::Horizontal).toString(), "Modified");
  EXPECT_EQ(model.headerData(TFileListModel::colSize, Qt::Horizontal, Qt::TextAlignmentRole)
                .toInt(),
            int(Qt::AlignRight | Qt::AlignVCenter));
  // The spy starts before the captions are replaced: four new captions must give one
  // headerDataChanged, not four.
  QSignalSpy spy(&model, &QAbstractItemModel::headerDataChanged);
  model.SetCaptions({"Datei", "Größe", "Geändert", "Ort"});
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(model.headerData(TFileListModel::colLocation, Qt::Horizontal).toString(), "Ort");
}

}  // namespace
