/*
 * Checks the CUT reader on images and palette files built byte by byte in memory. Halo supplies
 * the picture and PaletteFile the colours; several tests write the two side by side into a
 * temporary directory, load the image by name and compare pixels. The colours tell whether the
 * palette was used: entry i holds (i, 2i, 3i), so a coloured result cannot be mistaken for the
 * grey one in kGreyHalo. Other tests feed cut or damaged data and tell a load that reports an
 * error from one that quietly ends with an empty image.
 */
#include "imaging/readers/cut_graphic.h"

#include "tests/imaging/reader_fixtures.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace readertest;

namespace {

// A 3 x 2 image: row 0 a run of three 5s, row 1 the literal 1, 2, 3.
QByteArray Halo()
{
  // The header takes 6 bytes: width, height and a zero word. Each row starts with a word counting
  // its packed bytes, the closing 0 included: 3 for the run, 5 for the literal. That makes 6 + 5 +
  // 7 = 18 bytes, and the cuts in CUTShortData depend on these offsets.
  TFileBuilder f;
  f.Word(3).Word(2).Word(0);
  f.Word(3).Bytes({0x83, 5, 0});
  f.Word(5).Bytes({0x03, 1, 2, 3, 0});
  return f;
}

// 65535 x 4096 pixels whose rows each end at once: 3 bytes a row.
QByteArray EmptyRows()
{
  // The header declares 65535 * 4096 = 268,431,360 pixels, yet the file has only 6 + 4096 * 3 =
  // 12,294 bytes. The length 1 of a row covers just its end marker.
  TFileBuilder f;
  f.Word(65535).Word(4096).Word(0);
  for (int y = 0; y < 4096; ++y)
    f.Word(1).Byte(0);
  return f;
}

// A palette file whose entry i is (i, 2i, 3i) for `count` entries, laid out
// in blocks as the format wants.
QByteArray PaletteFile(int highestIndex, int count)
{
  // The highest index is passed apart from the count, so that a file can promise more entries than
  // it holds.
  TFileBuilder f;
  f.Text("AH").PadTo(12).Word(highestIndex).PadTo(40);
  qsizetype blockStart = 0;
  for (int i = 0; i < count; ++i) {
    // Entries take 6 bytes and must end within the first 507 bytes of a block. Entry 77 would
    // start at 40 + 77 * 6 = 502, where 5 bytes are left, so it moves to offset 512. Blocks
    // without the header hold 84 entries.
    if (blockStart + 507 - f.Size() < 6) {
      blockStart += 512;
      f.PadTo(blockStart, 0xEE);
    }
    // Each value a 16-bit word; the high byte is not part of the colour.
    f.Byte(i).Byte(0x7F).Byte(2 * i).Byte(0x7F).Byte(3 * i).Byte(0x7F);
  }
  return f;
}

const std::vector<QRgb> kGreyHalo = {Grey(5), Grey(5), Grey(5), Grey(1), Grey(2), Grey(3)};

TEST(CUTGraphic, LoadedFromBytesTheImageIsGrey)
{
  const QByteArray file = Halo();
  // The content test has to refuse these bytes, while a load by this class still decodes them.
  EXPECT_FALSE(TCUTGraphic::CanLoad(Memory(file), file.size()));
  TCUTGraphic halo;
  ASSERT_EQ(LoadError(halo, file), "");
  EXPECT_EQ(halo.Image().format(), QImage::Format_Indexed8);
  ExpectPixels(halo.Image(), 3, 2, kGreyHalo);
  EXPECT_EQ(halo.ImageProperties().Compression, TCompressionType::ctRLE);
}

struct TPaletteNameRow {
  const char* name;
  const char* imageName;
  const char* paletteName;  // null: none
  bool coloured;
};
PICROVA_PRINT_ROW_BY_NAME(TPaletteNameRow)

class CUTPaletteFile : public testing::TestWithParam<TPaletteNameRow> {};

// The palette is looked up beside the image, under its name with the last extension replaced by
// "pal" or "PAL". A palette under another name is a valid file too, so the grey result there shows
// that only the name decides.
TEST_P(CUTPaletteFile, GivesTheColoursWhenItIsThere)
{
  const TPaletteNameRow& row = GetParam();
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath(row.imageName), Halo());
  if (row.paletteName)
    testenv::WriteFile(dir.filePath(row.paletteName), PaletteFile(5, 6));
  TCUTGraphic halo;
  halo.LoadFromFile(dir.filePath(row.imageName));
  if (row.coloured)
    ExpectPixels(halo.Image(),
                 3,
                 2,
                 {qRgb(5, 10, 15),
                  qRgb(5, 10, 15),
                  qRgb(5, 10, 15),
                  qRgb(1, 2, 3),
                  qRgb(2, 4, 6),
                  qRgb(3, 6, 9)});
  else
    ExpectPixels(halo.Image(), 3, 2, kGreyHalo);
}

INSTANTIATE_TEST_SUITE_P(
  Names,
  CUTPaletteFile,
  testing::Values(TPaletteNameRow{"lower_case", "scan.cut", "scan.pal", true},
                  TPaletteNameRow{"upper_case", "scan.cut", "scan.PAL", true},
                  TPaletteNameRow{"upper_case_image", "SCAN.CUT", "SCAN.pal", true},
                  TPaletteNameRow{"several_dots", "my.scan.cut", "my.scan.pal", true},
                  TPaletteNameRow{"other_name", "scan.cut", "other.pal", false},
                  TPaletteNameRow{"mixed_case_is_another_file", "scan.cut", "scan.Pal", false},
                  TPaletteNameRow{"missing", "scan.cut", nullptr, false}),
  [](const auto& info) { return std::string(info.param.name); });

// Loads the same object twice, because a palette or file name kept from the first load would
// colour the second.
TEST(CUTGraphic, AStreamHasNoPaletteFileEvenAfterAFileLoad)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("a.cut"), Halo());
  testenv::WriteFile(dir.filePath("a.pal"), PaletteFile(5, 6));
  TCUTGraphic halo;
  halo.LoadFromFile(dir.filePath("a.cut"));
  // Without this check a palette that was never found would let the grey comparison below pass for
  // the wrong reason.
  ASSERT_EQ(halo.Image().pixel(0, 0), qRgb(5, 10, 15));
  QBuffer buffer;
  buffer.setData(Halo());
  buffer.open(QIODevice::ReadOnly);
  halo.LoadFromStream(buffer);
  ExpectPixels(halo.Image(), 3, 2, kGreyHalo);
}

TEST(CUTGraphic, PaletteEntriesNeverStraddleABlock)
{
  const QVector<QRgb> palette = TCUTGraphic::ReadPaletteFile(PaletteFile(79, 80));
  ASSERT_EQ(palette.size(), 80);
  // 77 entries fit the first block behind its header; entry 77 opens the second.
  EXPECT_EQ(palette[76], qRgb(76, 152, 228));
  EXPECT_EQ(palette[77], qRgb(77, 154, 231));
  EXPECT_EQ(palette[79], qRgb(79, 158, 237));
  // The search finds the first byte of entry 77 and nothing earlier: the entries before it have i
  // below 77, 2i is even and 3i a multiple of 3.
  EXPECT_EQ(PaletteFile(79, 80).indexOf(char(77)), 512);
}

TEST(CUTGraphic, PaletteReadingStopsAtTheFileEndAndAt256Entries)
{
  // The header promises indices up to 9, but four entries are there and four are returned. With
  // 300 entries present the limit of 256 applies, and 30 bytes do not even reach the entries at
  // offset 40.
  EXPECT_EQ(TCUTGraphic::ReadPaletteFile(PaletteFile(9, 4)).size(), 4);
  EXPECT_EQ(TCUTGraphic::ReadPaletteFile(PaletteFile(0xFFFF, 300)).size(), 256);
  EXPECT_TRUE(TCUTGraphic::ReadPaletteFile(PaletteFile(9, 4).left(30)).isEmpty());
}

TEST(CUTGraphic, ABrokenPaletteFileLeavesTheImageGrey)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("a.cut"), Halo());
  testenv::WriteFile(dir.filePath("a.pal"), "short");
  TCUTGraphic halo;
  halo.LoadFromFile(dir.filePath("a.cut"));
  ExpectPixels(halo.Image(), 3, 2, kGreyHalo);
}

class CUTSpecialPalette : public testing::TestWithParam<testenv::TSpecialEntry> {};

// Puts each kind of special entry in the place of a.pal. The load must come back in every case;
// colours are expected only where the entry leads to a regular file, here colours.bin.
TEST_P(CUTSpecialPalette, IsReadOnlyWhenItLeadsToAFileAndNeverWaitedOn)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("a.cut"), Halo());
  testenv::WriteFile(dir.filePath("colours.bin"), PaletteFile(5, 6));
  testenv::TSpecialEntries entries;
  QString reason;
  // A kind that cannot be made on this system skips the test with its reason instead of failing
  // it.
  if (!entries.Make(GetParam(), dir.filePath("a.pal"), dir.filePath("colours.bin"), &reason))
    GTEST_SKIP() << reason.toStdString();
  TCUTGraphic halo;
  ASSERT_TRUE(
      testenv::RunGuarded([&] { halo.LoadFromFile(dir.filePath("a.cut")); }, entries.Pipes()))
      << "the load waited on the palette";
  if (testenv::LeadsToARegularFile(GetParam()))
    EXPECT_EQ(halo.Image().pixel(0, 0), qRgb(5, 10, 15));
  else
    ExpectPixels(halo.Image(), 3, 2, kGreyHalo);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CUTSpecialPalette, testing::ValuesIn(testenv::AllSpecialEntries()),
                         testenv::SpecialEntryTestName);

struct TShortRow {
  const char* name;
  QByteArray file;
};
PICROVA_PRINT_ROW_BY_NAME(TShortRow)

class CUTShortData : public testing::TestWithParam<TShortRow> {};

// The good image is loaded first, so that an empty result proves the short file replaced it. Short
// data is no error here: even the cut at 12 bytes, which still holds the whole first row (bytes 6
// to 10), leaves nothing of it.
TEST_P(CUTShortData, LeavesTheImageEmpty)
{
  TCUTGraphic halo;
  ASSERT_EQ(LoadError(halo, Halo()), "");
  EXPECT_EQ(LoadError(halo, GetParam().file), "");
  EXPECT_TRUE(halo.Empty());
}

INSTANTIATE_TEST_SUITE_P(Cuts,
                         CUTShortData,
                         testing::Values(TShortRow{"header", Halo().left(5)},
                                         TShortRow{"rows", Halo().left(12)},
                                         TShortRow{"no_rows", Halo().left(6)},
                                         TShortRow{"rows_shorter_than_their_width",
                                                   EmptyRows()}),
                         [](const auto& info) { return std::string(info.param.name); });

// A width of 0 raises the format error, unlike the short data above, which loads without one.
TEST(CUTGraphic, ASizeOutsideTheCapIsAnError)
{
  TCUTGraphic halo;
  EXPECT_EQ(LoadError(halo, TFileBuilder().Word(0).Word(2).Word(0).Word(1).Byte(0)),
            InvalidText("CUT"));
}

}  // namespace
