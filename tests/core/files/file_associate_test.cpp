/*
 * Drives the association code against two stores at once: a classes root kept as registry keys,
 * and the files a Linux desktop reads, which are the MIME applications list and the desktop
 * entries. The tests register and unregister extensions, commands and folder verbs through one
 * object, then read the stores back with small helpers. Both stores outlive a test, so the fixture
 * empties them before and after each one. The tables and expected texts fix how an earlier owner
 * or default is saved, when it is given back and when it must be left alone.
 */
#include "core/files/file_associate.h"

#include "platform/desktop_entries.h"
#include "platform/run_tool.h"
#include "platform/xdg_paths.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <optional>
#include <vector>

namespace {

// This id is the key name in the model and, with ".desktop" added, the name of the entry file and
// the default written for a MIME type.
const QString kId = "orvane.image";

// Clean() deletes this folder and everything in it, so the data home the tests run with has to be
// a disposable one.
QString Applications()
{
  return xdg::DataHome() + "/applications";
}

// Tells a missing key or value (nullopt) from a value that is there but empty (""). An empty name
// reads the key's default value, which is where an extension keeps its owner.
std::optional<QString> Model(const QString& key, const QString& name = QString())
{
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name))
    return std::nullopt;
  return reg.ReadString(name);
}

// Writes the owner directly, as another program would, so no backup is made. The key is created
// when missing. A failed ASSERT leaves just this helper; the calling test runs on with the failure
// recorded.
void SetOwner(const QString& extension, const QString& owner)
{
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  ASSERT_TRUE(reg.OpenKey("\\" + extension, true));
  reg.WriteString("", owner);
}

// Parsed from disk on each call, so a check sees what was really written and not a copy from
// before the last change.
desktop::TKeyFile MimeAppsList()
{
  return desktop::TKeyFile::Parse(testenv::ReadFile(desktop::MimeAppsListPath()));
}

// The text comes back as it stands in the list, a closing semicolon included; nullopt means the
// type has no default line.
std::optional<QString> DefaultOf(const QString& type)
{
  return MimeAppsList().Value(desktop::kDefaultApplications, type.toUtf8());
}

// Each test starts with an empty classes root and no desktop files.
class Associations : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }

  // The key names are fetched once before the loop, so deleting does not disturb the walk. Only
  // names directly below the root are listed, so the empty start rests on DeleteKey taking subkeys
  // along.
  static void Clean()
  {
    TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey("\\", false));
    for (const QString& key : reg.GetKeyNames())
      reg.DeleteKey("\\" + key);
    reg.CloseKey();
    QFile::remove(desktop::MimeAppsListPath());
    QDir(Applications()).removeRecursively();
  }

  // GoogleTest builds a new fixture for each test, so nothing held in this object passes from one
  // test to the next.
  TRegFileAssociate assoc;
};

// One extension's life: who owned it first, what is done, what stays.
struct OwnerRow {
  const char* name;
  QString firstOwner;  // empty: nobody
  // One call on the shared object: keyName is the program id passed in, result the return value
  // expected from the call.
  struct Step {
    bool registering;
    QString keyName;
    bool result;
    QString ownerAfter;  // set between the steps when not empty
  };
  std::vector<Step> steps;
  QString owner;
  // With nullopt the backup value must be absent altogether; a value left behind empty would fail
  // the row.
  std::optional<QString> backup;
};
PICROVA_PRINT_ROW_BY_NAME(OwnerRow)

class OwnerTable : public Associations, public ::testing::WithParamInterface<OwnerRow> {};

// The owner and the backup are compared once, after the last step, so a row describes the end
// state; on the way there just the return values are checked.
TEST_P(OwnerTable, KeepsAndGivesBack)
{
  const OwnerRow& row = GetParam();
  const QString ext = ".orvanetest";  // no MIME type: the model alone
  if (!row.firstOwner.isEmpty())
    SetOwner(ext, row.firstOwner);
  for (const OwnerRow::Step& step : row.steps) {
    const bool result = step.registering ? assoc.RegisterExtension(step.keyName, ext)
                                         : assoc.UnregisterExtension(step.keyName, ext);
    EXPECT_EQ(result, step.result);
    // Plays another program that takes the extension between two of our calls.
    if (!step.ownerAfter.isEmpty())
      SetOwner(ext, step.ownerAfter);
  }
  EXPECT_EQ(Model("\\" + ext).value_or("<none>"), row.owner);
  EXPECT_EQ(Model("\\" + ext, kBackupValueName), row.backup);
}

// In "AThirdProgramTookItMeanwhile" registering saves other.prog and writes our id, then
// third.prog overwrites that. Unregistering finds an owner that is not ours, returns false and
// changes nothing, so the backup still says other.prog. Registering twice must not save our own id
// over the first owner, or there would be nothing left to give back; an id differing only in case
// counts as our own too.
const std::vector<OwnerRow> kOwners = {
    {"AnotherOwnerIsKept", "other.prog", {{true, kId, true, {}}}, kId, "other.prog"},
    {"RegisteringTwiceKeepsTheFirstOwner",
     "other.prog",
     {{true, kId, true, {}}, {true, kId, true, {}}},
     kId,
     "other.prog"},
    {"UnregisteringGivesItBack",
     "other.prog",
     {{true, kId, true, {}}, {false, kId, true, {}}},
     "other.prog",
     std::nullopt},
    {"NobodyBefore", "", {{true, kId, true, {}}, {false, kId, true, {}}}, "", std::nullopt},
    {"OwnNameInOtherCaseIsNoOwner", "ORVANE.IMAGE", {{true, kId, true, {}}}, kId, std::nullopt},
    {"AThirdProgramTookItMeanwhile",
     "other.prog",
     {{true, kId, true, "third.prog"}, {false, kId, false, {}}},
     "third.prog",
     "other.prog"},
    {"NotOursToUnregister", "other.prog", {{false, kId, false, {}}}, "other.prog", std::nullopt},
    {"UnregisterIgnoresCase",
     "",
     {{true, "Orvane.Image", true, {}}, {false, kId, true, {}}},
     "",
     std::nullopt},
};
// The row names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Owners, OwnerTable, ::testing::ValuesIn(kOwners),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers no owner, a foreign owner and our own. The last check shows that neither the id nor the
// extension is compared by case.
TEST_F(Associations, CheckExtensionRegistered)
{
  EXPECT_FALSE(assoc.CheckExtensionRegistered(kId, ".jpg"));
  SetOwner(".jpg", "other.prog");
  EXPECT_FALSE(assoc.CheckExtensionRegistered(kId, ".jpg"));
  ASSERT_TRUE(assoc.RegisterExtension(kId, ".jpg"));
  EXPECT_TRUE(assoc.CheckExtensionRegistered("ORVANE.image", ".JPG"));
}

// The extensions are registered before the description and the commands, yet the entry must hold
// them all at the end, so later calls have to bring an existing entry up to date.
TEST_F(Associations, TheModelOfTheProgramAndItsDesktopEntry)
{
  // The space in the path is deliberate: it forces the quotes to stay in Exec and would split the
  // program name in two if they were lost.
  const QString program = "/opt/Orvane Picrova/picrova";
  ASSERT_TRUE(assoc.RegisterExtension(kId, ".jpg"));
  ASSERT_TRUE(assoc.RegisterExtension(kId, ".png"));
  ASSERT_TRUE(assoc.RegisterDescription(kId, "Orvane Picrova Image"));
  ASSERT_TRUE(assoc.RegisterCmdOpen(kId, "&Open", "\"" + program + "\" \"%1\""));
  ASSERT_TRUE(assoc.RegisterDDEOpen(kId));
  ASSERT_TRUE(assoc.RegisterCmdPrint(kId, "&Print", "\"" + program + "\" -p \"%1\""));
  ASSERT_TRUE(assoc.RegisterDefaultIcon(kId, "\"/opt/Orvane Picrova/picrova.png\",1"));

  EXPECT_EQ(Model("\\orvane.image"), "Orvane Picrova Image");
  EXPECT_EQ(Model("\\orvane.image\\shell\\open"), "&Open");
  EXPECT_EQ(Model("\\orvane.image\\shell\\open\\command"), "\"" + program + "\" \"%1\"");
  EXPECT_EQ(Model("\\orvane.image\\shell\\open\\ddeexec"), "[FileOpen(\"%1\")]");
  EXPECT_EQ(Model("\\orvane.image\\shell\\print\\command"), "\"" + program + "\" -p \"%1\"");
  EXPECT_EQ(Model("\\orvane.image\\DefaultIcon"), "\"/opt/Orvane Picrova/picrova.png\",1");

  // The whole file is compared, so order and line breaks count. The quoted "%1" became a bare %f,
  // the icon lost its quotes and its ",1" index, and the DDE text appears in the model alone.
  EXPECT_EQ(testenv::ReadFile(Applications() + "/orvane.image.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Orvane Picrova Image\n"
            "Exec=\"/opt/Orvane Picrova/picrova\" %f\n"
            "Icon=/opt/Orvane Picrova/picrova.png\n"
            "MimeType=image/jpeg;image/png;\n"
            "NoDisplay=true\n"
            "Actions=print;\n"
            "\n"
            "[Desktop Action print]\n"
            "Name=&Print\n"
            "Exec=\"/opt/Orvane Picrova/picrova\" -p %f\n");
  // The desktop reads back the program and the file.
  const auto entry =
      desktop::ReadDesktopEntry(testenv::ReadFile(Applications() + "/orvane.image.desktop"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(desktop::SplitExec(entry->Exec, {"/tmp/a.jpg"}), (QStringList{program, "/tmp/a.jpg"}));
  EXPECT_EQ(DefaultOf("image/jpeg"), "orvane.image.desktop");
  EXPECT_EQ(DefaultOf("image/png"), "orvane.image.desktop");
}

// Both "%L" and %1 turn into %f, and quotes stay only where the argument needs them. Inside quotes
// a "$" gets a backslash, and a plain "%" is doubled because a single one starts a field code:
// "100%" gives 100%%.
TEST_F(Associations, DesktopExecOfCommands)
{
  EXPECT_EQ(DesktopExecOfCommand("\"/usr/bin/picrova\" \"%L\""), "/usr/bin/picrova %f");
  EXPECT_EQ(DesktopExecOfCommand("picrova -p %1"), "picrova -p %f");
  EXPECT_EQ(DesktopExecOfCommand("\"/a b/p$x\" \"100%\""), "\"/a b/p\\$x\" 100%%");
  EXPECT_EQ(DesktopExecOfCommand(""), "");
  EXPECT_EQ(MimeTypeOfExtension(".JPEG"), "image/jpeg");
  EXPECT_EQ(MimeTypeOfExtension(".jpe"), "image/jpeg");
  // An extension without a known type gives an empty string; the owner table relies on this to
  // stay clear of the desktop files.
  EXPECT_EQ(MimeTypeOfExtension(".orvanetest"), "");
}

// The text/plain line and the second group are there to show that they survive a change of the
// JPEG default; the semicolon after viewer.desktop must survive as well.
const QByteArray kJpegList =
    "[Default Applications]\n"
    "image/jpeg=viewer.desktop;\n"
    "text/plain=gedit.desktop\n"
    "\n"
    "[Added Associations]\n"
    "image/jpeg=viewer.desktop;gimp.desktop;\n";

// All three extensions map to image/jpeg, so they share one default and one backup. The first
// registration saves the viewer; the next two must not save our own entry over it.
TEST_F(Associations, ThreeExtensionsOfOneTypeAndTheOldDefault)
{
  testenv::WriteFile(desktop::MimeAppsListPath(), kJpegList);
  for (const QString ext : {".jpg", ".jpe", ".jpeg"})
    ASSERT_TRUE(assoc.RegisterExtension(kId, ext));
  EXPECT_EQ(DefaultOf("image/jpeg"), "orvane.image.desktop");
  EXPECT_EQ(Model("\\MIME\\Database\\Content Type\\image/jpeg", kBackupValueName),
            "viewer.desktop;");

  ASSERT_TRUE(assoc.UnregisterExtension(kId, ".jpg"));
  ASSERT_TRUE(assoc.UnregisterExtension(kId, ".jpeg"));
  EXPECT_EQ(DefaultOf("image/jpeg"), "orvane.image.desktop");  // ".jpe" is still ours
  ASSERT_TRUE(assoc.UnregisterExtension(kId, ".jpe"));
  // Once the last of the three is gone the list must match the start byte for byte, not just in
  // meaning.
  EXPECT_EQ(testenv::ReadFile(desktop::MimeAppsListPath()), kJpegList);
  EXPECT_FALSE(Model("\\MIME\\Database\\Content Type\\image/jpeg", kBackupValueName));
  // The entry file itself stays after the last extension has left; it merely names no types any
  // more.
  const auto entry =
      desktop::ReadDesktopEntry(testenv::ReadFile(Applications() + "/orvane.image.desktop"));
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->MimeType.isEmpty());
}

// With nothing saved, the default line is taken out instead of being left with an empty value,
// hence nullopt.
TEST_F(Associations, WithoutAnOldDefaultTheTypeIsLeftWithoutOne)
{
  ASSERT_TRUE(assoc.RegisterExtension(kId, ".png"));
  EXPECT_EQ(DefaultOf("image/png"), "orvane.image.desktop");
  ASSERT_TRUE(assoc.UnregisterExtension(kId, ".png"));
  EXPECT_FALSE(DefaultOf("image/png"));
}

// Unregistering still succeeds, since the extension was ours, but the type's default is given back
// only while it names our entry.
TEST_F(Associations, ADefaultTheUserChoseMeanwhileStays)
{
  ASSERT_TRUE(assoc.RegisterExtension(kId, ".png"));
  desktop::TKeyFile list = MimeAppsList();
  list.SetRawValue(desktop::kDefaultApplications, "image/png", "chosen.desktop");
  testenv::WriteFile(desktop::MimeAppsListPath(), list.Serialize());
  ASSERT_TRUE(assoc.UnregisterExtension(kId, ".png"));
  EXPECT_EQ(DefaultOf("image/png"), "chosen.desktop");
}

// A line of "#" is a valid comment, so the size alone is the reason to refuse. Were the unread
// list taken as empty, writing it back would wipe out the user's choices.
TEST_F(Associations, AListTooLargeToReadIsNotReplaced)
{
  const QByteArray large(desktop::kMaxKeyFileBytes + 10, '#');
  testenv::WriteFile(desktop::MimeAppsListPath(), large);
  EXPECT_FALSE(assoc.RegisterExtension(kId, ".png"));
  EXPECT_EQ(testenv::ReadFile(desktop::MimeAppsListPath()), large);
}

// A folder verb is an extra choice: it goes behind terminal.desktop in the added associations, and
// the default for folders stays files.desktop.
TEST_F(Associations, FolderVerb)
{
  testenv::WriteFile(desktop::MimeAppsListPath(),
                     "[Default Applications]\ninode/directory=files.desktop\n"
                     "[Added Associations]\ninode/directory=terminal.desktop;\n");
  const QString verb = "Browse with Orvane Picrova";
  // A store without \Folder\shell: that key is always taken to be there.
  ASSERT_TRUE(assoc.RegisterFolder(verb, "\"/usr/bin/picrova\" \"%L\""));
  EXPECT_EQ(Model("\\Folder\\shell\\" + verb + "\\command"), "\"/usr/bin/picrova\" \"%L\"");
  EXPECT_EQ(Model("\\Folder\\shell\\" + verb + "\\ddeexec"), "[FolderOpen(\"%1\")]");

  // The verb is put in lower case with hyphens for its spaces, which makes it fit for a file name.
  const QString id = "orvane.folder-browse-with-orvane-picrova.desktop";
  EXPECT_EQ(FolderVerbDesktopId(verb), id);
  EXPECT_EQ(testenv::ReadFile(Applications() + "/" + id),
            "[Desktop Entry]\nType=Application\nName=Browse with Orvane Picrova\n"
            "Exec=/usr/bin/picrova %f\nMimeType=inode/directory;\nNoDisplay=true\n");
  const desktop::TKeyFile list = MimeAppsList();
  EXPECT_EQ(list.Value(desktop::kDefaultApplications, "inode/directory"), "files.desktop");
  EXPECT_EQ(list.Value(desktop::kAddedAssociations, "inode/directory"),
            "terminal.desktop;" + id + ";");

  // Just our id leaves the list, terminal.desktop stays. A second call finds no verb and returns
  // false.
  ASSERT_TRUE(assoc.UnregisterFolder(verb));
  EXPECT_FALSE(QFile::exists(Applications() + "/" + id));
  EXPECT_FALSE(Model("\\Folder\\shell\\" + verb + "\\command"));
  EXPECT_EQ(testenv::ReadFile(desktop::MimeAppsListPath()),
            "[Default Applications]\ninode/directory=files.desktop\n"
            "[Added Associations]\ninode/directory=terminal.desktop;\n");
  EXPECT_FALSE(assoc.UnregisterFolder(verb));
}

// The verb's icon is kept beside its command and named by its entry; a
// verb registered again without one loses it.
TEST_F(Associations, FolderVerbWithItsIcon)
{
  const QString verb = "Browse with Orvane Picrova";
  const QString id = FolderVerbDesktopId(verb);
  ASSERT_TRUE(assoc.RegisterFolder(verb, "\"/usr/bin/picrova\" \"%L\"", "picrova"));
  EXPECT_EQ(Model("\\Folder\\shell\\" + verb, "Icon"), "picrova");
  EXPECT_EQ(testenv::ReadFile(Applications() + "/" + id),
            "[Desktop Entry]\nType=Application\nName=Browse with Orvane Picrova\n"
            "Exec=/usr/bin/picrova %f\nIcon=picrova\nMimeType=inode/directory;\nNoDisplay=true\n");

  // Registering again has to delete the old Icon value and rewrite the entry; otherwise the
  // earlier icon would live on in both places.
  ASSERT_TRUE(assoc.RegisterFolder(verb, "\"/usr/bin/picrova\" \"%L\""));
  EXPECT_FALSE(Model("\\Folder\\shell\\" + verb, "Icon"));
  EXPECT_FALSE(testenv::ReadFile(Applications() + "/" + id).contains("Icon="));
  ASSERT_TRUE(assoc.UnregisterFolder(verb));
}

// xdg-mime reads what we wrote: the program's entry is the default for
// JPEG pictures, and the viewer that was the default before comes back.
TEST_F(Associations, TheDesktopToolReadsItBack)
{
  testenv::WriteFile(Applications() + "/viewer.desktop",
                     "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
                     "MimeType=image/jpeg;\n");
  testenv::WriteFile(desktop::MimeAppsListPath(), "[Default Applications]\nimage/jpeg=viewer.desktop\n");
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. Each call runs
  // the tool anew, and its closing line break is trimmed off.
  const auto query = [] {
    QString answer;
    EXPECT_TRUE(RunTool("xdg-mime", {"query", "default", "image/jpeg"}, &answer));
    return answer.trimmed();
  };
  // The starting point has to hold first: if the tool did not see the viewer now, its return at
  // the end would prove nothing.
  ASSERT_EQ(query(), "viewer.desktop");

  ASSERT_TRUE(assoc.RegisterExtension(kId, ".jpg"));
  // The command names the running test binary, a program sure to exist, so the entry's Exec points
  // to something real.
  ASSERT_TRUE(assoc.RegisterCmdOpen(
      kId, "&Open", "\"" + QCoreApplication::applicationFilePath() + "\" \"%1\""));
  EXPECT_EQ(query(), "orvane.image.desktop");

  ASSERT_TRUE(assoc.UnregisterExtension(kId, ".jpg"));
  EXPECT_EQ(query(), "viewer.desktop");
}

}  // namespace
