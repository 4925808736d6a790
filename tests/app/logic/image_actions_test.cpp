/*
 * Runs turns, paste, the EXIF window and saving through TImageActions, with files in temporary
 * folders and a fake host in place of the window. The actions take the selection and the shown
 * bitmap from the host and the current file from TMainState; the tests then compare the files on
 * disk, the state and the calls the host recorded. Cases in which a write is refused run their
 * body through helpers that hand back a number, 0 for success, and the test looks at the files
 * once more afterwards.
 */
#include "app/logic/image_actions.h"

#include "app/logic/rotate_scan.h"
#include "core/controls/save_dialogs.h"
#include "core/file_replace.h"
#include "core/message_sink.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/readers/format_registry.h"
#include "imaging/bitmap/image_writers.h"
#include "imaging/jpeg/jpeg_image.h"
#include "tests/app/logic/wizard_fixtures.h"
#include "tests/core/dialog_driver.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QMessageBox>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <turbojpeg.h>

#include <cerrno>
#include <cstring>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The format list is global to the process, so it is filled once and later fixtures find it there.
void EnsureFormats()
{
  if (!GlobalFileFormatList()) {
    InitializeReaderFileFormats();
    InitializeThumbnailFileFormats();
  }
}

// Noisy content, sides a multiple of the largest block, so that every turn
// moves whole blocks and a turn and its inverse give back the coefficients.
QImage NoisyPicture(int width, int height, quint32 seed)
{
  // The seed fixes the noise: the same seed gives the same picture again, another seed a different
  // one.
  QRandomGenerator random(seed);
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 5 + int(random.bounded(40))) & 255, (y * 3) & 255,
                                int(random.bounded(256))));
  return image;
}

// The sides 64 and 48 are multiples of 16, which the lossless round trip needs. A failed assertion
// leaves only this helper; the calling test goes on and fails later.
void WriteJpeg(const QString& path, quint32 seed)
{
  QString error;
  ASSERT_TRUE(SaveBitmapAsJPG(TBitmap(NoisyPicture(64, 48, seed)), path, {90, false, false}, &error))
      << error.toStdString();
}

// Everything is brought to RGB888 because comparing two QImages also compares their formats, not
// just their pixels.
QImage Decoded(const QString& path)
{
  TJPEGImage image;
  image.LoadFromBytes(testenv::ReadFile(path));
  return image.Image().convertToFormat(QImage::Format_RGB888);
}

// Lies far enough in the past that a file which got the time of its rewriting is told apart at
// once.
constexpr time_t kOldDate = 1500000000;

// Sets access and modification time to a whole second, so a later comparison of tv_sec alone is
// exact.
void SetDate(const QString& path)
{
  const timeval times[2] = {{kOldDate, 0}, {kOldDate, 0}};
  ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// Stands in for the main window. Methods whose effect a test looks at count or list their calls;
// the others do nothing or decline. A test fills Selected, Shown and Exifs beforehand as the
// host's answers.
struct FakeImageHost : TImageActionsHost {
  QStringList Selected;
  QStringList Thumbs;
  QStringList Errors;
  QList<TViewTurn> Turns;
  QList<int> Loads;
  int ShellChanges = 0;
  int Ensures = 0;
  int ImageTabs = 0;
  int Pastes = 0;
  int Updates = 0;
  int WaitShown = 0;
  int WaitFreed = 0;
  TBitmapRes Shown;
  QStringList Exifs;

  QStringList GetSelectedFiles() override { return Selected; }
  void StopSlideShow() override {}
  void ShowTransformWait(const QString&, const QString&) override { ++WaitShown; }
  // Answers false at each step; with that answer a run over three files turns all three.
  bool TransformWaitProgress(int, const QString&) override { return false; }
  void FreeTransformWait() override { ++WaitFreed; }
  void ThumbModified(const QString& AFileName) override { Thumbs << AFileName; }
  void ShellChange() override { ++ShellChanges; }
  void PostDelayedLoad(int APage) override { Loads << APage; }
  void EnsureImageLoaded() override { ++Ensures; }
  void TurnView(TViewTurn ATurn) override { Turns << ATurn; }
  void ShowImageTab() override { ++ImageTabs; }
  void ShowError(const QString& AText) override { Errors << AText; }
  void ShowInformation(const QString&) override {}
  void RefreshFolder(const QString&, const QString&) override {}
  bool ExecuteOpenDialog(TImageDialogs&) override { return false; }
  // The real image save dialog when asked for, else a cancel.
  bool ExecuteSaveDialog(TImageDialogs& ADialogs) override
  {
    // Without RealSaveDialog the condition ends here and no modal window opens, which would
    // otherwise block a test that has no driver for it.
    return RealSaveDialog &&
           ExecuteImageSaveDialog(nullptr, ADialogs.SaveFileName, ADialogs.SaveFilterIndex);
  }
  bool RealSaveDialog = false;
  bool ExecuteImageOptions(TSaveOptionsImage&) override { return false; }
  bool LoadUnderWay() const override { return false; }
  // An empty bitmap is reported as null, so the actions see no shown picture until a test fills
  // Shown.
  const TBitmapRes* ViewBitmap() const override { return Shown.Empty() ? nullptr : &Shown; }
  QStringList ViewExifs() const override { return Exifs; }
  void Repaint() override {}
  void CopyViewToClipboard() override {}
  // Asks the real clipboard of the application, so a test has to put the wanted content there
  // first.
  bool ClipboardHasImage() const override
  {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
  }
  void PasteIntoView() override { ++Pastes; }
  void ActivateImageMasterPage() override {}
  void CloseImage() override {}
  void ClearTreeSelection() override {}
  void ActivateImagePageWhenFlipped() override {}
  void ResampleView(const TImgRebuildSetup&) override {}
  void UpdateItems() override { ++Updates; }
};

// A folder of three JPEGs, all selected, the first current.
class HeldFolder : public testing::Test {
protected:
  void SetUp() override
  {
    EnsureFormats();
    ASSERT_TRUE(FDir.isValid());
    for (int i = 0; i < 3; ++i) {
      const QString path = FDir.filePath(QStringLiteral("photo %1.jpg").arg(i));
      // Each photo gets its own seed, 1 to 3, so that contents swapped between files would show.
      WriteJpeg(path, quint32(i + 1));
      // 0640 differs from the 0644 that a usual umask gives a new file, so a mode that was not
      // carried over is noticed.
      ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
      // The date comes after writing, since writing would set it to the present again.
      SetDate(path);
      FFiles << path;
      // The originals are the decoded files, not the generated pictures: JPEG had already changed
      // the pixels when they were saved.
      FOriginals << Decoded(path);
    }
    FHost.Selected = FFiles;
    FState.FFileName = FFiles.first();
  }

  // Hidden names are included so that a temporary file left behind under a dotted name is found
  // too.
  [[nodiscard]] QStringList Names() const
  {
    return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }

  QTemporaryDir FDir;
  QStringList FFiles;
  QList<QImage> FOriginals;
  TMainState FState;
  FakeImageHost FHost;
  // Has to stay below FState and FHost: members are built in the order of declaration, and this
  // one is given both.
  TImageActions FActions{FState, FHost};
};

// One turn in its forms: op for the direct call, action for the menu's method, and inverse, which
// must undo op exactly. swapsSides is true for quarter turns, where width and height change
// places.
struct TurnRow {
  const char* name;
  TJpegTransform op;
  TJpegTransform inverse;
  bool swapsSides;
  void (TImageActions::*action)();
};
PICROVA_PRINT_ROW_BY_NAME(TurnRow)

class TurnInPlace : public HeldFolder, public testing::WithParamInterface<TurnRow> {};

TEST_P(TurnInPlace, TurnsEveryFileLosslesslyKeepingDateModeAndNoTemporaryFile)
{
  const TurnRow& row = GetParam();
  // One file is held open for reading, as a viewer or a copy would.
  const int held = ::open(QFile::encodeName(FFiles.at(1)).constData(), O_RDONLY);
  ASSERT_GE(held, 0);
  // Taken before the turn; the same list afterwards means that no file was added, lost or renamed.
  const QStringList before = Names();

  ASSERT_TRUE(FActions.TransformSelectedJpegs(row.op));
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(FHost.Thumbs, FFiles);
  // Thumbnails are reported per file, but the shell change, the reload and the wait window come
  // once for the whole run.
  EXPECT_EQ(FHost.ShellChanges, 1);
  EXPECT_EQ(FHost.Loads, QList<int>{-1});
  EXPECT_TRUE(FState.FForceUpdateFiles);
  EXPECT_FALSE(FState.FFileOperation);
  EXPECT_EQ(FHost.WaitShown, 1);
  EXPECT_EQ(FHost.WaitFreed, 1);
  EXPECT_TRUE(FHost.Errors.isEmpty());
  for (int i = 0; i < FFiles.size(); ++i) {
    const QImage turned = Decoded(FFiles.at(i));
    const QSize expected = row.swapsSides ? FOriginals.at(i).size().transposed()
                                          : FOriginals.at(i).size();
    EXPECT_EQ(turned.size(), expected) << i;
    // Flips and the half turn keep the size, so the size check alone would also pass for a file
    // that was never touched.
    EXPECT_NE(turned, FOriginals.at(i)) << i;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(FFiles.at(i)).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << i;
    EXPECT_EQ(st.st_mtim.tv_sec, kOldDate) << i;
  }

  // Turning back must give the first decoded pixels exactly. A turn that decoded and compressed
  // the picture anew would not get there with noisy content.
  ASSERT_TRUE(FActions.TransformSelectedJpegs(row.inverse));
  for (int i = 0; i < FFiles.size(); ++i)
    EXPECT_EQ(Decoded(FFiles.at(i)), FOriginals.at(i)) << i;
  EXPECT_EQ(Names(), before);
  ::close(held);
}

// The folder flush fails after the rename: the photo holds the turned
// bytes, so it counts as turned once. Neither the view is turned on top
// nor does the message read as if nothing happened.
class FailingFolderFlush {
public:
  // Replaces the folder flush for the whole process with one that reports EIO, as long as this
  // object lives.
  FailingFolderFlush() { SetFolderFlush([](const QString&) { return EIO; }); }
  // Puts the empty function back, also when an assertion leaves the test early, so that later
  // tests do not inherit the failure.
  ~FailingFolderFlush() { SetFolderFlush({}); }
  // A copy would remove the failing flush in its own destructor while the first object still
  // lives.
  FailingFolderFlush(const FailingFolderFlush&) = delete;
  FailingFolderFlush& operator=(const FailingFolderFlush&) = delete;
};

TEST_P(TurnInPlace, AFailedFolderFlushAfterTheTurnCountsTheFileTurnedOnce)
{
  const TurnRow& row = GetParam();
  const QString& file = FFiles.first();
  FHost.Selected = {file};
  {
    // The block ends the failure before the inverse turn below, which has to run with the normal
    // flush.
    const FailingFolderFlush failing;
    (FActions.*row.action)();
  }
  // The file already holds the turn. Turning the view or its counters as well would show the
  // reloaded photo turned twice.
  EXPECT_TRUE(FHost.Turns.isEmpty());
  EXPECT_EQ(FState.FImgRot, 0);
  EXPECT_EQ(FState.FImgFlip, 0);
  EXPECT_EQ(FHost.Thumbs, QStringList{file});
  EXPECT_EQ(FHost.ShellChanges, 1);
  EXPECT_EQ(FHost.Loads, QList<int>{-1});
  ASSERT_EQ(FHost.Errors.size(), 1);
  EXPECT_TRUE(FHost.Errors.first().contains(file)) << FHost.Errors.first().toStdString();
  // The one message must name the file and the flush, and must not claim that the turn itself
  // failed.
  EXPECT_TRUE(FHost.Errors.first().contains("flush")) << FHost.Errors.first().toStdString();
  EXPECT_FALSE(FHost.Errors.first().contains("could not be turned"));

  const QImage turned = Decoded(file);
  EXPECT_EQ(turned.size(), row.swapsSides ? FOriginals.first().size().transposed()
                                          : FOriginals.first().size());
  // Exactly one turn: its inverse gives back the original pixels.
  ASSERT_TRUE(FActions.TransformSelectedJpegs(row.inverse));
  EXPECT_EQ(Decoded(file), FOriginals.first());
}

// The jt_ROT values turn clockwise, so left is 270 degrees and its inverse 90, together 360. The
// half turn and both flips are their own inverses.
const TurnRow kTurnRows[] = {
    {"RotateLeft", jt_ROT_270, jt_ROT_90, true, &TImageActions::ActImgRotLeftExecute},
    {"RotateRight", jt_ROT_90, jt_ROT_270, true, &TImageActions::ActImgRotRightExecute},
    {"Rotate180", jt_ROT_180, jt_ROT_180, false, &TImageActions::ActImgRot180Execute},
    {"FlipHorizontally", jt_FLIP_H, jt_FLIP_H, false, &TImageActions::ActImgFlipHorzExecute},
    {"FlipVertically", jt_FLIP_V, jt_FLIP_V, false, &TImageActions::ActImgFlipVertExecute},
};
INSTANTIATE_TEST_SUITE_P(Rows, TurnInPlace, testing::ValuesIn(kTurnRows));

class GridTurnOfLinkedPhoto : public HeldFolder,
                              public testing::WithParamInterface<wizfix::TLinkedPhotoRow> {};

// Every selected name of one photo (links, hard links) turns it once: all
// names show the pixels of one lossless turn, hard links stay names of one
// file, and each name's thumbnail is rebuilt.
TEST_P(GridTurnOfLinkedPhoto, TurnsThePhotoOnceWhateverNamesAreSelected)
{
  const wizfix::TLinkedPhotoRow& row = GetParam();
  // A folder of its own, apart from the fixture's three photos, lets the entry count at the end
  // stand for the linked names alone.
  const QString folder = FDir.filePath(QStringLiteral("ordner"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QByteArray bytes = wizfix::OddSizedPhoto(1);
  QString photo;
  const QStringList names = wizfix::MakePhotoNames(folder, row.names, bytes, &photo);
  FHost.Selected = names;
  FState.FFileName = names.first();

  ASSERT_TRUE(FActions.TransformSelectedJpegs(jt_ROT_270));
  EXPECT_TRUE(FHost.Errors.isEmpty()) << FHost.Errors.join(u'\n').toStdString();
  // The expected picture comes from the bytes in memory. If a photo with two names were turned
  // once per name, it would stand at 540 degrees, which is 180, and not match.
  const QImage once = wizfix::OneTurnByLibrary(bytes, TJXOP_ROT270);
  for (qsizetype i = 0; i < names.size(); ++i) {
    EXPECT_EQ(wizfix::Decoded(testenv::ReadFile(names[i])), once) << names[i].toStdString();
    // The names must still lead to the same inode as the photo. A rename that replaced a link, or
    // one hard link of several, would split them into separate files.
    EXPECT_EQ(wizfix::InodeOf(names[i]), wizfix::InodeOf(photo)) << names[i].toStdString();
    EXPECT_EQ(wizfix::IsSymLink(names[i]), row.names[std::size_t(i)].kind == wizfix::TNameKind::SymLink);
  }
  // Sorted on both sides, as the order in which the thumbnails are reported does not matter here.
  QStringList thumbs = FHost.Thumbs;
  QStringList expected = names;
  thumbs.sort();
  expected.sort();
  EXPECT_EQ(thumbs, expected);
  // Counts links and hidden entries too, so a leftover file or a vanished name changes the number.
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .size(),
            names.size());
}

INSTANTIATE_TEST_SUITE_P(Names, GridTurnOfLinkedPhoto, testing::ValuesIn(wizfix::LinkedPhotoRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeldFolder, TheActionTurnsTheFilesAndLeavesTheViewAlone)
{
  FActions.ActImgRotLeftExecute();
  EXPECT_TRUE(FHost.Turns.isEmpty());
  EXPECT_EQ(FState.FImgRot, 0);
  // The file went from 64 by 48 to 48 by 64, so the turn is in the file while the view's counters
  // stay at 0.
  EXPECT_EQ(Decoded(FFiles.first()).size(), QSize(48, 64));
  // Back at 0, the action has left no mark of still being under way.
  EXPECT_EQ(FState.FInProcedure, 0);
}

TEST_F(HeldFolder, APngTurnsInTheViewOnlyAndStaysTurnedForLaterPages)
{
  const QString png = FDir.filePath(QStringLiteral("drawing.png"));
  ASSERT_TRUE(NoisyPicture(32, 16, 9).save(png));
  // Kept to show that the three actions leave the PNG untouched byte for byte and turn the view
  // instead.
  const QByteArray bytes = testenv::ReadFile(png);
  FHost.Selected = {png};
  FState.FFileName = png;

  FActions.ActImgRotLeftExecute();
  FActions.ActImgFlipHorzExecute();
  FActions.ActImgRot180Execute();
  EXPECT_EQ(testenv::ReadFile(png), bytes);
  EXPECT_EQ(FHost.Turns,
            (QList<TViewTurn>{TViewTurn::RotLeft, TViewTurn::FlipHorz, TViewTurn::Rot180}));
  // Rotate by 180 degrees turns what is shown without waiting for the load.
  EXPECT_EQ(FHost.Ensures, 2);
  // The loader turns later pages of the file by these.
  EXPECT_EQ(FState.FImgRot % 4, 1);
  // The one flip counts; the two rotations leave it as it is. For FImgRot the remainder by 4 is
  // compared, because four quarter turns bring the picture back.
  EXPECT_EQ(FState.FImgFlip, 1);
  EXPECT_EQ(FHost.ImageTabs, 3);
  // Nothing was written, so the shell has no change to hear of.
  EXPECT_EQ(FHost.ShellChanges, 0);
}

TEST_F(HeldFolder, APastedImageWithoutFileTurnsTheView)
{
  // The fixture's three photos are still selected, yet the pseudo name decides: no file is turned
  // and no wait window appears.
  FState.FFileName = QString::fromLatin1(kClipboardFileName);
  EXPECT_FALSE(FActions.TransformSelectedJpegs(jt_ROT_90));
  FActions.ActImgRotRightExecute();
  EXPECT_EQ(FHost.Turns, QList<TViewTurn>{TViewTurn::RotRight});
  EXPECT_EQ(FHost.WaitShown, 0);
}

// Writing fails: the original stays byte for byte, no temporary file is
// left, the view turns instead and the files are named in one message.
struct FaultRow {
  const char* name;
  // Chooses the fault: true takes the write permission from the folder, false limits the size a
  // written file may reach.
  bool readOnlyFolder;
};
PICROVA_PRINT_ROW_BY_NAME(FaultRow)

class TurnFault : public HeldFolder, public testing::WithParamInterface<FaultRow> {};

TEST_P(TurnFault, LeavesTheOriginalAndReportsIt)
{
  const FaultRow& row = GetParam();
  FHost.Selected = {FFiles.first()};
  const QByteArray original = testenv::ReadFile(FFiles.first());
  const QStringList before = Names();
  // Hands back a number for the step that failed: 10 for the preparation, 1 for changed bytes, 2
  // for changed names, 3 for the message, 4 for the view or the shell. 0 means that all held.
  const auto body = [&]() -> int {
    // Root may write whatever the mode says, so that override is dropped first; otherwise 0555
    // would stop nothing and the fault would not occur.
    if (row.readOnlyFolder &&
        (!testenv::DropPermissionOverride() ||
         ::chmod(QFile::encodeName(FDir.path()).constData(), 0555) != 0))
      return 10;
    FActions.ActImgRotLeftExecute();
    ::chmod(QFile::encodeName(FDir.path()).constData(), 0755);
    if (testenv::ReadFile(FFiles.first()) != original)
      return 1;
    if (Names() != before)
      return 2;
    if (FHost.Errors.size() != 1 || !FHost.Errors.first().contains(FFiles.first()))
      return 3;
    // The file could not be turned, so the view is turned instead, once, and no changed file is
    // announced.
    if (FHost.Turns != QList<TViewTurn>{TViewTurn::RotLeft} || FHost.ShellChanges != 0)
      return 4;
    return 0;
  };
  // The file is far larger than the limit, so the new one cannot be written.
  const int code = row.readOnlyFolder ? testenv::RunInChild(body)
                                      : testenv::RunWithFileSizeLimit(1024, body);
  ::chmod(QFile::encodeName(FDir.path()).constData(), 0755);
  EXPECT_EQ(code, 0);
  // The original and the names are compared again out here, independent of the number the body
  // handed back.
  EXPECT_EQ(testenv::ReadFile(FFiles.first()), original);
  EXPECT_EQ(Names(), before);
}

const FaultRow kFaultRows[] = {
    {"ReadOnlyFolder", true},
    {"FileSizeLimit", false},
};
INSTANTIATE_TEST_SUITE_P(Rows, TurnFault, testing::ValuesIn(kFaultRows));

// ---- files the user may not write

// A turn, the rotation wizard's turn and Save As over an existing file each
// rename a new file over the old one, which the folder allows whatever the
// file's mode: a read-only file and another user's file must still stay
// byte for byte, with a message that names them, while a writable one is
// done. Run in a child without root's override of file modes.
enum class TReplacingWay { Turn, WizardTurn, SaveAs };

struct ReplacingWayRow {
  const char* name;
  TReplacingWay way;
};
PICROVA_PRINT_ROW_BY_NAME(ReplacingWayRow)

struct FileModeRow {
  // One state of the target file. foreign gives it to another user, which needs root; done says
  // whether the replacement is to go through.
  const char* name;
  mode_t mode;
  bool foreign;
  bool done;
};
PICROVA_PRINT_ROW_BY_NAME(FileModeRow)

class ProtectedFile
    : public testing::TestWithParam<std::tuple<ReplacingWayRow, FileModeRow>> {
protected:
  void SetUp() override { EnsureFormats(); }
  [[nodiscard]] QStringList Names() const
  {
    return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }

  QTemporaryDir FDir;
  TMainState FState;
  FakeImageHost FHost;
  TImageActions FActions{FState, FHost};
};

TEST_P(ProtectedFile, IsLeftAsItWasAndNamedUnlessTheUserMayWriteIt)
{
  const auto& [way, row] = GetParam();
  const QString file = FDir.filePath(QStringLiteral("photo.jpg"));
  testenv::WriteFile(file, wizfix::OrientedJpeg(6));
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), row.mode), 0);
  // Without root the owner cannot be changed, so this row is skipped rather than counted as
  // passed.
  if (row.foreign && !testenv::GiveToAnotherUser(file))
    GTEST_SKIP() << "only root can make a file another user's";
  const QByteArray original = testenv::ReadFile(file);
  // The reason is taken from the system in its own language, so the check does not depend on an
  // English text.
  const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
  // Exactly one message, holding both the file and the reason, counts as told.
  const auto told = [&](const QStringList& messages) {
    return messages.size() == 1 && messages.first().contains(file) &&
           messages.first().contains(denied);
  };
  // 98 means that the preparation failed. From the ways, 0 is the expected outcome, 1 a writable
  // file that was not done, 2 a refusal not told properly; SaveAs uses 2 for either.
  const int code = testenv::RunInChild([&]() -> int {
    if (!testenv::DropPermissionOverride())
      return 98;
    switch (way.way) {
      case TReplacingWay::Turn:
        FHost.Selected = {file};
        FState.FFileName = file;
        FActions.ActImgRotRightExecute();
        // A writable file takes the turn itself, so the view must not be turned on top.
        return row.done ? (FHost.Errors.isEmpty() && FHost.Turns.isEmpty() ? 0 : 1)
                        : (told(FHost.Errors) ? 0 : 2);
      case TReplacingWay::WizardTurn: {
        TRotateFileJob job([](const QString&) { return true; });
        const TRotateResult result = job.Run(file);
        if (row.done)
          return result == TRotateResult::Done ? 0 : 1;
        // The job shows nothing itself: it must end as failed, mark the failure as one to tell and
        // carry the text in Error.
        return result == TRotateResult::TransformFailed && job.FailureToTell() &&
                       told({job.Error()})
                   ? 0
                   : 2;
      }
      case TReplacingWay::SaveAs:
        FHost.Shown.Bitmap() = TBitmap(NoisyPicture(16, 8, 4));
        FState.FSaveOptionsImg.SelectedType = vifJPG;
        // The return value must agree with the row: true for the writable file, false with a
        // message for the other two.
        return FActions.SaveImageFromDlg(file) == row.done &&
                       (row.done ? FHost.Errors.isEmpty() : told(FHost.Errors))
                   ? 0
                   : 2;
    }
    return 3;
  });
  EXPECT_EQ(code, 0);
  // The bytes may differ exactly when the row is to be done; a done file that kept its old bytes
  // fails as well.
  EXPECT_EQ(testenv::ReadFile(file) == original, !row.done);
  EXPECT_EQ(Names(), QStringList{"photo.jpg"});
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  // Holds for the writable file too: what replaced it has to carry the old mode, not that of a new
  // file.
  EXPECT_EQ(st.st_mode & 07777, row.mode);
}

const ReplacingWayRow kReplacingWays[] = {
    {"Turn", TReplacingWay::Turn},
    {"WizardTurn", TReplacingWay::WizardTurn},
    {"SaveAs", TReplacingWay::SaveAs},
};
// The last row has the same 0644 as the first; only the owner differs. Those bits let the owner
// write and others just read, so the same mode is refused there.
const FileModeRow kFileModes[] = {
    {"Writable", 0644, false, true},
    {"ReadOnly", 0444, false, false},
    {"AnotherUsers", 0644, true, false},
};
// Three ways times three modes give nine cases, named by joining both, such as TurnReadOnly or
// SaveAsWritable.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProtectedFile,
    testing::Combine(testing::ValuesIn(kReplacingWays), testing::ValuesIn(kFileModes)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// ---- clipboard and the EXIF window

TEST(ImageActionsPaste, TakesTheClipboardBitmapUnderItsPseudoName)
{
  TMainState state;
  state.FFileName = QStringLiteral("/photos/a.jpg");
  FakeImageHost host;
  TImageActions actions(state, host);

  // The clipboard outlives a single test, so plain text is put there first. It must leave the name
  // and the view alone, though the items are updated even then.
  QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
  actions.ActEditPasteExecute();
  EXPECT_EQ(host.Pastes, 0);
  EXPECT_EQ(state.FFileName, QStringLiteral("/photos/a.jpg"));
  EXPECT_EQ(host.Updates, 1);

  QGuiApplication::clipboard()->setImage(NoisyPicture(8, 8, 1));
  actions.ActEditPasteExecute();
  EXPECT_EQ(host.Pastes, 1);
  EXPECT_EQ(state.FFileName, QString::fromLatin1(kClipboardFileName));
  // Both names change together, so the pasted picture counts as the one loaded.
  EXPECT_EQ(state.FFileNameLoaded, state.FFileName);
  EXPECT_EQ(actions.Dialogs().SaveFileName, QStringLiteral("Clipboard"));
  EXPECT_EQ(host.Updates, 2);
}

TEST(ImageActionsExif, OpensTheWindowOnlyForAShownBitmapWithLines)
{
  TMainState state;
  state.FFileName = QStringLiteral("/photos/a.jpg");
  FakeImageHost host;
  TImageActions actions(state, host);
  QStringList shownLines;
  QString shownFile;
  // Takes the place of the window and keeps what it would have been given; an empty shownFile
  // means it was not opened.
  actions.Seams.ExifWindow = [&](const QString& AFile, const QStringList& ALines) {
    shownFile = AFile;
    shownLines = ALines;
  };
  host.Shown.Bitmap() = TBitmap(NoisyPicture(8, 8, 2));

  // A bitmap is shown but has no lines yet, so nothing may open.
  actions.ActImgExifInfoExecute();
  EXPECT_TRUE(shownFile.isEmpty());

  host.Exifs = {QStringLiteral("Make=Camera")};
  actions.ActImgExifInfoExecute();
  EXPECT_EQ(shownFile, state.FFileName);
  EXPECT_EQ(shownLines, host.Exifs);
  // Both calls made sure of the loaded image, also the first one, which then found no lines.
  EXPECT_EQ(host.Ensures, 2);
}

TEST(ImageActionsSave, WritesTheShownBitmapInTheChosenTypeUnderTheDialogsName)
{
  QTemporaryDir dir;
  TMainState state;
  FakeImageHost host;
  TImageActions actions(state, host);
  host.Shown.Bitmap() = TBitmap(NoisyPicture(20, 10, 3));
  state.FSaveOptionsImg.SelectedType = vifPNG;
  state.FSaveOptionsImg.PNG.Transparency = true;
  // The name has no extension; the chosen type adds it, so shot becomes shot.png.
  actions.SetSaveFileName(dir.filePath(QStringLiteral("shot")));

  ASSERT_TRUE(actions.SaveImageFromDlg());
  const QImage saved(dir.filePath(QStringLiteral("shot.png")));
  EXPECT_EQ(saved.size(), QSize(20, 10));
  EXPECT_TRUE(saved.hasAlphaChannel());

  // The folder missing does not exist, so the write fails: the call returns false and reports one
  // error.
  EXPECT_FALSE(actions.SaveImageFromDlg(dir.filePath(QStringLiteral("missing/x.png"))));
  EXPECT_EQ(host.Errors.size(), 1);
}

// Save As after a resample, the stored type BMP: the dialog offers the
// three types in order, a change of type changes the name's extension, and
// the type chosen is the type written.
TEST(ImageActionsSave, SaveAsWithTheJpegFilterWritesAJpeg)
{
  QTemporaryDir dir;
  TMainState state;
  FakeImageHost host;
  host.RealSaveDialog = true;
  TImageActions actions(state, host);
  host.Shown.Bitmap() = TBitmap(NoisyPicture(20, 10, 3));
  state.FSaveOptionsImg.SelectedType = vifBMP;
  actions.SetSaveFileName(dir.filePath(QStringLiteral("resampled.bmp")));
  QStringList types;
  QString named;
  // Set up before the action, because the action blocks in the modal dialog and this has to run
  // while that is open.
  dialogdriver::WhenModal([&](QWidget* modal) {
    auto* combo = modal->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(combo && edit);
    for (int i = 0; i < combo->count(); ++i)
      types << combo->itemText(i);
    // Index 1 is the JPG entry. Setting it from code does not emit the signals of a user's choice,
    // so they are emitted by hand.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    emit combo->textActivated(combo->itemText(1));
    named = edit->text();
    static_cast<QDialog*>(modal)->accept();
  });
  actions.ActFileSaveAsExecute();
  EXPECT_EQ(types, (QStringList{"Windows Bitmap (*.bmp)", "JPG File (*.jpg)", "PNG File (*.png)"}));
  EXPECT_EQ(named, QStringLiteral("resampled.jpg"));
  EXPECT_EQ(state.FSaveOptionsImg.SelectedType, vifJPG);
  // A JPEG begins with the bytes FF D8, so this checks the content and not merely the extension.
  EXPECT_TRUE(
      testenv::ReadFile(dir.filePath(QStringLiteral("resampled.jpg"))).startsWith("\xff\xd8"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("resampled.bmp"))));
  EXPECT_TRUE(host.Errors.isEmpty());
}

// Save As over the real dialog: the name typed, the type chosen, the files
// already there. The question is about the name the dialog hands back, and
// a file nobody was asked about stays as it was.
struct SaveAsRow {
  const char* name;
  TValidImageFormat type;
  const char* typed;
  std::vector<const char*> existing;
  std::vector<int> answers;
  // The file names asked about, in order. answers holds the replies given to those questions, and
  // existing the files made beforehand.
  QStringList asked;
  // The dialog is still open after the first OK (No to the question).
  bool staysOpen;
  // The file that then holds the shown picture; none after a No.
  const char* written;
};
PICROVA_PRINT_ROW_BY_NAME(SaveAsRow)

class SaveAsOverExisting : public testing::TestWithParam<SaveAsRow> {};

TEST_P(SaveAsOverExisting, AsksAboutTheNameWrittenAndKeepsWhatWasNotConfirmed)
{
  const SaveAsRow& row = GetParam();
  EnsureFormats();
  QTemporaryDir dir;
  QMap<QString, QByteArray> before;
  for (const char* name : row.existing) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    // These pictures are 100 by 66 and the shown one is 64 by 48, so the size alone tells later
    // whether a file was replaced.
    ASSERT_TRUE(NoisyPicture(100, 66, quint32(before.size() + 1)).save(path, "PNG"));
    before[path] = testenv::ReadFile(path);
  }
  TRecordingMessageSink sink;
  for (int answer : row.answers)
    sink.QueueAnswer(answer);
  // While this lives, questions go to the recording sink and get the queued answers instead of
  // opening a box.
  const TScopedMessageSink scoped(&sink);
  TMainState state;
  FakeImageHost host;
  host.RealSaveDialog = true;
  TImageActions actions(state, host);
  host.Shown.Bitmap() = TBitmap(NoisyPicture(64, 48, 7));
  state.FSaveOptionsImg.SelectedType = row.type;
  actions.SetSaveFileName(dir.filePath(QStringLiteral("shot")));
  bool staysOpen = false;
  QStringList besideTheSeam;
  dialogdriver::WhenModal([&](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setText(QString::fromLatin1(row.typed));
    // A question of the file dialog's own would wait for an answer forever.
    QTimer::singleShot(0, modal, [&besideTheSeam] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        besideTheSeam << box->text();
        box->reject();
      }
    });
    dialogdriver::ClickButton(modal, QStringLiteral("Save"));
    staysOpen = modal->isVisible();
    // After a No the dialog is still open and has to be closed here, or the action below would
    // never return.
    if (staysOpen)
      static_cast<QDialog*>(modal)->reject();
  });
  actions.ActFileSaveAsExecute();

  QStringList asked;
  // Keeps the part before the fixed words, so a question that starts with typed.png already exists
  // yields typed.png.
  for (const TMessageRequest& question : sink.Messages())
    asked << question.msg.section(QStringLiteral(" already exists"), 0, 0);
  EXPECT_EQ(asked, row.asked);
  EXPECT_TRUE(besideTheSeam.isEmpty()) << besideTheSeam.join(u'\n').toStdString();
  EXPECT_EQ(staysOpen, row.staysOpen);
  EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join(u'\n').toStdString();
  const QString written = row.written ? dir.filePath(QString::fromLatin1(row.written)) : QString();
  // Files other than the written one must keep their bytes, including those whose names differ
  // only in the case of letters.
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    if (it.key() != written) {
      EXPECT_EQ(testenv::ReadFile(it.key()), it.value()) << it.key().toStdString();
    }
  }
  const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  // One more file is expected only when a new name was written: new.png gives 0 + 1, while
  // beach.JPG replaces one of two and leaves 2.
  EXPECT_EQ(names.size(), before.size() + (written.isEmpty() || before.contains(written) ? 0 : 1))
      << names.join(u' ').toStdString();
  if (!written.isEmpty()) {
    const QSize size = row.type == vifJPG ? Decoded(written).size() : QImage(written).size();
    EXPECT_EQ(size, QSize(64, 48));
  }
}

const SaveAsRow kSaveAsRows[] = {
    {"OtherExtensionNoKeepsTheFileAndTheDialog", vifPNG, "typed.jpg", {"typed.png"}, {mrNo},
     {"typed.png"}, true, nullptr},
    {"OtherExtensionYesReplaces", vifPNG, "typed.jpg", {"typed.png"}, {mrYes}, {"typed.png"}, false,
     "typed.png"},
    {"ExtensionInOtherLettersIsKept", vifJPG, "beach.JPG", {"beach.JPG", "beach.jpg"}, {mrYes},
     {"beach.JPG"}, false, "beach.JPG"},
    {"NothingThereNoQuestion", vifPNG, "new.jpg", {}, {}, {}, false, "new.png"},
};
INSTANTIATE_TEST_SUITE_P(Rows, SaveAsOverExisting, testing::ValuesIn(kSaveAsRows));

}  // namespace
