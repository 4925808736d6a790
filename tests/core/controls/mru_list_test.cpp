/*
 * Checks the recent-file list, the functions that build its names and captions, and the icon
 * cache. Files enter by being set or by loading from the settings, are kept newest first, and show
 * up as menu items whose handler decides whether a chosen file stays. Beside the files the list
 * tracks an initial folder that follows the latest file unless set separately. Tests of loading
 * write the key first and then load a new list, and tests of saving read the raw values back.
 * Private settings and a temporary directory keep the tests apart.
 */
#include "core/controls/mru_list.h"

#include "core/text/bd_timer.h"
#include "core/message_sink.h"
#include "core/controls/position_saver.h"
#include "core/system/user_registry.h"
#include "tests/core/private_settings.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

namespace {

class MRUListTest : public ::testing::Test {
protected:
  // Without this a warning given in an earlier test would keep the later one from appearing.
  void SetUp() override { ResetNoRegistryRightsWarning(); }

  // A file that exists, in the test's folder.
  QString MakeFile(const QString& name)
  {
    const QString path = FFiles.filePath(name);
    testenv::WriteFile(path, "x");
    return path;
  }
  // Writes a list as a saved one would look. The count is passed separately from the entries so
  // that a test can store one that does not match them.
  static void StoreList(const QString& key, const QString& initialDir, int count,
                        const QStringList& entries)
  {
    TUserRegistry reg{QString()};
    ASSERT_TRUE(reg.OpenApplicationKey(true));
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString("MRU-InitialDir", initialDir);
    reg.WriteInteger("MRU-Count", count);
    for (int i = 0; i < entries.size(); ++i)
      reg.WriteString(MRUValueName(i + 1), entries.at(i));
    ASSERT_TRUE(reg.Flush());
  }
  // The menu items exist all the time and unused ones are hidden, so only visible items count as
  // shown.
  static QStringList Captions(const TMRUList& list)
  {
    QStringList captions;
    for (const auto& item : list.MenuItems())
      if (item->isVisible())
        captions.append(item->text());
    return captions;
  }

  TPrivateSettings FSettings;
  QTemporaryDir FFiles;
};

TEST_F(MRUListTest, KeyAndValueNames)
{
  EXPECT_EQ(MRUKeyName("MRU-Files", ""), "MRU-Files");
  EXPECT_EQ(MRUKeyName("MRU-Files", "Music"), "MRU-Files-Music");
  EXPECT_EQ(MRUValueName(1), "MRU-01");
  EXPECT_EQ(MRUValueName(25), "MRU-25");
}

TEST_F(MRUListTest, PathsKeepTheirCaseAndCompareExactly)
{
  TMRUList list(nullptr, nullptr, "");
  list.SetMRUFile("/home/me/pics/a.jpg");
  list.SetMRUFile("/home/me/Pics/A.JPG");
  // The two names differ only in case and are two files.
  EXPECT_EQ(list.Files(), (QStringList{"/home/me/Pics/A.JPG", "/home/me/pics/a.jpg"}));

  // The same file again: only the initial folder follows it.
  list.SetInitialDir("/elsewhere");
  // A folder set directly gets a trailing slash; one taken from a file, as below, has none.
  EXPECT_EQ(list.InitialDir(), "/elsewhere/");
  // The name is cleaned before it is compared, so "Pics/../Pics" becomes "Pics" and matches the
  // front entry. Nothing is added, but the initial folder leaves "/elsewhere/".
  list.SetMRUFile("/home/me/Pics/../Pics/A.JPG");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.MRUFile(), "/home/me/Pics/A.JPG");
  EXPECT_EQ(list.InitialDir(), "/home/me/Pics");

  // An older entry moves to the front instead of being added twice.
  list.SetMRUFile("/home/me/pics/a.jpg");
  EXPECT_EQ(list.Files(), (QStringList{"/home/me/pics/a.jpg", "/home/me/Pics/A.JPG"}));
}

TEST_F(MRUListTest, RelativeAndNetworkNamesAreExpanded)
{
  TMRUList list(nullptr, nullptr, "");
  list.SetMRUFile("//server/share/x/../a.jpg");
  EXPECT_EQ(list.MRUFile(), "//server/share/a.jpg");
  // A relative name is completed with the current directory of the process.
  list.SetMRUFile("rel.jpg");
  EXPECT_EQ(list.MRUFile(), QDir::current().absoluteFilePath("rel.jpg"));
  // "<none>" is no file.
  list.SetMRUFile("/some/<none>");
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(MRUListTest, TheTwentySixthFileDropsTheOldest)
{
  TMRUList list(nullptr, nullptr, "");
  // With 26 files and room for 25, f1 is the one that goes, and f2 becomes the last entry.
  for (int i = 1; i <= 26; ++i)
    list.SetMRUFile(QStringLiteral("/p/f%1.jpg").arg(i));
  ASSERT_EQ(list.Count(), 25);
  EXPECT_EQ(list.GetFileName(1), "/p/f26.jpg");
  EXPECT_EQ(list.GetFileName(25), "/p/f2.jpg");
  // File positions count from one, unlike those of the folder list, so both 0 and 26 lie outside
  // and give an empty string.
  EXPECT_EQ(list.GetFileName(26), "");
  EXPECT_EQ(list.GetFileName(0), "");
  // The images are the glyphs followed by one icon for each file. The icon of the dropped file
  // must go with it, or the positions of the others would no longer match their files.
  EXPECT_EQ(list.Images().size(), std::size_t(list.ImgFirstFile() + 25));
}

TEST_F(MRUListTest, CaptionsAreNumberedShortenedAndDoubleTheAmpersands)
{
  EXPECT_EQ(MRUFileCaption(1, "/a/Tom & Jerry.jpg"), "&1 /a/Tom && Jerry.jpg");
  // The two folders nearest the file shrink to ".." each, while the start of the path and the file
  // name stay readable.
  EXPECT_EQ(MRUFileCaption(3, "/home/me/Pictures/Holiday/2024/Summer/img.jpg"),
            "&3 /home/me/Pictures/Holiday/../../img.jpg");
}

TEST_F(MRUListTest, MenuShowsFiveNumberedItemsWithIconsAndTheSeparator)
{
  QMenu menu;
  QAction* open = menu.addAction("Open");
  QAction* exit = menu.addAction("Exit");
  // The items go in front of the action passed here, so Exit stays last: Open is at 0, the files
  // at 1 to 5, the separator at 6 and Exit at 7.
  TMRUList list(&menu, exit, "");
  // Open, five file items, the separator, Exit.
  ASSERT_EQ(menu.actions().size(), 8);
  EXPECT_EQ(menu.actions().at(0), open);
  EXPECT_EQ(menu.actions().at(6), list.EndLine());
  EXPECT_TRUE(list.EndLine()->isSeparator());
  // With no files the separator is hidden as well, otherwise the menu would show a line with
  // nothing above it to divide.
  EXPECT_FALSE(list.EndLine()->isVisible());
  EXPECT_TRUE(Captions(list).isEmpty());

  list.SetMRUFile("/p/one.jpg");
  EXPECT_EQ(Captions(list), QStringList{"&1 /p/one.jpg"});
  EXPECT_TRUE(list.EndLine()->isVisible());

  for (int i = 2; i <= 7; ++i)
    list.SetMRUFile(QStringLiteral("/p/A&B%1.png").arg(i));
  // The list now holds seven files but the menu has room for five, so 7 down to 3 are shown. The
  // ampersands are doubled to appear as text.
  EXPECT_EQ(Captions(list), (QStringList{"&1 /p/A&&B7.png", "&2 /p/A&&B6.png", "&3 /p/A&&B5.png",
                                         "&4 /p/A&&B4.png", "&5 /p/A&&B3.png"}));
  for (const auto& item : list.MenuItems())
    EXPECT_FALSE(item->icon().isNull());

  list.EnableMRUClick(false);
  for (const auto& item : list.MenuItems())
    EXPECT_FALSE(item->isEnabled());

  list.Clear();
  EXPECT_TRUE(Captions(list).isEmpty());
  EXPECT_FALSE(list.EndLine()->isVisible());
}

TEST_F(MRUListTest, ChoosingAnItemAsksTheHandler)
{
  QMenu menu;
  QAction* exit = menu.addAction("Exit");
  TMRUList list(&menu, exit, "");
  QStringList asked;
  // Captured by reference, so the test can change the handler's reply between two clicks.
  bool answer = true;
  list.OnMRUClick = [&](const QString& file) {
    asked.append(file);
    return answer;
  };
  list.SetMRUFile("/p/a.jpg");
  list.SetMRUFile("/p/b.jpg");
  list.SetMRUFile("/p/c.jpg");

  // The list is c, b, a and the items count from zero, so item 2 is a. The reply true moves it to
  // the front, giving a, c, b.
  list.MenuItems().at(2)->trigger();
  EXPECT_EQ(asked, QStringList{"/p/a.jpg"});
  EXPECT_EQ(list.Files(), (QStringList{"/p/a.jpg", "/p/c.jpg", "/p/b.jpg"}));

  answer = false;
  // Item 1 is now c. The reply false takes it out of the list, and the captions are numbered again
  // without a gap.
  list.MenuItems().at(1)->trigger();
  EXPECT_EQ(list.Files(), (QStringList{"/p/a.jpg", "/p/b.jpg"}));
  EXPECT_EQ(Captions(list), (QStringList{"&1 /p/a.jpg", "&2 /p/b.jpg"}));
}

TEST_F(MRUListTest, GlyphsComeFirstAndOwnGlyphsMoveTheFileIcons)
{
  TMRUList list(nullptr, nullptr, "");
  EXPECT_EQ(list.ImgExplorer(), 0);
  EXPECT_EQ(list.ImgFldOpen(), 4);
  EXPECT_EQ(list.ImgOpen(), 7);
  EXPECT_EQ(list.ImgPaste(), 14);
  // The built-in glyphs occupy 0 to 14, so file icons start at 15.
  EXPECT_EQ(list.ImgFirstFile(), 15);
  for (int i = 0; i < 15; ++i)
    EXPECT_FALSE(list.Images().at(std::size_t(i)).isNull()) << i;

  // An unknown name gives -1 and adds nothing, which is why the next glyph still gets 15.
  EXPECT_EQ(list.AddMaskedBmpResource("resbmpstdNoSuchGlyph"), -1);
  EXPECT_EQ(list.AddMaskedBmpResource("resbmpstdInfo"), 15);
  EXPECT_EQ(list.AddGlyphBmpResource("resbmpstdHelp"), 16);
  // Two glyphs were added at 15 and 16, so the file icons begin two places later. Code must ask
  // for this position anew after adding glyphs.
  EXPECT_EQ(list.ImgFirstFile(), 17);
}

TEST_F(MRUListTest, NetworkPathsAreDroppedOnceTheCheckingTookTooLong)
{
  // The clock moves only when the check below advances it, so the elapsed time is exact and the
  // test does not wait.
  TManualTickClock clock(1000);
  // Each check of a network path takes 700 ms; local checks are quick.
  const auto exists = [&](const QString& file) {
    if (IsNetworkPath(file))
      clock.Advance(700);
    return !file.contains("gone");
  };
  // After the second network check 1400 ms have passed and the third is still made. The empty
  // entry would pass the check, as it does not contain "gone", so it is the selection itself that
  // drops it.
  const QStringList stored{"//srv/a.jpg", "/l/1.jpg", "//srv/b.jpg", "//srv/gone.jpg",
                           "/l/gone.jpg", "//srv/c.jpg", "/l/2.jpg", "", "//srv/d.jpg"};
  // 2100 ms have passed after the third network check: c and d are not
  // checked any more, the local files still are.
  EXPECT_EQ(SelectStoredMRUFiles(stored, exists, &clock),
            (QStringList{"//srv/a.jpg", "/l/1.jpg", "//srv/b.jpg", "/l/2.jpg"}));
}

TEST_F(MRUListTest, LoadingKeepsExistingFilesUpToTwentyFive)
{
  QStringList entries;
  for (int i = 1; i <= 30; ++i)
    entries.append(MakeFile(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
  // The second entry points to a file that was never created.
  entries[1] = FFiles.filePath("missing.jpg");
  StoreList("MRU-Files", FFiles.path(), 30, entries);

  TMRUList list(nullptr, nullptr, "");
  list.LoadFromRegistry();
  EXPECT_TRUE(list.Initialized());
  // Of the first 25 entries one is missing.
  ASSERT_EQ(list.Count(), 24);
  EXPECT_EQ(list.GetFileName(1), entries.at(0));
  EXPECT_EQ(list.GetFileName(2), entries.at(2));
  // The limit applies to the entries read, not to those kept: the missing one is not made up for
  // by entry 26.
  EXPECT_EQ(list.GetFileName(24), entries.at(24));
  EXPECT_EQ(list.InitialDir(), FFiles.path());
  EXPECT_TRUE(list.MRUFileValid());
}

TEST_F(MRUListTest, ACountBelowTheEntriesLimitsThem)
{
  // Both files exist, so only the count of 1 can keep the second one out.
  StoreList("MRU-Files-Sub", "/nonexistent", 1, {MakeFile("a.jpg"), MakeFile("b.jpg")});
  TMRUList list(nullptr, nullptr, "Sub");
  list.LoadFromRegistry();
  EXPECT_EQ(list.Files(), QStringList{FFiles.filePath("a.jpg")});
  // A folder that is gone gives way to the most recent file's.
  EXPECT_EQ(list.InitialDir(), FFiles.path());
}

TEST_F(MRUListTest, WithoutFilesTheDefaultMasksFillTheList)
{
  MakeFile("b.jpg");
  MakeFile("A.jpg");
  MakeFile("c.png");
  MakeFile("d.txt");
  // A list without its folder value is not read at all.
  {
    TUserRegistry reg{QString()};
    ASSERT_TRUE(reg.OpenApplicationKey(true));
    ASSERT_TRUE(reg.OpenKey("MRU-Files", true));
    reg.WriteInteger("MRU-Count", 1);
    // This file exists, so its absence from the result shows that the stored entry was ignored and
    // not merely found missing.
    reg.WriteString("MRU-01", FFiles.filePath("d.txt"));
    ASSERT_TRUE(reg.Flush());
  }
  TMRUList list(nullptr, nullptr, "");
  list.LoadFromRegistry({FFiles.filePath("*.jpg"), FFiles.filePath("*.png")});
  // Masks are worked through in the order given, so the jpg files precede the png file. Within a
  // mask the names are sorted, although b was created before A, and d.txt matches neither mask.
  EXPECT_EQ(list.Files(), (QStringList{FFiles.filePath("A.jpg"), FFiles.filePath("b.jpg"),
                                       FFiles.filePath("c.png")}));
  EXPECT_EQ(list.InitialDir(), FFiles.path());
}

TEST_F(MRUListTest, NothingStoredAndNoMasksLeavesTheListEmpty)
{
  TMRUList list(nullptr, nullptr, "");
  // This folder does not exist and there is no file to take another from, so loading ends with an
  // empty one.
  list.SetInitialDir("/nonexistent");
  list.LoadFromRegistry();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.InitialDir(), "");
  EXPECT_FALSE(list.MRUFileValid());
}

TEST_F(MRUListTest, SavingWritesTheKeyAnew)
{
  TMRUList list(nullptr, nullptr, "Music");
  list.SetMRUFile("/m/one.mp3");
  list.SetMRUFile("/m/Two.mp3");
  list.SetMRUFile("/m/three.mp3");
  list.SaveToRegistry();
  EXPECT_EQ(TPrivateSettings::Values("MRU-Files-Music"),
            (QMap<QString, QString>{{"MRU-InitialDir", "/m"},
                                    {"MRU-Count", "3"},
                                    {"MRU-01", "/m/three.mp3"},
                                    {"MRU-02", "/m/Two.mp3"},
                                    {"MRU-03", "/m/one.mp3"}}));

  {
    TUserRegistry reg{QString()};
    ASSERT_TRUE(reg.OpenApplicationKey(true));
    // The backslash separates key levels: this makes a subkey below the list's key, which the next
    // save has to remove along with the old values.
    ASSERT_TRUE(reg.OpenKey("MRU-Files-Music\\Stale", true));
    ASSERT_TRUE(reg.Flush());
  }
  TMRUList shorter(nullptr, nullptr, "Music");
  shorter.SetInitialDir("/n");
  shorter.SetMRUFile("/n/x.mp3");
  // Setting the file has just replaced the initial folder by the file's own. Setting it again
  // yields the stored "/n/" with its slash.
  shorter.SetInitialDir("/n");
  shorter.SaveToRegistry();
  // MRU-02 and MRU-03 of the longer list are gone, so a shorter list leaves no old entries behind.
  EXPECT_EQ(TPrivateSettings::Values("MRU-Files-Music"),
            (QMap<QString, QString>{
                {"MRU-InitialDir", "/n/"}, {"MRU-Count", "1"}, {"MRU-01", "/n/x.mp3"}}));
  EXPECT_FALSE(TPrivateSettings::KeyExists("MRU-Files-Music\\Stale"));
}

TEST_F(MRUListTest, AStoreThatCannotBeWrittenWarnsOnceNamingTheFile)
{
  FSettings.MakeUnwritable();
  TRecordingMessageSink sink;
  TScopedMessageSink scoped(&sink);
  TMRUList list(nullptr, nullptr, "");
  list.SetMRUFile("/p/a.jpg");
  list.SaveToRegistry();
  list.SaveToRegistry();
  // Two saves failed, but only the first one reports it.
  ASSERT_EQ(sink.Messages().size(), 1u);
  const TMessageRequest& message = sink.Messages().front();
  EXPECT_EQ(message.dlgType, mtWarning);
  EXPECT_EQ(message.buttons, TMsgDlgButtons(mbOK));
  // The message must name the settings file actually in use, which lies below the private folder
  // of this test.
  const QString file = FSettings.Folder() + "/Orvane Group/current-user.settings";
  EXPECT_EQ(message.msg, NoRegistryRightsMessage());
  EXPECT_TRUE(message.msg.startsWith(
      "You do not have the necessary user access rights for write access in " + file + ".\r"))
      << message.msg.toStdString();
  EXPECT_TRUE(message.msg.endsWith("settings file security rights for your user group\r"
                                   "as soon as possible."));
}

TEST(IconListTest, IconsAreCachedPerExtensionExceptOwnIcons)
{
  TIconList icons;
  const int jpg = icons.GetIconIndex("/x/a.JPG");
  // The extension is compared without regard to case, so JPG and jpg share one icon.
  EXPECT_EQ(icons.GetIconIndex("/y/b.jpg"), jpg);
  EXPECT_NE(icons.GetIconIndex("/y/b.png"), jpg);
  EXPECT_EQ(icons.Icons().size(), 2u);
  QIcon icon;
  icons.GetIcon("/y/c.jpg", icon);
  // Programs and icon files bring icons of their own. Caching them by extension would show the
  // first one's icon for all, so the cache stays at two entries.
  icons.GetIcon("/y/tool.exe", icon);
  icons.GetIcon("/y/picture.ico", icon);
  EXPECT_EQ(icons.Icons().size(), 2u);
  icons.Clear();
  EXPECT_TRUE(icons.Icons().empty());
}

}  // namespace
