#include "core/files/file_icon_provider.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMap>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

constexpr int kListingMs = 30000;

// A theme that has pictures for a few names, and counts every name it is
// asked for.
class TCountingTheme {
public:
  explicit TCountingTheme(QStringList AKnown) : FKnown(std::move(AKnown)) {}

  TFileIconProvider::TThemeLookup Lookup()
  {
    return [this](const QString& name) {
      ++FAsked[name];
      if (!FKnown.contains(name))
        return QIcon();
      QPixmap pixmap(16, 16);
      pixmap.fill(QColor::fromRgb(qHash(name) & 0xFFFFFF));
      const QIcon icon(pixmap);
      FIcons.insert(name, icon);
      return icon;
    };
  }
  [[nodiscard]] const QMap<QString, int>& Asked() const { return FAsked; }
  [[nodiscard]] int Total() const
  {
    int total = 0;
    for (const int count : FAsked)
      total += count;
    return total;
  }
  [[nodiscard]] QIcon Icon(const QString& name) const { return FIcons.value(name); }

private:
  QStringList FKnown;
  QMap<QString, int> FAsked;
  QMap<QString, QIcon> FIcons;
};

bool SameIcon(const QIcon& a, const QIcon& b)
{
  return a.cacheKey() == b.cacheKey();
}

// The theme's name as the test found it, back after each test.
class FileIconProvider : public ::testing::Test {
protected:
  void TearDown() override { QIcon::setThemeName(FThemeBefore); }

  QString FThemeBefore = QIcon::themeName();
  TCountingTheme FTheme{{"image-jpeg", "folder", "drive-harddisk", "text-x-generic"}};
  TFileIconProvider FIcons{FTheme.Lookup()};

  // Forty sub-folders and forty files in ADir, listed folders-only by AModel
  // on AProvider; the folder's index once all forty are in.
  static void ListFolderTree(const QTemporaryDir& ADir, const char* AFileName,
                             QAbstractFileIconProvider& AProvider, QFileSystemModel& AModel,
                             QModelIndex& ARoot)
  {
    ASSERT_TRUE(ADir.isValid());
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(QDir(ADir.path()).mkdir(QStringLiteral("sub%1").arg(i)));
      testenv::WriteFile(ADir.filePath(QString::fromLatin1(AFileName).arg(i)), "x");
    }
    AModel.setIconProvider(&AProvider);
    AModel.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    QSignalSpy loaded(&AModel, &QFileSystemModel::directoryLoaded);
    ARoot = AModel.setRootPath(ADir.path());
    ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !loaded.isEmpty() && AModel.rowCount(ARoot) == 40; }, kListingMs));
  }
};

}  // namespace

// Listing a folder asks for an icon per entry; the theme is asked once per
// name, whatever the number of files of that type, folders and paints.
TEST_F(FileIconProvider, EachKindIsLookedUpOnce)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (int i = 0; i < 20; ++i) {
    testenv::WriteFile(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)), "x");
    testenv::WriteFile(dir.filePath(QStringLiteral("scan%1.PNG").arg(i)), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder%1").arg(i)));
  }
  const QFileInfoList entries =
      QDir(dir.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
  for (int round = 0; round < 3; ++round) {
    for (const QFileInfo& entry : entries)
      (void)FIcons.icon(entry);
    (void)FIcons.icon(QFileInfo(QStringLiteral("/")));
    (void)FIcons.icon(QAbstractFileIconProvider::Folder);
    (void)FIcons.FileTypeIcon(QStringLiteral("/nowhere/song.jpeg"));
    (void)FIcons.ThemeIcon(QStringLiteral("some-program"));
  }
  ASSERT_FALSE(FTheme.Asked().isEmpty());
  for (auto it = FTheme.Asked().cbegin(); it != FTheme.Asked().cend(); ++it)
    EXPECT_EQ(it.value(), 1) << it.key().toStdString();

  // What the theme has is what the views get; a type the theme lacks gets
  // the plain file's icon, a name the theme lacks none.
  EXPECT_TRUE(SameIcon(FIcons.icon(QFileInfo(dir.filePath("photo3.jpg"))), FTheme.Icon("image-jpeg")));
  EXPECT_TRUE(SameIcon(FIcons.FileTypeIcon("b.JPG"), FTheme.Icon("image-jpeg")));
  EXPECT_TRUE(SameIcon(FIcons.icon(QFileInfo(dir.filePath("folder7"))), FTheme.Icon("folder")));
  EXPECT_TRUE(SameIcon(FIcons.icon(QFileInfo("/")), FTheme.Icon("drive-harddisk")));
  EXPECT_TRUE(SameIcon(FIcons.icon(QFileInfo(dir.filePath("scan1.PNG"))), FTheme.Icon("text-x-generic")));
  EXPECT_TRUE(FIcons.ThemeIcon("some-program").isNull());
}

// Another theme, or one forgotten on purpose, is asked anew, once.
TEST_F(FileIconProvider, AChangedThemeIsAskedAgain)
{
  (void)FIcons.FileTypeIcon("a.jpg");
  (void)FIcons.icon(QAbstractFileIconProvider::Folder);
  const int first = FTheme.Total();
  ASSERT_GT(first, 0);

  QIcon::setThemeName(FThemeBefore + QStringLiteral("-other"));
  for (int i = 0; i < 3; ++i) {
    (void)FIcons.FileTypeIcon("b.jpg");
    (void)FIcons.icon(QAbstractFileIconProvider::Folder);
  }
  EXPECT_EQ(FTheme.Total(), 2 * first);
  EXPECT_EQ(FTheme.Asked().value("image-jpeg"), 2);
  EXPECT_EQ(FTheme.Asked().value("folder"), 2);

  FIcons.Invalidate();
  (void)FIcons.FileTypeIcon("c.jpg");
  EXPECT_EQ(FTheme.Asked().value("image-jpeg"), 3);
}

// A model's listing thread never asks the theme: it gets what the main
// thread has met, and nothing for a kind not met yet.
TEST_F(FileIconProvider, AnotherThreadGetsOnlyWhatIsKept)
{
  const QIcon jpeg = FIcons.FileTypeIcon("a.jpg");
  const QIcon folder = FIcons.icon(QAbstractFileIconProvider::Folder);
  const int asked = FTheme.Total();
  QIcon keptJpeg, keptFolder, unmetDrive;
  std::thread lister([&] {
    keptJpeg = FIcons.icon(QFileInfo("/nowhere/b.jpg"));
    keptFolder = FIcons.icon(QFileInfo(QDir::tempPath()));
    unmetDrive = FIcons.icon(QAbstractFileIconProvider::Drive);
  });
  lister.join();
  EXPECT_EQ(FTheme.Total(), asked);
  EXPECT_TRUE(SameIcon(keptJpeg, jpeg));
  EXPECT_TRUE(SameIcon(keptFolder, folder));
  EXPECT_TRUE(unmetDrive.isNull());
}

// The type column comes from the name: a file is not opened for it.
TEST_F(FileIconProvider, TheTypeComesFromTheName)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = dir.filePath("picture");
  testenv::WriteFile(png, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
  const QString byContent = QFileIconProvider().type(QFileInfo(png));
  EXPECT_NE(FIcons.type(QFileInfo(png)), byContent);
  EXPECT_EQ(FIcons.type(QFileInfo(dir.filePath("a.jpg"))),
            FIcons.type(QFileInfo(dir.filePath("b.JPEG"))));
}

// A folder tree on the provider: listing a folder of many sub-folders and
// files, on the model's own thread, asks the theme nothing beyond what the
// tree's painting asked once.
TEST_F(FileIconProvider, AFolderTreeAsksOncePerKind)
{
  QTemporaryDir dir;
  QFileSystemModel model;
  QModelIndex root;
  ASSERT_NO_FATAL_FAILURE(ListFolderTree(dir, "file%1.txt", FIcons, model, root));
  for (int round = 0; round < 3; ++round)
    for (int row = 0; row < model.rowCount(root); ++row)
      (void)model.data(model.index(row, 0, root), Qt::DecorationRole);
  EXPECT_LE(FTheme.Asked().value("folder"), 1);
  for (auto it = FTheme.Asked().cbegin(); it != FTheme.Asked().cend(); ++it)
    EXPECT_EQ(it.value(), 1) << it.key().toStdString();
  const QIcon shown = model.data(model.index(0, 0, root), Qt::DecorationRole).value<QIcon>();
  EXPECT_TRUE(SameIcon(shown, FTheme.Icon("folder")));
}

// A tree that shows folders only, on the folder provider: its folders get
// the program's folder icon, and the files its listing meets are neither
// looked up nor typed (the theme is asked for no file type's icon).
TEST_F(FileIconProvider, AFolderOnlyTreeLooksUpNoFile)
{
  QTemporaryDir dir;
  TFolderIconProvider folders(FIcons);
  QFileSystemModel model;
  QModelIndex root;
  ASSERT_NO_FATAL_FAILURE(ListFolderTree(dir, "photo%1.jpg", folders, model, root));
  EXPECT_TRUE(folders.icon(QFileInfo(dir.filePath("photo1.jpg"))).isNull());
  EXPECT_TRUE(folders.type(QFileInfo(dir.filePath("photo1.jpg"))).isEmpty());
  EXPECT_EQ(folders.type(QFileInfo(dir.filePath("sub1"))),
            FIcons.type(QFileInfo(dir.filePath("sub1"))));
  const QIcon shown = model.data(model.index(0, 0, root), Qt::DecorationRole).value<QIcon>();
  EXPECT_TRUE(SameIcon(shown, FTheme.Icon("folder")));
  EXPECT_EQ(FTheme.Asked().value("image-jpeg"), 0);
  EXPECT_EQ(FTheme.Asked().value("text-x-generic"), 0);
}
