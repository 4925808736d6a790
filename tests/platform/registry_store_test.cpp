/*
 * The tests put keys and typed values into a settings tree, save it as text in a temporary folder
 * and check what comes back. A TRegistry is a cursor on one RegistryStore: it opens a key by path,
 * then reads and writes values under that key. Changes wait in the store until Flush or the end of
 * the cursor puts them in the file, so many tests open a second store on the same path to see what
 * was really saved. Others set up links, folders or damaged files in the file's place and check
 * that nothing of the user's is lost. The last part feeds the file reader directly, without a
 * store.
 */
#include "platform/registry_store.h"

#include "platform/temp_siblings.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using regstore::Key;

// Each test gets a fresh temporary folder, removed with the fixture. The "Orvane Group" folder
// does not exist at first: a test makes it itself, or the first save has to.
class RegistryStoreTest : public ::testing::Test {
protected:
  QString FilePath() const { return FDir.path() + "/Orvane Group/current-user.settings"; }
  QStringList FolderEntries() const
  {
    // Names that begin with a dot count as hidden, and the temporary files of a save do so;
    // without QDir::Hidden a leftover would go unnoticed. QDir sorts by name ignoring case, which
    // fixes the order of the lists compared below.
    return QDir(FDir.path() + "/Orvane Group").entryList(QDir::Files | QDir::Hidden);
  }

  QTemporaryDir FDir;
};

TEST_F(RegistryStoreTest, TypedValuesSurviveTheFileWithTheirTypes)
{
  {
    // The inner scope ends both store and cursor before the file is opened again, so the second
    // half can only see what was saved.
    RegistryStore store(FilePath());
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Orvane Group\\Picrova", true));
    // The quotes and the line feed would break a line-based file if they were written unescaped.
    reg.WriteString("Folder", "/home/me/Bilder \"neu\"\n2");
    reg.WriteInteger("Count", -7);
    reg.WriteBool("Flag", true);
    reg.WriteFloat("Zoom", 1.5);
    // The length is given because the first byte is zero: taken as a C string, the data would end
    // before it began.
    reg.WriteBinaryData("Raw", QByteArray("\x00\xff\x10", 3));
    // An empty binary value is still a value. It has to come back with its type and not as
    // missing.
    reg.WriteBinaryData("Nothing", QByteArray());
    ASSERT_TRUE(reg.Flush());
  }
  RegistryStore again(FilePath());
  TRegistry reg(again);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Orvane Group\\Picrova"));
  EXPECT_EQ(reg.GetDataType("Folder"), rdString);
  EXPECT_EQ(reg.ReadString("Folder"), "/home/me/Bilder \"neu\"\n2");
  EXPECT_EQ(reg.GetDataType("Count"), rdInteger);
  EXPECT_EQ(reg.ReadInteger("Count"), -7);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  // A float has no type of its own: it is kept as the 8 bytes of a double, so its type reads as
  // binary.
  EXPECT_EQ(reg.GetDataType("Zoom"), rdBinary);
  EXPECT_EQ(reg.ReadBinaryData("Zoom").size(), 8);
  EXPECT_EQ(reg.ReadFloat("Zoom"), 1.5);
  EXPECT_EQ(reg.ReadBinaryData("Raw"), QByteArray("\x00\xff\x10", 3));
  EXPECT_EQ(reg.GetDataType("Nothing"), rdBinary);
  EXPECT_TRUE(reg.ReadBinaryData("Nothing").isEmpty());
}

// The whole file is compared, so a change of format shows here even if reader and writer still
// agree with each other. No Flush is called: the end of the cursor saves.
TEST_F(RegistryStoreTest, TheFileReadsAsDocumented)
{
  {
    RegistryStore store(FilePath());
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Orvane Group\\Picrova", true));
    reg.WriteInteger("FirstStart", 0);
    reg.WriteFloat("Zoom", 1.0);
    reg.WriteString("LastFolder", "C:\\tab\there");
    // A key without values or sub-keys needs a line of its own, or it would be lost on reading.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Orvane Group\\Empty", true));
  }
  // The order is by name and not by time of writing: "Empty" comes before "Picrova", and
  // "LastFolder" before "Zoom". "Software" and "Orvane Group" get no lines, as the longer paths
  // imply them. The double 1.0 is 3ff0000000000000 in hexadecimal, and its bytes stand lowest
  // first: 000000000000f03f. In the text, the backslash is doubled and the tab becomes \t.
  EXPECT_EQ(testenv::ReadFile(FilePath()),
            "orvane-settings 1\n"
            "key \"Software\" \"Orvane Group\" \"Empty\"\n"
            "key \"Software\" \"Orvane Group\" \"Picrova\"\n"
            "integer \"FirstStart\" 0\n"
            "string \"LastFolder\" \"C:\\\\tab\\there\"\n"
            "binary \"Zoom\" 000000000000f03f\n"
            "end\n");
}

TEST_F(RegistryStoreTest, NamesCompareIgnoringCaseAndKeepTheirFirstSpelling)
{
  RegistryStore store(FilePath());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\Software\\MyApp", true));
  reg.WriteInteger("FirstStart", 1);
  // This replaces the value 1 under the same name; the file keeps the spelling "FirstStart".
  reg.WriteInteger("FIRSTSTART", 2);
  // The other spelling has to find the key that exists. Otherwise "Ümlaut" would land in a second
  // tree, and the key names listed below would lack it.
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\myapp\\Ümlaut", true));
  reg.WriteString("Grüße", "a");
  ASSERT_TRUE(reg.Flush());

  RegistryStore again(FilePath());
  TRegistry other(again);
  ASSERT_TRUE(other.OpenKeyReadOnly("\\software\\MYAPP"));
  EXPECT_EQ(other.GetValueNames(), QStringList{"FirstStart"});
  EXPECT_EQ(other.ReadInteger("firststart"), 2);
  EXPECT_EQ(other.GetKeyNames(), QStringList{"Ümlaut"});
  // Without a leading backslash the path goes on from the key that is open, here to its sub-key.
  ASSERT_TRUE(other.OpenKeyReadOnly("üMLAUT"));
  EXPECT_EQ(other.CurrentPath(), "software\\MYAPP\\üMLAUT");  // the path as it was asked for
  EXPECT_EQ(other.ReadString("GRÜSSE"), QString());  // folding keeps ß apart from SS
  EXPECT_EQ(other.ReadString("GRÜßE"), "a");
}

// Reads do not convert between types: the text "12" is not an integer. A missing value differs by
// the kind of read: an integer raises, a text is empty.
TEST_F(RegistryStoreTest, ReadsOfAnotherTypeRaiseAndMissingTextIsEmpty)
{
  RegistryStore store(FilePath());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("Test", true));
  reg.WriteString("Text", "12");
  // Four bytes are binary, as a float is, but a double needs eight, so ReadFloat has to refuse
  // them.
  reg.WriteBinaryData("Short", QByteArray(4, '\0'));
  EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadFloat("Short"), ERegistryException);
  EXPECT_THROW(reg.ReadBinaryData("Text"), ERegistryException);
  EXPECT_EQ(reg.ReadString("Missing"), QString());
  reg.WriteInteger("Number", 3);
  EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
}

TEST_F(RegistryStoreTest, ReadOnlyKeysRefuseWritesAndMissingKeysAreNotCreated)
{
  RegistryStore store(FilePath());
  TRegistry reg(store);
  EXPECT_FALSE(reg.OpenKey("\\Software\\Nobody", false));
  // The failed open must leave no trace: neither the parent key on the way nor a file on disk.
  EXPECT_FALSE(reg.KeyExists("\\Software"));
  EXPECT_FALSE(QFile::exists(FilePath()));

  ASSERT_TRUE(reg.OpenKey("\\Software\\Somebody", true));
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Somebody"));
  EXPECT_THROW(reg.WriteInteger("x", 1), ERegistryException);
  // Where a write raises, a delete answers false. "x" does not exist, as the write above was
  // refused.
  EXPECT_FALSE(reg.DeleteValue("x"));
}

TEST_F(RegistryStoreTest, RelativeAndAbsolutePaths)
{
  RegistryStore store(FilePath());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("A\\B", true));
  // One backslash at the end is dropped and makes no empty level. The key opens below "A\B", the
  // current one.
  ASSERT_TRUE(reg.OpenKey("C\\", true));
  EXPECT_EQ(reg.CurrentPath(), "A\\B\\C");
  // A leading backslash starts from the root, whatever key is open. The path is reported without
  // it.
  ASSERT_TRUE(reg.OpenKey("\\A", false));
  EXPECT_EQ(reg.CurrentPath(), "A");
  // Relative to the open key "A", this looks for "A\B\C".
  EXPECT_TRUE(reg.KeyExists("B\\C"));
  EXPECT_TRUE(reg.KeyExists("\\A\\B"));
  EXPECT_FALSE(reg.OpenKey("B\\\\C", true));               // empty level
  EXPECT_FALSE(reg.OpenKey(QString(256, u'k'), true));     // name too long
  QStringList deep;
  // The loop runs once more than the limit, with i from 0 to 512, so the path has one level too
  // many.
  for (int i = 0; i <= regstore::kMaxKeyDepth; ++i)
    deep.append("d");
  EXPECT_FALSE(reg.OpenKey("\\" + deep.join(u'\\'), true));  // 513 levels below the root
  EXPECT_TRUE(reg.OpenKey(QString(255, u'k'), true));
}

TEST_F(RegistryStoreTest, DeletingAKeyTakesItsSubKeys)
{
  RegistryStore store(FilePath());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\A\\B\\C", true));
  reg.WriteInteger("v", 1);
  // The cursor leaves "C" before the key above it is deleted.
  reg.CloseKey();
  // The other case still finds the key. It goes with everything below it, while its parent "A"
  // stays.
  EXPECT_TRUE(reg.DeleteKey("\\a\\b"));
  EXPECT_FALSE(reg.KeyExists("\\A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists("\\A"));
  // A second delete finds nothing and says so. The root below can't be deleted at all.
  EXPECT_FALSE(reg.DeleteKey("\\A\\B"));
  EXPECT_FALSE(reg.DeleteKey("\\"));
  EXPECT_TRUE(reg.OpenKey("\\A", false));
  EXPECT_FALSE(reg.HasSubKeys());
}

TEST_F(RegistryStoreTest, ARewriteReplacesTheFileInOneStep)
{
  RegistryStore store(FilePath());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\K", true));
  reg.WriteInteger("v", 1);
  ASSERT_TRUE(reg.Flush());
  // The inode number tells a replaced file from one written in place. Old and new file exist side
  // by side until the rename, so they cannot share a number.
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(FilePath()).constData(), &before), 0);
  // Only the owner may read or write the settings.
  EXPECT_EQ(before.st_mode & 0777, 0600u);

  reg.WriteInteger("v", 2);
  EXPECT_TRUE(store.HasPendingChanges());
  ASSERT_TRUE(reg.Flush());
  EXPECT_FALSE(store.HasPendingChanges());
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(FilePath()).constData(), &after), 0);
  // A new file was renamed over the old one; nothing was left beside it.
  EXPECT_NE(before.st_ino, after.st_ino);
  // The list holds hidden files too, so a temporary file left by either save would show.
  EXPECT_EQ(FolderEntries(), QStringList{"current-user.settings"});
  EXPECT_TRUE(testenv::ReadFile(FilePath()).contains("integer \"v\" 2\n"));
}

// A rename onto the link's own path would turn the link into a plain file and leave the linked
// file out of date. The store has to follow the link and replace the file at its end.
TEST_F(RegistryStoreTest, ALinkedSettingsFileIsRewrittenWhereItLives)
{
  // Settings kept elsewhere (a dotfiles folder) and linked into place.
  const QString real = FDir.path() + "/dotfiles/current-user.settings";
  testenv::WriteFile(real, "orvane-settings 1\nend\n");
  ASSERT_TRUE(QDir().mkpath(FDir.path() + "/Orvane Group"));
  // A relative target counts from the folder that holds the link, not from the working folder,
  // hence the "..".
  ASSERT_EQ(::symlink("../dotfiles/current-user.settings", QFile::encodeName(FilePath()).constData()),
            0);
  {
    RegistryStore store(FilePath());
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    reg.WriteInteger("v", 7);
    ASSERT_TRUE(reg.Flush());
  }
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report the plain file behind it.
  ASSERT_EQ(::lstat(QFile::encodeName(FilePath()).constData(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(testenv::ReadFile(real).contains("integer \"v\" 7\n"));
  EXPECT_EQ(FolderEntries(), QStringList{"current-user.settings"});
  // The temporary file belongs beside the file that is replaced, so this folder is checked for
  // leftovers as well.
  EXPECT_EQ(QDir(FDir.path() + "/dotfiles").entryList(QDir::Files | QDir::Hidden),
            QStringList{"current-user.settings"});
}

// Where the target is missing, its drive may just be absent. Saving is refused, the link stays,
// and the missing folder is not made.
TEST_F(RegistryStoreTest, ALinkThatLeadsNowhereIsNotReplaced)
{
  ASSERT_TRUE(QDir().mkpath(FDir.path() + "/Orvane Group"));
  ASSERT_EQ(::symlink("../gone/current-user.settings", QFile::encodeName(FilePath()).constData()),
            0);
  RegistryStore store(FilePath());
  EXPECT_FALSE(store.CanWrite());
  TRegistry reg(store);
  // The refusal comes when the key is opened, before a value could be written that has no place to
  // go.
  EXPECT_FALSE(reg.OpenKey("\\K", true));
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(FilePath()).constData(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_FALSE(QFileInfo::exists(FDir.path() + "/gone"));
}

// The stale file comes from CreateSiblingTemp, the store's own kind of sibling, and closing its
// descriptor leaves it on disk. The next save has to remove it and spare names that merely
// resemble it.
TEST_F(RegistryStoreTest, AWriteClearsTheLeftoversOfAKilledWrite)
{
  RegistryStore store(FilePath());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\K", true));
  reg.WriteInteger("v", 1);
  ASSERT_TRUE(reg.Flush());
  const QString folder = FDir.path() + "/Orvane Group/";
  // A write of the settings killed before its rename, and files of the
  // user's that look alike.
  QString stale;
  ::close(CreateSiblingTemp(FilePath(), TSiblingMark::Marked, &stale));
  const QString own = folder + ".current-user.settings.Xy12Ab";
  const QString alike = folder + ".current-user.settings.picrova-Cd34Ef";
  testenv::WriteFile(own, "the user's");
  testenv::WriteFile(alike, "the user's too");

  // A changed value gives the second Flush something to save.
  reg.WriteInteger("v", 2);
  ASSERT_TRUE(reg.Flush());
  // Only the marked file is gone. Case is ignored in the order, so "picrova" comes before
  // "Xy12Ab"; by character code it would come after.
  EXPECT_EQ(FolderEntries(), (QStringList{".current-user.settings.picrova-Cd34Ef",
                                          ".current-user.settings.Xy12Ab",
                                          "current-user.settings"}));
}

// The size is limited twice: for one value when it is written, and for the whole file when it is
// saved. The second limit keeps the store from replacing a good file with one it would refuse to
// read.
TEST_F(RegistryStoreTest, AStoreTooLargeToReadBackIsNotWritten)
{
  RegistryStore store(FilePath());
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\K", true));
  reg.WriteInteger("small", 1);
  ASSERT_TRUE(reg.Flush());
  const QByteArray before = testenv::ReadFile(FilePath());
  // One byte over the limit raises at once and stores nothing, as the last comparison confirms:
  // "big" is not in the file.
  EXPECT_THROW(reg.WriteBinaryData("big", QByteArray(regstore::kMaxValueSize + 1, 'x')),
               ERegistryException);
  // Nine values of 1 MiB are 18 MiB of hexadecimal digits.
  for (int i = 0; i < 9; ++i)
    reg.WriteBinaryData(QString::number(i), QByteArray(regstore::kMaxValueSize, 'x'));
  // Each value is within its own limit; only their sum is too large. The file on disk stays as it
  // was, and the changes stay pending so that a later Flush can try again.
  EXPECT_FALSE(reg.Flush());
  EXPECT_EQ(testenv::ReadFile(FilePath()), before);
  EXPECT_TRUE(store.HasPendingChanges());
  // Made small again, it is written.
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(reg.DeleteValue(QString::number(i)));
  EXPECT_TRUE(reg.Flush());
  // The same content gives the same bytes, whatever was added and deleted in between.
  EXPECT_EQ(testenv::ReadFile(FilePath()), before);
}

TEST_F(RegistryStoreTest, ChangesAreSavedWhenTheCursorCloses)
{
  RegistryStore store(FilePath());
  {
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    reg.WriteString("a", "1");
  }
  // The store is still alive here, so it was the end of the cursor that saved.
  EXPECT_FALSE(store.HasPendingChanges());
  RegistryStore again(FilePath());
  // The store's own methods take a path as a list of names, without backslashes.
  EXPECT_EQ(again.GetValue({"K"}, "a")->text, "1");
}

// A damaged file is treated as empty, but its text may still be worth rescuing by hand. The first
// save therefore puts it aside under the suffix ".damaged".
TEST_F(RegistryStoreTest, ADamagedFileReadsAsEmptyAndIsKeptBeforeItIsReplaced)
{
  const QByteArray damaged = "orvane-settings 1\nkey \"K\"\ninteger \"v\" 1\n";  // cut: no end line
  testenv::WriteFile(FilePath(), damaged);
  RegistryStore store(FilePath());
  EXPECT_EQ(store.FileState(), RegistryStore::TFileState::fsDamaged);
  // The key was read before the cut was noticed, yet none of it may show: a file counts whole or
  // not at all.
  EXPECT_FALSE(store.KeyExists({"K"}));

  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKey("\\New", true));
  reg.WriteInteger("w", 5);
  ASSERT_TRUE(reg.Flush());
  EXPECT_EQ(testenv::ReadFile(FilePath() + ".damaged"), damaged);
  // After the save the file on disk is a good one, and the state says so.
  EXPECT_EQ(store.FileState(), RegistryStore::TFileState::fsRead);
  RegistryStore again(FilePath());
  EXPECT_EQ(again.GetValue({"New"}, "w")->integer, 5);
}

// Unreadable differs from damaged: the content is unknown and no copy can be kept, so the store
// refuses to write at all.
TEST_F(RegistryStoreTest, AFileThatCannotBeReadIsNeverReplaced)
{
  // A folder in the file's place cannot be read, even by root.
  ASSERT_TRUE(QDir().mkpath(FilePath()));
  RegistryStore store(FilePath());
  EXPECT_EQ(store.FileState(), RegistryStore::TFileState::fsUnreadable);
  TRegistry reg(store);
  EXPECT_FALSE(reg.OpenKey("\\K", true));
  reg.SetAccess(KEY_READ);
  EXPECT_FALSE(reg.OpenKey("\\K", false));
  EXPECT_FALSE(store.CanWrite());
  EXPECT_TRUE(QFileInfo(FilePath()).isDir());
}

TEST_F(RegistryStoreTest, AFolderThatCannotBeMadeRefusesWrites)
{
  // A file where the company folder should be: no key can be saved, even by root.
  testenv::WriteFile(FDir.path() + "/Orvane Group", "x");
  RegistryStore store(FilePath());
  EXPECT_FALSE(store.CanWrite());
  TRegistry reg(store);
  EXPECT_FALSE(reg.OpenKey("\\K", true));
  // The store refuses the key itself, not only through a cursor.
  EXPECT_FALSE(store.CreateKey({"K"}));
  EXPECT_EQ(testenv::ReadFile(FDir.path() + "/Orvane Group"), "x");
}

TEST_F(RegistryStoreTest, AFileRewrittenByAnotherProcessIsReadAgain)
{
  RegistryStore mine(FilePath());
  RegistryStore theirs(FilePath());
  ASSERT_TRUE(theirs.CreateKey({"K"}));
  ASSERT_TRUE(theirs.Flush());
  // "mine" was made before the file existed and still sees the key: it notices that the file has
  // changed.
  EXPECT_TRUE(mine.KeyExists({"K"}));

  // Both change different values at the same time: neither change is lost.
  regstore::Value a;
  a.name = "a";
  a.type = rdInteger;
  a.integer = 1;
  regstore::Value b = a;
  b.name = "b";
  b.integer = 2;
  // Both changes are pending when "theirs" saves first. The save of "mine" then has to add its
  // change to the file as it is now; writing out its older tree would drop "b".
  ASSERT_TRUE(mine.SetValue({"K"}, a));
  ASSERT_TRUE(theirs.SetValue({"K"}, b));
  ASSERT_TRUE(theirs.Flush());
  ASSERT_TRUE(mine.Flush());
  RegistryStore fresh(FilePath());
  EXPECT_EQ(fresh.ValueNames({"K"}), (QStringList{"a", "b"}));
}

// --- the file reader -------------------------------------------------------

struct ParseRow {
  const char* name;
  QByteArray input;
  // Rows that are not valid have to raise and leave the last field empty.
  bool valid;
  QByteArray canonical;  // the file written back from what was read
};
PICROVA_PRINT_ROW_BY_NAME(ParseRow)

class StoreFileParse : public ::testing::TestWithParam<ParseRow> {};

// A valid row is read and written back, and the result is compared with the canonical text. This
// checks the tree without a look at its parts.
TEST_P(StoreFileParse, ReadsValidFilesAndRejectsDamagedOnes)
{
  const ParseRow& row = GetParam();
  if (!row.valid) {
    EXPECT_THROW(regstore::ParseStoreFile(row.input), ERegistryFileError);
    return;
  }
  const Key root = regstore::ParseStoreFile(row.input);
  EXPECT_EQ(regstore::SerializeStoreFile(root), row.canonical);
}

// A QByteArray and not a plain literal, so that + joins it to the literals in the rows.
const QByteArray kHead = "orvane-settings 1\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, StoreFileParse,
    ::testing::Values(
        ParseRow{"Empty", kHead + "end\n", true, kHead + "end\n"},
        ParseRow{"NoFinalLineFeed", kHead + "end", true, kHead + "end\n"},
        ParseRow{"CrLfAndBlankLinesAndBom",
                 "\xEF\xBB\xBF" "orvane-settings 1\r\n\r\nkey \"A\"\r\ninteger \"x\" 1\r\n\nend\r\n",
                 true, kHead + "key \"A\"\ninteger \"x\" 1\nend\n"},
        ParseRow{"RootValues", kHead + "key\nstring \"\" \"default\"\nend\n", true,
                 kHead + "key\nstring \"\" \"default\"\nend\n"},
        ParseRow{"ParentsAreImplied", kHead + "key \"A\"\nkey \"A\" \"B\"\nkey \"C\"\nend\n",
                 true, kHead + "key \"A\" \"B\"\nkey \"C\"\nend\n"},
        ParseRow{"DuplicatesMergeLaterWinsFirstSpellingStays",
                 kHead + "key \"A\"\ninteger \"Val\" 1\nkey \"a\"\nstring \"VAL\" \"t\"\nend\n", true,
                 kHead + "key \"A\"\nstring \"Val\" \"t\"\nend\n"},
        ParseRow{"IntegerLimits",
                 kHead + "key \"A\"\ninteger \"lo\" -2147483648\ninteger \"hi\" 2147483647\nend\n",
                 true,
                 kHead + "key \"A\"\ninteger \"hi\" 2147483647\ninteger \"lo\" -2147483648\nend\n"},
        ParseRow{"UpperCaseHexAndEmptyBinary",
                 kHead + "key \"A\"\nbinary \"b\" 00FF\nbinary \"e\"\nbinary \"f\" \nend\n", true,
                 kHead + "key \"A\"\nbinary \"b\" 00ff\nbinary \"e\"\nbinary \"f\"\nend\n"},
        ParseRow{"EscapesAndUnicode",
                 kHead + "key \"A\"\nstring \"q\\\"b\\\\\" \"\\n\\r\\t\\u0001\\uD800\\u0041 é😀\"\nend\n",
                 true,
                 kHead + "key \"A\"\nstring \"q\\\"b\\\\\" \"\\n\\r\\t\\u0001\\ud800A é😀\"\nend\n"},
        ParseRow{"MissingHeader", "key \"A\"\nend\n", false, {}},
        ParseRow{"OtherVersion", "orvane-settings 2\nend\n", false, {}},
        ParseRow{"NothingAtAll", "", false, {}},
        ParseRow{"CutShort", kHead + "key \"A\"\n", false, {}},
        ParseRow{"TextAfterEnd", kHead + "end\nkey \"A\"\n", false, {}},
        ParseRow{"UnknownLine", kHead + "float \"x\" 1.5\nend\n", false, {}},
        ParseRow{"ValueBeforeKey", kHead + "integer \"x\" 1\nend\n", false, {}},
        ParseRow{"IntegerTooLarge", kHead + "key\ninteger \"x\" 2147483648\nend\n", false, {}},
        ParseRow{"IntegerNotANumber", kHead + "key\ninteger \"x\" 1e3\nend\n", false, {}},
        ParseRow{"IntegerEmpty", kHead + "key\ninteger \"x\" \nend\n", false, {}},
        ParseRow{"OddHex", kHead + "key\nbinary \"x\" abc\nend\n", false, {}},
        ParseRow{"NotHex", kHead + "key\nbinary \"x\" zz\nend\n", false, {}},
        ParseRow{"UnclosedQuote", kHead + "key \"A\nend\n", false, {}},
        ParseRow{"UnknownEscape", kHead + "key\nstring \"a\" \"\\x41\"\nend\n", false, {}},
        ParseRow{"CutEscape", kHead + "key\nstring \"a\" \"\\u00\"\nend\n", false, {}},
        ParseRow{"RawControlCharacter", kHead + "key\nstring \"a\" \"\x01\"\nend\n", false, {}},
        ParseRow{"EmptyKeyName", kHead + "key \"A\" \"\"\nend\n", false, {}},
        ParseRow{"BackslashInKeyName", kHead + "key \"A\\\\B\"\nend\n", false, {}},
        ParseRow{"KeyNameTooLong", kHead + "key \"" + QByteArray(256, 'k') + "\"\nend\n", false, {}},
        ParseRow{"TwoSpaces", kHead + "key  \"A\"\nend\n", false, {}},
        ParseRow{"TrailingField", kHead + "key\nstring \"a\" \"b\" \"c\"\nend\n", false, {}},
        ParseRow{"InvalidUtf8", kHead + "key \"\xC3\x28\"\nend\n", false, {}},
        ParseRow{"EncodedSurrogate", kHead + "key \"\xED\xA0\x80\"\nend\n", false, {}},
        ParseRow{"OverlongSlash", kHead + "key \"\xC0\xAF\"\nend\n", false, {}}));

TEST(StoreFile, KeysNestAtMost512Deep)
{
  // One key line names a whole path, and parents are implied, so 512 names on a single line make a
  // key 512 levels deep. The second check adds one more.
  QByteArray line = "key";
  for (int i = 0; i < regstore::kMaxKeyDepth; ++i)
    line += " \"k\"";
  EXPECT_NO_THROW(regstore::ParseStoreFile(kHead + line + "\nend\n"));
  EXPECT_THROW(regstore::ParseStoreFile(kHead + line + " \"k\"\nend\n"), ERegistryFileError);
}

TEST(StoreFile, EveryNameAndTextSurvivesARoundTrip)
{
  Key root;
  // The tree is built by hand, so the test keeps its rule itself: a map is indexed by the folded
  // name, and the entry holds the name as it was spelled.
  auto& sub = root.subKeys[regstore::Fold("Ke\"y /ü")];
  sub = std::make_unique<Key>();
  sub->name = "Ke\"y /ü";
  // The hard cases are the zero character and halves of surrogate pairs, which UTF-8 cannot hold
  // and which need an escape. A low half before a high one must not be joined into a pair.
  const QString texts[] = {
      QString(), "plain", "quote\" back\\slash", "lines\r\n\ttab", QString(QChar(0)) + "nul",
      QString(QChar(0xD800)) + "lone high", "lone low" + QString(QChar(0xDC00)),
      QString(QChar(0xDC00)) + QString(QChar(0xD800)), "\x7F del", "😀 pair"};
  int i = 0;
  for (const QString& text : texts) {
    regstore::Value v;
    // Each text serves as a name too. The number keeps the names apart: the empty text, first in
    // the list, gives the name "0".
    v.name = text + QString::number(i++);
    v.type = rdString;
    v.text = text;
    sub->values.emplace(regstore::Fold(v.name), v);
  }
  const Key back = regstore::ParseStoreFile(regstore::SerializeStoreFile(root));
  EXPECT_TRUE(regstore::SameTree(root, back));
}

}  // namespace
