/*
 * Checks the hint text built for a thumbnail entry: a head with name, size, date and folder, then
 * EXIF or MP3 tag lines where the entry has them. The fixture writes each entry's bytes to a
 * temporary folder, and Head rebuilds the expected start from the entry's own fields.
 * ReadThumbEntryHint works from the file on disk, while GetThumbEntryHint is handed the tag and
 * EXIF lines directly.
 */
#include "imaging/ui/thumb_entry_hint.h"

#include "core/files/file_helpers.h"
#include "imaging/exif_info.h"
#include "music/mp3_tag.h"
#include "tests/imaging/ui/exif_fixture.h"
#include "tests/support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// MPEG 1 layer III frames at 128 kbit/s and 44.1 kHz, about a second.
QByteArray MpegFrames()
{
  // The length follows from the rates: 144 * 128000 / 44100 = 417.9, cut to 417 for a frame
  // without padding.
  QByteArray frame(417, char(0x55));
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  frame[2] = char(0x90);
  frame[3] = char(0x00);
  QByteArray audio;
  // 40 frames of 417 bytes make 16680 bytes, and at 16000 bytes per second that is 1.04 s,
  // expected below as <0:01>.
  for (int i = 0; i < 40; ++i)
    audio += frame;
  return audio;
}

// Fills short text with zero bytes up to the size and cuts longer text, so a field has its exact
// width either way.
QByteArray Padded(const char* text, int size)
{
  QByteArray bytes(text);
  bytes.resize(size, '\0');
  return bytes;
}

// Adds up to the fixed 128 bytes of an ID3v1 block: 3 + 30 + 30 + 30 + 4 + 28 + 1 + 1 + 1. The
// zero byte before the track marks the last comment byte as a track number. The block has to end
// the file.
QByteArray ID3v1(const char* title, const char* artist, const char* album, const char* year,
                 int track, int genre)
{
  return "TAG" + Padded(title, 30) + Padded(artist, 30) + Padded(album, 30) + Padded(year, 4) +
         Padded("", 28) + QByteArray(1, '\0') + QByteArray(1, char(track)) +
         QByteArray(1, char(genre));
}

class EntryHint : public ::testing::Test {
protected:
  TBmpFileEntry Entry(const QString& name, const QByteArray& bytes, TBmpFileType type)
  {
    TBmpFileEntry entry;
    entry.FileName = FDir.filePath(name);
    testenv::WriteFile(entry.FileName, bytes);
    entry.FileSize = bytes.size();
    // A fixed date, not the written file's own time, keeps the expected text the same on each run.
    entry.FileDateLocal = datetime::EncodeDateTime(2024, 5, 6, 7, 8, 9);
    entry.FileType = type;
    return entry;
  }
  // Name, size, date and folder.
  QString Head(const TBmpFileEntry& entry) const
  {
    // The extra 1 skips the slash between folder and name.
    return entry.FileName.mid(FDir.path().size() + 1) + " (" +
           FormatByteSize(double(entry.FileSize)) + ")\r" +
           FormatShortDateTime(entry.FileDateLocal) + "\r" + FDir.path();
  }

  QTemporaryDir FDir;
};

TEST_F(EntryHint, AnImageWithExifGetsItsSummary)
{
  const TBmpFileEntry entry =
    Entry("photo.jpg",
          exiffix::JpegWithExif(exiffix::Picture(64, 48, 1),
                                exiffix::CameraTiff("Orvane", "P-1", 64, 48)),
          tfbImage);
  EXPECT_EQ(ReadThumbEntryHint(entry),
            Head(entry) + "\r-----\r" +
              "Manufacturer: Orvane\rDevice Model: P-1\rWidth: 64 Pixel\rHeight: 48 Pixel\r"
              "Exposure Time: 1/250 sec.\rF-Number: F/2.8\rFocal Length: 50 (x 1.5 = 75) mm\r"
              "ISO Speed: 200\rDate: " +
              FormatShortDateTime(datetime::EncodeDateTime(2019, 7, 14, 15, 20, 1)));
}

TEST_F(EntryHint, AnImageWithoutExifOrDamagedOrGoneGetsTheHeadOnly)
{
  const TBmpFileEntry plain =
    Entry("plain.jpg", exiffix::PlainJpeg(exiffix::Picture(8, 8, 2)),
          tfbImage);
  EXPECT_EQ(ReadThumbEntryHint(plain), Head(plain));

  const TBmpFileEntry broken = Entry("broken.jpg", QByteArray("\xFF\xD8\xFF", 3), tfbImage);
  EXPECT_EQ(ReadThumbEntryHint(broken), Head(broken));

  TBmpFileEntry gone = Entry("gone.jpg", QByteArray("x"), tfbImage);
  // The entry keeps its size and date after the file is removed, so the head is still complete.
  QFile::remove(gone.FileName);
  EXPECT_EQ(ReadThumbEntryHint(gone), Head(gone));
}

TEST_F(EntryHint, AnMp3WithATagGetsItsValues)
{
  const TBmpFileEntry entry =
    Entry("song.mp3", MpegFrames() + ID3v1("Song", "Band", "Disc", "2020", 3, 17), tfbSoundMP3);
  EXPECT_EQ(ReadThumbEntryHint(entry),
            Head(entry) +
              "\r\rTitle: Song\rArtist: Band\rAlbum: Disc\rGenre: Rock\rYear: 2020\rTrack: 3\r"
              "Duration: <0:01>\rBit Rate: 128 kbps\rSample Rate: 44.1 kHz");
}

TEST_F(EntryHint, AnMp3WithoutATagGetsTheHeadOnly)
{
  // The frames alone could give a duration and bit rate, yet without a tag none of these lines
  // appear.
  const TBmpFileEntry entry = Entry("bare.mp3", MpegFrames(), tfbSoundMP3);
  EXPECT_EQ(ReadThumbEntryHint(entry), Head(entry));
  const TBmpFileEntry junk = Entry("junk.mp3", QByteArray(300, 'j'), tfbSoundMP3);
  EXPECT_EQ(ReadThumbEntryHint(junk), Head(junk));
}

TEST_F(EntryHint, OtherFilesGetTheHeadOnly)
{
  const TBmpFileEntry wav = Entry("sound.wav", QByteArray("RIFF"), tfbSoundWAV);
  EXPECT_EQ(ReadThumbEntryHint(wav), Head(wav));
  // A list of EXIF lines counts for images only.
  const TBmpFileEntry other = Entry("notes.txt", QByteArray("x"), tfbUnknown);
  EXPECT_EQ(GetThumbEntryHint(other, nullptr, {"Make=Orvane"}), Head(other));
}

TEST_F(EntryHint, TagValuesAreLeftOutWhenEmptyOrZero)
{
  const TBmpFileEntry entry = Entry("t.mp3", QByteArray("x"), tfbSoundMP3);
  TMP3Tag tag;
  tag.Valid = true;
  tag.Artist = "Band";
  // In milliseconds: 61000 gives 1:01. The fields left unset must produce no line.
  tag.Duration = 61000;
  EXPECT_EQ(GetThumbEntryHint(entry, &tag, {}), Head(entry) + "\r\rArtist: Band\rDuration: <1:01>");
}

}  // namespace
