// MP3 files in the layouts other programs write, some of them wrongly: a
// version 2.4 tag with plain frame sizes, the extended header's flag with
// no extended header, two tags in a row, junk before the tag or between tag
// and audio, a large picture, constant-bit-rate files with an "Info"
// header. Our fields are the outside reader's; duration and bit rate are
// those of the frames written (and the outside reader's, and ffprobe's where
// it is installed) within 1 %. A title edit keeps every other frame as the
// outside reader reads it, the audio byte for byte, and the stream fields.
#include "music/mp3_tag.h"
#include "music/tags/id3v2_convert.h"
#include "music/tags/mpeg_audio.h"
#include "tests/music/mp3_fixtures.h"
#include "tests/music/tags/id3v2_outside_reader.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace {

using mp3fix::TFrame;
using mp3fix::THeader;

// A constant bit rate as an encoder writes it: frames padded one byte now
// and then, so that their lengths average what the bit rate gives.
struct TStream {
  THeader header;
  int bitRate;  // kbit/s
  int sampleRate;
  int samplesPerFrame;
};

const TStream kStereo128{THeader{}, 128, 44100, 1152};
// MPEG 2 Layer III, 32 kbit/s, 22.05 kHz, mono.
const TStream kMono32{[] {
                        THeader h;
                        h.version = 2;
                        h.bitRateIndex = 4;
                        h.mode = 3;
                        return h;
                      }(),
                      32, 22050, 576};

int FrameBytesTimesRate(const TStream& s)
{
  return s.samplesPerFrame / 8 * s.bitRate * 1000;
}

QByteArray CbrFrames(const TStream& s, int count)
{
  QByteArray audio;
  int carried = 0;
  for (int i = 0; i < count; ++i) {
    carried += FrameBytesTimesRate(s) % s.sampleRate;
    THeader h = s.header;
    h.padding = carried >= s.sampleRate;
    if (h.padding)
      carried -= s.sampleRate;
    audio += mp3fix::Frame(h, FrameBytesTimesRate(s) / s.sampleRate + (h.padding ? 1 : 0));
  }
  return audio;
}

// The "Info" header in a first frame of `infoBitRateIndex`, before `count`
// frames of the stream; its bytes count its own frame, as the encoders'.
QByteArray InfoHeaderFrames(const TStream& s, int infoBitRateIndex, int infoBitRate, int count)
{
  THeader h = s.header;
  h.bitRateIndex = infoBitRateIndex;
  const int length = s.samplesPerFrame / 8 * infoBitRate * 1000 / s.sampleRate;
  const bool mono = s.header.mode == 3;
  const int offset = s.header.version == 3 ? (mono ? 21 : 36) : (mono ? 13 : 21);
  const QByteArray audio = CbrFrames(s, count);
  QByteArray info = mp3fix::XingFrame(h, length, offset, static_cast<std::uint32_t>(count),
                                      static_cast<std::uint32_t>(length + audio.size()), 0,
                                      "LAME3.100");
  info.replace(offset, 4, "Info");
  return info + audio;
}

QByteArray Junk(int size)
{
  QByteArray junk;
  while (junk.size() < size)
    junk += QByteArray("junk data of some other program\0", 32);
  return junk.left(size);
}

const QString kTitle = QString::fromUtf8("Titel \xC3\xA4");
const QByteArray kPicture = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(400, '\x11');

// The frames of a tag written by the player that kept the sizes of version
// 2.3 in its version 2.4 tags.
std::vector<TFrame> Version4Frames()
{
  return {{"TIT2", mp3fix::TextContent(3, kTitle)},
          {"TPE1", mp3fix::TextContent(3, "Artist")},
          {"TALB", mp3fix::TextContent(3, "Album")},
          {"TRCK", mp3fix::TextContent(3, "3")},
          {"TCON", mp3fix::TextContent(3, "Rock")},
          {"TDRC", mp3fix::TextContent(3, "2004")},
          {"APIC", QByteArray("\x03image/jpeg\0\x03", 13) + mp3fix::TextField(3, "Cover") +
                       kPicture},
          {"WCOM", "http://example.org/buy"},
          {"PRIV", QByteArray("WM/MediaClassPrimaryID\0\xBC\x7D\x60\xD1", 27)},
          {"PRIV", QByteArray("WM/Provider\0a\0b\0", 16)}};
}

QByteArray PlainSizedVersion4Tag()
{
  // Version 2.3's frame headers are just that, plain sizes and all.
  QByteArray tag = mp3fix::ID3v2Tag(3, Version4Frames(), 200);
  tag[3] = 4;
  return tag;
}

std::vector<TFrame> Fields(const QString& title)
{
  return {{"TIT2", mp3fix::TextContent(1, title)},
          {"TPE1", mp3fix::TextContent(0, "Artist")},
          {"TALB", mp3fix::TextContent(0, "Album")},
          {"TRCK", mp3fix::TextContent(0, "3")}};
}

// Writes a tag with the outside reader's own writer in front of what the
// file holds, with a picture of PICTURE bytes when that is not 0 (a tag it
// writes is in every way a standard one).
constexpr char kOutsideTagging[] = R"(
import json, sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, APIC
tag = ID3()
tag.add(TIT2(encoding=3, text="Titel \u00e4"))
tag.add(TPE1(encoding=3, text="Artist"))
tag.add(TALB(encoding=3, text="Album"))
tag.add(TRCK(encoding=3, text="3"))
picture = PICTURE
if picture:
    tag.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="Cover",
                 data=b"\xff\xd8\xff\xe0" + b"\x11" * picture))
tag.save(sys.argv[1], v2_version=4)
print(json.dumps({}))
)";

struct LayoutRow {
  const char* name;
  // The file's bytes before the outside writer tags it (when it does).
  std::function<QByteArray()> bytes;
  bool outsideTag;
  int pictureBytes;  // of the outside writer's picture, 0 for none
  double seconds;
  int bitRate;
  int sampleRate;
};
PICROVA_PRINT_ROW_BY_NAME(LayoutRow)

double Seconds(const TStream& s, int frames)
{
  return static_cast<double>(frames) * s.samplesPerFrame / s.sampleRate;
}

QJsonObject Without(QJsonObject object, const QStringList& keys)
{
  for (const QString& key : keys)
    object.remove(key);
  return object;
}

// The bytes after the tag at the start (all, without one) up to an ID3v1
// tag: the audio and whatever another program put in front of it.
QByteArray AfterTheTag(const QByteArray& file)
{
  const qint64 tag = ID3v2TotalSize(file.left(kID3v2HeaderSize), file.size());
  const qint64 v1 = file.right(128).startsWith("TAG") ? 128 : 0;
  return file.mid(tag, file.size() - tag - v1);
}

void ExpectNear(double ours, double theirs, const char* what)
{
  EXPECT_LE(std::abs(ours - theirs), 0.01 * theirs) << what << ": ours " << ours << ", theirs "
                                                    << theirs;
}

// ffprobe's duration and the audio stream's bit rate, when it is
// installed. The file's own bit rate would count the tags and the junk.
bool Probed(const QString& path, double* seconds, double* bitRate)
{
  const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
  if (ffprobe.isEmpty())
    return false;
  QProcess probe;
  probe.start(ffprobe, {"-v", "error", "-select_streams", "a:0", "-show_entries",
                        "format=duration:stream=bit_rate", "-of", "json", path});
  if (!probe.waitForFinished(60000))
    return false;
  const QJsonObject answer = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
  const QJsonArray streams = answer["streams"].toArray();
  if (streams.isEmpty())
    return false;
  *seconds = answer["format"].toObject()["duration"].toString().toDouble();
  *bitRate = streams[0].toObject()["bit_rate"].toString().toDouble() / 1000;
  return *seconds > 0;
}

class OtherWritersLayouts : public ::testing::TestWithParam<LayoutRow> {
protected:
  QTemporaryDir dir;
  QString path;

  void SetUp() override
  {
    QString why;
    if (!OutsideReaderAvailable(&why))
      GTEST_SKIP() << "python3-mutagen is not installed: " << why.toStdString();
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("song.mp3");
    testenv::WriteFile(path, GetParam().bytes());
    if (GetParam().outsideTag) {
      const QByteArray script = QByteArray(kOutsideTagging)
                                    .replace("PICTURE", QByteArray::number(GetParam().pictureBytes));
      ASSERT_TRUE(OutsideID3Reading(script.constData(), path, &why).isObject())
          << why.toStdString();
    }
  }
};

TEST_P(OtherWritersLayouts, ReadAsTheOutsideReaderReadsThemAndKeepEverythingOnAnEdit)
{
  const LayoutRow& row = GetParam();
  QString why;
  const QJsonObject before = OutsideReading(path, &why);
  ASSERT_FALSE(before.isEmpty()) << why.toStdString();

  TMPEGaudio mpeg;
  ASSERT_TRUE(mpeg.ReadFromFile(path));
  const TID3v2& v2 = mpeg.ID3v2();
  const QJsonObject ours{{"title", v2.Title()},          {"artist", v2.Artist()},
                         {"album", v2.Album()},          {"track", v2.TrackAsString()},
                         {"genre", v2.Genre()}};
  const QJsonObject none{
      {"title", ""}, {"artist", ""}, {"album", ""}, {"track", ""}, {"genre", ""}};
  const QJsonObject theirs =
      before["fields"].toObject().isEmpty() ? none : before["fields"].toObject();
  EXPECT_EQ(ours, theirs) << QJsonDocument(before).toJson().toStdString();

  TMP3Tag read;
  ASSERT_TRUE(ReadMP3Tag(path, read));
  ExpectNear(read.Duration / 1000.0, row.seconds, "duration against the frames");
  ExpectNear(read.BitRate, row.bitRate, "bit rate against the frames");
  EXPECT_EQ(read.SampleRate, row.sampleRate);
  const QJsonObject info = before["info"].toObject();
  ExpectNear(read.Duration / 1000.0, info["length"].toDouble(), "duration against mutagen");
  ExpectNear(read.BitRate, info["bitrate"].toDouble() / 1000, "bit rate against mutagen");
  double probedSeconds = 0;
  double probedBitRate = 0;
  if (Probed(path, &probedSeconds, &probedBitRate)) {
    ExpectNear(read.Duration / 1000.0, probedSeconds, "duration against ffprobe");
    ExpectNear(read.BitRate, probedBitRate, "bit rate against ffprobe");
  }

  const QByteArray old = testenv::ReadFile(path);
  TMP3Tag edited = read;
  edited.Title = "A new title";
  ASSERT_TRUE(WriteMP3Tag(path, edited, uoExactRequired, &read));

  const QJsonObject after = OutsideReading(path, &why);
  ASSERT_FALSE(after.isEmpty()) << why.toStdString();
  EXPECT_EQ(after["fields"].toObject()["title"].toString(), "A new title");
  // A recording time of a year alone becomes version 2.3's year frame;
  // the reader makes the same recording time of it.
  const QJsonObject was = before["frames"].toObject();
  QStringList added = {"TIT2"};
  QStringList dropped = {"TIT2"};
  if (!was.contains("TYER") && was.contains("TDRC")) {
    added.append("TYER");
    dropped.append("TDRC");
  }
  EXPECT_EQ(Without(after["frames"].toObject(), added), Without(was, dropped))
      << QJsonDocument(after).toJson().toStdString();
  EXPECT_EQ(after["date"].toString(), before["date"].toString());

  const QByteArray now = testenv::ReadFile(path);
  EXPECT_TRUE(AfterTheTag(now) == AfterTheTag(old)) << "the audio or what stood before it changed";
  TMP3Tag again;
  ASSERT_TRUE(ReadMP3Tag(path, again));
  EXPECT_EQ(again.Title, "A new title");
  EXPECT_EQ(again.Duration, read.Duration);
  EXPECT_EQ(again.BitRate, read.BitRate);
  EXPECT_EQ(again.SampleRate, read.SampleRate);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OtherWritersLayouts,
    ::testing::Values(
        LayoutRow{"v24_plain_sizes_with_a_picture",
                  [] { return PlainSizedVersion4Tag() + CbrFrames(kStereo128, 200); }, false, 0,
                  Seconds(kStereo128, 200), 128, 44100},
        LayoutRow{"v24_extended_header_flag_without_one",
                  [] {
                    return mp3fix::ID3v2Tag(4, Version4Frames(), 100, 0x40) +
                           CbrFrames(kStereo128, 200);
                  },
                  false, 0, Seconds(kStereo128, 200), 128, 44100},
        LayoutRow{"two_tags_in_a_row",
                  [] {
                    return mp3fix::ID3v2Tag(3, Fields(kTitle), 64) +
                           mp3fix::ID3v2Tag(4, {{"TIT2", mp3fix::TextContent(3, "Second")}}, 16) +
                           CbrFrames(kStereo128, 200);
                  },
                  false, 0, Seconds(kStereo128, 200), 128, 44100},
        LayoutRow{"junk_of_2k_before_the_tag",
                  [] {
                    return Junk(2048) + mp3fix::ID3v2Tag(3, Fields(kTitle), 64) +
                           CbrFrames(kStereo128, 200);
                  },
                  false, 0, Seconds(kStereo128, 200), 128, 44100},
        LayoutRow{"junk_of_2k_between_tag_and_audio",
                  [] { return Junk(2048) + CbrFrames(kStereo128, 200); }, true, 0,
                  Seconds(kStereo128, 200), 128, 44100},
        LayoutRow{"junk_of_40k_between_tag_and_audio",
                  [] { return Junk(40 * 1024) + CbrFrames(kStereo128, 200); }, true, 0,
                  Seconds(kStereo128, 200), 128, 44100},
        LayoutRow{"picture_of_3mb_before_a_1s_song", [] { return CbrFrames(kStereo128, 39); },
                  true, 3 * 1024 * 1024, Seconds(kStereo128, 39), 128, 44100},
        LayoutRow{"info_header_32k_mono_22k",
                  [] { return InfoHeaderFrames(kMono32, 7, 56, 79); }, true, 0,
                  Seconds(kMono32, 79), 32, 22050},
        LayoutRow{"info_header_128k_stereo",
                  [] { return InfoHeaderFrames(kStereo128, 9, 128, 200); }, true, 0,
                  Seconds(kStereo128, 200), 128, 44100}));

}  // namespace
