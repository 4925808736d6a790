/*
 * Checks the decision made for files dragged onto the program: copy, move or refuse, into which
 * folder, and with which of the dropped paths. A table row is turned into a request, DecideDrop
 * evaluates it, and the four parts of the decision are compared with the row. Folder knowledge
 * comes from a fixed set through a callback, so the rows do not depend on real folders. A separate
 * test covers the conversion of URLs to local paths.
 */
#include "app/logic/drop_rules.h"

#include <gtest/gtest.h>

#include <QSet>

#include "tests/support/test_env.h"

namespace {

// Both spellings are listed because the set matches exact strings; a folder has to be found with
// or without its trailing separator.
const QSet<QString> kFolders = {QStringLiteral("/pics"), QStringLiteral("/pics/"),
                                QStringLiteral("/pics/sub"), QStringLiteral("/pics/sub/"),
                                QStringLiteral("/other"), QStringLiteral("/other/")};

struct DropCase {
  const char* name;
  std::vector<const char*> urls;
  TDropOver over;
  // Matters for rows dropped over the tree; accepted drops over the file list go to the current
  // folder, which the test sets to /pics/.
  const char* treeFolder;
  bool fromThisProgram;
  bool shift;
  bool ctrl;
  bool copyAllowed;
  TDropEffect effect;
  // Ends in a separator for an accepted drop, even when the tree folder came without one, and is
  // empty for a refused drop.
  const char* target;
  std::vector<const char*> files;
  bool hasFolder;
};
PICROVA_PRINT_ROW_BY_NAME(DropCase)

class DropRules : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropRules, DecidesTargetAndEffect)
{
  const DropCase& c = GetParam();
  TDropRequest r;
  for (const char* u : c.urls)
    r.Urls.append(QUrl(QString::fromUtf8(u)));
  r.Over = c.over;
  r.TreeFolder = QString::fromUtf8(c.treeFolder);
  r.CurrentFolder = QStringLiteral("/pics/");
  r.FromThisProgram = c.fromThisProgram;
  r.ShiftDown = c.shift;
  r.CtrlDown = c.ctrl;
  r.CopyAllowed = c.copyAllowed;
  // Given in lower case without the dot. The row with a.JPG still expects a copy, so the
  // comparison has to ignore case.
  r.GraphicExtensions = {QStringLiteral("jpg"), QStringLiteral("png")};
  r.IsFolder = [](const QString& p) { return kFolders.contains(p); };

  const TDropDecision d = DecideDrop(r);
  EXPECT_EQ(d.Effect, c.effect);
  EXPECT_EQ(d.TargetFolder, QString::fromUtf8(c.target));
  QStringList files;
  for (const char* f : c.files)
    files.append(QString::fromUtf8(f));
  EXPECT_EQ(d.Files, files);
  EXPECT_EQ(d.HasFolder, c.hasFolder);
}

// Copy is the default, Shift turns it into a move, Ctrl with Shift copies again, and a source that
// does not allow copying gets a move. One remote URL refuses the whole drop, whereas a file
// already in the target is merely left out: of /pics/a.jpg and /home/b.png dropped on /pics/, only
// b.png remains. The program's own drag is refused when the target is the current folder, even for
// a file from /home. A folder needs no known extension, but it cannot go into its own child.
INSTANTIATE_TEST_SUITE_P(
    Drops, DropRules,
    ::testing::Values(
        DropCase{"CopyOntoListByDefault", {"file:///home/a.jpg"}, TDropOver::Files, "", false,
                 false, false, true, TDropEffect::Copy, "/pics/", {"/home/a.jpg"}, false},
        DropCase{"ShiftMoves", {"file:///home/a.jpg"}, TDropOver::Files, "", false, true, false,
                 true, TDropEffect::Move, "/pics/", {"/home/a.jpg"}, false},
        DropCase{"CtrlShiftCopies", {"file:///home/a.jpg"}, TDropOver::Files, "", false, true,
                 true, true, TDropEffect::Copy, "/pics/", {"/home/a.jpg"}, false},
        DropCase{"SourceOnlyMoves", {"file:///home/a.jpg"}, TDropOver::Files, "", false, false,
                 false, false, TDropEffect::Move, "/pics/", {"/home/a.jpg"}, false},
        DropCase{"TreeNodeIsTarget", {"file:///pics/a.JPG"}, TDropOver::Tree, "/other", true,
                 false, false, true, TDropEffect::Copy, "/other/", {"/pics/a.JPG"}, false},
        DropCase{"OwnDragOntoSameFolderRefused", {"file:///home/a.jpg"}, TDropOver::Files, "",
                 true, false, false, true, TDropEffect::None, "", {}, false},
        DropCase{"OwnDragOntoTreeOfSameFolderRefused", {"file:///home/a.jpg"}, TDropOver::Tree,
                 "/pics", true, false, false, true, TDropEffect::None, "", {}, false},
        DropCase{"FilesAlreadyThereRefused", {"file:///pics/a.jpg"}, TDropOver::Files, "", false,
                 false, false, true, TDropEffect::None, "", {}, false},
        DropCase{"FilesAlreadyThereLeftOut", {"file:///pics/a.jpg", "file:///home/b.png"},
                 TDropOver::Files, "", false, false, false, true, TDropEffect::Copy, "/pics/",
                 {"/home/b.png"}, false},
        DropCase{"TextFileRefused", {"file:///home/notes.txt"}, TDropOver::Tree, "/other", false,
                 false, false, true, TDropEffect::None, "", {}, false},
        DropCase{"NoExtensionRefused", {"file:///home/README"}, TDropOver::Files, "", false,
                 false, false, true, TDropEffect::None, "", {}, false},
        DropCase{"RemoteUrlRefusesAll", {"file:///home/a.jpg", "https://example.org/b.jpg"},
                 TDropOver::Files, "", false, false, false, true, TDropEffect::None, "", {}, false},
        DropCase{"OtherHostRefused", {"file://server/share/a.jpg"}, TDropOver::Files, "", false,
                 false, false, true, TDropEffect::None, "", {}, false},
        DropCase{"FolderIsDroppedAndFlagged", {"file:///other"}, TDropOver::Files, "", false,
                 false, false, true, TDropEffect::Copy, "/pics/", {"/other"}, true},
        DropCase{"FolderIntoItsOwnChildRefused", {"file:///pics"}, TDropOver::Tree, "/pics/sub",
                 false, false, false, true, TDropEffect::None, "", {}, false},
        DropCase{"MissingTargetRefused", {"file:///home/a.jpg"}, TDropOver::Tree, "/gone", false,
                 false, false, true, TDropEffect::None, "", {}, false},
        DropCase{"NowhereRefused", {"file:///home/a.jpg"}, TDropOver::None, "", false, false,
                 false, true, TDropEffect::None, "", {}, false},
        DropCase{"EmptyDropRefused", {}, TDropOver::Files, "", false, false, false, true,
                 TDropEffect::None, "", {}, false}));

TEST(DropRules, LocalFilesKeepTheirCaseAndOrder)
{
  // The %20 is decoded to a space. The path under /b stays ahead of the one under /a, so the
  // result keeps the drop order and is not sorted.
  const QStringList files =
      LocalDropFiles({QUrl(QStringLiteral("file:///b/Z.jpg")), QUrl(QStringLiteral("file:///a/y%20x.JPG"))});
  EXPECT_EQ(files, (QStringList{QStringLiteral("/b/Z.jpg"), QStringLiteral("/a/y x.JPG")}));
}

}  // namespace
