/*
 * Builds folders of small files together with a thumbnail cache that matches them, and can hold a
 * cache reader in the middle of its work. The files are made first, since the cache entries take
 * over the dates and sizes read back from them. The gate is shared by two threads through a
 * counter of slices and a semaphore.
 */
#include "tests/imaging/ui/cached_folder_fixture.h"

#include "imaging/thumbs/thumb_cache_file.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace cachedfix {

void MakeFiles(const QString& folder, const QString& prefix, int count, TBmpFileList& list)
{
  QDir().mkpath(folder);
  // 2021-01-01 00:00:00 UTC.
  const timespec times[2] = {{1609459200, 0}, {1609459200, 0}};
  for (int i = 0; i < count; ++i) {
    const QString path =
      QStringLiteral("%1/%2_%3.jpg").arg(folder, prefix).arg(i, 3, 10, QChar(u'0'));
    // Sizes run from 40 to 46 bytes, so neighbouring files differ in size.
    testenv::WriteFile(path, QByteArray(40 + i % 7, 'x'));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    // Read back from the disk, so that the list holds just what a later look at the folder finds.
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    list.AddFile(QDir::cleanPath(path), st.st_mtim, std::int64_t(st.st_size), tfbImage);
  }
}

void WriteCache(const QString& folder, const TBmpFileList& files, QColor colour, QSize size)
{
  QImage picture(size, QImage::Format_RGB888);
  picture.fill(colour);
  auto file = TJPGStreamer::CreateAsFileStream(QDir::cleanPath(folder) + "/picrovai.dat",
                                               TJPGFileMode::jfmCreate);
  // A sorted copy, which leaves the caller's list in its order.
  TBmpFileList sorted;
  sorted.Assign(files);
  sorted.SortList(sbName, true);
  for (int i = 0; i < sorted.Count(); ++i) {
    const TBmpFileEntry& f = *sorted.Items(i);
    auto entry = std::make_unique<TJPGEntry>(LowerCaseAZ(f.FileName.mid(FileNameStart(f.FileName))),
                                             f.FileDateUTC, f.FileSize, std::uint32_t(size.width()),
                                             std::uint32_t(size.height()), false);
    ASSERT_TRUE(entry->SetBitmap(picture));
    ASSERT_TRUE(file->Add(std::move(entry)));
  }
  ASSERT_TRUE(file->UpdateFile());
}

void MakeCachedFolder(const QString& folder, const QString& prefix, int count, QColor colour,
                      TBmpFileList& list, QSize size)
{
  TBmpFileList made;
  MakeFiles(folder, prefix, count, made);
  WriteCache(folder, made, colour, size);
  for (int i = 0; i < made.Count(); ++i)
    list.AddCopy(*made.Items(i), false);
}

void TReadGate::Pass(TThumbCacheReader* reader)
{
  // fetch_add returns the count before this call, so the first slice alone waits. Trying for 10 ms
  // at a time lets a reader told to stop get out without a Release, and an early Release is kept
  // by the semaphore.
  if (FSlices.fetch_add(1) == 0)
    while (!FGate.tryAcquire(1, 10) && !reader->Terminated()) {
    }
}

bool TReadGate::WaitHeld()
{
  QElapsedTimer waited;
  waited.start();
  while (FSlices.load() == 0 && waited.elapsed() < 60000)
    QThread::msleep(1);
  return FSlices.load() > 0;
}

}  // namespace cachedfix
