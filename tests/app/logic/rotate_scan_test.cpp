/*
 * Checks the scan that picks out JPEG files by their EXIF orientation and the job that turns them
 * upright without loss. Files are written into a temporary folder, RotateListOf makes a list of
 * them, CollectRotateFiles reduces it to the entries with orientation 6 or 8, and
 * TRotateFileJob::Run turns one file after a copy went to the trash. Most tests then compare
 * decoded pixels, raw bytes and the names left in the folder. The failure tests hold the job to
 * one rule: unless the result is Done, the photo keeps its bytes and no temporary file stays.
 */
#include "app/logic/rotate_scan.h"

#include "platform/xdg_paths.h"
#include "tests/app/logic/wizard_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <turbojpeg.h>

namespace {

using wizfix::OrientedJpeg;
using wizfix::TExifPlace;

// Gives each test a folder of its own, with helpers to write into it and to list what is there
// afterwards.
class RotateScan : public testing::Test {
 protected:
  QString Path(const QString& name) const { return FDir.path() + "/" + name; }
  QString Write(const QString& name, const QByteArray& bytes)
  {
    testenv::WriteFile(Path(name), bytes);
    return Path(name);
  }
  // Every name in the folder, hidden ones too: no temporary file may stay.
  QStringList Names() const
  {
    return QDir(FDir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }

  // QTemporaryDir replaces the XXXXXX with random characters and removes the folder with its
  // content when the fixture goes. So Names() starts out empty and shows just what the test and
  // the code under test have put there.
  QTemporaryDir FDir{QDir::homePath() + "/rot-XXXXXX"};
};

struct TOrientationRow {
  const char* name;
  QByteArray bytes;
  int expected;
};
PICROVA_PRINT_ROW_BY_NAME(TOrientationRow)

class ReadOrientation : public RotateScan, public testing::WithParamInterface<TOrientationRow> {};

// Zero is the answer for everything without a readable tag: no EXIF, EXIF without the tag, no
// JPEG, or a block that ends too early. It cannot be mistaken for a real orientation, as those run
// from 1 to 8.
TEST_P(ReadOrientation, ReadsTheTagOrZero)
{
  const QString file = Write("a.jpg", GetParam().bytes);
  EXPECT_EQ(ReadExifOrientation(file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadOrientation,
    testing::Values(
        TOrientationRow{"right_exif_first", OrientedJpeg(6), 6},
        TOrientationRow{"left_after_jfif", OrientedJpeg(8, TExifPlace::AfterJfif), 8},
        TOrientationRow{"upright", OrientedJpeg(1), 1},
        TOrientationRow{"no_tag", wizfix::ExifJpeg({0, "2020:01:02 03:04:05", {}}), 0},
        TOrientationRow{"no_exif", wizfix::UprightJpeg(), 0},
        // Editors that write XMP first still get their photos listed.
        TOrientationRow{"behind_xmp", OrientedJpeg(6, TExifPlace::AfterXmp), 6},
        TOrientationRow{"not_a_jpeg", QByteArray("plain text, no picture"), 0},
        TOrientationRow{"cut_in_the_block", OrientedJpeg(6).left(30), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened gives the same 0 as one without a tag, so a caller needs no
// separate check.
TEST_F(RotateScan, AMissingFileReadsZero)
{
  EXPECT_EQ(ReadExifOrientation(Path("missing.jpg")), 0);
}

// Eleven names go in: eight orientations, a photo without EXIF, a text file and a name with no
// file behind it. Only 6 and 8, the plain quarter turns, stay, in the order they were given.
TEST_F(RotateScan, TheScanKeepsSixAndEightWithTheirOrientation)
{
  QStringList names;
  for (int o = 1; o <= 8; ++o)
    names << Write(QStringLiteral("o%1.jpg").arg(o), OrientedJpeg(o));
  names << Write("plain.jpg", wizfix::UprightJpeg()) << Write("notes.txt", "text") << Path("gone.jpg");
  TRotateList list = RotateListOf(names);
  wizfix::TScriptedProgress progress;
  // Nobody advances this clock, so for the scan no time passes, and the progress display must not
  // come up at all, as the last check says.
  TManualTickClock clock;
  ASSERT_TRUE(CollectRotateFiles(list, progress, &clock));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].FileName, Path("o6.jpg"));
  EXPECT_EQ(list[0].Orientation, 6);
  EXPECT_EQ(list[1].FileName, Path("o8.jpg"));
  EXPECT_EQ(list[1].Orientation, 8);
  EXPECT_EQ(progress.Shows, 0);
}

TEST_F(RotateScan, ACancelledScanLeavesTheFilesNotYetReadListed)
{
  QStringList names;
  // The numbers are padded to two digits, f00 to f29, so the first list entry is known by name.
  for (int i = 0; i < 30; ++i)
    names << Write(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')), OrientedJpeg(1));
  TRotateList list = RotateListOf(names);
  wizfix::TScriptedProgress progress;
  progress.CancelAtUpdate = 1;
  wizfix::TSteppingClock clock(50);
  EXPECT_FALSE(CollectRotateFiles(list, progress, &clock));
  EXPECT_EQ(progress.Caption, "Image Rotzation Wizard");
  EXPECT_EQ(progress.Header, "Please wait while checking orientation flag in EXIF...");
  // The files read (upright ones) left the list; the first ones were never
  // read and stay, unsifted.
  ASSERT_FALSE(list.empty());
  // Fewer than 30 entries proves that some files were read before the cancel. As f00 is still in
  // front, the scan works from the end of the list towards its start.
  EXPECT_LT(list.size(), 30u);
  EXPECT_EQ(list.front().FileName, Path("f00.jpg"));
  // The files hold orientation 1. A 0 here therefore means the entry was not read yet, and not
  // that the file has no tag.
  EXPECT_EQ(list.front().Orientation, 0);
}

// Runs scan and turn together on one folder. The six files the scan drops must keep their bytes,
// and the two turned ones must decode to the same pixels as the photo that was upright from the
// start.
TEST_F(RotateScan, TheFolderOfAllOrientationsComesOutUpright)
{
  const QImage upright = wizfix::Decoded(wizfix::UprightJpeg());
  QStringList names;
  // Entry o - 1 holds the bytes written for orientation o, for the comparison after the turn.
  std::vector<QByteArray> stored;
  for (int o = 1; o <= 8; ++o) {
    stored.push_back(OrientedJpeg(o));
    names << Write(QStringLiteral("o%1.jpg").arg(o), stored.back());
  }
  TRotateList list = RotateListOf(names);
  wizfix::TScriptedProgress progress;
  ASSERT_TRUE(CollectRotateFiles(list, progress));
  ASSERT_EQ(list.size(), 2u);
  // Made without a trash function, so the job uses the real trash below the data home. One job
  // object serves several files in a row.
  TRotateFileJob job;
  for (const TRotateFile& file : list)
    EXPECT_EQ(job.Run(file.FileName), TRotateResult::Done) << job.Error().toStdString();

  for (int o = 1; o <= 8; ++o) {
    const QString file = Path(QStringLiteral("o%1.jpg").arg(o));
    const QByteArray now = testenv::ReadFile(file);
    if (o == 6 || o == 8) {
      EXPECT_EQ(wizfix::Decoded(now), upright) << o;
      // The tag has to be reset together with the pixels. With the old 6 or 8 left in, viewers
      // would turn the photo once more and the next scan would list it again.
      EXPECT_EQ(ReadExifOrientation(file), 1) << o;
      // The photo as it was waits in the trash.
      EXPECT_EQ(testenv::ReadFile(xdg::DataHome() + QStringLiteral("/Trash/files/o%1.jpg").arg(o)),
                stored[std::size_t(o - 1)]);
    } else {
      EXPECT_EQ(now, stored[std::size_t(o - 1)]) << o;
    }
  }
  // Eight files went in and eight names must be there, hidden ones counted, so the turn left
  // neither a temporary file nor a backup.
  EXPECT_EQ(Names().size(), 8);
  // A second scan finds nothing to do.
  TRotateList again = RotateListOf(names);
  ASSERT_TRUE(CollectRotateFiles(again, progress));
  EXPECT_TRUE(again.empty());
}

// The orientation must be found and rewritten also where the EXIF block is not the first segment
// of the JPEG.
TEST_F(RotateScan, AFileWithEXIFBehindJfifOrXmpIsTurnedAndReadsUpright)
{
  for (const TExifPlace place : {TExifPlace::AfterJfif, TExifPlace::AfterXmp}) {
    const QString name = place == TExifPlace::AfterJfif ? QStringLiteral("jfif.jpg")
                                                        : QStringLiteral("xmp.jpg");
    const QString file = Write(name, OrientedJpeg(8, place));
    // This trash function only reports success, so no copy is put anywhere and the test is about
    // the turn alone.
    TRotateFileJob job([](const QString&) { return true; });
    ASSERT_EQ(job.Run(file), TRotateResult::Done) << job.Error().toStdString();
    EXPECT_EQ(ReadExifOrientation(file), 1) << name.toStdString();
    EXPECT_EQ(wizfix::Decoded(testenv::ReadFile(file)), wizfix::Decoded(wizfix::UprightJpeg()))
        << name.toStdString();
    // With the photo itself removed after each round, any name still in the folder at the end
    // would be a leftover of the job.
    ASSERT_TRUE(QFile::remove(file));
  }
  EXPECT_TRUE(Names().isEmpty());
}

// Each way the turn can fail: the original stays byte for byte and nothing
// else is left in the folder.
struct TFailureRow {
  const char* name;
  QByteArray bytes;
  TRotateResult expected;
  // What the trash function answers. It matters only in a row that gets as far as the trash; the
  // others fail before it is asked.
  bool trashWorks = true;
};
PICROVA_PRINT_ROW_BY_NAME(TFailureRow)

QByteArray Damaged()
{
  // The picture ends before its scan data: the transform refuses it.
  const QByteArray jpeg = OrientedJpeg(6);
  // Cuts at the first start-of-scan marker, FF DA. The headers before it stay, with the EXIF
  // orientation 6, so the job takes the file for turnable and fails only in the transform. The
  // length 2 is given so that exactly these two bytes are searched for.
  return jpeg.left(jpeg.indexOf(QByteArray("\xFF\xDA", 2)));
}

class RotateFailure : public RotateScan, public testing::WithParamInterface<TFailureRow> {};

TEST_P(RotateFailure, LeavesTheOriginalAndNoTemporaryFile)
{
  const TFailureRow& row = GetParam();
  const QString file = Write("photo.jpg", row.bytes);
  bool trashAsked = false;
  TRotateFileJob job([&](const QString& name) {
    trashAsked = true;
    EXPECT_EQ(name, file);
    return row.trashWorks;
  });
  EXPECT_EQ(job.Run(file), row.expected);
  EXPECT_EQ(testenv::ReadFile(file), row.bytes);
  EXPECT_EQ(Names(), QStringList{"photo.jpg"});
  // The trash may be asked only once the transform has succeeded. Otherwise a photo that cannot be
  // turned would still leave a copy there each time.
  EXPECT_EQ(trashAsked, row.expected == TRotateResult::TrashFailed);
}

// Two kinds of refusal are kept apart: a readable orientation that is no quarter turn, such as 1
// or 3, gives NotTurnable, while a file that is no JPEG gives TransformFailed.
INSTANTIATE_TEST_SUITE_P(
    Faults, RotateFailure,
    testing::Values(
        TFailureRow{"damaged_jpeg", Damaged(), TRotateResult::TransformFailed},
        TFailureRow{"not_a_jpeg", QByteArray("no picture"), TRotateResult::TransformFailed},
        TFailureRow{"no_trash_copy", OrientedJpeg(6), TRotateResult::TrashFailed, false},
        TFailureRow{"upright_orientation", OrientedJpeg(1), TRotateResult::NotTurnable},
        TFailureRow{"half_turn", OrientedJpeg(3), TRotateResult::NotTurnable}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the job's own trash, not a replacement function, and makes it impossible to create.
TEST_F(RotateScan, ATrashThatCannotBeMadeStopsTheTurn)
{
  const QByteArray bytes = OrientedJpeg(6);
  const QString file = Write("photo.jpg", bytes);
  testenv::WriteFile(Path("data"), "a file, no folder");
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  // The data home now names a plain file, so no folder can be made below it, whatever rights the
  // user has.
  qputenv("XDG_DATA_HOME", QFile::encodeName(Path("data")));
  TRotateFileJob job;
  const TRotateResult result = job.Run(file);
  // The variable belongs to the whole process. It is put back as soon as the job has run, or later
  // turns would look for their trash below a plain file as well.
  qputenv("XDG_DATA_HOME", saved);
  EXPECT_EQ(result, TRotateResult::TrashFailed);
  EXPECT_EQ(testenv::ReadFile(file), bytes);
  EXPECT_EQ(Names(), (QStringList{"data", "photo.jpg"}));
}

TEST_F(RotateScan, AFailedWriteLeavesTheOriginal)
{
  const QByteArray bytes = OrientedJpeg(6);
  const QString file = Write("photo.jpg", bytes);
  // The new file may not grow past a tenth of the photo.
  const int code = testenv::RunWithFileSizeLimit(bytes.size() / 10, [&] {
    TRotateFileJob job([](const QString&) { return true; });
    return int(job.Run(file));
  });
  EXPECT_EQ(code, int(TRotateResult::TransformFailed));
  EXPECT_EQ(testenv::ReadFile(file), bytes);
  EXPECT_EQ(Names(), QStringList{"photo.jpg"});
}

// The files of the trash whose bytes are these.
int TrashCopiesOf(const QByteArray& bytes)
{
  const QDir trash(xdg::DataHome() + QStringLiteral("/Trash/files"));
  int copies = 0;
  // Compares content and not names, so a copy that got another name in the trash counts too.
  // Without a trash folder the list is empty and the result is 0.
  for (const QString& name : trash.entryList(QDir::Files))
    copies += testenv::ReadFile(trash.filePath(name)) == bytes ? 1 : 0;
  return copies;
}

// One row for each way in which several hard or symbolic links can reach the same photo.
class RotateLinkedPhoto : public RotateScan,
                          public testing::WithParamInterface<wizfix::TLinkedPhotoRow> {};

// However many names reach the photo, the scan lists it once and the turn
// turns it once: every name shows the pixels of one lossless turn, hard
// links stay names of one file, and the trash holds one copy.
TEST_P(RotateLinkedPhoto, TurnsThePhotoOnceWhateverNamesReachIt)
{
  const wizfix::TLinkedPhotoRow& row = GetParam();
  const QString folder = Path("ordner");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QByteArray bytes = wizfix::OddSizedPhoto(8);
  QString photo;
  QStringList names = wizfix::MakePhotoNames(folder, row.names, bytes, &photo);
  // A second, unlinked photo with the other quarter turn shows that joining the names of one photo
  // does not swallow a different file.
  const QByteArray otherBytes = wizfix::OddSizedPhoto(6);
  const QString other = Write("ordner/zweites.jpg", otherBytes);
  // The same bytes are used for each row, so copies from earlier rows may already be in the trash.
  // Only the difference counts.
  const int trashedBefore = TrashCopiesOf(bytes);

  TRotateList list = RotateListOf(names + QStringList{other});
  wizfix::TScriptedProgress progress;
  ASSERT_TRUE(CollectRotateFiles(list, progress));
  ASSERT_EQ(list.size(), 2u);
  // Of all names for the photo, the row says which one the scan keeps; the other hard links travel
  // with it in HardLinks.
  EXPECT_EQ(list[0].FileName, folder + "/" + row.kept);
  EXPECT_EQ(list[0].Orientation, 8);
  EXPECT_EQ(list[1].FileName, other);
  TRotateFileJob job;
  // Run() needs the hard links as well as the kept name. Replacing the file under one name alone
  // would leave the others on the old, unturned photo.
  for (const TRotateFile& file : list)
    ASSERT_EQ(job.Run(file.FileName, file.HardLinks), TRotateResult::Done)
        << job.Error().toStdString();

  // Orientation 8 needs 270 degrees clockwise, orientation 6 needs 90. A photo turned twice would
  // differ from this picture.
  const QImage once = wizfix::OneTurnByLibrary(bytes, TJXOP_ROT270);
  // Read after the turn: the photo may have become a new file, but then all its names must lead to
  // that same one.
  const std::uint64_t inode = wizfix::InodeOf(photo);
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString& name = names[i];
    EXPECT_EQ(wizfix::Decoded(testenv::ReadFile(name)), once) << name.toStdString();
    EXPECT_EQ(ReadExifOrientation(name), 1) << name.toStdString();
    const wizfix::TNameKind kind = row.names[std::size_t(i)].kind;
    // A symbolic link must still be a link. Writing the new file over the link would give the same
    // pixels but cut it off from the photo.
    EXPECT_EQ(wizfix::IsSymLink(name), kind == wizfix::TNameKind::SymLink) << name.toStdString();
    EXPECT_EQ(wizfix::InodeOf(name), inode) << name.toStdString();
  }
  EXPECT_EQ(wizfix::Decoded(testenv::ReadFile(other)),
            wizfix::OneTurnByLibrary(otherBytes, TJXOP_ROT90));
  EXPECT_EQ(TrashCopiesOf(bytes) - trashedBefore, 1);
  // Nothing left beside the names: no temporary file, no further link.
  QStringList expected;
  for (const wizfix::TPhotoName& name : row.names)
    expected << QString::fromUtf8(name.name);
  expected << "zweites.jpg";
  // entryList() returns the names sorted, so the expected ones are sorted before the comparison.
  expected.sort();
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot,
                                   QDir::Name),
            expected);
  // A second scan finds nothing to do.
  TRotateList again = RotateListOf(names + QStringList{other});
  ASSERT_TRUE(CollectRotateFiles(again, progress));
  EXPECT_TRUE(again.empty());
}

INSTANTIATE_TEST_SUITE_P(Names, RotateLinkedPhoto, testing::ValuesIn(wizfix::LinkedPhotoRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// The turn reads the orientation the file has when it is turned: a photo
// changed since the scan is turned by what it asks for now, or not at all.
struct TChangedRow {
  const char* name;
  int now;
  TRotateResult expected;
  int turboOperation;  // the one turn expected; 0: none
};
PICROVA_PRINT_ROW_BY_NAME(TChangedRow)

class RotateChangedSinceTheScan : public RotateScan,
                                  public testing::WithParamInterface<TChangedRow> {};

// The list is made while the file asks for 8, then the file is replaced. Run() is not given the
// listed orientation, only the names, so it has to read the tag again.
TEST_P(RotateChangedSinceTheScan, TurnsByTheOrientationReadAtTheTurn)
{
  const TChangedRow& row = GetParam();
  const QString file = Write("a.jpg", wizfix::OddSizedPhoto(8));
  TRotateList list = RotateListOf({file});
  wizfix::TScriptedProgress progress;
  ASSERT_TRUE(CollectRotateFiles(list, progress));
  ASSERT_EQ(list.size(), 1u);
  // Makes sure that the scan really saw the old value; otherwise the change below would test
  // nothing.
  ASSERT_EQ(list[0].Orientation, 8);
  const QByteArray now = wizfix::OddSizedPhoto(row.now);
  testenv::WriteFile(file, now);

  TRotateFileJob job([](const QString&) { return true; });
  EXPECT_EQ(job.Run(list[0].FileName, list[0].HardLinks), row.expected);
  if (row.turboOperation != 0) {
    EXPECT_EQ(wizfix::Decoded(testenv::ReadFile(file)),
              wizfix::OneTurnByLibrary(now, row.turboOperation));
  } else {
    // Without a turn the bytes must be the same, not just the pixels, so the file was not
    // rewritten either.
    EXPECT_EQ(testenv::ReadFile(file), now);
  }
  EXPECT_EQ(Names(), QStringList{"a.jpg"});
}

// In the first row the listed 8 would mean 270 degrees but the file now asks for 90: a turn by the
// old value would leave the photo upside down.
INSTANTIATE_TEST_SUITE_P(
    Rows, RotateChangedSinceTheScan,
    testing::Values(TChangedRow{"the_other_quarter_now", 6, TRotateResult::Done, TJXOP_ROT90},
                    TChangedRow{"upright_now", 1, TRotateResult::NotTurnable, 0},
                    TChangedRow{"half_turn_now", 3, TRotateResult::NotTurnable, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
