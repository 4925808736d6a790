#pragma once
// TJPGBuffer: the working thumbnail file of the open folders. The folders'
// cache files are merged into it when the grid is filled, the builder
// threads append to it, and when the grid is cleared it is split up by
// folder again and every cache file whose contents changed is replaced.
// A merge may come in two steps: the directories first, their entries in
// the buffer without data ("pending"), then the data in slices, also from
// another thread.
#include "imaging/thumbs/thumb_cache_file.h"
#include "imaging/thumbs/thumb_pending_reads.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class TJPGBuffer;

// Progress of a merge or a split: the percentage done, the folder at hand
// and a flag that ends the operation when set.
using TProgressEventCancel =
  std::function<void(TJPGBuffer* Sender, int PercentDone, const QString& AFileName, bool& Cancelled)>;

class TJPGBuffer {
public:
  TJPGBuffer(int AWidth, int AHeight);
  ~TJPGBuffer();
  TJPGBuffer(const TJPGBuffer&) = delete;
  TJPGBuffer& operator=(const TJPGBuffer&) = delete;

  // Both close the file in use first; when the new one cannot be opened the
  // buffer has none. True in either case.
  bool OpenCreate(const QString& AFileName);
  bool OpenReadOnly(const QString& AFileName);
  void SetDrawWidth(int AWidth, int AHeight);
  [[nodiscard]] std::uint32_t DrawWidth() const { return FDrawWidth; }
  [[nodiscard]] std::uint32_t DrawHeight() const { return FDrawHeight; }

  // Appends the thumbnails of the cache files of the folders in S (each
  // with its trailing "/"), one entry after another, with new IDs.
  bool LoadFolderFiles(const QStringList& S, const TProgressEventCancel& AOnProgress);
  // The first step of LoadFolderFiles: the same entries in the same order,
  // pending. APrefetched, a folder's cache read beforehand, is taken for
  // that folder instead of reading its file again.
  bool BeginLoadFolderFiles(const QStringList& S, const TProgressEventCancel& AOnProgress,
                            TFolderThumbCache APrefetched = {});
  // The second step, from any thread (one at a time, never while the file
  // is closed): the data of up to AMax pending entries is copied into the
  // buffer file, the wanted ones first, those on screen also decoded
  // (ADecode). An entry whose data cannot be read stays pending without
  // data (AFailed counts them) until TakeFailedEntries. Returns how many
  // were taken; 0 when none is left.
  int ReadPendingEntries(int AMax, int& AFailed, bool ADecode = true);
  // Only reads and decodes the next of those on screen, up to AMax, and
  // keeps their pictures: they are drawn from them while their data waits,
  // first in line. Returns how many; read errors are left to the next read.
  int DecodePendingEntries(int AMax);
  // The entries whose data could not be read; no longer pending. The caller
  // frees them once no record links them.
  std::vector<TJPGEntry*> TakeFailedEntries();
  [[nodiscard]] bool EntriesPending() const;
  [[nodiscard]] bool EntryPending(const TJPGEntry* AEntry) const;
  // Pending and nothing to draw yet: a cell without a picture for now.
  [[nodiscard]] bool EntryAwaited(const TJPGEntry* AEntry) const;
  // The reading order: these first, the first ADecode of them decoded.
  void OrderPending(const std::vector<TJPGEntry*>& AEntries, int ADecode);
  // To be read next and decoded: they are on screen.
  void PrioritizePending(const std::vector<TJPGEntry*>& AEntries);
  // Writes the thumbnails back into their folders' cache files; the
  // directory is empty afterwards (the thumbnails are freed: links into it
  // must be dropped). Pending entries are read first, here (no other read
  // may run). False when saving is off or no file is open.
  bool SaveFolderFiles(const TProgressEventCancel& AOnProgress);

  TJPGEntry* FastFindEntryByName(const QString& AFileName);
  bool GetBitmap(TJPGEntry* AEntry, TBitmap& ABitmap);
  void DeleteUnreferenced();
  void DeleteEntry(TJPGEntry* AEntry);
  // A copy of the entry whose data is written into the buffer file; none
  // for none, without a file, or when the file cannot take it.
  TJPGEntry* AddCopyOf(const TJPGEntry* AEntry);

  // Closes the file; it stays on disk.
  void CloseFile();
  // Closes and deletes the file; one that cannot be deleted now is deleted
  // at the end of the run.
  void CloseFileDelete();
  [[nodiscard]] bool StreamValid() const { return FJPGStreamer != nullptr; }
  [[nodiscard]] const QString& FileName() const { return FFileName; }
  [[nodiscard]] TJPGStreamer* Streamer() const { return FJPGStreamer.get(); }

  // Draws a thumbnail centred in the box whose top-left corner is (X, Y):
  // shrunk to fit, stretched to fill it when its source image was larger
  // than the box, with a sunken edge one pixel outside when asked.
  void DrawImage(TJPGEntry* AEntry, QPainter& ACanvas, int X, int Y, bool WantBevel);

  [[nodiscard]] bool ThumbsSave() const { return FThumbsSave; }
  void SetThumbsSave(bool value) { FThumbsSave = value; }
  // Kept for the preferences; this platform has no hidden attribute and the
  // file name is fixed, so it changes nothing.
  [[nodiscard]] bool ThumbsHide() const { return FThumbsHide; }
  void SetThumbsHide(bool value) { FThumbsHide = value; }

private:
  bool Open(const QString& AFileName, TJPGFileMode mode);
  struct TFetched {
    QByteArray Data;  // empty when it could not be read
    std::unique_ptr<TBitmap> Bitmap;
  };
  // Takes the next reads (see TThumbPendingReads::Take) and reads their
  // data, decoding those to be decoded when ADecode; with AOnlyDecoded
  // (only pictures wanted) nothing is read for one that has its picture.
  std::vector<TFetched> FetchPending(int AMax, bool AOnlyDecoded, bool ADecode,
                                     std::vector<TThumbPendingReads::TRead>& AReads);

  QString FFileName;
  std::unique_ptr<TJPGStreamer> FJPGStreamer;
  // Guarded by the stream's lock.
  TThumbPendingReads FPending;
  std::uint32_t FDrawWidth = 0;
  std::uint32_t FDrawHeight = 0;
  bool FThumbsSave = true;
  bool FThumbsHide = false;
};
