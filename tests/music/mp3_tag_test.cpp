/*
 * Checks reading and writing MP3 tags through real files in temporary folders: how the ID3v2 and
 * ID3v1 tags merge into one record, and how a write puts both tags into the file as a single
 * change. Fixtures build a file as tag bytes, synthetic audio and an ID3v1 block. The write tests
 * then compare contents, inode, mode and folder entries, so an in-place write, a rebuild and a
 * failed write can be told apart. Cases that depend on permissions or size limits run the write
 * through helpers that return its outcome as a number. The last parts check frames kept across an
 * edit and the mapping of genre text to its byte.
 */
#include "music/mp3_tag.h"

#include "core/text/text_codec.h"
#include "music/tags/id3v2_convert.h"
#include "music/tags/mpeg_audio.h"
#include "tests/music/tags/id3v2_outside_reader.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using mp3fix::TFrame;

// The same bytes come back for the same count, so tests call it again as the expected audio. The
// default is 100 frames of 417 bytes, 41700 in all.
QByteArray Audio(int frames = 100)
{
  return mp3fix::Frames(mp3fix::THeader{}, 417, frames);
}

// Encoding byte 0 marks single-byte text, so the argument is taken as Latin-1 and not as UTF-8.
QByteArray Text(const char* text)
{
  return mp3fix::TextContent(0, QString::fromLatin1(text));
}

// Only the folder exists after SetUp. Each test creates the file at the path itself, or points the
// path at another file, so a missing file is the starting state.
class MP3TagFile : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString path;

  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("Some Song.mp3");
  }
};

TEST_F(MP3TagFile, MissingFileIsFalseAndLeavesTheRecord)
{
  TMP3Tag tag;
  tag.Title = "keep";
  EXPECT_FALSE(ReadMP3Tag(path, tag));
  EXPECT_EQ(tag.Title, "keep");
  EXPECT_FALSE(tag.Filled);
  // A folder exists but is no file to read, so it is refused like a missing path.
  EXPECT_FALSE(ReadMP3Tag(dir.path(), tag));
}

TEST_F(MP3TagFile, ValidFileWithoutTagsKeepsTheFileNameAsTitle)
{
  testenv::WriteFile(path, Audio());
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_EQ(tag.FileName, path);
  EXPECT_EQ(tag.Title, "Some Song.mp3");
  EXPECT_TRUE(tag.Filled);
  EXPECT_FALSE(tag.Valid);
  EXPECT_EQ(tag.Duration, 2606);  // 41700 bytes at 128 kbit/s = 2.60625 s
  EXPECT_EQ(tag.BitRate, 128);
  EXPECT_EQ(tag.SampleRate, 44100);
}

TEST_F(MP3TagFile, NoMPEGDataGivesOnlyNameAndTitle)
{
  // Both tags are present and readable here, yet neither title is used: without an MPEG frame
  // between them the record keeps the file name.
  testenv::WriteFile(path, mp3fix::ID3v2Tag(3, {{"TIT2", Text("T")}}) + QByteArray(5000, '\0') +
                               mp3fix::ID3v1Block("v1"));
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_EQ(tag.Title, "Some Song.mp3");
  EXPECT_FALSE(tag.Valid);
  EXPECT_EQ(tag.Duration, 0);
  EXPECT_EQ(tag.BitRate, 0);
}

TEST_F(MP3TagFile, ID3v2WinsWhereNotEmptyElseID3v1)
{
  // An empty TIT2 and TCON stand for a frame that is there but says nothing, while album, year,
  // comment and track have no frame at all. Both cases must fall back to ID3v1. The WXXX content
  // is an encoding byte, an empty description with its zero, then the link; its length is given
  // because the literal holds zeros.
  const QByteArray v2 = mp3fix::ID3v2Tag(
      3, {{"TIT2", Text("")}, {"TPE1", Text("V2 Artist")}, {"TCOM", Text("Comp")},
          {"TENC", Text("Enc")}, {"TCOP", Text("Copy")}, {"TLAN", Text("eng")},
          {"WXXX", QByteArray("\0\0url", 5)}, {"TCON", Text("")}});
  const QByteArray v1 = mp3fix::ID3v1Block("V1 Title \xE9", "V1 Artist", "V1 Album", "1999",
                                           "V1 Note", 4, 17);
  testenv::WriteFile(path, v2 + Audio() + v1);
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_TRUE(tag.Valid);
  EXPECT_EQ(tag.Title, AnsiToString(QByteArray("V1 Title \xE9")));
  EXPECT_EQ(tag.Title, QString::fromUtf8("V1 Title \xC3\xA9"));  // Windows-1252
  EXPECT_EQ(tag.Artist, "V2 Artist");
  EXPECT_EQ(tag.Album, "V1 Album");
  EXPECT_EQ(tag.Year, "1999");
  EXPECT_EQ(tag.Comment, "V1 Note");
  EXPECT_EQ(tag.Genre, "Rock");
  EXPECT_EQ(tag.Track, 4);
  EXPECT_EQ(tag.TrackString, "4");
  EXPECT_EQ(tag.Composer, "Comp");
  EXPECT_EQ(tag.Encoder, "Enc");
  EXPECT_EQ(tag.Copyright, "Copy");
  EXPECT_EQ(tag.Language, "eng");
  EXPECT_EQ(tag.Link, "url");
  EXPECT_EQ(tag.Duration, 2606);
}

TEST_F(MP3TagFile, ID3v2TrackTextWins)
{
  // The number is parsed from the text before the slash, 07 giving 7, while the text itself is
  // kept with its zero and total. The ID3v1 track 3 and genre 0 must lose. Genre number 8 and the
  // name after it agree, so the name is shown once.
  testenv::WriteFile(path, mp3fix::ID3v2Tag(4, {{"TRCK", Text("07/12")}, {"TCON", Text("(8)Jazz")}}) +
                               Audio() + mp3fix::ID3v1Block("t", {}, {}, {}, {}, 3, 0));
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_EQ(tag.Track, 7);
  EXPECT_EQ(tag.TrackString, "07/12");
  EXPECT_EQ(tag.Genre, "Jazz");
}

TEST_F(MP3TagFile, EmptyTagsReplaceTheFileNameTitle)
{
  // An ID3v1 block with a blank title still counts as a tag, so its empty title replaces the file
  // name that an untagged file would show.
  testenv::WriteFile(path, Audio() + mp3fix::ID3v1Block(""));
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_TRUE(tag.Valid);
  EXPECT_EQ(tag.Title, "");
}

TEST_F(MP3TagFile, WriteSetsBothTags)
{
  testenv::WriteFile(path, Audio());
  TMP3Tag tag;
  tag.Title = QString::fromUtf8("Titel \xC3\xBC \xCE\xB1");  // ü and α
  tag.Artist = "Artist";
  tag.Album = "An album whose name is longer than thirty bytes";
  // The blanks must be gone in the ID3v2 frame, and the lower case must still find ID3v1 genre 17.
  tag.Genre = " rock ";
  tag.Year = "2004";
  tag.Comment = "Note";
  tag.Composer = "Comp";
  tag.Link = "http://x";
  // 0x0105 is 261, more than the single track byte of ID3v1 can hold. The expected 5 is its low
  // byte and also the number in the track text.
  tag.Track = 0x0105;
  tag.TrackString = "5/9";
  ASSERT_TRUE(WriteMP3Tag(path, tag, uoExactRequired));

  TMPEGaudio mpeg;
  ASSERT_TRUE(mpeg.ReadFromFile(path));
  ASSERT_TRUE(mpeg.Valid());
  EXPECT_EQ(mpeg.ID3v2().Title(), tag.Title);
  EXPECT_EQ(mpeg.ID3v2().Genre(), "rock");
  EXPECT_EQ(mpeg.ID3v2().TrackAsString(), "5/9");
  EXPECT_EQ(mpeg.ID3v2().Track(), 5);
  EXPECT_EQ(mpeg.ID3v2().Composer(), "Comp");
  EXPECT_EQ(mpeg.ID3v2().Link(), "http://x");
  // ID3v1 has no Unicode: ü has the Windows-1252 byte FC, and α has none there and becomes a
  // question mark. The ID3v2 title above keeps both.
  EXPECT_EQ(mpeg.ID3v1().Title(), QByteArray("Titel \xFC ?"));
  EXPECT_EQ(mpeg.ID3v1().Album(), QByteArray("An album whose name is longer"));
  EXPECT_EQ(mpeg.ID3v1().Album().size(), 29);  // cut to 30, then the blank trimmed
  EXPECT_EQ(mpeg.ID3v1().GenreID(), 17);
  EXPECT_EQ(mpeg.ID3v1().Track(), 5);
  EXPECT_EQ(mpeg.ID3v1().Year(), "2004");
  const QByteArray bytes = testenv::ReadFile(path);
  // A new ID3v2 tag takes 4096 bytes with its padding, so the file is 4096 + 41700 + 128 = 45924
  // bytes, with the audio moved but unchanged.
  EXPECT_EQ(bytes.size(), 4096 + Audio().size() + 128);
  EXPECT_EQ(bytes.mid(4096, Audio().size()), Audio());

  TMP3Tag back;
  ASSERT_TRUE(ReadMP3Tag(path, back));
  EXPECT_TRUE(back.Valid);
  EXPECT_EQ(back.Title, tag.Title);
  EXPECT_EQ(back.Album, tag.Album);
}

TEST_F(MP3TagFile, WriteUsesTheUnicodeOption)
{
  testenv::WriteFile(path, Audio());
  TMP3Tag tag;
  tag.Title = QString::fromUtf8("\xCE\xB1");
  // With Unicode forbidden, α cannot be stored even in the ID3v2 frame, so the loss shows there
  // too.
  ASSERT_TRUE(WriteMP3Tag(path, tag, uoNever));
  TMPEGaudio mpeg;
  ASSERT_TRUE(mpeg.ReadFromFile(path));
  EXPECT_EQ(mpeg.ID3v2().Title(), "?");
}

TEST_F(MP3TagFile, NothingIsWrittenToAFileWithoutMPEGData)
{
  const QByteArray zeros(6000, '\0');
  // Zeros hold no frame sync, so there is no audio to put tags around. The write must fail before
  // it touches the file.
  testenv::WriteFile(path, zeros);
  TMP3Tag tag;
  tag.Title = "T";
  EXPECT_FALSE(WriteMP3Tag(path, tag, uoExactRequired));
  EXPECT_EQ(testenv::ReadFile(path), zeros);
  EXPECT_FALSE(WriteMP3Tag(dir.filePath("missing.mp3"), tag, uoExactRequired));
}

// ---- both tags as one change of the file ----

const QString kName = QStringLiteral("Some Song.mp3");

// The other fields stay empty, so a write of this record gives an ID3v1 block equal to one built
// from the title alone.
TMP3Tag TitleRecord(const char* title)
{
  TMP3Tag tag;
  tag.Title = QString::fromLatin1(title);
  return tag;
}

// The padding is the spare room after the frame. With 0 a longer tag cannot be written without
// moving the audio.
QByteArray Tag23(const char* title, int padding = 0)
{
  return mp3fix::ID3v2Tag(3, {{"TIT2", Text(title)}}, padding);
}

// The 1000-byte ID3v2 tag a write of the title "New" leaves in place.
QByteArray NewTag1000()
{
  // 10 bytes of tag header, 10 of frame header, 5 of content and 975 of padding make 1000. The
  // content ends in a zero because the writer ends its text so; without it the rows where nothing
  // changes would have a differing tag.
  return mp3fix::ID3v2Tag(3, {{"TIT2", QByteArray("\0New\0", 5)}}, 975);
}

// A file renamed over the old one has another inode, while writing in place keeps it. Returns 0
// when stat fails, and follows links.
ino_t InodeOf(const QString& path)
{
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits, so
// results compare directly with octal modes.
mode_t ModeOf(const QString& path)
{
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Both tags hold the title "New" and the audio is the same, byte for byte.
void ExpectNewTags(const QString& path)
{
  // The sum of sizes holds only if the tag's size counts its header and padding. An ASSERT that
  // fails here leaves this helper only; the calling test goes on.
  const QByteArray bytes = testenv::ReadFile(path);
  TID3v2 v2;
  ASSERT_TRUE(v2.ReadFromFile(path));
  EXPECT_EQ(v2.Title(), "New");
  ASSERT_GT(v2.Size(), 0);
  EXPECT_EQ(bytes.size(), v2.Size() + Audio().size() + 128);
  EXPECT_EQ(bytes.mid(v2.Size(), Audio().size()), Audio());
  EXPECT_EQ(bytes.right(128), mp3fix::ID3v1Block("New"));
}

// Empty head or tail bytes mean that the tag is absent. The last field says whether the write must
// keep the inode, that is, change the file without replacing it.
struct LayoutRow {
  const char* name;
  QByteArray head;  // the ID3v2 tag before the write
  QByteArray tail;  // the ID3v1 block before the write
  bool inPlace;
};
PICROVA_PRINT_ROW_BY_NAME(LayoutRow)

class MP3TagWrite : public MP3TagFile, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(MP3TagWrite, LeavesBothTagsNewAndTheAudioAsItWas)
{
  const LayoutRow& row = GetParam();
  const QByteArray before = row.head + Audio() + row.tail;
  testenv::WriteFile(path, before);
  const ino_t inode = InodeOf(path);
  ASSERT_TRUE(WriteMP3Tag(path, TitleRecord("New"), uoExactRequired));
  ExpectNewTags(path);
  // Checked both ways: a row marked false fails if the file was changed in place, even when the
  // resulting bytes are right.
  EXPECT_EQ(InodeOf(path) == inode, row.inPlace);
  // The song must be the only entry, so no temporary file from a rebuild may stay behind.
  EXPECT_EQ(mp3fix::FolderEntries(dir.path()), std::vector<QString>{kName});
}

// Without an ID3v2 tag at the front the audio has to move, so the file is rebuilt. Writing in
// place is expected only where at most one tag differs and the new one fits the room of the old.
INSTANTIATE_TEST_SUITE_P(
    Rows, MP3TagWrite,
    ::testing::Values(
        LayoutRow{"no_tags", {}, {}, false},
        LayoutRow{"id3v1_only", {}, mp3fix::ID3v1Block("Old"), false},
        LayoutRow{"small_id3v2_and_id3v1", Tag23("Old"), mp3fix::ID3v1Block("Old"), false},
        // Each tag would fit where it stands, but two writes could leave one
        // new and one old.
        LayoutRow{"both_tags_change_in_room", Tag23("Old", 1000), mp3fix::ID3v1Block("Old"), false},
        LayoutRow{"only_id3v2_changes", Tag23("Old", 1000), mp3fix::ID3v1Block("New"), true},
        LayoutRow{"only_id3v1_changes", NewTag1000(), mp3fix::ID3v1Block("Old"), true},
        LayoutRow{"nothing_changes", NewTag1000(), mp3fix::ID3v1Block("New"), true}));

// The size limit is the old size plus the last field. With no tags and 128 that is 41700 + 128 =
// 41828 bytes, short of the 45924 that both new tags need.
struct FaultRow {
  const char* name;
  QByteArray head;
  QByteArray tail;
  bool readOnlyFolder;  // else a file size limit below the new file's size
  qint64 limitOverOldSize = 0;
};
PICROVA_PRINT_ROW_BY_NAME(FaultRow)

class MP3TagWriteFault : public MP3TagFile, public ::testing::WithParamInterface<FaultRow> {
protected:
  QString folder;

  // Gives back the write permission taken from the folder, since the temporary folder is deleted
  // after this and could not remove the song otherwise. It runs after a failed ASSERT too.
  void TearDown() override
  {
    if (!folder.isEmpty())
      ::chmod(QFile::encodeName(folder).constData(), 0755);
  }
};

TEST_P(MP3TagWriteFault, FailsAndLeavesTheFileAsItWas)
{
  const FaultRow& row = GetParam();
  const QByteArray before = row.head + Audio() + row.tail;
  // Neither outcome of the write, which gives 1 for success and 0 for failure.
  int code = -1;
  if (row.readOnlyFolder) {
    folder = dir.filePath("music");
    // The first flag is false for a folder the child may not write, and the second true for a file
    // that is the child's own. The file itself stays writable, so only the folder stands in the
    // way.
    path = mp3fix::MakeChildFile(dir.path(), folder, kName, before, false, true, 0644);
    ASSERT_FALSE(path.isEmpty());
    code = mp3fix::RunInChild(
        [&] { return WriteMP3Tag(path, TitleRecord("New"), uoExactRequired) ? 1 : 0; }, true);
  } else {
    testenv::WriteFile(path, before);
    code = mp3fix::RunWithFileSizeLimit(before.size() + row.limitOverOldSize, [&] {
      return WriteMP3Tag(path, TitleRecord("New"), uoExactRequired) ? 1 : 0;
    });
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testenv::ReadFile(path), before);
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(mp3fix::FolderEntries(QFileInfo(path).path()), std::vector<QString>{kName});
}

// These rows need a rebuild, which has to create a new file: a read-only folder forbids that, and
// the size limit cuts it short. A row that can be written in place would not fail in a read-only
// folder.
INSTANTIATE_TEST_SUITE_P(
    Rows, MP3TagWriteFault,
    ::testing::Values(
        FaultRow{"read_only_folder_no_tags", {}, {}, true},
        FaultRow{"read_only_folder_both_tags_change", Tag23("Old", 1000),
                 mp3fix::ID3v1Block("Old"), true},
        // Room for the ID3v1 block alone: saved first on its own, it would
        // have stayed behind.
        FaultRow{"size_limit_fits_only_the_id3v1_tag", {}, {}, false, 128},
        FaultRow{"size_limit_with_both_tags", Tag23("Old"), mp3fix::ID3v1Block("Old"), false,
                 100}));

class MP3TagWriteReadOnly : public MP3TagFile, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(MP3TagWriteReadOnly, ClearsTheProtectionAndWritesBothTags)
{
  const LayoutRow& row = GetParam();
  // The child writes as a plain user, to whom the read-only mode applies.
  path = mp3fix::MakeChildFile(dir.path(), dir.filePath("music"), kName,
                               row.head + Audio() + row.tail, true, true, 0444);
  ASSERT_FALSE(path.isEmpty());
  // Taken after the file is made and before the child writes, as in the other layout tests.
  const ino_t inode = InodeOf(path);
  EXPECT_EQ(mp3fix::RunInChild(
                [&] { return WriteMP3Tag(path, TitleRecord("New"), uoExactRequired) ? 1 : 0; },
                true),
            1);
  ExpectNewTags(path);
  EXPECT_EQ(InodeOf(path) == inode, row.inPlace);
  // The owner's write bit is added to 0444 and stays after the write, also in the row where no
  // byte of either tag changes.
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(mp3fix::FolderEntries(QFileInfo(path).path()), std::vector<QString>{kName});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MP3TagWriteReadOnly,
    ::testing::Values(LayoutRow{"rebuilt", {}, {}, false},
                      LayoutRow{"in_place", Tag23("Old", 1000), mp3fix::ID3v1Block("New"), true},
                      LayoutRow{"nothing_changes", NewTag1000(), mp3fix::ID3v1Block("New"), true}));

// Another user's file in one's own folder, writable by its owner only: the
// folder would let a new file be renamed over it, but the user may not
// write it, so the tag write fails in either layout and leaves it as it was.
class MP3TagWriteOthersFile : public MP3TagFile, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(MP3TagWriteOthersFile, FailsAndLeavesItAsItWas)
{
  // Only root can give a file to another owner, so the test is skipped for a plain user.
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to hand the file to another user";
  const LayoutRow& row = GetParam();
  const QByteArray before = row.head + Audio() + row.tail;
  // The flags are the reverse of the read-only folder case: the folder may be written, but the
  // file is not the child's. With 0644 the child can read it and not write it.
  path = mp3fix::MakeChildFile(dir.path(), dir.filePath("music"), kName, before, true, false,
                               0644);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(mp3fix::RunInChild(
                [&] { return WriteMP3Tag(path, TitleRecord("New"), uoExactRequired) ? 1 : 0; },
                true),
            0);
  EXPECT_EQ(testenv::ReadFile(path), before);
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(mp3fix::FolderEntries(QFileInfo(path).path()), std::vector<QString>{kName});
}

// The generator names each test after its row. GoogleTest accepts only letters, digits and
// underscores in such names, and they must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Rows, MP3TagWriteOthersFile,
    ::testing::Values(LayoutRow{"rebuilt", {}, {}, false},
                      LayoutRow{"in_place", Tag23("Old", 1000), mp3fix::ID3v1Block("New"), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag chooses what the link holds: the full path of the song, or one relative to the folder
// of the link.
struct LinkRow {
  const char* name;
  bool absolute;
  QByteArray head;
  QByteArray tail;
};
PICROVA_PRINT_ROW_BY_NAME(LinkRow)

class MP3TagWriteLink : public MP3TagFile, public ::testing::WithParamInterface<LinkRow> {};

TEST_P(MP3TagWriteLink, RewritesTheLinkedFileAndKeepsTheLink)
{
  const LinkRow& row = GetParam();
  const QString library = dir.filePath("library");
  const QString store = dir.filePath("store");
  ASSERT_TRUE(QDir().mkpath(library));
  // Only the library folder is made above, so the test relies on the helper to make the store
  // folder along with the file.
  const QString target = store + u'/' + kName;
  testenv::WriteFile(target, row.head + Audio() + row.tail);
  // A relative link is resolved from the folder it stands in, so the path climbs out of the
  // library folder before entering the store.
  const QByteArray linkText =
      QFile::encodeName(row.absolute ? target : QStringLiteral("../store/") + kName);
  path = library + u'/' + kName;
  ASSERT_EQ(::symlink(linkText.constData(), QFile::encodeName(path).constData()), 0);

  ASSERT_TRUE(WriteMP3Tag(path, TitleRecord("New"), uoExactRequired));
  struct stat info {};
  // lstat looks at the link itself. With stat, a link replaced by a regular file could not be told
  // from one left alone.
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(QFile::encodeName(QFile::symLinkTarget(path)), QFile::encodeName(target));
  // Qt returns an absolute target even for a relative link, so the raw text is read to prove it
  // was not rewritten. readlink adds no ending zero, hence the use of its length, and its -1 on
  // failure is raised to 0, giving empty bytes that do not match.
  char text[4096] = {};
  const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
  EXPECT_EQ(QByteArray(text, static_cast<int>(std::max<ssize_t>(length, 0))), linkText);
  ExpectNewTags(target);
  EXPECT_EQ(mp3fix::FolderEntries(library), std::vector<QString>{kName});
  // A rebuild may not leave anything beside the link or beside the real file.
  EXPECT_EQ(mp3fix::FolderEntries(store), std::vector<QString>{kName});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MP3TagWriteLink,
    ::testing::Values(LinkRow{"relative_rebuilt", false, {}, {}},
                      LinkRow{"absolute_rebuilt", true, Tag23("Old"), mp3fix::ID3v1Block("Old")},
                      LinkRow{"relative_in_place", false, Tag23("Old", 1000),
                              mp3fix::ID3v1Block("New")}));

// ---- the frames a write keeps, read back by our reader and an outside one ----

const QString kCover = QString::fromUtf8("Cover \xCE\xB1");
const QString kLyrics = QString::fromUtf8("Line one\nLine zwei \xC3\xBC");
const QString kMood = QString::fromUtf8("ruhig \xCE\xB1");
// The bytes FF E0 look like an MPEG sync, and FF 00 like a pair that unsynchronisation made. Both
// must survive being undone when a version 2.4 tag is read. The length is explicit because of the
// zeros inside.
const QByteArray kPicture("\x89PNG\r\n\x1A\n\0\xFF\xE0\xFF\0\x01\xFF", 15);
// The owner and its zero take 14 bytes and the data 3. The data ends in a zero, which must not be
// trimmed as if it ended a text.
const QByteArray kPrivate("owner@example\0\x01\xFF\0", 17);

// USLT and TXXX have one encoding byte for both of their strings. It stands at the front of the
// frame, so the one before this second string is dropped.
QByteArray Utf16Rest(const QString& text)
{
  return mp3fix::TextContent(1, text).mid(1);
}

// The four frames in version 2.3 form: what a version 2.3 tag holds and
// what a version 2.4 tag's frames become.
std::vector<TFrame> KeptFrames()
{
  // The language literal is split because the e of eng is a hex digit and would join the escape
  // before it. The order counts too, since the test compares the frames as a list.
  return {{"APIC", QByteArray("\x01image/png\0\x03", 12) + mp3fix::TextField(1, kCover) + kPicture},
          {"USLT", QByteArray("\x01" "eng", 4) + mp3fix::TextField(1, "") + Utf16Rest(kLyrics)},
          {"TXXX", QByteArray("\x01", 1) + mp3fix::TextField(1, "Mood") + Utf16Rest(kMood)},
          {"PRIV", kPrivate}};
}

QByteArray SourceTag(int version)
{
  if (version == 3) {
    std::vector<TFrame> frames = {{"TIT2", Text("Old title")}};
    for (const TFrame& f : KeptFrames())
      frames.push_back(f);
    return mp3fix::ID3v2Tag(3, frames);
  }
  // Version 2.4 in UTF-8, the picture unsynchronised and both it and the
  // lyrics with a data length indicator.
  const QByteArray picture =
      QByteArray("\x03image/png\0\x03", 12) + mp3fix::TextField(3, kCover) + kPicture;
  const QByteArray lyrics = QByteArray("\x03" "eng\0", 5) + kLyrics.toUtf8();
  // In the second flag byte, 2 means unsynchronised and 1 means a data length comes first, so the
  // picture has 3 and the lyrics 1. The length is that of the picture before unsynchronisation,
  // which adds bytes.
  return mp3fix::ID3v2Tag(
      4, {{"TIT2", mp3fix::TextContent(3, "Old title")},
          {"APIC", mp3fix::Unsynchronised(mp3fix::Synchsafe(picture.size()) + picture),
           QByteArray("\0\x03", 2)},
          {"USLT", mp3fix::Synchsafe(lyrics.size()) + lyrics, QByteArray("\0\x01", 2)},
          {"TXXX", QByteArray("\x03", 1) + mp3fix::TextField(3, "Mood") + kMood.toUtf8()},
          {"PRIV", kPrivate}});
}

// The frames as the outside reader sees them, sorted by identifier.
constexpr char kFramesReading[] = R"(
import json, sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1])
frames = []
for f in tag.values():
    if f.FrameID == "APIC":
        frames.append(["APIC", f.mime, int(f.type), f.desc, f.data.hex()])
    elif f.FrameID == "USLT":
        frames.append(["USLT", f.lang, f.desc, f.text])
    elif f.FrameID == "TXXX":
        frames.append(["TXXX", f.desc, list(f.text)])
    elif f.FrameID == "PRIV":
        frames.append(["PRIV", f.owner, f.data.hex()])
    else:
        frames.append([f.FrameID, [str(t) for t in f.text]])
print(json.dumps({"version": list(tag.version), "frames": sorted(frames)}))
)";

class MP3TagWriteKeeps : public MP3TagFile, public ::testing::WithParamInterface<int> {};

TEST_P(MP3TagWriteKeeps, PictureLyricsUserTextAndPrivateFrame)
{
  testenv::WriteFile(path, SourceTag(GetParam()) + Audio());
  TMP3Tag tag;
  // The edit starts from the record read, as a user's would, and changes only the title. The kept
  // frames have no field in that record, so they must come from the file.
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  ASSERT_EQ(tag.Title, "Old title");
  tag.Title = "New title";
  ASSERT_TRUE(WriteMP3Tag(path, tag, uoExactRequired));

  TMP3Tag back;
  ASSERT_TRUE(ReadMP3Tag(path, back));
  EXPECT_EQ(back.Title, "New title");
  TID3v2 v2;
  ASSERT_TRUE(v2.ReadFromFile(path));
  std::vector<std::pair<QByteArray, QByteArray>> frames;
  // Only the bytes of the tag are passed on, so the audio after it is not parsed.
  for (const TID3v2Frame& f : ReadID3v2Frames(testenv::ReadFile(path).left(v2.Size())))
    frames.emplace_back(f.ID, f.Content);
  // The title comes first, in single-byte text with an ending zero, since it needs no Unicode. The
  // kept frames must follow in their old order, and comparing whole lists also catches a lost or
  // doubled frame.
  std::vector<std::pair<QByteArray, QByteArray>> expected = {
      {"TIT2", mp3fix::TextContent(0, "New title", true)}};
  for (const TFrame& f : KeptFrames())
    expected.emplace_back(f.id, f.content);
  EXPECT_EQ(frames, expected);

  QString why;
  const QJsonDocument outside = OutsideID3Reading(kFramesReading, path, &why);
  // The checks with our own reader have already run by now, so a machine without the outside
  // reader skips only the second opinion.
  if (outside.isNull())
    GTEST_SKIP() << "python3-mutagen could not read the file: " << why.toStdString();
  // The version is 2.3 for both sources, so a 2.4 tag must have been converted. The arrays are
  // compared in order and are listed by identifier, as the script sorts them.
  const QJsonObject want{
      {"version", QJsonArray{2, 3, 0}},
      {"frames",
       QJsonArray{
           QJsonArray{"APIC", "image/png", 3, kCover, QString::fromLatin1(kPicture.toHex())},
           QJsonArray{"PRIV", "owner@example",
                      QString::fromLatin1(QByteArray("\x01\xFF\0", 3).toHex())},
           QJsonArray{"TIT2", QJsonArray{"New title"}},
           QJsonArray{"TXXX", "Mood", QJsonArray{kMood}},
           QJsonArray{"USLT", "eng", "", kLyrics}}}};
  EXPECT_EQ(outside.object(), want) << outside.toJson().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Versions, MP3TagWriteKeeps, ::testing::Values(3, 4),
                         [](const auto& info) { return "v2_" + std::to_string(info.param); });

struct GenreRow {
  const char* name;
  QString text;
  // The ID3v1 genre byte, where 255 stands for a text that matches no genre.
  int index;
};
PICROVA_PRINT_ROW_BY_NAME(GenreRow)

class MP3GenreIndex : public ::testing::TestWithParam<GenreRow> {};

TEST_P(MP3GenreIndex, MapsTextToByte)
{
  EXPECT_EQ(GetMP3GenreIndex(GetParam().text), GetParam().index);
}

// A whole match ignores outer blanks and case. Otherwise the longest genre name that begins the
// text wins: "Rock & Roll and more" gives 78 and not the 17 of Rock. Blanks are not trimmed for
// that second step, so " Rockabilly" finds nothing. The misspelt row holds the program's own
// spelling of genre 92, so changing that name in the list affects this row.
INSTANTIATE_TEST_SUITE_P(
    Rows, MP3GenreIndex,
    ::testing::Values(GenreRow{"exact", "Blues", 0}, GenreRow{"blanks_and_case", "  rock ", 17},
                      GenreRow{"longest_prefix", "Rock & Roll and more", 78},
                      GenreRow{"prefix_ignores_case", "hard rocking", 79},
                      GenreRow{"prefix_first_of_equal_length", "Popular", 13},
                      GenreRow{"untrimmed_prefix_needs_start", " Rockabilly", 255},
                      GenreRow{"no_genre", "Zydeco", 255}, GenreRow{"empty", "", 255},
                      GenreRow{"program_spelling", "progessive rock", 92},
                      GenreRow{"last", "synthpop", 147}));

}  // namespace
