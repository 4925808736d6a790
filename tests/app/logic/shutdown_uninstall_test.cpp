/*
 * Checks what RemoveProgramTraces takes away and what it leaves, and that Destroy chooses between
 * removing and saving. Install sets up the program beside others in a private store and private
 * desktop folders; the tests then run the removal with the names from Traces() and look at the
 * registry model, the list of default applications, the desktop entries and the shortcuts.
 * Traces() has to carry the same names that Install used, or the checks would look for things the
 * removal was not told about. The table at the end counts calls in place of the real removal and
 * saves.
 */
#include "app/logic/shutdown.h"

#include "core/system/desktop_settings.h"
#include "core/files/file_associate.h"
#include "core/files/shell_helpers.h"
#include "core/system/user_registry.h"
#include "platform/desktop_entries.h"
#include "platform/registry_store.h"
#include "platform/xdg_paths.h"
#include "tests/app/logic/private_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <string>

namespace {

const QString kId = "orvane.image";
const QString kVerb = "Browse with Picrova Test";
const QString kEntryKey = "{00000000-1111-2222-3333-444444444444}";
const QString kCommand = "\"/usr/bin/picrova\" \"%1\"";

QString Applications()
{
  return xdg::DataHome() + "/applications";
}

std::optional<QString> DefaultOf(const QString& type)
{
  const auto list = desktop::TKeyFile::Parse(testenv::ReadFile(desktop::MimeAppsListPath()));
  // A type without a default gives an empty optional, which equals no string, so a comparison with
  // an expected entry fails instead of reading a missing value.
  return list.Value(desktop::kDefaultApplications, type.toUtf8());
}

bool KeyExists(TRegistryRoot root, const QString& key)
{
  TRegistry reg(root);
  return reg.KeyExists(key);
}

QString OwnerOf(const QString& extension)
{
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  // A missing key and a key without a default value give the same answer. The checks that .jpg and
  // .jpeg are no longer ours therefore hold whether the key went or just lost its owner.
  if (!reg.OpenKeyReadOnly("\\" + extension) || !reg.ValueExists(""))
    return "<none>";
  return reg.ReadString("");
}

TProgramTraces Traces()
{
  // The list is wider than what Install gives to kId: "tif" is not registered at all and "png"
  // belongs to painter.image, so the removal has to cope with an absent extension and with one of
  // another owner.
  return {kTestApp, kId, kVerb, kEntryKey, {"jpeg", "jpg", "png", "tif"}};
}

class Uninstall : public ::testing::Test {
 protected:
  void TearDown() override
  {
    DeleteShellLink(8, kTestApp);
    // The removal under test leaves this link in place on purpose, so it has to be cleared here.
    DeleteShellLink(8, "Other Program");
  }

  // What the set-up of the program leaves behind, beside another program's
  // defaults and settings that must stay.
  void Install()
  {
    ASSERT_TRUE(WriteAppRegString(kTestApp, "Language", "Deutsch"));
    ASSERT_TRUE(WriteAppRegString("Other Program", "Language", "English"));
    // Written before the registrations, so that they find an earlier default to keep: image/jpeg
    // goes from viewer.desktop to our entry and must come back to viewer.desktop.
    testenv::WriteFile(desktop::MimeAppsListPath(),
                       "[Default Applications]\nimage/jpeg=viewer.desktop\n"
                       "text/plain=editor.desktop\n");
    TRegFileAssociate assoc;
    ASSERT_TRUE(assoc.RegisterDescription(kId, "Picture"));
    ASSERT_TRUE(assoc.RegisterCmdOpen(kId, "Open", kCommand));
    // Gives .png to another owner although Traces() names that extension too; removal by extension
    // alone would take it away.
    ASSERT_TRUE(assoc.RegisterExtension("painter.image", ".png"));
    ASSERT_TRUE(assoc.RegisterExtension(kId, ".jpg"));
    // A second extension of image/jpeg. After two registrations for one type, the default to give
    // back must still be viewer.desktop and not our own entry.
    ASSERT_TRUE(assoc.RegisterExtension(kId, ".jpeg"));
    ASSERT_TRUE(assoc.RegisterFolder(kVerb, kCommand));
    CreateShellLink(8, "/usr/bin/picrova", "", "", kTestApp);
    CreateShellLink(1, "/usr/bin/picrova", "", "", kTestApp);
    CreateShellLink(8, "/usr/bin/other", "", "", "Other Program");
    ASSERT_TRUE(WriteUninstallEntry(kEntryKey, kTestApp, "1.0", "", "Orvane Group", "", "", "",
                                    "/usr/bin/picrova -ui -q"));
    // Makes sure the set-up took effect: the later checks that something is gone would also pass
    // had it not been written.
    ASSERT_EQ(DefaultOf("image/jpeg"), ProgramDesktopId(kId));
    ASSERT_TRUE(QFile::exists(Applications() + "/" + ProgramDesktopId(kId)));
    ASSERT_TRUE(QFile::exists(Applications() + "/" + FolderVerbDesktopId(kVerb)));
  }

  TPrivateStore store;
  TPrivateData data;
};

TEST_F(Uninstall, EveryTraceOfTheProgramGoesAndOtherProgramsKeepTheirs)
{
  Install();
  RemoveProgramTraces(Traces());

  // The store key; the company key stays while another program has one.
  EXPECT_FALSE(KeyExists(TRegistryRoot::HKEY_CURRENT_USER, "\\Software\\Orvane Group\\" + QString(kTestApp)));
  EXPECT_TRUE(KeyExists(TRegistryRoot::HKEY_CURRENT_USER, "\\Software\\Orvane Group\\Other Program"));

  // Both shortcuts; another program's stays.
  EXPECT_FALSE(ShellLinkExists(8, kTestApp));
  EXPECT_FALSE(ShellLinkExists(1, kTestApp));
  EXPECT_TRUE(ShellLinkExists(8, "Other Program"));

  // The associations: ours give the previous default back, another owner's
  // extension and an unrelated default stay as they were.
  EXPECT_EQ(DefaultOf("image/jpeg"), "viewer.desktop");
  EXPECT_EQ(DefaultOf("image/png"), ProgramDesktopId("painter.image"));
  EXPECT_EQ(DefaultOf("text/plain"), "editor.desktop");
  EXPECT_NE(OwnerOf(".jpg"), kId);
  EXPECT_NE(OwnerOf(".jpeg"), kId);
  EXPECT_EQ(OwnerOf(".png"), "painter.image");
  EXPECT_TRUE(QFile::exists(Applications() + "/" + ProgramDesktopId("painter.image")));

  // Our desktop entries and the folder verb.
  EXPECT_FALSE(QFile::exists(Applications() + "/" + ProgramDesktopId(kId)));
  EXPECT_FALSE(QFile::exists(Applications() + "/" + FolderVerbDesktopId(kVerb)));
  EXPECT_FALSE(KeyExists(TRegistryRoot::HKEY_CLASSES_ROOT, "\\Folder\\shell\\" + kVerb));

  // The uninstall entry; its parent stays.
  EXPECT_FALSE(KeyExists(TRegistryRoot::HKEY_LOCAL_MACHINE, QString(kUninstallKey) + "\\" + kEntryKey));
  EXPECT_TRUE(KeyExists(TRegistryRoot::HKEY_LOCAL_MACHINE, kUninstallKey));
}

// The settings entries "-ui" promises to remove: beside the program's own
// key, what the associations left in the model: the program identifier's
// key, the extension keys it emptied, the folder verb's and the kept
// defaults' keys left empty. Another program's keys stay.
TEST_F(Uninstall, TheModelKeepsNoEntryOfTheProgram)
{
  Install();
  RemoveProgramTraces(Traces());
  TRegistry classes(TRegistryRoot::HKEY_CLASSES_ROOT);
  ASSERT_TRUE(classes.OpenKeyReadOnly("\\"));
  // The exact list catches any leftover key. ".png" is there for painter.image and "MIME" for the
  // kept default below it, while the keys for kId, .jpg, .jpeg and the folder verb are gone.
  EXPECT_EQ(classes.GetKeyNames(), (QStringList{".png", "MIME"}));
  EXPECT_EQ(OwnerOf(".png"), "painter.image");
  // The kept default of the other program's type.
  classes.CloseKey();
  ASSERT_TRUE(classes.OpenKeyReadOnly("\\MIME\\Database\\Content Type"));
  EXPECT_EQ(classes.GetKeyNames(), QStringList{"image/png"});
}

TEST_F(Uninstall, TheCompanyKeyGoesWhenItIsLeftEmpty)
{
  // One setting instead of Install(), which would also write a key for "Other Program" and so keep
  // the company key alive.
  ASSERT_TRUE(WriteAppRegString(kTestApp, "Language", "Deutsch"));
  RemoveProgramTraces(Traces());
  EXPECT_FALSE(KeyExists(TRegistryRoot::HKEY_CURRENT_USER, "\\Software\\Orvane Group"));
  EXPECT_TRUE(KeyExists(TRegistryRoot::HKEY_CURRENT_USER, "\\Software"));
}

TEST_F(Uninstall, NothingInstalledLeavesTheDesktopAlone)
{
  RemoveProgramTraces(Traces());
  EXPECT_FALSE(QFile::exists(desktop::MimeAppsListPath()));
  // Holds both when the folder is missing and when it exists but is empty.
  EXPECT_FALSE(QDir(Applications()).exists() && !QDir(Applications()).isEmpty());
  EXPECT_FALSE(KeyExists(TRegistryRoot::HKEY_CURRENT_USER, "\\Software\\Orvane Group"));
}

TEST_F(Uninstall, RunningTwiceIsHarmless)
{
  Install();
  RemoveProgramTraces(Traces());
  // Taken after the first removal and compared byte for byte, so a second run may neither drop the
  // restored viewer.desktop nor rewrite the list in another form.
  const QByteArray list = testenv::ReadFile(desktop::MimeAppsListPath());
  RemoveProgramTraces(Traces());
  EXPECT_EQ(testenv::ReadFile(desktop::MimeAppsListPath()), list);
  EXPECT_EQ(DefaultOf("image/jpeg"), "viewer.desktop");
}

TEST(UninstallTraces, TheProgramsNames)
{
  const TProgramTraces traces = ProgramTraces(kEntryKey);
  EXPECT_EQ(traces.Application, ApplicationTitle());
  EXPECT_EQ(traces.ProgramId, kId);
  // Built from the real title; kVerb carries a test title and would not match here.
  EXPECT_EQ(traces.FolderVerb, "Browse with " + ApplicationTitle());
  EXPECT_EQ(traces.UninstallKey, kEntryKey);
}

// Destroy removes the traces instead of saving, and only when uninstalling.
struct DestroyRow {
  const char* name;
  bool uninstall;
  // Totals after two calls of Destroy: "Close" expects 3, one for each registered save, where a
  // repeat would give 6.
  int removals;
  int saves;
};
PICROVA_PRINT_ROW_BY_NAME(DestroyRow)

class ShutdownUninstall : public ::testing::TestWithParam<DestroyRow> {};

TEST_P(ShutdownUninstall, RemovesOrSavesOnce)
{
  const DestroyRow& row = GetParam();
  int removals = 0;
  int saves = 0;
  TMainShutdown shutdown;
  shutdown.SetSaves({[&] { ++saves; }, [&] { ++saves; }, [&] { ++saves; }});
  shutdown.SetUninstall([&] { ++removals; });
  shutdown.Destroy(row.uninstall, false);
  shutdown.Destroy(row.uninstall, false);
  EXPECT_EQ(removals, row.removals);
  EXPECT_EQ(saves, row.saves);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShutdownUninstall,
                         ::testing::Values(DestroyRow{"Uninstall", true, 1, 0},
                                           DestroyRow{"Close", false, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
