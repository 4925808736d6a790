// The thumbnail cache file reader on arbitrary bytes: header, directory and
// data entries through the streamer in memory (with all data, lookups and
// one decode), then the same bytes as a folder's "picrovai.dat" merged into
// a thumbnail buffer, and opened the way a grid opens a folder: the
// directory read ahead, the records linked, the first ones decoded for the
// screen, the data read in slices and the unreadable ones dropped.
#include "core/files/file_helpers.h"
#include "core/message_sink.h"
#include "fuzz/fuzz_target.h"
#include "imaging/thumbs/bmp_file_image_list.h"
#include "imaging/graphic.h"
#include "imaging/thumbs/jpg_buffer.h"
#include "imaging/thumbs/thumb_cache_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

// The lookups of every entry, by its own name and ignoring case.
void LookUp(TJPGStreamer& streamer)
{
  const int count = std::min(streamer.Count(), 64);
  QStringList names;
  for (int i = 0; i < count; ++i)
    names.append(streamer.Directory()[i]->FileName());
  for (const QString& name : names) {
    (void)streamer.FastFindEntryByName(name);
    (void)streamer.FastFindEntryByName(name.toUpper());
  }
  (void)streamer.FastFindEntryByName(QStringLiteral("/none/such.jpg"));
}

void ReadInMemory(const QByteArray& bytes)
{
  QByteArray copy = bytes;
  QBuffer memory(&copy);
  memory.open(QIODevice::ReadOnly);
  TJPGStreamer streamer(&memory);
  streamer.Load(true);
  for (int i = 0; i < streamer.Count(); ++i)
    (void)streamer.Directory()[i]->RebuildRecommended(100, 100);
  LookUp(streamer);
  for (int i = 0; i < streamer.Count(); ++i) {
    TJPGEntry* entry = streamer.Directory()[i];
    if (!entry->HasData())
      continue;
    TBitmap bitmap;
    try {
      streamer.GetBitmap(entry, bitmap);
    } catch (const EInvalidGraphic&) {
      // A damaged thumbnail: the codec's clear error.
    }
    break;
  }
}

const QString& Folder()
{
  static const QString folder = [] {
    const QString path = GetTempFolder() + QStringLiteral("folder/");
    QDir().mkpath(path);
    return path;
  }();
  return folder;
}

void OpenInGrid()
{
  TFolderThumbCache cache = ReadFolderThumbCache(Folder());
  TBmpFileList files;
  if (cache.File) {
    const TJPGEntryList& directory = cache.File->Directory();
    for (int i = 0; i < std::min(directory.Count(), 64); ++i)
      files.AddFile(i % 2 ? directory[i]->FileName() : directory[i]->FileName().toUpper(),
                    timespec{}, directory[i]->FileSize(), tfbImage);
  }
  files.AddFile(Folder() + QStringLiteral("none.jpg"), timespec{}, 0, tfbImage);
  TBmpFileImageList grid(100, 100);
  grid.Assign(files, false);
  grid.BeginLoadThumbnails({}, std::move(cache), 1, 4);
  grid.ShowPendingThumbnails(4);
  grid.UpdateRebuildFlag(true);
  int failed = 0;
  while (grid.ReadPendingThumbnails(16, failed) > 0) {
  }
  grid.DropFailedThumbnails();
  grid.Clear();
}

void MergeIntoBuffer(const QByteArray& bytes)
{
  const QString& folder = Folder();
  {
    QFile file(folder + QLatin1String(kThumbCacheFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
      return;
  }
  OpenInGrid();
  TJPGBuffer buffer(100, 100);
  buffer.OpenCreate(GetTempFolder() + QStringLiteral("buffer.tmp"));
  buffer.LoadFolderFiles({folder}, {});
  if (TJPGStreamer* streamer = buffer.Streamer())
    LookUp(*streamer);
  buffer.CloseFileDelete();
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  static TRecordingMessageSink quiet;  // entries that cannot be read beep
  static const TScopedMessageSink useQuiet(&quiet);
  ReadInMemory(bytes);
  MergeIntoBuffer(bytes);
}
