// The preferences dialog's rules: the thumbnail size items, what the number
// fields store and show, and the walk that registers the checked file types
// on a settings store and desktop folders of the test's own, answering its
// questions from a script.
#include "app/logic/options_rules.h"

#include "core/files/file_associate.h"
#include "core/message_sink.h"
#include "imaging/thumbs/folder_scan.h"
#include "platform/desktop_entries.h"
#include "platform/registry_store.h"
#include "tests/app/logic/private_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// ---- thumbnail sizes

struct TSizeRow {
  const char* name;
  std::int32_t size;
  // The expected size itself, not its index, so a row stays valid if sizes are added elsewhere in
  // the list.
  std::int32_t item;
};
PICROVA_PRINT_ROW_BY_NAME(TSizeRow)

class NearestThumbSize : public ::testing::TestWithParam<TSizeRow> {};

// On equal distance the earlier item wins: 110 is 10 away from both 100 and 120 and gives 100.
TEST_P(NearestThumbSize, PicksTheNearestItemAndTheFirstOnATie)
{
  EXPECT_EQ(kThumbSizes[std::size_t(NearestThumbSizeIndex(GetParam().size))], GetParam().item);
}

// The extreme row guards the distance calculation: the smallest 32-bit number minus 50 does not
// fit into 32 bits, so the difference needs a wider type to end at 50.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NearestThumbSize,
    ::testing::Values(TSizeRow{"Exact", 150, 150}, TSizeRow{"TieBetween100And120", 110, 100},
                      TSizeRow{"TieBetween180And200", 190, 180}, TSizeRow{"NearerTheUpper", 178, 180},
                      TSizeRow{"NearerTheLower", 57, 50}, TSizeRow{"BelowAll", 0, 50},
                      TSizeRow{"AboveAll", 4000, 300},
                      TSizeRow{"Extreme", std::numeric_limits<std::int32_t>::min(), 50}));

TEST(ThumbSizeCaption, TheDefaultSaysSo)
{
  EXPECT_EQ(ThumbSizeCaption(100), "100 x 100 pixels (default)");
  EXPECT_EQ(ThumbSizeCaption(65), "65 x 65 pixels");
  EXPECT_EQ(kThumbSizes.front(), 50);
  EXPECT_EQ(kThumbSizes.back(), 300);
}

// ---- number fields

class TUsLocale {
 public:
  // Field texts depend on the default locale, so the tests fix one with a decimal point. The
  // destructor goes back to the system's locale, not to whichever was set before, so these objects
  // should not be nested.
  TUsLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~TUsLocale() { QLocale::setDefault(QLocale::system()); }
};

struct TFieldRow {
  const char* name;
  // The field's rule, wrapped to return a double so that rules with different result types fit one
  // table.
  std::function<double(double)> take;  // the stored value, as a number
  double typed;
  double stored;
  double shownFactor;  // stored / shownFactor is what the field shows again
  const char* shown;
};
PICROVA_PRINT_ROW_BY_NAME(TFieldRow)

class FieldRules : public ::testing::TestWithParam<TFieldRow> {};

// Runs a value both ways: the typed number is turned into the stored one, and the stored one is
// divided by its factor and shown as text. The comparison is made in single precision because the
// crop factor row expects a float.
TEST_P(FieldRules, ClampsRoundsAndShowsOneDecimal)
{
  const TUsLocale locale;
  const TFieldRow& row = GetParam();
  const double stored = row.take(row.typed);
  EXPECT_FLOAT_EQ(stored, row.stored);
  EXPECT_EQ(OneDecimalText(stored / row.shownFactor), row.shown);
}

const auto kSlide = [](double s) { return double(SlideShowDelayMSOfField(s)); };
const auto kFade = [](double s) { return double(CrossFadeMSOfField(s)); };
const auto kCrop = [](double f) { return double(CropFactorOfField(f)); };
const auto kPrnSize = [](double mm) { return double(ThumbNailPrnSizeOfField(mm)); };
const auto kOffset = [](double mm) { return double(ThumbNailPrnOffsetOfField(mm)); };
// Far outside any integer type, so the rule has to limit the number before converting it; the
// other way round the conversion would be undefined.
constexpr double kHuge = 1e300;

// Some rows show rounding twice. 2.0006 seconds are 2000.6 and become 2001 ms, shown as "2.0";
// 36.06 mm become 361 tenths, shown as "36.1". An offset of 0.04 mm rounds to 0 tenths and is then
// raised to 1, so the lower limit must also hold after rounding. 1.55 as a float lies just below
// 1.55 and is shown as "1.5".
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldRules,
    ::testing::Values(
        TFieldRow{"SlideShowBelowTheLeast", kSlide, 0.05, 100, 1000, "0.1"},
        TFieldRow{"SlideShowAboveAnHour", kSlide, 5000, 3600000, 1000, "3600.0"},
        TFieldRow{"SlideShowRoundsToTheMillisecond", kSlide, 2.0006, 2001, 1000, "2.0"},
        TFieldRow{"SlideShowHugeNumber", kSlide, kHuge, 3600000, 1000, "3600.0"},
        TFieldRow{"SlideShowNegative", kSlide, -3, 100, 1000, "0.1"},
        TFieldRow{"CrossFadeBelowTheLeast", kFade, 0.01, 100, 1000, "0.1"},
        TFieldRow{"CrossFadeAboveHalfAMinute", kFade, 31, 30000, 1000, "30.0"},
        TFieldRow{"CrossFadeInRange", kFade, 2.5, 2500, 1000, "2.5"},
        TFieldRow{"CropFactorBelowOne", kCrop, 0.5, 1, 1, "1.0"},
        TFieldRow{"CropFactorAboveTen", kCrop, 12, 10, 1, "10.0"},
        TFieldRow{"CropFactorKeepsItsFraction", kCrop, 1.55, 1.55f, 1, "1.5"},
        TFieldRow{"CropFactorHugeNumber", kCrop, kHuge, 10, 1, "10.0"},
        TFieldRow{"PrintSizeBelowTenMillimetres", kPrnSize, 5, 100, 10, "10.0"},
        TFieldRow{"PrintSizeAboveTwoHundred", kPrnSize, 300, 2000, 10, "200.0"},
        TFieldRow{"PrintSizeRoundsToTenths", kPrnSize, 36.06, 361, 10, "36.1"},
        TFieldRow{"PrintSizeHugeNumber", kPrnSize, -kHuge, 100, 10, "10.0"},
        TFieldRow{"OffsetZeroIsATenth", kOffset, 0, 1, 10, "0.1"},
        TFieldRow{"OffsetRoundedToZeroIsATenth", kOffset, 0.04, 1, 10, "0.1"},
        TFieldRow{"OffsetNegative", kOffset, -5, 1, 10, "0.1"},
        TFieldRow{"OffsetAboveTwenty", kOffset, 25, 200, 10, "20.0"},
        TFieldRow{"OffsetInRange", kOffset, 2, 20, 10, "2.0"}));

TEST(FieldNumber, OnlyAFiniteNumberCounts)
{
  const TUsLocale locale;
  EXPECT_EQ(FieldNumber(" 2.5 "), 2.5);
  EXPECT_EQ(FieldNumber("1e3"), 1000.0);
  // Besides plain nonsense, these are texts a number parser may accept: "nan" and "inf" have a
  // meaning as doubles, and "1e999" is well formed but beyond the range of a double.
  for (const char* text : {"", "abc", "2,5,", "nan", "inf", "-inf", "1e999"})
    EXPECT_FALSE(FieldNumber(text)) << text;
  // A value is shown without a group separator, so that the field takes it
  // back as it stands.
  EXPECT_EQ(OneDecimalText(3600), "3600.0");
  EXPECT_EQ(FieldNumber(OneDecimalText(3600)), 3600.0);
}

// ---- the association walk

const QString kFilter =
    "All (*.bmp;*.gif;*.ico;*.jpg;*.png)|*.bmp;*.gif;*.ico;*.jpg;*.png"
    "|Windows Bitmap (*.bmp)|*.bmp|CompuServe GIF (*.gif)|*.gif|Icon (*.ico)|*.ico"
    "|JPEG Image (*.jpg)|*.jpg|Portable Network Graphics (*.png)|*.png";

bool Owned(const QString& extension)
{
  return TRegFileAssociate().CheckExtensionRegistered("orvane.image", extension);
}

// The key is opened read-only, so asking whether the command was written cannot create it.
bool ShellIntegrationWritten()
{
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  return reg.OpenKeyReadOnly("\\orvane.image\\shell\\open\\command");
}

class AssociationWalk : public ::testing::Test {
 protected:
  // The filter source is set outside the fixture's own members, so the destructor has to clear it
  // again, or later tests would still see this list.
  AssociationWalk() { SetGraphicFilterSource([] { return kFilter; }); }
  ~AssociationWalk() override { SetGraphicFilterSource({}); }

  // The page's rows, the named ones checked.
  std::vector<TAssociationRow> Rows(const QStringList& checked)
  {
    // The rows come from the real lookup and just their check marks are replaced, so descriptions
    // and order are the ones the walk would get in use.
    std::vector<TAssociationRow> rows = AssociationRows(AssociationExtensions(), associations);
    for (TAssociationRow& row : rows)
      row.Checked = checked.contains(row.Extension);
    return rows;
  }
  QStringList Asked() const
  {
    QStringList asked;
    // Errors are recorded in the same sink, so just the confirmations count. The third part of the
    // text between "\r" marks is, for example, ".png (Portable Network Graphics)", and its first
    // word is the extension.
    for (const TMessageRequest& message : sink.Messages())
      if (message.dlgType == mtConfirmation)
        asked << message.msg.section(u'\r', 2, 2).section(u' ', 0, 0);
    return asked;
  }

  TPrivateStore store;
  TPrivateData data;
  TDesktopAssociations associations;
  // The sink must be declared before the scoped object that takes its address, so that it is
  // destroyed after it.
  TRecordingMessageSink sink;
  TScopedMessageSink scoped{&sink};
};

// The filter names five single types; the icon is left out, which gives four rows. Registering gif
// beforehand shows that a row starts checked when its type is owned already.
TEST_F(AssociationWalk, TheRowsAreTheImageTypesButIconsWithTheirOwner)
{
  ASSERT_TRUE(associations.RegisterExtension(".gif"));
  const std::vector<TAssociationRow> rows = AssociationRows(AssociationExtensions(), associations);
  ASSERT_EQ(rows.size(), 4u);
  const QStringList expected{"bmp", "gif", "jpg", "png"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Extension, expected[qsizetype(i)]);
    EXPECT_EQ(rows[i].Checked, rows[i].Extension == "gif") << rows[i].Extension.toStdString();
  }
  EXPECT_EQ(rows[3].Description, "Portable Network Graphics");
  EXPECT_EQ(AssociationConfirmText(rows[3]),
            "Please confirm:\rAre you sure ou want to associate all files with extension\r"
            ".png (Portable Network Graphics)\rto Orvane Picrova?");
}

struct TWalkRow {
  const char* name;
  QStringList owned;    // before the walk
  QStringList checked;
  // One answer for each question, in the order asked; after a yes to all or a cancel no more are
  // needed.
  std::vector<int> answers;
  QStringList asked;
  QStringList ownedAfter;
  bool shellIntegration;
  bool cancelled;
};
PICROVA_PRINT_ROW_BY_NAME(TWalkRow)

class AssociationAnswers : public AssociationWalk, public ::testing::WithParamInterface<TWalkRow> {};

TEST_P(AssociationAnswers, RegistersWhatTheAnswersSay)
{
  const TWalkRow& row = GetParam();
  for (const QString& extension : row.owned)
    ASSERT_TRUE(associations.RegisterExtension(u'.' + extension));
  // The answers must be queued before the walk, since it asks its questions while it runs.
  for (const int answer : row.answers)
    sink.QueueAnswer(answer);
  const TAssociationWalk walk = RegisterCheckedExtensions(Rows(row.checked), associations);
  EXPECT_EQ(Asked(), row.asked);
  QStringList owned;
  // The extensions are tried in this fixed order, so ownedAfter has to list them the same way.
  for (const char* extension : {"bmp", "gif", "jpg", "png"})
    if (Owned(QStringLiteral(".") + extension))
      owned << extension;
  EXPECT_EQ(owned, row.ownedAfter);
  EXPECT_EQ(ShellIntegrationWritten(), row.shellIntegration);
  EXPECT_EQ(walk.Cancelled, row.cancelled);
  EXPECT_FALSE(walk.Failed);
}

// A cancel keeps what was registered before it and leaves the later rows alone: bmp stays, and png
// keeps its owner although it is unchecked. Without a cancel, an unchecked type that was owned is
// given back, as gif is. A no leaves the type as it was, so jpg stays owned. The shell command is
// written just when the walk itself registered something.
INSTANTIATE_TEST_SUITE_P(
    Answers, AssociationAnswers,
    ::testing::Values(
        TWalkRow{"YesRegistersEachAfterItsQuestion", {}, {"bmp", "png"}, {mrYes, mrYes}, {".bmp", ".png"},
                 {"bmp", "png"}, true, false},
        TWalkRow{"NoSkipsTheRow", {}, {"bmp", "png"}, {mrNo, mrYes}, {".bmp", ".png"}, {"png"}, true, false},
        TWalkRow{"YesToAllAsksNoMore", {}, {"bmp", "gif", "png"}, {mrYesToAll}, {".bmp"},
                 {"bmp", "gif", "png"}, true, false},
        TWalkRow{"CancelEndsTheWalkAndLeavesTheRest", {"png"}, {"bmp", "jpg"}, {mrYes, mrCancel},
                 {".bmp", ".jpg"}, {"bmp", "png"}, true, true},
        TWalkRow{"ClosingTheQuestionIsACancel", {}, {"bmp"}, {mrNone}, {".bmp"}, {}, false, true},
        TWalkRow{"UncheckedRowsAreGivenBack", {"gif", "jpg"}, {"jpg"}, {mrNo}, {".jpg"}, {"jpg"}, false,
                 false},
        TWalkRow{"NothingRegisteredWritesNoVerbs", {}, {"png"}, {mrNo}, {".png"}, {}, false, false}));

TEST_F(AssociationWalk, AFailedRegistrationIsReportedAndEndsTheWalk)
{
  // A list of defaults too large to read cannot take the new default.
  const QByteArray large(desktop::kMaxKeyFileBytes + 10, '#');
  testenv::WriteFile(desktop::MimeAppsListPath(), large);
  sink.QueueAnswer(mrYesToAll);
  const TAssociationWalk walk = RegisterCheckedExtensions(Rows({"bmp", "png"}), associations);
  EXPECT_TRUE(walk.Failed);
  // Yes to all was answered, yet the count stays 0, so an accepted question alone does not count
  // as a registration.
  EXPECT_EQ(walk.Registered, 0);
  // One question and one error. The second row asks nothing in any case after a yes to all, so its
  // owner is checked as well to show that it was not registered.
  ASSERT_EQ(sink.Messages().size(), 2u);
  EXPECT_EQ(sink.Messages()[1].dlgType, mtError);
  EXPECT_EQ(sink.Messages()[1].msg, AssociationFailedText());
  EXPECT_TRUE(sink.Messages()[1].msg.startsWith("Could not register file formats.\r"));
  // The walk stopped at the first failure: the second row was never tried.
  EXPECT_EQ(Asked(), QStringList{".bmp"});
  EXPECT_FALSE(Owned(".png"));
  EXPECT_FALSE(ShellIntegrationWritten());
  // The list that could not be read must come out byte for byte the same; a rewrite would lose the
  // user's other defaults.
  EXPECT_EQ(testenv::ReadFile(desktop::MimeAppsListPath()), large);
}

}  // namespace
