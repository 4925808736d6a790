/*
 * Checks how a label lays out, measures and prints its caption. The layout tests call the layout
 * function directly with fixed character and line sizes, so positions can be worked out by hand;
 * the extent tests reach the same sizes through a label whose metrics are overridden. Further
 * tests cover the initial state, macro captions and copying. The last one prints with a real font
 * and judges only the shape of the ink, because glyph sizes differ between machines.
 */
#include "printing/label_legend.h"

#include "printing/field_evaluator.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QImage>

#include <optional>
#include <vector>

namespace {

// Every character 10 wide, every line 20 high.
const TFixedTextMetrics kMetrics(10, 20, 16);

// One layout case: the inputs come first, from the text to the rectangle offered, followed by the
// expected measured rectangle, text pieces and drawing angle. Each piece is a start position with
// its text.
struct LabelRow {
  const char* name;
  QString text;
  TLabelFrames frames;
  TAlignment alignment;
  TTextOrientation orientation;
  QString left;
  QString right;
  QRect rect;
  QRect measured;
  std::vector<TTextPiece> pieces;
  float angle;
};
PICROVA_PRINT_ROW_BY_NAME(LabelRow)

class LabelLayoutTest : public ::testing::TestWithParam<LabelRow> {};

TEST_P(LabelLayoutTest, MeasuredRectangleAndPieces)
{
  const LabelRow& row = GetParam();
  const TLabelTextLayout layout = LayoutLabelText(kMetrics, row.text, row.frames, row.alignment,
                                                  row.orientation, row.left, row.right, row.rect);
  EXPECT_EQ(layout.Rect, row.measured);
  EXPECT_EQ(layout.Angle, row.angle);
  // An assertion, because the loop below indexes the pieces by the row's count.
  ASSERT_EQ(layout.Pieces.size(), qsizetype(row.pieces.size()));
  for (std::size_t i = 0; i < row.pieces.size(); ++i)
    EXPECT_EQ(layout.Pieces[qsizetype(i)], row.pieces[i]) << "piece " << i;
}

const QRect kWide(0, 0, 200, 100);
// Turned text runs along the 200 high side. Centred, its 40 units start at 100 + 20 = 120 and run
// up, or start at 100 - 20 = 80 and run down. Across, the frames and one line take 10 + 20 + 10 =
// 40. Text turned down is placed at x 30, a line height further right than text turned up at x 10.
const QRect kTall(0, 0, 100, 200);
// In the order left, right, top, bottom: the first two count characters, the last two lines.
const TLabelFrames kDefault{1, 1, 0, 0};

// For flat text, "abc" is 30 wide and a frame 10, so it measures 50. Centred it starts at 10 +
// (180 - 30) / 2 = 85, and right aligned at 200 - 10 - 30 = 160. Tabs fill up to column 8, so "a",
// 7 spaces and "b" take 90 + 20 = 110. Frames may exceed the rectangle: 8 characters on both sides
// leave one cell, 80 + 10 + 80 = 170 wide, in a rectangle of 100. Fractions are cut: 2.5 + 20
// gives 22.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelLayoutTest,
    ::testing::Values(
        LabelRow{"FlatLeft", "abc", kDefault, taLeftJustify, toRot_0, "", "", kWide,
                 QRect(0, 0, 50, 20), {{10, 0, "abc"}}, 0},
        LabelRow{"FlatCentredMeasuresTheText", "abc", kDefault, taCenter, toRot_0, "", "",
                 kWide, QRect(0, 0, 50, 20), {{85, 0, "abc"}}, 0},
        LabelRow{"FlatTabsGoToStopsOfEightFromEachLineStart", "a\tb\n\tc", kDefault,
                 taLeftJustify, toRot_0, "", "", kWide, QRect(0, 0, 110, 40),
                 {{10, 0, "a       b"}, {10, 20, "        c"}}, 0},
        LabelRow{"FlatRight", "abc", kDefault, taRightJustify, toRot_0, "", "", kWide,
                 QRect(0, 0, 50, 20), {{160, 0, "abc"}}, 0},
        LabelRow{"TopAndBottomFramesInLines", "abc", TLabelFrames{1, 1, 0.5f, 1}, taLeftJustify,
                 toRot_0, "", "", kWide, QRect(0, 0, 50, 50), {{10, 10, "abc"}}, 0},
        LabelRow{"WrapsAtTheFrame", "aaaa bbbb", kDefault, taLeftJustify, toRot_0, "", "",
                 QRect(0, 0, 80, 100), QRect(0, 0, 60, 40), {{10, 0, "aaaa"}, {10, 20, "bbbb"}},
                 0},
        LabelRow{"AddOnTextsKeepTheWidth", "mid", kDefault, taLeftJustify, toRot_0, "L", "R",
                 kWide, QRect(0, 0, 200, 20),
                 {{10, 0, "L"}, {180, 0, "R"}, {30, 0, "mid"}}, 0},
        LabelRow{"TurnedUpIsOneLineWide", "abcd", kDefault, taCenter, toRot_90, "", "", kTall,
                 QRect(0, 0, 40, 40), {{10, 120, "abcd"}}, 90},
        LabelRow{"TurnedUpRightAligned", "abcd", kDefault, taRightJustify, toRot_90, "", "",
                 kTall, QRect(0, 0, 40, 40), {{10, 40, "abcd"}}, 90},
        LabelRow{"TurnedUpLeftAligned", "abcd", kDefault, taLeftJustify, toRot_90, "", "", kTall,
                 QRect(0, 0, 40, 40), {{10, 190, "abcd"}}, 90},
        LabelRow{"TurnedDownCentred", "abcd", kDefault, taCenter, toRot_270, "", "", kTall,
                 QRect(0, 0, 40, 40), {{30, 80, "abcd"}}, -90},
        LabelRow{"TurnedDownRightAligned", "abcd", kDefault, taRightJustify, toRot_270, "", "",
                 kTall, QRect(0, 0, 40, 40), {{30, 160, "abcd"}}, -90},
        LabelRow{"TurnedDownLeftAligned", "abcd", kDefault, taLeftJustify, toRot_270, "", "",
                 kTall, QRect(0, 0, 40, 40), {{30, 0, "abcd"}}, -90},
        LabelRow{"LeftHeaderFrames", "abcd", TLabelFrames{0.25f, 0, 0, 0}, taCenter, toRot_90,
                 "", "", kTall, QRect(0, 0, 22, 40), {{2, 120, "abcd"}}, 90},
        LabelRow{"UpsideDownDrawsNothing", "abcd", kDefault, taCenter, toRot_180, "", "", kTall,
                 QRect(0, 0, 100, 200), {}, 0},
        LabelRow{"FramesNeverSqueezeBelowOneCell", "a", TLabelFrames{8, 8, 3, 3}, taLeftJustify,
                 toRot_0, "", "", QRect(0, 0, 100, 100), QRect(0, 0, 170, 140),
                 {{80, 60, "a"}}, 0}));

// A label that measures with the fixed metrics.
class TFixedLabel : public TLabelLegend {
public:
  using TLabelLegend::TLabelLegend;

protected:
  // Replacing the metrics here makes the extents independent of installed fonts. The object is a
  // constant of the file, so the returned reference outlives the label.
  const TTextMetrics& LabelMetrics() override { return kMetrics; }
};

TEST(LabelLegend, CreateState)
{
  TLabelLegend label;
  EXPECT_EQ(label.Caption(), "TLabelLegend");
  EXPECT_TRUE(label.AutoSize());
  EXPECT_EQ(label.BorderStyle(), TBorderStyle::bsNone);
  EXPECT_FALSE(label.isEnabled()) << "mouse input goes to the parent";
  EXPECT_EQ(label.Frames().LeftChars, 1);
  EXPECT_EQ(label.Frames().RightChars, 1);
  EXPECT_EQ(label.Orientation(), toRot_0);
}

TEST(LabelLegend, ExtentsOfAnEmptyLabelAreOneCharacterByOneLine)
{
  TFixedLabel label;
  label.resize(200, 100);
  label.SetScreenTarget();
  // A new label carries its class name as caption, so it has to be cleared to be empty.
  label.SetCaption("");
  QSize size;
  label.GetAlignExtents(size);
  EXPECT_EQ(size, QSize(10, 20));
  label.SetAddOnTextLeft("x");
  label.GetAlignExtents(size);
  // With an add-on text the label keeps its full width of 200 instead of shrinking to the text.
  EXPECT_EQ(size, QSize(200, 20)) << "an add-on text alone is measured";
}

struct ExtentsRow {
  const char* name;
  TTextOrientation orientation;
  TLabelFrames frames;
  QSize size;
};
PICROVA_PRINT_ROW_BY_NAME(ExtentsRow)

class LabelExtentsTest : public ::testing::TestWithParam<ExtentsRow> {};

TEST_P(LabelExtentsTest, OfTheControl)
{
  const ExtentsRow& row = GetParam();
  QWidget parent;
  // The parent owns the label and deletes it when it goes out of scope.
  auto* label = new TFixedLabel(&parent);
  label->resize(200, 300);
  label->SetScreenTarget();
  label->SetCaption("Caption");
  label->SetOrientation(row.orientation);
  label->SetFrameLeftChars(row.frames.LeftChars);
  label->SetFrameRightChars(row.frames.RightChars);
  label->SetFrameTopLines(row.frames.TopLines);
  label->SetFrameBotLines(row.frames.BotLines);
  QSize size;
  EXPECT_TRUE(label->GetAlignExtents(size));
  EXPECT_EQ(size, row.size);
}

// "Caption" is 7 characters, 70 long. Side frames add to the width in characters and top and
// bottom frames to the height in lines, also when the text is turned. Flat with frames: 20 + 70 +
// 5 = 95 by 5 + 20 + 10 = 35. Up with frames: 2.5 + 20, cut to 22, by 20 + 70 = 90.
INSTANTIATE_TEST_SUITE_P(
    Extents, LabelExtentsTest,
    ::testing::Values(ExtentsRow{"Flat", toRot_0, {1, 1, 0, 0}, QSize(90, 20)},
                      ExtentsRow{"FlatWithFrames", toRot_0, {2, 0.5f, 0.25f, 0.5f}, QSize(95, 35)},
                      ExtentsRow{"Up", toRot_90, {1, 1, 0, 0}, QSize(40, 70)},
                      ExtentsRow{"UpWithFrames", toRot_90, {0.25f, 0, 1, 0}, QSize(22, 90)},
                      ExtentsRow{"Down", toRot_270, {1, 1, 0, 0}, QSize(40, 70)},
                      ExtentsRow{"DownWithFrames", toRot_270, {0, 0.25f, 0, 0.5f}, QSize(22, 80)}));

TEST(LabelLegend, MacroCaptionWithAndWithoutAnEvaluator)
{
  TFieldSources sources = DefaultFieldSources();
  // Set before the evaluator is built from these sources, so that it starts out with the fixed
  // time.
  sources.Now = [] { return QDateTime(QDate(2024, 3, 9), QTime(8, 5)); };
  TFieldEvaluator evaluator(sources);
  TLabelLegend label;
  label.SetAlignment(taCenter);
  label.SetCaption("=[Date]");
  // Without an evaluator the caption comes back unchanged, macro included.
  EXPECT_EQ(label.EvaluatedCaption(), "=[Date]");
  label.SetFieldEvaluator(&evaluator);
  const QString date = label.EvaluatedCaption();
  EXPECT_NE(date, "=[Date]");
  // Only the day's digit is checked, because the order and padding of a short date depend on the
  // locale.
  EXPECT_TRUE(date.contains("9")) << date.toStdString();
}

TEST(LabelLegend, AssignCopiesTheLook)
{
  // Declared before the labels, so it outlives both of them; the copy refers to this same
  // evaluator and not to one of its own.
  TFieldEvaluator evaluator;
  TLabelLegend source;
  source.SetCaption("Title");
  source.SetAlignment(taRightJustify);
  source.SetOrientation(toRot_270);
  source.SetFrameTopLines(2);
  source.SetAddOnTextLeft("L");
  source.SetAddOnTextRight("R");
  source.SetFieldEvaluator(&evaluator);
  TLabelLegend copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.Caption(), "Title");
  EXPECT_EQ(copy.Alignment(), taRightJustify);
  EXPECT_EQ(copy.Orientation(), toRot_270);
  EXPECT_EQ(copy.Frames().TopLines, 2);
  EXPECT_EQ(copy.AddOnTextLeft(), "L");
  EXPECT_EQ(copy.AddOnTextRight(), "R");
  EXPECT_EQ(copy.FieldEvaluator(), &evaluator);
}

// Printed on a bitmap, a label turned upwards puts its ink in one text
// height of width at the left, reading upwards.
TEST(LabelLegend, TurnedTextIsDrawnTurned)
{
  QWidget parent;
  auto* label = new TLabelLegend(&parent);
  label->SetCaption("MMMMMMMM");
  label->SetOrientation(toRot_90);
  // Without side frames the ink has to start at the left edge, so its right end can be compared
  // with one line height.
  label->SetFrameLeftChars(0);
  label->SetFrameRightChars(0);
  label->SetAlignment(taCenter);
  parent.show();
  QImage page(60, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  TCanvas canvas;
  ASSERT_TRUE(canvas.Begin(&page));
  TTargetInfo target(tdBitmap, 96, &canvas);
  target.OutRect = page.rect();
  label->Print(&target);
  canvas.Release();
  // The bounds start out crossed, so the first dark pixel sets all four, and maxX stays at -1 if
  // there is none. Pixels lighter than mid grey, such as faint smoothed edges, are not counted.
  int minX = page.width(), maxX = -1, minY = page.height(), maxY = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0) << "no ink";
  const TFontTextMetrics metrics(canvas.Font(), &page);
  // One pixel of tolerance for rounding and smoothing.
  EXPECT_LE(maxX, int(metrics.Height()) + 1);
  // Eight wide letters in a row are far longer than one line is high, so flat text would fail this
  // check.
  EXPECT_GT(maxY - minY, 3 * (maxX - minX)) << "the text runs down the page";
}

}  // namespace
