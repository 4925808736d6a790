#pragma once
// Qt's own icon loader pointed at a user's icon folder and at a system's
// "hicolor" theme made for the test (its index names the folders of the
// theme), for as long as the object lives: what the desktop's loaders find
// by name, and whether they trust a folder's icon cache.
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QIcon>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

// A PNG icon of the size, in one colour.
inline QByteArray IconPng(int ASize)
{
  QImage image(ASize, ASize, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class TThemeLoader {
public:
  explicit TThemeLoader(const QString& AUserIcons)
      : FPaths(QIcon::themeSearchPaths()), FName(QIcon::themeName())
  {
    testenv::WriteFile(FSystem.path() + "/hicolor/index.theme",
                       "[Icon Theme]\nName=Hicolor\n"
                       "Directories=16x16/apps,24x24/apps,32x32/apps,48x48/apps,64x64/apps\n\n"
                       "[16x16/apps]\nSize=16\nType=Fixed\n\n[24x24/apps]\nSize=24\nType=Fixed\n\n"
                       "[32x32/apps]\nSize=32\nType=Fixed\n\n[48x48/apps]\nSize=48\nType=Fixed\n\n"
                       "[64x64/apps]\nSize=64\nType=Fixed\n");
    FSearch = {AUserIcons, FSystem.path()};
    QIcon::setThemeName(QStringLiteral("hicolor"));
    Reload();
  }
  ~TThemeLoader()
  {
    QIcon::setThemeSearchPaths(FPaths);
    QIcon::setThemeName(FName);
  }
  TThemeLoader(const TThemeLoader&) = delete;
  TThemeLoader& operator=(const TThemeLoader&) = delete;

  // The loader reads the folders and their caches afresh.
  void Reload() const { QIcon::setThemeSearchPaths(FSearch); }
  // The sizes the loader finds the name at; none when it finds nothing.
  [[nodiscard]] QList<QSize> Sizes(const QString& AName) const
  {
    Reload();
    return QIcon::fromTheme(AName).availableSizes();
  }

  // A file put into a folder without the folder looking changed: the
  // loaders see it only when they test the folder for the name, that is
  // when they do not trust a cache (or the cache lists the name there).
  static void PutUnseen(const QString& AFolder, const QString& AName, const QByteArray& ABytes)
  {
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(AFolder).constData(), &before), 0);
    testenv::WriteFile(AFolder + u'/' + AName, ABytes);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(AFolder).constData(), times, 0), 0);
  }

private:
  QTemporaryDir FSystem;
  QStringList FSearch;
  QStringList FPaths;
  QString FName;
};
