// A one-field edit as other programs then read the file: in files tagged as
// other taggers leave them (an ID3v1 tag alone or beside an ID3v2 tag that
// lacks fields, version 2.4 dates, version 2.2 sort frames, other bytes in
// the padding), an edit of the composer or of the year leaves every field
// the outside reader and ffprobe showed before shown by them after, from
// the ID3v2 tag alone, the whole date included, beside the edit; the audio
// stays byte for byte. And genre texts shown as the outside reader shows
// them, the ID3v1 genre byte a first save gives them that of the genre
// list.
#include "music/mp3_tag.h"
#include "music/tags/id3v1_tag.h"
#include "music/tags/id3v2_frames.h"
#include "music/tags/mpeg_audio.h"
#include "music/tags/tag_io.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/music/tags/id3v2_outside_reader.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

using mp3fix::TFrame;

QByteArray Audio()
{
  return mp3fix::Frames(mp3fix::THeader{}, 417, 40);
}

QByteArray Latin1(const char* text)
{
  return mp3fix::TextContent(0, QString::fromLatin1(text));
}

QByteArray Utf8(const char* text)
{
  return mp3fix::TextContent(3, QString::fromUtf8(text));
}

// A version 2.3 tag of the usual fields followed by `padding` as it stands.
QByteArray Version3WithPadding(const QByteArray& padding)
{
  const QByteArray frames = mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("Padded")},
                                                 {"TPE1", Latin1("Artist")},
                                                 {"TALB", Latin1("Album")},
                                                 {"TRCK", Latin1("4/9")},
                                                 {"TCON", Latin1("Jazz")},
                                                 {"TYER", Latin1("2003")}})
                                .mid(kID3v2HeaderSize);
  return mp3fix::ID3v2TagAround(3, 0, frames + padding);
}

QByteArray Junk()
{
  return QByteArray("\x01\x02junk a tagger left, ") + QByteArray(200, '\0');
}

// The audio's first frame header and some of its bytes, as a tagger that
// shrank the tag in place left them.
QByteArray SyncPattern()
{
  return mp3fix::Frame(mp3fix::THeader{}, 417).left(120) + QByteArray(100, '\0');
}

struct PeerFile {
  const char* name;
  std::function<QByteArray()> bytes;
};

const std::vector<PeerFile> kPeerFiles = {
    {"id3v1_only",
     [] { return Audio() + mp3fix::ID3v1Block("V1 Title", "V1 Artist", "V1 Album", "1999",
                                                 "V1 note", 5, 17); }},
    {"id3v1_and_v23_without_artist",
     [] {
       return mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("V2 Title")}, {"TALB", Latin1("V2 Album")}},
                               100) +
              Audio() +
              mp3fix::ID3v1Block("V1 Title", "V1 Artist", "V1 Album", "1999", "V1 note", 5, 17);
     }},
    {"v24_recording_day",
     [] {
       return mp3fix::ID3v2Tag(4, {{"TIT2", Utf8("Day")},
                                   {"TPE1", Utf8("Artist")},
                                   {"TDRC", Utf8("2011-03-15")}},
                               100) +
              Audio();
     }},
    {"v24_recording_minute",
     [] {
       return mp3fix::ID3v2Tag(4, {{"TIT2", Utf8("Minute")},
                                   {"TPE1", Utf8("Artist")},
                                   {"TDRC", Utf8("2011-03-15T10:20")}},
                               100) +
              Audio();
     }},
    {"v24_original_year",
     [] {
       return mp3fix::ID3v2Tag(4, {{"TIT2", Utf8("Original")},
                                   {"TDRC", Utf8("2011")},
                                   {"TDOR", Utf8("1969")}},
                               100) +
              Audio();
     }},
    {"v22_sort_frames",
     [] {
       return mp3fix::ID3v2Tag(2, {{"TT2", Latin1("Sorted")},
                                   {"TP1", Latin1("The Artist")},
                                   {"TST", Latin1("Sorted, the")},
                                   {"TSA", Latin1("Album, the")},
                                   {"TS2", Latin1("Album Artist, the")},
                                   {"TSP", Latin1("Artist, the")},
                                   {"TSC", Latin1("Composer, the")}},
                               100) +
              Audio();
     }},
    {"v23_junk_in_the_padding", [] { return Version3WithPadding(Junk()) + Audio(); }},
    {"v23_sync_pattern_in_the_padding",
     [] { return Version3WithPadding(SyncPattern()) + Audio(); }},
};

struct PeerEdit {
  const char* name;
  std::function<void(TMP3Tag&)> edit;
  const char* outsideKey;  // of the outside reader
  const char* probedKey;   // of ffprobe
  const char* value;
};

const std::vector<PeerEdit> kPeerEdits = {
    {"composer", [](TMP3Tag& t) { t.Composer = "New Composer"; }, "TCOM", "composer",
     "New Composer"},
    {"year", [](TMP3Tag& t) { t.Year = "1987"; }, "TDRC", "date", "1987"},
};

struct PeerRow {
  PeerFile file;
  PeerEdit edit;
};

void PrintTo(const PeerRow& row, std::ostream* os)
{
  *os << row.file.name << "_" << row.edit.name;
}

std::vector<PeerRow> PeerRows()
{
  std::vector<PeerRow> rows;
  for (const PeerFile& file : kPeerFiles)
    for (const PeerEdit& edit : kPeerEdits)
      rows.push_back({file, edit});
  return rows;
}

// The bytes between the tags.
QByteArray AudioOf(const QByteArray& file)
{
  const qint64 tag = ID3v2TotalSize(file.left(kID3v2HeaderSize), file.size());
  const qint64 v1 = file.right(TID3v1::kTagSize).startsWith("TAG") ? TID3v1::kTagSize : 0;
  return file.mid(tag, file.size() - tag - v1);
}

// Whether the version 2.3 tag at the start of a file is padded with zeros
// from its last frame to its end.
bool ZeroPadded(const QByteArray& file)
{
  const qint64 size = ID3v2TotalSize(file.left(kID3v2HeaderSize), file.size());
  qint64 pos = kID3v2HeaderSize;
  while (pos + kID3v2HeaderSize <= size && file[pos] != 0)
    pos += kID3v2HeaderSize + music_io::BigEndian(file.constData() + pos + 4, 4);
  return pos <= size && file.mid(pos, size - pos).count('\0') == size - pos;
}

bool IsDate(const QString& key)
{
  return key == "TDRC" || key == "date";
}

// A text as the other reader shows it after the file went through version
// 2.3: its comment is one of no description, of whatever key it had; a
// time of day gets its seconds; a "T" before it becomes a blank.
QString Normal(const QString& key, const QString& value)
{
  QString normal = value;
  if (IsDate(key))
    normal.replace(u'T', u' ');
  if (key == "TDRC" && normal.size() == 16)
    normal += ":00";
  return normal;
}

// Every text shown before is shown after, under its key or, where the
// program names version 2.3's frame otherwise (ffprobe's sort frames, the
// original year), under another; the edited field shows the edit.
void ExpectShownStill(const TShownTags& before, const TShownTags& after, const PeerEdit& edit,
                      const char* editKey, const char* program)
{
  SCOPED_TRACE(program);
  for (const auto& [key, value] : before) {
    if (key == editKey || (edit.name == std::string("year") && IsDate(key)))
      continue;
    const QString want = Normal(key, value);
    if (key.startsWith("COMM") || key == "comment") {
      bool found = false;
      for (const auto& [afterKey, afterValue] : after)
        found = found || ((afterKey.startsWith("COMM") || afterKey == "comment") &&
                          afterValue == want);
      EXPECT_TRUE(found) << key.toStdString() << " " << want.toStdString();
      continue;
    }
    const auto same = after.find(key);
    if (same != after.end()) {
      EXPECT_EQ(same->second.toStdString(), want.toStdString()) << key.toStdString();
      continue;
    }
    bool found = false;
    for (const auto& shown : after)
      found = found || shown.second == want;
    EXPECT_TRUE(found) << key.toStdString() << " " << want.toStdString() << " not shown";
  }
  const auto edited = after.find(editKey);
  ASSERT_NE(edited, after.end()) << editKey;
  EXPECT_EQ(edited->second.toStdString(), edit.value);
}

std::string Listed(const TShownTags& tags)
{
  std::string out;
  for (const auto& [key, value] : tags)
    out += key.toStdString() + "=" + value.toStdString() + " ";
  return out;
}

class TagPeers : public ::testing::TestWithParam<PeerRow> {};

TEST_P(TagPeers, AOneFieldEditKeepsWhatOtherProgramsShowed)
{
  QString why;
  if (!OutsideReaderAvailable(&why))
    GTEST_SKIP() << "the outside reader cannot run: " << why.toStdString();
  if (!ProbeAvailable(&why))
    GTEST_SKIP() << why.toStdString();
  const PeerRow& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("peer.mp3");
  const QByteArray original = row.file.bytes();
  testenv::WriteFile(path, original);
  // Before: what a reader of either tag shows; after: the ID3v2 tag alone,
  // as the readers that read only that one show it.
  const TShownTags outsideBefore = OutsideShownTags(path, true, &why);
  const TShownTags probedBefore = ProbedTags(path, &why);
  ASSERT_FALSE(outsideBefore.empty()) << why.toStdString();
  ASSERT_FALSE(probedBefore.empty()) << why.toStdString();

  TMP3Tag before;
  ASSERT_TRUE(ReadMP3Tag(path, before));
  TMP3Tag edited = before;
  row.edit.edit(edited);
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &before));

  const TShownTags outsideAfter = OutsideShownTags(path, false, &why);
  const TShownTags probedAfter = ProbedTags(path, &why);
  SCOPED_TRACE("outside reader before: " + Listed(outsideBefore) +
               "\nafter: " + Listed(outsideAfter) + "\nffprobe before: " +
               Listed(probedBefore) + "\nafter: " + Listed(probedAfter));
  ExpectShownStill(outsideBefore, outsideAfter, row.edit, row.edit.outsideKey, "outside reader");
  ExpectShownStill(probedBefore, probedAfter, row.edit, row.edit.probedKey, "ffprobe");
  const QByteArray written = testenv::ReadFile(path);
  EXPECT_EQ(AudioOf(written), AudioOf(original));
  EXPECT_TRUE(ZeroPadded(written)) << "the new tag's padding holds other bytes";

  // Our own reading shows the edit and every other field as before.
  TMP3Tag after;
  ASSERT_TRUE(ReadMP3Tag(path, after));
  TMP3Tag expected = edited;
  EXPECT_EQ(after.Title, expected.Title);
  EXPECT_EQ(after.Artist, expected.Artist);
  EXPECT_EQ(after.Album, expected.Album);
  EXPECT_EQ(after.Year, expected.Year);
  EXPECT_EQ(after.Genre, expected.Genre);
  EXPECT_EQ(after.TrackString, expected.TrackString);
  EXPECT_EQ(after.Comment, expected.Comment);
  EXPECT_EQ(after.Composer, expected.Composer);
}

INSTANTIATE_TEST_SUITE_P(Rows, TagPeers, ::testing::ValuesIn(PeerRows()),
                         [](const ::testing::TestParamInfo<PeerRow>& info) {
                           return std::string(info.param.file.name) + "_" + info.param.edit.name;
                         });

// The title a file without tags shows is its name: the new ID3v1 tag holds
// it, the new ID3v2 tag only what the user gave.
TEST(TagPeersUntagged, TheFileNameStaysOutOfTheNewID3v2Tag)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("bare.mp3");
  testenv::WriteFile(path, Audio());
  TMP3Tag before;
  ASSERT_TRUE(ReadMP3Tag(path, before));
  ASSERT_EQ(before.Title, "bare.mp3");
  TMP3Tag edited = before;
  edited.Composer = "C";
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &before));
  TMPEGaudio mpeg;
  ASSERT_TRUE(mpeg.ReadFromFile(path));
  EXPECT_EQ(mpeg.ID3v1().Title(), "bare.mp3");
  EXPECT_EQ(mpeg.ID3v2().Title(), "");
  EXPECT_EQ(mpeg.ID3v2().Composer(), "C");
}

// ---- genre texts

struct GenreRow {
  const char* name;
  const char* text;   // of the TCON frame
  const char* shown;  // the outside reader's genres, parted by "/"
  int genreID;        // the ID3v1 genre byte of a first save
};
PICROVA_PRINT_ROW_BY_NAME(GenreRow)

class TagGenreTexts : public ::testing::TestWithParam<GenreRow> {};

TEST_P(TagGenreTexts, ShowAsTheOutsideReaderShowsThem)
{
  const GenreRow& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("genre.mp3");
  testenv::WriteFile(path, mp3fix::ID3v2Tag(3, {{"TIT2", Latin1("T")}, {"TCON", Latin1(row.text)}},
                                            100) +
                               Audio());
  TMP3Tag before;
  ASSERT_TRUE(ReadMP3Tag(path, before));
  EXPECT_EQ(before.Genre.toStdString(), row.shown);
  QString why;
  if (OutsideReaderAvailable(&why)) {
    const TShownTags outside = OutsideShownTags(path, false, &why);
    ASSERT_EQ(outside.count("TCON"), 1u) << why.toStdString();
    EXPECT_EQ(outside.at("TCON").toStdString(), row.shown);
  }

  // A file without an ID3v1 tag gets one at its first save, with the genre
  // byte of the genre shown; the genre text stays as it was.
  TMP3Tag edited = before;
  edited.Composer = "C";
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &before));
  TMPEGaudio mpeg;
  ASSERT_TRUE(mpeg.ReadFromFile(path));
  ASSERT_TRUE(mpeg.ID3v1().Exists());
  EXPECT_EQ(mpeg.ID3v1().GenreID(), row.genreID);
  TMP3Tag after;
  ASSERT_TRUE(ReadMP3Tag(path, after));
  EXPECT_EQ(after.Genre.toStdString(), row.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TagGenreTexts,
    ::testing::Values(GenreRow{"text_ending_in_parentheses", "Rock (live)", "Rock (live)", 17},
                      GenreRow{"longer_name_ending_in_parentheses", "Drum & Bass (UK)",
                               "Drum & Bass (UK)", 127},
                      GenreRow{"remix", "(RX)", "Remix", 255},
                      GenreRow{"cover", "(CR)", "Cover", 255},
                      GenreRow{"text_beginning_with_a_parenthesis", "((Extra) Rock",
                               "(Extra) Rock", 255},
                      GenreRow{"number", "(17)", "Rock", 17},
                      GenreRow{"number_and_its_name", "(17)Rock", "Rock", 17},
                      GenreRow{"two_numbers", "(17)(18)", "Rock/Techno", 17},
                      GenreRow{"parenthesis_inside", "a)b", "a)b", 255}));

}  // namespace
