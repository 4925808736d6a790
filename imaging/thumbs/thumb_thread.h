#pragma once
// TThumbThread: a thumbnail builder. It makes the missing thumbnails of its
// own copy of a file list, one entry after another in list order: loads the
// picture (a JPEG at the reduced scale that still covers the box), shrinks
// it into the box, compresses it and hands it to OnThumbReady on its own
// thread. Files that cannot be loaded get the red-cross placeholder. It
// touches no widget.
// With workers, the loading, shrinking and compression run on them, one
// picture each at a time, while the builder hands the results over one at a
// time in list order: the thumbnails are the same as one thread makes, only
// several are made at once.
#include "imaging/thumbs/bmp_file_list.h"
#include "imaging/graphic.h"
#include "imaging/loading/image_loader.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

class TJPGEntry;

// The placeholder: a white box with two red diagonals, corner to corner,
// drawn with a pen 5 pixels wide. A null image for an empty box.
QImage RedCrossImage(int Width, int Height);

class TThumbThread : public TEndingThread<TThumbThread> {
public:
  // Called on the builder thread for each finished thumbnail; the receiver
  // keeps a copy of AJPGEntry, which the builder frees afterwards.
  using TThumbReadyEvent =
    std::function<void(TThumbThread* Sender, PBmpFileEntry ABMPEntry, TJPGEntry* AJPGEntry)>;
  // Makes the picture of an entry by its ID instead of loading its file; with
  // workers it is called on them, several at a time.
  using TOnCreateLoadGraphic =
    std::function<std::unique_ptr<TGraphic>(std::uint32_t AID, const TGraphicProgressEvent& AOnProgress)>;

  // Created suspended, with the entries of AFileList that have no thumbnail
  // or must be rebuilt (the caller holds AFileList's lock while it is read).
  // A started builder deletes itself after its end event unless told
  // otherwise (SetFreeOnTerminate).
  TThumbThread(int AID, const TBmpFileList& AFileList, std::uint32_t AThumbWidth,
               std::uint32_t AThumbHeight, QObject* parent = nullptr);
  // A builder still running is told to stop and waited for.
  ~TThumbThread() override;

  // The work; run() calls it. A stop ends the builder after the entry at
  // hand; a decode under way ends at its next progress report.
  void Execute();

  [[nodiscard]] int ID() const { return FID; }
  [[nodiscard]] const TBmpFileList& FileList() const { return FFileList; }
  [[nodiscard]] std::uint32_t ThumbWidth() const { return FThumbWidth; }
  [[nodiscard]] std::uint32_t ThumbHeight() const { return FThumbHeight; }

  void SetOnThumbReady(TThumbReadyEvent value) { FOnThumbReady = std::move(value); }
  void SetOnLoadImage(TOnCreateLoadGraphic value) { FOnLoadImage = std::move(value); }
  // How many workers build; 1 (the default) builds on this thread. Set
  // before the start.
  void SetWorkerCount(int value) { FWorkerCount = std::max(1, value); }
  [[nodiscard]] int WorkerCount() const { return FWorkerCount; }

protected:
  void run() override { Execute(); }

private:
  // The thumbnail of one entry; none when the builder was told to stop or
  // the shrink failed. Raises on errors of the entry.
  std::unique_ptr<TJPGEntry> MakeThumbnail(const TBmpFileEntry& entry) const;
  void BuildInPlace();
  void BuildOnWorkers();

  TThumbReadyEvent FOnThumbReady;
  TBmpFileList FFileList;
  std::uint32_t FThumbWidth;
  std::uint32_t FThumbHeight;
  int FID;
  TOnCreateLoadGraphic FOnLoadImage;
  int FWorkerCount = 1;
};

// The workers of a fill: as many as the machine has cores less the main
// thread's, lowered by PICROVA_THUMB_WORKERS when it holds a smaller number;
// at least one.
int ThumbBuilderWorkerCount();
