/*
 * Checks that launcher settings come out of INI bytes with a default for each missing key, and
 * that the configured program path becomes absolute against the launcher's folder. Both parts are
 * driven by tables: a row holds an input and the expected outcome, and one test body runs for
 * every row. The INI text goes into a TIniFile straight from memory and from there to
 * ReadLauncherSettings, so no row needs a file on disk.
 */
#include "launcher/logic/launcher_settings.h"

#include "tests/support/test_env.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// The byte order mark has to be asked for, as the encoder writes none by default. The row that
// uses this helper is about text recognised by that mark.
QByteArray Utf16LE(QStringView text)
{
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  return encoder.encode(text);
}

struct TSettingsRow {
  const char* name;
  QByteArray ini;
  TLauncherSettings expected;
};
PICROVA_PRINT_ROW_BY_NAME(TSettingsRow)

class LauncherSettingsRead : public testing::TestWithParam<TSettingsRow> {};

// The fields are compared one by one, so a failure shows which setting is wrong and the others are
// still checked.
TEST_P(LauncherSettingsRead, TakesEachKeyOrItsDefault)
{
  TIniFile ini;
  ini.LoadFromBytes(GetParam().ini);
  const TLauncherSettings settings = ReadLauncherSettings(ini);
  const TLauncherSettings& expected = GetParam().expected;
  EXPECT_EQ(settings.PicrovaPath, expected.PicrovaPath);
  EXPECT_EQ(settings.PicrovaParams, expected.PicrovaParams);
  EXPECT_EQ(settings.BtnStart, expected.BtnStart);
  EXPECT_EQ(settings.BtnClose, expected.BtnClose);
}

// Values lose the blanks around them: " first " is expected as "first", and the second spelling of
// the same key does not replace it.
INSTANTIATE_TEST_SUITE_P(
    Rows, LauncherSettingsRead,
    testing::Values(
        TSettingsRow{"empty_file_gives_the_defaults", "", {"picrova", "", "&Start Picrova", "&Close"}},
        TSettingsRow{"other_section_only", "[Other]\nPicrova_Path=x\n",
                     {"picrova", "", "&Start Picrova", "&Close"}},
        TSettingsRow{"every_key",
                     "[tollwick]\nPicrova_Path=bin/picrova\nPicrova_Params=-m\nBtnStart=&Go\n"
                     "BtnClose=&Quit\n",
                     {"bin/picrova", "-m", "&Go", "&Quit"}},
        TSettingsRow{"names_ignore_case_first_match_counts",
                     "[TOLLWICK]\npicrova_path = first \nPICROVA_PATH=second\n",
                     {"first", "", "&Start Picrova", "&Close"}},
        // The path's backslashes separate folders; the parameters are the
        // program's own and keep theirs, quotes included.
        TSettingsRow{"path_backslashes_params_as_written",
                     "[tollwick]\r\nPicrova_Path=..\\Picrova\\picrova\r\n"
                     "Picrova_Params=-ss:5 \"D:\\My Photos\"\r\n",
                     {"../Picrova/picrova", "-ss:5 \"D:\\My Photos\"", "&Start Picrova", "&Close"}},
        TSettingsRow{"utf16_with_its_mark", Utf16LE(u"[tollwick]\r\nBtnStart=&D\u00e9marrer\r\n"),
                     {"picrova", "", "&D\u00e9marrer", "&Close"}}));

struct TPathRow {
  const char* name;
  QString path;
  QString expected;  // "$" stands for the launcher's folder
};
PICROVA_PRINT_ROW_BY_NAME(TPathRow)

class PicrovaPathResolve : public testing::TestWithParam<TPathRow> {};

TEST_P(PicrovaPathResolve, CountsFromTheLaunchersFolder)
{
  const QString folder = QStringLiteral("/media/cd");
  // GetParam() is const and replace() changes the string in place, hence the copy. For "bare_name"
  // the expected "$/picrova" turns into "/media/cd/picrova"; the last two rows have no "$" and
  // stay as written.
  EXPECT_EQ(ResolvePicrovaPath(GetParam().path, folder),
            QString(GetParam().expected).replace(u'$', folder));
}

INSTANTIATE_TEST_SUITE_P(Rows, PicrovaPathResolve,
                         testing::Values(TPathRow{"bare_name", "picrova", "$/picrova"},
                                         TPathRow{"sub_folder", "bin/picrova", "$/bin/picrova"},
                                         TPathRow{"dots", "./bin/../picrova", "$/picrova"},
                                         TPathRow{"parent", "../opt/picrova", "/media/opt/picrova"},
                                         TPathRow{"absolute", "/usr/bin/picrova", "/usr/bin/picrova"}));

}  // namespace
