#include "core/ini_file.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

const QByteArray kSample =
    "; comment=ignored\r\n"
    "[Options]\r\n"
    "  Version = 2.00  \r\n"
    "Path=C:\\Program Files\\picrova.exe\r\n"
    "List=ENU,DEU\r\n"
    "Quoted=\"kept\"\r\n"
    "Path=second is ignored\r\n"
    "no equals sign\r\n"
    "\r\n"
    "[SoundSetup]\r\n"
    "FileNameMP3=music/\xC3\xA9t\xC3\xA9.mp3\r\n";

struct TReadRow {
  const char* name;
  QString section;
  QString key;
  QString expected;
};
PICROVA_PRINT_ROW_BY_NAME(TReadRow)

class IniFileRead : public testing::TestWithParam<TReadRow> {};

TEST_P(IniFileRead, TakesTheRawValue)
{
  TIniFile ini;
  ini.LoadFromBytes(kSample);
  EXPECT_EQ(ini.ReadString(GetParam().section, GetParam().key, QStringLiteral("<default>")),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, IniFileRead,
    testing::Values(TReadRow{"names_ignore_case", "options", "VERSION", "2.00"},
                    TReadRow{"backslashes_stay", "Options", "Path", "C:\\Program Files\\picrova.exe"},
                    TReadRow{"commas_stay", "Options", "List", "ENU,DEU"},
                    TReadRow{"quotes_stay", "Options", "Quoted", "\"kept\""},
                    TReadRow{"utf8", "SoundSetup", "FileNameMP3", "music/\u00e9t\u00e9.mp3"},
                    TReadRow{"comment_is_no_key", "", "; comment", "<default>"},
                    TReadRow{"missing_key", "Options", "Other", "<default>"},
                    TReadRow{"missing_section", "Nothing", "Version", "<default>"}));

TEST(IniFile, AnsiBytesAreReadInTheCodePage)
{
  TIniFile ini;
  ini.LoadFromBytes("[tollwick]\nPicrova_Path=d\xE9j\xE0.exe\n");
  EXPECT_EQ(ini.ReadString(QStringLiteral("Tollwick"), QStringLiteral("picrova_path"), QString()),
            "d\u00e9j\u00e0.exe");
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("TOLLWICK")));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("tollwick"), QStringLiteral("Picrova_Path")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("tollwick"), QStringLiteral("Other")));
}

TEST(IniFile, WritingKeepsEveryOtherLine)
{
  TIniFile ini;
  ini.LoadFromBytes(kSample);
  ini.WriteString(QStringLiteral("OPTIONS"), QStringLiteral("version"), QStringLiteral("3.00"));
  ini.WriteString(QStringLiteral("Options"), QStringLiteral("Added"), QStringLiteral(" two\nlines "));
  ini.WriteString(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("v"));
  EXPECT_EQ(ini.ToBytes(), QByteArray("; comment=ignored\r\n"
                                      "[Options]\r\n"
                                      "Version=3.00\r\n"
                                      "Path=C:\\Program Files\\picrova.exe\r\n"
                                      "List=ENU,DEU\r\n"
                                      "Quoted=\"kept\"\r\n"
                                      "Path=second is ignored\r\n"
                                      "no equals sign\r\n"
                                      "Added=two lines\r\n"
                                      "\r\n"
                                      "[SoundSetup]\r\n"
                                      "FileNameMP3=music/\xC3\xA9t\xC3\xA9.mp3\r\n"
                                      "[New]\r\n"
                                      "Key=v\r\n"));
}

TEST(IniFile, AByteOrderMarkIsKeptAndAFileIsReplaced)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("picrova.ini"));
  testenv::WriteFile(path, "\xEF\xBB\xBF[SoundSetup]\nFileNameMid=a.mid\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("SoundSetup"), QStringLiteral("FileNameMid"), QString()),
            "a.mid");
  ini.WriteString(QStringLiteral("SoundSetup"), QStringLiteral("FileNameMP3"), QStringLiteral("b.mp3"));
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(testenv::ReadFile(path), "\xEF\xBB\xBF[SoundSetup]\nFileNameMid=a.mid\nFileNameMP3=b.mp3\n");

  const TIniFile missing(dir.filePath(QStringLiteral("none.ini")));
  EXPECT_FALSE(missing.SectionExists(QStringLiteral("SoundSetup")));
  EXPECT_EQ(missing.ToBytes(), "");
}

}  // namespace
