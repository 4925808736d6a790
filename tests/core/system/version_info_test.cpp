/*
 * Checks the texts that describe the program and the system it runs on. The first half sets the
 * program-wide build date, version number, product name and info provider and compares the texts
 * built from them; since these values are shared by the whole process, the fixture resets them
 * between tests. The second half feeds file contents and kernel strings to functions that take
 * them as arguments, so the results do not depend on the machine. Where the running system is
 * asked, the tests check just the form of the answer.
 */
#include "core/system/version_info.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <string>

namespace {

using namespace ovinfo;

// Puts the program-wide values back after each test.
class VersionInfoTest : public ::testing::Test {
protected:
  // Reads the values before a test changes them, so they are also what the tests of the
  // compilation date and of the default product name examine.
  void SetUp() override
  {
    saved = GetBuildDate();
    savedProduct = GetProductName();
  }
  // The version number and the provider are emptied rather than saved. The tests for a missing
  // version number and a missing provider count on starting that way.
  void TearDown() override
  {
    SetBuildDate(saved.Year, saved.Month, saved.Day);
    SetVersionNumber(QString());
    SetProductName(savedProduct);
    SetAdditionalInfoProvider(nullptr);
  }
  TBuildDate saved;
  QString savedProduct;
};

TEST_F(VersionInfoTest, BuildDateTexts)
{
  SetBuildDate(2020, 4, 27);
  EXPECT_EQ(GetBuildDateText(), "2020.0427.1");
  EXPECT_EQ(GetBuildDateShort(), "20.0427.1");
  EXPECT_EQ(GetReleaseText(), "R2020.0427.1");
  // Year 987 is padded to four digits, as month and day are padded to two: 987, 1, 2 gives
  // 0987.0102. The short form above keeps the last two digits of the year, 20 for 2020.
  SetBuildDate(987, 1, 2);
  EXPECT_EQ(GetBuildDateText(), "0987.0102.1");
}

TEST_F(VersionInfoTest, TheBuildDateIsSetFromTheCompilation)
{
  const TBuildDate d = saved;
  // The day of the build is not known here, so the ranges of a plausible date are all that can be
  // checked.
  EXPECT_GE(d.Year, 2024);
  EXPECT_GE(d.Month, 1);
  EXPECT_LE(d.Month, 12);
  EXPECT_GE(d.Day, 1);
  EXPECT_LE(d.Day, 31);
}

TEST_F(VersionInfoTest, WithoutAVersionNumberTheReleaseTextStands)
{
  SetBuildDate(2020, 4, 27);
  // Without a version number the argument makes no difference. With one, as in the next test, true
  // appends the build in its short form and false leaves the number alone.
  EXPECT_EQ(GetVersionText(true), "R2020.0427.1");
  EXPECT_EQ(GetVersionText(false), "R2020.0427.1");
}

TEST_F(VersionInfoTest, WithAVersionNumber)
{
  SetBuildDate(2020, 4, 27);
  SetVersionNumber("5.72");
  EXPECT_EQ(GetVersionText(true), "V5.72 (Build: 20.0427.1)");
  EXPECT_EQ(GetVersionText(false), "V5.72");
}

TEST_F(VersionInfoTest, ProductNameComesFromTheApplicationsName)
{
  EXPECT_EQ(savedProduct, QCoreApplication::applicationName());
  SetBuildDate(2020, 4, 27);
  // An empty argument stands for the stored product name; a given name replaces it for this call.
  EXPECT_EQ(GetProductRelease(QString()), savedProduct + " R2020.0427.1");
  EXPECT_EQ(GetProductRelease("Tollwick"), "Tollwick R2020.0427.1");
}

TEST_F(VersionInfoTest, AnEmptyProductNameLeavesTheReleaseWithALeadingSpace)
{
  SetProductName(QString());
  SetBuildDate(2020, 4, 27);
  EXPECT_EQ(GetProductName(), "");
  // An empty stored name does not fall back to the application's name, and the separating space is
  // put in regardless.
  EXPECT_EQ(GetProductRelease(QString()), " R2020.0427.1");
}

TEST_F(VersionInfoTest, SupportAddresses)
{
  SetSupportMailAddress("help@example.org");
  SetSupportWebAddress("https://example.org/help");
  EXPECT_EQ(GetSupportMailAddress(), "help@example.org");
  EXPECT_EQ(GetSupportWebAddress(), "https://example.org/help");
}

TEST_F(VersionInfoTest, AdditionalInfoIsTheProvidersTrimmedText)
{
  EXPECT_FALSE(HasAdditionalInfoText());
  EXPECT_EQ(GetAdditionalInfoText(), "");
  struct Provider : TAdditionalInfoProvider {
    // Blanks and the line break at both ends are to be trimmed, the spaces between the words kept.
    QString GetInfoText() const override { return "  licensed to me \n"; }
  };
  // The provider's ownership passes to the program-wide slot, and TearDown() releases it by
  // setting null.
  SetAdditionalInfoProvider(std::make_unique<Provider>());
  EXPECT_EQ(GetAdditionalInfoText(), "licensed to me");
  EXPECT_TRUE(HasAdditionalInfoText());
}

// ---- the system report ----

struct OsReleaseRow {
  // Becomes part of the test's name, so it has to be unique within the table and consist of
  // letters, digits and underscores.
  const char* name;
  QByteArray file;
  const char* pretty;
};
PICROVA_PRINT_ROW_BY_NAME(OsReleaseRow)

class OsReleaseTest : public ::testing::TestWithParam<OsReleaseRow> {};

TEST_P(OsReleaseTest, ReadsPrettyName)
{
  EXPECT_EQ(OsReleasePrettyName(GetParam().file).toStdString(), GetParam().pretty);
}

// A quoted value ends at its closing quote, so the single-quoted row yields "It" and drops the
// rest of the line. Inside double quotes a backslash before a quote, a backslash or a dollar sign
// is removed. Blanks before the key are allowed, a line starting with # is skipped, and a missing
// closing quote still gives the text up to the end.
INSTANTIATE_TEST_SUITE_P(
    Files, OsReleaseTest,
    ::testing::Values(
        OsReleaseRow{"debian",
                     "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
                     "Debian GNU/Linux 12 (bookworm)"},
        OsReleaseRow{"bare_value", "ID=arch\nPRETTY_NAME=Arch\n", "Arch"},
        OsReleaseRow{"single_quotes", "PRETTY_NAME='It''s \\ raw'\n", "It"},
        OsReleaseRow{"escapes", "PRETTY_NAME=\"A \\\"B\\\" \\\\ \\$C\"", "A \"B\" \\ $C"},
        OsReleaseRow{"comment_and_spaces", "# PRETTY_NAME=\"no\"\n  PRETTY_NAME=\"yes\"  \n",
                     "yes"},
        OsReleaseRow{"similar_key_is_not_it", "PRETTY_NAMES=\"no\"\n", ""},
        OsReleaseRow{"unterminated_quote", "PRETTY_NAME=\"Half", "Half"},
        OsReleaseRow{"missing", "NAME=x\n", ""}, OsReleaseRow{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OSVersionTextTest, KernelNumbersAndBits)
{
  // The first two numbers of the kernel release form the version and the third the build; what
  // follows is ignored. A missing number counts as 0, so "6.8-rc1" becomes 6.8 build 0. An empty
  // machine name reads as 32-bit.
  EXPECT_EQ(OSVersionTextFrom("Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64", "x86_64"),
            "Debian GNU/Linux 12 (bookworm) (Version 6.1 Build 0, 64-bit)");
  EXPECT_EQ(OSVersionTextFrom("Raspbian", "5.15.84-v7+", "armv7l"),
            "Raspbian (Version 5.15 Build 84, 32-bit)");
  EXPECT_EQ(OSVersionTextFrom("X", "6.8-rc1", "aarch64"), "X (Version 6.8 Build 0, 64-bit)");
  EXPECT_EQ(OSVersionTextFrom("X", "", ""), "X (Version 0.0 Build 0, 32-bit)");
}

TEST(OSVersionTextTest, TheRunningSystemHasTheForm)
{
  const QRegularExpression form(R"(^.+ \(Version \d+\.\d+ Build \d+, (32|64)-bit\)$)");
  const QString text = SystemOSVersionText();
  EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
}

struct MemRow {
  const char* name;
  QByteArray meminfo;
  const char* text;
};
PICROVA_PRINT_ROW_BY_NAME(MemRow)

class MemoryStatusTest : public ::testing::TestWithParam<MemRow> {};

TEST_P(MemoryStatusTest, InEnglish)
{
  // The locale is passed in so that the separators in "15,872.0" do not depend on the system
  // running the test.
  EXPECT_EQ(MemoryStatusTextFrom(GetParam().meminfo, QLocale(QLocale::English)).toStdString(),
            GetParam().text);
}

// Sizes are divided by 1024: 16252928 kB are 15872 MB, and with 12189696 kB available a quarter is
// in use. Without MemAvailable, free, buffers and cached are added: 512 + 256 + 256 of 2048 kB
// leaves 50% in use. More available than total is cut to 0% instead of going negative, and a zero
// or unreadable total gives the "<na>." text, since no share can be formed from it.
INSTANTIATE_TEST_SUITE_P(
    Files, MemoryStatusTest,
    ::testing::Values(
        MemRow{"available",
               "MemTotal:       16252928 kB\nMemFree:  1000 kB\nMemAvailable:   12189696 kB\n",
               "15,872.0 MB, 25% in use."},
        MemRow{"old_kernel_without_available",
               "MemTotal: 2048 kB\nMemFree: 512 kB\nBuffers: 256 kB\nCached: 256 kB\n",
               "2.0 MB, 50% in use."},
        MemRow{"available_above_total_is_clamped", "MemTotal: 1024 kB\nMemAvailable: 4096 kB\n",
               "1.0 MB, 0% in use."},
        MemRow{"no_total", "MemFree: 1 kB\n", "<na>."},
        MemRow{"zero_total", "MemTotal: 0 kB\n", "<na>."},
        MemRow{"garbage", "MemTotal: lots\n\x01\x02:::\n", "<na>."},
        MemRow{"empty", "", "<na>."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemInfoTest, LocaleLine)
{
  EXPECT_EQ(LocaleLineText(QLocale(QLocale::German, QLocale::Germany),
                           QLocale(QLocale::English, QLocale::UnitedStates)),
            "System/User locale: German [de_DE] / English [en_US]");
}

TEST(SystemInfoTest, FourLinesJoinedByCrLf)
{
  const QStringList lines = GetSystemInfoText().split("\r\n");
  // Has to stop the test on a mismatch, as the lines are accessed by index below.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith("OS: "));
  EXPECT_TRUE(lines[1].startsWith("Memory available to Linux: "));
  EXPECT_TRUE(lines[1].endsWith("% in use.")) << lines[1].toStdString();
  EXPECT_EQ(lines[2], QStringLiteral("CPU-Cores detected: %1").arg(GetProcessorCount()));
  EXPECT_GE(GetProcessorCount(), 1);
  EXPECT_TRUE(lines[3].startsWith("System/User locale: "));
}

}  // namespace
