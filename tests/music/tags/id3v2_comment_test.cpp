// The comment field among the comment frames other programs write: the one
// without a description is the comment, the described ones (a loudness
// note, a comment of a name of its own) are their data, and a player's own
// notes (a description beginning "iTun") are never shown as the comment. An edit of the
// comment, read by an outside reader before and after, replaces the plain
// ones and keeps the described ones byte for byte.
#include "music/mp3_tag.h"
#include "tests/music/tags/id3v2_outside_reader.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// A comment frame in the form its writers give it: UTF-16 with a mark, or
// Latin-1, each text with its terminator.
struct TComment {
  int encoding;
  const char* language;
  QString description;
  QString text;

  QByteArray Content() const
  {
    return QByteArray(1, static_cast<char>(encoding)) + language +
           mp3fix::TextField(encoding, description) + mp3fix::TextField(encoding, text);
  }
  // The frame as a version 2.3 tag holds it, header and all.
  QByteArray Frame() const { return mp3fix::ID3v2Tag(3, {{"COMM", Content()}}).mid(10); }
  QString Key() const { return "COMM:" + description + ":" + language; }
};

// Every comment frame by the outside reader's key, with its text.
constexpr char kComments[] = R"(
import json, sys
from mutagen.id3 import ID3

tag = ID3(sys.argv[1], translate=False, load_v1=False)
print(json.dumps({key: "/".join(frame.text) for key, frame in tag.items()
                  if key.startswith("COMM")}))
)";

QJsonObject Keyed(const std::vector<TComment>& comments)
{
  QJsonObject out;
  for (const TComment& c : comments)
    out[c.Key()] = c.text;
  return out;
}

const TComment kMain{1, "eng", "", "Main comment"};
const TComment kNorm{0, "eng", "iTunNORM", " 00000A2B 00000A2B 00001F4A 00001F4A 00000000"};
const TComment kNamed{1, "deu", "Notiz", "Zweiter Kommentar"};
const TComment kGerman{1, "deu", "", "Hauptkommentar"};
// A player's own notes: the gapless play data and the disc's catalogue
// entry, never the comment a person wrote.
const TComment kSmpb{0, "eng", "iTunSMPB",
                     " 00000000 00000210 000007E4 0000000000A5EC0C 00000000 00000000"};
const TComment kPgap{0, "eng", "iTunPGAP", "0"};
const TComment kCddb{0, "eng", "iTunes_CDDB_1", "8D0A5A0B+256692+11+150+17000"};

struct CommentRow {
  const char* name;
  std::vector<TComment> comments;  // in the file's order
  QString shown;
};
PICROVA_PRINT_ROW_BY_NAME(CommentRow)

class ID3v2CommentEdit : public ::testing::TestWithParam<CommentRow> {
protected:
  QTemporaryDir dir;
  QString path;
  TMP3Tag read;

  void SetUp() override
  {
    QString why;
    if (!OutsideReaderAvailable(&why))
      GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("song.mp3");
    std::vector<mp3fix::TFrame> frames = {{"TIT2", mp3fix::TextContent(0, "Title")}};
    for (const TComment& c : GetParam().comments)
      frames.push_back({"COMM", c.Content()});
    testenv::WriteFile(path, mp3fix::ID3v2Tag(3, frames, 64) +
                                 mp3fix::Frames(mp3fix::THeader{}, 417, 4));
    ASSERT_EQ(Outside(), Keyed(GetParam().comments));
    ASSERT_TRUE(ReadMP3Tag(path, read));
  }

  QJsonObject Outside()
  {
    QString why;
    const QJsonDocument reading = OutsideID3Reading(kComments, path, &why);
    EXPECT_TRUE(reading.isObject()) << "python3-mutagen could not read the file: "
                                    << why.toStdString();
    return reading.object();
  }

  void Write(const TMP3Tag& edited)
  {
    ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &read));
  }
};

TEST_P(ID3v2CommentEdit, ShowsTheLastCommentWithoutADescription)
{
  EXPECT_EQ(read.Comment, GetParam().shown);
}

TEST_P(ID3v2CommentEdit, ANewCommentReplacesEveryPlainOneAndKeepsTheDescribed)
{
  TMP3Tag edited = read;
  edited.Comment = "New comment";
  Write(edited);

  std::vector<TComment> described;
  for (const TComment& c : GetParam().comments) {
    if (!c.description.isEmpty())
      described.push_back(c);
  }
  QJsonObject expected = Keyed(described);
  expected["COMM::XXX"] = "New comment";
  const QJsonObject after = Outside();
  EXPECT_EQ(after, expected) << QJsonDocument(after).toJson().toStdString();
  const QByteArray bytes = testenv::ReadFile(path);
  for (const TComment& c : GetParam().comments)
    EXPECT_EQ(bytes.contains(c.Frame()), !c.description.isEmpty()) << c.Key().toStdString();

  TMP3Tag back;
  ASSERT_TRUE(ReadMP3Tag(path, back));
  EXPECT_EQ(back.Comment, "New comment");
}

TEST_P(ID3v2CommentEdit, AnEditOfAnotherFieldKeepsEveryComment)
{
  TMP3Tag edited = read;
  edited.Title = "Title x";
  Write(edited);

  EXPECT_EQ(Outside(), Keyed(GetParam().comments));
  const QByteArray bytes = testenv::ReadFile(path);
  for (const TComment& c : GetParam().comments)
    EXPECT_TRUE(bytes.contains(c.Frame())) << c.Key().toStdString();
  TMP3Tag back;
  ASSERT_TRUE(ReadMP3Tag(path, back));
  EXPECT_EQ(back.Comment, GetParam().shown);
  EXPECT_EQ(back.Title, "Title x");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2CommentEdit,
    ::testing::Values(
        CommentRow{"plain_comment", {kMain}, "Main comment"},
        CommentRow{"loudness_note_after_it", {kMain, kNorm}, "Main comment"},
        CommentRow{"described_before_and_after", {kNamed, kMain, kNorm}, "Main comment"},
        CommentRow{"only_a_described_one", {kNamed}, "Zweiter Kommentar"},
        CommentRow{"plain_ones_in_two_languages", {kMain, kNorm, kGerman}, "Hauptkommentar"},
        CommentRow{"only_a_players_notes", {kNorm, kSmpb, kPgap, kCddb}, ""},
        CommentRow{"a_players_note_after_a_described_one", {kNamed, kPgap}, "Zweiter Kommentar"},
        CommentRow{"main_and_a_players_note", {kPgap, kMain, kNorm}, "Main comment"}));

}  // namespace
