/*
 * Checks that each registry root is kept in a file of its own below the user's configuration
 * folder. A value written through TRegistry under one root must not show under the others, and a
 * new RegistryStore opened on that root's file must find it. Changing the root of a TRegistry must
 * also change the store it works on.
 */
#include "platform/registry_store.h"

#include "platform/xdg_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

constexpr TRegistryRoot kRoots[] = {TRegistryRoot::HKEY_CURRENT_USER,
                                    TRegistryRoot::HKEY_CLASSES_ROOT,
                                    TRegistryRoot::HKEY_LOCAL_MACHINE};

TEST(RegistryRoots, EachRootHasAFileOfItsOwnInTheCompanyFolder)
{
  // A set drops equal paths, so three entries mean that no two roots share a file.
  QSet<QString> files;
  for (const TRegistryRoot root : kRoots) {
    const QString path = RegistryStore::RootFilePath(root);
    EXPECT_EQ(QFileInfo(path).path(), xdg::ConfigHome() + "/Orvane Group");
    files.insert(path);
  }
  EXPECT_EQ(files.size(), 3);
}

TEST(RegistryRoots, AValueWrittenUnderOneRootStaysThere)
{
  {
    TRegistry classes(TRegistryRoot::HKEY_CLASSES_ROOT);
    ASSERT_TRUE(classes.OpenKey("\\.rootcheck", true));
    classes.WriteString("", "orvane.image");
  }
  {
    TRegistry machine(TRegistryRoot::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists("\\.rootcheck"));
    TRegistry user;
    EXPECT_FALSE(user.KeyExists("\\.rootcheck"));
  }
  // Saved in the classes root's own file, and read back from there.
  const QString path = RegistryStore::RootFilePath(TRegistryRoot::HKEY_CLASSES_ROOT);
  RegistryStore fresh(path);
  const auto value = fresh.GetValue({".rootcheck"}, "");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->text, "orvane.image");

  // Removes the key from the file, so that later tests do not meet it.
  TRegistry cleanup(TRegistryRoot::HKEY_CLASSES_ROOT);
  EXPECT_TRUE(cleanup.DeleteKey("\\.rootcheck"));
}

TEST(RegistryRoots, SetRootKeyMovesTheCursor)
{
  TRegistry reg;
  reg.SetRootKey(TRegistryRoot::HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.RootKey(), TRegistryRoot::HKEY_LOCAL_MACHINE);
  // Compares addresses: both must be the same store object, not merely equal ones.
  EXPECT_EQ(&reg.Store(), &RegistryStore::ForRoot(TRegistryRoot::HKEY_LOCAL_MACHINE));
}

}  // namespace
