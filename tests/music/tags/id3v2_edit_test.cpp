// An edit of one field of a version 2.4 tag, as the tag editor writes it,
// read by an outside reader before and after: the tag becomes version 2.3,
// and every frame the edit did not touch reads as it did, those version 2.3
// has no identifier for among them; the dates in version 2.3's frames.
#include "music/mp3_tag.h"
#include "tests/music/tags/id3v2_outside_reader.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

const QString kCover = QString::fromUtf8("Cover \xCE\xB1");
const QString kMood = QString::fromUtf8("ruhig \xCE\xB1");
const QByteArray kPicture("\x89PNG\r\n\x1A\n\0\xFF\xE0\xFF\0\x01\xFF", 15);

QByteArray Flags(int format)
{
  return QByteArray(1, '\0') + static_cast<char>(format);
}

// A version 2.4 tag in the forms its writers use: UTF-8 and UTF-16BE texts,
// a data length indicator, an unsynchronised picture, a recording time and
// the frames version 2.3 has no identifier for. (The outside reader shows
// no grouped frame, so none is here.)
QByteArray Version4Tag()
{
  const QByteArray picture =
      QByteArray("\x03image/png\0\x03", 12) + mp3fix::TextField(3, kCover) + kPicture;
  const QByteArray mood = mp3fix::TextContent(2, kMood);
  return mp3fix::ID3v2Tag(
      4,
      {{"TIT2", mp3fix::TextContent(3, "Title")},
       {"TALB", mp3fix::TextContent(2, "Album")},
       {"TDRC", mp3fix::TextContent(0, "2001-05-12T10:30")},
       {"TDOR", mp3fix::TextContent(3, "1999-01-02")},
       {"TMOO", mp3fix::Synchsafe(static_cast<std::uint32_t>(mood.size())) + mood, Flags(0x01)},
       {"TSOP", mp3fix::TextContent(3, "Band, The")},
       {"RVA2", QByteArray("track\0\x01\xFE\x00\x10\x12\x34", 12)},
       {"TXXX", QByteArray("\x03", 1) + mp3fix::TextField(3, "Mood") + "calm"},
       {"APIC",
        mp3fix::Unsynchronised(mp3fix::Synchsafe(static_cast<std::uint32_t>(picture.size())) +
                               picture),
        Flags(0x03)}},
      64);
}

QJsonObject Text(const QString& text)
{
  return {{"text", QJsonArray{text}}};
}

struct EditRow {
  const char* name;
  QString TMP3Tag::*field;
  QString value;
  // The frames the edit writes, by key, as the reader sees them after it.
  QJsonObject written;
  QStringList removed;
  QString date;
};
PICROVA_PRINT_ROW_BY_NAME(EditRow)

class ID3v2Edit : public ::testing::TestWithParam<EditRow> {};

TEST_P(ID3v2Edit, KeepsEveryFrameItDidNotChange)
{
  const EditRow& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("song.mp3");
  testenv::WriteFile(path, Version4Tag() + mp3fix::Frames(mp3fix::THeader{}, 417, 4));

  QString why;
  const QJsonObject before = OutsideReading(path, &why);
  ASSERT_FALSE(before.isEmpty()) << "python3-mutagen could not read the file: "
                                 << why.toStdString();
  ASSERT_EQ(before["version"].toArray(), (QJsonArray{2, 4, 0}));
  const QJsonObject was = before["frames"].toObject();
  ASSERT_EQ(was.keys(), (QStringList{"APIC:" + kCover, "RVA2:track", "TALB", "TDOR", "TDRC",
                                     "TIT2", "TMOO", "TSOP", "TXXX:Mood"}));

  TMP3Tag read;
  ASSERT_TRUE(ReadMP3Tag(path, read));
  TMP3Tag edited = read;
  edited.*row.field = row.value;
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &read));

  const QJsonObject after = OutsideReading(path, &why);
  ASSERT_FALSE(after.isEmpty()) << why.toStdString();
  EXPECT_EQ(after["version"].toArray(), (QJsonArray{2, 3, 0}));
  QJsonObject expected = was;
  for (const QString& key : row.removed)
    expected.remove(key);
  for (auto it = row.written.begin(); it != row.written.end(); ++it)
    expected[it.key()] = it.value();
  EXPECT_EQ(after["frames"].toObject(), expected)
      << QJsonDocument(after).toJson().toStdString();
  EXPECT_EQ(after["date"].toString(), row.date);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ID3v2Edit,
    ::testing::Values(
        // The recording time becomes version 2.3's year, date and time, the
        // original date its year (version 2.3 holds no more of it); the
        // reader makes its recording time of them again.
        EditRow{"title", &TMP3Tag::Title, "Title x",
                {{"TIT2", Text("Title x")}, {"TYER", Text("2001")}, {"TDAT", Text("1205")},
                 {"TIME", Text("1030")}, {"TORY", Text("1999")}},
                {"TDRC", "TDOR"}, "2001-05-12 10:30:00"},
        EditRow{"album", &TMP3Tag::Album, "Album x",
                {{"TALB", Text("Album x")}, {"TYER", Text("2001")}, {"TDAT", Text("1205")},
                 {"TIME", Text("1030")}, {"TORY", Text("1999")}},
                {"TDRC", "TDOR"}, "2001-05-12 10:30:00"},
        EditRow{"year", &TMP3Tag::Year, "2003", {{"TYER", Text("2003")}, {"TORY", Text("1999")}},
                {"TDRC", "TDOR"}, "2003"}));

}  // namespace
