// An edit changes only what the user changed: in files tagged in every
// form other programs write, a new title leaves every other field, the
// other frames (cover art, lyrics, a "(17)" genre) and the ID3v1 tag as the
// file held them, a new ID3v2 tag holding the ID3v1 tag's texts; a link after a UTF-16 description reads and writes as
// plain text.
#include "music/tags/id3v2_convert.h"
#include "music/mp3_tag.h"
#include "music/tags/mpeg_audio.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using TFrameList = std::vector<std::pair<QByteArray, QByteArray>>;

// The ID3v2 frames of a file in their version 2.3 form, in a fixed order.
TFrameList FramesOf(const QByteArray& file)
{
  // A file without an ID3v2 tag gives an empty list, and the title test tells its ID3v1-only form
  // by that.
  const qint64 size = ID3v2TotalSize(file.left(kID3v2HeaderSize), file.size());
  TFrameList frames;
  for (const TID3v2Frame& frame : ReadID3v2Frames(file.left(size)))
    frames.emplace_back(frame.ID, frame.Content);
  // Sorting by ID and then by content lets two files compare equal whatever the order of their
  // frames. Frames of the same ID stay separate entries, so a lost duplicate still shows.
  std::sort(frames.begin(), frames.end());
  return frames;
}

// Works on its own copy of the list and drops every frame of the ID, not just the first. The rest
// keeps its sorted order, so two results can be compared directly.
TFrameList Without(TFrameList frames, const QByteArray& id)
{
  frames.erase(std::remove_if(frames.begin(), frames.end(),
                              [&](const auto& frame) { return frame.first == id; }),
               frames.end());
  return frames;
}

// Every text of a record but the title, one a line.
QString OtherFields(const TMP3Tag& t)
{
  // Both the track's text and its number are joined in, so a change to either one shows.
  return QStringList{t.Artist,    t.Album,    t.Genre,     t.Year,     t.TrackString,
                     t.Comment,   t.Composer, t.Encoder,   t.Copyright, t.Language,
                     t.Link,      QString::number(t.Track)}
      .join(u'\n');
}

TEST(TagKeep, ATitleEditKeepsEveryOtherFieldAndFrameOfEachForm)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The trace names the form in a failure. A failing ASSERT ends the whole test, so the forms
  // after it do not run.
  for (const mp3fix::TTaggedFile& form : mp3fix::TaggedFiles()) {
    SCOPED_TRACE(form.form);
    const QString path = dir.filePath(QString::fromLatin1(form.form) + ".mp3");
    testenv::WriteFile(path, form.bytes);
    TMP3Tag before;
    // This record and the raw tags in `old` must be read before the write, since the file is
    // overwritten in place and both serve as the baseline afterwards.
    ASSERT_TRUE(ReadMP3Tag(path, before));
    ASSERT_TRUE(before.Valid);
    TMPEGaudio old;
    ASSERT_TRUE(old.ReadFromFile(path));

    TMP3Tag edited = before;
    edited.Title = "A new title";
    // The write gets the record as it was read beside the edited one, and the two differ in the
    // title alone.
    ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &before));

    TMP3Tag after;
    ASSERT_TRUE(ReadMP3Tag(path, after));
    EXPECT_EQ(after.Title, "A new title");
    EXPECT_EQ(OtherFields(after).toStdString(), OtherFields(before).toStdString());
    const QByteArray bytes = testenv::ReadFile(path);
    // Version 2.3 has no recording date: a year read from one is kept as
    // its year frame.
    const TFrameList was = Without(FramesOf(form.bytes), "TIT2");
    // The title frame is taken out of both lists because it is the one meant to change. TYER is
    // taken out of the new list only if the old one had none, so a year frame that was there is
    // still compared.
    TFrameList is = Without(FramesOf(bytes), "TIT2");
    if (std::none_of(was.begin(), was.end(), [](const auto& f) { return f.first == "TYER"; }))
      is = Without(is, "TYER");
    if (FramesOf(form.bytes).empty()) {
      // A file of an ID3v1 tag alone gets an ID3v2 tag of its texts.
      std::vector<QByteArray> ids;
      for (const auto& frame : is)
        ids.push_back(frame.first);
      // The IDs come sorted from FramesOf. TIT2 and TYER are not among them: both were removed
      // above, TYER because none_of holds for the empty old list.
      EXPECT_EQ(ids, (std::vector<QByteArray>{"COMM", "TALB", "TCON", "TPE1", "TRCK"}));
    } else {
      // Compares IDs and contents, so an added frame, a lost frame or one changed byte fails here.
      EXPECT_EQ(is, was);
    }
    // The ID3v1 tag keeps its other fields, the genre byte among them.
    TMPEGaudio now;
    ASSERT_TRUE(now.ReadFromFile(path));
    // Expected for every form, also for one that had no ID3v1 tag before the write. The old fields
    // can be compared only where there was such a tag.
    EXPECT_EQ(now.ID3v1().Exists(), true);
    if (old.ID3v1().Exists()) {
      EXPECT_EQ(now.ID3v1().Artist(), old.ID3v1().Artist());
      EXPECT_EQ(now.ID3v1().Comment(), old.ID3v1().Comment());
      EXPECT_EQ(now.ID3v1().GenreID(), old.ID3v1().GenreID());
      EXPECT_EQ(now.ID3v1().Track(), old.ID3v1().Track());
      EXPECT_EQ(now.ID3v1().Title(), "A new title");
    }
  }
}

TEST(TagKeepGenre, ANumberedGenreShowsItsNameAndStaysInTheFileUntilTheUserSetsOne)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("g.mp3");
  const QByteArray audio = mp3fix::Frames(mp3fix::THeader(), 417, 20);
  testenv::WriteFile(path, mp3fix::ID3v2Tag(3, {{"TIT2", mp3fix::TextContent(0, "T")},
                                                {"TCON", mp3fix::TextContent(0, "(17)")}}) +
                               audio);
  TMP3Tag before;
  ASSERT_TRUE(ReadMP3Tag(path, before));
  EXPECT_EQ(before.Genre, "Rock");
  TMP3Tag edited = before;
  // Only the artist changes, a field the file has no frame for, so the genre frame has to come
  // through a real rewrite of the tag.
  edited.Artist = "Someone";
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &before));
  TFrameList frames = FramesOf(testenv::ReadFile(path));
  // Looks for the raw content, since a frame rewritten as "Rock" would read the same and yet not
  // be what the file held.
  EXPECT_NE(std::find(frames.begin(), frames.end(),
                      std::make_pair(QByteArray("TCON"), mp3fix::TextContent(0, "(17)"))),
            frames.end());

  // A genre the user gives replaces it.
  TMP3Tag shown;
  // Read anew so that both the edited record and its baseline hold the artist of the first save.
  // Built on `before`, the second edit would carry an empty artist.
  ASSERT_TRUE(ReadMP3Tag(path, shown));
  edited = shown;
  edited.Genre = "Jazz";
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &shown));
  TMP3Tag after;
  ASSERT_TRUE(ReadMP3Tag(path, after));
  EXPECT_EQ(after.Genre, "Jazz");
  EXPECT_EQ(after.Artist, "Someone");
}

TEST(TagKeepSeveral, FramesOfOneTextKindShowJoinedAndStayUntilTheirFieldIsEdited)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("two.mp3");
  const QByteArray audio = mp3fix::Frames(mp3fix::THeader(), 417, 20);
  // In the sorted order of FramesOf, which is the reverse of the file's order. Comparing with it
  // proves that both frames are there, not which comes first.
  const TFrameList artists = {{"TPE1", mp3fix::TextContent(0, "jzig")},
                              {"TPE1", mp3fix::TextContent(0, "piman")}};
  testenv::WriteFile(path, mp3fix::ID3v2Tag(3, {{"TIT2", mp3fix::TextContent(0, "T")},
                                                {"TPE1", mp3fix::TextContent(0, "piman")},
                                                {"TPE1", mp3fix::TextContent(0, "jzig")}}) +
                               audio);
  TMP3Tag before;
  ASSERT_TRUE(ReadMP3Tag(path, before));
  EXPECT_EQ(before.Artist, "piman/jzig");
  // Reads the file at each call, so it shows what the latest write left.
  const auto artistFrames = [&] {
    TFrameList out;
    for (const auto& frame : FramesOf(testenv::ReadFile(path)))
      if (frame.first == "TPE1")
        out.push_back(frame);
    return out;
  };

  TMP3Tag edited = before;
  edited.Title = "New";
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &before));
  EXPECT_EQ(artistFrames(), artists);

  TMP3Tag shown;
  ASSERT_TRUE(ReadMP3Tag(path, shown));
  // The joined text follows the frames' order in the file, so this checks the order that the
  // sorted comparison above cannot see.
  EXPECT_EQ(shown.Artist, "piman/jzig");
  edited = shown;
  edited.Artist = "Someone";
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &shown));
  // Two frames become one. The length is given because the text starts with a zero byte: encoding
  // byte, seven letters and terminator make 9.
  EXPECT_EQ(artistFrames(), TFrameList({{"TPE1", QByteArray("\0Someone\0", 9)}}));
}

// ---- links

struct LinkRow {
  const char* name;
  // Holds the encoding byte, then the description with its terminator, then the URL.
  QByteArray content;  // of the WXXX frame
  QString url;
};
PICROVA_PRINT_ROW_BY_NAME(LinkRow)

class TagLink : public ::testing::TestWithParam<LinkRow> {};

TEST_P(TagLink, TheURLReadsAsPlainText)
{
  const QByteArray file = mp3fix::ID3v2Tag(3, {{"WXXX", GetParam().content}}) +
                          mp3fix::Frames(mp3fix::THeader(), 417, 20);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("l.mp3");
  testenv::WriteFile(path, file);
  TMP3Tag tag;
  ASSERT_TRUE(ReadMP3Tag(path, tag));
  EXPECT_EQ(tag.Link.toStdString(), GetParam().url.toStdString());
}

// Plain ASCII, so the bytes put in a frame and the QString expected from it spell the same text.
const QByteArray kUrl = "http://example.org/a";

// In the first four rows the encoding byte applies to the description only, and the URL follows in
// single bytes. In UTF-16 each letter of "Home" has a zero byte of its own, so the description
// ends at a zero pair, not at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Rows, TagLink,
    ::testing::Values(
        LinkRow{"latin1", QByteArray("\0Home\0", 6) + kUrl, QString(kUrl)},
        LinkRow{"utf16_description",
                QByteArray("\1", 1) + mp3fix::TextField(1, "Home page") + kUrl, QString(kUrl)},
        LinkRow{"utf16_description_terminated",
                QByteArray("\1", 1) + mp3fix::TextField(1, "Home") + kUrl + QByteArray(1, '\0'),
                QString(kUrl)},
        LinkRow{"utf16be_description",
                QByteArray("\2", 1) + mp3fix::TextField(2, "Home") + kUrl, QString(kUrl)},
        // This program's own earlier writes: the URL in UTF-16 after a mark.
        LinkRow{"own_earlier_utf16",
                QByteArray("\1", 1) + mp3fix::TextField(1, "") + mp3fix::TextField(1, "http://é"),
                QString::fromUtf8("http://\xC3\xA9")}));

TEST(TagLinkWrite, AnEditedLinkIsWrittenAsLatin1WithAnEmptyDescription)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("w.mp3");
  const mp3fix::TTaggedFile v23 = mp3fix::TaggedFiles()[1];
  testenv::WriteFile(path, v23.bytes);
  TMP3Tag before;
  ASSERT_TRUE(ReadMP3Tag(path, before));
  // Guards the choice of the fixture by its index: the file must start with a known link, or the
  // edit below would prove nothing.
  ASSERT_EQ(before.Link, QString::fromLatin1(mp3fix::kTaggedLink));
  TMP3Tag edited = before;
  edited.Link = "http://example.org/new";
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &before));
  const TFrameList frames = FramesOf(testenv::ReadFile(path));
  // Collects every link frame, so an old one left beside the new one fails the comparison.
  const TFrameList links = [&] {
    TFrameList out;
    for (const auto& frame : frames)
      if (frame.first == "WXXX")
        out.push_back(frame);
    return out;
  }();
  // The 25 bytes are the encoding byte 0, the terminator of the empty description, 22 letters of
  // URL and the closing zero.
  EXPECT_EQ(links, TFrameList({{"WXXX", QByteArray("\0\0http://example.org/new\0", 25)}}));
  TMP3Tag after;
  ASSERT_TRUE(ReadMP3Tag(path, after));
  EXPECT_EQ(after.Link, "http://example.org/new");
}

}  // namespace
