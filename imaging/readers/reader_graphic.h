#pragma once
// TReaderGraphic: the base of the program's own image format readers. Every
// way of loading ends in LoadFromMemory with the whole file's bytes. The base
// carries the header data (TImageProperties), the colour manager, the current
// decompressor, the nested progress sections, and TByteCursor, the
// bounds-checked access through which readers touch the file's bytes.
#include "imaging/readers/color_manager.h"
#include "imaging/readers/decoders.h"
#include "imaging/readers/platform_pictures.h"

#include <QFlags>
#include <QRect>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

enum class TImageOption : std::uint8_t {
  ioTiled = 0x01,
  ioBigEndian = 0x02,
  ioMinIsWhite = 0x04,
  ioReversed = 0x08,
  ioUseGamma = 0x10,
};
Q_DECLARE_FLAGS(TImageOptions, TImageOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TImageOptions)

enum class TCompressionType : std::uint8_t {
  ctUnknown,
  ctNone,
  ctRLE,
  ctPackedBits,
  ctLZW,
  ctFax3,
  ct2DFax3,
  ctFaxRLE,
  ctFax4,
  ctFaxRLEW,
  ctLZ77,
  ctJPEG,
  ctOJPEG,
  ctThunderscan,
  ctNext,
  ctIT8CTPAD,
  ctIT8LW,
  ctIT8MP,
  ctIT8BL,
  ctPixarFilm,
  ctPixarLog,
  ctDCS,
  ctJBIG,
  ctPCDHuffmann,
  ctPlainZip,
  ctPredictedZip
};

// The header data of an image as a reader sees it.
struct TImageProperties {
  std::uint32_t Version = 0;
  TImageOptions Options;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  TColorScheme ColorScheme = TColorScheme::csUnknown;
  std::uint8_t BitsPerSample = 0;
  std::uint8_t SamplesPerPixel = 0;
  std::uint8_t BitsPerPixel = 0;
  TCompressionType Compression = TCompressionType::ctUnknown;
  float FileGamma = 0;
  float XResolution = 0;  // dots per inch; 0 when the file gives none
  float YResolution = 0;
  bool Interlaced = false;
  bool HasAlpha = false;
  std::uint32_t ImageCount = 0;
  bool Overview = false;
  std::uint8_t Rotate = 0;
  bool LocalColorTable = false;
  bool BottomUp = false;
  std::uint8_t FilterMode = 0;
  std::uint16_t Orientation = 0;
};

struct TProgressSection {
  float Position = 0;         // share of this section done, 0..1
  float ParentSize = 0;       // share of the enclosing section it covers
  float TransformFactor = 0;  // share of the whole load it covers
  QString Message;
};

// The texts of the load stages.
inline constexpr const char* kStagePreparing = "Preparing...";
inline constexpr const char* kStageLoadingData = "Loading data...";
inline constexpr const char* kStageUpsampling = "Upsampling...";
inline constexpr const char* kStageTransfering = "Transfering...";

// "Cannot load image. Invalid or unexpected <name> image format."
QString InvalidFormatText(const QString& formatName);
[[noreturn]] void RaiseInvalidFormat(const QString& formatName);
// EInvalidGraphic with a text, or with a format text whose "%s" and "%d"
// take the arguments in turn.
[[noreturn]] void GraphicError(const QString& text);
[[noreturn]] void GraphicErrorFmt(const QString& format, std::initializer_list<QString> args);

// For content tests, on bytes whose presence the caller has checked.
inline std::uint16_t LEWord(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint16_t BEWord(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
inline std::uint32_t LELong(const std::uint8_t* p)
{
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
inline std::uint32_t BELong(const std::uint8_t* p)
{
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
         std::uint32_t(p[3]);
}
// The bytes at p equal the text (ASCII letters compared ignoring case on request).
bool TextAt(const std::uint8_t* p, std::string_view text, bool ignoreCase);

// Byte order: each 16-bit or 32-bit value of an array reversed in place (a
// trailing part smaller than a value stays), and one 32-bit value reversed.
void SwapShortArray(std::span<std::uint8_t> data);
void SwapLongArray(std::span<std::uint8_t> data);
std::uint32_t SwapLong(std::uint32_t value);

// A cursor over the file's bytes. Every read is checked against the data: one
// that would leave it raises the reader's format error.
class TByteCursor {
public:
  TByteCursor(const std::uint8_t* data, std::int64_t size, QString formatName);
  TByteCursor(std::span<const std::uint8_t> data, QString formatName);

  const std::uint8_t* Data() const { return FData; }
  std::int64_t Size() const { return FSize; }
  std::int64_t Position() const { return FPosition; }
  std::int64_t Remaining() const { return FSize - FPosition; }
  bool AtEnd() const { return FPosition >= FSize; }
  const QString& FormatName() const { return FFormatName; }

  // Whether `count` bytes follow the position (or lie at `offset`).
  bool Has(std::int64_t count) const { return count >= 0 && count <= Remaining(); }
  bool HasAt(std::int64_t offset, std::int64_t count) const
  {
    return offset >= 0 && count >= 0 && offset <= FSize && count <= FSize - offset;
  }

  void Seek(std::int64_t position);
  void Skip(std::int64_t count);

  // Spans of the data, for the colour manager and the decompressors.
  std::span<const std::uint8_t> Peek(std::int64_t count) const;
  std::span<const std::uint8_t> Read(std::int64_t count);
  std::span<const std::uint8_t> At(std::int64_t offset, std::int64_t count) const;
  std::span<const std::uint8_t> Rest() const;
  // Moves behind what a decompressor consumed of a span from Rest().
  void MoveTo(std::span<const std::uint8_t> rest);

  std::uint8_t ReadByte();
  std::int8_t ReadShortInt() { return static_cast<std::int8_t>(ReadByte()); }
  std::uint16_t ReadWord();
  std::uint16_t ReadWordBE();
  std::int16_t ReadSmallInt() { return static_cast<std::int16_t>(ReadWord()); }
  std::int16_t ReadSmallIntBE() { return static_cast<std::int16_t>(ReadWordBE()); }
  std::uint32_t ReadLong();
  std::uint32_t ReadLongBE();
  std::int32_t ReadInteger() { return static_cast<std::int32_t>(ReadLong()); }
  std::int32_t ReadIntegerBE() { return static_cast<std::int32_t>(ReadLongBE()); }
  double ReadDouble();
  // Two big-endian 32-bit halves, the high half first.
  double ReadDoubleBE();
  // UTF-16 big-endian text of `chars` code units.
  QString ReadUnicodeStringBE(std::int64_t chars);
  // The same, preceded by its big-endian 32-bit count.
  QString ReadUnicodeStringBE32();

  [[noreturn]] void Fail() const { RaiseInvalidFormat(FFormatName); }

private:
  const std::uint8_t* Need(std::int64_t count) const;

  const std::uint8_t* FData;
  std::int64_t FSize;
  std::int64_t FPosition = 0;
  QString FFormatName;
};

// Whether every pixel of an image has a colour: for a 1- or 8-bit indexed
// image, its colour table has an entry for the largest index it holds; any
// other image has its colours in its pixels.
bool PaletteCoversIndexes(const QImage& image);

class TReaderGraphic : public TBitmapPicture {
public:
  static const TGraphicClass Class;

  TReaderGraphic();
  ~TReaderGraphic() override;

  // Copies the image properties of another reader, then the pixels.
  void Assign(const TGraphic& source) override;

  void LoadFromFile(const QString& fileName) override { LoadFromFileByIndex(fileName, 0); }
  // Every way of loading hands back only a bitmap the program can draw: an
  // indexed one whose colour table misses an index it uses is refused with
  // EInvalidGraphic, whichever reader made it.
  //
  // The whole file read at once; a file that cannot be read, also an empty
  // one, raises EGraphicFileError.
  void LoadFromFileByIndex(const QString& fileName, int imageIndex);
  void LoadFromStream(QIODevice& stream) override { LoadFromStreamByIndex(stream, 0); }
  // The stream's whole data from its beginning, whatever its position.
  void LoadFromStreamByIndex(QIODevice& stream, int imageIndex);
  void LoadFromBytes(const QByteArray& bytes) override { LoadFromBytesByIndex(bytes, 0); }
  void LoadFromBytesByIndex(const QByteArray& bytes, int imageIndex);

  // The content test of the base: no data is its format.
  static bool CanLoad(const std::uint8_t* memory, std::int64_t size);
  // Readers call the base first: it frees the decoder and releases the image.
  virtual void LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex);
  // Readers call the base first (it clears the record, FileGamma 1.0) and
  // then fill the record from the header; False when the data is not theirs.
  virtual bool ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex);

  // Raises EInvalidGraphic when the bitmap is indexed and its colour table
  // misses an index it uses. Every way of loading calls it after
  // LoadFromMemory; a caller of LoadFromMemory itself calls it too.
  void CheckBitmapPalette() const;

  TColorManager& ColorManager() { return *FColorManager; }
  const TImageProperties& ImageProperties() const { return FImageProperties; }
  TImageProperties& ImageProperties() { return FImageProperties; }

  float PercentDone() const { return FPercentDone; }
  const QRect& ProgressRect() const { return FProgressRect; }
  bool HasProgressSections() const { return FProgressStack.has_value(); }

protected:
  // Nested progress: sizes and amounts are percentages of the enclosing
  // section; every call sends one event (see the .cpp for the rules).
  void BeginProgress(int width, int height);
  void PushProgressSection(float size, const QString& message);
  void StepProgress(float amount, int offsetX, int offsetY, bool redraw);
  void PopProgressSection(bool redraw);

  // Plain events of one stage: a starting event at 0, one running event per
  // row (percentage row * 100 / height) after which the band moves one row
  // down, and an ending event.
  void StartProgressStage(const QString& stage);
  void RowProgress(int row);
  void EndProgressStage();

  // Allocates the bitmap for the colour manager's target: 1 bit Mono, 4 and
  // 8 bits Indexed8 (4 tagged as such), 15 bits RGB555, 24 bits BGR888, 32
  // bits RGB32 or ARGB32 (target with alpha), filled with 0. A size over the
  // cap, a format no bitmap holds, or a failed allocation raise the format error.
  void CreateBitmap(std::int64_t width, std::int64_t height, const QString& formatName);
  // The palette of an indexed bitmap.
  void SetBitmapPalette(const QVector<QRgb>& palette);
  // Both sides of the colour manager as one indexed sample of `bits` bits,
  // for rows that reach the bitmap as they are stored.
  void SetIndexedLayout(int bits);
  // Converts one row through the colour manager into bitmap row y (a 4-bit
  // row is unpacked to one index per byte of its Indexed8 image).
  void ConvertRowToBitmap(int y, std::span<const TColorManager::TRowSource> source,
                          std::int64_t count);
  void ConvertRowToBitmap(int y, std::initializer_list<TColorManager::TRowSource> source,
                          std::int64_t count)
  {
    ConvertRowToBitmap(y, std::span<const TColorManager::TRowSource>(source.begin(), source.size()),
                       count);
  }

  // A 24-bit image written blue first (Format_BGR888) as Format_RGB888, the
  // program's 24-bit format; other formats stay. Never raises: an image that
  // cannot be converted becomes null.
  static void HandOverImageFormat(QImage& image) noexcept;

  // The final part of a load. Finish() on success closes the open progress
  // sections (with their events) and ends and frees the decoder, which may
  // raise; leaving the scope without Finish() drops both quietly. Either way
  // a 24-bit bitmap, written blue first while decoding, is handed back as
  // Format_RGB888, the program's 24-bit format.
  class TLoadScope {
  public:
    explicit TLoadScope(TReaderGraphic& reader) : FReader(reader) {}
    ~TLoadScope();
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;
    void Finish();

  private:
    TReaderGraphic& FReader;
    bool FFinished = false;
  };

  TImageProperties FImageProperties;
  std::unique_ptr<TDecoder> Decoder;

private:
  void SendProgressEvent(TProgressStage stage, bool redraw, const QString& message);
  void HandOverBitmapFormat() noexcept;

  std::unique_ptr<TColorManager> FColorManager;
  std::optional<std::vector<TProgressSection>> FProgressStack;
  QRect FProgressRect;
  float FPercentDone = 0;
  QString FStage;
};
