/*
 * Checks how the image save options are stored under an application's print settings key and read
 * back. The fixture points XDG_CONFIG_HOME at a temporary folder for the length of a test, so the
 * registry classes work on an empty store. Some tests go through the store and load functions and
 * compare with Same; others plant single values with WriteValue, to see what loading makes of
 * missing, mistyped or out of range data.
 */
#include "imaging/bitmap/save_options.h"

#include "core/system/user_registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test gets a settings folder of its own.
class SaveOptionsStore : public testing::Test {
protected:
  // This has to happen before the test body opens a key, or its values would end up in the user's
  // real settings.
  void SetUp() override
  {
    FSaved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.path()));
  }
  // The environment belongs to the whole process, so the former value goes back for the tests that
  // follow.
  void TearDown() override { qputenv("XDG_CONFIG_HOME", FSaved); }

  // A failed ASSERT leaves only this helper, not the calling test. The true argument lets the key
  // be created, as a fresh folder has none.
  static void WriteValue(const QString& app, const QString& name, int value)
  {
    TUserRegistry reg(app);
    ASSERT_TRUE(reg.OpenApplicationSubKey(TUserRegistry::kPrint, true));
    reg.WriteInteger(name, value);
  }

  // gtest builds a new fixture for each test, and QTemporaryDir deletes its folder when the
  // fixture is destroyed, after TearDown.
  QTemporaryDir FDir;
  QByteArray FSaved;
};

// A field added to the options must be added here as well, or the tests will not notice when it is
// lost.
bool Same(const TSaveOptionsImage& a, const TSaveOptionsImage& b)
{
  return a.SelectedType == b.SelectedType && a.BMP.PixelFormat == b.BMP.PixelFormat &&
         a.BMP.GrayScale == b.BMP.GrayScale && a.JPG.Compression == b.JPG.Compression &&
         a.JPG.Progressive == b.JPG.Progressive && a.JPG.GrayScale == b.JPG.GrayScale &&
         a.PNG.PixelFormat == b.PNG.PixelFormat && a.PNG.Compression == b.PNG.Compression &&
         a.PNG.Interlaced == b.PNG.Interlaced && a.PNG.Transparency == b.PNG.Transparency &&
         a.PNG.GrayScale == b.PNG.GrayScale && a.PNG.TransparentColor == b.PNG.TransparentColor;
}

TEST(SaveOptions, Defaults)
{
  const TSaveOptionsImage& d = kSaveOptionsImageDefault;
  EXPECT_EQ(d.SelectedType, vifBMP);
  EXPECT_EQ(d.BMP.PixelFormat, 3);
  EXPECT_EQ(d.JPG.Compression, 95);
  EXPECT_TRUE(d.JPG.Progressive);
  EXPECT_EQ(d.PNG.Compression, 7);
  EXPECT_EQ(d.PNG.TransparentColor, color::RGB(0xFF, 0xC0, 0x6F));
  EXPECT_TRUE(Same(SaveOptionsImageDefault(), d));
  EXPECT_EQ(DownsizerSaveOptionsJPG().Compression, 70);
  EXPECT_TRUE(DownsizerSaveOptionsJPG().Progressive);
  EXPECT_FALSE(DownsizerSaveOptionsJPG().GrayScale);
}

TEST_F(SaveOptionsStore, StoreAndLoadEveryValue)
{
  const TSaveOptionsImage stored{
    vifPNG, {1, true}, {61, false, true}, {2, 9, true, true, true, color::RGB(1, 2, 3)}};
  ASSERT_TRUE(StoreSaveOptionsImage(stored, "Viewer"));
  TSaveOptionsImage loaded = kSaveOptionsImageDefault;
  ASSERT_TRUE(LoadSaveOptionsImage(loaded, "Viewer"));
  EXPECT_TRUE(Same(loaded, stored));

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Orvane Group\\Viewer\\Print Settings"));
  // One selected type, two BMP, three JPG and six PNG values make 12, so a value stored twice
  // under different names, or forgotten, changes the count.
  EXPECT_EQ(reg.GetValueNames().size(), 12);
  EXPECT_EQ(reg.ReadInteger("imgDefault"), 2);
  // The colour is stored with red in the lowest byte: RGB(1, 2, 3) becomes 0x030201.
  EXPECT_EQ(reg.ReadInteger("pngTransparentColor"), 0x030201);
  EXPECT_EQ(reg.GetDataType("pngInterlaced"), reg.GetDataType("jpgCompression"));
}

TEST_F(SaveOptionsStore, AMissingKeyGivesTheDefaultsAndFalse)
{
  // The options start out different from the defaults, which shows that a failed load overwrites
  // them instead of leaving them alone.
  TSaveOptionsImage options{vifJPG, {0, true}, {1, false, true}, {0, 0, true, true, true, 0}};
  EXPECT_FALSE(LoadSaveOptionsImage(options, "Nobody"));
  EXPECT_TRUE(Same(options, kSaveOptionsImageDefault));
}

TEST_F(SaveOptionsStore, StoredValuesAreClampedAndBadOnesIgnored)
{
  struct {
    const char* name;
    int value;
  } const values[] = {{"imgDefault", 7}, {"bmpPixelFormat", 9}, {"pngPixelFormat", -3},
                      {"jpgCompression", 0}, {"pngCompression", 12}};
  for (const auto& v : values)
    WriteValue("Clamps", v.name, v.value);
  {
    TUserRegistry reg("Clamps");
    ASSERT_TRUE(reg.OpenApplicationSubKey(TUserRegistry::kPrint, true));
    reg.WriteString("jpgProgressive", "yes");  // of another type: read as missing
  }
  TSaveOptionsImage o = kSaveOptionsImageDefault;
  ASSERT_TRUE(LoadSaveOptionsImage(o, "Clamps"));
  EXPECT_EQ(o.SelectedType, vifPNG);
  EXPECT_EQ(o.BMP.PixelFormat, 4);
  EXPECT_EQ(o.PNG.PixelFormat, 0);
  EXPECT_EQ(o.JPG.Compression, 1);
  EXPECT_TRUE(o.JPG.Progressive);
  EXPECT_EQ(o.PNG.Compression, 12);  // the writer clamps it

  // Together with the 0 that became 1 above, this fixes the accepted range at 1 to 100.
  WriteValue("Clamps", "jpgCompression", 300);
  ASSERT_TRUE(LoadSaveOptionsImage(o, "Clamps"));
  EXPECT_EQ(o.JPG.Compression, 100);
}

TEST_F(SaveOptionsStore, AMissingValueKeepsItsDefault)
{
  WriteValue("Partial", "pngCompression", 2);
  // One stored value is enough for the load to succeed. The others go back to their defaults and
  // not to what the caller passed in, so compression ends as 95 and not 1.
  TSaveOptionsImage o{vifJPG, {0, true}, {1, false, true}, {0, 0, true, true, true, 0}};
  ASSERT_TRUE(LoadSaveOptionsImage(o, "Partial"));
  EXPECT_EQ(o.JPG.Compression, 95);
  EXPECT_EQ(o.PNG.Compression, 2);
  EXPECT_EQ(o.SelectedType, vifBMP);
}

TEST_F(SaveOptionsStore, TheApplicationTitleAndTheSharedKeyAreApart)
{
  TSaveOptionsImage mine = kSaveOptionsImageDefault;
  mine.JPG.Compression = 42;
  TSaveOptionsImage shared = kSaveOptionsImageDefault;
  shared.JPG.Compression = 17;
  // Both sets are stored before either is loaded; reading 42 back then proves that the second
  // store did not overwrite the first.
  ASSERT_TRUE(StoreSaveOptionsImage(mine, QString()));
  ASSERT_TRUE(StoreGeneralSaveOptionsImage(shared));
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists("\\Software\\Orvane Group\\Picrova\\Print Settings"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Orvane Group\\General Settings\\Print Settings"));
  TSaveOptionsImage back;
  ASSERT_TRUE(LoadSaveOptionsImage(back, "Picrova"));
  EXPECT_EQ(back.JPG.Compression, 42);
  ASSERT_TRUE(LoadGeneralSaveOptionsImage(back));
  EXPECT_EQ(back.JPG.Compression, 17);
}

}  // namespace
