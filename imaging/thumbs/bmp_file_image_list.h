#pragma once
// TBmpFileImageList: the thumbnail grid's file list. It joins the file list
// with the thumbnail buffer, the thumbnail box and the file list lock that
// the builder threads and painting share. Lock order: grid, then this list
// (FLock), then the buffer's stream.
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/thumbs/jpg_buffer.h"

#include <QRecursiveMutex>

#include <memory>

class TBmpFileImageList : public TBmpFileList {
public:
  TBmpFileImageList(int AThumbWidth, int AThumbHeight);
  ~TBmpFileImageList() override;

  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }
  QRecursiveMutex& ListLock() { return FLock; }

  // Removes all entries and closes and deletes the buffer file.
  void Clear() override;
  void SetThumbWidthHeight(int AThumbWidth, int AThumbHeight);
  [[nodiscard]] int ThumbWidth() const { return FThumbWidth; }
  [[nodiscard]] int ThumbHeight() const { return FThumbHeight; }

  // With KeepImageIndices the records of Source keep their thumbnail links
  // (which must point into this list's buffer) and the buffer stays; without
  // it the buffer file goes too and the records come without links.
  void Assign(const TBmpFileList& Source, bool KeepImageIndices);
  // Takes a new list of the same folders: a record of exactly the same path,
  // size and date keeps its thumbnail, selection and rebuild flag.
  void UpdateFrom(const TBmpFileList& Source);
  // Makes sure a buffer file is open: a new one in the run's private
  // temporary folder.
  void VerifyBufferFile();
  // Merges the folders' cache files into the buffer and links every record
  // to its thumbnail; thumbnails of files not in the list are dropped.
  void LoadThumbnails(const TProgressEventCancel& AOnProgress);
  // LoadThumbnails in steps, for a grid that shows itself meanwhile. First
  // the directories and the links, the data left pending in the buffer
  // (APrefetched: a folder's cache read while it was listed), to be read
  // in the order of the records from AFirst on, the first ADecode of them
  // decoded for the screen. A pending thumbnail is known but has no data:
  // it is drawn as one still to come, and it is not built.
  void BeginLoadThumbnails(const TProgressEventCancel& AOnProgress,
                           TFolderThumbCache APrefetched = {}, int AFirst = 0, int ADecode = 0);
  // Then the pictures of up to AMax on screen, at once (they are drawn from
  // them while their data waits); see TJPGBuffer::DecodePendingEntries.
  int ShowPendingThumbnails(int AMax) { return FBuffer->DecodePendingEntries(AMax); }
  // Then slices of the data, from any thread, until it gives 0 (see
  // TJPGBuffer::ReadPendingEntries); AFailed counts the thumbnails whose
  // data could not be read, for one beep each.
  int ReadPendingThumbnails(int AMax, int& AFailed);
  // And those are unlinked and freed: their records are built as missing.
  // Under the grid's lock while builders or a read run. The number dropped.
  int DropFailedThumbnails();
  [[nodiscard]] bool ThumbnailsPending() const { return FBuffer->EntriesPending(); }
  // Marks the records whose thumbnail must be built again.
  void UpdateRebuildFlag(bool CheckSize);
  // Stores a copy of a newly built thumbnail for record Index in the buffer
  // and links it; none for an index out of range or when the buffer cannot
  // take it. The caller keeps AJPGEntry.
  TJPGEntry* UpdateJPGEntry(int Index, const TJPGEntry* AJPGEntry);
  bool GetBitmap(TJPGEntry* AEntry, TBitmap& ABitmap);

  TJPGBuffer& Buffer() { return *FBuffer; }

private:
  QRecursiveMutex FLock;
  std::unique_ptr<TJPGBuffer> FBuffer;
  int FThumbWidth;
  int FThumbHeight;
};
