#include "app/logic/print_actions.h"

#include <gtest/gtest.h>

#include "core/draw_helpers.h"
#include "core/target_info.h"
#include "imaging/bitmap_res.h"
#include "printing/printer_backend.h"
#include "tests/support/test_env.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// ---- the plain rules

struct FileLineCase {
  const char* name;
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
  EXPECT_GT(text.size(), QString("a.jpg, 2 x 3 pix., ").size());
}

struct ClampCase {
  const char* name;
  int imgCount, current, first, last;
  int maxPage, wantCurrent, wantFirst, wantLast;
  bool draws;
};
PICROVA_PRINT_ROW_BY_NAME(ClampCase)

class ClampPages : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampPages, KeepsThePrintWithinTheFile)
{
  const ClampCase& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(
    Pages, ClampPages,
    ::testing::Values(ClampCase{"RangeWithin", 4, 2, 2, 3, 4, 2, 2, 3, true},
                      ClampCase{"RangeBeyond", 4, 9, 5, 9, 4, 4, 4, 4, true},
                      ClampCase{"SinglePageLeftAlone", 1, 1, 1, 1, 1, 1, 1, 1, true},
                      ClampCase{"FirstPageZeroDrawsNothing", 4, 1, 0, 2, 4, 1, 0, 2, false}));

TEST(SheetPrintQuestion, AsksBeyondTwoPagesOfAMultiPageJob)
{
  EXPECT_FALSE(SheetPrintNeedsConfirmation(2, 1, 2));
  EXPECT_TRUE(SheetPrintNeedsConfirmation(3, 1, 3));
  EXPECT_FALSE(SheetPrintNeedsConfirmation(3, 2, 3)) << "two of three chosen";
  EXPECT_FALSE(SheetPrintNeedsConfirmation(1, 1, 5)) << "a one-page job never asks";
}

TEST(CardInfos, CheckListBitsRoundTripAndSkipThePath)
{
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
  EXPECT_EQ(InfoBlockLines(all, source),
            (QStringList{"EOS", "a.jpg", "3 x 2 pix."}));
  source.Make = "Canon";
  source.DateTime = "1/2/24 3:04 PM";
  EXPECT_EQ(InfoBlockLines({piiDateTime, piiMakeModel}, source),
            (QStringList{"Canon EOS", "1/2/24 3:04 PM"}));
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
    TCanvas canvas;
    ASSERT_TRUE(canvas.Begin(&image));
    TTargetInfo target(tdBitmap, 96, &canvas);
    TMainState state;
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
  int inks[2][2] = {{0, 0}, {0, 0}};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != QColor(Qt::gray).rgb())
        ++inks[y >= 200][x >= 200];
  EXPECT_GT(inks[c.bottom][c.right], 0);
  for (int b = 0; b < 2; ++b)
    for (int r = 0; r < 2; ++r)
      if (b != int(c.bottom) || r != int(c.right)) {
        EXPECT_EQ(inks[b][r], 0) << "ink in quadrant bottom=" << b << " right=" << r;
      }
  if (const char* dir = std::getenv("PICROVA_SHOT_DIR"))
    image.save(QString("%1/card_block_%2.png").arg(dir, c.name));
}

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
  std::vector<int> loadedPages;
  QString pdfBase;
  bool raiseOnPreview = false;
  TQtPrinterBackend* printer = nullptr;

  TMainState& State() override { return state; }
  const TBitmapRes* ShownBitmap() override { return &shown; }
  TThumbWindowEx* Thumbnails() override { return nullptr; }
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
  TAutoPrintMode PrintMode(TAutoPrintMode) override { return apmPDFHide; }
  QString PrintFileName() override { return pdfBase; }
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
  bool LoadPage(const QString&, int page, TBitmapRes& bitmap) override
  {
    loadedPages.push_back(page);
    bitmap.Bitmap().Image() = QImage(60, 40, QImage::Format_RGB32);
    bitmap.Bitmap().Image().fill(Qt::blue);
    return true;
  }
};

QString PdfInfo(const QString& fileName)
{
  QProcess process;
  process.start(QStringLiteral("pdfinfo"), {fileName});
  if (!process.waitForFinished(20000) || process.exitCode() != 0)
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
  EXPECT_TRUE(info.contains(QRegularExpression("\\nPages: +3\\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Title: +Orvane Picrova: scan.tif")))
      << info.toStdString();
}

TEST(PrintImageToPdf, SelectedImagesPrintAsCardsAndTheLayoutComesBack)
{
  FakePrintHost host;
  host.selected = 2;
  host.raiseOnPreview = true;
  host.state.FPreferences.CardLayoutIndex = 5;
  host.state.FPrintCards = true;
  TPrintActions actions(host);
  EXPECT_THROW(actions.ActFilePrintImageExecute(), std::runtime_error);
  EXPECT_EQ(host.state.FPreferences.CardLayoutIndex, 5);
  EXPECT_TRUE(host.state.FPrintCards);
}

}  // namespace
