/*
 * Checks the recent-folder list from filling it to menu, storage and failure handling. The fixture
 * gives each test private settings and a temporary directory, so folders that must exist are
 * really created there. Results are read back from the list itself, from the actions of a submenu,
 * or from the values stored under the list's key. The order is newest first throughout, and the
 * submenu captions and the stored values follow it.
 */
#include "core/controls/mru_folders.h"

#include "core/message_sink.h"
#include "core/controls/mru_list.h"
#include "core/controls/position_saver.h"
#include "core/system/user_registry.h"
#include "tests/core/private_settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

namespace {

class MRUFoldersTest : public ::testing::Test {
protected:
  // The warning is given once and that state outlives a test, so it is cleared here; otherwise an
  // earlier test could use up the warning a later one counts.
  void SetUp() override { ResetNoRegistryRightsWarning(); }

  // Returns the path with a trailing slash, the form in which the list keeps its entries, so that
  // results can be compared directly.
  QString MakeFolder(const QString& name)
  {
    EXPECT_TRUE(QDir(FRoot.path()).mkpath(name));
    return FRoot.filePath(name) + "/";
  }
  static QStringList Captions(QMenu& menu)
  {
    QStringList captions;
    for (QAction* item : menu.actions())
      captions.append(item->text());
    return captions;
  }

  TPrivateSettings FSettings;
  QTemporaryDir FRoot;
};

TEST_F(MRUFoldersTest, FoldersGetATrailingSlashAndCompareExactly)
{
  TMRUFolders folders(nullptr, nullptr, "");
  folders.SetMRUFolder("/home/me/Pics");
  folders.SetMRUFolder("/home/me/pics/");
  // With its slash added the first entry equals this one, so it moves to the front instead of
  // being added. The spelling with a small p stays an entry of its own.
  folders.SetMRUFolder("/home/me/Pics/");
  EXPECT_EQ(folders.Folders(), (QStringList{"/home/me/Pics/", "/home/me/pics/"}));
  EXPECT_EQ(folders.MRUFolder(), "/home/me/Pics/");
  EXPECT_EQ(folders.GetMRUFolders(1), "/home/me/pics/");
  // Positions count from zero; one past the end and a negative one both give an empty string.
  EXPECT_EQ(folders.GetMRUFolders(2), "");
  EXPECT_EQ(folders.GetMRUFolders(-1), "");

  // Two entries are present already, so 30 more pass the limit of 25.
  for (int i = 0; i < 30; ++i)
    folders.SetMRUFolder(QStringLiteral("/f%1").arg(i));
  EXPECT_EQ(folders.Count(), 25);
  EXPECT_EQ(folders.MRUFolder(), "/f29/");
}

TEST_F(MRUFoldersTest, ValidityNeedsAnExistingFolderOrANetworkPath)
{
  TMRUFolders folders(nullptr, nullptr, "");
  EXPECT_FALSE(folders.MRUFolderValid());
  folders.SetMRUFolder(MakeFolder("here"));
  EXPECT_TRUE(folders.MRUFolderValid());
  folders.SetMRUFolder(FRoot.filePath("gone"));
  EXPECT_FALSE(folders.MRUFolderValid());
  // No such folder is created by the test: a network path counts as valid by its form.
  folders.SetMRUFolder("//server/share");
  EXPECT_TRUE(folders.MRUFolderValid());
  folders.SetMRUFolder("<none>");
  EXPECT_FALSE(folders.MRUFolderValid());
}

TEST_F(MRUFoldersTest, CaptionsAreNumberedWithHotKeysForTheFirstTen)
{
  EXPECT_EQ(MRUFolderCaption(1, "/a/"), "&1 /a/");
  // Qt underlines the character after the ampersand, so item 10 answers to the key 1.
  EXPECT_EQ(MRUFolderCaption(10, "/a/"), "&10 /a/");
  EXPECT_EQ(MRUFolderCaption(11, "/a/"), "11 /a/");
  // A single ampersand in a folder name would be taken for a hot key mark, hence the doubling.
  EXPECT_EQ(MRUFolderCaption(2, "/Tom & Jerry/"), "&2 /Tom && Jerry/");
}

TEST_F(MRUFoldersTest, TheSubmenuShowsTheFoldersWithTheFolderGlyph)
{
  QMenu menu;
  QMenu* sub = menu.addMenu("Recent folders");
  TMRUList files(nullptr, nullptr, "");
  TMRUFolders folders(&files, sub, "");
  folders.UpdateMenuItems();
  EXPECT_FALSE(sub->menuAction()->isVisible());
  EXPECT_FALSE(sub->menuAction()->isEnabled());

  const QString a = MakeFolder("a");
  const QString b = MakeFolder("b");
  folders.SetMRUFolder(a);
  folders.SetMRUFolder(b);
  EXPECT_TRUE(sub->menuAction()->isVisible());
  EXPECT_TRUE(sub->menuAction()->isEnabled());
  EXPECT_EQ(Captions(*sub), (QStringList{"&1 " + b, "&2 " + a}));
  // The action carries the position counted from zero while its caption counts from one: "&2" goes
  // with 1.
  EXPECT_EQ(sub->actions().at(1)->data().toInt(), 1);
  EXPECT_FALSE(sub->actions().at(0)->icon().isNull());

  QStringList chosen;
  folders.OnMRUFolder = [&](const QString& folder) {
    chosen.append(folder);
    return true;
  };
  sub->actions().at(1)->trigger();
  EXPECT_EQ(chosen, QStringList{a});

  // A folder that is gone leaves the list when chosen.
  ASSERT_TRUE(QDir(b).removeRecursively());
  // Item 0 is still b, since choosing a did not bring it to the front.
  sub->actions().at(0)->trigger();
  // Actions queued for deletion stay in the menu until this event is delivered, and no event loop
  // runs here to do it. The captions read below need them gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(chosen, QStringList{a});
  EXPECT_EQ(folders.Folders(), QStringList{a});
  EXPECT_EQ(Captions(*sub), QStringList{"&1 " + a});

  folders.Clear();
  EXPECT_FALSE(sub->menuAction()->isVisible());
}

TEST_F(MRUFoldersTest, SavedAsCountAndNumberedValues)
{
  TMRUFolders folders(nullptr, nullptr, "Music");
  folders.SetMRUFolder("/m/A");
  folders.SetMRUFolder("/m/b");
  folders.SaveToRegistry();
  EXPECT_EQ(TPrivateSettings::Values("MRU-Folders-Music"),
            (QMap<QString, QString>{{"MRU-Count", "2"}, {"MRU-01", "/m/b/"}, {"MRU-02", "/m/A/"}}));
  // Saving an empty list must also remove the numbered values of the previous save, leaving only
  // the count.
  folders.Clear();
  folders.SaveToRegistry();
  EXPECT_EQ(TPrivateSettings::Values("MRU-Folders-Music"),
            (QMap<QString, QString>{{"MRU-Count", "0"}}));
}

TEST_F(MRUFoldersTest, LoadingReadsTwentyAndKeepsExistingOrNetworkFolders)
{
  QStringList stored;
  for (int i = 1; i <= 30; ++i)
    stored.append(MakeFolder(QStringLiteral("d%1").arg(i)));
  // Three of the first twenty entries are special: a folder that is gone, an empty name and a
  // network path. Only the first two are to be left out.
  stored[2] = FRoot.filePath("gone/");
  stored[3] = "";
  stored[4] = "//server/share/";
  {
    TUserRegistry reg{QString()};
    ASSERT_TRUE(reg.OpenApplicationKey(true));
    ASSERT_TRUE(reg.OpenKey("MRU-Folders", true));
    reg.WriteInteger("MRU-Count", 30);
    for (int i = 0; i < stored.size(); ++i)
      reg.WriteString(MRUValueName(i + 1), stored.at(i));
    ASSERT_TRUE(reg.Flush());
  }
  TMRUFolders folders(nullptr, nullptr, "");
  folders.LoadFromRegistry();
  // Loading leaves a limit of 20, lower than the 25 reached above by adding folders.
  EXPECT_EQ(folders.MaxCount(), 20);
  // Twenty entries are read and two fall out, which leaves 18. Those behind them close up, so
  // stored entry 4 lands at position 2 and stored entry 19 at position 17.
  ASSERT_EQ(folders.Count(), 18);
  EXPECT_EQ(folders.GetMRUFolders(0), stored.at(0));
  EXPECT_EQ(folders.GetMRUFolders(2), "//server/share/");
  EXPECT_EQ(folders.GetMRUFolders(17), stored.at(19));
}

TEST_F(MRUFoldersTest, AStoreThatCannotBeWrittenWarnsOnce)
{
  FSettings.MakeUnwritable();
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  TMRUFolders folders(nullptr, nullptr, "");
  TMRUList files(nullptr, nullptr, "");
  folders.SaveToRegistry();
  // Both kinds of list share the one warning, so this second failure adds no message.
  files.SaveToRegistry();
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages().front().msg, NoRegistryRightsMessage());
}

}  // namespace
