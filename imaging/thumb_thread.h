#pragma once
// TThumbThread: a thumbnail builder. It makes the missing thumbnails of its
// own copy of a file list, one entry after another in list order: loads the
// picture (a JPEG at the reduced scale that still covers the box), shrinks
// it into the box, compresses it and hands it to OnThumbReady on its own
// thread. Files that cannot be loaded get the red-cross placeholder. It
// touches no widget.
#include "imaging/bmp_file_list.h"
#include "imaging/graphic.h"
#include "imaging/image_loader.h"

#include <QImage>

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
  // Makes the picture of an entry by its ID instead of loading its file.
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

protected:
  void run() override { Execute(); }

private:
  void BuildEntry(TBmpFileEntry& entry);

  TThumbReadyEvent FOnThumbReady;
  TBmpFileList FFileList;
  std::uint32_t FThumbWidth;
  std::uint32_t FThumbHeight;
  int FID;
  TOnCreateLoadGraphic FOnLoadImage;
};
