/*
 * Checks how a reduced copy of an image is named, which box it has to fit, and whether shrink,
 * copy or write is the resulting action. Two tables drive the parameterized tests, one for target
 * names and one for box and action, while plain tests at the end cover the user box limits and the
 * link text. Existing files are simulated with a set of paths, so the name rows need nothing on
 * disk.
 */
#include "app/logic/down_size_rules.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

struct NameRow {
  const char* name;
  const char* source;
  // Empty puts the copy next to the source; a trailing separator makes no difference to the
  // result.
  const char* targetFolder;
  TDownSizeBox row;
  // Full paths that count as taken while the name is being chosen.
  std::vector<const char*> existing;
  const char* expected;
};
PICROVA_PRINT_ROW_BY_NAME(NameRow)

class DownSizeNameTest : public ::testing::TestWithParam<NameRow> {};

TEST_P(DownSizeNameTest, TargetName)
{
  const NameRow& row = GetParam();
  QSet<QString> files;
  for (const char* f : row.existing)
    files.insert(QString::fromUtf8(f));
  // The naming rule learns about taken names through this callback, which looks up the exact
  // string in the row's set.
  const QString name = DownSizeTargetName(QString::fromUtf8(row.source),
                                          QString::fromUtf8(row.targetFolder), row.row,
                                          [&](const QString& n) { return files.contains(n); });
  EXPECT_EQ(name, QString::fromUtf8(row.expected));
}

// An extension that spells jpg in some letter case is kept as it is; anything else, jpeg included,
// ends in .jpg. With a_(640_x_480).jpg taken the next name is a_(640_x_480) (2).jpg, and with that
// taken too it is number 3.
const NameRow kNameRows[] = {
  {"UpperCaseJpgKeepsItsCase", "/p/beach.JPG", "", {640, 480}, {}, "/p/beach_(640_x_480).JPG"},
  {"MixedCaseJpgKept", "/p/a.JpG", "", {800, 600}, {}, "/p/a_(800_x_600).JpG"},
  {"OtherExtensionsBecomeJpg", "/p/a.png", "", {640, 480}, {}, "/p/a_(640_x_480).jpg"},
  {"JpegIsNotJpg", "/p/a.jpeg", "", {640, 480}, {}, "/p/a_(640_x_480).jpg"},
  {"NoExtension", "/p/notes", "", {640, 480}, {}, "/p/notes_(640_x_480).jpg"},
  {"DotInFolderIsNoExtension", "/p.d/photo", "", {320, 240}, {}, "/p.d/photo_(320_x_240).jpg"},
  {"IntoAnotherFolder", "/p/a.jpg", "/tmp/out", {640, 480}, {}, "/tmp/out/a_(640_x_480).jpg"},
  {"IntoAnotherFolderWithSeparator", "/p/a.jpg", "/tmp/out/", {640, 480}, {},
   "/tmp/out/a_(640_x_480).jpg"},
  {"SecondCopyNumberedTwo", "/p/a.jpg", "", {640, 480}, {"/p/a_(640_x_480).jpg"},
   "/p/a_(640_x_480) (2).jpg"},
  {"ThirdCopyNumberedThree", "/p/a.jpg", "", {640, 480},
   {"/p/a_(640_x_480).jpg", "/p/a_(640_x_480) (2).jpg"}, "/p/a_(640_x_480) (3).jpg"},
  {"NumberKeepsTheSourceCase", "/p/a.JPG", "", {640, 480}, {"/p/a_(640_x_480).JPG"},
   "/p/a_(640_x_480) (2).JPG"},
  // The first free number from 2 on, even when a later one exists.
  {"GapIsFilled", "/p/a.png", "", {640, 480}, {"/p/a_(640_x_480).jpg", "/p/a_(640_x_480) (3).jpg"},
   "/p/a_(640_x_480) (2).jpg"},
  {"UserBoxInTheName", "/p/a.png", "", {320, 400}, {}, "/p/a_(320_x_400).jpg"},
};
INSTANTIATE_TEST_SUITE_P(Rows, DownSizeNameTest, ::testing::ValuesIn(kNameRows));

struct FitRow {
  const char* name;
  TDownSize size;
  int width;
  int height;
  bool jpeg;
  // The box after a possible turn for a portrait image, which can differ from the box used in
  // names.
  TDownSizeBox box;
  TDownSizeAction action;
};
PICROVA_PRINT_ROW_BY_NAME(FitRow)

class DownSizeFitTest : public ::testing::TestWithParam<FitRow> {};

TEST_P(DownSizeFitTest, BoxAndAction)
{
  const FitRow& row = GetParam();
  const TDownSizeBox box = DownSizeFitBox(row.size, kDefaultDownSizeUserBox, row.width, row.height);
  EXPECT_EQ(box, row.box);
  // The action is worked out from the box just computed, not the row's, so a wrong box can fail
  // both checks.
  EXPECT_EQ(DownSizeActionFor(row.width, row.height, row.jpeg, box), row.action);
}

using A = TDownSizeAction;
// Only the larger sides decide about shrinking: 600 x 500 fits 640 x 480 because 600 is within
// 640, while 480 x 641 does not because 641 exceeds it. An image that fits is copied if it is a
// JPEG and written otherwise. The 320 x 240 box becomes 240 x 320 for a portrait image, but a
// square one such as 300 x 300 leaves it unturned.
const FitRow kFitRows[] = {
  {"LargePhotoShrunk", ds640, 3000, 2000, true, {640, 480}, A::daShrink},
  {"SmallJpegCopied", ds640, 500, 400, true, {640, 480}, A::daCopy},
  {"SmallPngWritten", ds640, 500, 400, false, {640, 480}, A::daWrite},
  {"ExactFitCopied", ds1024, 1024, 768, true, {1024, 768}, A::daCopy},
  // The larger sides are compared: taller than the box, yet it fits.
  {"TallerThanTheBoxFits", ds640, 600, 500, true, {640, 480}, A::daCopy},
  {"PortraitLargerSideFitsTheWidth", ds640, 436, 547, false, {640, 480}, A::daWrite},
  {"PortraitJpegLargerSideFitsTheWidth", ds640, 436, 547, true, {640, 480}, A::daCopy},
  {"LargerSideOverTheBoxShrunk", ds640, 800, 600, true, {640, 480}, A::daShrink},
  {"LargerSideOneOverShrunk", ds640, 480, 641, true, {640, 480}, A::daShrink},
  {"LargerSideOfTheBoxCopied", ds640, 640, 480, true, {640, 480}, A::daCopy},
  {"WiderThanTheBoxShrunk", ds800, 801, 10, false, {800, 600}, A::daShrink},
  {"PortraitTurnsTheHandheldBox", ds320, 2000, 3000, true, {240, 320}, A::daShrink},
  {"PortraitFitsTheTurnedHandheldBox", ds320, 240, 300, true, {240, 320}, A::daCopy},
  {"PortraitKeepsOtherBoxes", ds640, 2000, 3000, true, {640, 480}, A::daShrink},
  {"PortraitInsideTheBoxCopied", ds640, 300, 480, true, {640, 480}, A::daCopy},
  {"SquareKeepsTheHandheldBox", ds320, 300, 300, true, {320, 240}, A::daCopy},
  {"SquareOverTheHandheldBoxShrunk", ds320, 321, 321, true, {320, 240}, A::daShrink},
  {"UserBox", dsUser, 320, 400, false, {320, 400}, A::daWrite},
  {"LargestBox", ds1600, 1601, 1200, true, {1600, 1200}, A::daShrink},
};
INSTANTIATE_TEST_SUITE_P(Rows, DownSizeFitTest, ::testing::ValuesIn(kFitRows));

TEST(DownSizeRules, UserBoxIsBoundedAndTheNameUsesTheRowNotTheTurn)
{
  EXPECT_EQ(ClampDownSizeUserSide(5), 10);
  EXPECT_EQ(ClampDownSizeUserSide(5000), 2000);
  EXPECT_EQ(ClampDownSizeUserSide(640), 640);
  // Both sides are limited separately to 10 through 2000, so 1 becomes 10 and 9999 becomes 2000.
  EXPECT_EQ(DownSizeBoxRow(dsUser, {1, 9999}), (TDownSizeBox{10, 2000}));
  // The handheld box keeps its row in names, also for portrait images.
  EXPECT_EQ(DownSizeBoxRow(ds320, {}), (TDownSizeBox{320, 240}));
}

TEST(DownSizeRules, OtherLinkTextNamesBothLinksAndValues)
{
  // The first link gets href 0 and the width, the second href 1 and the height. The tag names
  // match regardless of letter case.
  EXPECT_EQ(DownSizeOtherLinkText(
              QStringLiteral("Limit to Width <Link>%s</Link> and Height <Link>%s</Link>"),
              {320, 400}),
            QStringLiteral("Limit to Width <a href=\"0\">320</a> and Height <a href=\"1\">400</a>"));
  // A translation without placeholders still gets its links.
  EXPECT_EQ(DownSizeOtherLinkText(QStringLiteral("<link>W</link>/<LINK>H</LINK>"), {1, 2}),
            QStringLiteral("<a href=\"0\">W</a>/<a href=\"1\">H</a>"));
}

}  // namespace
