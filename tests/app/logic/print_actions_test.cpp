/*
 * Tests TPrintActions from its small rules up to finished PDF files. The first part calls the
 * rules for texts, page ranges and questions with plain values. The rest runs print actions
 * against FakePrintHost, which stands in for the main window, answers the questions and records
 * what was asked and loaded. PdfJob lets the modal preview open, presses its print button and has
 * the job painted into a PDF, whose page count, text and pixels are then read with poppler-utils.
 * The host's printer, and the grid where thumbnails are printed, must be set before an action
 * runs.
 */
#include "app/logic/print_actions.h"

#include <gtest/gtest.h>

#include "core/controls/draw_helpers.h"
#include "core/message_sink.h"
#include "core/controls/target_info.h"
#include "imaging/bitmap/bitmap_res.h"
#include "printing/printer_backend.h"
#include "imaging/readers/format_registry.h"
#include "imaging/ui/thumb_window_ex.h"
#include "printing/print_preview_form.h"
#include "tests/core/dialog_driver.h"
#include "tests/imaging/tiff_fixtures.h"
#include "tests/imaging/ui/exif_fixture.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// ---- the plain rules

struct FileLineCase {
  const char* name;
  // In order: the file name, the folder in front of it, the size. Without the first the other two
  // print nothing.
  TPrnFileInfo info;
  std::int64_t size;
  const char* expected;
};
PICROVA_PRINT_ROW_BY_NAME(FileLineCase)

class PrintFileLine : public ::testing::TestWithParam<FileLineCase> {};

TEST_P(PrintFileLine, Text)
{
  const FileLineCase& c = GetParam();
  EXPECT_EQ(PrintFileInfoText(c.info, "/photos/trip/a.jpg", 640, 480, c.size),
            QString::fromUtf8(c.expected));
}

// A file size of 0 drops only that part of the line; the pixels are still printed.
INSTANTIATE_TEST_SUITE_P(
    Lines, PrintFileLine,
    ::testing::Values(FileLineCase{"NoneWithoutTheName", {false, true, true}, 10, ""},
                      FileLineCase{"NameOnly", {true, false, false}, 10, "a.jpg"},
                      FileLineCase{"FullPath", {true, true, false}, 10, "/photos/trip/a.jpg"},
                      FileLineCase{"SizeWithoutFileSize", {true, false, true}, 0,
                                   "a.jpg, 640 x 480 pix."}));

TEST(PrintFileLine, FileSizeFollowsThePixels)
{
  const QString text = PrintFileInfoText({true, false, true}, "/p/a.jpg", 2, 3, 2048);
  EXPECT_TRUE(text.startsWith("a.jpg, 2 x 3 pix., ")) << text.toStdString();
  // Only the presence of a size is checked, so its format can change without breaking the test.
  EXPECT_GT(text.size(), QString("a.jpg, 2 x 3 pix., ").size());
}

struct ClampCase {
  const char* name;
  // The number of images in the file, then the page and range asked for; the line below holds what
  // each must become.
  int imgCount, current, first, last;
  int maxPage, wantCurrent, wantFirst, wantLast;
  // The return value of ClampImagePages: false when nothing is to be drawn.
  bool draws;
};
PICROVA_PRINT_ROW_BY_NAME(ClampCase)

class ClampPages : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampPages, KeepsThePrintWithinTheFile)
{
  const ClampCase& c = GetParam();
  // The record starts with a MaxPage of 1, so the 4 expected in the table can come only from the
  // call.
  TPrintPageRecord pages{1, 1, c.current};
  TTargetInfo target(tdPreview, 96, nullptr);
  target.MinPrintPage = c.first;
  target.MaxPrintPage = c.last;
  EXPECT_EQ(ClampImagePages(&pages, target, c.imgCount), c.draws);
  EXPECT_EQ(pages.MaxPage, c.maxPage);
  EXPECT_EQ(pages.CurrentPage, c.wantCurrent);
  EXPECT_EQ(target.MinPrintPage, c.wantFirst);
  EXPECT_EQ(target.MaxPrintPage, c.wantLast);
}

// Pages 5 to 9 of a four-page file shrink to page 4 alone, and the current page 9 with them. A
// first page of 0 draws nothing and leaves the range as it was, though MaxPage is still set to 4.
INSTANTIATE_TEST_SUITE_P(
    Pages, ClampPages,
    ::testing::Values(ClampCase{"RangeWithin", 4, 2, 2, 3, 4, 2, 2, 3, true},
                      ClampCase{"RangeBeyond", 4, 9, 5, 9, 4, 4, 4, 4, true},
                      ClampCase{"SinglePageLeftAlone", 1, 1, 1, 1, 1, 1, 1, 1, true},
                      ClampCase{"FirstPageZeroDrawsNothing", 4, 1, 0, 2, 4, 1, 0, 2, false}));

// The arguments are the pages of the job and the first and last page chosen. Pages 1 to 3 make
// three sheets and ask; pages 2 to 3 make two and do not.
TEST(SheetPrintQuestion, AsksBeyondTwoPagesOfAMultiPageJob)
{
  EXPECT_FALSE(SheetPrintNeedsConfirmation(2, 1, 2));
  EXPECT_TRUE(SheetPrintNeedsConfirmation(3, 1, 3));
  EXPECT_FALSE(SheetPrintNeedsConfirmation(3, 2, 3)) << "two of three chosen";
  EXPECT_FALSE(SheetPrintNeedsConfirmation(1, 1, 5)) << "a one-page job never asks";
}

TEST(CardInfos, CheckListBitsRoundTripAndSkipThePath)
{
  // From the lowest bit up: make and model, name, date, image info, page footer. 0b10110 therefore
  // sets the name, the date and the footer. The path has no bit, so it cannot come out of the
  // check list.
  const TPrintImageInfos infos = CardInfosFromBits(0b10110);
  EXPECT_FALSE(infos.Contains(piiMakeModel));
  EXPECT_TRUE(infos.Contains(piiName));
  EXPECT_TRUE(infos.Contains(piiDateTime));
  EXPECT_FALSE(infos.Contains(piiImageInfo));
  EXPECT_TRUE(infos.Contains(piiPageFooter));
  EXPECT_FALSE(infos.Contains(piiPath)) << "the path is never offered";
  EXPECT_EQ(CardInfosToBits(infos), 0b10110);
}

TEST(CardBlock, LinesInOrderWithEmptyOnesLeftOut)
{
  TCardTextSource source;
  source.Model = "EOS";
  source.FileName = "/photos/a.jpg";
  source.Width = 3;
  source.Height = 2;
  const TPrintImageInfos all{piiMakeModel, piiName, piiDateTime, piiImageInfo};
  // The make is still empty, so the model stands alone with no blank before it, and the missing
  // date leaves no empty line.
  EXPECT_EQ(InfoBlockLines(all, source),
            (QStringList{"EOS", "a.jpg", "3 x 2 pix."}));
  source.Make = "Canon";
  source.DateTime = "1/2/24 3:04 PM";
  // The set is given with the date first, yet the make and model come first: the order of the
  // lines is fixed by the function.
  EXPECT_EQ(InfoBlockLines({piiDateTime, piiMakeModel}, source),
            (QStringList{"Canon EOS", "1/2/24 3:04 PM"}));
  // The path adds no line of its own; it turns the name into the full path.
  EXPECT_EQ(InfoBlockLines({piiName, piiPath}, source), QStringList{"/photos/a.jpg"});
  EXPECT_TRUE(InfoBlockLines({}, source).isEmpty());
}

// The block drawn on an image: its ink sits in the corner its rotation
// anchors it to.
struct BlockCase {
  const char* name;
  TPrintImageRotate rot;
  bool right, bottom;  // the quadrant the ink lies in
};
PICROVA_PRINT_ROW_BY_NAME(BlockCase)

class CardBlockDrawn : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CardBlockDrawn, InkInTheAnchoredCorner)
{
  const BlockCase& c = GetParam();
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(Qt::gray);
  {
    // The canvas is released and gone before the pixels are counted, so that painting on the image
    // has ended by then.
    TCanvas canvas;
    ASSERT_TRUE(canvas.Begin(&image));
    TTargetInfo target(tdBitmap, 96, &canvas);
    TMainState state;
    // Just enough of a host to construct TPrintActions: no bitmap, no grid and no preview, with
    // each question accepted and its value left alone. It holds a reference to the state, which
    // must therefore be declared before it.
    struct Host : TPrintHost {
      TMainState& s;
      explicit Host(TMainState& st) : s(st) {}
      TMainState& State() override { return s; }
      const TBitmapRes* ShownBitmap() override { return nullptr; }
      TThumbWindowEx* Thumbnails() override { return nullptr; }
      int SelectedCount() override { return 0; }
      void StopSlideShow() override {}
      void LeaveFullScreen() override {}
      bool EnsureImageLoaded() override { return true; }
      std::unique_ptr<TPreviewDialog> CreatePreview() override { return nullptr; }
      bool ConfirmPages(int) override { return true; }
      bool SelectOption(const QString&, const QString&, const QStringList&, int&) override
      {
        return true;
      }
      bool SelectChecks(const QString&, const QString&, const QStringList&, const QString&,
                        int&) override
      {
        return true;
      }
      bool SelectCardLayout(int&) override { return true; }
    } host(state);
    TPrintActions actions(host);
    actions.DrawInfoBlock(target, {"Canon EOS 5D", "IMG_0001.JPG", "3000 x 2000 pix."},
                          QRect(0, 0, 400, 400), c.rot);
    canvas.Release();
  }
  // Indexed as [bottom][right]; the comparisons with 200, the middle of the image, give 0 or 1. A
  // pixel that is not the background grey counts as ink.
  int inks[2][2] = {{0, 0}, {0, 0}};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != QColor(Qt::gray).rgb())
        ++inks[y >= 200][x >= 200];
  EXPECT_GT(inks[c.bottom][c.right], 0);
  // The other three quadrants must stay empty, so the block may neither cross the middle nor paint
  // a background over the whole image.
  for (int b = 0; b < 2; ++b)
    for (int r = 0; r < 2; ++r)
      if (b != int(c.bottom) || r != int(c.right)) {
        EXPECT_EQ(inks[b][r], 0) << "ink in quadrant bottom=" << b << " right=" << r;
      }
  // With the variable set the picture is also saved for a look by eye; this has no part in the
  // result.
  if (const char* dir = std::getenv("PICROVA_SHOT_DIR"))
    image.save(QString("%1/card_block_%2.png").arg(dir, c.name));
}

// The corner turns with the image: the bottom right becomes the top right after a turn to the
// left, and the bottom left after a turn to the right.
INSTANTIATE_TEST_SUITE_P(Rotations, CardBlockDrawn,
                         ::testing::Values(BlockCase{"Unturned", pirNone, true, true},
                                           BlockCase{"TurnedLeft", pirLeft, true, false},
                                           BlockCase{"TurnedRight", pirRight, false, true}));

// ---- printing through the preview into PDF files

class FakePrintHost : public TPrintHost {
public:
  TMainState state;
  TBitmapRes shown;
  int selected = 0;
  // The pages requested through LoadPage, counted from 0 and in the order of the requests.
  std::vector<int> loadedPages;
  // Handed out by PrintFileName. The action replaces its ending: "image.txt" leads to "image.pdf"
  // in the first test below.
  QString pdfBase;
  // Makes CreatePreview throw, for checking what an action leaves behind when it fails halfway.
  bool raiseOnPreview = false;
  // Borrowed, like the grid below; it must outlive the previews that are created with it.
  TPrinterBackend* printer = nullptr;
  TThumbWindowEx* grid = nullptr;
  // The mode as the action asks for it (the preview shown) instead of a
  // PDF written unseen.
  bool asked = false;
  // Pages come from the file instead of blue pictures.
  bool realLoads = false;
  // The answers to the option questions, in turn (-1: cancelled), and what
  // they were asked with.
  std::vector<int> options;
  struct TOptionQuestion {
    QString caption;
    QStringList options;
    int preselected;
  };
  std::vector<TOptionQuestion> optionQuestions;
  int checks = -1;  // the card texts chosen; -1 keeps them
  int cardLayout = -1;

  TMainState& State() override { return state; }
  const TBitmapRes* ShownBitmap() override { return &shown; }
  TThumbWindowEx* Thumbnails() override { return grid; }
  int SelectedCount() override { return selected; }
  void StopSlideShow() override {}
  void LeaveFullScreen() override {}
  bool EnsureImageLoaded() override { return true; }
  std::unique_ptr<TPreviewDialog> CreatePreview() override
  {
    if (raiseOnPreview)
      throw std::runtime_error("no printer");
    return std::make_unique<TPreviewDialog>(nullptr, printer);
  }
  TAutoPrintMode PrintMode(TAutoPrintMode wanted) override
  {
    return asked ? wanted : apmPDFHide;
  }
  QString PrintFileName() override { return pdfBase; }
  bool ConfirmPages(int) override { return true; }
  bool SelectOption(const QString& caption, const QString&, const QStringList& list,
                    int& index) override
  {
    // Recorded before the answer is looked up, so a cancelled question is on record too, and index
    // still holds the preselected option.
    optionQuestions.push_back({caption, list, index});
    // With no answers left the question is accepted with its preselected option.
    if (options.empty())
      return true;
    const int answer = options.front();
    options.erase(options.begin());
    if (answer < 0)
      return false;
    index = answer;
    return true;
  }
  bool SelectChecks(const QString&, const QString&, const QStringList&, const QString&,
                    int& bits) override
  {
    if (checks >= 0)
      bits = checks;
    return true;
  }
  bool SelectCardLayout(int& index) override
  {
    if (cardLayout >= 0)
      index = cardLayout;
    return true;
  }
  bool LoadPage(const QString& fileName, int page, TBitmapRes& bitmap) override
  {
    // Noted for painted and real loads alike, so tests can count requests in either mode.
    loadedPages.push_back(page);
    if (realLoads)
      return TPrintHost::LoadPage(fileName, page, bitmap);
    bitmap.Bitmap().Image() = QImage(60, 40, QImage::Format_RGB32);
    bitmap.Bitmap().Image().fill(Qt::blue);
    return true;
  }
};

QString PdfInfo(const QString& fileName)
{
  QProcess process;
  process.start(QStringLiteral("pdfinfo"), {fileName});
  // A tool that is not installed, takes longer than 60 seconds or ends with an error gives an
  // empty text.
  if (!process.waitForFinished(60000) || process.exitCode() != 0)
    return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PrintImageToPdf, OneSheetPerPageWithoutReloadingTheShownPage)
{
  QTemporaryDir dir;
  TQtPrinterBackend system;
  FakePrintHost host;
  host.printer = &system;
  host.pdfBase = dir.filePath("image.txt");
  host.state.FFileName = host.state.FFileNameLoaded = dir.filePath("scan.tif");
  // Three pages with index 0 in view: the first sheet comes from the red picture in host.shown,
  // and only pages 1 and 2 are requested.
  host.state.FImgCount = 3;
  host.state.FImgIndex = 0;
  host.state.FPreferences.PrnFileInfo = {true, false, true};
  host.shown.Bitmap().Image() = QImage(60, 40, QImage::Format_RGB32);
  host.shown.Bitmap().Image().fill(Qt::red);
  TPrintActions actions(host);
  actions.ActFilePrintImgNoPrevExecute();
  EXPECT_EQ(host.loadedPages, (std::vector<int>{1, 2})) << "the shown first page is not loaded";
  const QString info = PdfInfo(dir.filePath("image.pdf"));
  ASSERT_FALSE(info.isEmpty());
  // The line breaks around the pattern pin the whole line, so that 3 cannot match the start of 30.
  EXPECT_TRUE(info.contains(QRegularExpression("\\nPages: +3\\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Title: +Orvane Picrova: scan.tif")))
      << info.toStdString();
}

TEST(PrintImageToPdf, SelectedImagesPrintAsCardsAndTheLayoutComesBack)
{
  FakePrintHost host;
  host.selected = 2;
  // The exception leaves the action before its normal end, so the checks below show that the
  // layout and the card flag are also restored on that way out.
  host.raiseOnPreview = true;
  host.state.FPreferences.CardLayoutIndex = 5;
  host.state.FPrintCards = true;
  TPrintActions actions(host);
  EXPECT_THROW(actions.ActFilePrintImageExecute(), std::runtime_error);
  EXPECT_EQ(host.state.FPreferences.CardLayoutIndex, 5);
  EXPECT_TRUE(host.state.FPrintCards);
}

// "Image w/o preview": with no printer to print on, the message and no
// window; with a PDF file as the printer, the file and no message.
TEST(PrintImageWithoutPreview, NoPrinterSaysSoAndAPdfTargetIsWritten)
{
  // Declared before the scope object that points to it, so that the scope ends while the sink
  // still exists.
  TRecordingMessageSink sink;
  const TScopedMessageSink scoped(&sink);
  FakePrintHost host;
  host.asked = true;
  host.shown.Bitmap().Image() = QImage(60, 40, QImage::Format_RGB32);
  host.shown.Bitmap().Image().fill(Qt::red);
  host.state.FFileName = host.state.FFileNameLoaded = "/photos/a.jpg";
  TPrintActions actions(host);

  TFakePrinterBackend none;
  // With this set the action must stop at the message; the empty event list below shows that no
  // job was begun.
  none.OutputFileMissing = true;
  host.printer = &none;
  actions.ActFilePrintImgNoPrevExecute();
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].msg, "Print function not available. No printer installed.\n"
                                    "There must be a printer installed prior to printing.");
  EXPECT_TRUE(none.Events.empty()) << "nothing was started on it";

  // The second half must see only its own messages, or the one from above would fail the check for
  // none.
  sink.Clear();
  QTemporaryDir dir;
  TQtPrinterBackend pdf(dir.filePath("a.pdf"));
  host.printer = &pdf;
  actions.ActFilePrintImgNoPrevExecute();
  EXPECT_TRUE(sink.Messages().empty());
  const QString info = PdfInfo(dir.filePath("a.pdf"));
  EXPECT_TRUE(info.contains(QRegularExpression("\\nPages: +1\\n"))) << info.toStdString();
}

// ---- whole jobs through the preview's print button into PDF files

// The output of a tool of poppler-utils; empty when it failed.
QByteArray Poppler(const QString& tool, const QStringList& arguments)
{
  QProcess process;
  process.start(tool, arguments);
  // The exit code means something only after a normal exit, so a crash is ruled out first.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return {};
  return process.readAllStandardOutput();
}

// A job printed by QPrinter into a PDF file in the fake printer's geometry
// (A4 at 254 pixels per inch, 5 mm margins): the preview runs as the user sees it, its
// print button is pressed and the print dialog answers with a page range.
class PdfJob {
public:
  PdfJob() : file(dir.filePath("job.pdf"))
  {
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(file);
    // 254 pixels per inch are 10 per millimetre: the sheet is 2100 by 2970 pixels and each margin
    // is 50.
    device.setResolution(254);
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    printer.JobDevice = &device;
  }

  // Runs `action` with the preview's print button pressed once it shows;
  // from..to chosen in the print dialog, all pages when 0.
  void Print(const std::function<void()>& action, int from = 0, int to = 0)
  {
    // Stands for the user's answer in the print dialog. With from at 0 the setup stays untouched,
    // which prints all pages; returning true accepts the dialog.
    printer.OnPrintDialog = [from, to](TPrintDialogSetup& setup) {
      if (from > 0) {
        setup.Range = TPrintRange::PageNums;
        setup.FromPage = from;
        setup.ToPage = to;
      }
      return true;
    };
    // Must be arranged before the action runs, because the modal preview keeps action() from
    // returning until its print button has been pressed.
    dialogdriver::WhenModal([this](QWidget* window) {
      auto* form = qobject_cast<TfmPrintPreview*>(window);
      ASSERT_NE(form, nullptr);
      if (const char* shots = std::getenv("PICROVA_SHOT_DIR"); shots && !shotName.isEmpty()) {
        form->resize(900, 700);
        // Gives the resized preview time to lay itself out and repaint before it is grabbed.
        QTest::qWait(200);
        form->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(shotName + ".png"));
      }
      form->BtnPrint()->click();
    });
    action();
  }

  // The documents started with this title.
  [[nodiscard]] long Began(const QString& title) const
  {
    return std::count(printer.Events.begin(), printer.Events.end(), "begin:" + title);
  }
  [[nodiscard]] int Pages() const
  {
    const QString info = QString::fromUtf8(Poppler("pdfinfo", {file}));
    const QRegularExpressionMatch m = QRegularExpression("\\nPages: +(\\d+)\\n").match(info);
    // -1 also covers a missing or unreadable file and can never equal an expected page count.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }
  // Each page's text.
  [[nodiscard]] QStringList Texts() const
  {
    QStringList pages = QString::fromUtf8(Poppler("pdftotext", {"-raw", file, "-"}))
                            .split(QChar(u'\f'));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece at the end,
    // which would count as one page too many. A failed call also gives one empty piece, and so an
    // empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
      pages.removeLast();
    return pages;
  }
  // Each page rendered at `dpi`; also kept as looks under PICROVA_SHOT_DIR.
  [[nodiscard]] std::vector<QImage> Render(int dpi, const QString& look = QString()) const
  {
    const QString prefix = dir.filePath("page");
    // pdftoppm puts its pictures into files and nothing on standard output, so an empty answer
    // alone is no failure; the first picture's file decides. The first page is named "-1" only
    // while the job has fewer than ten pages, since longer ones pad the number with zeros.
    if (Poppler("pdftoppm", {"-r", QString::number(dpi), "-png", file, prefix}).isNull() &&
        !QFile::exists(prefix + "-1.png"))
      return {};
    std::vector<QImage> images;
    // Sorted by name, which is page order because the numbers share one width.
    const QStringList names = QDir(dir.path()).entryList({"page-*.png"}, QDir::Files, QDir::Name);
    const char* shots = std::getenv("PICROVA_SHOT_DIR");
    for (const QString& name : names) {
      images.emplace_back(dir.filePath(name));
      if (shots && !look.isEmpty())
        images.back().save(QDir(QString::fromLocal8Bit(shots))
                               .filePath(look + "_" + QFileInfo(name).completeBaseName() + ".png"));
    }
    return images;
  }

  // Declared before file, which is built from its path: members are initialised in the order of
  // their declaration. It is also destroyed after the device that writes into it.
  QTemporaryDir dir;
  QString file;
  QPrinter device{QPrinter::HighResolution};
  // Holds a pointer to device, so it is declared after it and destroyed before it.
  TFakePrinterBackend printer;
  QString shotName;  // the preview's look, when set
};

// The ink of a rendered page's centre: the printed image stretched over the
// print area.
QRgb Centre(const QImage& page)
{
  return page.pixel(page.width() / 2, page.height() / 2);
}

class PrintPdfTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    // The format list is shared by the whole process; only the first test that finds it missing
    // registers the readers.
    if (!GlobalFileFormatList()) {
      InitializeReaderFileFormats();
      InitializeThumbnailFileFormats();
    }
    host.printer = &job.printer;
    // Makes PrintMode return what the action wants, so that the preview opens and PdfJob has a
    // print button to press.
    host.asked = true;
  }

  // Holds the pictures to print; the PDF and its rendered pages go into the job's own folder.
  QTemporaryDir dir;
  PdfJob job;
  FakePrintHost host;
};

// A four-page file of grey pages 40, 100, 160 and 220; the view shows page
// `shown` (from 0) painted red, so that a sheet printed from the view and
// one loaded again from the file tell apart.
struct RangeRow {
  const char* name;
  int shown;
  // Counted from 1 as in the print dialog, while shown and loads count from 0.
  int from, to;
  std::vector<int> loads;  // pages printed from the file, from 0
  std::vector<int> greys;  // each sheet's grey; -1 the view's red
};
PICROVA_PRINT_ROW_BY_NAME(RangeRow)

class PrintPageRange : public PrintPdfTest, public ::testing::WithParamInterface<RangeRow> {};

TEST_P(PrintPageRange, ASheetForEachPageOfTheRange)
{
  const RangeRow& row = GetParam();
  std::vector<tifftest::TTiffPage> pages;
  // One byte a pixel: 60 times 40 makes the 2400 bytes. The greys lie 60 apart, far more than the
  // tolerance of 8 used below, so a sheet with the wrong page cannot pass.
  for (const int grey : {40, 100, 160, 220})
    pages.push_back({.width = 60, .height = 40, .pixels = std::vector<std::uint8_t>(2400, grey)});
  const QString tif = dir.filePath("scan.tif");
  testenv::WriteFile(tif, tifftest::WriteTiff(pages));
  host.realLoads = true;
  host.state.FFileName = host.state.FFileNameLoaded = tif;
  host.state.FImgCount = 4;
  host.state.FImgIndex = row.shown;
  host.state.FPreferences.PrnFileInfo = {true, false, true};
  host.shown.Bitmap().Image() = QImage(60, 40, QImage::Format_RGB32);
  host.shown.Bitmap().Image().fill(Qt::red);
  TPrintActions actions(host);
  job.shotName = QString("preview_image_") + row.name;
  job.Print([&] { actions.ActFilePrintImageExecute(); }, row.from, row.to);

  // The preview loads the page it shows too; the view's page never.
  for (const int page : row.loads)
    EXPECT_NE(std::find(host.loadedPages.begin(), host.loadedPages.end(), page),
              host.loadedPages.end())
        << "page " << page;
  // Holds even when the view's page lies outside the printed range, as in the first row.
  EXPECT_EQ(std::find(host.loadedPages.begin(), host.loadedPages.end(), row.shown),
            host.loadedPages.end());
  EXPECT_EQ(job.Began("Orvane Picrova: scan.tif"), 1);
  ASSERT_EQ(job.Pages(), int(row.greys.size()));
  // At 20 dots per inch an A4 page is only about 165 by 234 pixels, which is enough to sample its
  // centre.
  const std::vector<QImage> sheets = job.Render(20, QString("pdf_range_") + row.name);
  ASSERT_EQ(sheets.size(), row.greys.size());
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const QRgb ink = Centre(sheets[i]);
    if (row.greys[i] < 0) {
      EXPECT_GT(qRed(ink), 200) << "sheet " << i;
      EXPECT_LT(qGreen(ink), 60) << "sheet " << i;
    } else {
      EXPECT_NEAR(qGray(ink), row.greys[i], 8) << "sheet " << i;
      // A coloured ink can have the same grey value, so red and blue must agree as well.
      EXPECT_NEAR(qRed(ink), qBlue(ink), 8) << "sheet " << i;
    }
  }
  const QStringList texts = job.Texts();
  ASSERT_EQ(texts.size(), qsizetype(row.greys.size()));
  for (const QString& text : texts)
    EXPECT_TRUE(text.contains("scan.tif, 60 x 40 pix.")) << text.toStdString();
}

// In the second row page 2 is in view, so the first sheet is the view's red picture and only index
// 2 is loaded for the other. In the third row pages 3 to 9 of a four-page file end with page 4 and
// give two sheets.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PrintPageRange,
    ::testing::Values(RangeRow{"PagesTwoToThreeOfFour", 0, 2, 3, {1, 2}, {100, 160}},
                      RangeRow{"TheShownPageIsNotLoadedAgain", 1, 2, 3, {2}, {-1, 160}},
                      RangeRow{"ARangeBeyondTheFileEndsWithIt", 0, 3, 9, {2, 3}, {160, 220}}));

// The grid of real photos, its full-size loads on record.
class RecordingGrid : public TThumbWindowEx {
public:
  // File names without their folder, one entry for each load. Making the thumbnails adds none: the
  // fast print row expects 0 after the grid has been filled.
  std::vector<QString> fullLoads;
  bool LoadImageFile(const QString& FileName, TBitmapRes& Bitmap, int ImageIndex,
                     const TThImageLoader::TProgressEvent& OnProgress) override
  {
    fullLoads.push_back(QFileInfo(FileName).fileName());
    return TThumbWindowEx::LoadImageFile(FileName, Bitmap, ImageIndex, OnProgress);
  }
};

class PrintGridPdfTest : public PrintPdfTest {
protected:
  void SetUp() override
  {
    // The base must run first, because it registers the formats needed to read the photos for
    // their thumbnails.
    PrintPdfTest::SetUp();
    TBmpFileList list;
    const char* const models[] = {"EOS 5D", "D750", "X-T3"};
    for (int i = 0; i < 3; ++i) {
      const QString path = dir.filePath(QString("photo_%1.jpg").arg(i));
      // Each photo carries a model of its own in its EXIF data, so the card tests can tell from
      // the text which images were printed.
      testenv::WriteFile(path, exiffix::JpegWithExif(exiffix::Picture(320, 240, i),
                                                     exiffix::CameraTiff("Maker", models[i],
                                                                         320, 240)));
      list.AddFile(path, timespec{1700000000, 0}, QFileInfo(path).size(), tfbImage);
    }
    grid.SetThumbWidthHeight(100, 100);
    grid.ThreadCreateThumbNailsList(list, false, {});
    // The thumbnails are made by threads. Printing before they are done could find some missing,
    // so the test keeps processing events until the grid reports none running.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !grid.ThreadsRunning(); }, 60000));
    host.grid = &grid;
    host.state.FPath = dir.path() + "/";
    // The stored defaults: 36 mm thumbnails 2 mm apart.
    host.state.FPreferences.ThumbNailPrnSize = 360;
    host.state.FPreferences.ThumbNailPrnOffset = 20;
    actions.AttachGrid(grid);
  }

  RecordingGrid grid;
  // Built on the host of the base class, which exists before the members here. The host gets its
  // grid only in SetUp, after the thumbnails are ready.
  TPrintActions actions{host};
};

// The resolution chosen for a contact sheet: fast prints the thumbnails,
// high resolution loads each image; Cancel prints nothing.
struct ResolutionRow {
  const char* name;
  bool quickBefore;
  // 0 is the fast print and 1 the high resolution one, for the preselected option too.
  int answer;  // the option chosen, -1 cancelled
  int preselected;
  bool quickAfter;
  int fullLoads;
  bool printed;
};
PICROVA_PRINT_ROW_BY_NAME(ResolutionRow)

class PrintResolution : public PrintGridPdfTest,
                        public ::testing::WithParamInterface<ResolutionRow> {};

TEST_P(PrintResolution, ChoiceDecidesWhatIsDrawn)
{
  const ResolutionRow& row = GetParam();
  host.state.FQuickThumbPrint = row.quickBefore;
  host.options = {row.answer};
  job.Print([&] { actions.ActFilePrintThumbExecute(); });

  ASSERT_EQ(host.optionQuestions.size(), 1u);
  EXPECT_EQ(host.optionQuestions[0].caption, "Print resolution");
  EXPECT_EQ(host.optionQuestions[0].options,
            (QStringList{"Fast preview print (low resolution)",
                         "High resolution print (time consuming)"}));
  EXPECT_EQ(host.optionQuestions[0].preselected, row.preselected);
  // The choice is remembered for the next question, but a cancelled one must leave the flag as it
  // was.
  EXPECT_EQ(host.state.FQuickThumbPrint, row.quickAfter);
  EXPECT_EQ(int(grid.fullLoads.size()), row.fullLoads);
  if (!row.printed) {
    // No document begun and no file on disk: Cancel has to act before the printer is touched.
    EXPECT_EQ(job.printer.Documents, 0);
    EXPECT_FALSE(QFile::exists(job.file));
    return;
  }
  EXPECT_EQ(job.Began("Orvane Picrova: Thumbnails"), 1);
  ASSERT_EQ(job.Pages(), 1);
  const QStringList texts = job.Texts();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].contains("Location: " + dir.path())) << texts[0].toStdString();
  const std::vector<QImage> sheets = job.Render(40, QString("pdf_thumbs_") + row.name);
  ASSERT_EQ(sheets.size(), 1u);
}

// The high resolution row loads three files, one for each photo in the grid. In the third row an
// earlier high resolution run has left the flag off, so option 1 is preselected; choosing 0 turns
// it on again and loads nothing in full.
INSTANTIATE_TEST_SUITE_P(
    Choices, PrintResolution,
    ::testing::Values(ResolutionRow{"FastKeepsTheThumbnails", true, 0, 0, true, 0, true},
                      ResolutionRow{"HighLoadsEachImage", true, 1, 0, false, 3, true},
                      ResolutionRow{"HighPreselectedAfterAHighRun", false, 0, 1, true, 0, true},
                      ResolutionRow{"CancelPrintsNothing", false, -1, 1, false, 0, false}));

// Cards: two selected images through the print action (a card a sheet,
// with the file line under it), or through the card print with its layout,
// text blocks and style (each image once, or a page of each selected one).
struct CardsRow {
  const char* name;
  bool fromSelection;  // through the print action
  bool selectTwo;      // the first and last image selected
  // Used only by the card print; the row that goes through the print action leaves it at 0 and
  // never reads it.
  int layout;
  int style;  // the card print style chosen
  int sheets;
  bool blocks;    // the make and model in a block on each card
  bool location;  // the footer with the folder
};
PICROVA_PRINT_ROW_BY_NAME(CardsRow)

class PrintCardsPdf : public PrintGridPdfTest, public ::testing::WithParamInterface<CardsRow> {};

// The text of a page, the outline's repeats and the line breaks aside.
QString Squeezed(QString text)
{
  // Text taken from a PDF can break at places the layout decides, so names are compared without
  // white space; that is why the models below are written like "MakerD750".
  text.remove(QRegularExpression("\\s"));
  return text;
}

TEST_P(PrintCardsPdf, CardsCarryTheirTexts)
{
  const CardsRow& row = GetParam();
  // 7 is the layout of no row, so it shows whether the layout was restored by the print action or
  // replaced by the card print.
  host.state.FPreferences.CardLayoutIndex = 7;
  host.state.FPreferences.PrnFileInfo = {true, false, false};
  const TPrintImageInfos infos{piiMakeModel, piiName, piiPageFooter};
  host.state.FCardInfos = infos;
  std::vector<QString> names = {"photo_0.jpg", "photo_1.jpg", "photo_2.jpg"};
  std::vector<QString> models = {"MakerEOS5D", "MakerD750", "MakerX-T3"};
  if (row.selectTwo) {
    grid.FileList().SelectIndexEntry(0, false);
    grid.FileList().SelectIndexEntry(2, false);
    // The host's count is not tied to the grid's selection, so both have to be set. The action
    // asks the host, while the grid knows which images are meant.
    host.selected = 2;
    // Index 1, the image left unselected, must go from both lists so that they stay in step for
    // the loop below.
    names.erase(names.begin() + 1);
    models.erase(models.begin() + 1);
  }
  if (row.fromSelection) {
    job.shotName = "preview_cards_selected";
    job.Print([&] { actions.ActFilePrintImageExecute(); });
    EXPECT_EQ(host.state.FPreferences.CardLayoutIndex, 7) << "the layout comes back";
  } else {
    host.cardLayout = row.layout;
    // Sets the bits for make and model, name and footer, 0b10011; the host hands them back as the
    // user's choice.
    host.checks = CardInfosToBits(infos);
    host.options = {row.style};
    job.shotName = QString("preview_cards_") + row.name;
    job.Print([&] { actions.ActFilePrintCardsExecute(); });
    // Unlike the print action, the card print keeps the layout that was chosen.
    EXPECT_EQ(host.state.FPreferences.CardLayoutIndex, row.layout);
  }
  EXPECT_EQ(job.Began("Orvane Picrova: Cards"), 1);
  ASSERT_EQ(job.Pages(), row.sheets);
  const QString all = Squeezed(job.Texts().join(QString()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(all.contains(names[i])) << names[i].toStdString() << "\n" << all.toStdString();
    // The names are expected in each row, either in the line under the image or in the block; the
    // model shows only where blocks are printed.
    EXPECT_EQ(all.contains(models[i]), row.blocks) << models[i].toStdString();
  }
  if (row.selectTwo) {
    EXPECT_FALSE(all.contains("photo_1.jpg")) << "not selected";
  }
  EXPECT_EQ(all.contains("Location:"), row.location);
  // The folder is squeezed too, since the text it is searched in has lost its blanks.
  EXPECT_FALSE(all.contains(Squeezed(dir.path()) + "/photo_")) << "names go without their folder";
  EXPECT_EQ(int(job.Render(100, QString("pdf_cards_") + row.name).size()), row.sheets);
}

// Style 0 puts each of the three photos once on a single sheet. Style 1 fills a page with each
// selected one, so two selected photos give two sheets. The print action also gives two, with one
// card on each and no blocks or footer, although FCardInfos asks for them.
INSTANTIATE_TEST_SUITE_P(
    Cards, PrintCardsPdf,
    ::testing::Values(
        CardsRow{"TwoSelectedImagesACardASheet", true, true, 0, 0, 2, false, false},
        CardsRow{"EachImageOnceOnOneSheet", false, false, 2, 0, 1, true, true},
        CardsRow{"FillOnePageWithEachSelectedImage", false, true, 2, 1, 2, true, true}));

}  // namespace
