// Valid tags in the layouts the format allows beside the plain one: an
// extended header, a data length indicator, unsynchronisation of one frame
// or of the whole tag, a footer. An outside reader and ours must both show
// the fields that were put in.
#include "music/tags/id3v2_tag.h"
#include "tests/music/tags/id3v2_outside_reader.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using mp3fix::TFrame;

// UTF-16 of "ÿ" and "Ａ" holds FF bytes, which unsynchronisation changes.
const QString kTitle = QString::fromUtf8("Ti\xC3\xBFtle \xEF\xBC\xA1");
const QString kAlbum = QString::fromUtf8("Album \xCE\xA9");

// The fields as the outside reader shows them; the comment is the one
// without a description.
constexpr char kReading[] = R"(
import json, sys
from mutagen.id3 import ID3

tag = ID3(sys.argv[1], load_v1=False)
text = lambda key: "/".join(str(t) for t in tag[key].text) if key in tag else ""
comments = [c for c in tag.getall("COMM") if c.desc == ""]
print(json.dumps({"version": tag.version[1], "title": text("TIT2"), "artist": text("TPE1"),
                  "album": text("TALB"),
                  "comment": "/".join(comments[-1].text) if comments else ""}))
)";

QJsonObject Fields(int version, const QString& title, const QString& artist,
                   const QString& album, const QString& comment)
{
  return {{"version", version}, {"title", title},     {"artist", artist},
          {"album", album},     {"comment", comment}};
}

QByteArray Comment(int encoding, const QString& text)
{
  return QByteArray(1, static_cast<char>(encoding)) + "eng" + mp3fix::TextField(encoding, "") +
         mp3fix::TextField(encoding, text);
}

// The fields' frames; `flags` and `wrap` give the title and comment frames
// the layout under test, the album frame is UTF-8 in version 2.4.
std::vector<TFrame> FieldFrames(int version, const QByteArray& flags = QByteArray(2, '\0'),
                                QByteArray (*wrap)(const QByteArray&) = nullptr)
{
  const auto wrapped = [&](const QByteArray& content) { return wrap ? wrap(content) : content; };
  return {{"TIT2", wrapped(mp3fix::TextContent(1, kTitle)), flags},
          {"TPE1", mp3fix::TextContent(0, "Artist")},
          {"TALB", mp3fix::TextContent(version == 4 ? 3 : 1, kAlbum)},
          {"COMM", wrapped(Comment(1, "Main comment")), flags}};
}

QByteArray Body(int version, const std::vector<TFrame>& frames)
{
  return mp3fix::ID3v2Tag(version, frames).mid(10);
}

QByteArray ExtendedHeaderWithCrc()
{
  // Size 12 counting itself, one flag byte: CRC data follows, 5 bytes.
  const QByteArray extended = mp3fix::Synchsafe(12) + QByteArray("\x01\x20\x05", 3) +
                              QByteArray("\x01\x02\x03\x04\x05", 5);
  return mp3fix::ID3v2TagAround(4, 0x40, extended + Body(4, FieldFrames(4)));
}

QByteArray DataLengthIndicator()
{
  std::vector<TFrame> frames = FieldFrames(4);
  TFrame& album = frames[2];
  album.content = mp3fix::Synchsafe(static_cast<std::uint32_t>(album.content.size())) +
                  album.content;
  album.flags = QByteArray("\0\x01", 2);
  return mp3fix::ID3v2Tag(4, frames);
}

QByteArray Footer()
{
  const QByteArray tag = mp3fix::ID3v2TagAround(4, 0x10, Body(4, FieldFrames(4)));
  return tag + "3DI" + tag.mid(3, 7);
}

struct LayoutRow {
  const char* name;
  QByteArray tag;
  int version;
};
PICROVA_PRINT_ROW_BY_NAME(LayoutRow)

class ID3v2Layouts : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(ID3v2Layouts, FieldsAreWhatTheOutsideReaderShows)
{
  const LayoutRow& row = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("song.mp3");
  testenv::WriteFile(path, row.tag + mp3fix::Frames(mp3fix::THeader{}, 417, 4));

  const QJsonObject expected = Fields(row.version, kTitle, "Artist", kAlbum, "Main comment");
  QString why;
  const QJsonObject outside = OutsideID3Reading(kReading, path, &why).object();
  ASSERT_FALSE(outside.isEmpty()) << "python3-mutagen could not read the file: "
                                  << why.toStdString();
  ASSERT_EQ(outside, expected) << QJsonDocument(outside).toJson().toStdString();

  TID3v2 tag;
  ASSERT_TRUE(tag.ReadFromFile(path));
  EXPECT_EQ(Fields(tag.VersionID(), tag.Title(), tag.Artist(), tag.Album(), tag.Comment()),
            expected);
  EXPECT_EQ(tag.Size(), row.tag.size());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ID3v2Layouts,
    ::testing::Values(
        LayoutRow{"v24_extended_header_with_crc", ExtendedHeaderWithCrc(), 4},
        LayoutRow{"v24_data_length_indicator_on_one_frame", DataLengthIndicator(), 4},
        LayoutRow{"v24_frame_unsynchronisation_utf16",
                  mp3fix::ID3v2Tag(4, FieldFrames(4, QByteArray("\0\x02", 2),
                                                  &mp3fix::Unsynchronised)),
                  4},
        LayoutRow{"v24_tag_unsynchronisation_utf16",
                  mp3fix::ID3v2Tag(4, FieldFrames(4, QByteArray(2, '\0'), &mp3fix::Unsynchronised),
                                   0, 0x80),
                  4},
        LayoutRow{"v23_unsynchronised_utf16",
                  mp3fix::ID3v2TagAround(3, 0x80,
                                         mp3fix::Unsynchronised(Body(3, FieldFrames(3)))),
                  3},
        LayoutRow{"v24_footer", Footer(), 4}));

}  // namespace
