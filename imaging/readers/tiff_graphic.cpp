#include "imaging/readers/tiff_graphic.h"

#include <QLoggingCategory>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcReaders, "picrova.imaging.readers", QtInfoMsg)

constinit const TGraphicClass TTIFFGraphic::Class{"TTIFFGraphic",
                                                  &TReaderGraphic::Class,
                                                  &MakeGraphic<TTIFFGraphic>,
                                                  &TTIFFGraphic::CanLoad};

namespace {

const QString kTIFFName = QStringLiteral("TIF/TIFF");

// A damaged fax line: libtiff reports it, decodes the strip as far as it can
// and goes on; the page is shown with what was decoded.
constexpr const char* kBadCodeWord = "Bad code word at line %u of %s %u (x %u)";

// Bounds libtiff's own buffers (one strip or tile at a time).
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(512) << 20;

QString FormatMessage(const char* format, va_list arguments)
{
  char text[1001];
  std::vsnprintf(text, sizeof text, format, arguments);
  return QString::fromLocal8Bit(text);
}

}  // namespace

// The client procedures over the reader's bytes, and the handlers of each
// handle. They are called from inside libtiff and must never throw.
struct TTIFFClient {
  static TTIFFGraphic& Reader(thandle_t handle) { return *static_cast<TTIFFGraphic*>(handle); }

  static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size)
  {
    TTIFFGraphic& r = Reader(handle);
    if (size <= 0 || r.FCurrentPointer >= r.FSize)
      return 0;
    const std::int64_t count = std::min<std::int64_t>(size, r.FSize - r.FCurrentPointer);
    std::memcpy(buffer, r.FMemory + r.FCurrentPointer, std::size_t(count));
    r.FCurrentPointer += count;
    return tmsize_t(count);
  }

  static tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }

  static toff_t Seek(thandle_t handle, toff_t offset, int whence)
  {
    TTIFFGraphic& r = Reader(handle);
    const auto failed = static_cast<toff_t>(-1);
    std::int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
      if (offset > toff_t(std::numeric_limits<std::int64_t>::max()))
        return failed;
      r.FCurrentPointer = std::int64_t(offset);
      return offset;
    case SEEK_CUR:
      base = r.FCurrentPointer;
      break;
    case SEEK_END:
      base = r.FSize;
      break;
    default:
      return failed;
    }
    // Relative moves come as two's complement offsets.
    const auto delta = static_cast<std::int64_t>(offset);
    std::int64_t position;
    if (__builtin_add_overflow(base, delta, &position) || position < 0)
      return failed;
    r.FCurrentPointer = position;
    return toff_t(position);
  }

  static int Close(thandle_t handle)
  {
    Reader(handle).FCurrentPointer = 0;
    return 0;
  }

  static toff_t Size(thandle_t handle) { return toff_t(Reader(handle).FSize); }

  // The bytes are offered as the file's mapping: libtiff then reads strips and
  // tiles in place, and it needs that to read uncompressed tiles for RGBA
  // (without a mapping it refuses them as having a wrong byte count). A
  // handle opened for reading never writes through it.
  static int Map(thandle_t handle, void** base, toff_t* size)
  {
    TTIFFGraphic& r = Reader(handle);
    *base = const_cast<std::uint8_t*>(r.FMemory);
    *size = toff_t(r.FSize);
    return 1;
  }

  static void Unmap(thandle_t, void*, toff_t) {}

  // Returning 1 keeps libtiff from printing the message as well.
  static int Error(TIFF*, void* user, const char*, const char* format, va_list arguments) noexcept
  {
    try {
      const QString text = FormatMessage(format, arguments);
      if (std::strcmp(format, kBadCodeWord) == 0) {
        qCDebug(lcReaders).noquote() << text;
        return 1;
      }
      QString& error = static_cast<TTIFFGraphic*>(user)->FError;
      if (error.isEmpty())
        error = text.isEmpty() ? QStringLiteral("TIFF error") : text;
    } catch (...) {
      // Nothing may leave a libtiff frame; the read fails through its result.
    }
    return 1;
  }

  static int Warning(TIFF*, void*, const char*, const char* format, va_list arguments) noexcept
  {
    try {
      qCDebug(lcReaders).noquote() << FormatMessage(format, arguments);
    } catch (...) {
    }
    return 1;
  }
};

// An open libtiff handle on the reader's bytes. Errors are collected by the
// handler while libtiff runs; Check() and Fail() close the handle before they
// raise, so no exception ever passes a libtiff frame or an open handle.
class TTIFFGraphic::THandle {
public:
  THandle(TTIFFGraphic& reader, const std::uint8_t* memory, std::int64_t size) : FReader(reader)
  {
    reader.FMemory = memory;
    reader.FSize = size;
    reader.FCurrentPointer = 0;
    reader.FError.clear();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
      throw std::bad_alloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TTIFFClient::Error, &reader);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TTIFFClient::Warning, &reader);
    FTiff = TIFFClientOpenExt("",
                              "rO",
                              &reader,
                              &TTIFFClient::Read,
                              &TTIFFClient::Write,
                              &TTIFFClient::Seek,
                              &TTIFFClient::Close,
                              &TTIFFClient::Size,
                              &TTIFFClient::Map,
                              &TTIFFClient::Unmap,
                              options);
    TIFFOpenOptionsFree(options);
  }
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  TIFF* Get() const { return FTiff; }
  explicit operator bool() const { return FTiff != nullptr; }

  void Close()
  {
    if (FTiff)
      TIFFClose(FTiff);
    FTiff = nullptr;
  }
  // Raises the first error libtiff reported, if any.
  void Check()
  {
    if (FReader.FError.isEmpty())
      return;
    Close();
    GraphicError(FReader.FError);
  }
  // Raises libtiff's error, or else the format error.
  [[noreturn]] void Fail()
  {
    Check();
    Close();
    RaiseInvalidFormat(kTIFFName);
  }

private:
  TTIFFGraphic& FReader;
  TIFF* FTiff = nullptr;
};

namespace {

// A product that stops at the largest value instead of overflowing.
std::int64_t Product(std::initializer_list<std::int64_t> factors)
{
  std::int64_t product = 1;
  for (const std::int64_t factor : factors)
    if (__builtin_mul_overflow(product, factor, &product))
      return std::numeric_limits<std::int64_t>::max();
  return product;
}

// What one byte of each scheme can decode to, at the most.
// A run of up to 129 bytes of one byte plane comes from two bytes, and each
// stored byte gives up to four bytes of output (three-float colours of four
// stored bytes a pixel, or of three without runs).
constexpr std::int64_t kSgiLogMostPerByte = 65 * 4;
// zlib, of 16-bit values that may be handed out as 32-bit floats.
constexpr std::int64_t kPixarLogMostPerByte = 2 * kDeflateMostPerByte;
// LZMA's likeliest step, a repeated match of 273 bytes, takes 14 decisions
// of its range coder, none of which costs less than 0.022 bits (its
// probabilities stop at 31/2048): 273 bytes per 0.31 bits is about 7,090 a
// byte.
constexpr std::int64_t kLzmaMostPerByte = 8192;
// A Zstandard block of one repeated byte: 128 KiB from a 3-byte header and
// the byte.
constexpr std::int64_t kZstdMostPerByte = 32768;
// Four-bit pixels, at most 63 of them a byte.
constexpr std::int64_t kThunderscanMostPerByte = 32;
// JBIG, WebP and LERC code a flat picture in a few bytes whatever its size,
// so their bytes bound nothing; neither do those of a scheme this reader
// does not know. This ratio is over ten times what a flat page of a
// megapixel needs in them, and still keeps a few hundred bytes from claiming
// more than a few tens of megabytes.
constexpr std::int64_t kUnboundedMostPerByte = 65536;

// The most bytes that `fileBytes` of the scheme can decode to, for rows of
// `rowBytes` bytes of `samples` samples of `bits` bits.
std::int64_t MostDecodedBytes(std::uint16_t scheme,
                              std::int64_t fileBytes,
                              std::int64_t rowBytes,
                              int samples,
                              int bits)
{
  switch (scheme) {
  case COMPRESSION_NONE:
    return fileBytes;
  case COMPRESSION_PACKBITS:
    return Product({fileBytes, kRunsMostPerByte});
  case COMPRESSION_LZW:
    return LzwMostUnpacked(fileBytes);
  case COMPRESSION_ADOBE_DEFLATE:
  case COMPRESSION_DEFLATE:
    return Product({fileBytes, kDeflateMostPerByte});
  case COMPRESSION_CCITTRLE:
  case COMPRESSION_CCITTRLEW:
  case COMPRESSION_CCITTFAX3:
  case COMPRESSION_CCITTFAX4:
    // Every row takes one code word at least, of one bit at least: a row
    // the same as the one above it is a single bit in two-dimensional
    // coding.
    return Product({fileBytes, 8, rowBytes});
  case COMPRESSION_NEXT:
    // Every row takes a byte at least.
    return Product({fileBytes, rowBytes});
  case COMPRESSION_JPEG:
  case COMPRESSION_OJPEG:
    // Huffman coding gives every 8 x 8 block of every component a bit at
    // least (the code of its DC value), and a block stands for at most 64
    // pixels: 64 of each sample, of up to two bytes, per bit. Arithmetic
    // coding, which TIFF writers do not use, is held to the same.
    return Product({fileBytes, 8, 64, samples, (bits + 7) / 8});
  case COMPRESSION_THUNDERSCAN:
    return Product({fileBytes, kThunderscanMostPerByte});
  case COMPRESSION_PIXARLOG:
    return Product({fileBytes, kPixarLogMostPerByte});
  case COMPRESSION_SGILOG:
  case COMPRESSION_SGILOG24:
    return Product({fileBytes, kSgiLogMostPerByte});
  case COMPRESSION_LZMA:
    return Product({fileBytes, kLzmaMostPerByte});
  case COMPRESSION_ZSTD:
    return Product({fileBytes, kZstdMostPerByte});
  default:
    return Product({fileBytes, kUnboundedMostPerByte});
  }
}

TCompressionType CompressionOf(TIFF* tif, std::uint16_t compression)
{
  switch (compression) {
  case COMPRESSION_NONE:
    return TCompressionType::ctNone;
  case COMPRESSION_CCITTRLE:
    return TCompressionType::ctFaxRLE;
  case COMPRESSION_CCITTFAX3: {
    std::uint32_t options = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP3OPTIONS, &options);
    return options & GROUP3OPT_2DENCODING ? TCompressionType::ct2DFax3 : TCompressionType::ctFax3;
  }
  case COMPRESSION_CCITTFAX4:
    return TCompressionType::ctFax4;
  case COMPRESSION_LZW:
    return TCompressionType::ctLZW;
  case COMPRESSION_OJPEG:
    return TCompressionType::ctOJPEG;
  case COMPRESSION_JPEG:
    return TCompressionType::ctJPEG;
  case COMPRESSION_ADOBE_DEFLATE:
  case COMPRESSION_DEFLATE:
    return TCompressionType::ctLZ77;
  case COMPRESSION_NEXT:
    return TCompressionType::ctNext;
  case COMPRESSION_CCITTRLEW:
    return TCompressionType::ctFaxRLEW;
  case COMPRESSION_PACKBITS:
    return TCompressionType::ctPackedBits;
  case COMPRESSION_THUNDERSCAN:
    return TCompressionType::ctThunderscan;
  case COMPRESSION_IT8CTPAD:
    return TCompressionType::ctIT8CTPAD;
  case COMPRESSION_IT8LW:
    return TCompressionType::ctIT8LW;
  case COMPRESSION_IT8MP:
    return TCompressionType::ctIT8MP;
  case COMPRESSION_IT8BL:
    return TCompressionType::ctIT8BL;
  case COMPRESSION_PIXARFILM:
    return TCompressionType::ctPixarFilm;
  case COMPRESSION_PIXARLOG:
    return TCompressionType::ctPixarLog;
  case COMPRESSION_DCS:
    return TCompressionType::ctDCS;
  case COMPRESSION_JBIG:
    return TCompressionType::ctJBIG;
  default:
    return TCompressionType::ctUnknown;
  }
}

TColorScheme ColorSchemeOf(std::uint16_t photometric, int samples)
{
  switch (photometric) {
  case PHOTOMETRIC_MINISWHITE:
  case PHOTOMETRIC_MINISBLACK:
    return TColorScheme::csG;
  case PHOTOMETRIC_RGB:
    return samples > 3 ? TColorScheme::csRGBA : TColorScheme::csRGB;
  case PHOTOMETRIC_PALETTE:
    return TColorScheme::csIndexed;
  case PHOTOMETRIC_SEPARATED:
    return TColorScheme::csCMYK;
  case PHOTOMETRIC_YCBCR:
    return TColorScheme::csYCbCr;
  case PHOTOMETRIC_CIELAB:
    return TColorScheme::csCIELab;
  case PHOTOMETRIC_ITULAB:
    return TColorScheme::csITULab;
  case PHOTOMETRIC_LOGL:
    return TColorScheme::csCIELog2L;
  case PHOTOMETRIC_LOGLUV:
    return TColorScheme::csCIELog2Luv;
  default:
    return TColorScheme::csUnknown;
  }
}

// Rows of pages stored bottom first are filled from the last bitmap row up.
bool IsBottomUp(std::uint16_t orientation)
{
  return orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
         orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
}

// Single-sample pages whose rows the bitmap formats hold as they are.
bool IsPlainSampleDepth(int bits)
{
  return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

// Grey and palette rows as libtiff's raster wants them, for the layouts
// whose rows libtiff's own routines misplace: they step over the samples of a
// tile's clipped part as if each pixel were one byte, so the last, partial
// column of tiles came out shifted. Here the skip is in whole pixels, as
// libtiff takes it for every other layout. `pixel` makes one raster value of
// a pixel's bytes.
template<class Pixel>
void PutGreyRows(std::uint32_t* out,
                 const unsigned char* in,
                 std::uint32_t width,
                 std::uint32_t height,
                 std::int32_t skipIn,
                 std::int32_t skipOut,
                 std::ptrdiff_t pixelBytes,
                 Pixel pixel)
{
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      *out++ = pixel(in);
      in += pixelBytes;
    }
    out += skipOut;
    in += std::ptrdiff_t(skipIn) * pixelBytes;
  }
}

// A colour of libtiff's raster (red, green, blue and alpha bytes, the
// colours premultiplied) with the alpha of the page's one extra sample:
// unassociated alpha is multiplied into the colour as libtiff does for RGB
// pages; associated alpha is stored so, and a colour above its alpha, which
// such data cannot hold, is cut to it.
std::uint32_t WithAlpha(std::uint32_t colour, std::uint32_t alpha, bool associated)
{
  std::uint32_t value = alpha << 24;
  for (const int shift : {0, 8, 16}) {
    const std::uint32_t c = (colour >> shift) & 0xFFu;
    value |= (associated ? std::min(c, alpha) : (c * alpha + 127) / 255) << shift;
  }
  return value;
}

// How the one extra sample beside a grey or palette index goes into the
// raster: as alpha, of which kind, or not at all (libtiff's opaque byte).
enum class TExtraAlpha { None, Unassociated, Associated };

TExtraAlpha ExtraAlphaOf(const TIFFRGBAImage& image)
{
  if (image.samplesperpixel != 2)
    return TExtraAlpha::None;
  switch (image.alpha) {
  case EXTRASAMPLE_UNASSALPHA:
    return TExtraAlpha::Unassociated;
  case EXTRASAMPLE_ASSOCALPHA:
    return TExtraAlpha::Associated;
  default:
    return TExtraAlpha::None;
  }
}

std::uint32_t WithExtraAlpha(std::uint32_t colour, TExtraAlpha kind, std::uint32_t alpha)
{
  return kind == TExtraAlpha::None ? colour
                                   : WithAlpha(colour, alpha, kind == TExtraAlpha::Associated);
}

// Grey or 8-bit palette pixels through libtiff's map of them (its grey or
// colour map), for the layouts MendRowRoutines names; 16-bit grey is shown
// by its high bytes, as libtiff shows it, and so is the alpha beside it.
// libtiff's own routines leave the alpha beside a palette index out.
void PutMapped(TIFFRGBAImage* image,
               std::uint32_t* out,
               std::uint32_t,
               std::uint32_t,
               std::uint32_t width,
               std::uint32_t height,
               std::int32_t skipIn,
               std::int32_t skipOut,
               unsigned char* in)
{
  std::uint32_t** map = image->photometric == PHOTOMETRIC_PALETTE ? image->PALmap : image->BWmap;
  const int samples = image->samplesperpixel;
  const TExtraAlpha alpha = ExtraAlphaOf(*image);
  if (image->bitspersample == 16) {
    PutGreyRows(out, in, width, height, skipIn, skipOut, std::ptrdiff_t(samples) * 2,
                [map, alpha](const unsigned char* p) {
                  std::uint16_t sample[2] = {0, 0};
                  std::memcpy(sample, p, alpha == TExtraAlpha::None ? 2 : 4);
                  return WithExtraAlpha(map[sample[0] >> 8][0], alpha, sample[1] >> 8);
                });
    return;
  }
  PutGreyRows(out, in, width, height, skipIn, skipOut, samples,
              [map, alpha](const unsigned char* p) {
                return WithExtraAlpha(map[p[0]][0], alpha, alpha == TExtraAlpha::None ? 0 : p[1]);
              });
}

// libtiff's routine replaced by the one above where it has picked one of
// the misplacing ones: 16-bit grey, and 8-bit grey or palette with extra
// samples.
void MendRowRoutines(TIFFRGBAImage& raster)
{
  const bool grey = raster.BWmap && (raster.photometric == PHOTOMETRIC_MINISBLACK ||
                                     raster.photometric == PHOTOMETRIC_MINISWHITE);
  const bool palette = raster.PALmap && raster.photometric == PHOTOMETRIC_PALETTE;
  const bool extra = raster.bitspersample == 8 && raster.samplesperpixel > 1;
  if (raster.isContig && ((grey && (raster.bitspersample == 16 || extra)) || (palette && extra)))
    raster.put.contig = &PutMapped;
}

}  // namespace

bool TTIFFGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  if (size <= 8)
    return false;
  const bool little = memory[0] == 'I' && memory[1] == 'I';
  const bool big = memory[0] == 'M' && memory[1] == 'M';
  if (!little && !big)
    return false;
  const std::uint16_t version = big ? BEWord(memory + 2) : LEWord(memory + 2);
  const auto offset = static_cast<std::int32_t>(big ? BELong(memory + 4) : LELong(memory + 4));
  return version == 42 && offset < size;
}

bool TTIFFGraphic::ReadImageProperties(const std::uint8_t* memory,
                                       std::int64_t size,
                                       int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  THandle handle(*this, memory, size);
  if (!handle) {
    handle.Check();
    return false;
  }
  TIFF* tif = handle.Get();
  TImageProperties& p = FImageProperties;
  p.Version = 42;
  p.ImageCount = TIFFNumberOfDirectories(tif);
  handle.Check();
  if (imageIndex < 0 || !TIFFSetDirectory(tif, tdir_t(imageIndex))) {
    handle.Close();
    RaiseInvalidFormat(kTIFFName);
  }
  handle.Check();

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  constexpr auto kIntMax = std::uint32_t(std::numeric_limits<std::int32_t>::max());
  p.Width = std::int32_t(std::min(width, kIntMax));
  p.Height = std::int32_t(std::min(height, kIntMax));
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  p.Orientation = orientation;
  std::uint16_t samples = 1;
  std::uint16_t bits = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  p.SamplesPerPixel = std::uint8_t(std::min<int>(samples, 255));
  p.BitsPerSample = std::uint8_t(std::min<int>(bits, 255));
  // Both fields may be up to 65535: their product needs more than an int.
  p.BitsPerPixel = std::uint8_t(std::min<std::int64_t>(std::int64_t(samples) * bits, 255));
  if (TIFFIsTiled(tif))
    p.Options |= TImageOption::ioTiled;
  std::uint16_t photometric = 0;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  p.ColorScheme = ColorSchemeOf(photometric, samples);
  if (photometric == PHOTOMETRIC_MINISWHITE)
    p.Options |= TImageOption::ioMinIsWhite;
  std::uint16_t extraCount = 0;
  std::uint16_t* extra = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  p.HasAlpha = extraCount == 1 && extra &&
               (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  p.Compression = CompressionOf(tif, compression);
  float xResolution = 0;
  float yResolution = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_XRESOLUTION, &xResolution);
  TIFFGetFieldDefaulted(tif, TIFFTAG_YRESOLUTION, &yResolution);
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (unit == RESUNIT_CENTIMETER) {
    xResolution *= 2.54f;
    yResolution *= 2.54f;
  }
  p.XResolution = xResolution;
  p.YResolution = yResolution;
  std::uint16_t fillOrder = FILLORDER_MSB2LSB;
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
  if (fillOrder == FILLORDER_LSB2MSB)
    p.Options |= TImageOption::ioReversed;
  handle.Check();
  return true;
}

void TTIFFGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  if (!ReadImageProperties(memory, size, imageIndex))
    RaiseInvalidFormat(kTIFFName);
  TLoadScope scope(*this);
  BeginProgress(FImageProperties.Width, 1);
  PushProgressSection(0, QString());
  PushProgressSection(1, kStagePreparing);
  THandle handle(*this, memory, size);
  PopProgressSection(false);
  if (!handle) {
    handle.Check();
    scope.Finish();
    return;
  }
  if (!TIFFSetDirectory(handle.Get(), tdir_t(imageIndex)))
    handle.Fail();
  handle.Check();
  CheckDecodedSize(handle);
  const TImageProperties& p = FImageProperties;
  if (p.SamplesPerPixel == 1 && IsPlainSampleDepth(p.BitsPerSample))
    LoadSingleSample(handle);
  else if (p.Height > 0)
    // Several samples, and the sample depths the bitmaps do not hold as
    // they are: libtiff turns them into RGBA.
    LoadRGBA(handle);
  handle.Check();
  handle.Close();
  scope.Finish();
}

void TTIFFGraphic::CheckDecodedSize(THandle& handle) const
{
  TIFF* tif = handle.Get();
  std::uint16_t scheme = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &scheme);
  if (!TIFFIsCODECConfigured(scheme))
    handle.Fail();
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t samples = 1;
  std::uint16_t bits = 1;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  // Past the cap the page is refused where it is read.
  if (!IsImageSizeAllowed(width, height))
    return;
  // A tile is decoded whole, also where it reaches past the page, so tiles
  // count in full; strips count their rows.
  const bool tiled = TIFFIsTiled(tif);
  std::int64_t rowBytes;
  std::int64_t decoded;
  if (tiled) {
    rowBytes = std::int64_t(TIFFTileRowSize64(tif));
    decoded = Product({std::int64_t(TIFFNumberOfTiles(tif)), std::int64_t(TIFFTileSize64(tif))});
  } else {
    rowBytes = std::int64_t(TIFFScanlineSize64(tif));
    const int planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    decoded = Product({rowBytes, std::int64_t(height), planes});
  }
  const auto fits = [&](std::int64_t stored) {
    return decoded <= MostDecodedBytes(scheme, stored, rowBytes, samples, bits);
  };
  // Old-style JPEG may take its data from the interchange stream the page
  // points to instead of its strips: the whole file bounds it.
  if (scheme == COMPRESSION_OJPEG) {
    if (!fits(FSize))
      handle.Fail();
    return;
  }
  // The bytes of the file the page's own strips or tiles cover, each byte
  // once, so that padding, other pages or large tags raise nothing and
  // strips that name the same bytes count them once. Every one takes an
  // offset of two bytes at least in the file, so a page of more than the
  // file has bytes is no page.
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  if (std::int64_t(count) > FSize)
    handle.Fail();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // begin, end
  ranges.reserve(count);
  for (std::uint32_t strile = 0; strile < count; ++strile) {
    int failed = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, strile, &failed);
    const std::uint64_t bytes = failed ? 0 : TIFFGetStrileByteCountWithErr(tif, strile, &failed);
    if (failed)
      handle.Fail();
    if (offset < std::uint64_t(FSize) && bytes > 0)
      ranges.emplace_back(offset,
                          offset + std::min<std::uint64_t>(bytes, std::uint64_t(FSize) - offset));
  }
  std::sort(ranges.begin(), ranges.end());
  std::int64_t stored = 0;
  std::uint64_t covered = 0;  // the end of what is counted so far
  for (const auto& [begin, end] : ranges) {
    if (end <= covered)
      continue;
    stored += std::int64_t(end - std::max(begin, covered));
    covered = end;
  }
  if (!fits(stored))
    handle.Fail();
}

void TTIFFGraphic::LoadSingleSample(THandle& handle)
{
  TIFF* tif = handle.Get();
  TImageProperties& p = FImageProperties;
  const int width = p.Width;
  const int height = p.Height;
  const int bits = p.BitsPerSample;
  const auto fail = [&handle] { handle.Fail(); };

  SetIndexedLayout(bits);
  TColorManager& cm = ColorManager();
  cm.SetSourceOptions({});
  // Up to a byte a pixel.
  BufferAhead(Product({width, height}));
  CreateBitmap(width, height, kTIFFName);

  std::uint16_t* red = nullptr;
  std::uint16_t* green = nullptr;
  std::uint16_t* blue = nullptr;
  if (p.ColorScheme == TColorScheme::csIndexed &&
      TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
    // libtiff holds the colour map as host-order 16-bit values, 2^bits of each.
    const std::size_t bytes = (std::size_t(1) << bits) * 2;
    const auto plane = [bytes](const std::uint16_t* values) {
      return TColorManager::TRowSource(reinterpret_cast<const std::uint8_t*>(values), bytes);
    };
    SetBitmapPalette(cm.CreateColorPalette({plane(red), plane(green), plane(blue)},
                                           TRawPaletteFormat::pfPlane16Triple,
                                           1 << bits,
                                           false));
  } else {
    SetBitmapPalette(cm.CreateGrayscalePalette(p.Options.testFlag(TImageOption::ioMinIsWhite) &&
                                               p.ColorScheme != TColorScheme::csIndexed));
  }

  const bool bottomUp = IsBottomUp(p.Orientation);
  if (!bottomUp)
    p.Orientation = ORIENTATION_TOPLEFT;
  const auto targetRow = [&](int row) { return bottomUp ? height - 1 - row : row; };
  // The bytes of one bitmap row as the page stores it.
  const std::int64_t rowBytes = (std::int64_t(bits) * width - 1) / 8 + 1;

  PushProgressSection(0, kStageLoadingData);
  if (!TIFFIsTiled(tif)) {
    const tmsize_t stripSize = TIFFStripSize(tif);
    const tmsize_t scanline = TIFFScanlineSize(tif);
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == std::numeric_limits<std::uint32_t>::max() ||
        rowsPerStrip > std::uint32_t(height))
      rowsPerStrip = std::uint32_t(height);
    if (stripSize <= 0 || scanline < rowBytes || rowsPerStrip == 0)
      fail();
    BufferAhead(stripSize);
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(stripSize));
    for (int y = 0; y < height;) {
      const int r = int(std::uint32_t(y) % rowsPerStrip);
      const int n = std::min(int(rowsPerStrip) - r, height - y);
      const std::int64_t wanted = std::int64_t(n + r) * scanline;
      if (wanted > stripSize)
        fail();
      const tmsize_t got = TIFFReadEncodedStrip(
        tif, TIFFComputeStrip(tif, std::uint32_t(y), 0), strip.data(), tmsize_t(wanted));
      if (!FError.isEmpty() || got < 0)
        fail();
      std::fill(strip.begin() + got, strip.begin() + wanted, 0);
      for (int i = 0; i < n; ++i)
        ConvertRowToBitmap(targetRow(y + i),
                           {std::span<const std::uint8_t>(strip).subspan(
                             std::size_t(r + i) * std::size_t(scanline), std::size_t(scanline))},
                           width);
      y += n;
      StepProgress(float(n) * 100 / float(height), 0, n, true);
    }
  } else {
    std::uint32_t tileWidth = 0;
    std::uint32_t tileLength = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    const tmsize_t tileSize = TIFFTileSize(tif);
    const tmsize_t tileRowSize = TIFFTileRowSize(tif);
    // Tiles start on whole bytes, and no tile is larger than a whole page may be.
    if (tileWidth == 0 || tileLength == 0 || tileWidth > std::uint32_t(kMaxImageSide) + 1 ||
        tileLength > std::uint32_t(kMaxImageSide) + 1 ||
        std::int64_t(tileWidth) * tileLength > kMaxImagePixels ||
        std::int64_t(tileWidth) * bits % 8 != 0 || tileSize <= 0 || tileRowSize <= 0 ||
        std::int64_t(tileRowSize) * tileLength > tileSize)
      fail();
    BufferAhead(tileSize);
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
    std::vector<std::uint8_t> band;
    for (int y = 0; y < height;) {
      const int r = int(std::uint32_t(y) % tileLength);
      const int n = std::min(int(tileLength) - r, height - y);
      BufferAhead(Product({n, rowBytes}));
      band.assign(std::size_t(n) * std::size_t(rowBytes), 0);
      for (std::int64_t x = 0; x < width; x += tileWidth) {
        if (TIFFReadTile(tif, tile.data(), std::uint32_t(x), std::uint32_t(y), 0, 0) < 0 ||
            !FError.isEmpty())
          fail();
        const std::int64_t offset = x * bits / 8;
        const std::int64_t length = std::min<std::int64_t>(tileRowSize, rowBytes - offset);
        for (int i = 0; i < n; ++i) {
          const std::int64_t source = std::int64_t(r + i) * tileRowSize;
          if (source + length > tileSize)
            fail();
          std::memcpy(band.data() + std::size_t(i) * std::size_t(rowBytes) + std::size_t(offset),
                      tile.data() + source,
                      std::size_t(length));
        }
      }
      for (int i = 0; i < n; ++i)
        ConvertRowToBitmap(targetRow(y + i),
                           {std::span<const std::uint8_t>(band).subspan(
                             std::size_t(i) * std::size_t(rowBytes), std::size_t(rowBytes))},
                           width);
      y += n;
      StepProgress(float(n) * 100 / float(height), 0, n, true);
    }
  }
  PopProgressSection(true);
}

void TTIFFGraphic::LoadRGBA(THandle& handle)
{
  TIFF* tif = handle.Get();
  const int width = FImageProperties.Width;
  const int height = FImageProperties.Height;
  if (!IsImageSizeAllowed(width, height))
    RaiseInvalidFormat(kTIFFName);
  PushProgressSection(0, kStageLoadingData);
  // libtiff's raster is red, green, blue and alpha bytes, premultiplied,
  // rows top-down: the layout of this format as it stands. Without alpha the
  // fourth byte is not shown (libtiff may still have taken an extra sample of
  // no stated meaning for one).
  const bool alpha = FImageProperties.HasAlpha;
  BufferAhead(Product({width, height, 4}));
  QImage image;
  try {
    image = QImage(
      width, height, alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
  } catch (const std::bad_alloc&) {
    RaiseInvalidFormat(kTIFFName);
  }
  // libtiff writes every pixel of a read that succeeds; a failed one raises
  // and the image is dropped.
  if (image.isNull() || image.bytesPerLine() != qsizetype(width) * 4)
    RaiseInvalidFormat(kTIFFName);
  TIFFRGBAImage raster{};
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&raster, tif, 1, message)) {
    TIFFErrorExtR(tif, TIFFFileName(tif), "%s", message);
    handle.Fail();
  }
  raster.req_orientation = ORIENTATION_TOPLEFT;
  MendRowRoutines(raster);
  // libtiff reads a strip or tile at a time into a buffer of its own.
  BufferAhead(std::int64_t(TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif)));
  const int read = TIFFRGBAImageGet(&raster,
                                    reinterpret_cast<std::uint32_t*>(image.bits()),
                                    std::uint32_t(width),
                                    std::uint32_t(height));
  TIFFRGBAImageEnd(&raster);
  if (!read)
    handle.Fail();
  handle.Check();
  image.convertTo(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull())
    RaiseInvalidFormat(kTIFFName);
  FBitmap = TBitmap(std::move(image));
  PopProgressSection(true);
}
