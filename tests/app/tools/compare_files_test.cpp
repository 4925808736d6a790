/*
 * Checks the result code, size and throughput that CompareFiles gives back for two paths. Each
 * CompareRow says what stands at the two paths and what must come out, and CompareFilesCodes
 * builds both in a temporary folder. Every row runs through two tests: one calls the overload
 * without buffers, the other hands in buffers that earlier comparisons have filled. A separate
 * test passes one path for both files.
 */
#include "app/tools/compare_files.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <optional>

namespace {

// What each of the two paths is: a file of these bytes, a folder, nothing.
enum class TKind { File, Folder, Missing };

struct CompareRow {
  const char* name;
  TKind kind1;
  QByteArray bytes1;
  TKind kind2;
  QByteArray bytes2;
  int result;
  std::optional<std::int64_t> size;  // none: Size is not set
};
PICROVA_PRINT_ROW_BY_NAME(CompareRow)

QByteArray Pattern(qsizetype size, char last)
{
  QByteArray bytes(size, '\0');
  // 31 and 251 share no factor, so 251 different values pass before the bytes repeat: i = 1 gives
  // 31, i = 9 gives 279 % 251 = 28.
  for (qsizetype i = 0; i < size; ++i)
    bytes[i] = char(i * 31 % 251);
  // Two patterns of one size can differ in this byte alone. An empty pattern has no last byte to
  // set.
  if (size > 0)
    bytes[size - 1] = last;
  return bytes;
}

class CompareFilesCodes : public ::testing::TestWithParam<CompareRow> {
 protected:
  QString Make(const char* name, TKind kind, const QByteArray& bytes)
  {
    const QString path = QDir(FDir.path()).filePath(QString::fromLatin1(name));
    if (kind == TKind::File)
      testenv::WriteFile(path, bytes);
    else if (kind == TKind::Folder)
      QDir().mkpath(path);
    // For Missing nothing is created but the path is still returned, so the comparison gets a name
    // it cannot open.
    return path;
  }
  QTemporaryDir FDir;
};

TEST_P(CompareFilesCodes, Result)
{
  const CompareRow& row = GetParam();
  const QString one = Make("one", row.kind1, row.bytes1);
  const QString two = Make("two", row.kind2, row.bytes2);
  // Starts below zero so that the check for 0 or more proves it was set, also in the rows where a
  // file does not open.
  double throughput = -1;
  // -1 marks a size left alone and keeps it apart from the real size 0 of two empty files.
  std::int64_t size = -1;
  EXPECT_EQ(CompareFiles(one, two, throughput, size), row.result);
  EXPECT_EQ(size, row.size.value_or(-1));
  EXPECT_GE(throughput, 0.0);
}

// The same comparison into blocks that an earlier one left full of other
// bytes, different in each block: only what is read counts.
TEST_P(CompareFilesCodes, ResultInBlocksUsedBefore)
{
  const CompareRow& row = GetParam();
  TCompareBuffers buffers;
  // Each file fills a whole block, so a shorter file read afterwards leaves old bytes behind its
  // end. Comparing full blocks would then meet 0x11 against 0x22 and call "abc" and "abc"
  // different.
  const QString ones = Make("ones", TKind::File, QByteArray(kCompareBlockSize, '\x11'));
  const QString twos = Make("twos", TKind::File, QByteArray(kCompareBlockSize, '\x22'));
  double throughput = -1;
  std::int64_t size = -1;
  ASSERT_EQ(CompareFiles(ones, twos, throughput, size, buffers), cfContentDiffers);
  const QString one = Make("one", row.kind1, row.bytes1);
  const QString two = Make("two", row.kind2, row.bytes2);
  // The comparison before has set the size; without the reset a row that expects none would see
  // the block size.
  size = -1;
  EXPECT_EQ(CompareFiles(one, two, throughput, size, buffers), row.result);
  EXPECT_EQ(size, row.size.value_or(-1));
  // And the other way round, each block now left with the other's bytes.
  ASSERT_EQ(CompareFiles(twos, ones, throughput, size, buffers), cfContentDiffers);
  size = -1;
  EXPECT_EQ(CompareFiles(one, two, throughput, size, buffers), row.result);
  EXPECT_EQ(size, row.size.value_or(-1));
}

// The second block holds a single byte, the one in which the 'x' and 'y' patterns differ.
const qsizetype kPastOneBlock = kCompareBlockSize + 1;

INSTANTIATE_TEST_SUITE_P(
    Codes, CompareFilesCodes,
    ::testing::Values(
        CompareRow{"TwoEmptyFiles", TKind::File, {}, TKind::File, {}, cfIdentical, 0},
        CompareRow{"EqualSmallFiles", TKind::File, "abc", TKind::File, "abc", cfIdentical, 3},
        CompareRow{"EqualAcrossABlock", TKind::File, Pattern(kPastOneBlock, 'x'), TKind::File,
                   Pattern(kPastOneBlock, 'x'), cfIdentical, kPastOneBlock},
        CompareRow{"LastByteOfTheSecondBlock", TKind::File, Pattern(kPastOneBlock, 'x'),
                   TKind::File, Pattern(kPastOneBlock, 'y'), cfContentDiffers, kPastOneBlock},
        CompareRow{"FirstByte", TKind::File, "abc", TKind::File, "xbc", cfContentDiffers, 3},
        CompareRow{"SizesDiffer", TKind::File, "abc", TKind::File, "abcd", cfSizeDiffers,
                   std::nullopt},
        CompareRow{"FirstMissing", TKind::Missing, {}, TKind::File, "abc", cfOpenError1,
                   std::nullopt},
        CompareRow{"SecondMissing", TKind::File, "abc", TKind::Missing, {}, cfOpenError2,
                   std::nullopt},
        CompareRow{"FirstIsAFolder", TKind::Folder, {}, TKind::File, "abc", cfOpenError1,
                   std::nullopt},
        CompareRow{"SecondIsAFolder", TKind::File, "abc", TKind::Folder, {}, cfOpenError2,
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompareFiles, AFileComparedWithItselfIsIdentical)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.bin"));
  // Whole blocks without a rest: the file ends exactly where a block does.
  testenv::WriteFile(path, Pattern(3 * kCompareBlockSize, 'z'));
  double throughput = 0;
  std::int64_t size = 0;
  EXPECT_EQ(CompareFiles(path, path, throughput, size), cfIdentical);
  EXPECT_EQ(size, 3 * kCompareBlockSize);
}

}  // namespace
