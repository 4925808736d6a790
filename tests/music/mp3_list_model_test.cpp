/*
 * Checks the list model that shows a tag list as a sortable table. The fixture fills a list from
 * kRows and hands its address to the model; the tests then sort by column and read the order back
 * as a string of file numbers. Further tests cover the active record, a repeated Setup and the
 * text of the cells. The list is declared before the model, so it is destroyed after it.
 */
#include "music/mp3_list_model.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

struct TRow {
  const char* file;
  const char* title;
  const char* artist;
  const char* album;
  int duration;
  int track;
  const char* year;
  const char* genre;
  int bitRate;
  int sampleRate;
};

// Every column orders these four differently from the file names.
const TRow kRows[] = {
    {"/m/1.mp3", "Delta", "Abba", "Zoo", 4000, 2, "1999", "Rock", 320, 44100},
    {"/m/2.mp3", "", "Queen", "Arena", 1000, 4, "1975", "Pop", 128, 22050},
    {"/m/3.mp3", "Alpha", "Beatles", "Moon", 3000, 1, "2011", "Jazz", 192, 48000},
    {"/m/4.mp3", "Bravo", "Cure", "Kiss", 2000, 3, "1980", "Blues", 64, 32000},
};

class ListModelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (const TRow& r : kRows) {
      TMP3Tag tag;
      tag.FileName = r.file;
      tag.Title = r.title;
      tag.Artist = r.artist;
      tag.Album = r.album;
      tag.Duration = r.duration;
      tag.Track = static_cast<std::uint16_t>(r.track);
      tag.TrackString = QString::number(r.track);
      tag.Year = r.year;
      tag.Genre = r.genre;
      tag.BitRate = static_cast<std::uint16_t>(r.bitRate);
      tag.SampleRate = static_cast<std::uint16_t>(r.sampleRate);
      list.AddTag(tag);
    }
    model.Setup(&list);
  }

  QString Files() const
  {
    QString files;
    // Takes the character after "/m/", so file numbers must have one digit. Rows in the order 2,
    // 4, 3, 1 give "2431".
    for (int row = 0; row < model.Count(); ++row)
      files += model.Tag(row)->FileName.mid(3, 1);
    return files;
  }

  TMP3TagList list;
  TMP3ListModel model;
};

struct SortRow {
  const char* name;
  int column;
  const char* forward;  // the file numbers top to bottom
};
PICROVA_PRINT_ROW_BY_NAME(SortRow)

class ListModelSort : public ListModelTest, public ::testing::WithParamInterface<SortRow> {};

TEST_P(ListModelSort, EachColumnBothWays)
{
  const SortRow& row = GetParam();
  model.SetSortOrder(row.column, true);
  EXPECT_EQ(Files(), row.forward);
  model.SetSortOrder(row.column, false);
  QString backward = row.forward;
  // A plain reversal is right only because no column holds the same value twice; equal values
  // would need a rule for ties.
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(Files(), backward);
}

// File 2 has no title and sorts as "2.mp3", ahead of the letters. Bit rates compare as numbers: as
// text, 64 would come last and the order would be "2314". The printed name becomes part of the
// test's name, so it must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ListModelSort,
                         ::testing::Values(SortRow{"title_or_file_name", 0, "2341"},
                                           SortRow{"artist", 1, "1342"},
                                           SortRow{"album", 2, "2431"},
                                           SortRow{"duration", 3, "2431"},
                                           SortRow{"track", 4, "3142"},
                                           SortRow{"year", 5, "2413"},
                                           SortRow{"genre", 6, "4321"},
                                           SortRow{"bit_rate", 7, "4231"},
                                           SortRow{"sample_rate", 8, "2413"}),
                         ::testing::PrintToStringParamName());

TEST_F(ListModelTest, WithoutASortedColumnTheListsOrderStays)
{
  // This sorts the list itself, not the model, and Setup then takes over the new order.
  list.Sortby(sbDuration);
  model.Setup(&list);
  EXPECT_EQ(Files(), "2431");
  EXPECT_EQ(model.SortedCol(), -1);
  model.SetSortOrder(-1, false);
  // Column -1 means unsorted, so the backward request is dropped and the direction reads as
  // forward.
  EXPECT_TRUE(model.Forward());
  EXPECT_EQ(Files(), "2431");
}

TEST_F(ListModelTest, ANewListIsShownInTheCurrentOrder)
{
  model.SetSortOrder(1, false);
  model.Setup(&list);
  // Artists backward: Queen, Cure, Beatles, Abba. The total below is 4000 + 1000 + 3000 + 2000
  // milliseconds.
  EXPECT_EQ(Files(), "2431");
  EXPECT_EQ(model.Duration(), 10000);
}

TEST_F(ListModelTest, TheActiveRecordStaysActiveThroughASort)
{
  model.SetActiveIdx(0);
  const PMP3Tag active = model.Tag(0);
  model.SetSortOrder(3, true);
  // Sorting by duration moves the record from row 0 to row 3, so the active index has to follow
  // it.
  EXPECT_EQ(model.Tag(model.ActiveIdx()), active);
  // Only rows 0 to 3 exist; an index beyond them leaves no active record.
  model.SetActiveIdx(7);
  EXPECT_EQ(model.ActiveIdx(), -1);
}

TEST_F(ListModelTest, CellsAndCaptions)
{
  // Fixes the decimal point in "44.1 kHz", which would follow the system's locale otherwise. The
  // default is global to the process, hence the reset at the end.
  QLocale::setDefault(QLocale::c());
  const auto cell = [this](int row, int column) {
    return model.data(model.index(row, column)).toString();
  };
  EXPECT_EQ(cell(0, 0), "Delta");
  EXPECT_EQ(cell(1, 0), "2.mp3");  // no title: the file name without folder
  EXPECT_EQ(cell(0, 3), "0:04");
  EXPECT_EQ(cell(0, 4), "2");
  EXPECT_EQ(cell(0, 7), "320 kbps");
  EXPECT_EQ(cell(0, 8), "44.1 kHz");
  EXPECT_EQ(model.headerData(7, Qt::Horizontal).toString(), "Bit Rate");
  // Masked because the value may carry vertical alignment bits too.
  EXPECT_EQ(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
            Qt::AlignRight);
  EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, 0);
  QLocale::setDefault(QLocale::system());
}

}  // namespace
