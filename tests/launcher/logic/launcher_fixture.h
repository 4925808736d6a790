#pragma once
// A launcher's folder made for one test: its title picture, its ini file
// and a stand-in for the program it starts, a script that writes down the
// folder it runs in and every argument it was given.
#include "imaging/jpeg/jpeg_image.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace launcherfix {

inline QByteArray JpegBytes(int width, int height)
{
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(qRgb(40, 70, 150));
  for (int y = 0; y < height; y += 4)
    for (int x = y % 8; x < width; x += 8)
      image.setPixel(x, y, qRgb(250, 220, 90));
  TJPEGImage jpeg;
  jpeg.Assign(image);
  jpeg.Compress();
  return jpeg.Data();
}

class TLauncherFolder {
 public:
  TLauncherFolder() { EXPECT_TRUE(FDir.isValid()); }

  [[nodiscard]] QString Path() const { return FDir.path(); }
  [[nodiscard]] QString In(const QString& name) const { return QDir(FDir.path()).filePath(name); }
  // Where the stand-in writes what it was started with.
  [[nodiscard]] QString StartRecord() const { return In(QStringLiteral("started.txt")); }

  void WriteTitlePicture() const { testenv::WriteFile(In("tollwick.jpg"), JpegBytes(300, 240)); }
  void WriteIni(const QByteArray& bytes) const { testenv::WriteFile(In("tollwick.ini"), bytes); }

  // An executable script at `name` (relative to the folder): its working
  // folder on the first line, then one argument a line.
  void WriteFakePicrova(const QString& name) const
  {
    const QString path = In(name);
    const QString record = StartRecord();
    testenv::WriteFile(path, "#!/bin/sh\n"
                             "out='" + QFile::encodeName(record) + "'\n"
                             "{ /bin/pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                             " > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner));
  }

  // The record's lines once the stand-in has run; empty when it has not
  // within the time.
  [[nodiscard]] QStringList WaitForStart(int timeoutMs = 30000) const
  {
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(StartRecord()) && timer.elapsed() < timeoutMs)
      QTest::qWait(20);
    QString text = QString::fromUtf8(testenv::ReadFile(StartRecord()));
    if (text.endsWith(u'\n'))
      text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
  }

  // The folder as the stand-in sees it, links resolved.
  [[nodiscard]] QString Canonical(const QString& name = QString()) const
  {
    return QFileInfo(name.isEmpty() ? Path() : In(name)).canonicalFilePath();
  }

 private:
  QTemporaryDir FDir;
};

}  // namespace launcherfix
