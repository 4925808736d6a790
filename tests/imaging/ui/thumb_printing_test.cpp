/*
 * Prints a thumbnail grid as sheets and as cards, and checks which files are loaded, which pages
 * are made and what is drawn. The fixture fills the grid with invented names, answered by plain
 * pictures of chosen sizes, or with real photos on disk. A test then prints onto a TPage, a page
 * held in memory, or runs a preview dialog with a print and a paint callback over a printer
 * backend. Results are read from the recorded loads, the recorded blocks and the page's pixels.
 * Tests that probe cells recompute the layout after printing, since they take the text height from
 * the target.
 */
#include "imaging/ui/thumb_window_ex.h"

#include "core/controls/draw_helpers.h"
#include "core/controls/target_info.h"
#include "imaging/readers/format_registry.h"
#include "printing/print_preview.h"
#include "printing/printer_backend.h"
#include "tests/imaging/ui/cached_folder_fixture.h"
#include "tests/imaging/ui/exif_fixture.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// With PICROVA_SHOT_DIR set, the pictures go there to be looked at.
QString ShotPath(const QString& name)
{
  const QString folder = qEnvironmentVariable("PICROVA_SHOT_DIR");
  return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}
// Does nothing when ShotPath gives no path, so the tests can call it unconditionally.
void SaveShot(const QImage& image, const char* name)
{
  const QString path = ShotPath(QString::fromLatin1(name));
  if (!path.isEmpty())
    image.save(path);
}

// The grid with its full-image loads on record, answered with pictures of
// the sizes the test gives (a missing size is a file that cannot be read).
class TPrintGrid : public TThumbWindowEx {
public:
  // Keyed by the bare file name, without its folder.
  std::map<QString, QSize> Sizes;
  // Bare file names in the order they were asked for, failed and refused loads included. It keeps
  // growing until a test clears it, so it covers all prints made so far.
  std::vector<QString> Loads;
  // Makes a load throw instead of returning false: a refused print, as opposed to one unreadable
  // file.
  bool RaiseOnLoad = false;
  // Hands the load to the real grid; Sizes, Loads and RaiseOnLoad then play no part.
  bool RealLoads = false;

  bool LoadImageFile(const QString& FileName, TBitmapRes& Bitmap, int ImageIndex,
                     const TThImageLoader::TProgressEvent& OnProgress) override
  {
    if (RealLoads)
      return TThumbWindowEx::LoadImageFile(FileName, Bitmap, ImageIndex, OnProgress);
    // Recorded before the load can throw or fail, so a test also sees the attempts that gave no
    // picture.
    Loads.push_back(QFileInfo(FileName).fileName());
    if (RaiseOnLoad)
      throw EPrinterError(QStringLiteral("the printer refused the picture"));
    const auto found = Sizes.find(QFileInfo(FileName).fileName());
    if (found == Sizes.end())
      return false;
    QImage image(found->second, QImage::Format_RGB32);
    // A colour that is neither paper white nor the frame's, so that a test can tell a drawn
    // picture by its middle pixel.
    image.fill(Qt::darkBlue);
    Bitmap.Bitmap().SetImage(image);
    return true;
  }

  // Keeps handling events while it waits, for up to a minute, until the grid's threads have ended.
  // A timeout is reported as a failure but does not stop the test.
  void WaitForBuilders()
  {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ThreadsRunning(); }, 60000));
  }
};

// A page image with a canvas on it, seen as a printer or a preview page.
struct TPage {
  QImage Image;
  TCanvas Canvas;
  // Holds the address of Canvas, so Canvas is declared first and outlives it. For the same reason
  // Image comes before the canvas that draws on it.
  TTargetInfo Target;

  // The paper starts white, which is what the tests take for "nothing drawn". The size is that of
  // the whole page and out the printable part, so room can be left around it, for the footer for
  // instance. The range is page 1 alone unless a test changes it.
  TPage(TTargetDisplay display, int ppi, QSize size, QRect out)
      : Image(size, QImage::Format_RGB32), Target(display, ppi, &Canvas)
  {
    Image.fill(Qt::white);
    Canvas.Begin(&Image);
    Target.OutRect = out;
    Target.MinPrintPage = 1;
    Target.MaxPrintPage = 1;
  }
  // Releases the canvas before the image is handed out, so it belongs after the last print onto
  // this page.
  QImage Done()
  {
    Canvas.Release();
    return Image;
  }
};

// One call of the grid's block callback, kept as plain values so that it can be compared after the
// print, when the bitmap it described may be gone.
struct TBlock {
  QString Name;
  // The size of the bitmap as it reached the callback, after any squeeze and turn, not the size of
  // the file's picture.
  QSize Bitmap;
  QRect Rect;
  TPrintImageRotate Turn;
};

class ThumbPrintingTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    // The format lists are global to the process. They are set up only when absent, and
    // FOwnFormats makes TearDown take down only what this test set up itself.
    if (!GlobalFileFormatList()) {
      InitializeReaderFileFormats();
      InitializeThumbnailFileFormats();
      FOwnFormats = true;
    }
    // Stores the bitmap's measures rather than the reference, which belongs to the running print.
    grid.SetOnPrintInfoBlock([this](TTargetInfo&, PBmpFileEntry entry, TBitmap& bitmap,
                                    const QRect& rect, TPrintImageRotate turn) {
      blocks.push_back({QFileInfo(entry->FileName).fileName(),
                        QSize(bitmap.Width(), bitmap.Height()), rect, turn});
    });
  }
  void TearDown() override
  {
    if (FOwnFormats)
      FinalizeReaderFileFormats();
  }

  // Entries of files that need not exist, straight into the grid: names
  // ending in ".mp3" are sound files.
  void Names(const std::vector<QString>& names, const std::set<int>& selected = {})
  {
    // Time and size are fillers: these entries are never read from disk, because the grid answers
    // their loads from Sizes.
    TBmpFileList list;
    for (const QString& name : names)
      list.AddFile(QStringLiteral("/nowhere/") + name, timespec{}, 10,
                   name.endsWith(QLatin1String(".mp3")) ? tfbSoundMP3 : tfbImage);
    grid.FileList().Assign(list, false);
    // The numbers are positions in the whole list, sound files included.
    for (int i : selected)
      grid.FileList().SelectIndexEntry(i, false);
  }
  // Photos of the given sizes on disk, their thumbnails built by the grid.
  void Photos(const std::vector<QSize>& sizes)
  {
    TBmpFileList list;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const QString path = FDir.filePath(QStringLiteral("photo_%1.jpg").arg(i));
      testenv::WriteFile(path, exiffix::PlainJpeg(exiffix::Picture(sizes[i].width(),
                                                                   sizes[i].height(), int(i))));
      // The entry gets the time and size the written file really has, so it describes the file on
      // disk.
      struct stat st{};
      ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
      list.AddFile(path, st.st_mtim, std::int64_t(st.st_size), tfbImage);
    }
    // The thumbnail size is set before the builders start, and the wait makes sure the thumbnails
    // are done when the helper returns.
    grid.SetThumbWidthHeight(100, 100);
    grid.ThreadCreateThumbNailsList(list, false, {});
    grid.WaitForBuilders();
  }

  // Declared before the grid and therefore destroyed after it: the folder is still there while the
  // grid shuts down.
  QTemporaryDir FDir;
  bool FOwnFormats = false;
  TPrintGrid grid;
  std::vector<TBlock> blocks;
};

// Takes black frames and text as ink. White paper has a grey value of 255, far above the limit.
bool Dark(QRgb rgb)
{
  return qGray(rgb) < 100;
}

// ---- the file set

struct FileSetRow {
  const char* name;
  // Positions in the list a.jpg, song.mp3, b.jpg, c.jpg, d.jpg, so 1 is the sound file.
  std::set<int> selected;
  bool cards;
  bool oneImagePerPage;
  std::vector<QString> expected;  // the loads, in order
};

PICROVA_PRINT_ROW_BY_NAME(FileSetRow)

class ThumbPrintingFileSet : public ThumbPrintingTest,
                             public ::testing::WithParamInterface<FileSetRow> {};

// The loads stand for the file set: the printer target loads one full image per file it prints, so
// their names and order show what was chosen.
TEST_P(ThumbPrintingFileSet, PrintsTheImagesOfTheRightEntriesInListOrder)
{
  const FileSetRow& row = GetParam();
  Names({"a.jpg", "song.mp3", "b.jpg", "c.jpg", "d.jpg"}, row.selected);
  for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
    grid.Sizes[n] = QSize(40, 30);
  // A large page at a low resolution: everything on page 1.
  TPage page(tdPrinter, 100, QSize(1200, 1200), QRect(20, 20, 1100, 1100));
  // A range far beyond the end, so the range cannot be what leaves a file out.
  page.Target.MaxPrintPage = 99;
  if (row.cards)
    grid.PrintCards(nullptr, page.Target, 2, 2, QString(), row.oneImagePerPage, {});
  else
    grid.PrintThumbnails(nullptr, page.Target, 30, 2, false, QString());
  EXPECT_EQ(grid.Loads, row.expected);
}

// Fewer than two selected entries count as no selection and print every image. Sound files are
// dropped after that count: {1, 3} is two entries, so the selection holds, and c.jpg alone
// remains. {4, 0} still prints a.jpg first, as list order wins over the order of selecting. With
// one image per page the selection is taken literally, one entry or none.
INSTANTIATE_TEST_SUITE_P(
    Rows, ThumbPrintingFileSet,
    ::testing::Values(
        FileSetRow{"NoneSelectedPrintsAllImages", {}, false, false, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}},
        FileSetRow{"OneSelectedPrintsAllImages", {2}, false, false, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}},
        FileSetRow{"TwoSelectedPrintOnlyThose", {4, 0}, false, false, {"a.jpg", "d.jpg"}},
        FileSetRow{"ASelectedSoundFileIsLeftOut", {1, 3}, false, false, {"c.jpg"}},
        FileSetRow{"CardsFollowTheSameRule", {2, 3}, true, false, {"b.jpg", "c.jpg"}},
        // Each card page repeats one picture, loaded once for its four cells.
        FileSetRow{"OneImagePerPageTakesTheSelectionEvenOfOne", {3}, true, true, {"c.jpg"}},
        FileSetRow{"OneImagePerPageWithoutSelectionPrintsNothing", {}, true, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbPrintingTest, OneImagePerPageFillsEveryCellOfItsOwnPage)
{
  Names({"a.jpg", "b.jpg"}, {0, 1});
  grid.Sizes["a.jpg"] = QSize(40, 30);
  grid.Sizes["b.jpg"] = QSize(40, 30);
  // Declared before the dialog, which is given its address, so that it outlives the dialog.
  TFakePrinterBackend printer;
  TPreviewDialog dialog(nullptr, &printer);
  int maxPage = 0;
  ASSERT_TRUE(dialog.Execute(
      [&](TPreviewDialog* sender, TTargetInfo* target) {
        // Drops blocks recorded by any earlier drawing, so that those compared below begin with
        // the print. Loads is not cleared and so covers preview and print together.
        blocks.clear();
        sender->Printer().BeginDoc(QStringLiteral("cards"));
        grid.PrintCards(sender, *target, 2, 2, QString(), true, {});
        sender->Printer().EndDoc();
      },
      [&](TPreviewDialog* sender, TTargetInfo* target) {
        grid.PrintCards(sender, *target, 2, 2, QString(), true, {});
        // Read after the drawing, which sets the page count; 0 would mean the preview was never
        // painted.
        maxPage = sender->PrintPages()->MaxPage;
      },
      {}, apmPrintHide));
  EXPECT_EQ(maxPage, 2);
  EXPECT_EQ(printer.SheetCount, 2);
  EXPECT_EQ(grid.Loads, (std::vector<QString>{"a.jpg", "b.jpg"})) << "repeats reuse the picture";
  std::vector<QString> names;
  for (const TBlock& b : blocks)
    names.push_back(b.Name);
  // Two pages of 2 x 2 cells: four times the first picture, then four times the second.
  std::vector<QString> expected(4, "a.jpg");
  expected.insert(expected.end(), 4, "b.jpg");
  EXPECT_EQ(names, expected);
}

// ---- pages and ranges

TEST_F(ThumbPrintingTest, ARangePastTheLastPagePrintsUpToTheLastPage)
{
  // 100 ppi, 20 mm thumbnails, 0 mm gap: cells of 87 pixels and a text band;
  // an output of 200 x 140 holds 2 columns and 1 row: 8 files make 4 pages.
  std::vector<QString> names;
  for (int i = 0; i < 8; ++i) {
    names.push_back(QStringLiteral("f%1.jpg").arg(i));
    grid.Sizes[names.back()] = QSize(10, 10);
  }
  Names(names);
  TPage page(tdPrinter, 100, QSize(300, 300), QRect(10, 10, 200, 140));
  // Pages 3 and 4 at two files a page start at file 2 * 2 = 4, so f4 to f7 are expected. The print
  // writes the lowered range back into the target: 10 becomes 4, while 3 stays.
  page.Target.MinPrintPage = 3;
  page.Target.MaxPrintPage = 10;
  grid.PrintThumbnails(nullptr, page.Target, 20, 0, false, QString());
  EXPECT_EQ(page.Target.MinPrintPage, 3);
  EXPECT_EQ(page.Target.MaxPrintPage, 4);
  EXPECT_EQ(grid.Loads, (std::vector<QString>{"f4.jpg", "f5.jpg", "f6.jpg", "f7.jpg"}));
}

TEST_F(ThumbPrintingTest, TheSheetCountsItsPagesAndStartsANewSheetBetweenThem)
{
  std::vector<QString> names;
  for (int i = 0; i < 30; ++i)
    names.push_back(QStringLiteral("f%1.jpg").arg(i));
  // Sizes stays empty here, since a quick print is not supposed to ask for any full image.
  Names(names);
  TFakePrinterBackend printer;  // A4 at 600 ppi
  TPreviewDialog dialog(nullptr, &printer);
  int maxPage = 0;
  // The preview callback draws without BeginDoc and EndDoc; those frame the document in the print
  // callback.
  const auto paint = [&](TPreviewDialog* sender, TTargetInfo* target) {
    grid.PrintThumbnails(sender, *target, 36, 2, true, QStringLiteral("/photos"));
    maxPage = sender->PrintPages()->MaxPage;
  };
  ASSERT_TRUE(dialog.Execute(
      [&](TPreviewDialog* sender, TTargetInfo* target) {
        sender->Printer().BeginDoc(QStringLiteral("sheet"));
        grid.PrintThumbnails(sender, *target, 36, 2, true, QStringLiteral("/photos"));
        sender->Printer().EndDoc();
      },
      paint, {}, apmPrintHide));
  // 30 cells of 36 mm do not fit on one A4 page.
  EXPECT_GE(maxPage, 2);
  // One sheet per page, with no blank one at either end.
  EXPECT_EQ(printer.SheetCount, maxPage);
  EXPECT_TRUE(grid.Loads.empty()) << "a quick print takes the cached thumbnails";
  EXPECT_FALSE(grid.Printing());
}

// ---- pictures

TEST_F(ThumbPrintingTest, ThePreviewDrawsCachedThumbnailsAndEmptyFramesForTheRest)
{
  Photos({QSize(120, 90), QSize(120, 90)});
  ASSERT_EQ(grid.FileList().Count(), 2);
  {
    // A third entry without a thumbnail, the built ones kept.
    std::lock_guard<QRecursiveMutex> lock(grid.FileList().ListLock());
    grid.FileList().AddFile(QStringLiteral("/nowhere/missing.jpg"), timespec{}, 10, tfbImage);
  }
  TPage page(tdPreview, 100, QSize(500, 300), QRect(0, 0, 500, 300));
  grid.PrintThumbnails(nullptr, page.Target, 30, 2, false, QString());
  const QImage image = page.Done();
  EXPECT_TRUE(grid.Loads.empty()) << "the preview never loads full images";
  // Built with the text height found in the target after printing, rounded up, so that the cells
  // match those drawn.
  const TThumbSheetLayout layout = ThumbSheetLayout(QRect(0, 0, 500, 300), 100, 30, 2,
                                                    int(std::ceil(page.Target.TextHeight)), 3);
  // 30 mm is 118 pixels, with 4 on both sides 126, and the gap is 8: (500 + 8) / 134 = 3, so all
  // three cells lie in the first row.
  ASSERT_GE(layout.Columns, 3);
  for (int n = 0; n < 3; ++n) {
    const QRect cell = layout.CellRect(n);
    // Halfway down the left edge, where nothing but the frame can be dark.
    EXPECT_TRUE(Dark(image.pixel(cell.left(), cell.center().y()))) << "frame of cell " << n;
    const QPoint middle = layout.PictureBox(n).center();
    if (n < 2)
      EXPECT_NE(image.pixel(middle), qRgb(255, 255, 255)) << "thumbnail of cell " << n;
    else
      EXPECT_EQ(image.pixel(middle), qRgb(255, 255, 255)) << "no thumbnail, an empty box";
  }
  SaveShot(image, "preview_sheet.png");
}

// A grid whose cache reader holds after its first slice.
class THeldPrintGrid : public TPrintGrid {
public:
  cachedfix::TReadGate Gate;

  // The base class takes in the slice first, and the gate comes after it, so what was read is
  // already in the grid while the reader is held.
  void ThumbnailsRead(TThumbCacheReader* Sender, int AFailed) override
  {
    TPrintGrid::ThumbnailsRead(Sender, AFailed);
    Gate.Pass(Sender);
  }
};

// A preview printed while the cached thumbnails are still being read shows
// them all, also those whose data had not come yet.
TEST_F(ThumbPrintingTest, APreviewDuringTheCacheReadDrawsEveryCachedThumbnail)
{
  // 600 entries, so that the last ones lie well beyond the first slice.
  TBmpFileList list;
  cachedfix::MakeCachedFolder(FDir.filePath("f"), "c", 600, Qt::blue, list, QSize(64, 48));
  THeldPrintGrid held;
  held.ThreadCreateThumbNailsList(list, false, {});
  // The reader has to be held before anything is selected or printed; otherwise the rest might
  // arrive by itself.
  ASSERT_TRUE(held.Gate.WaitHeld());
  // The last ones, still to come: the print takes the selection.
  for (int i = 596; i < 600; ++i)
    held.FileList().SelectIndexEntry(i, false);
  // Proves the starting point: the data of the last entry is still to come. Without this the test
  // could pass with everything read beforehand.
  ASSERT_TRUE(held.FileList().Buffer().EntryAwaited(held.FileList().Items(599)->JPGEntry));
  TPage page(tdPreview, 100, QSize(500, 300), QRect(0, 0, 500, 300));
  held.PrintThumbnails(nullptr, page.Target, 30, 2, false, QString());
  const QImage image = page.Done();
  // The print itself has to bring in what was outstanding, so nothing is pending once it returns.
  EXPECT_FALSE(held.FileList().ThumbnailsPending());
  const TThumbSheetLayout layout = ThumbSheetLayout(QRect(0, 0, 500, 300), 100, 30, 2,
                                                    int(std::ceil(page.Target.TextHeight)), 4);
  for (int n = 0; n < 4; ++n) {
    const QColor middle = image.pixelColor(layout.PictureBox(n).center());
    // Limits instead of an exact colour, as a stored thumbnail may come back slightly changed.
    // White also has a blue of 255, so it is the low red that tells a thumbnail from an empty box.
    EXPECT_GT(middle.blue(), 200) << "thumbnail of cell " << n;
    EXPECT_LT(middle.red(), 60) << "thumbnail of cell " << n;
  }
  held.WaitForBuilders();
}

// bad.jpg has no entry in Sizes, so its load returns false. It is still asked for, and the print
// goes on with an empty box instead of stopping.
TEST_F(ThumbPrintingTest, ThePrinterLoadsFullImagesAndAFailedLoadLeavesTheBoxEmpty)
{
  Names({"good.jpg", "bad.jpg"});
  grid.Sizes["good.jpg"] = QSize(200, 200);
  TPage page(tdPrinter, 100, QSize(500, 300), QRect(0, 0, 500, 300));
  grid.PrintThumbnails(nullptr, page.Target, 30, 2, false, QString());
  const QImage image = page.Done();
  EXPECT_EQ(grid.Loads, (std::vector<QString>{"good.jpg", "bad.jpg"}));
  const TThumbSheetLayout layout = ThumbSheetLayout(QRect(0, 0, 500, 300), 100, 30, 2,
                                                    int(std::ceil(page.Target.TextHeight)), 2);
  EXPECT_EQ(image.pixel(layout.PictureBox(0).center()), QColor(Qt::darkBlue).rgb());
  EXPECT_EQ(image.pixel(layout.PictureBox(1).center()), qRgb(255, 255, 255));
}

struct CardRow {
  const char* name;
  QSize picture;
  // Two columns and one row: 600 x 200 gives cells of 300 x 200, lying flat, and 200 x 300 gives
  // upright ones of 100 x 300.
  QSize out;  // two cards side by side in it
  TPrintImageRotate turn;
};

PICROVA_PRINT_ROW_BY_NAME(CardRow)

class ThumbPrintingCards : public ThumbPrintingTest,
                           public ::testing::WithParamInterface<CardRow> {};

TEST_P(ThumbPrintingCards, ThePictureIsTurnedToSuitItsCell)
{
  const CardRow& row = GetParam();
  Names({"p.jpg", "q.jpg"});
  grid.Sizes["p.jpg"] = row.picture;
  grid.Sizes["q.jpg"] = row.picture;
  TPage page(tdPrinter, 100, row.out + QSize(10, 10), QRect(QPoint(0, 0), row.out));
  grid.PrintCards(nullptr, page.Target, 2, 1, QString(), false, {});
  ASSERT_EQ(blocks.size(), 2u);
  const TBlock& b = blocks[0];
  EXPECT_EQ(b.Turn, row.turn);
  const bool turned = row.turn != pirNone;
  // The picture is small: never squeezed, its edges swapped by a turn.
  EXPECT_EQ(b.Bitmap, turned ? row.picture.transposed() : row.picture);
  const TCardLayout layout = CardLayout(QRect(QPoint(0, 0), row.out), 100, 2, 1, 2);
  // The proportions are kept, so the picture reaches the box in one direction and may fall short
  // in the other. Small pictures are enlarged to get there.
  EXPECT_TRUE(layout.Box(0).contains(b.Rect)) << "fitted into the box";
  EXPECT_TRUE(b.Rect.width() == layout.Box(0).width() || b.Rect.height() == layout.Box(0).height())
      << "stretched to the box";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ThumbPrintingCards,
    ::testing::Values(CardRow{"PortraitInALandscapeCellTurnsLeft", {30, 40}, {600, 200}, pirLeft},
                      CardRow{"LandscapeInAPortraitCellTurnsRight", {40, 30}, {200, 300}, pirRight},
                      CardRow{"LandscapeInALandscapeCellStays", {40, 30}, {600, 200}, pirNone},
                      CardRow{"ASquarePictureStays", {40, 40}, {200, 300}, pirNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThumbPrintingTest, AFullImageIsSqueezedOnlyBeyondATenthLarger)
{
  // Two cells of 96 x 96 (100 ppi, 200 x 100 out, 2 mm less for the insets).
  Names({"big.jpg", "fit.jpg"});
  grid.Sizes["big.jpg"] = QSize(4000, 4000);
  grid.Sizes["fit.jpg"] = QSize(100, 100);
  TPage page(tdPrinter, 100, QSize(220, 120), QRect(0, 0, 200, 100));
  grid.PrintCards(nullptr, page.Target, 2, 1, QString(), false, {});
  ASSERT_EQ(blocks.size(), 2u);
  // The expected size comes from the rectangle the picture was really drawn in, each edge halved
  // plus one. The second picture exceeds its box by less than a tenth and keeps its 100 x 100.
  EXPECT_EQ(blocks[0].Bitmap, PrintSqueezedSize(blocks[0].Rect.size()));
  EXPECT_EQ(blocks[1].Bitmap, QSize(100, 100)) << "within 1.1 times: printed as it is";
}

// With a 1 x 1 grid the grid calls the file information callback in place of the block callback,
// so blocks has to stay empty. The bitmap is checked inside the callback, while it is valid.
TEST_F(ThumbPrintingTest, ACardAloneOnItsPageGetsTheInformationLine)
{
  Names({"a.jpg"});
  grid.Sizes["a.jpg"] = QSize(50, 40);
  std::vector<QString> lines;
  grid.SetOnPrintFileInfo([&](TTargetInfo&, const QString& name, TBitmap& bitmap) {
    lines.push_back(QFileInfo(name).fileName());
    EXPECT_FALSE(bitmap.Empty());
  });
  TPage page(tdPrinter, 100, QSize(300, 300), QRect(0, 0, 250, 200));
  grid.PrintCards(nullptr, page.Target, 1, 1, QString(), false, {});
  EXPECT_EQ(lines, (std::vector<QString>{"a.jpg"}));
  EXPECT_TRUE(blocks.empty());
}

// ---- the footer

TEST_F(ThumbPrintingTest, TheFooterIsPrintedOnlyWithAFolderAndForCardsOnlyWhenAsked)
{
  Names({"a.jpg"});
  const QRect out(10, 10, 600, 300);
  // Looks for ink below the printable area. out covers rows 10 to 309, so the search runs from 310
  // to 359, where sheet and cards draw nothing but a footer.
  const auto inkBelow = [&](const QImage& image) {
    for (int y = out.bottom() + 1; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (Dark(image.pixel(x, y)))
          return true;
    return false;
  };
  // Each call draws on a fresh page, so ink from one case cannot be found in the next.
  const auto sheet = [&](const QString& folder) {
    TPage page(tdPreview, 100, QSize(640, 360), out);
    grid.PrintThumbnails(nullptr, page.Target, 20, 2, false, folder);
    return page.Done();
  };
  const auto cards = [&](TPrintImageInfos infos) {
    TPage page(tdPreview, 100, QSize(640, 360), out);
    grid.PrintCards(nullptr, page.Target, 2, 2, QStringLiteral("/photos/2026"), false, infos);
    return page.Done();
  };
  EXPECT_FALSE(inkBelow(sheet(QString())));
  const QImage withFooter = sheet(QStringLiteral("/photos/2026"));
  EXPECT_TRUE(inkBelow(withFooter));
  SaveShot(withFooter, "footer.png");
  // The folder is given in both card cases; it is piiPageFooter that decides.
  EXPECT_FALSE(inkBelow(cards({piiName})));
  EXPECT_TRUE(inkBelow(cards({piiName, piiPageFooter})));
}

// ---- failures

TEST_F(ThumbPrintingTest, ARefusedPrintRaisesAndTheNextPrintRuns)
{
  Names({"a.jpg", "b.jpg"});
  grid.Sizes["a.jpg"] = QSize(20, 20);
  grid.Sizes["b.jpg"] = QSize(20, 20);
  grid.RaiseOnLoad = true;
  {
    TPage page(tdPrinter, 100, QSize(500, 300), QRect(0, 0, 500, 300));
    EXPECT_THROW(grid.PrintThumbnails(nullptr, page.Target, 30, 2, false, QString()), EPrinterError);
  }
  EXPECT_FALSE(grid.Printing());
  grid.RaiseOnLoad = false;
  // The refused print had already recorded its attempt, which would otherwise stand before the
  // names of the second print.
  grid.Loads.clear();
  TPage page(tdPrinter, 100, QSize(500, 300), QRect(0, 0, 500, 300));
  EXPECT_NO_THROW(grid.PrintCards(nullptr, page.Target, 2, 1, QString(), false, {}));
  EXPECT_EQ(grid.Loads, (std::vector<QString>{"a.jpg", "b.jpg"})) << "the second print ran";
}

// ---- real PDF files

QString RunTool(const QString& program, const QStringList& args)
{
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(30000) || process.exitCode() != 0)
    return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(ThumbPrintingTest, ASheetAndCardsPrintedToPdf)
{
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  std::vector<QSize> sizes;
  // One upright picture among flat ones, so that the cards meet both shapes.
  for (int i = 0; i < 7; ++i)
    sizes.push_back(i == 2 ? QSize(300, 400) : QSize(400, 300));
  Photos(sizes);
  // From here on full images are decoded from the files Photos wrote.
  grid.RealLoads = true;
  // Each job has its own backend and dialog, so the two files share no printer state. The same
  // drawing serves preview and print; only the print opens and closes a document.
  const auto job = [&](bool cards, const QString& file) {
    TQtPrinterBackend system;
    TPreviewDialog dialog(nullptr, &system);
    const auto draw = [&](TPreviewDialog* sender, TTargetInfo* target) {
      if (cards)
        grid.PrintCards(sender, *target, 2, 2, FDir.path(), false, {piiPageFooter});
      else
        grid.PrintThumbnails(sender, *target, 36, 2, false, FDir.path());
    };
    return dialog.Execute(
        [&](TPreviewDialog* sender, TTargetInfo* target) {
          sender->Printer().BeginDoc(QStringLiteral("photos"));
          draw(sender, target);
          sender->Printer().EndDoc();
        },
        draw, {}, apmPDFHide, file);
  };
  const QString sheet = FDir.filePath(QStringLiteral("sheet.pdf"));
  const QString cards = FDir.filePath(QStringLiteral("cards.pdf"));
  ASSERT_TRUE(job(false, sheet));
  ASSERT_TRUE(job(true, cards));
  // Seven thumbnails fit on one sheet. Seven cards at 2 x 2 need two pages, four and three.
  EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {sheet}).contains(QRegularExpression("Pages: +1\\n")));
  EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {cards}).contains(QRegularExpression("Pages: +2\\n")));
  for (const QString& pdf : {sheet, cards}) {
    // Without a folder for shots the picture goes to the temporary one and is removed with it.
    QString png = ShotPath(QFileInfo(pdf).baseName());
    if (png.isEmpty())
      png = FDir.filePath(QFileInfo(pdf).baseName());
    // Renders just the first page, at a low resolution. The last argument is a prefix to which
    // pdftoppm adds the page number, so the check accepts it with and without a leading zero. The
    // output text is not used; the file's existence is the proof.
    RunTool(QStringLiteral("pdftoppm"), {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, png});
    EXPECT_TRUE(QFileInfo::exists(png + "-1.png") || QFileInfo::exists(png + "-01.png"));
  }
}

}  // namespace
