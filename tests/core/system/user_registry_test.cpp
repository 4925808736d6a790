/*
 * Checks the per-user settings by writing and reading them through a real store file in a
 * temporary folder. Values lie under Software, then a company key, then an application key. The
 * tests compare two ways in: the one-call functions, which open, access and report by return value
 * or default, and a TUserRegistry object, which is opened for reading or writing first and raises
 * on misuse. The fixture redirects the settings folder before each test, so each starts with an
 * empty store.
 */
#include "core/system/user_registry.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Every test gets a settings folder of its own.
class UserRegistryTest : public ::testing::Test {
protected:
  // Must run before the test's first registry access. It relies on the folder being looked up
  // again for each test and not remembered from an earlier one.
  void SetUp() override
  {
    FSaved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.path()));
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", FSaved); }

  // One file holds the keys of all applications, so damaging or blocking it affects each of them.
  QString StoreFile() const { return FDir.path() + "/Orvane Group/current-user.settings"; }
  // Looks through a fresh TRegistry, so the answer does not depend on which key a tested object
  // has open. Paths given here start with a backslash, whereas CurrentPath() returns them without
  // one.
  static bool KeyExists(const QString& path)
  {
    TRegistry reg;
    return reg.KeyExists(path);
  }

  // Deleted with its contents when the fixture object is destroyed, which is after TearDown() has
  // put the variable back.
  QTemporaryDir FDir;
  QByteArray FSaved;
};

TEST_F(UserRegistryTest, AnEmptyNameMeansTheApplicationTitle)
{
  ASSERT_EQ(QCoreApplication::applicationName(), "Picrova");
  EXPECT_EQ(TUserRegistry::CreateEx(QString()).Application(), "Picrova");
  EXPECT_EQ(TUserRegistry::CreateApp().Application(), "Picrova");
  EXPECT_EQ(TUserRegistry(QString()).Company(), "Orvane Group");
  // Written under the empty name and read back below under the explicit title: both must lead to
  // the same key.
  ASSERT_TRUE(WriteAppRegInteger(QString(), "FirstStart", 1));
  EXPECT_TRUE(KeyExists("\\Software\\Orvane Group\\Picrova"));
  EXPECT_EQ(ReadAppRegInteger("Picrova", "FirstStart", 0), 1);
}

TEST_F(UserRegistryTest, OpeningForReadingCreatesNothingAndForWritingTheWholePath)
{
  TUserRegistry reg("Viewer");
  // A failed open for reading must leave no trace, neither a key nor the store file. Opening for
  // writing then creates the three missing levels in one call.
  EXPECT_FALSE(reg.OpenApplicationKey(false));
  EXPECT_FALSE(KeyExists("\\Software"));
  EXPECT_FALSE(QFile::exists(StoreFile()));

  ASSERT_TRUE(reg.OpenApplicationKey(true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Orvane Group\\Viewer");
  reg.CloseKey();
  EXPECT_TRUE(QFile::exists(StoreFile()));
  EXPECT_TRUE(reg.OpenApplicationKey(false));
  EXPECT_THROW(reg.WriteInteger("x", 1), ERegistryException);  // opened for reading
}

TEST_F(UserRegistryTest, GeneralSubKeysAsApplicationNames)
{
  EXPECT_EQ(TUserRegistry::GeneralSubKey(TUserRegistry::kPrint), "General Settings\\Print Settings");
  EXPECT_EQ(TUserRegistry::GeneralSubKey(TUserRegistry::kAcq),
            "General Settings\\Acquisition Settings");
  // A general sub key is a path of two names, and it works where an application name is expected.
  // The value therefore lands two levels below the company key, where the two other routes below
  // must find it.
  ASSERT_TRUE(WriteAppRegString(TUserRegistry::GeneralSubKey(TUserRegistry::kAcq), "Source", "test:0"));
  EXPECT_TRUE(KeyExists("\\Software\\Orvane Group\\General Settings\\Acquisition Settings"));

  // The sub key is already open after this call, so the value can be read without an open call,
  // while Application() names the upper level alone.
  TUserRegistry general = TUserRegistry::CreateGeneral("Acquisition Settings", false);
  EXPECT_EQ(general.Application(), "General Settings");
  EXPECT_EQ(general.DefReadString("Source", "none"), "test:0");
  TUserRegistry acq("General Settings");
  ASSERT_TRUE(acq.OpenApplicationSubKey(TUserRegistry::kAcq, false));
  // Written as "Source" and read as "source": value names ignore case.
  EXPECT_EQ(acq.ReadString("source"), "test:0");
  EXPECT_FALSE(acq.OpenApplicationSubKey(TUserRegistry::kPrint, false));
}

TEST_F(UserRegistryTest, OneCallValuesRoundTripWithTheirTypes)
{
  ASSERT_TRUE(WriteAppRegString("App", "Name", "Wert ü"));
  ASSERT_TRUE(WriteAppRegInteger("App", "Count", -42));
  ASSERT_TRUE(WriteAppRegBool("App", "Flag", true));
  // 1.6 has no exact float form, but widening a float to double and narrowing it again loses
  // nothing, so the exact comparisons below hold. The stored double equals double(1.6f), not 1.6.
  ASSERT_TRUE(WriteAppRegFloat("App", "Crop", 1.6f));

  EXPECT_EQ(ReadAppRegString("App", "name", "x"), "Wert ü");
  EXPECT_EQ(ReadAppRegInteger("App", "COUNT", 0), -42);
  EXPECT_TRUE(ReadAppRegBool("App", "flag", false));
  EXPECT_EQ(ReadAppRegFloat("App", "crop", 0), 1.6f);

  // Floats lie in the store as the 8 bytes of a double.
  TUserRegistry reg("App");
  ASSERT_TRUE(reg.OpenApplicationKey(false));
  EXPECT_EQ(reg.GetDataType("Crop"), rdBinary);
  const QByteArray bytes = reg.ReadBinaryData("Crop");
  ASSERT_EQ(bytes.size(), 8);
  double stored = 0;
  std::memcpy(&stored, bytes.constData(), 8);
  EXPECT_EQ(stored, double(1.6f));
  EXPECT_EQ(reg.GetDataType("Flag"), rdInteger);
  EXPECT_EQ(reg.ReadInteger("Flag"), 1);
}

TEST_F(UserRegistryTest, MissingValuesGiveTheDefaultAndTryReadsClearTheValue)
{
  // The variables start with values other than empty, zero or false, so a failed read that left
  // them untouched would be noticed.
  QString text = "old";
  EXPECT_FALSE(TryReadAppRegString("App", "Missing", text));
  EXPECT_TRUE(text.isEmpty());
  std::int32_t number = 7;
  EXPECT_FALSE(TryReadAppRegInteger("App", "Missing", number));
  EXPECT_EQ(number, 0);
  bool flag = true;
  EXPECT_FALSE(TryReadAppRegBool("App", "Missing", flag));
  EXPECT_FALSE(flag);
  float value = 2;
  EXPECT_FALSE(TryReadAppRegFloat("App", "Missing", value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ReadAppRegString("App", "Missing", "def"), "def");
  EXPECT_EQ(ReadAppRegInteger("App", "Missing", 9), 9);
  EXPECT_TRUE(ReadAppRegBool("App", "Missing", true));
  EXPECT_EQ(ReadAppRegFloat("App", "Missing", 2.5f), 2.5f);
  EXPECT_EQ(ReadAppRegLanguage("App"), QString());
  ASSERT_TRUE(WriteAppRegString("App", "Language", "DEU"));
  EXPECT_EQ(ReadAppRegLanguage("App"), "DEU");
}

TEST_F(UserRegistryTest, AValueOfAnotherTypeReadsAsMissingButRaisesInDefRead)
{
  ASSERT_TRUE(WriteAppRegString("App", "Width", "640"));
  ASSERT_TRUE(WriteAppRegInteger("App", "Text", 3));
  {
    TUserRegistry reg("App");
    ASSERT_TRUE(reg.OpenApplicationKey(true));
    // A float is read from 8 bytes; binary data of 4 bytes has the right type but the wrong size
    // and counts as a mismatch as well.
    reg.WriteBinaryData("Half", QByteArray(4, '\0'));
  }
  // The text "640" is not converted to a number: the one-call function falls back to 320, and
  // DefReadInteger() below raises for the same value.
  EXPECT_EQ(ReadAppRegInteger("App", "Width", 320), 320);
  EXPECT_TRUE(ReadAppRegBool("App", "Width", true));
  EXPECT_EQ(ReadAppRegString("App", "Text", "d"), "d");
  EXPECT_EQ(ReadAppRegFloat("App", "Width", 1.0f), 1.0f);
  EXPECT_EQ(ReadAppRegFloat("App", "Half", 1.0f), 1.0f);

  TUserRegistry reg("App");
  ASSERT_TRUE(reg.OpenApplicationKey(false));
  EXPECT_THROW(reg.DefReadInteger("Width", 320), ERegistryException);
  EXPECT_THROW(reg.DefReadBool("Width", true), ERegistryException);
  EXPECT_THROW(reg.DefReadFloat("Half", 1.0), ERegistryException);
  EXPECT_THROW(reg.DefReadString("Text", "d"), ERegistryException);
  // A missing value is no error for the DefRead methods; they raise for a value that exists with
  // another type.
  EXPECT_EQ(reg.DefReadInteger("Missing", 320), 320);
  EXPECT_EQ(reg.DefReadString("Width", "d"), "640");
}

TEST_F(UserRegistryTest, AHugeStoredDoubleNarrowsToInfinity)
{
  TUserRegistry reg("App");
  ASSERT_TRUE(reg.OpenApplicationKey(true));
  // -1e300 lies far beyond the float range of about 3.4e38. Reading it as a float gives minus
  // infinity and neither raises nor falls back to the default 0.
  reg.WriteFloat("Big", -1e300);
  reg.CloseKey();
  EXPECT_EQ(ReadAppRegFloat("App", "Big", 0), -std::numeric_limits<float>::infinity());
}

TEST_F(UserRegistryTest, DeletingTheLastApplicationKeyRemovesTheCompanyKey)
{
  ASSERT_TRUE(WriteAppRegInteger("One", "v", 1));
  ASSERT_TRUE(WriteAppRegInteger("Two", "v", 2));
  // The company key still holds "Two" after this and has to stay. Deleting that one, here by a
  // name in other case, empties the company key, which then goes too, while Software remains.
  EXPECT_TRUE(DeleteAppRegKey("One"));
  EXPECT_FALSE(KeyExists("\\Software\\Orvane Group\\One"));
  EXPECT_TRUE(KeyExists("\\Software\\Orvane Group"));
  EXPECT_EQ(ReadAppRegInteger("Two", "v", 0), 2);

  EXPECT_TRUE(DeleteAppRegKey("two"));
  EXPECT_FALSE(KeyExists("\\Software\\Orvane Group"));
  EXPECT_TRUE(KeyExists("\\Software"));
  EXPECT_FALSE(DeleteAppRegKey("Two"));
}

TEST_F(UserRegistryTest, WritesReportFalseWhenTheSettingsCannotBeSaved)
{
  // A file where the company folder belongs: nothing can be saved, even by root.
  testenv::WriteFile(FDir.path() + "/Orvane Group", "not a folder");
  EXPECT_FALSE(WriteAppRegString("App", "Name", "x"));
  EXPECT_FALSE(WriteAppRegInteger("App", "Count", 1));
  EXPECT_FALSE(WriteAppRegBool("App", "Flag", true));
  EXPECT_FALSE(WriteAppRegFloat("App", "Zoom", 1));
  EXPECT_FALSE(TUserRegistry("App").OpenApplicationKey(true));
  // The failed write of 1 above must not linger in memory either, so the default 5 comes back.
  EXPECT_EQ(ReadAppRegInteger("App", "Count", 5), 5);
}

TEST_F(UserRegistryTest, ADamagedStoreReadsAsDefaults)
{
  ASSERT_TRUE(WriteAppRegInteger("App", "Count", 1));
  const QByteArray good = testenv::ReadFile(StoreFile());
  testenv::WriteFile(StoreFile(), good.left(good.size() - 4));  // the end line cut off
  // A store without its end counts as unreadable as a whole: Count is not salvaged, although its
  // own bytes may be intact.
  EXPECT_EQ(ReadAppRegInteger("App", "Count", 5), 5);
  // The next write starts a new store, but the damaged bytes must survive unchanged under the
  // ".damaged" name, as compared below.
  ASSERT_TRUE(WriteAppRegInteger("App", "Other", 2));
  EXPECT_EQ(testenv::ReadFile(StoreFile() + ".damaged"), good.left(good.size() - 4));
  EXPECT_EQ(ReadAppRegInteger("App", "Other", 0), 2);
}

}  // namespace
