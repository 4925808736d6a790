#pragma once
// A folder whose thumbnails are all in its "picrovai.dat", for the cached
// open benchmarks: `count` small real photos (a listing shows them and the
// window loads the first one; their thumbnails are never built) and that
// cache file as closing the grid writes it: the names lower-cased, in name
// order, each thumbnail with the file's size and date. Made once per work
// folder.
#include "bench/bench_photos.h"
#include "bench/bench_work.h"
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/thumbs/thumb_cache_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

constexpr int kCachedThumbSize = 100;

[[noreturn]] inline void FailCachedFolder(const char* what, const QString& path)
{
  std::fprintf(stderr, "cached_open: %s %s\n", what, qPrintable(path));
  std::abort();
}

inline QString CachedFolder(int count)
{
  // Thumbnails of a few different noisy pictures, so that painting decodes
  // photo-like data.
  constexpr int kPictures = 8;
  const QString folder = BenchWorkFolder() + QStringLiteral("/cachedopen/photos_%1/").arg(count);
  const QString done = folder + QStringLiteral(".complete");
  if (QFile::exists(done))
    return folder;
  QDir().mkpath(folder);
  std::vector<QImage> pictures;
  for (int i = 0; i < kPictures; ++i)
    pictures.push_back(NoisyPhoto(kCachedThumbSize, kCachedThumbSize * 3 / 4,
                                  0x2545F491u * std::uint32_t(i + 1)));
  auto cache = TJPGStreamer::CreateAsFileStream(folder + QLatin1String(kThumbCacheFileName),
                                                TJPGFileMode::jfmCreate);
  QByteArray photo;
  {
    QBuffer buffer(&photo);
    buffer.open(QIODevice::WriteOnly);
    if (!NoisyPhoto(64, 48, 0x9E3779B9u).save(&buffer, "JPG", 85))
      FailCachedFolder("cannot encode a photo for", folder);
  }
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QChar(u'0'));
    QFile file(folder + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
      FailCachedFolder("cannot write", file.fileName());
    file.close();
    struct stat st {};
    if (::stat(QFile::encodeName(file.fileName()).constData(), &st) != 0)
      FailCachedFolder("cannot stat", file.fileName());
    auto entry = std::make_unique<TJPGEntry>(LowerCaseAZ(name), FileTimeToUtcDate(st.st_mtim),
                                             std::int64_t(st.st_size), 64, 48, false);
    entry->SetModified(false);
    if (!entry->SetBitmap(pictures[std::size_t(i % kPictures)]) || !cache->Add(std::move(entry)))
      FailCachedFolder("cannot add a thumbnail to", folder);
  }
  if (!cache->UpdateFile())
    FailCachedFolder("cannot write", folder);
  QFile(done).open(QIODevice::WriteOnly);
  return folder;
}
