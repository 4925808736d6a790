#include "app/logic/explorer_popup.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/support/test_env.h"

namespace {

class FakeHost : public TExplorerPopupHost {
 public:
  bool RenameFile(const QStringList& f) override { calls << "rename:" + f.join(','); return true; }
  bool OpenWithDesktop(const QString& f) override { calls << "open:" + f; return true; }
  bool DeleteToTrash(const QStringList& f) override { calls << "trash:" + f.join(','); return trash; }
  void CopyPaths(const QStringList& f) override { calls << "copy:" + f.join(','); }
  void FilesChanged() override { calls << "changed"; }
  QStringList calls;
  bool trash = true;
};

QStringList Verbs(const std::vector<TExplorerMenuItem>& items)
{
  QStringList verbs;
  for (const auto& item : items)
    verbs << (item.Verb.isEmpty() ? QStringLiteral("-") : item.Verb + (item.Enabled ? "" : "(off)"));
  return verbs;
}

TEST(ExplorerPopup, TwoFilesHaveNoOpenButARename)
{
  const QStringList two{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")};
  EXPECT_EQ(Verbs(TExplorerPopup::MenuItems(two)),
            (QStringList{"openas(off)", "-", "copy", "delete", "rename"}));
  EXPECT_EQ(Verbs(TExplorerPopup::MenuItems({QStringLiteral("/p/a.jpg")})),
            (QStringList{"openas", "-", "copy", "delete", "rename"}));
  EXPECT_TRUE(TExplorerPopup::MenuItems({}).empty());
}

TEST(ExplorerPopup, MissingFilesAreDroppedBeforeTheMenu)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString kept = dir.filePath(QStringLiteral("b.jpg"));
  testenv::WriteFile(kept, QByteArray("x"));
  EXPECT_EQ(TExplorerPopup::ExistingFiles({dir.filePath(QStringLiteral("gone.jpg")), kept, {}}),
            QStringList{kept});
}

struct VerbCase {
  const char* name;
  const char* verb;
  int files;
  bool trashOk;
  bool result;
  QStringList calls;
};
PICROVA_PRINT_ROW_BY_NAME(VerbCase)

class ExplorerVerbs : public ::testing::TestWithParam<VerbCase> {};

TEST_P(ExplorerVerbs, RunsTheProgramsOwnActions)
{
  const VerbCase& c = GetParam();
  QStringList files{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")};
  files = files.mid(0, c.files);
  FakeHost host;
  host.trash = c.trashOk;
  TExplorerPopup popup(host);
  EXPECT_EQ(popup.ExecuteCommand(QString::fromUtf8(c.verb), files), c.result);
  EXPECT_EQ(host.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, ExplorerVerbs,
    ::testing::Values(
        VerbCase{"RenameIgnoringCase", "Rename", 1, true, true, {"rename:/p/a.jpg", "changed"}},
        VerbCase{"RenameOfTwoHandsBothOn", "rename", 2, true, true,
                 {"rename:/p/a.jpg,/p/b.jpg", "changed"}},
        VerbCase{"OpenWithDesktop", "openas", 1, true, true, {"open:/p/a.jpg"}},
        VerbCase{"CopyBoth", "copy", 2, true, true, {"copy:/p/a.jpg,/p/b.jpg"}},
        VerbCase{"TrashBoth", "delete", 2, true, true, {"trash:/p/a.jpg,/p/b.jpg", "changed"}},
        VerbCase{"CancelledTrashStillRelists", "delete", 2, false, false,
                 {"trash:/p/a.jpg,/p/b.jpg", "changed"}},
        VerbCase{"PlainOpenIsNotOffered", "open", 1, true, false, {}},
        VerbCase{"UnknownVerb", "properties", 1, true, false, {}},
        VerbCase{"NoFiles", "copy", 0, true, false, {}}));

}  // namespace
