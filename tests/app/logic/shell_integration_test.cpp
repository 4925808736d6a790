#include "app/logic/shell_integration.h"

#include "app/logic/setup_sequence.h"
#include "app/logic/shutdown.h"
#include "core/files/file_associate.h"
#include "platform/desktop_entries.h"
#include "platform/registry_store.h"
#include "platform/run_tool.h"
#include "platform/xdg_paths.h"
#include "tests/app/logic/private_store.h"
#include "tests/app/logic/theme_loader.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <optional>

namespace {

std::optional<QString> Model(const QString& key)
{
  TRegistry reg(TRegistryRoot::HKEY_CLASSES_ROOT);
  if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(QString()))
    return std::nullopt;
  return reg.ReadString(QString());
}

QString Applications()
{
  return xdg::DataHome() + "/applications";
}

desktop::TKeyFile Entry(const QString& id)
{
  return desktop::TKeyFile::Parse(testenv::ReadFile(Applications() + "/" + id));
}

QString DefaultApplication(const QString& type)
{
  QString answer;
  EXPECT_TRUE(RunTool("xdg-mime", {"query", "default", type}, &answer));
  return answer.trimmed();
}

// Every test has a classes root and desktop folders of its own.
class ShellIntegration : public ::testing::Test {
 protected:
  TPrivateStore store;
  TPrivateData data;
  const QString program = QCoreApplication::applicationFilePath();
  const QString quoted = u'"' + QCoreApplication::applicationFilePath() + u'"';
};

TEST_F(ShellIntegration, WritesTheFiveVerbsOfTheProgram)
{
  ASSERT_TRUE(RegisterShellIntegration());
  const QString id = "\\orvane.image";
  EXPECT_EQ(Model(id + "\\shell\\open\\command"), quoted + " \"%1\"");
  EXPECT_EQ(Model(id + "\\shell\\open\\ddeexec"), "[FileOpen(\"%1\")]");
  EXPECT_EQ(Model(id + "\\shell\\print\\command"), quoted + " -p \"%1\"");
  // The icon location is the name of the icon installed in the user's
  // theme: the desktop looks an icon up there, never inside a program.
  EXPECT_EQ(Model(id + "\\DefaultIcon"), "picrova");
  EXPECT_EQ(Model("\\Folder\\shell\\" + ShellFolderVerbText() + "\\command"), quoted + " \"%L\"");
  EXPECT_EQ(ShellFolderVerbText(), "Browse with " + QCoreApplication::applicationName());

  // The desktop's picture of it: the program's entry with open, print and
  // icon, and an entry for folders offered beside the folder's own opener.
  const auto entry = Entry(ProgramDesktopId(ShellProgramId()));
  const QByteArray group = desktop::kDesktopEntryGroup;
  EXPECT_EQ(entry.Value(group, "Exec"), desktop::QuoteExecArgument(program) + " %f");
  EXPECT_EQ(entry.Value(group, "Icon"), "picrova");
  // "Open With" names the program, not its identifier.
  EXPECT_EQ(entry.Value(group, "Name"), QCoreApplication::applicationName());
  EXPECT_EQ(entry.Value("Desktop Action print", "Exec"), desktop::QuoteExecArgument(program) + " -p %f");
  const QString folderId = FolderVerbDesktopId(ShellFolderVerbText());
  EXPECT_EQ(Entry(folderId).Value(group, "Exec"), desktop::QuoteExecArgument(program) + " %f");
  EXPECT_EQ(Entry(folderId).Value(group, "Icon"), "picrova");
  for (const QString& file : ProgramIconFiles()) {
    EXPECT_TRUE(file.startsWith(data.Folder() + "/icons/hicolor/")) << file.toStdString();
    EXPECT_FALSE(QImage(file, "PNG").isNull()) << file.toStdString();
  }
  const auto list = desktop::TKeyFile::Parse(testenv::ReadFile(desktop::MimeAppsListPath()));
  EXPECT_TRUE(desktop::SplitList(list.Value(desktop::kAddedAssociations, "inode/directory").value_or(QString()))
                  .contains(folderId));
}

TEST_F(ShellIntegration, TheUninstallRemovesWhatItWrote)
{
  ASSERT_TRUE(RegisterShellIntegration());
  const QString folderEntry = Applications() + "/" + FolderVerbDesktopId(ShellFolderVerbText());
  ASSERT_TRUE(QFileInfo::exists(folderEntry));
  const QStringList icons = ProgramIconFiles();
  ASSERT_FALSE(icons.isEmpty());
  RemoveProgramTraces(ProgramTraces("{00000000-0000-0000-0000-000000000000}"));
  for (const QString& file : icons)
    EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_FALSE(QFileInfo::exists(folderEntry));
  EXPECT_FALSE(Model("\\Folder\\shell\\" + ShellFolderVerbText() + "\\command"));
  EXPECT_FALSE(QFileInfo::exists(Applications() + "/" + ProgramDesktopId(ShellProgramId())));
}

// The icon is installed whole under its name: a link found in its place is
// replaced, never written through, and the uninstall removes the name, a
// link as a link.
TEST_F(ShellIntegration, TheIconReplacesALinkInItsPlace)
{
  const QString icon = ProgramIconFiles().front();
  const QString elsewhere = data.Folder() + "/elsewhere.png";
  testenv::WriteFile(elsewhere, "someone else's");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(icon).path()));
  ASSERT_TRUE(QFile::link(elsewhere, icon));
  ASSERT_TRUE(InstallProgramIcon());
  EXPECT_FALSE(QFileInfo(icon).isSymLink());
  EXPECT_FALSE(QImage(icon, "PNG").isNull());
  EXPECT_EQ(testenv::ReadFile(elsewhere), "someone else's");

  ASSERT_TRUE(QFile::remove(icon));
  ASSERT_TRUE(QFile::link(elsewhere, icon));
  RemoveProgramTraces(ProgramTraces("{00000000-0000-0000-0000-000000000000}"));
  EXPECT_FALSE(QFileInfo(icon).isSymLink());
  EXPECT_EQ(testenv::ReadFile(elsewhere), "someone else's");
}

// An icon left read-only by an earlier setup is the program's own file: a
// new setup replaces it, also for a user that file modes bind.
TEST_F(ShellIntegration, AReadOnlyIconOfAnEarlierSetupIsReplaced)
{
  ASSERT_TRUE(InstallProgramIcon());
  const QString icon = ProgramIconFiles().front();
  testenv::WriteFile(icon, "old");
  ASSERT_TRUE(QFile::setPermissions(icon, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  const int code = testenv::RunInChild([] {
    if (!testenv::DropPermissionOverride())
      return 98;
    return InstallProgramIcon() ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(QImage(icon, "PNG").isNull());
}

// The association page's Next on the real model: the desktop's own tool
// then names the program for the checked types only.
TEST_F(ShellIntegration, CheckedTypesBecomeTheDesktopsDefault)
{
  testenv::WriteFile(Applications() + "/viewer.desktop",
                     "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
                     "MimeType=image/jpeg;image/png;\n");
  testenv::WriteFile(desktop::MimeAppsListPath(),
                     "[Default Applications]\nimage/jpeg=viewer.desktop\nimage/png=viewer.desktop\n");
  TDesktopAssociations associations;
  EXPECT_EQ(RegisteredFileTypes(associations), 0u);

  RegisterFileTypes(0b0010, associations);
  EXPECT_EQ(DefaultApplication("image/jpeg"), "orvane.image.desktop");
  EXPECT_EQ(DefaultApplication("image/png"), "viewer.desktop");
  for (const char* extension : {".jpg", ".jpe", ".jpeg"})
    EXPECT_EQ(Model(QStringLiteral("\\") + extension), "orvane.image") << extension;
  EXPECT_TRUE(Model("\\orvane.image\\shell\\open\\command"));
  EXPECT_EQ(RegisteredFileTypes(associations), 0b0010u);

  // TIF is registered in lower case and its box looks for ".TIF".
  RegisterFileTypes(0b1000, associations);
  EXPECT_EQ(RegisteredFileTypes(associations), 0b1010u);
  EXPECT_EQ(DefaultApplication("image/tiff"), "orvane.image.desktop");
}

}  // namespace
