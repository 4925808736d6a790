/*
 * Checks the rule that decides from the stored FirstStart value and the setup switch whether a
 * start counts as the first. Each test opens a TPrivateStore before it touches the registry
 * functions, then prepares the values and applies the rule. The rule also writes, leaving
 * FirstStart at 0, so a second call in the same store answers differently.
 */
#include "app/logic/first_start.h"

#include <gtest/gtest.h>

#include "core/system/user_registry.h"
#include "tests/app/logic/private_store.h"

namespace {

TEST(FirstStart, FreshStoreIsAFirstStartAndIsMarkedDone)
{
  TPrivateStore store;
  const TFirstStart first = ApplyFirstStartRule(kTestApp, false);
  EXPECT_TRUE(first.FSwFirstStart);
  EXPECT_TRUE(first.FSwSetup);
  EXPECT_FALSE(first.WriteUninstallEntry());
  // Starts at a value other than the expected 0, so the check below proves that 0 was really read.
  std::int32_t value = -1;
  ASSERT_TRUE(TryReadAppRegInteger(kTestApp, "FirstStart", value));
  EXPECT_EQ(value, 0);

  const TFirstStart second = ApplyFirstStartRule(kTestApp, false);
  EXPECT_FALSE(second.FSwFirstStart);
  EXPECT_FALSE(second.FSwSetup);
}

TEST(FirstStart, ExistingKeyWithoutTheValueIsNoFirstStart)
{
  TPrivateStore store;
  ASSERT_TRUE(WriteAppRegInteger(kTestApp, "ThumbNailSize", 120));
  const TFirstStart start = ApplyFirstStartRule(kTestApp, false);
  EXPECT_FALSE(start.FSwFirstStart);
  EXPECT_FALSE(start.FSwSetup);
}

TEST(FirstStart, StoredNonZeroIsAFirstStart)
{
  TPrivateStore store;
  ASSERT_TRUE(WriteAppRegInteger(kTestApp, "FirstStart", 1));
  const TFirstStart start = ApplyFirstStartRule(kTestApp, true);
  EXPECT_TRUE(start.FSwFirstStart);
  // The setup switch is given, yet a first start takes precedence and no uninstall entry is due.
  EXPECT_FALSE(start.WriteUninstallEntry());
  EXPECT_EQ(ReadAppRegInteger(kTestApp, "FirstStart", -1), 0);
}

TEST(FirstStart, SetupSwitchOnALaterStartWritesTheUninstallEntry)
{
  TPrivateStore store;
  ASSERT_TRUE(WriteAppRegInteger(kTestApp, "FirstStart", 0));
  const TFirstStart start = ApplyFirstStartRule(kTestApp, true);
  EXPECT_TRUE(start.FSwSetup);
  EXPECT_FALSE(start.FSwFirstStart);
  EXPECT_TRUE(start.WriteUninstallEntry());
}

TEST(FirstStart, UninstallCommandQuotesThePath)
{
  EXPECT_EQ(UninstallCommand("/opt/my apps/picrova"), "\"/opt/my apps/picrova\" -ui -q");
}

}  // namespace
