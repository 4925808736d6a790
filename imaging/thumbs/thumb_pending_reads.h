#pragma once
// The thumbnails of a grid fill whose data is still in the folders' cache
// files. Their entries wait in the buffer without data, each with the place
// of its data in its folder's file, while the data follows in slices: the
// wanted ones first, then the others in the order of the grid's records.
// TFolderThumbCache is one folder's cache file with its directory read,
// which another thread may have read while the folder was being listed.
#include "imaging/thumbs/thumb_cache_file.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

struct TFolderThumbCache {
  QString Folder;  // with its trailing "/"
  // None when the folder has no cache file, or none whose header and
  // directory read.
  std::unique_ptr<TJPGStreamer> File;
  // When made beside the listing: File's directory put in name order and
  // its name table, for the fill's lookups (see TJPGNameIndex).
  std::unique_ptr<TJPGNameIndex> Names;
};

// Opens the folder's cache file and reads its header and directory (the
// data stays in the file); the entries are named by their full paths. A
// directory of more records than the folder can need (ten for each file
// named with an image format's extension and a thousand besides) is damage:
// refused before it is inflated, the folder then has no cache. With
// ADecodeFirst, meanwhile the first thumbnails of the data area, that many,
// are decoded and kept by the entries whose data they are: the file holds
// them in name order, so they are the first screen of a grid sorted by
// name, which then shows them at once. Once AStop is set that decoding
// ends, with what it has: the directory is what the caller waits for.
TFolderThumbCache ReadFolderThumbCache(const QString& AFolder, int ADecodeFirst = 0,
                                       const std::atomic<bool>* AStop = nullptr);

// Thumbnail data decoded as an entry's GetBitmap decodes it, one bitmap per
// item (none where it does not decode), by the calling thread with a few
// helpers of the pool. It never waits for a helper: an item a helper began
// but has not finished when the caller is through is decoded by the caller
// as well, so a helper the busy machine does not get to costs nothing. Once
// AStop is set no further item is begun (those get none).
std::vector<std::unique_ptr<TBitmap>> DecodeThumbnails(const std::vector<QByteArray>& AData,
                                                       const std::atomic<bool>* AStop = nullptr);

// Where each pending entry's data lies and in which order they are read.
// It guards nothing itself: the buffer holds its stream lock around every
// call.
class TThumbPendingReads {
public:
  struct TRead {
    TJPGEntry* Entry;
    std::shared_ptr<TJPGStreamer> Source;
    std::uint32_t Pos;
    bool Decode;
  };

  void Add(TJPGEntry* AEntry, std::shared_ptr<TJPGStreamer> ASource, std::uint32_t APos);
  // Pending: not yet read, being read, or read in vain and not yet dropped.
  [[nodiscard]] bool Contains(const TJPGEntry* AEntry) const;
  [[nodiscard]] bool Empty() const { return FReads.empty(); }
  // The entry left the buffer, or its data is there now.
  void Remove(const TJPGEntry* AEntry);
  void Clear();

  // The reading order: these entries first, in this order, the first
  // ADecode of them also decoded; then the others as they came.
  void Order(const std::vector<TJPGEntry*>& AEntries, int ADecode);
  // Puts the entries at the front, to be decoded too (they are on screen).
  void Prioritize(const std::vector<TJPGEntry*>& AEntries);
  // The next reads, at most AMax: all to be decoded or none of them, so
  // that what is on screen arrives together (with AOnlyDecoded only those
  // to be decoded). They stay pending until removed, failed or returned.
  std::vector<TRead> Take(int AMax, bool AOnlyDecoded);
  // Puts taken reads back at the front, in their order, not to be decoded
  // again.
  void Return(const std::vector<TRead>& AReads);

  // A read that found no data: the entry stays pending (drawn as one still
  // to come) until TakeFailed hands it over.
  void Fail(const TJPGEntry* AEntry);
  std::vector<TJPGEntry*> TakeFailed();

private:
  struct TInfo {
    TJPGEntry* Entry;
    std::shared_ptr<TJPGStreamer> Source;
    std::uint32_t Pos;
    bool Decode = false;
    bool Taken = false;
    bool Failed = false;
    // The Order call that placed it last.
    unsigned Placed = 0;
  };
  std::unordered_map<const TJPGEntry*, TInfo> FReads;
  // May hold an entry twice (prioritized) or one already gone: Take skips
  // those.
  std::deque<TJPGEntry*> FQueue;
  unsigned FOrder = 0;
};
