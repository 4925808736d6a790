// The applications of a file type: the order from parsed lists and caches
// (a table), the same from a desktop of the test's own (entries that cannot
// start left out, the user's entry before the system's), and the starts of
// a chosen application, checked with a fake program that records what it
// was given.
#include "platform/mime_applications.h"

#include "tests/platform/fake_desktop.h"
#include "tests/platform/fake_tools.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

namespace {

using desktop::TKeyFile;
using testdesktop::TFakeDesktop;
using testdesktop::TFolder;

// Keeps the order of the applications, so that comparing the result with a list checks the order
// as well as which ids are there.
QStringList Ids(const std::vector<desktop::TMimeApplication>& applications)
{
  QStringList ids;
  for (const auto& application : applications)
    ids << application.DesktopId;
  return ids;
}

// ---- the order, from parsed files

struct TResolveRow {
  const char* name;
  // Goes into the sources ahead of systemList, and that place alone makes its defaults win and
  // lets its removals reach the list after it.
  QByteArray userList;
  QByteArray systemList;
  QByteArray cache;
  // The order counts: everything found for the first type comes before what only a later one, such
  // as an alias or a parent, brings in.
  QStringList types;
  QStringList expected;
};
PICROVA_PRINT_ROW_BY_NAME(TResolveRow)

class ResolveApplications : public ::testing::TestWithParam<TResolveRow> {};

TEST_P(ResolveApplications, DefaultFirstThenTheAssociations)
{
  const TResolveRow& row = GetParam();
  desktop::TMimeAssociationSources sources;
  sources.Lists = {TKeyFile::Parse(row.userList), TKeyFile::Parse(row.systemList)};
  sources.Caches = {TKeyFile::Parse(row.cache)};
  // Present in every row, which is why entry.desktop closes most of the expected lists for
  // image/png although the row itself does not name it.
  sources.Entries = {{"entry.desktop", {"image/png", "image/x-png"}}};
  // Every id but "gone.desktop" names an installed application.
  const auto installed = [](const QString& id) { return id != "gone.desktop"; };
  EXPECT_EQ(desktop::ResolveApplicationIds(sources, row.types, installed), row.expected);
}

const QStringList kPng{"image/png"};

// Removals work downwards. In RemovedLeavesOutLowerListsCachesAndEntries the user's list removes
// added, cached and entry; the system's list then offers added and other, the cache offers cached,
// and only other.desktop is left. Within one list an added association outlives its own removal,
// but a default does not. Types are taken one after the other: in
// AliasesAndParentsComeAfterTheType image/png gives added and entry, image/x-png then gives alias
// (entry is there already), and application/octet-stream gives hex last.
INSTANTIATE_TEST_SUITE_P(
    Order, ResolveApplications,
    ::testing::Values(
        TResolveRow{"DefaultBeforeAddedBeforeCacheBeforeEntries",
                    "[Added Associations]\nimage/png=added.desktop;\n"
                    "[Default Applications]\nimage/png=viewer.desktop\n",
                    "", "[MIME Cache]\nimage/png=cached.desktop;\n", kPng,
                    {"viewer.desktop", "added.desktop", "cached.desktop", "entry.desktop"}},
        TResolveRow{"AnUninstalledDefaultGivesWayToTheNext",
                    "[Default Applications]\nimage/png=gone.desktop;viewer.desktop;\n", "", "", kPng,
                    {"viewer.desktop", "entry.desktop"}},
        TResolveRow{"TheUsersDefaultBeatsTheSystems",
                    "[Default Applications]\nimage/png=mine.desktop\n",
                    "[Default Applications]\nimage/png=theirs.desktop\n", "", kPng,
                    {"mine.desktop", "entry.desktop"}},
        TResolveRow{"RemovedLeavesOutLowerListsCachesAndEntries",
                    "[Removed Associations]\nimage/png=added.desktop;cached.desktop;entry.desktop\n",
                    "[Added Associations]\nimage/png=added.desktop;other.desktop\n",
                    "[MIME Cache]\nimage/png=cached.desktop;\n", kPng, {"other.desktop"}},
        TResolveRow{"AnAssociationTheSameListAddsStays",
                    "[Added Associations]\nimage/png=added.desktop\n"
                    "[Removed Associations]\nimage/png=added.desktop\n",
                    "", "", kPng, {"added.desktop", "entry.desktop"}},
        TResolveRow{"ARemovedDefaultGivesWayToTheNext",
                    "[Default Applications]\nimage/png=viewer.desktop;other.desktop\n"
                    "[Removed Associations]\nimage/png=viewer.desktop\n",
                    "", "", kPng, {"other.desktop", "entry.desktop"}},
        TResolveRow{"AliasesAndParentsComeAfterTheType",
                    "[Added Associations]\nimage/x-png=alias.desktop\nimage/png=added.desktop\n", "",
                    "[MIME Cache]\napplication/octet-stream=hex.desktop\n",
                    {"image/png", "image/x-png", "application/octet-stream"},
                    {"added.desktop", "entry.desktop", "alias.desktop", "hex.desktop"}},
        TResolveRow{"TheDefaultOfAParentWhenTheTypeHasNone",
                    "[Default Applications]\ntext/plain=editor.desktop\n", "", "",
                    {"text/x-csrc", "text/plain"}, {"editor.desktop"}},
        TResolveRow{"NoRepeatsAndNoEmptyItems",
                    "[Default Applications]\nimage/png=viewer.desktop\n"
                    "[Added Associations]\nimage/png=;viewer.desktop;;entry.desktop;\n",
                    "", "[MIME Cache]\nimage/png=viewer.desktop;entry.desktop\n", kPng,
                    {"viewer.desktop", "entry.desktop"}},
        TResolveRow{"AnotherTypeHasNone", "[Default Applications]\nimage/png=viewer.desktop\n", "", "",
                    {"video/mp4"}, {}}));

// ---- from the desktop's files

QString WritePng(const QString& path)
{
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function that returns
  // void. The content is a true PNG, so name and content agree on the type.
  EXPECT_TRUE(image.save(path, "PNG"));
  return path;
}

QString WriteJpeg(const QString& path)
{
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // Needs Qt's JPEG image plugin at run time; without it the save fails here, before any list of
  // applications is compared.
  EXPECT_TRUE(image.save(path, "JPG"));
  return path;
}

// GoogleTest builds a new fixture for each test, so each one starts with empty application folders
// and no lists or caches from the test before. The files to open lie in a folder apart from the
// desktop's.
class MimeDesktop : public ::testing::Test {
 protected:
  TFakeDesktop desk;
  QTemporaryDir files;
};

// Ten system entries all name image/png, and seven must drop out: hidden, console, missing, link,
// noexec, unwanted and shadowed, each for a different reason. A new reason for leaving an entry
// out belongs here as one more entry that is absent from the expected set.
TEST_F(MimeDesktop, TheUsersDefaultFirstAndOnlyWhatCanStart)
{
  desk.AddEntry(TFolder::System, "paint.desktop", "Paint", "image/png;", "paint %F");
  desk.AddEntry(TFolder::System, "viewer.desktop", "Viewer", "image/png;image/jpeg;", "viewer %f");
  desk.AddEntry(TFolder::System, "hidden.desktop", "Hidden", "image/png;", "hidden %f", "Hidden=true\n");
  desk.AddEntry(TFolder::System, "console.desktop", "Console", "image/png;", "console %f",
                "Terminal=true\n");
  desk.AddEntry(TFolder::System, "missing.desktop", "Missing", "image/png;", "missing %f",
                "TryExec=/nonexistent/missing\n");
  // Written by hand because AddEntry gives every entry Type=Application, and the type is what must
  // rule this one out.
  testenv::WriteFile(desk.Applications(TFolder::System) + "/link.desktop",
                     "[Desktop Entry]\nType=Link\nName=Link\nExec=link %u\nMimeType=image/png;\n");
  // The Exec line is a field code alone, so no program name is left once the file has taken its
  // place.
  desk.AddEntry(TFolder::System, "noexec.desktop", "No program", "image/png;", "%f");
  desk.AddEntry(TFolder::System, "unwanted.desktop", "Unwanted", "image/png;", "unwanted %f");
  // The user's own entry of an id hides the system's, here by hiding it.
  desk.AddEntry(TFolder::System, "shadowed.desktop", "Shadowed", "image/png;", "shadowed %f");
  desk.AddEntry(TFolder::User, "shadowed.desktop", "Shadowed", "image/png;", "shadowed %f",
                "Hidden=true\n");
  // A sub-folder's entry has an id with "-" for the "/".
  desk.AddEntry(TFolder::System, "kde/gallery.desktop", "Gallery", "image/png;", "gallery %U");
  desk.WriteUserList("[Default Applications]\nimage/png=viewer.desktop\n"
                     "[Removed Associations]\nimage/png=unwanted.desktop;\n");

  const QString png = WritePng(files.filePath("a.png"));
  const std::vector<desktop::TMimeApplication> applications = desktop::ApplicationsForFiles({png});
  // Fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(applications.empty());
  EXPECT_EQ(applications.front().DesktopId, "viewer.desktop");
  EXPECT_EQ(applications.front().Entry.Name, "Viewer");
  const QStringList ids = Ids(applications);
  // Compared as a set: only the default has a fixed place, since no cache is written here to order
  // the others.
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()),
            (QSet<QString>{"viewer.desktop", "paint.desktop", "kde-gallery.desktop"}));
}

TEST_F(MimeDesktop, SeveralFilesGetOnlyTheApplicationsOfEveryType)
{
  desk.AddEntry(TFolder::System, "paint.desktop", "Paint", "image/png;", "paint %F");
  desk.AddEntry(TFolder::System, "viewer.desktop", "Viewer", "image/png;image/jpeg;", "viewer %F");
  // For image/jpeg the three come from three sources: photo from the user's default, paint from
  // the cache alone (its entry names only image/png), and viewer from its entry.
  desk.AddEntry(TFolder::User, "photo.desktop", "Photo", "image/jpeg;", "photo %F");
  // Entries found in a folder come in the order the file system lists
  // them, which differs from one file system to the next; the cache gives
  // the orders here.
  desk.WriteCache(TFolder::System,
                  "[MIME Cache]\nimage/jpeg=paint.desktop;\nimage/png=viewer.desktop;paint.desktop;\n");
  desk.WriteUserList("[Default Applications]\nimage/jpeg=photo.desktop\n");

  const QString png = WritePng(files.filePath("a.png"));
  const QString jpeg = WriteJpeg(files.filePath("b.jpg"));
  EXPECT_EQ(Ids(desktop::ApplicationsForFiles({jpeg})),
            (QStringList{"photo.desktop", "paint.desktop", "viewer.desktop"}));
  // The first file's order, the second file's choice.
  EXPECT_EQ(Ids(desktop::ApplicationsForFiles({png, jpeg, WritePng(files.filePath("c.png"))})),
            (QStringList{"viewer.desktop", "paint.desktop"}));
  // No files means no applications, not every application.
  EXPECT_TRUE(desktop::ApplicationsForFiles({}).empty());
}

// ---- the starts

struct TLaunchRow {
  const char* name;
  QString exec;
  QStringList files;
  // Holds one argument list per start, with the program first. No value means that the Exec line
  // cannot be used, which differs from a list of starts.
  std::optional<std::vector<QStringList>> expected;
};
PICROVA_PRINT_ROW_BY_NAME(TLaunchRow)

class LaunchCommands : public ::testing::TestWithParam<TLaunchRow> {};

TEST_P(LaunchCommands, OneStartForAListOrOnePerFile)
{
  // Only Exec is filled in; the commands are built from it and the paths, and nothing is started.
  desktop::TDesktopEntry entry;
  entry.Exec = GetParam().exec;
  EXPECT_EQ(desktop::LaunchCommands(entry, GetParam().files), GetParam().expected);
}

// Two paths, to tell one start for all from one start each, and a blank in the first, to show a
// path that gets split or keeps quotes.
const QStringList kTwo{"/p/a b.png", "/p/c.png"};

// With two files, %F and %U give one start holding both paths, while %f, or no field at all, gives
// two starts. %U passes plain paths here, not file URLs. Without files the field vanishes and the
// program still starts once. An unclosed quote gives no value.
INSTANTIATE_TEST_SUITE_P(
    Exec, LaunchCommands,
    ::testing::Values(
        TLaunchRow{"FileListOnce", "view --all %F", kTwo,
                   std::vector<QStringList>{{"view", "--all", "/p/a b.png", "/p/c.png"}}},
        TLaunchRow{"UrlListOnce", "view %U", kTwo,
                   std::vector<QStringList>{{"view", "/p/a b.png", "/p/c.png"}}},
        TLaunchRow{"OneFileEach", "view %f", kTwo,
                   std::vector<QStringList>{{"view", "/p/a b.png"}, {"view", "/p/c.png"}}},
        TLaunchRow{"AFieldInsideAnArgument", "view --open=%f", kTwo,
                   std::vector<QStringList>{{"view", "--open=/p/a b.png"}, {"view", "--open=/p/c.png"}}},
        TLaunchRow{"NoFieldGetsTheFileAppended", "\"my view\" -n", kTwo,
                   std::vector<QStringList>{{"my view", "-n", "/p/a b.png"}, {"my view", "-n", "/p/c.png"}}},
        TLaunchRow{"NoFilesStartsOnce", "view %F", {}, std::vector<QStringList>{{"view"}}},
        TLaunchRow{"BrokenQuotingStartsNothing", "\"view %f", kTwo, std::nullopt}));

TEST_F(MimeDesktop, HostileFileNamesReachTheProgramWholeAndUnexpanded)
{
  testproc::TFakeTools tools;
  tools.AddScript("recorder", "exit 0");
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  // Each name would change if a shell or a second parsing came between: blanks, both kinds of
  // quotes, a leading dash, a command substitution, and a semicolon with backticks.
  const QStringList names{"two  blanks.png", "it's \"quoted\".png", "-rf.png", "$(touch pwned).png",
                          "semi;colon `tick`.png"};
  QStringList paths;
  for (const QString& name : names)
    paths << WritePng(files.filePath(name));
  desktop::TMimeApplication application;
  application.DesktopId = "recorder.desktop";
  application.Entry.Exec = desktop::QuoteExecArgument(tools.Folder() + "/recorder") + " %F";
  // The working folder of the started program. A shell expanding the fourth name would create
  // "pwned" there, which the last check looks for.
  application.Entry.Path = work.path();
  ASSERT_TRUE(desktop::StartApplication(application, paths));
  // The start does not wait for the program, so its log is polled until the call shows up.
  const QList<QStringList> calls = tools.WaitForCalls("recorder", 1);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls.front(), paths);

  // One start per file, each given its whole absolute path, never a bare
  // name that would read as an option.
  application.Entry.Exec = desktop::QuoteExecArgument(tools.Folder() + "/recorder") + " %f";
  // Given relative to the current folder, yet expected below as the absolute path.
  const QString relative = QDir::current().relativeFilePath(paths[2]);
  ASSERT_TRUE(desktop::StartApplication(application, {relative, paths[3]}));
  // The log keeps growing, so three means the first start plus these two.
  const QList<QStringList> each = tools.WaitForCalls("recorder", 3);
  ASSERT_EQ(each.size(), 3);
  // The two programs run side by side and may log in either order. Hence the sum of the argument
  // counts and the look-up by content instead of fixed places.
  EXPECT_EQ(each[1].size() + each[2].size(), 2);
  EXPECT_TRUE(each.mid(1).contains(QStringList{paths[2]}));
  EXPECT_TRUE(each.mid(1).contains(QStringList{paths[3]}));
  EXPECT_FALSE(QFileInfo::exists(work.filePath("pwned")));
}

TEST_F(MimeDesktop, AProgramThatIsNotThereIsAFailedStart)
{
  desktop::TMimeApplication application;
  application.Entry.Exec = "/nonexistent/viewer %F";
  // The file is real, so that the missing program is the only cause for the failure.
  EXPECT_FALSE(desktop::StartApplication(application, {WritePng(files.filePath("a.png"))}));
}

}  // namespace
