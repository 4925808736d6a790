/*
 * Tests how a report is laid out and printed: listings fetched line by line through callbacks,
 * table column widths, and bands, memos and tables that run over several pages. Output goes to a
 * recording paint device, to a redirected callback or to a fake printer that counts sheets and
 * logs events. The fixtures install fixed text metrics before printing, so expected positions are
 * plain multiples of character and line sizes. A test fills the report, sets a page range on the
 * target, prints, and then compares what was collected. Page counts and column widths are also
 * checked as pure calculations from rows of cases.
 */
#include "printing/report.h"

#include "core/controls/target_info.h"
#include "core/text/text_metrics.h"
#include "core/controls/wait_form.h"
#include "printing/printer_backend.h"
#include "printing/report_elements.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Draws nothing and keeps every text with its base-line position and pen
// colour, and every line.
class RecordingEngine : public QPaintEngine {
public:
  // The position is on the base line, not at the top of the text: a line whose top is at 100 is
  // recorded with y = 140 under the test metrics.
  struct Text {
    QString text;
    QPointF at;
    QColor color;
  };
  struct Line {
    QLineF line;
    // Taken from the pen in force when the line arrived, because a paint engine gets the pen
    // through its state and not with the coordinates.
    qreal width;
  };

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  // Remembers the pen for the draw calls that follow. The pen is read from the state when its
  // dirty flag is set, so a change of font or brush alone leaves the remembered pen as it was.
  void updateState(const QPaintEngineState& state) override
  {
    if (state.state() & DirtyPen)
      FPen = state.pen();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override
  {
    texts.push_back({item.text(), p, FPen.color()});
  }
  void drawLines(const QLineF* lines, int count) override
  {
    for (int i = 0; i < count; ++i)
      this->lines.push_back({lines[i], FPen.widthF()});
  }
  // Integer lines are converted to QLineF, so the tests compare one kind of line whichever
  // overload the painter calls.
  void drawLines(const QLine* lines, int count) override
  {
    for (int i = 0; i < count; ++i)
      this->lines.push_back({QLineF(lines[i]), FPen.widthF()});
  }
  // Rectangles, paths and polygons are accepted and dropped. A border drawn in one of these ways
  // would not appear in lines.
  void drawRects(const QRectF*, int) override {}
  void drawRects(const QRect*, int) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  Type type() const override { return User; }

  std::vector<Text> texts;
  std::vector<Line> lines;

private:
  QPen FPen;
};

// A paint device of a chosen size in pixels and resolution, which a painter learns through
// metric(). It owns its engine, so the recorded texts and lines stay readable for as long as the
// device lives.
class RecordingDevice : public QPaintDevice {
public:
  RecordingDevice(int width, int height, int dpi) : FWidth(width), FHeight(height), FDpi(dpi) {}
  QPaintEngine* paintEngine() const override { return &FEngine; }
  RecordingEngine& Engine() const { return FEngine; }

protected:
  int metric(PaintDeviceMetric metric) const override
  {
    switch (metric) {
    case PdmWidth:
      return FWidth;
    case PdmHeight:
      return FHeight;
    case PdmWidthMM:
      // Multiplying first keeps the precision in integer arithmetic: 1000 pixels at 300 per inch
      // give 254000 / 300 = 846, and then 84 whole millimetres.
      return FWidth * 254 / FDpi / 10;
    case PdmHeightMM:
      return FHeight * 254 / FDpi / 10;
    case PdmNumColors:
      return 0x7fffffff;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      // Logical and physical resolution are the same and equal in both directions, so nothing is
      // scaled between them.
      return FDpi;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

private:
  int FWidth;
  int FHeight;
  int FDpi;
  // Mutable because paintEngine() is const in QPaintDevice but has to return a pointer through
  // which the painter changes the engine.
  mutable RecordingEngine FEngine;
};

// A preview page at 300 pixels per inch on a recording device, its output
// rectangle the whole page.
struct PreviewPage {
  // The canvas is declared before the target, so it already exists when the target takes its
  // address. The page is ready for printing once this constructor is done.
  PreviewPage(int width, int height)
      : device(width, height, 300), target(tdPreview, 300, &canvas)
  {
    canvas.Begin(&device);
    target.OutRect = QRect(0, 0, width, height);
  }
  // The body of a destructor runs before the members are destroyed, so the canvas is released
  // while the device it paints on still exists.
  ~PreviewPage() { canvas.Release(); }
  const RecordingEngine& Engine() const { return device.Engine(); }

  RecordingDevice device;
  TCanvas canvas;
  TTargetInfo target;
};

// Every font is 10 pixels a character and 50 pixels a line, 40 of them
// above the base line.
constexpr int kLineHeight = 50;
constexpr int kCharWidth = 10;
constexpr int kAscent = 40;

void UseRoundMetrics(TRptReport& report)
{
  // Static because the callback returns a reference that has to stay valid after the call. For the
  // same reason the lambda can use it without a capture.
  static const TFixedTextMetrics metrics(kCharWidth, kLineHeight, kAscent);
  // Target and font are ignored, so the layout does not depend on the fonts installed on the
  // machine or on the resolution of the target.
  report.MetricsSource = [](TTargetInfo&, const QFont&) -> const TTextMetrics& { return metrics; };
}

// ---- the listing's page maths

struct PagesRow {
  const char* name;
  int clientHeight;
  // Number of legend lines repeated at the top of a page; they reduce the room left for listing
  // lines.
  int legend;
  int first;
  // Both indexes are inclusive: 0 to 129 are 130 lines, and 5 to 5 is one line.
  int last;
  int linesPerPage;
  int pages;
};
PICROVA_PRINT_ROW_BY_NAME(PagesRow)

class ListingPagesTest : public ::testing::TestWithParam<PagesRow> {};

TEST_P(ListingPagesTest, LinesPerPageAndPageCount)
{
  const PagesRow& row = GetParam();
  const TListingPages pages =
      ListingPageMaths(row.clientHeight, kLineHeight, row.legend, row.first, row.last);
  EXPECT_EQ(pages.LinesPerPage, row.linesPerPage);
  EXPECT_EQ(pages.NumPages, row.pages);
}

// Lines per page are the whole lines that fit minus the legend, but at least 1; the page count is
// rounded up. With 60 lines and a legend of 2, 58 remain: 116 lines make 2 pages and 117 make 3. A
// legend of 25 on a page of 10 lines would leave a negative number, and a page of 20 pixels holds
// no whole line of 50; both are raised to 1, so the pages equal the number of lines.
INSTANTIATE_TEST_SUITE_P(
    Report, ListingPagesTest,
    ::testing::Values(PagesRow{"130_lines_two_legend", 60 * kLineHeight, 2, 0, 129, 58, 3},
                      PagesRow{"exactly_two_pages", 60 * kLineHeight, 2, 0, 115, 58, 2},
                      PagesRow{"one_line_more", 60 * kLineHeight, 2, 0, 116, 58, 3},
                      PagesRow{"first_index_not_zero", 60 * kLineHeight, 0, 10, 129, 60, 2},
                      PagesRow{"one_line", 60 * kLineHeight, 2, 5, 5, 58, 1},
                      PagesRow{"legend_fills_the_page", 10 * kLineHeight, 10, 0, 4, 1, 5},
                      PagesRow{"legend_taller_than_the_page", 10 * kLineHeight, 25, 0, 2, 1, 3},
                      PagesRow{"page_lower_than_a_line", 20, 0, 0, 3, 1, 4}));

// ---- PrintListing

class ListingTest : public ::testing::Test {
protected:
  static constexpr int kLegend = 2;
  static constexpr int kLast = 129;

  void SetUp() override
  {
    UseRoundMetrics(report);
    // Header without captions; footer of one line with one line above it:
    // 60 listing lines fit between them.
    report.Footer()->Right()->Caption.clear();
  }

  // 62 lines high, 3100 pixels: 60 for the client area and 2 for the footer with its blank line.
  // PreviewPage is created with the same size in the tests below.
  QRect OutRect() const { return QRect(0, 0, 1000, 60 * kLineHeight + 2 * kLineHeight); }

  void Print(TTargetInfo& target)
  {
    target.OutRect = OutRect();
    report.PrintListing(
        &target, kLegend, 0, kLast,
        [this](int index, QString& line, TColor& color) {
          legendFetches.push_back(index);
          line = QStringLiteral("legend %1").arg(index);
          color = color::clBlack;
          return true;
        },
        [this](int index, QString& line, TColor& color) {
          firstFetches.push_back(index);
          return Line(index, line, color);
        },
        [this](int index, QString& line, TColor& color) {
          nextFetches.push_back(index);
          // Runs before the line is delivered, so a test can step in while the page is being
          // printed.
          if (OnNext)
            OnNext(index);
          return Line(index, line, color);
        });
  }

  // Delivers the text of one line, even indexes in blue and odd ones in red, so that neighbouring
  // lines differ in colour. Returning false tells the report that there is no such line.
  bool Line(int index, QString& line, TColor& color)
  {
    if (index == FailAt)
      return false;
    line = QStringLiteral("line %1").arg(index);
    color = index % 2 ? color::RGB(255, 0, 0) : color::RGB(0, 0, 255);
    return true;
  }

  // The texts drawn in the client area, top-down as drawn.
  static std::vector<RecordingEngine::Text> ClientTexts(const RecordingDevice& device)
  {
    std::vector<RecordingEngine::Text> result;
    // The last client line has its base line at 59 * 50 + 40 = 2990, so the limit of 3000
    // separates listing and legend from the footer. Pages of a preview share one device, and their
    // texts follow each other in the result.
    for (const auto& text : device.Engine().texts)
      if (text.at.y() < 60 * kLineHeight)
        result.push_back(text);
    return result;
  }

  TRptReport report;
  std::vector<int> legendFetches;
  std::vector<int> firstFetches;
  std::vector<int> nextFetches;
  std::function<void(int)> OnNext;
  // Index at which Line() gives up; -1 matches no line, since the indexes start at 0.
  int FailAt = -1;
};

TEST_F(ListingTest, EveryPageStartsWithTheLegendAndContinuesTheListing)
{
  PreviewPage page(1000, 3100);
  TTargetInfo& target = page.target;
  target.MinPrintPage = 1;
  target.MaxPrintPage = 3;
  Print(target);

  EXPECT_EQ(report.NumPages(), 3);
  EXPECT_EQ(firstFetches, (std::vector<int>{0, 58, 116}));
  EXPECT_EQ(legendFetches, (std::vector<int>{0, 1, 0, 1, 0, 1}));
  // The first line of a page comes from the other callback, so the 3 page starts are missing here.
  EXPECT_EQ(nextFetches.size(), 130u - 3u);
  const auto texts = ClientTexts(page.device);
  // The 130 lines plus a legend of 2 on each of the 3 pages make 136 texts.
  ASSERT_EQ(texts.size(), 130u + 3 * 2);
  // Page 1: the legend, then lines 0..57, one line height apart.
  EXPECT_EQ(texts[0].text, "legend 0");
  EXPECT_EQ(texts[1].text, "legend 1");
  EXPECT_EQ(texts[2].text, "line 0");
  EXPECT_EQ(texts[0].at, QPointF(0, kAscent));
  EXPECT_EQ(texts[2].at, QPointF(0, 2 * kLineHeight + kAscent));
  EXPECT_EQ(texts[59].text, "line 57");
  EXPECT_EQ(texts[59].at.y(), 59 * kLineHeight + kAscent);
  // Page 2 and 3 start at the top again with the legend.
  EXPECT_EQ(texts[60].text, "legend 0");
  EXPECT_EQ(texts[60].at.y(), kAscent);
  // Page 2 begins at text 60 and its legend takes two places, so the listing goes on at 62; page 3
  // follows 60 texts later.
  EXPECT_EQ(texts[62].text, "line 58");
  EXPECT_EQ(texts[120].text, "legend 0");
  EXPECT_EQ(texts[122].text, "line 116");
  EXPECT_EQ(texts.back().text, "line 129");
  // The footer: the page number and the count below the client area.
  std::vector<QString> footers;
  for (const auto& text : page.Engine().texts)
    if (text.at.y() >= 60 * kLineHeight)
      footers.push_back(text.text);
  EXPECT_EQ(footers, (std::vector<QString>{"1 of 3", "2 of 3", "3 of 3"}));
  EXPECT_EQ(report.ClientBand()->Count(), 0) << "the measuring label is gone";
}

TEST_F(ListingTest, ColoursFollowTheLinesUnlessMonochrome)
{
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    // A new page for each round keeps the texts of the first round out of the second; the report
    // itself is used again.
    PreviewPage page(1000, 3100);
    TTargetInfo& target = page.target;
    target.IsMonochrome = monochrome;
    Print(target);
    const auto texts = ClientTexts(page.device);
    // The page range is left at its defaults, and one page comes out: 2 legend lines and 58
    // listing lines.
    ASSERT_EQ(texts.size(), 60u);
    EXPECT_EQ(texts[0].color, QColor(Qt::black)) << "legend";
    EXPECT_EQ(texts[2].color, monochrome ? QColor(Qt::black) : QColor(0, 0, 255)) << "line 0";
    EXPECT_EQ(texts[3].color, monochrome ? QColor(Qt::black) : QColor(255, 0, 0)) << "line 1";
  }
}

TEST_F(ListingTest, OnlyTheRangesLinesAreFetchedAndNoExtraSheetStarts)
{
  TFakePrinterBackend printer;
  // The document is opened by the caller and brings its first sheet with it, so the report must
  // not ask for a new page before the first one it prints.
  printer.BeginDoc(QStringLiteral("listing"));
  TTargetInfo target(tdPrinter, 0, &printer.Canvas());
  target.MinPrintPage = 2;
  target.MaxPrintPage = 2;
  Print(target);
  EXPECT_EQ(report.WaitWindow(), nullptr) << "the wait window is closed";
  printer.EndDoc();

  EXPECT_EQ(report.NumPages(), 3);
  EXPECT_EQ(firstFetches, (std::vector<int>{58}));
  ASSERT_FALSE(nextFetches.empty());
  EXPECT_EQ(nextFetches.front(), 59);
  EXPECT_EQ(nextFetches.back(), 115);
  // Page 2 goes on the sheet that BeginDoc started. Counting the events as well shows that no page
  // change was requested.
  EXPECT_EQ(printer.SheetCount, 1);
  EXPECT_EQ(std::count(printer.Events.begin(), printer.Events.end(), "newpage"), 0);
}

TEST_F(ListingTest, APrinterRangeStartsOneSheetPerFurtherPage)
{
  TFakePrinterBackend printer;
  printer.BeginDoc(QStringLiteral("listing"));
  TTargetInfo target(tdPrinter, 0, &printer.Canvas());
  target.MinPrintPage = 1;
  target.MaxPrintPage = 3;
  Print(target);
  printer.EndDoc();
  // One sheet from BeginDoc and two page changes, for pages 2 and 3.
  EXPECT_EQ(printer.SheetCount, 3);
  EXPECT_EQ(printer.Documents, 1);
}

TEST_F(ListingTest, CancelAbortsTheDocumentAndStops)
{
  TFakePrinterBackend printer;
  printer.BeginDoc(QStringLiteral("listing"));
  TTargetInfo target(tdPrinter, 0, &printer.Canvas());
  target.MinPrintPage = 1;
  target.MaxPrintPage = 3;
  OnNext = [this](int index) {
    if (index == 10) {
      ASSERT_NE(report.WaitWindow(), nullptr);
      report.WaitWindow()->Cancel();
    }
  };
  Print(target);
  EXPECT_EQ(firstFetches, (std::vector<int>{0})) << "no page after the cancelled one";
  EXPECT_NE(std::find(printer.Events.begin(), printer.Events.end(), "abort"), printer.Events.end());
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.Documents, 0);
  EXPECT_EQ(report.WaitWindow(), nullptr);
}

TEST_F(ListingTest, ACallbackWithoutALineEndsTheListing)
{
  PreviewPage page(1000, 3100);
  TTargetInfo& target = page.target;
  target.MaxPrintPage = 3;
  FailAt = 30;
  Print(target);
  EXPECT_EQ(firstFetches, (std::vector<int>{0}));
  const auto texts = ClientTexts(page.device);
  ASSERT_EQ(texts.size(), 2u + 30u);
  EXPECT_EQ(texts.back().text, "line 29");
}

// A legend of 70 lines is longer than the client area of 60. One listing line a page is still
// granted, so 5 lines need 5 pages, of which the range prints 2.
TEST_F(ListingTest, LegendFillingThePageStillPrintsOneLinePerPage)
{
  PreviewPage page(1000, 3100);
  TTargetInfo& target = page.target;
  target.OutRect = OutRect();
  target.MaxPrintPage = 2;
  // Called directly because Print() works with the fixed legend length and line range of the
  // fixture.
  report.PrintListing(
      &target, 70, 0, 4,
      [](int index, QString& line, TColor&) {
        line = QStringLiteral("legend %1").arg(index);
        return true;
      },
      [this](int index, QString& line, TColor& color) {
        firstFetches.push_back(index);
        return Line(index, line, color);
      },
      [this](int index, QString& line, TColor& color) {
        nextFetches.push_back(index);
        return Line(index, line, color);
      });
  EXPECT_EQ(report.NumPages(), 5);
  EXPECT_EQ(firstFetches, (std::vector<int>{0, 1}));
  // A page with a single listing line is served by the first callback alone.
  EXPECT_TRUE(nextFetches.empty());
}

// ---- the table's column widths

struct WidthsRow {
  const char* name;
  std::vector<int> max;
  std::vector<double> avg;
  // Standard deviation of the cell widths in a column, given next to the widest cell and the mean.
  std::vector<double> std;
  int width;
  bool autoBreak;
  std::vector<int> finals;
  std::vector<bool> fixed;
};
PICROVA_PRINT_ROW_BY_NAME(WidthsRow)

class ColumnWidthsTest : public ::testing::TestWithParam<WidthsRow> {};

// Builds the column statistics from the row, distributes the output width and compares the final
// widths and the fixed marks.
TEST_P(ColumnWidthsTest, FinalWidths)
{
  const WidthsRow& row = GetParam();
  std::vector<TColStatistics> columns(row.max.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    columns[c].Min = 1;
    columns[c].Max = row.max[c];
    columns[c].Avg = row.avg[c];
    columns[c].Std = row.std[c];
    columns[c].Counter = 1;
    // The widths start at the widest cells. When these fit, or when the table may be broken into
    // parts, they are expected back unchanged.
    columns[c].Final = row.max[c];
  }
  std::vector<float> ratios;
  DistributeColumnWidths(columns, row.width, row.autoBreak, ratios);
  std::vector<int> finals;
  std::vector<bool> fixed;
  for (const TColStatistics& col : columns) {
    finals.push_back(col.Final);
    fixed.push_back(col.Fixed);
  }
  EXPECT_EQ(finals, row.finals);
  EXPECT_EQ(fixed, row.fixed);
  // Ratios are filled, one for each column, when the table has to stay in one piece; with auto
  // break the list stays empty.
  EXPECT_EQ(ratios.size(), row.autoBreak ? 0u : columns.size());
  const int total = std::accumulate(finals.begin(), finals.end(), 0);
  const int maxTotal = std::accumulate(row.max.begin(), row.max.end(), 0);
  // The exact sum is required just for tables that had to be narrowed, since one that fits keeps
  // its own smaller width.
  if (!row.autoBreak && maxTotal > row.width) {
    EXPECT_EQ(total, row.width) << "a table too wide fills the output width exactly";
  }
}

// The share is the width divided by the columns, here 600 / 3 = 200. A column of at most 50 keeps
// its 50, and the other two divide 550. With a mean of 160, 1.25 * 160 = 200 just fits and is
// fixed, and the remaining 400 are split 300 to 200 into 240 and 160. In the next case 422 remain
// and give 253 and 169. Two columns are not fixed at all: means of 100 and 300 divide 600 into 150
// and 450, although 125 would be within the share of 300.
INSTANTIATE_TEST_SUITE_P(
    Report, ColumnWidthsTest,
    ::testing::Values(
        WidthsRow{"fits_keeps_the_widest_cells",
                  {100, 200},
                  {80, 150},
                  {5, 9},
                  1000,
                  false,
                  {100, 200},
                  {false, false}},
        WidthsRow{"auto_break_keeps_them_too",
                  {600, 700},
                  {300, 300},
                  {5, 9},
                  1000,
                  true,
                  {600, 700},
                  {false, false}},
        WidthsRow{"two_columns_follow_their_means",
                  {400, 600},
                  {100, 300},
                  {1, 2},
                  600,
                  false,
                  {150, 450},
                  {false, false}},
        WidthsRow{"one_column_takes_the_width", {900}, {500}, {1}, 600, false, {600}, {false}},
        WidthsRow{"narrow_even_column_fixed_first",
                  {50, 400, 400},
                  {50, 300, 300},
                  {0, 50, 60},
                  600,
                  false,
                  {50, 275, 275},
                  {true, false, false}},
        // Column 1 is wider than its share 200, but 1.25 times its mean fits.
        WidthsRow{"quarter_more_than_the_mean",
                  {400, 500, 500},
                  {160, 300, 200},
                  {1, 50, 60},
                  600,
                  false,
                  {200, 240, 160},
                  {true, false, false}},
        // 1.25 x 170 = 212 is over the share, 1.05 x 170 = 178 (halves to even)
        // is not.
        WidthsRow{"five_percent_more_than_the_mean",
                  {400, 500, 500},
                  {170, 300, 200},
                  {1, 50, 60},
                  600,
                  false,
                  {178, 253, 169},
                  {true, false, false}},
        // No column fits its share: nothing fixed, all share by means.
        WidthsRow{"none_fixed_share_by_means",
                  {900, 900, 900},
                  {300, 300, 600},
                  {1, 2, 3},
                  600,
                  false,
                  {150, 150, 300},
                  {false, false, false}},
        // Rounding: thirds of 100 still add up to 100.
        WidthsRow{"rounded_shares_add_up",
                  {900, 900, 900},
                  {300, 300, 300},
                  {1, 2, 3},
                  100,
                  false,
                  {33, 34, 33},
                  {false, false, false}}));

// The arguments are header widths, minimum widths, rows of cell widths and the space, which is
// added on both sides: 5 makes every width 10 larger.
TEST(ColumnStatisticsTest, HeaderMinimumAndRowsMakeTheStatistics)
{
  // Two columns; the second has a minimum width above everything.
  const std::vector<TColStatistics> stats =
      ColumnStatistics({40, 30}, {0, 90}, {{20, 50}, {60, 0}}, 5);
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].Counter, 3);
  EXPECT_EQ(stats[0].Min, 20 + 10);
  EXPECT_EQ(stats[0].Max, 60 + 10);
  EXPECT_DOUBLE_EQ(stats[0].Avg, 40 + 10);
  // From 40, 20 and 60 the mean of the squares minus the squared mean is 1866.67 - 1600, whose
  // root is about 16.3. The space shifts all widths alike and so does not enter.
  EXPECT_NEAR(stats[0].Std, std::sqrt((1600 + 400 + 3600) / 3.0 - 1600), 1e-9);
  EXPECT_EQ(stats[0].Final, 70);
  EXPECT_EQ(stats[1].Counter, 2) << "an empty cell does not count";
  // Header and cell reach 30 and 50, so the minimum of 90 decides; with the space it becomes 100.
  EXPECT_EQ(stats[1].Max, 90 + 10);
  EXPECT_EQ(stats[1].Final, 100);
}

// ---- bands, memos and tables

struct Output {
  QString text;
  int x;
  int top;
  int page;
};

class ReportTest : public ::testing::Test {
protected:
  void SetUp() override { UseRoundMetrics(report); }

  // Returns a callback that appends each text to the given list. It keeps a reference to the list,
  // which must therefore outlive the printing, and asks the report for the page at the moment of
  // output.
  TRptOutEvent Recorder(std::vector<Output>& into)
  {
    return [this, &into](TRptBasic*, int L, int T, int, int, const QString& text, const QFont&) {
      into.push_back({text, L, T, report.CurrentPage()});
    };
  }

  // A preview page with the footer and header sent to `bands` and the client
  // elements to `client`.
  void Print(int maxPage, int width = 1000, int height = 20 * kLineHeight, bool redirect = true,
             int minPage = 1)
  {
    // Redirected texts reach the lists instead of the canvas. Tests that look at drawn texts must
    // pass false.
    if (redirect) {
      report.Header()->RedirectOutput(Recorder(bands));
      report.Footer()->RedirectOutput(Recorder(bands));
      report.RedirectOutput(Recorder(client));
    }
    PreviewPage page(width, height);
    TTargetInfo& target = page.target;
    target.MinPrintPage = minPage;
    target.MaxPrintPage = maxPage;
    report.OutputText(&target);
    // Copied out because the page and its recording device are gone when this method returns.
    lines = page.Engine().lines;
    drawn = page.Engine().texts;
  }

  // A table of one column "Name" and 30 rows "row 1" ... "row 30".
  void NameTable()
  {
    TRptTable* table = report.AddTable();
    // The dimensions are set before labels are addressed. Rows and columns count from 1, and the
    // header cells are reached through Columns().
    table->SetDims(30, 1);
    table->Columns()->GetLabel(1)->Caption = QStringLiteral("Name");
    for (int r = 1; r <= 30; ++r)
      table->GetLines(r)->GetLabel(1)->Caption = QStringLiteral("row %1").arg(r);
  }

  static std::vector<QString> Texts(const std::vector<Output>& outputs)
  {
    std::vector<QString> result;
    for (const Output& out : outputs)
      result.push_back(out.text);
    return result;
  }

  TRptReport report;
  std::vector<Output> bands;
  std::vector<Output> client;
  std::vector<RecordingEngine::Line> lines;
  std::vector<RecordingEngine::Text> drawn;
};

TEST_F(ReportTest, FooterHasTheFileThePageOfPagesAndTheDate)
{
  report.Footer()->Left()->Caption = QStringLiteral("photos.txt");
  report.Footer()->Right()->Caption = QStringLiteral("=[Date]");
  report.AddLabel(QStringLiteral("Hello"));
  Print(1);
  ASSERT_EQ(bands.size(), 3u) << "the header without captions prints nothing";
  // Outputs arrive from left to right. The centre caption is not set here, so the page number
  // comes from the report's default.
  EXPECT_EQ(bands[0].text, "photos.txt");
  EXPECT_EQ(bands[0].x, 0);
  EXPECT_EQ(bands[1].text, "1 of 1");
  // Centred: (1000 - 6 characters) / 2.
  EXPECT_EQ(bands[1].x, (1000 - 6 * kCharWidth) / 2);
  // The date varies in value and length. The test just requires that the placeholder was replaced,
  // and computes the right-aligned position from the actual length.
  EXPECT_FALSE(bands[2].text.contains("=["));
  EXPECT_EQ(bands[2].x, 1000 - bands[2].text.size() * kCharWidth);
  // The footer: one line above its text at the bottom of the page.
  EXPECT_EQ(bands[0].top, 20 * kLineHeight - 2 * kLineHeight);
  // The header takes no space: the label is at the top.
  ASSERT_EQ(client.size(), 1u);
  EXPECT_EQ(client[0].top, 0);
}

TEST_F(ReportTest, HeaderTakesItsLineAndTheSpaceBelowIt)
{
  report.Header()->Center()->Caption = QStringLiteral("Title");
  report.AddLabel(QStringLiteral("Body"));
  Print(1);
  ASSERT_FALSE(bands.empty());
  EXPECT_EQ(bands[0].text, "Title");
  EXPECT_EQ(bands[0].top, 0);
  ASSERT_EQ(client.size(), 1u);
  // One line for the header text and one blank line below it, so the body starts at 100.
  EXPECT_EQ(client[0].top, 2 * kLineHeight);
}

TEST_F(ReportTest, FooterTopEdgeIsALineOverTheText)
{
  report.Footer()->SetBorderWidth(rptbEdgeTop, rptbwMed);
  report.AddLabel(QStringLiteral("Body"));
  Print(1);
  // At 300 pixels per inch 3/300 inch is 3 pixels, across the page right
  // above the footer text.
  auto edge = std::find_if(lines.begin(), lines.end(), [](const RecordingEngine::Line& line) {
    // Looks for a horizontal line at 950, the top of the last text line. The client and footer
    // texts are redirected, but the borders are still drawn on the canvas.
    return line.line.y1() == line.line.y2() && line.line.y1() == 20 * kLineHeight - kLineHeight;
  });
  ASSERT_NE(edge, lines.end());
  EXPECT_EQ(edge->width, 3);
  EXPECT_EQ(edge->line.x1(), 0);
  EXPECT_EQ(edge->line.x2(), 1000);
}

TEST_F(ReportTest, MemoLinesRunOntoTheNextPage)
{
  // 20 lines a page, the footer takes 2: 18 lines of client area.
  QStringList words;
  // Two digits with a leading zero give the words equal width. Two words and a blank would need 7
  // characters, so no line holds more than one.
  for (int i = 0; i < 25; ++i)
    words << QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0'));
  // One word per line: each is 3 characters in a page 5 characters wide.
  report.AddMemo(words.join(u' '));
  Print(2, 5 * kCharWidth);
  EXPECT_EQ(report.NumPages(), 2);
  ASSERT_EQ(client.size(), 25u);
  EXPECT_EQ(client[17].text, "w17");
  EXPECT_EQ(client[17].page, 1);
  EXPECT_EQ(client[18].text, "w18");
  EXPECT_EQ(client[18].page, 2);
  EXPECT_EQ(client[18].top, 0);
  std::vector<QString> footers;
  for (const Output& out : bands)
    if (out.text.contains(" of "))
      footers.push_back(out.text);
  // The first footer already shows the total of 2, so the pages are counted before the first one
  // is output.
  EXPECT_EQ(footers, (std::vector<QString>{"1 of 2", "2 of 2"}));
}

TEST_F(ReportTest, PagesOutsideTheRangeAreLaidOutButNotDrawn)
{
  for (int i = 0; i < 30; ++i)
    report.AddLabel(QStringLiteral("label %1").arg(i));
  Print(2, 1000, 20 * kLineHeight, true, 2);
  EXPECT_EQ(report.NumPages(), 2);
  // Labels 0 to 17 fill page 1, which is outside the range; the remaining 12 are output at the
  // same places as in a full print.
  ASSERT_EQ(client.size(), 12u);
  EXPECT_EQ(client.front().text, "label 18");
  EXPECT_EQ(client.front().top, 0);
  for (const Output& out : client)
    EXPECT_EQ(out.page, 2);
}

TEST_F(ReportTest, AWideAutoBreakTableContinuesInParts)
{
  TRptTable* table = report.AddTable();
  // Without column space the widest cell decides: cell11 has 6 characters, 60 pixels, so two
  // columns fill the 120 pixels exactly and the third goes into the next part.
  table->ColSpace = 0;
  table->SetDims(2, 3);
  for (int c = 1; c <= 3; ++c) {
    table->Columns()->GetLabel(c)->Caption = QStringLiteral("head%1").arg(c);
    for (int r = 1; r <= 2; ++r)
      table->GetLines(r)->GetLabel(c)->Caption = QStringLiteral("cell%1%2").arg(r).arg(c);
  }
  // Columns are 5 characters wide; two fit in 120 pixels.
  Print(1, 120);
  const std::vector<QString> texts = Texts(client);
  // A part is complete, with header and rows, before the marker and the next part follow. The 8
  // lines fit on the one page that is printed.
  const std::vector<QString> expected{
      "head1", "head2",  "cell11", "cell12", "cell21", "cell22", "<table continued>",
      "head3", "cell13", "cell23"};
  EXPECT_EQ(texts, expected);
}

TEST_F(ReportTest, ATableRepeatsItsHeaderOnTheNextPage)
{
  NameTable();
  // Drawn on the canvas instead of redirected, because a table repeats its header just in direct
  // output.
  Print(2, 1000, 20 * kLineHeight, false);
  EXPECT_EQ(report.NumPages(), 2);
  // 18 lines a page: the header and 17 rows, then the header again. All
  // pages of a preview land on the same canvas, each after its footer's page
  // number and date.
  const auto footer2 = std::find_if(drawn.begin(), drawn.end(), [](const RecordingEngine::Text& t) {
    return t.text == "2 of 2";
  });
  ASSERT_NE(footer2, drawn.end());
  std::vector<QString> page2;
  // Skips the page number and the date behind it; what follows is the client area of page 2.
  for (auto it = footer2 + 2; it < drawn.end(); ++it)
    page2.push_back(it->text);
  ASSERT_GE(page2.size(), 2u);
  EXPECT_EQ(page2[0], "Name");
  EXPECT_EQ(page2[1], "row 18");
  // The repeated header and rows 18 to 30.
  EXPECT_EQ(page2.size(), 1u + 13u);
}

TEST_F(ReportTest, RedirectedTablesDoNotRepeatTheHeader)
{
  NameTable();
  Print(2);
  // One header and 30 rows for the whole table. Index 18 is therefore row 18, which takes the top
  // of page 2.
  ASSERT_EQ(client.size(), 31u);
  EXPECT_EQ(client[18].text, "row 18");
  EXPECT_EQ(client[18].page, 2);
  EXPECT_EQ(client[18].top, 0);
}

TEST_F(ReportTest, AnElementTallerThanThePageStaysOnOnePage)
{
  // 40 lines of a memo in an 18-line client area that cannot break it: a
  // label of 40 lines on top.
  TRptLabel* label = report.AddLabel(QStringLiteral("tall"));
  label->LinesOnTop = 40;
  report.AddLabel(QStringLiteral("after"));
  Print(3);
  // The label needs more than the 18 lines of any page, so moving it on would not help. It stays
  // on page 1, and the next element starts page 2, although the range allows 3.
  EXPECT_EQ(report.NumPages(), 2);
  ASSERT_EQ(client.size(), 2u);
  EXPECT_EQ(client[0].page, 1);
  EXPECT_EQ(client[1].text, "after");
  EXPECT_EQ(client[1].page, 2);
}

// The sizes follow the default size by fixed steps, here 12 with 16 and 14 for the titles and 10
// for the small font. A new font name reaches the derived fonts except the Courier one, which
// keeps its family.
TEST(ReportFontsTest, DerivedFontsFollowTheDefaultFont)
{
  TRptReport report;
  report.SetFontSize(12);
  EXPECT_EQ(report.FntTitle()->pointSize(), 16);
  EXPECT_TRUE(report.FntTitle()->bold());
  EXPECT_TRUE(report.FntTitle()->italic());
  EXPECT_EQ(report.FntSubTitle1()->pointSize(), 14);
  EXPECT_TRUE(report.FntSubTitle2()->bold());
  EXPECT_EQ(report.FntSubTitle2()->pointSize(), 12);
  EXPECT_EQ(report.FntSmall()->pointSize(), 10);
  EXPECT_EQ(report.FntHeader()->pointSize(), 12);
  const QString courier = report.FntCourier()->family();
  report.SetFontName(QStringLiteral("Serif"));
  EXPECT_EQ(report.FntBold()->family(), "Serif");
  EXPECT_EQ(report.FntCourier()->family(), courier);
}

}  // namespace
