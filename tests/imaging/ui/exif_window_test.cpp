/*
 * Follows EXIF data from a JPEG built in memory to the window that shows it and to the text
 * listing behind its More button. The listing is checked as a plain function from "Name=Value"
 * lines to aligned lines. For the window, WhenShown queues an action before Execute blocks in its
 * modal loop; the action copies out what is on show, and the checks run after Execute has
 * returned. The window's captions are process-wide variables, so a test that changes them has to
 * put them back.
 */
#include "imaging/ui/exif_window.h"

#include "core/language/language_manager.h"
#include "imaging/exif_info.h"
#include "imaging/jpeg/exif_reader.h"
#include "tests/imaging/ui/exif_fixture.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

struct TListingRow {
  const char* name;
  QStringList lines;
  QStringList listing;
};

PICROVA_PRINT_ROW_BY_NAME(TListingRow)

class ExifListing : public testing::TestWithParam<TListingRow> {};

// A pure text comparison that needs no window.
TEST_P(ExifListing, AlignsNamesAndCutsLongValues)
{
  EXPECT_EQ(ExifListingLines(GetParam().lines), GetParam().listing);
}

// Values on both sides of the 48-character limit. The last character of k49 differs from the
// others, so a cut at the wrong place is visible.
const QString k48 = QString(48, u'a');
const QString k49 = QString(48, u'b') + u'c';

// Names end at column 29: "Make" gets 25 spaces and "MakerNote" 20. With ": " behind the name,
// values begin at column 31, and a further piece has 29 spaces in place of the name. A
// 30-character name is neither cut nor padded. Only the first equals sign separates name and
// value.
INSTANTIATE_TEST_SUITE_P(
  Lines, ExifListing,
  testing::Values(
    TListingRow{"NameRightAligned",
                {"Make=Canon"},
                {QString(25, u' ') + "Make: Canon"}},
    TListingRow{"EmptyValueIsUnsupported",
                {"UserComment="},
                {QString(18, u' ') + "UserComment: [Unsupported]"}},
    TListingRow{"FortyEightCharactersStayOnOneLine",
                {"MakerNote=" + k48},
                {QString(20, u' ') + "MakerNote: " + k48}},
    TListingRow{"FortyNineCharactersGiveTwoPieces",
                {"MakerNote=" + k49},
                {QString(20, u' ') + "MakerNote: " + QString(48, u'b'),
                 QString(29, u' ') + ": c"}},
    TListingRow{"RepeatedTagsKeepTheirOwnValues",
                {"XResolution=72/1", "XResolution=180/1"},
                {QString(18, u' ') + "XResolution: 72/1",
                 QString(18, u' ') + "XResolution: 180/1"}},
    TListingRow{"ANameLongerThanTheColumnIsKept",
                {QString(30, u'N') + "=1"},
                {QString(30, u'N') + ": 1"}},
    TListingRow{"ValueKeepsItsEqualsSigns",
                {"Software=a=b"},
                {QString(21, u' ') + "Software: a=b"}}));

TEST(ExifListingMakerNote, GivesPiecesOfFortyEightOnlyTheFirstNamed)
{
  const QString note(3000, u'x');
  const QStringList listing = ExifListingLines({"MakerNote=" + note});
  ASSERT_EQ(listing.size(), 63);  // 62 full pieces and 24 characters left
  EXPECT_TRUE(listing.front().startsWith(QString(20, u' ') + "MakerNote: "));
  QString joined;
  for (const QString& line : listing) {
    // The first line is told apart by its address, as the loop variable refers to the list's own
    // elements.
    if (&line != &listing.front()) {
      EXPECT_TRUE(line.startsWith(QString(29, u' ') + ": ")) << line.toStdString();
    }
    // Drops the 29-character name column and ": ", so that the joined pieces must give back the
    // note without loss or overlap.
    joined += line.mid(31);
    EXPECT_LE(line.size(), 31 + 48);
  }
  EXPECT_EQ(joined, note);
}

// Runs act on the window once it is shown modally.
void WhenShown(std::function<void(TfmExifInfo&)> act)
{
  // The zero timer fires only in an event loop, here the one inside Execute, so WhenShown has to
  // be called before Execute. An ASSERT that fails within act leaves only act; the click on Close
  // still follows and Execute returns.
  QTimer::singleShot(0, [act] {
    auto* form = qobject_cast<TfmExifInfo*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    act(*form);
    form->BtnClose->click();
  });
}

QStringList CameraLines()
{
  using namespace exiffix;
  // Long enough that its listing has to be split into many pieces.
  const QByteArray makerNote(3000, '\x5A');
  // The values are chosen so that the window has something to work out: 28/10 becomes 2.8, and a
  // focal length of 50 with a 35 mm equivalent of 75 gives the factor 1.5.
  const QByteArray tiff =
    Tiff({Text(0x010F, "Canon"), Text(0x0110, "EOS 5D"), Fraction(0x011A, 72, 1),
          Fraction(0x011B, 72, 1)},
         {Fraction(0x829A, 1, 250), Fraction(0x829D, 28, 10), Short(0x8827, 200),
          Text(0x9003, "2019:07:14 15:20:01"), Fraction(0x920A, 50, 1),
          TField{0x927C, 7, std::uint32_t(makerNote.size()), makerNote}, Short(0xA001, 1),
          Long(0xA002, 64), Long(0xA003, 48), Short(0xA405, 75)});
  QByteArray jpeg = JpegWithExif(Picture(64, 48, 1), tiff);
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::ReadOnly);
  QStringList lines;
  // EXPECT, because the ASSERT macros return without a value and do not compile in a function that
  // returns one.
  EXPECT_TRUE(ReadExifTags(buffer, lines));
  return lines;
}

// One "caption|value" string for each top-level item, in the order shown.
QStringList Rows(const QTreeWidget& list)
{
  QStringList rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i)
    rows.append(list.topLevelItem(i)->text(0) + u'|' + list.topLevelItem(i)->text(1));
  return rows;
}

TEST(ExifWindow, ShowsTheFriendlyValuesUnderTheirCaptions)
{
  const QLocale saved;
  // The C locale fixes the decimal point, so that "F/2.8" does not depend on the machine.
  QLocale::setDefault(QLocale::c());
  const QStringList lines = CameraLines();
  TfmExifInfo form;
  EXPECT_EQ(form.windowTitle(), "EXIF Image Information");
  EXPECT_EQ(form.LvExfProperties->headerItem()->text(0), "Property");
  EXPECT_EQ(form.LvExfProperties->headerItem()->text(1), "Value");
  EXPECT_GE(form.minimumWidth(), 360);
  EXPECT_GE(form.minimumHeight(), 300);
  QStringList rows;
  WhenShown([&rows](TfmExifInfo& shown) { rows = Rows(*shown.LvExfProperties); });
  form.Execute("/photos/IMG_0001.JPG", lines);
  // Restored before the first ASSERT, which would leave the test and pass the C locale on to later
  // ones.
  QLocale::setDefault(saved);
  // Guards the indexing below, up to rows[11].
  ASSERT_GE(rows.size(), 12) << rows.join('\n').toStdString();
  EXPECT_EQ(rows[0], "Width|64 Pixel");
  EXPECT_EQ(rows[1], "Height|48 Pixel");
  EXPECT_EQ(rows[2], "Horizontal Resolution|72 dpi");
  EXPECT_EQ(rows[3], "Vertical Resolution|72 dpi");
  EXPECT_EQ(rows[4], "Manufacturer|Canon");
  EXPECT_EQ(rows[5], "Device Model|EOS 5D");
  EXPECT_EQ(rows[6], "Color Space|sRGB");
  EXPECT_EQ(rows[7], "Exposure Time|1/250 sec.");
  EXPECT_EQ(rows[8], "F-Number|F/2.8");
  EXPECT_EQ(rows[9], "ISO Speed|200");
  EXPECT_EQ(rows[10], "Focal Length|50 (x 1.5 = 75) mm");
  // Only the caption is compared, which leaves the date's format open.
  EXPECT_TRUE(rows[11].startsWith("Date|")) << rows[11].toStdString();
}

TEST(ExifWindow, AnImageWithoutExifShowsAnEmptyList)
{
  TfmExifInfo form;
  // Starts at a value no list can have, so a 0 at the end proves that the action ran.
  int count = -1;
  WhenShown([&count](TfmExifInfo& shown) {
    count = shown.LvExfProperties->topLevelItemCount();
  });
  form.Execute("/photos/plain.png", {});
  EXPECT_EQ(count, 0);
}

TEST(ExifWindow, MoreHandsTheImageNameAndTheListingOver)
{
  const QStringList lines = CameraLines();
  TfmExifInfo form;
  int calls = 0;
  QString name;
  QStringList listing;
  // Replaces the handler behind More, so the click reaches this lambda and opens no lister. It
  // gets the name without its folder and the finished lines, not the raw tags.
  form.ShowListing = [&](const QString& AImageName, const QStringList& ALines) {
    ++calls;
    name = AImageName;
    listing = ALines;
  };
  WhenShown([](TfmExifInfo& shown) {
    ASSERT_TRUE(shown.BtnDetails->isEnabled());
    shown.BtnDetails->click();
  });
  form.Execute("/photos/IMG_0001.JPG", lines);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(name, "IMG_0001.JPG");
  EXPECT_EQ(listing, ExifListingLines(lines));
  // The 3000-byte MakerNote runs over several lines, only the first named.
  const auto named = std::count_if(listing.begin(), listing.end(), [](const QString& line) {
    return line.trimmed().startsWith("MakerNote:");
  });
  EXPECT_EQ(named, 1);
  // A tag gives at least one line, so the surplus of more than ten comes from values that were
  // split.
  EXPECT_GT(listing.size(), lines.size() + 10);
}

TEST(ExifWindow, MoreIsDisabledWithoutAListing)
{
  TfmExifInfo form;
  form.ShowListing = nullptr;
  // Starts as true, so the test also fails if the action never runs.
  bool enabled = true;
  WhenShown([&enabled](TfmExifInfo& shown) { enabled = shown.BtnDetails->isEnabled(); });
  form.Execute("/photos/IMG_0001.JPG", {"Make=Canon"});
  EXPECT_FALSE(enabled);
}

TEST(ExifWindow, RegistersItsTextsUnderItsOwnUnit)
{
  // Not used by name again: it is built so that the texts are registered before they are read.
  // Earlier tests in the same process build such windows too, so the equal sizes also show that a
  // repeated registration adds no duplicates.
  const TfmExifInfo form;
  const auto& vars = LanguagesManager().UnitTranslation("fmexif").Vars();
  EXPECT_EQ(vars.size(), ExifTexts().size());
  EXPECT_EQ(ExifTexts().size(), 15u);
  EXPECT_EQ(ExifText(TExifText::Orientation), "Orientation");
}

TEST(ExifWindow, CaptionsComeFromTheRegisteredTexts)
{
  const TfmExifInfo first;
  // These point at the variables themselves, not at copies, so writing through them changes what
  // the next window shows.
  QString* property = nullptr;
  QString* make = nullptr;
  for (const TTranslateItem& item : LanguagesManager().UnitTranslation("fmexif").Vars()) {
    if (item.ID == "*slngLvProperty")
      property = item.varStr;
    if (item.ID == "*slngExf_Make")
      make = item.varStr;
  }
  ASSERT_NE(property, nullptr);
  ASSERT_NE(make, nullptr);
  // What a language would write into the variables.
  *property = "Eigenschaft";
  *make = "Hersteller";
  // Built after the change, because the header is expected to carry the new text. The variables
  // get their English texts back before the checks, as later tests in the process read them too.
  TfmExifInfo form;
  QStringList rows;
  WhenShown([&rows](TfmExifInfo& shown) { rows = Rows(*shown.LvExfProperties); });
  form.Execute("/photos/IMG_0001.JPG", {"Make=Canon"});
  const QString header = form.LvExfProperties->headerItem()->text(0);
  *property = "Property";
  *make = "Manufacturer";
  EXPECT_EQ(header, "Eigenschaft");
  EXPECT_EQ(rows, QStringList{"Hersteller|Canon"});
}

// A picture to look at: with PICROVA_SHOT_DIR set, the window of a camera's
// JPEG written there as a PNG file.
TEST(ExifWindowLook, WritesTheWindow)
{
  const QString target = qEnvironmentVariable("PICROVA_SHOT_DIR");
  if (target.isEmpty())
    GTEST_SKIP() << "set PICROVA_SHOT_DIR to write the picture";
  ASSERT_TRUE(QDir().mkpath(target));
  TfmExifInfo form;
  // Even an empty handler keeps More enabled in the picture; a null one disables it.
  form.ShowListing = [](const QString&, const QStringList&) {};
  form.resize(420, 360);
  bool saved = false;
  // The picture has to be taken while the window is up, as Execute returns only after it has
  // closed.
  WhenShown([&saved, &target](TfmExifInfo& shown) {
    saved = shown.grab().save(target + "/exif_window.png");
  });
  const QStringList lines = CameraLines();
  form.Execute("/photos/IMG_0001.JPG", lines);
  EXPECT_TRUE(saved);
  // The text file repeats the listing under the image's name, for reading next to the picture.
  QStringList listing{"IMG_0001.JPG"};
  listing += ExifListingLines(lines);
  testenv::WriteFile(target + "/exif_listing.txt", listing.join(u'\n').toUtf8());
}

}  // namespace
