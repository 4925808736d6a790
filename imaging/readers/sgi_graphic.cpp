/*
 * Recognises and loads SGI images of one, three or four channels with 8 or 16 bits per sample.
 * ReadImageProperties fills the image record from the header; LoadFromMemory checks it, sets up
 * the colour manager, creates the bitmap and converts the rows. The file keeps each channel as a
 * separate plane, either plain or as run-length rows found through an offset table. For each row
 * the channels are gathered, unpacked if needed, then merged by the colour manager or, for grey,
 * written straight into the bitmap.
 */
#include "imaging/readers/sgi_graphic.h"

#include <cstring>

constinit const TGraphicClass TSGIGraphic::Class{"TSGIGraphic",
                                                 &TReaderGraphic::Class,
                                                 &MakeGraphic<TSGIGraphic>,
                                                 &TSGIGraphic::CanLoad};

namespace {

const QString kSGIName = QStringLiteral("sgi, bw or rgb(a)");

// Where the offset table begins in a packed file, and the first plane in a plain one.
constexpr std::int64_t kHeaderSize = 512;

}  // namespace

// The size test comes first because the tests below read fixed offsets. The storage byte plays no
// part here.
bool TSGIGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  if (size <= 512)
    return false;
  const std::uint16_t dimension = BEWord(memory + 4);
  return BEWord(memory) == 0x01DA && (memory[3] == 1 || memory[3] == 2) && dimension >= 1 &&
         dimension <= 3;
}

// Returns false only for a wrong magic word; data too short for the fields raises the format error
// through the cursor.
bool TSGIGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  TByteCursor cursor(memory, size, kSGIName);
  if (cursor.ReadWordBE() != 0x01DA)
    return false;
  const std::uint8_t storage = cursor.ReadByte();
  const std::uint8_t bytesPerChannel = cursor.ReadByte();
  cursor.Skip(2);  // dimension
  TImageProperties& p = FImageProperties;
  p.Options = TImageOption::ioBigEndian;
  p.BitsPerSample = std::uint8_t(8 * bytesPerChannel);
  p.Width = cursor.ReadWordBE();
  p.Height = cursor.ReadWordBE();
  p.SamplesPerPixel = std::uint8_t(cursor.ReadWordBE());
  switch (p.SamplesPerPixel) {
  case 3:
    p.ColorScheme = TColorScheme::csRGB;
    break;
  case 4:
    p.ColorScheme = TColorScheme::csRGBA;
    break;
  // Of these other counts LoadFromMemory accepts only 1, as grey.
  default:
    p.ColorScheme = TColorScheme::csIndexed;
    break;
  }
  p.BitsPerPixel = std::uint8_t(p.BitsPerSample * p.SamplesPerPixel);
  // Every storage value but 1 is taken as uncompressed.
  p.Compression = storage == 1 ? TCompressionType::ctRLE : TCompressionType::ctNone;
  return true;
}

void TSGIGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  if (!ReadImageProperties(memory, size, imageIndex))
    RaiseInvalidFormat(kSGIName);
  TLoadScope scope(*this);
  const TImageProperties& p = FImageProperties;
  const int width = p.Width;
  const int height = p.Height;
  const int channels = p.SamplesPerPixel;
  const int bits = p.BitsPerSample;
  // Only these layouts have rows the reader can put together.
  if ((channels != 1 && channels != 3 && channels != 4) || (bits != 8 && bits != 16) ||
      !IsImageSizeAllowed(width, height))
    RaiseInvalidFormat(kSGIName);
  const bool packed = p.Compression == TCompressionType::ctRLE;
  const std::size_t sampleBytes = std::size_t(bits / 8);
  const std::size_t rowBytes = std::size_t(width) * sampleBytes;
  TByteCursor cursor(memory, size, kSGIName);

  StartProgressStage(kStagePreparing);
  TColorManager& cm = ColorManager();
  // 16-bit samples are big-endian in the file and TSGIRLEDecoder leaves them so; the swap is up to
  // the colour manager.
  cm.SetSourceOptions(TConvertOption::coNeedByteSwap);
  if (packed) {
    // One offset per row and channel, each pointing inside the file.
    const std::int64_t count = std::int64_t(height) * channels;
    cursor.Seek(kHeaderSize);
    const std::span<const std::uint8_t> table = cursor.Read(count * 4);
    // Every channel row holds at least the runs that fill its width: a size
    // the bytes behind the table cannot give is refused before the image is
    // made, whatever the offsets point at.
    if (cursor.Remaining() / RunsLeastPacked(std::int64_t(rowBytes)) < count)
      RaiseInvalidFormat(kSGIName);
    FRowStart.resize(std::size_t(count));
    // The table lists all rows of the first channel, then all of the next. An offset at or behind
    // the end is refused, so each row has at least one byte to decode.
    for (std::size_t i = 0; i < FRowStart.size(); ++i) {
      FRowStart[i] = BELong(table.data() + 4 * i);
      if (FRowStart[i] >= size)
        RaiseInvalidFormat(kSGIName);
    }
    Decoder = std::make_unique<TSGIRLEDecoder>(bits);
  } else {
    // The channel planes one after the other, each all rows of the image.
    if (!cursor.HasAt(kHeaderSize, std::int64_t(rowBytes) * height * channels))
      RaiseInvalidFormat(kSGIName);
  }
  cm.SetSourceBitsPerSample(bits);
  cm.SetTargetBitsPerSample(8);
  cm.SetSourceSamplesPerPixel(channels);
  cm.SetTargetSamplesPerPixel(channels);
  cm.SetSourceColorScheme(p.ColorScheme);
  cm.SetTargetColorScheme(p.ColorScheme == TColorScheme::csRGB    ? TColorScheme::csBGR
                          : p.ColorScheme == TColorScheme::csRGBA ? TColorScheme::csBGRA
                                                                  : TColorScheme::csIndexed);
  // The target settings above decide the bitmap's format, so they come first, and the palette
  // needs the bitmap.
  CreateBitmap(width, height, kSGIName);
  if (channels == 1)
    SetBitmapPalette(cm.CreateGrayscalePalette(false));
  EndProgressStage();

  StartProgressStage(kStageTransfering);
  // The channel rows of one file row, unpacked or straight from the planes.
  std::vector<std::vector<std::uint8_t>> rows(packed ? std::size_t(channels) : 0,
                                              std::vector<std::uint8_t>(rowBytes));
  std::vector<TColorManager::TRowSource> planes(static_cast<std::size_t>(channels));
  for (int y = 0; y < height; ++y) {
    for (int c = 0; c < channels; ++c) {
      if (packed) {
        std::vector<std::uint8_t>& row = rows[std::size_t(c)];
        // A zero count can end a row early; what it leaves unwritten must be 0, not the samples of
        // the row before.
        std::fill(row.begin(), row.end(), 0);
        // With 100 rows, row 5 of channel 2 is entry 5 + 2 * 100 = 205.
        const std::int64_t start = FRowStart[std::size_t(y) + std::size_t(c) * std::size_t(height)];
        // No packed length is known here, so the decoder gets everything up to the file's end and
        // stops by itself at a full row or a zero count. It ignores the 0 passed as packed size.
        std::span<const std::uint8_t> source = cursor.At(start, size - start);
        std::span<std::uint8_t> dest(row);
        Decoder->Decode(source, dest, std::int64_t(rowBytes), 0);
        planes[std::size_t(c)] = row;
      } else {
        // Widening to 64 bits before multiplying keeps large images from overflowing int. With 100
        // rows of 10 bytes, row 5 of channel 2 starts at 512 + 205 * 10 = 2562.
        const std::int64_t offset =
          kHeaderSize + (std::int64_t(y) + std::int64_t(c) * height) * std::int64_t(rowBytes);
        planes[std::size_t(c)] = cursor.At(offset, std::int64_t(rowBytes));
      }
    }
    // Rows are stored bottom first.
    const int target = height - 1 - y;
    // A single channel needs no merging: its 8-bit values serve directly as indexes into the grey
    // palette.
    if (channels > 1) {
      ConvertRowToBitmap(target, planes, width);
    } else {
      std::uint8_t* line = FBitmap.ScanLine(target);
      if (sampleBytes == 1) {
        std::memcpy(line, planes[0].data(), rowBytes);
      } else {
        // 16-bit grey: the high byte of each big-endian sample.
        for (int x = 0; x < width; ++x)
          line[x] = planes[0][std::size_t(x) * 2];
      }
    }
    RowProgress(y);
  }
  EndProgressStage();
  scope.Finish();
}
