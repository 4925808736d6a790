#include "app/tools/tool_actions.h"

#include <gtest/gtest.h>

#include "imaging/bmp_file_list.h"

#include <QSet>

namespace {

TEST(ScanTargetName, CountsUpFromTheLastNumberPastExistingFiles)
{
  QSet<QString> existing{"/scans/2024-0315_001.jpg", "/scans/2024-0315_002.jpg"};
  const auto exists = [&existing](const QString& name) { return existing.contains(name); };
  int last = 0;
  const QDate day(2024, 3, 15);
  EXPECT_EQ(ScanTargetName("/scans/", "/cwd/", day, last, ".jpg", exists),
            "/scans/2024-0315_003.jpg");
  EXPECT_EQ(last, 3);
  existing.insert("/scans/2024-0315_003.jpg");
  EXPECT_EQ(ScanTargetName("/scans", "/cwd/", day, last, ".png", exists),
            "/scans/2024-0315_004.png");
}

TEST(ScanTargetName, TwoScansOfADayIntoAnEmptyFolder)
{
  QSet<QString> written;
  const auto exists = [&written](const QString& name) { return written.contains(name); };
  int last = 0;
  const QDate day(2025, 12, 1);
  written.insert(ScanTargetName("/empty/", "", day, last, ".bmp", exists));
  written.insert(ScanTargetName("/empty/", "", day, last, ".bmp", exists));
  EXPECT_EQ(written, (QSet<QString>{"/empty/2025-1201_001.bmp", "/empty/2025-1201_002.bmp"}));
}

TEST(ScanTargetName, AnEmptyTargetFolderIsTheCurrentFolder)
{
  int last = 0;
  EXPECT_EQ(ScanTargetName("", "/photos/", QDate(2024, 1, 2), last, ".jpg",
                           [](const QString&) { return false; }),
            "/photos/2024-0102_001.jpg");
}

TEST(DuplicateEntries, TheListedFilesWithTheirSizes)
{
  TBmpFileList list;
  const timespec time{1700000000, 0};
  list.AddFile("/p/a.jpg", time, 10, tfbImage);
  list.AddFile("/p/b.mp3", time, 20, tfbSoundMP3);
  const std::vector<TDuplicateEntry> entries = DuplicateEntries(list);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].FileName, "/p/a.jpg");
  EXPECT_EQ(entries[0].Size, 10);
  EXPECT_EQ(entries[1].Size, 20);
}

}  // namespace
