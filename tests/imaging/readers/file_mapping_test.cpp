/*
 * Checks how a picture file is opened by its name. A plain file must come back whole with its
 * name, while an empty, missing or directory name must raise the file error. The rest runs a table
 * of ways to open a picture, through the mapping, the loader and the tag reader, against the
 * non-regular entries of the test support. Each resulting row is one test that expects a prompt
 * failure.
 */
#include "imaging/readers/file_mapping.h"

#include "imaging/jpeg/exif_reader.h"
#include "imaging/readers/format_registry.h"
#include "imaging/readers/graphic_loader.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(FileMapping, TakesTheWholeFileByNameAndRefusesAnEmptyOne)
{
  QTemporaryDir dir;
  testenv::WriteFile(dir.filePath("a.bin"), "abc");
  const TFileMapping mapping(dir.filePath("a.bin"));
  EXPECT_EQ(mapping.Bytes(), "abc");
  EXPECT_EQ(mapping.FileName(), dir.filePath("a.bin"));
  testenv::WriteFile(dir.filePath("empty.bin"), "");
  // Zero bytes are an error here, not an empty view. The missing name and the directory below must
  // end in the same exception type.
  EXPECT_THROW(TFileMapping(dir.filePath("empty.bin")), EGraphicFileError);
  EXPECT_THROW(TFileMapping(dir.filePath("missing.bin")), EGraphicFileError);
  EXPECT_THROW(TFileMapping(dir.path()), EGraphicFileError);
}

// Each way a picture is opened by its name, on a name with an extension the
// registry knows; each must raise a clear error.
struct TPictureOpen {
  const char* extension;
  testenv::TReadByName way;
};

// The program's loader with the registry of every picture class.
bool LoaderRaises(const QString& fileName, int imageIndex)
{
  return testenv::RaisesNaming(
      [&] {
        // The list is local and filled anew on each call, so this check neither needs nor disturbs
        // the global registry.
        TFileFormatList formats;
        RegisterReaderFileFormats(formats);
        RegisterThumbnailFileFormats(formats);
        int count = 0;
        LoadGraphicFromFile(formats, fileName, imageIndex, count);
      },
      fileName);
}

// Each way returns the negated check, so true stands for an open that did not raise the expected
// error naming the file.
const std::vector<TPictureOpen> kPictureOpens = {
    {".pcx", {"mapping", [](const QString& f) {
                return !testenv::RaisesNaming([&] { TFileMapping mapping(f); }, f);
              }}},
    {".jpg", {"loader_jpeg", [](const QString& f) { return !LoaderRaises(f, 0); }}},
    {".pcx", {"loader_reader_page", [](const QString& f) { return !LoaderRaises(f, 1); }}},
    {".jpg", {"exif_tags", [](const QString& f) {
                return !testenv::RaisesNaming(
                    [&] {
                      QStringList lines;
                      ReadExifTags(f, lines);
                    },
                    f);
              }}},
};

std::vector<testenv::TSpecialReadRow> PictureOpenRows()
{
  std::vector<testenv::TReadByName> ways;
  for (const TPictureOpen& open : kPictureOpens)
    ways.push_back(open.way);
  return testenv::NonRegularReadRows(ways);
}

class PictureOpenOfSpecialEntry : public ::testing::TestWithParam<testenv::TSpecialReadRow> {};

TEST_P(PictureOpenOfSpecialEntry, FailsAtOnceWithAClearError)
{
  QString extension;
  // A row carries the way but not its extension, so the extension is looked up again by the way's
  // name. Names in the table must therefore differ, even where two ways share an extension; with a
  // repeated name the later entry would win.
  for (const TPictureOpen& open : kPictureOpens)
    if (std::string_view(open.way.name) == GetParam().way.name)
      extension = QLatin1String(open.extension);
  QTemporaryDir dir;
  testenv::ExpectReadFailsAtOnce(GetParam(), dir.filePath("named pipe" + extension));
}

INSTANTIATE_TEST_SUITE_P(Rows, PictureOpenOfSpecialEntry, ::testing::ValuesIn(PictureOpenRows()),
                         testenv::SpecialReadTestName);

}  // namespace
