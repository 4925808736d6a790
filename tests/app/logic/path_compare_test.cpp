/*
 * Feeds pairs of paths to SameFolder and SameFileName and checks that both compare
 * case-sensitively, while only SameFolder forgives a single slash at the end.
 */
#include "app/logic/path_compare.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace {

struct PathCase {
  const char* name;
  const char* a;
  const char* b;
  bool sameFolder;
  bool sameFile;
};
PICROVA_PRINT_ROW_BY_NAME(PathCase)

class PathCompare : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathCompare, ComparesExactlyButForATrailingSlash)
{
  const PathCase& c = GetParam();
  EXPECT_EQ(SameFolder(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.sameFolder);
  // The swapped call shows that it does not matter which of the two paths carries the extra slash.
  EXPECT_EQ(SameFolder(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.sameFolder);
  EXPECT_EQ(SameFileName(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.sameFile);
}

// With one slash forgiven, "/a//" is still "/a/" and not "/a"; likewise "/" must not shrink to an
// empty path.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathCompare,
    ::testing::Values(PathCase{"Equal", "/home/me/Pics", "/home/me/Pics", true, true},
                      PathCase{"TrailingSlash", "/home/me/Pics/", "/home/me/Pics", true, false},
                      PathCase{"CaseCounts", "/home/me/pics", "/home/me/Pics", false, false},
                      PathCase{"RootStaysRoot", "/", "/", true, true},
                      PathCase{"RootIsNoEmptyPath", "/", "", false, false},
                      PathCase{"OnlyOneSlashIgnored", "/a//", "/a", false, false},
                      PathCase{"Prefix", "/home/me/Pic", "/home/me/Pics", false, false}));

}  // namespace
