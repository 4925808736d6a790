/*
 * Tests M3U play lists from raw bytes to records: parsing, resolving each entry to a local path,
 * loading, saving, and reading a list into an MP3 index or querying one with it. The first tables
 * call ParseM3UPlayList on bytes in memory with the made-up folder "/music/lists", so they touch
 * no disk. The M3UFile tests and the encoding table work in a temporary folder with real lists and
 * tagged tracks, which shows that a resolved path leads to the file meant. The last table passes
 * lists that are no regular files to the three ways of reading one.
 */
#include "music/m3u_playlist.h"

#include "core/text/text_codec.h"
#include "music/mp3_tag_list.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/special_entries.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Builds the bytes by hand, so the tests do not depend on the codec they check. The mark comes
// first, then each 16-bit unit in the chosen order: U+03B1 becomes B1 03 in little endian and 03
// B1 in big endian. A character beyond 16 bits would go out as its two surrogates, one after the
// other.
QByteArray Utf16(const QString& text, bool bigEndian)
{
  QByteArray b = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
  for (QChar c : text) {
    const char lo = static_cast<char>(c.unicode() & 0xFF);
    const char hi = static_cast<char>(c.unicode() >> 8);
    b.append(bigEndian ? hi : lo);
    b.append(bigEndian ? lo : hi);
  }
  return b;
}

struct LoadRow {
  const char* name;
  QByteArray bytes;
  bool result;
  QStringList files;  // relative to the play list's folder "/music/lists"
};
PICROVA_PRINT_ROW_BY_NAME(LoadRow)

class M3ULoad : public ::testing::TestWithParam<LoadRow> {};

TEST_P(M3ULoad, ReadsTheEntries)
{
  const LoadRow& row = GetParam();
  // The list starts with an entry on purpose: the parser must replace what the caller's list held,
  // also when it returns false or finds no entry.
  QStringList files{"left over"};
  EXPECT_EQ(ParseM3UPlayList(row.bytes, "/music/lists", files), row.result);
  EXPECT_EQ(files, row.files);
}

const QString kE = QString::fromUtf8("\xC3\xA9");  // é

// The result hangs on the first real entry. "clip.wav" in front makes the whole list fail with no
// files, while the same line further down is just skipped; a list without any entry is a success
// with no files. The first row mixes CR LF, LF and a lone CR, and each of them ends a line. Its
// last entry "../d.mp3" climbs out of "/music/lists" and gives "/music/d.mp3".
INSTANTIATE_TEST_SUITE_P(
    Rows, M3ULoad,
    ::testing::Values(
        LoadRow{"plain_relative_and_absolute",
                "a.mp3\r\nsub/b.MP3\n/abs/c.mp3\r../d.mp3\r\n",
                true,
                {"/music/lists/a.mp3", "/music/lists/sub/b.MP3", "/abs/c.mp3", "/music/d.mp3"}},
        LoadRow{"extended_drops_extinf",
                "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\none.mp3\r\n#EXTINF:5,x\r\ntwo.mp3\r\n",
                true,
                {"/music/lists/one.mp3", "/music/lists/two.mp3"}},
        LoadRow{"backslashes_are_separators", "sub\\deeper\\x.mp3\r\n..\\y.mp3\r\n", true,
                {"/music/lists/sub/deeper/x.mp3", "/music/y.mp3"}},
        LoadRow{"blanks_trimmed_later_others_skipped",
                "  a.mp3  \r\n\r\nnotes.txt\r\n# comment\r\nclip.wav\r\nb.mp3\r\n", true,
                {"/music/lists/a.mp3", "/music/lists/b.mp3"}},
        LoadRow{"first_entry_wav", "clip.wav\r\na.mp3\r\n", false, {}},
        // Lines in front of the first entry that are none: passed over.
        LoadRow{"first_line_empty", "\r\n  \r\na.mp3\r\n", true, {"/music/lists/a.mp3"}},
        LoadRow{"extended_empty_line_first", "#EXTM3U\r\n\r\n#EXTINF:1,x\r\na.mp3\r\n", true,
                {"/music/lists/a.mp3"}},
        LoadRow{"extended_playlist_title",
                "#EXTM3U\r\n#PLAYLIST:My list\r\n#EXTINF:1,x\r\na.mp3\r\nb.mp3\r\n", true,
                {"/music/lists/a.mp3", "/music/lists/b.mp3"}},
        LoadRow{"extended_first_entry_comment", "#EXTM3U\r\n# note\r\na.mp3\r\n", true,
                {"/music/lists/a.mp3"}},
        LoadRow{"passed_over_lines_then_wav", "#EXTM3U\r\n#PLAYLIST:x\r\n\r\nclip.wav\r\na.mp3\r\n",
                false, {}},
        // Without the exact header the list is plain: its "#EXTINF:" lines
        // stay, and the first of them is its first entry.
        LoadRow{"not_exactly_extm3u", "#EXTM3U \r\n#EXTINF:1,x\r\na.mp3\r\n", false, {}},
        LoadRow{"plain_extinf_first", "#EXTINF:1,x\r\na.mp3\r\n", false, {}},
        LoadRow{"extension_in_folder_only", "x.mp3/file\r\n", false, {}},
        LoadRow{"empty", "", true, {}},
        LoadRow{"only_header", "#EXTM3U\r\n", true, {}},
        LoadRow{"only_passed_over_lines", "#EXTM3U\r\n#PLAYLIST:x\r\n\r\n", true, {}},
        // Local file URLs give their paths from percent-encoded UTF-8.
        LoadRow{"file_urls",
                "#EXTM3U\r\nfile:///home/u/Song%20One.mp3\r\n"
                "FILE://localhost/m/Caf%C3%A9%20No%C3%ABl/%C3%89t%C3%A9.MP3\r\n"
                "file:///m/%23%3F%25.mp3\r\nfile:///m/../x/%E6%97%A5.mp3\r\n",
                true,
                {"/home/u/Song One.mp3", QString::fromUtf8("/m/Caf\xC3\xA9 No\xC3\xABl/\xC3\x89t\xC3\xA9.MP3"),
                 "/m/#?%.mp3", QString::fromUtf8("/x/\xE6\x97\xA5.mp3")}},
        LoadRow{"file_url_query_and_fragment", "file:///a/b.mp3?x=1\r\nfile:///a/c.mp3#t=5\r\n",
                true, {"/a/b.mp3", "/a/c.mp3"}},
        LoadRow{"file_url_first_entry_wav", "file:///a/clip.wav\r\nfile:///a/b.mp3\r\n", false, {}},
        LoadRow{"file_url_encoded_extension", "file:///a/b%2Emp3\r\n", true, {"/a/b.mp3"}},
        // Other URLs, and file URLs that name no local file, give no path:
        // never one relative to the list's folder.
        LoadRow{"urls_that_are_no_local_file",
                "a.mp3\r\nfile://server/share/b.mp3\r\nhttp://host/c.mp3\r\n"
                "file:///d%00e.mp3\r\nfile:///Caf%E9.mp3\r\nf.mp3\r\n",
                true, {"/music/lists/a.mp3", "/music/lists/f.mp3"}},
        LoadRow{"ansi_code_page", "Caf\xE9.mp3\r\n", true, {"/music/lists/Caf" + kE + ".mp3"}},
        LoadRow{"utf8_mark", "\xEF\xBB\xBF#EXTM3U\r\nCaf\xC3\xA9.mp3\r\n", true,
                {"/music/lists/Caf" + kE + ".mp3"}},
        LoadRow{"utf16_le_mark", Utf16("#EXTM3U\r\n\xCE\xB1.mp3\r\n", false), true,
                {QString::fromUtf8("/music/lists/\xCE\xB1.mp3")}},
        LoadRow{"utf16_be_mark", Utf16("x\xCE\xB1.mp3", true), true,
                {QString::fromUtf8("/music/lists/x\xCE\xB1.mp3")}},
        LoadRow{"utf8_unmarked_greek",
                "#EXTM3U\r\n\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1/01 - "
                "\xCE\xA9.mp3\r\n",
                true,
                {QString::fromUtf8("/music/lists/\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1/01 - "
                                   "\xCE\xA9.mp3")}},
        LoadRow{"utf8_unmarked_accented", "Caf\xC3\xA9.mp3\n", true,
                {"/music/lists/Caf" + kE + ".mp3"}},
        LoadRow{"utf8_unmarked_four_byte_character", "\xF0\x9F\x8E\xB5.mp3\n", true,
                {QString::fromUtf8("/music/lists/\xF0\x9F\x8E\xB5.mp3")}},
        // One byte that UTF-8 cannot hold, and the whole list is the code
        // page's: C3 A9 are two letters there.
        LoadRow{"invalid_utf8_is_ansi_throughout", "Caf\xC3\xA9.mp3\r\nCaf\xE9.mp3\r\n", true,
                {QString::fromUtf8("/music/lists/Caf\xC3\x83\xC2\xA9.mp3"),
                 "/music/lists/Caf" + kE + ".mp3"}},
        LoadRow{"overlong_utf8_is_ansi", "\xC0\xAF.mp3\n", true,
                {QString::fromUtf8("/music/lists/\xC3\x80\xC2\xAF.mp3")}},
        LoadRow{"ascii_only", "#EXTM3U\nplain/name.mp3\n", true,
                {"/music/lists/plain/name.mp3"}}));

// ---- entries that name a file of another machine ----

struct TPlaceRow {
  const char* name;
  QString entry;
  QString path;  // empty: the entry is missing here
};
PICROVA_PRINT_ROW_BY_NAME(TPlaceRow)

class M3UEntryPlace : public ::testing::TestWithParam<TPlaceRow> {};

// First in the list and between two local entries: an MP3 entry either
// way (the list loads), a path only where it names a file of this machine.
TEST_P(M3UEntryPlace, ResolvesOnlyOnThisMachine)
{
  const TPlaceRow& row = GetParam();
  // A missing entry must add nothing at all, so an empty path becomes an empty list and not a list
  // with one empty string.
  const QStringList expected =
      row.path.isEmpty() ? QStringList{} : QStringList{row.path};
  QStringList files;
  ASSERT_TRUE(ParseM3UPlayList(row.entry.toUtf8() + "\r\n", "/music/lists", files));
  EXPECT_EQ(files, expected);
  // The same list object is passed again, still holding the first result. The comparison below
  // therefore also fails if the parser appends to it instead of starting afresh.
  ASSERT_TRUE(ParseM3UPlayList("#EXTM3U\r\na.mp3\r\n#EXTINF:1,x\r\n" + row.entry.toUtf8() +
                                   "\r\nb.mp3\r\n",
                               "/music/lists", files));
  EXPECT_EQ(files, QStringList{"/music/lists/a.mp3"} + expected +
                       QStringList{"/music/lists/b.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, M3UEntryPlace,
    ::testing::Values(
        TPlaceRow{"network_path", "\\\\host\\share\\x.mp3", ""},
        TPlaceRow{"network_path_forward_slashes", "//host/share/x.mp3", ""},
        TPlaceRow{"network_path_mixed_slashes", "\\\\host/share/x.mp3", ""},
        TPlaceRow{"network_path_long_form", "\\\\?\\UNC\\host\\share\\x.mp3", ""},
        TPlaceRow{"long_form_drive", "\\\\?\\C:\\Music\\x.mp3", ""},
        TPlaceRow{"file_url_with_host", "file://host/x.mp3", ""},
        TPlaceRow{"file_url_host_only", "file://x.mp3", ""},
        TPlaceRow{"file_url_backslashes", "file:\\\\host\\share\\x.mp3", ""},
        TPlaceRow{"file_url_network_path", "file:////host/share/x.mp3", ""},
        TPlaceRow{"file_url_network_path_five_slashes", "file://///host/share/x.mp3", ""},
        TPlaceRow{"file_url_encoded_network_path", "file:///%2Fhost/share/x.mp3", ""},
        TPlaceRow{"file_url_drive", "file:///C:/Music/x.mp3", ""},
        TPlaceRow{"file_url_localhost_drive", "file://localhost/c:/Music/x.mp3", ""},
        TPlaceRow{"other_scheme_http", "http://host/x.mp3", ""},
        TPlaceRow{"other_scheme_smb", "smb://host/share/x.mp3", ""},
        TPlaceRow{"drive_backslashes", "C:\\Music\\x.mp3", ""},
        TPlaceRow{"drive_forward_slashes", "d:/Music/x.mp3", ""},
        TPlaceRow{"file_url_local", "file:///local/x.mp3", "/local/x.mp3"},
        TPlaceRow{"file_url_localhost", "file://LocalHost/local/x.mp3", "/local/x.mp3"},
        TPlaceRow{"root_of_the_lists_drive", "\\local\\x.mp3", "/local/x.mp3"},
        TPlaceRow{"absolute", "/local/x.mp3", "/local/x.mp3"},
        TPlaceRow{"relative_backslashes", "..\\sub\\x.mp3", "/music/sub/x.mp3"},
        TPlaceRow{"drive_relative_is_a_name_here", "C:x.mp3", "/music/lists/C:x.mp3"},
        TPlaceRow{"relative_no_scheme", "a b://x.mp3", "/music/lists/a b:/x.mp3"}));

// Each test gets its own temporary folder, removed with its contents when the fixture goes. SetUp
// only chooses the list's path and creates no file there, which the tests about saves that write
// nothing rely on.
class M3UFile : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString path;

  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("list.m3u");
  }
};

TEST_F(M3UFile, LoadResolvesAgainstThePlayListsFolder)
{
  testenv::WriteFile(path, "#EXTM3U\r\nsub\\a.mp3\r\n");
  QStringList files;
  ASSERT_TRUE(LoadM3UPlayList(path, files));
  EXPECT_EQ(files, QStringList{QDir(dir.path()).filePath("sub/a.mp3")});
}

// Local files that have the letters an entry of another machine would
// spell as a path here are never what the list gives, the index takes or a
// query finds.
TEST_F(M3UFile, EntriesOfAnotherMachineTakeNoLocalFile)
{
  const QStringList decoys = {"file:/host/x.mp3", "C:/Music/x.mp3", "http:/host/x.mp3",
                              "host/share/x.mp3"};
  for (const QString& decoy : decoys)
    ASSERT_TRUE(mp3fix::WriteTrack(dir.filePath(decoy), {"Decoy", "", "", "", "", ""}));
  ASSERT_TRUE(mp3fix::WriteTrack(dir.filePath("local.mp3"), {"Local", "", "", "", "", ""}));
  testenv::WriteFile(path, "\\\\host\\share\\x.mp3\r\nfile://host/x.mp3\r\nC:\\Music\\x.mp3\r\n"
                           "http://host/x.mp3\r\nfile://" +
                               QFile::encodeName(dir.filePath("local.mp3")) + "\r\n");
  QStringList files;
  ASSERT_TRUE(LoadM3UPlayList(path, files));
  EXPECT_EQ(files, QStringList{dir.filePath("local.mp3")});

  // Adding the list must give one record, although all four decoys are on disk and could be read.
  TMP3TagList list;
  list.AddM3U(path);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetEntry(0)->Title, "Local");

  // Here the decoys are in the index themselves, five records with the local track. A query that
  // resolved an entry wrongly would match one of them, so the single hit shows that the lookup
  // keeps to the same rule as loading.
  TMP3TagList index;
  for (const QString& decoy : decoys)
    index.AddTag(dir.filePath(decoy));
  index.AddTag(dir.filePath("local.mp3"));
  ASSERT_EQ(index.Count(), decoys.size() + 1);
  TMP3TagRefList found;
  index.QueryPlayList(path, found);
  ASSERT_EQ(found.Count(), 1);
  EXPECT_EQ(found.GetEntry(0)->Title, "Local");
}

TEST_F(M3UFile, UnreadablePlayListThrows)
{
  // The entry put in beforehand must be gone after the exception, so a caller that catches it is
  // not left with the files of an earlier list.
  QStringList files{"x"};
  EXPECT_THROW(LoadM3UPlayList(dir.filePath("missing.m3u"), files), std::runtime_error);
  EXPECT_TRUE(files.isEmpty());
}

TEST_F(M3UFile, SavesAnsiByteForByte)
{
  // The last argument selects the code page, where é is the single byte E9. Paths are written as
  // given: the relative one stays relative, and each line ends in CR LF.
  ASSERT_TRUE(SaveM3UPlayList(path, {"sub/Caf" + kE + ".mp3", "/abs/b.mp3"}, true));
  EXPECT_EQ(testenv::ReadFile(path), QByteArray("#EXTM3U\r\nsub/Caf\xE9.mp3\r\n/abs/b.mp3\r\n"));
}

TEST_F(M3UFile, SavesUtf16ByteForByte)
{
  ASSERT_TRUE(SaveM3UPlayList(path, {QString::fromUtf8("\xCE\xB1.mp3")}, false));
  // The length is given because the literal is full of zero bytes, at which a plain conversion
  // would stop. It adds up as 2 bytes for the mark, 18 for the header's 9 units and 14 for the
  // entry's 7, which makes 34. The literal is split in front of each "3" because "\03" would be
  // read as one octal escape.
  EXPECT_EQ(testenv::ReadFile(path),
            QByteArray("\xFF\xFE#\0E\0X\0T\0M\0" "3\0U\0\r\0\n\0\xB1\x03.\0m\0p\0" "3\0\r\0\n\0", 34));
}

TEST_F(M3UFile, SavedListReadsBack)
{
  // The second round saves over the list of the first, so replacing an existing file is covered as
  // well. Relative paths go in and come back joined to the list's folder.
  for (const bool ansi : {true, false}) {
    ASSERT_TRUE(SaveM3UPlayList(path, {"a.mp3", "sub/b.mp3"}, ansi));
    QStringList files;
    ASSERT_TRUE(LoadM3UPlayList(path, files));
    EXPECT_EQ(files, (QStringList{dir.filePath("a.mp3"), dir.filePath("sub/b.mp3")}));
  }
}

TEST_F(M3UFile, AnAnsiSaveOfAPathTheCodePageCannotHoldWritesNothing)
{
  const QString japanese = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC/track.mp3");  // 日本
  QString unencodable;
  // The path that does not fit stands between two that do, so the save may not write the entries
  // before it and then stop. The optional last argument receives the offending path.
  EXPECT_FALSE(SaveM3UPlayList(path, {"a.mp3", japanese, "b.mp3"}, true, &unencodable));
  EXPECT_EQ(unencodable, japanese);
  EXPECT_FALSE(QFileInfo::exists(path));
  // The folder must be empty, not just free of the list: a temporary file left behind would fail
  // here.
  EXPECT_TRUE(mp3fix::FolderEntries(dir.path()).empty());

  // An old list stays as it was; in Unicode the same list is written.
  const QByteArray old = "#EXTM3U\r\nold.mp3\r\n";
  testenv::WriteFile(path, old);
  EXPECT_FALSE(SaveM3UPlayList(path, {japanese}, true));
  EXPECT_EQ(testenv::ReadFile(path), old);
  ASSERT_TRUE(SaveM3UPlayList(path, {japanese}, false));
  QStringList files;
  ASSERT_TRUE(LoadM3UPlayList(path, files));
  EXPECT_EQ(files, QStringList{dir.filePath(japanese)});
}

TEST_F(M3UFile, FailedSaveLeavesTheOldList)
{
  const QByteArray old = "#EXTM3U\r\nold.mp3\r\n";
  testenv::WriteFile(path, old);
  // The old list has 18 bytes and fits the limit of 20. The new one needs 45, 9 for the header and
  // 36 for its entry, so the write breaks off part of the way. The callback turns a failed save
  // into 0.
  const int code = mp3fix::RunWithFileSizeLimit(20, [&] {
    return SaveM3UPlayList(path, {"a-much-longer-name-than-before.mp3"}, true) ? 1 : 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testenv::ReadFile(path), old);
  // Only the list itself may remain, with no partly written file beside it.
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), std::vector<QString>{"list.m3u"});
  // A folder that does not exist makes the save return false; it does not throw, as loading a
  // missing list does.
  EXPECT_FALSE(SaveM3UPlayList(dir.filePath("no/such/folder/list.m3u"), {"a.mp3"}, true));
}

// ---- play lists in the encodings players write ----

enum class TListEncoding { Utf8Unmarked, Utf8Marked, Utf16LE, Utf16BE, Windows1252 };

// Gives the same list text in each encoding. The UTF-16 cases get their mark from Utf16.
// StringToAnsi takes no code page here, so the Windows-1252 case holds only while that page is the
// current one, which the test checks first.
QByteArray EncodeList(const QString& text, TListEncoding encoding)
{
  switch (encoding) {
    case TListEncoding::Utf8Unmarked: return text.toUtf8();
    case TListEncoding::Utf8Marked: return "\xEF\xBB\xBF" + text.toUtf8();
    case TListEncoding::Utf16LE: return Utf16(text, false);
    case TListEncoding::Utf16BE: return Utf16(text, true);
    case TListEncoding::Windows1252: return StringToAnsi(text);
  }
  return {};
}

// Each of these names has a folder, blanks and letters outside ASCII. Greek and Japanese have no
// place in Windows-1252, so rows in that encoding may use only kAccented and plain ASCII names.
const QString kGreek = QString::fromUtf8(
    "\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1 \xCE\x9A\xCF\x8D\xCE\xBC\xCE\xB1/01 - "
    "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.mp3");  // Δέλτα Κύμα/01 - Ωμέγα.mp3
const QString kJapanese = QString::fromUtf8(
    "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE6\xAD\x8C/02 - \xE5\xA4\x9C.mp3");  // 日本の歌/02 - 夜.mp3
const QString kAccented = QString::fromUtf8(
    "Caf\xC3\xA9 No\xC3\xABl/03 - \xC3\x89t\xC3\xA9.mp3");  // Café Noël/03 - Été.mp3

// How other players lay the list out around its entries.
enum class TListForm {
  Relative,        // "#EXTM3U", then paths relative to the list
  PlaylistTitle,   // "#PLAYLIST:" behind the header
  EmptyLineFirst,  // an empty line behind the header
  FileUrls,        // each entry a local file URL, percent-encoded UTF-8
};

struct TEncodedListRow {
  const char* name;
  TListEncoding encoding;
  QStringList entries;  // relative to the list's folder
  // Rows that leave the form out get the plain layout.
  TListForm form = TListForm::Relative;
};
PICROVA_PRINT_ROW_BY_NAME(TEncodedListRow)

class M3UEncodedList : public ::testing::TestWithParam<TEncodedListRow> {};

TEST_P(M3UEncodedList, EveryEntryResolvesToItsFile)
{
  const TEncodedListRow& row = GetParam();
  // Stops at once under another code page, where the Windows-1252 rows would fail for a reason
  // that has nothing to do with the parser.
  ASSERT_EQ(GetAnsiCodePage(), QString::fromLatin1(kDefaultAnsiCodePage));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString text = QStringLiteral("#EXTM3U\r\n");
  if (row.form == TListForm::PlaylistTitle)
    text += QStringLiteral("#PLAYLIST:My list\r\n");
  if (row.form == TListForm::EmptyLineFirst)
    text += QStringLiteral("\r\n");
  QStringList expected;
  for (qsizetype i = 0; i < row.entries.size(); ++i) {
    const QString& entry = row.entries[i];
    // Each track carries a title of its own, "Title 1" for the first. The titles read back at the
    // end thus show which file every record came from, and in which order.
    const QString title = QStringLiteral("Title %1").arg(i + 1);
    ASSERT_TRUE(mp3fix::WriteTrack(dir.filePath(entry), {title, "", "", "", "", ""}));
    // The slash is exempt from encoding, so folders stay separated while a blank becomes %20 and é
    // becomes %C3%A9. The result is pure ASCII, which fromLatin1 takes over without loss, and the
    // URL reads the same whatever encoding the list itself is stored in.
    const QString written =
        row.form == TListForm::FileUrls
            ? "file://" + QString::fromLatin1(QUrl::toPercentEncoding(dir.filePath(entry), "/"))
            : entry;
    // Both values go in with a single arg() call, which does not search inserted text for place
    // markers. The percent signs of an encoded URL therefore survive.
    text += QStringLiteral("#EXTINF:180,%1\r\n%2\r\n").arg(title, written);
    expected.append(title);
  }
  const QString path = dir.filePath("list.m3u");
  testenv::WriteFile(path, EncodeList(text, row.encoding));

  QStringList files;
  ASSERT_TRUE(LoadM3UPlayList(path, files));
  // Must stop the test on a mismatch, because the loop below uses the same index for both lists.
  ASSERT_EQ(files.size(), row.entries.size());
  for (qsizetype i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i], dir.filePath(row.entries[i]));
    EXPECT_TRUE(QFileInfo(files[i]).isFile()) << files[i].toStdString();
  }
  // Read into the index, each entry gives its file's record.
  TMP3TagList list;
  list.AddM3U(path);
  QStringList titles;
  for (PMP3Tag tag : list.Items())
    titles.append(tag->Title);
  EXPECT_EQ(titles, expected);
}

// The closing lambda names each test after its row. Test names may hold only letters, digits and
// underscores, so row names have to keep to these and be unique.
INSTANTIATE_TEST_SUITE_P(
    Rows, M3UEncodedList,
    ::testing::Values(
        TEncodedListRow{"utf8_without_mark", TListEncoding::Utf8Unmarked,
                        {kGreek, kJapanese, kAccented, "plain/04 - ascii.mp3"}},
        TEncodedListRow{"windows_1252", TListEncoding::Windows1252,
                        {kAccented, "plain/04 - ascii.mp3"}},
        TEncodedListRow{"utf8_with_mark", TListEncoding::Utf8Marked,
                        {kGreek, kJapanese, kAccented}},
        TEncodedListRow{"utf16_little_endian", TListEncoding::Utf16LE,
                        {kGreek, kJapanese, kAccented}},
        TEncodedListRow{"utf16_big_endian", TListEncoding::Utf16BE,
                        {kGreek, kJapanese, kAccented}},
        TEncodedListRow{"playlist_title_utf8", TListEncoding::Utf8Unmarked,
                        {kGreek, kJapanese, kAccented, "plain/04 - ascii.mp3"},
                        TListForm::PlaylistTitle},
        TEncodedListRow{"playlist_title_windows_1252", TListEncoding::Windows1252,
                        {kAccented, "plain/04 - ascii.mp3"}, TListForm::PlaylistTitle},
        TEncodedListRow{"empty_line_utf8", TListEncoding::Utf8Unmarked,
                        {kGreek, kJapanese, kAccented}, TListForm::EmptyLineFirst},
        TEncodedListRow{"empty_line_utf16_little_endian", TListEncoding::Utf16LE,
                        {kGreek, kAccented}, TListForm::EmptyLineFirst},
        TEncodedListRow{"file_urls_utf8", TListEncoding::Utf8Unmarked,
                        {kGreek, kJapanese, kAccented, "plain/04 - ascii.mp3"},
                        TListForm::FileUrls},
        TEncodedListRow{"file_urls_utf16_little_endian", TListEncoding::Utf16LE,
                        {kJapanese, kAccented}, TListForm::FileUrls}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a play list that is no regular file ----

const std::vector<testenv::TReadByName> kListReads = {
    {"load",
     [](const QString& f) {
       // The result is negated: true means that the read ended without an error naming the file.
       return !testenv::RaisesNaming(
           [&] {
             QStringList files;
             LoadM3UPlayList(f, files);
           },
           f);
     }},
    {"add_to_list", [](const QString& f) {
       return !testenv::RaisesNaming([&] { TMP3TagList().AddM3U(f); }, f);
     }},
    {"query_index",
     [](const QString& f) {
       return !testenv::RaisesNaming(
           [&] {
             // The index is empty, so an error can only come from reading the play list and not
             // from any record.
             TMP3TagList index;
             TMP3TagRefList target;
             index.QueryPlayList(f, target);
           },
           f);
     }},
};

class M3USpecialEntry : public ::testing::TestWithParam<testenv::TSpecialReadRow> {};

TEST_P(M3USpecialEntry, FailsAtOnceWithAnError)
{
  QTemporaryDir dir;
  // The file name is the same for every kind of entry; it has a blank in it, which the error must
  // carry along when it names the file.
  testenv::ExpectReadFailsAtOnce(GetParam(), dir.filePath("named pipe.m3u"));
}

INSTANTIATE_TEST_SUITE_P(Rows, M3USpecialEntry,
                         ::testing::ValuesIn(testenv::NonRegularReadRows(kListReads)),
                         testenv::SpecialReadTestName);

}  // namespace
