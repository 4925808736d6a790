/*
 * Checks that TIniFile finds sections and keys without regard to case, hands back values as raw
 * text, and leaves the other lines alone when one value is written. The read table shares one byte
 * sample, used as UTF-8 or converted to UTF-16 in either byte order. The tests after it write into
 * loaded text and compare the complete output, so line ends, line order and byte-order marks count
 * too. One test goes through a real file in a temporary directory: load by path, write, then
 * UpdateFile to put the result on disk.
 */
#include "core/ini_file.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// The odd lines are deliberate, and several tests depend on their exact order: a comment before
// the first section, blanks around a name and value, a second Path, a line without an equals sign,
// and an empty line closing the section. The accented letters are spelled as UTF-8 bytes, so the
// source file's own encoding plays no part.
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

// A text as UTF-16 behind its byte-order mark.
QByteArray Utf16Bytes(const QString& text, bool bigEndian)
{
  QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                         QStringConverter::Flag::WriteBom);
  // encode() gives a lazy result that refers to the encoder; converting it to QByteArray in the
  // return runs the encoding while the encoder still exists.
  return encoder.encode(text);
}

QByteArray Utf16Sample(bool bigEndian)
{
  return Utf16Bytes(QString::fromUtf8(kSample), bigEndian);
}

struct TReadRow {
  const char* name;
  QString section;
  QString key;
  QString expected;
  // Rows that give no bytes read the UTF-8 sample; the UTF-16 rows override it.
  QByteArray bytes = kSample;
};
PICROVA_PRINT_ROW_BY_NAME(TReadRow)

class IniFileRead : public testing::TestWithParam<TReadRow> {};

TEST_P(IniFileRead, TakesTheRawValue)
{
  TIniFile ini;
  ini.LoadFromBytes(GetParam().bytes);
  // The fallback text occurs nowhere in the sample, so getting it back proves that the lookup
  // failed rather than found an empty value.
  EXPECT_EQ(ini.ReadString(GetParam().section, GetParam().key, QStringLiteral("<default>")),
            GetParam().expected);
}

// The Path row also proves that the first of two equal keys wins, since the later line holds
// "second is ignored". The UTF-16 rows repeat earlier expectations, because the encoding must not
// alter what is read.
INSTANTIATE_TEST_SUITE_P(
    Values, IniFileRead,
    testing::Values(TReadRow{"names_ignore_case", "options", "VERSION", "2.00"},
                    TReadRow{"backslashes_stay", "Options", "Path", "C:\\Program Files\\picrova.exe"},
                    TReadRow{"commas_stay", "Options", "List", "ENU,DEU"},
                    TReadRow{"quotes_stay", "Options", "Quoted", "\"kept\""},
                    TReadRow{"utf8", "SoundSetup", "FileNameMP3", "music/\u00e9t\u00e9.mp3"},
                    TReadRow{"comment_is_no_key", "", "; comment", "<default>"},
                    TReadRow{"missing_key", "Options", "Other", "<default>"},
                    TReadRow{"missing_section", "Nothing", "Version", "<default>"},
                    TReadRow{"utf16le_names_ignore_case", "options", "VERSION", "2.00",
                             Utf16Sample(false)},
                    TReadRow{"utf16le_backslashes_stay", "Options", "Path",
                             "C:\\Program Files\\picrova.exe", Utf16Sample(false)},
                    TReadRow{"utf16le_accents", "SoundSetup", "FileNameMP3",
                             "music/\u00e9t\u00e9.mp3", Utf16Sample(false)},
                    TReadRow{"utf16be_quotes_stay", "Options", "Quoted", "\"kept\"",
                             Utf16Sample(true)},
                    TReadRow{"utf16be_accents", "SoundSetup", "FileNameMP3",
                             "music/\u00e9t\u00e9.mp3", Utf16Sample(true)},
                    // Half a unit at the end is dropped; the text before it reads.
                    TReadRow{"utf16_odd_last_byte_dropped", "SoundSetup", "FileNameMP3",
                             "music/\u00e9t\u00e9.mp3", Utf16Sample(false) + 'x'}));

TEST(IniFile, AnsiBytesAreReadInTheCodePage)
{
  TIniFile ini;
  // The byte E9 followed by the letter j is not valid UTF-8, and there is no byte-order mark, so
  // this text has to be read as single-byte characters.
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
  // Both names differ in case from the file. The existing line must be reused with its own
  // spelling, giving "Version=3.00", and the blanks around the old name and value go.
  ini.WriteString(QStringLiteral("OPTIONS"), QStringLiteral("version"), QStringLiteral("3.00"));
  // A line break inside a value would split it into two lines of the file, so it becomes a blank,
  // and the outer blanks are trimmed: "Added=two lines". The line goes after the last filled line
  // of its section, ahead of the empty one.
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
  // The file uses bare LF, unlike the sample, so the added line must end in LF as well.
  testenv::WriteFile(path, "\xEF\xBB\xBF[SoundSetup]\nFileNameMid=a.mid\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("SoundSetup"), QStringLiteral("FileNameMid"), QString()),
            "a.mid");
  ini.WriteString(QStringLiteral("SoundSetup"), QStringLiteral("FileNameMP3"), QStringLiteral("b.mp3"));
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(testenv::ReadFile(path), "\xEF\xBB\xBF[SoundSetup]\nFileNameMid=a.mid\nFileNameMP3=b.mp3\n");

  // A path without a file gives an empty object, and its output is empty too, with no byte-order
  // mark.
  const TIniFile missing(dir.filePath(QStringLiteral("none.ini")));
  EXPECT_FALSE(missing.SectionExists(QStringLiteral("SoundSetup")));
  EXPECT_EQ(missing.ToBytes(), "");
}

TEST(IniFile, AUtf16FileIsWrittenBackInItsByteOrder)
{
  // SoundSetup is the last section, so the expected bytes are simply the sample plus one line,
  // encoded again in the same byte order.
  for (const bool bigEndian : {false, true}) {
    TIniFile ini;
    ini.LoadFromBytes(Utf16Sample(bigEndian));
    ini.WriteString(QStringLiteral("SoundSetup"), QStringLiteral("FileNameMid"),
                    QStringLiteral("\u00e9t\u00e9.mid"));
    // The new line ends in CR LF as the others do, which only the decoded
    // text can tell.
    EXPECT_EQ(ini.ToBytes(),
              Utf16Bytes(QString::fromUtf8(kSample) + QStringLiteral("FileNameMid=\u00e9t\u00e9.mid\r\n"), bigEndian))
        << bigEndian;
  }
}

}  // namespace
