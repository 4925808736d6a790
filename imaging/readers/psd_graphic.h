#pragma once
// TPSDGraphic: the Photoshop reader (psd, pdd). The picture is the document's
// merged image; on the way the grid and guides of the image resources and the
// whole layer section are read, each layer with its own bitmap.
#include "imaging/readers/psd_layers.h"
#include "imaging/readers/reader_graphic.h"

#include <QVector>

#include <vector>

struct TPSDGuide {
  float Location = 0;
  bool IsHorizontal = false;
};

struct TPSDGridSettings {
  float HorizontalCycle = 0;
  float VerticalCycle = 0;
  std::vector<TPSDGuide> Guides;
};

// The colour scheme of a document (or a layer) in a colour mode with that
// many channels; csUnknown where the pair has none.
TColorScheme PSDColorScheme(std::uint16_t mode, int channels);

class TPSDGraphic : public TReaderGraphic {
public:
  static const TGraphicClass Class;

  TPSDGraphic();

  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;
  void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex) override;

  TPhotoshopLayers& Layers() { return FLayers; }
  const TPhotoshopLayers& Layers() const { return FLayers; }
  const TPSDGridSettings& GridSettings() const { return FGridSettings; }
  std::uint16_t Channels() const { return FChannels; }
  std::uint16_t Mode() const { return FMode; }

private:
  // Sets the colour manager up for the document's mode with `channels`
  // channels and answers the bitmap pixel format it converts to.
  TPixelFormat SetupColorManager(int channels);
  void ReadImageResources(TPSDCursor& source);
  void ReadLayerSection(TPSDCursor& source);
  void CreateLayerImage(TPhotoshopLayer& layer);
  void ReadComposite(TPSDCursor& source);
  // Whether the bytes behind the sections can hold the merged image the
  // header describes, at its compression's highest ratio.
  bool CompositeDataFits() const;

  std::uint16_t FChannels = 0;
  std::uint16_t FMode = 0;
  TPhotoshopLayers FLayers;
  TPSDGridSettings FGridSettings;
  // The bytes behind the three sections and the compression word.
  std::int64_t FCompositeBytes = 0;
  // The pixels of the layer bitmaps made so far, against a budget.
  std::int64_t FLayerPixels = 0;
};
