/*
 * Tests how a sound named in a folder's picrova.ini is found and played. A temporary folder is
 * filled with files and settings, then FindFolderSound answers with a file to play, a name that
 * could not be used, or neither. A table covers the ways a name can be written, and single tests
 * cover FIFOs and a NUL byte. PlayFolderSound is run against a fake host that records repaints,
 * messages and played files, while the caller's showErrors flag carries the user's choice from one
 * call to the next.
 */
#include "app/logic/folder_sound.h"

#include "tests/support/test_env.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace {

class FolderSoundTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(fDir.isValid()); }
  QString Folder() const { return fDir.path(); }
  QString In(const QString& name) const { return QDir(fDir.path()).filePath(name); }
  void WriteIni(const QByteArray& text) const { testenv::WriteFile(In("picrova.ini"), text); }

  QTemporaryDir fDir;
};

struct LookupRow {
  const char* name;
  QByteArray ini;        // "$" stands for the folder
  QString expectedFile;  // relative to the folder; empty for none
  QString expectedMissing;
};
PICROVA_PRINT_ROW_BY_NAME(LookupRow)


class FolderSoundLookupTest : public FolderSoundTest,
                              public ::testing::WithParamInterface<LookupRow> {};

TEST_P(FolderSoundLookupTest, Resolves)
{
  const LookupRow& row = GetParam();
  testenv::WriteFile(In("song.mp3"), "ID3");
  testenv::WriteFile(In("tune.mid"), "MThd");
  ASSERT_TRUE(QDir(Folder()).mkpath("sub"));
  testenv::WriteFile(In("sub/deep.mp3"), "ID3");
  WriteIni(QByteArray(row.ini).replace("$", QFile::encodeName(Folder())));

  // A relative name must be resolved against the folder without moving the process there, as the
  // working directory is shared by the whole program.
  const QString before = QDir::currentPath();
  const TFolderSound sound = FindFolderSound(Folder());
  EXPECT_EQ(QDir::currentPath(), before);
  // In("") would give the folder's own path, so a row that expects nothing compares with an empty
  // string instead.
  EXPECT_EQ(sound.FileName, row.expectedFile.isEmpty() ? QString() : In(row.expectedFile));
  const QString missing = QString(row.expectedMissing).replace("$", Folder());
  // cleanPath folds doubled slashes, so for a folder /tmp/x the Url row expects
  // /tmp/x/http:/example.invalid/a.mp3: the URL is taken as a relative path and not found.
  EXPECT_EQ(sound.Missing, missing.isEmpty() ? QString() : QDir::cleanPath(In(missing)));
}

// In these rows a found file and a missing name exclude each other, and both are empty where the
// settings name nothing. RelativeWithFolder also has lower-case section and key and blanks round
// the equals sign.
const LookupRow kLookupRows[] = {
    {"RelativeName", "[SoundSetup]\nFileNameMP3=song.mp3\n", "song.mp3", ""},
    {"RelativeWithFolder", "[soundsetup]\nfilenamemp3 = sub/../sub/deep.mp3\n", "sub/deep.mp3", ""},
    {"BackslashesSeparateFolders", "[SoundSetup]\nFileNameMP3=sub\\deep.mp3\n", "sub/deep.mp3", ""},
    {"AbsoluteName", "[SoundSetup]\nFileNameMP3=$/song.mp3\n", "song.mp3", ""},
    {"MidWhenNoMp3", "[SoundSetup]\nFileNameMid=tune.mid\n", "tune.mid", ""},
    {"Mp3BeforeMid", "[SoundSetup]\nFileNameMid=tune.mid\nFileNameMP3=song.mp3\n", "song.mp3",
     ""},
    {"NoSection", "[Other]\nFileNameMP3=song.mp3\n", "", ""},
    {"EmptyName", "[SoundSetup]\nFileNameMP3=\n", "", ""},
    {"MissingFile", "[SoundSetup]\nFileNameMP3=gone.mp3\n", "", "gone.mp3"},
    // Never fetched: a URL names no local file.
    {"Url", "[SoundSetup]\nFileNameMP3=http://example.invalid/a.mp3\n", "",
     "http://example.invalid/a.mp3"},
    {"FileUrl", "[SoundSetup]\nFileNameMP3=file://$/song.mp3\n", "", "file://$/song.mp3"},
    {"Folder", "[SoundSetup]\nFileNameMP3=sub\n", "", "sub"},
};

INSTANTIATE_TEST_SUITE_P(Rows, FolderSoundLookupTest, ::testing::ValuesIn(kLookupRows));

TEST_F(FolderSoundTest, NoSettingsFileNoSound)
{
  // The sound file lies there, so the empty result comes from the missing settings and not from an
  // empty folder.
  testenv::WriteFile(In("song.mp3"), "ID3");
  const TFolderSound sound = FindFolderSound(Folder());
  EXPECT_TRUE(sound.FileName.isEmpty());
  EXPECT_TRUE(sound.Missing.isEmpty());
}

TEST_F(FolderSoundTest, SettingsFifoIsNotOpened)
{
  // Opening a FIFO would wait for a writer for ever.
  ASSERT_EQ(mkfifo(QFile::encodeName(In("picrova.ini")).constData(), 0600), 0);
  EXPECT_TRUE(FindFolderSound(Folder()).FileName.isEmpty());
}

TEST_F(FolderSoundTest, SoundFifoIsNotAccepted)
{
  ASSERT_EQ(mkfifo(QFile::encodeName(In("pipe.mp3")).constData(), 0600), 0);
  WriteIni("[SoundSetup]\nFileNameMP3=pipe.mp3\n");
  const TFolderSound sound = FindFolderSound(Folder());
  EXPECT_TRUE(sound.FileName.isEmpty());
  // A FIFO exists under that name but is no regular file, so it is reported like an absent one.
  EXPECT_EQ(sound.Missing, In("pipe.mp3"));
}

TEST_F(FolderSoundTest, NameWithNulIsNotFound)
{
  testenv::WriteFile(In("song.mp3"), "ID3");
  static const char kIni[] = "[SoundSetup]\nFileNameMP3=song.mp3\0.txt\n";
  // sizeof counts the literal's closing NUL as well, so one is taken off. Passing the length keeps
  // the NUL in the middle; a conversion that stopped there would leave song.mp3, which exists, as
  // the name.
  WriteIni(QByteArray(kIni, sizeof kIni - 1));
  EXPECT_TRUE(FindFolderSound(Folder()).FileName.isEmpty());
}

class FakeSoundHost : public TFolderSoundHost {
public:
  void Repaint() override { ++repaints; }
  bool ShowCheckMessage(const QString& caption, const QString& text,
                        const QString& checkText) override
  {
    messages.push_back(caption + '|' + text + '|' + checkText);
    // Stands for the state of the check box; true makes PlayFolderSound clear showErrors.
    return checkAnswer;
  }
  void PlaySoundFile(const QString& fileName, bool byFolder) override
  {
    played.push_back(fileName);
    EXPECT_TRUE(byFolder);
  }

  int repaints = 0;
  bool checkAnswer = false;
  std::vector<QString> messages;
  std::vector<QString> played;
};

TEST_F(FolderSoundTest, FoundSoundIsPlayedByTheFolder)
{
  testenv::WriteFile(In("song.mp3"), "ID3");
  WriteIni("[SoundSetup]\nFileNameMP3=song.mp3\n");
  FakeSoundHost host;
  bool showErrors = true;
  PlayFolderSound(Folder(), showErrors, host);
  EXPECT_EQ(host.repaints, 1);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.played, std::vector<QString>{In("song.mp3")});
}

TEST_F(FolderSoundTest, MissingSoundIsReportedUntilTheUserSilencesIt)
{
  WriteIni("[SoundSetup]\nFileNameMP3=gone.mp3\n");
  FakeSoundHost host;
  bool showErrors = true;
  PlayFolderSound(Folder(), showErrors, host);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Sound interface error|Sound file not found: '" + In("gone.mp3") +
                                  "'|Do not show this message again");
  EXPECT_TRUE(showErrors);

  host.checkAnswer = true;
  PlayFolderSound(Folder(), showErrors, host);
  EXPECT_FALSE(showErrors);
  PlayFolderSound(Folder(), showErrors, host);
  // Three calls give two messages: the first was answered false, the second true, and the third
  // found showErrors off.
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_TRUE(host.played.empty());
}

}  // namespace
