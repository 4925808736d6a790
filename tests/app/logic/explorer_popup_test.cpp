/*
 * Checks the context menu for files: which items it offers, in which order, and what running one
 * does. MenuItems builds the items and ExecuteCommand runs a verb, returning whether it succeeded.
 * The program's own verbs end in a fake host that logs each call as text, so a test can compare
 * the whole sequence. Opening with an application goes through a fake desktop to a small recording
 * script instead, and the clipboard data is checked format by format.
 */
#include "app/logic/explorer_popup.h"

#include "core/message_sink.h"
#include "tests/platform/fake_desktop.h"
#include "tests/platform/fake_tools.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using testdesktop::TFakeDesktop;
using testdesktop::TFolder;

class FakeHost : public TExplorerPopupHost {
 public:
  bool RenameFile(const QStringList& f) override { calls << "rename:" + f.join(','); return true; }
  // The answer comes from trash, so a test can play a delete that was cancelled; the call is
  // logged either way.
  bool DeleteToTrash(const QStringList& f) override { calls << "trash:" + f.join(','); return trash; }
  void CopyPaths(const QStringList& f, bool cut) override
  {
    calls << QString(cut ? "cut:" : "copy:") + f.join(',');
  }
  void FilesChanged() override { calls << "changed"; }
  QStringList calls;
  bool trash = true;
};

// Flattens a menu into strings that can be compared in one go. An item without a verb is a
// separator and becomes "-", an application follows its verb after a colon, and a disabled item
// gets "(off)", so a plain "cut" in an expected list also says that the item is enabled.
QStringList Verbs(const std::vector<TExplorerMenuItem>& items)
{
  QStringList verbs;
  for (const auto& item : items)
    verbs << (item.Verb.isEmpty() ? QStringLiteral("-")
                                  : item.Verb + (item.Application.isEmpty() ? "" : ":" + item.Application) +
                                        (item.Enabled ? "" : "(off)"));
  return verbs;
}

desktop::TMimeApplication Application(const QString& id, const QString& name)
{
  desktop::TMimeApplication application;
  application.DesktopId = id;
  application.Entry.Name = name;
  return application;
}

TEST(ExplorerPopup, TheApplicationsFirstThenTheProgramsOwnVerbsAndNoOpen)
{
  const QStringList two{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")};
  const std::vector<TExplorerMenuItem> items =
      TExplorerPopup::MenuItems(two, {Application("viewer.desktop", "Viewer"), Application("paint.desktop", "")});
  EXPECT_EQ(Verbs(items), (QStringList{"openwith:viewer.desktop", "openwith:paint.desktop", "-", "cut",
                                       "copy", "-", "delete", "rename"}));
  EXPECT_EQ(items[0].Caption, "Open With Viewer");
  // An entry without a name goes by its id.
  EXPECT_EQ(items[1].Caption, "Open With paint.desktop");
  // Without applications the separator that would follow them goes too, so the menu does not start
  // with a line.
  EXPECT_EQ(Verbs(TExplorerPopup::MenuItems({QStringLiteral("/p/a.jpg")}, {})),
            (QStringList{"cut", "copy", "-", "delete", "rename"}));
  // Without files there is no menu at all, even when applications are given.
  EXPECT_TRUE(TExplorerPopup::MenuItems({}, {Application("viewer.desktop", "Viewer")}).empty());
}

TEST(ExplorerPopup, MissingFilesAreDroppedBeforeTheMenu)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString kept = dir.filePath(QStringLiteral("b.jpg"));
  testenv::WriteFile(kept, QByteArray("x"));
  // Both the name without a file and the empty name are dropped.
  EXPECT_EQ(TExplorerPopup::ExistingFiles({dir.filePath(QStringLiteral("gone.jpg")), kept, {}}),
            QStringList{kept});
}

struct VerbCase {
  const char* name;
  const char* verb;
  // How many of the two sample paths the verb is given, counted from the first.
  int files;
  bool trashOk;
  bool result;
  // The complete log expected from the host; empty means that the verb must not reach it.
  QStringList calls;
};
PICROVA_PRINT_ROW_BY_NAME(VerbCase)

class ExplorerVerbs : public ::testing::TestWithParam<VerbCase> {};

TEST_P(ExplorerVerbs, RunsTheProgramsOwnActions)
{
  const VerbCase& c = GetParam();
  QStringList files{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")};
  // A count of 0 gives an empty list, 1 gives a.jpg alone.
  files = files.mid(0, c.files);
  FakeHost host;
  host.trash = c.trashOk;
  TExplorerPopup popup(host);
  EXPECT_EQ(popup.ExecuteCommand(QString::fromUtf8(c.verb), files), c.result);
  EXPECT_EQ(host.calls, c.calls);
}

// Rename and delete are followed by "changed", and a delete that fails is too, since some files
// may already be gone. Copy and cut only fill the clipboard, so nothing is relisted. Verbs outside
// the menu, and any verb without files, return false and log nothing.
INSTANTIATE_TEST_SUITE_P(
    Verbs, ExplorerVerbs,
    ::testing::Values(
        VerbCase{"RenameIgnoringCase", "Rename", 1, true, true, {"rename:/p/a.jpg", "changed"}},
        VerbCase{"RenameOfTwoGoesToTheListRename", "rename", 2, true, true,
                 {"rename:/p/a.jpg,/p/b.jpg", "changed"}},
        VerbCase{"CopyBoth", "copy", 2, true, true, {"copy:/p/a.jpg,/p/b.jpg"}},
        VerbCase{"CutBoth", "cut", 2, true, true, {"cut:/p/a.jpg,/p/b.jpg"}},
        VerbCase{"TrashBoth", "delete", 2, true, true, {"trash:/p/a.jpg,/p/b.jpg", "changed"}},
        VerbCase{"CancelledTrashStillRelists", "delete", 2, false, false,
                 {"trash:/p/a.jpg,/p/b.jpg", "changed"}},
        VerbCase{"PlainOpenIsNotOffered", "open", 1, true, false, {}},
        VerbCase{"OpenWithoutAnApplication", "openwith", 1, true, false, {}},
        VerbCase{"UnknownVerb", "properties", 1, true, false, {}},
        VerbCase{"NoFiles", "copy", 0, true, false, {}}));

// The same files are offered in several formats. Only the first word of the GNOME data and the
// extra KDE entry tell a cut from a copy; the URLs are the same for both.
TEST(ExplorerPopup, TheClipboardTellsACutFromACopy)
{
  const QStringList files{QStringLiteral("/p/a b.jpg"), QStringLiteral("/p/c.jpg")};
  const QList<QUrl> urls{QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1])};
  const std::unique_ptr<QMimeData> copy = FilesClipboardData(files, false);
  EXPECT_EQ(copy->urls(), urls);
  EXPECT_EQ(copy->text(), "/p/a b.jpg\n/p/c.jpg");
  // The operation comes first, then one URL per line with no line break at the end. The space is
  // escaped as %20 here, while the plain text above keeps the path as it is.
  EXPECT_EQ(copy->data("x-special/gnome-copied-files"),
            "copy\nfile:///p/a%20b.jpg\nfile:///p/c.jpg");
  EXPECT_FALSE(copy->hasFormat("application/x-kde-cutselection"));
  const std::unique_ptr<QMimeData> cut = FilesClipboardData(files, true);
  EXPECT_EQ(cut->urls(), urls);
  EXPECT_TRUE(cut->data("x-special/gnome-copied-files").startsWith("cut\n"));
  EXPECT_EQ(cut->data("application/x-kde-cutselection"), "1");
}

// The menu of files on a desktop of the test's own, and the application
// chosen there, a fake program that records what it is given.
class ExplorerOpenWith : public ::testing::Test {
 protected:
  // Three applications claim PNG files and share one script. The user's list makes one the default
  // and takes the association away from another, so order and absence in the menu come from that
  // list and not from the entries.
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    tools.AddScript("recorder", "exit 0");
    // The folder's path is quoted because it may hold characters that are special in an Exec line;
    // %F stands for all the files in one start.
    const QString exec = desktop::QuoteExecArgument(tools.Folder() + "/recorder") + " %F";
    desk.AddEntry(TFolder::System, "other.desktop", "Other", "image/png;", exec);
    desk.AddEntry(TFolder::System, "recorder.desktop", "Recorder", "image/png;", exec);
    desk.AddEntry(TFolder::System, "removed.desktop", "Removed", "image/png;", exec);
    desk.WriteUserList("[Default Applications]\nimage/png=recorder.desktop\n"
                       "[Removed Associations]\nimage/png=removed.desktop\n");
  }
  // Writes a real one-pixel PNG, so the type is right by content as well as by name.
  QString Png(const QString& name)
  {
    const QString path = folder.filePath(name);
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::green);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  TFakeDesktop desk;
  testproc::TFakeTools tools;
  QTemporaryDir folder;
  FakeHost host;
};

// Called without applications, MenuItems looks them up itself. The default comes first although it
// was added second.
TEST_F(ExplorerOpenWith, TheDefaultFirstAndARemovedAssociationAbsent)
{
  EXPECT_EQ(Verbs(TExplorerPopup::MenuItems({Png("a.png"), Png("b.png")})),
            (QStringList{"openwith:recorder.desktop", "openwith:other.desktop", "-", "cut", "copy", "-",
                         "delete", "rename"}));
}

TEST_F(ExplorerOpenWith, AHostileNameReachesTheApplicationAsOneArgument)
{
  // A leading dash, spaces, quotes and a command substitution: each would change the arguments if
  // the name were split or passed through a shell.
  const QStringList files{Png("-x $(touch pwned) 'q' \"d\".png"), Png("plain.png")};
  TExplorerPopup popup(host);
  ASSERT_TRUE(popup.ExecuteCommand("openwith", files, "recorder.desktop"));
  // The application is a process of its own, so its record may appear only after ExecuteCommand
  // has returned.
  const QList<QStringList> calls = tools.WaitForCalls("recorder", 1);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls.front(), files);
  EXPECT_TRUE(host.calls.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(folder.filePath("pwned")));
}

// An installed application whose association was removed is refused just like an unknown id; the
// id alone is not enough to start a program.
TEST_F(ExplorerOpenWith, AnApplicationTheFilesDoNotHaveStartsNothing)
{
  TExplorerPopup popup(host);
  EXPECT_FALSE(popup.ExecuteCommand("openwith", {Png("a.png")}, "removed.desktop"));
  EXPECT_FALSE(popup.ExecuteCommand("openwith", {Png("b.png")}, "nothing.desktop"));
  EXPECT_TRUE(tools.Calls("recorder").isEmpty());
}

TEST_F(ExplorerOpenWith, AFailedStartIsReported)
{
  // A user entry takes precedence over the system entry with the same id, so this replaces the
  // working recorder by a program that does not exist.
  desk.AddEntry(TFolder::User, "recorder.desktop", "Recorder", "image/png;", "/nonexistent/recorder %F");
  TRecordingMessageSink sink;
  // Declared after the sink, so it is destroyed first and never outlives the object it points to.
  const TScopedMessageSink scoped(&sink);
  TExplorerPopup popup(host);
  EXPECT_FALSE(popup.ExecuteCommand("openwith", {Png("a.png")}, "recorder.desktop"));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].dlgType, mtError);
  EXPECT_TRUE(sink.Messages()[0].msg.contains("Recorder"));
}

}  // namespace
