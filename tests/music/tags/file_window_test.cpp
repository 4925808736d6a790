// The window the tag and stream readers of one file read through: every
// read gives the file's own bytes, wherever it lies (in one window, across
// two, larger than a window, at the end, past it), in any order.
#include "music/tags/file_window.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace {

// Bytes in which no two offsets near each other look alike: the offset's
// low and high byte.
QByteArray Pattern(qint64 size)
{
  QByteArray bytes;
  bytes.reserve(size);
  while (bytes.size() < size)
    bytes.append(static_cast<char>((bytes.size() ^ (bytes.size() >> 8)) & 0xFF));
  return bytes;
}

struct WindowRow {
  const char* name;
  qint64 fileSize;
  std::vector<std::pair<qint64, qint64>> reads;  // offset and count, in order
};
PICROVA_PRINT_ROW_BY_NAME(WindowRow)

class FileWindowReads : public ::testing::TestWithParam<WindowRow> {};

TEST_P(FileWindowReads, GiveTheFilesOwnBytes)
{
  const WindowRow& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("song.mp3");
  const QByteArray bytes = Pattern(row.fileSize);
  testenv::WriteFile(path, bytes);

  TTagFileReader file;
  ASSERT_TRUE(file.Open(path));
  QIODevice& device = file.Device();
  EXPECT_EQ(device.size(), row.fileSize);
  for (const auto& [offset, count] : row.reads) {
    SCOPED_TRACE(testing::Message() << "offset " << offset << ", count " << count);
    ASSERT_TRUE(device.seek(offset));
    const QByteArray got = device.read(count);
    EXPECT_EQ(got, bytes.mid(offset, count));
  }
}

constexpr qint64 W = TFileWindow::kWindowSize;

INSTANTIATE_TEST_SUITE_P(
    Rows, FileWindowReads,
    ::testing::Values(
        // As the readers of one file go: the tag header and frames, the
        // ID3v1 tag, the first frame after the tag, the encoder's signature.
        WindowRow{"tags_then_stream_then_signature",
                  60000,
                  {{0, 10}, {10, 10}, {20, 300}, {60000 - 128, 128}, {320, 3458},
                   {60000 - 3586, 3458}}},
        WindowRow{"across_two_windows", 3 * W, {{W - 5, 10}, {W + 3, 2}, {W - 20, 40}}},
        WindowRow{"larger_than_a_window", 5 * W, {{100, 2 * W + 17}, {50, 10}}},
        WindowRow{"file_smaller_than_a_window", 500, {{490, 128}, {0, 10}, {100, 3458}}},
        WindowRow{"past_the_end", 2 * W, {{2 * W - 4, 100}, {2 * W, 10}, {3 * W, 10}}},
        WindowRow{"three_places_in_turn",
                  10 * W,
                  {{0, 10}, {5 * W, 10}, {10 * W - 10, 10}, {3, 4}, {5 * W + 2, 4},
                   {10 * W - 128, 128}}}));

TEST(FileWindow, OpenRefusesWhatIsNoRegularFile)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TTagFileReader file;
  QString error;
  EXPECT_FALSE(file.Open(dir.path(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(file.Open(dir.filePath("missing.mp3")));
}

}  // namespace
