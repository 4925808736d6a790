/*
 * Turns the bytes of a JPEG 2000 family file into a bitmap. A load reads the whole stream, picks a
 * reader by the first bytes, lets it fill a set of integer sample planes, and maps those planes to
 * 8-, 24- or 32-bit pixels. The size checks on a code stream look only at header fields and decode
 * nothing. Errors travel as exceptions up to LoadFromStream, which keeps their message, apart from
 * the colour error, which it passes on. The conversion tables are built at compile time and only
 * read afterwards.
 */
#include "imaging/readers/jp2_image.h"

#include "imaging/readers/reader_graphic.h"

#include <QColorSpace>
#include <QIODevice>

#include <algorithm>

constinit const TGraphicClass TJP2Image::Class{"TJP2Image", &TBitmapPicture::Class,
                                               &MakeGraphic<TJP2Image>, nullptr};

namespace {

constexpr std::uint8_t kJP2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20,
                                          0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint64_t kDecoderHeaderBudget = 64ull << 20;

// Nearest integer, halves to the even neighbour, in a constant expression.
constexpr int RoundHalfEven(double x)
{
  const auto t = static_cast<long long>(x);  // toward zero
  // The cast cuts toward zero, which lies above a negative x with a fraction: -2.5 gives t = -2,
  // so one is taken off to reach the true floor, -3.
  const long long floor = double(t) > x ? t - 1 : t;
  const double fraction = x - double(floor);
  if (fraction > 0.5)
    return int(floor + 1);
  if (fraction < 0.5)
    return int(floor);
  // A tie goes to the even neighbour: 221.5 has the odd floor 221 and gives 222, -2.5 has the
  // floor -3 and gives -2.
  return int(floor % 2 == 0 ? floor : floor + 1);
}

constexpr TYCbCrTables MakeYCbCrTables()
{
  TYCbCrTables t{};
  for (int i = 0; i < 256; ++i) {
    const int d = i - 128;
    t.CrToRed[std::size_t(i)] = RoundHalfEven(1.402 * d);
    t.CbToBlue[std::size_t(i)] = RoundHalfEven(1.772 * d);
    // The green shares are stored negated, so that the mapping only ever adds table entries. Cr =
    // 255 gives d = 127 and 90.7, stored as -91.
    t.CrToGreen[std::size_t(i)] = -RoundHalfEven(0.7141362862 * d);
    t.CbToGreen[std::size_t(i)] = -RoundHalfEven(0.3441362862 * d);
  }
  return t;
}

constexpr TYCbCrTables kYCbCrTables = MakeYCbCrTables();
static_assert(kYCbCrTables.CbToBlue[253] == 222);  // 221.5 rounds to even

[[noreturn]] void Invalid(const char* what)
{
  throw EInvalidGraphic(QStringLiteral("Cannot load the JPEG 2000 family image: %1")
                          .arg(QString::fromLatin1(what)));
}

// The offset of the code stream: the data itself, or a JP2 file's first
// code-stream box at the top level. -1 when there is none.
std::int64_t CodeStreamOffset(std::span<const std::uint8_t> data, TJP2Format format)
{
  if (format == TJP2Format::jfJ2K)
    return 0;
  if (format != TJP2Format::jfJP2)
    return -1;
  const auto size = std::int64_t(data.size());
  std::int64_t pos = 0;
  // A box begins with a 4-byte length and a 4-byte type, so fewer than 8 bytes left cannot hold
  // another one.
  while (pos + 8 <= size) {
    std::uint64_t length = BELong(&data[std::size_t(pos)]);
    const bool codeStream = TextAt(&data[std::size_t(pos + 4)], "jp2c", false);
    std::int64_t header = 8;
    // A length of 1 means that the real one follows the type as 64 bits; 0 means that the box runs
    // to the end of the data.
    if (length == 1) {
      if (pos + 16 > size)
        return -1;
      length = std::uint64_t(BELong(&data[std::size_t(pos + 8)])) << 32 |
               BELong(&data[std::size_t(pos + 12)]);
      header = 16;
    } else if (length == 0) {
      length = std::uint64_t(size - pos);
    }
    // The length counts the box's own header. A smaller one is refused, since a 64-bit length of 0
    // would keep the loop on the same box for ever; the upper limit keeps pos within the data and
    // the cast below in range.
    if (length < std::uint64_t(header) || length > std::uint64_t(size - pos))
      return -1;
    if (codeStream)
      return pos + header;
    pos += std::int64_t(length);
  }
  return -1;
}

int ByteOf(std::int64_t v, std::int64_t offset, std::int64_t maxValue, bool direct)
{
  // Samples outside their range (a hostile file) are held at its ends.
  v = std::clamp(v, -offset, maxValue - offset);
  if (direct)
    return int(v & 0xFF);
  // Adding the offset moves signed samples to 0..maxValue before scaling, and the division cuts
  // off: the 12-bit sample 2048 gives 2048 * 255 / 4095 = 127. 64 bits are needed because a 31-bit
  // sample times 255 does not fit in an int.
  return int((v + offset) * 255 / maxValue);
}

}  // namespace

// The reference returned points into Components and holds only until the next call, which may move
// that vector. Samples grows in step with it, so SamplesOf takes the same index as long as every
// component is added here.
TJP2Component& TJP2ComponentSet::AddComponent(int width, int height, int precision, bool isSigned,
                                              int type)
{
  // Checked before the samples are allocated, so a size from a damaged header cannot ask for an
  // unlimited buffer.
  if (!IsImageSizeAllowed(width, height))
    Invalid("component size out of range");
  if (precision < 1 || precision > 31)
    Invalid("unsupported precision");
  Samples.emplace_back(std::size_t(width) * std::size_t(height), 0);
  TJP2Component c;
  c.Width = width;
  c.Height = height;
  c.Precision = precision;
  c.Signed = isSigned;
  c.Type = type;
  c.Data = Samples.back().data();
  // Earlier components keep their pointers: each vector owns its own buffer.
  Components.push_back(c);
  return Components.back();
}

// Each test checks the length before it reads, so empty or short data falls through to jfUnknown.
// A match says nothing about the rest of the file; the readers have to check that themselves.
TJP2Format SniffJP2Format(std::span<const std::uint8_t> data)
{
  const std::size_t n = data.size();
  if (n >= sizeof kJP2Signature && std::equal(std::begin(kJP2Signature), std::end(kJP2Signature), data.begin()))
    return TJP2Format::jfJP2;
  if (n >= 4 && data[0] == 0xFF && data[1] == 0x4F && data[2] == 0xFF && data[3] == 0x51)
    return TJP2Format::jfJ2K;
  if (n >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6')
    return TJP2Format::jfPNM;
  if (n >= 4 && BELong(data.data()) == 0x59A66A95u)
    return TJP2Format::jfSunRaster;
  if (n >= 4 && TextAt(data.data(), "MIF\n", false))
    return TJP2Format::jfMIF;
  if (n >= 3 && data[0] == 'P' && data[1] == 'G' &&
      (data[2] == ' ' || data[2] == '\t' || data[2] == '\r' || data[2] == '\n'))
    return TJP2Format::jfPGX;
  return TJP2Format::jfUnknown;
}

bool ReadJ2KSize(std::span<const std::uint8_t> data, TJP2Format format, TJ2KSize& size)
{
  // `size` is written only after every check has passed; on false the caller's values are
  // unchanged.
  const std::int64_t o = CodeStreamOffset(data, format);
  // The fixed part takes 42 bytes: two markers of 2 bytes each, then the segment up to and
  // including the component count at offset 40.
  if (o < 0 || o + 42 > std::int64_t(data.size()))
    return false;
  const std::uint8_t* p = data.data() + o;
  if (BEWord(p) != 0xFF4F || BEWord(p + 2) != 0xFF51)
    return false;
  const std::uint32_t lsiz = BEWord(p + 4);
  const std::uint32_t xsiz = BELong(p + 8), ysiz = BELong(p + 12);
  const std::uint32_t xosiz = BELong(p + 16), yosiz = BELong(p + 20);
  const std::uint32_t xtsiz = BELong(p + 24), ytsiz = BELong(p + 28);
  const std::uint32_t xtosiz = BELong(p + 32), ytosiz = BELong(p + 36);
  const std::uint32_t csiz = BEWord(p + 40);
  // The segment length counts itself but not its marker: 3 components need 38 + 9 = 47, and the
  // segment ends at 4 + 47 = 51 bytes from the start.
  if (csiz == 0 || lsiz != 38 + 3 * csiz || o + 4 + std::int64_t(lsiz) > std::int64_t(data.size()))
    return false;
  // The image area must not be empty and the first tile must reach into it. This also orders
  // xtosiz <= xosiz < xsiz, and the same for y, so the unsigned subtractions below cannot wrap.
  if (xsiz <= xosiz || ysiz <= yosiz || xtsiz == 0 || ytsiz == 0 || xtosiz > xosiz ||
      ytosiz > yosiz || std::uint64_t(xtosiz) + xtsiz <= xosiz ||
      std::uint64_t(ytosiz) + ytsiz <= yosiz)
    return false;
  for (std::uint32_t c = 0; c < csiz; ++c)
    if (p[43 + 3 * c] == 0 || p[44 + 3 * c] == 0)  // sampling steps of at least 1
      return false;
  size.Width = xsiz - xosiz;
  size.Height = ysiz - yosiz;
  // Tiles are counted from the tile origin, not the image's, and a partial one counts whole: xsiz
  // 1000, origin 0 and tile width 256 give 1255 / 256 = 4.
  const std::uint64_t across = (std::uint64_t(xsiz - xtosiz) + xtsiz - 1) / xtsiz;
  const std::uint64_t down = (std::uint64_t(ysiz - ytosiz) + ytsiz - 1) / ytsiz;
  size.Tiles = across * down;  // each below 2^32: no overflow
  size.Components = csiz;
  return true;
}

bool IsJ2KSizeAllowed(const TJ2KSize& size)
{
  if (!IsImageSizeAllowed(size.Width, size.Height))
    return false;
  // With 3 components a tile costs 13312 bytes, so up to 5041 tiles pass. The budget is divided
  // rather than the tile count multiplied, because that product could overflow 64 bits.
  const std::uint64_t perTile = 10240 + 1024 * std::uint64_t(size.Components);
  return size.Tiles <= kDecoderHeaderBudget / perTile;
}

const TYCbCrTables& YCbCrTables()
{
  return kYCbCrTables;
}

TBitmap MapJP2Components(const TJP2ComponentSet& set)
{
  const auto count = set.Components.size();
  TJP2Family family = set.Family;
  if (family == TJP2Family::jfUnspecified)
    family = count >= 3 ? TJP2Family::jfRGB : TJP2Family::jfGrey;
  std::vector<int> types;
  switch (family) {
  case TJP2Family::jfGrey:
    types = {0};
    break;
  case TJP2Family::jfRGB:
    types = {2, 1, 0};  // blue, green, red: the bitmap's byte order
    break;
  case TJP2Family::jfYCbCr:
    // Y, Cb and Cr first go into the blue, green and red places of the pixel and are converted
    // there.
    types = {0, 1, 2};
    break;
  case TJP2Family::jfCMYK:
    throw EJP2ColourError(QStringLiteral(
      "Cannot show the JPEG 2000 image: its CMYK colours are not supported."));
  default:
    Invalid("unsupported colour space");
  }
  // Opacity is looked for only beside three colours. A grey image with opacity stays plain grey,
  // and a fourth component of another type is ignored.
  if (types.size() == 3 && count > 3)
    for (const TJP2Component& c : set.Components)
      if (c.Type == kJP2TypeOpacity) {
        types.push_back(kJP2TypeOpacity);
        break;
      }
  std::vector<const TJP2Component*> used;
  // Components are found by type, not by their place in the file; of two with the same type the
  // first is taken.
  for (int type : types) {
    const auto it = std::find_if(set.Components.begin(), set.Components.end(),
                                 [type](const TJP2Component& c) { return c.Type == type; });
    if (it == set.Components.end())
      Invalid("a component is missing");
    if (it->Width <= 0 || it->Height <= 0 || !it->Data || it->Precision < 1 || it->Precision > 31)
      Invalid("invalid component");
    used.push_back(&*it);
  }

  // The largest component sets the image size; smaller ones are stretched to it below.
  int width = 0;
  int height = 0;
  for (const TJP2Component* c : used) {
    width = std::max(width, c->Width);
    height = std::max(height, c->Height);
  }
  if (!IsImageSizeAllowed(width, height))
    Invalid("image size out of range");
  // With equal vertical steps each component writes only the first of its repeated rows, and the
  // finished row is copied at the end. Otherwise each one has to fill all its rows.
  bool equalSteps = true;
  for (const TJP2Component* c : used)
    equalSteps = equalSteps && c->VStep == used.front()->VStep;

  const int stride = int(used.size());
  QImage image;
  TPixelFormat format = TPixelFormat::pf8bit;
  if (stride == 1) {
    image = QImage(width, height, QImage::Format_Indexed8);
    QVector<QRgb> grey;
    for (int i = 0; i < 256; ++i)
      grey.push_back(qRgb(i, i, i));
    image.setColorTable(grey);
  } else if (stride == 3) {
    image = QImage(width, height, QImage::Format_RGB888);
    format = TPixelFormat::pf24bit;
  } else {
    image = QImage(width, height, QImage::Format_ARGB32);
    format = TPixelFormat::pf32bit;
  }
  if (image.isNull())
    throw EImageSizeError("Not enough memory for the image");
  image.fill(0);

  // Byte positions 0..3 are blue, green, red, opacity; where each sits in a
  // pixel of the image (RGB888 keeps red first, ARGB32 blue first in memory).
  const std::array<int, 4> slot =
    stride == 3 ? std::array<int, 4>{2, 1, 0, 3} : std::array<int, 4>{0, 1, 2, 3};
  const bool ycc = family == TJP2Family::jfYCbCr;
  const TYCbCrTables& tables = YCbCrTables();
  for (std::size_t k = 0; k < used.size(); ++k) {
    const TJP2Component& c = *used[k];
    const int position = slot[k];
    // A sampled component is spread over the pixels it stands for; rounding
    // up covers the last, partial step of an odd size as well.
    const int hRepeat = (width + c.Width - 1) / c.Width;
    const int vRepeat = (height + c.Height - 1) / c.Height;
    const std::int64_t maxValue =
      c.MaxValue ? std::int64_t(c.MaxValue) : (std::int64_t(1) << c.Precision) - 1;
    // Half the range for signed samples: 255 / 2 + 1 = 128 takes -128..127 to 0..255.
    const std::int64_t offset = c.Signed ? maxValue / 2 + 1 : 0;
    const bool direct = maxValue == 255 && !c.Signed;
    const bool last = k + 1 == used.size();
    for (int r = 0; r < c.Height; ++r) {
      const int y = r * vRepeat;
      // Rounding the repeat up can overshoot: 4 rows in a height of 5 repeat twice, so the fourth
      // would start at row 6.
      if (y >= height)
        break;
      const int rows = std::min(vRepeat, height - y);
      const std::int32_t* in = c.Data + std::size_t(r) * std::size_t(c.Width);
      // Without equal steps the component fills its repeated rows itself.
      const int written = equalSteps ? 1 : rows;
      for (int i = 0; i < written; ++i) {
        std::uint8_t* out = image.scanLine(y + i);
        for (int x = 0; x < c.Width; ++x) {
          const auto byte = std::uint8_t(ByteOf(in[x], offset, maxValue, direct));
          const int first = x * hRepeat;
          const int end = std::min(width, first + hRepeat);
          for (int px = first; px < end; ++px)
            out[px * stride + position] = byte;
        }
      }
      // Conversion and row copies wait for the last component, when the others have already
      // written their bytes into these rows.
      if (!last)
        continue;
      if (ycc)
        for (int i = 0; i < written; ++i) {
          std::uint8_t* p = image.scanLine(y + i);
          for (int x = 0; x < width; ++x, p += stride) {
            // All three are read before any is written, since the results replace them in the same
            // bytes. Y 100, Cb 128, Cr 255 gives blue 100, green 100 - 91 = 9 and red 278, held at
            // 255.
            const int yy = p[slot[0]], cb = p[slot[1]], cr = p[slot[2]];
            p[slot[0]] = std::uint8_t(std::clamp(yy + tables.CbToBlue[std::size_t(cb)], 0, 255));
            p[slot[1]] = std::uint8_t(std::clamp(
              yy + tables.CbToGreen[std::size_t(cb)] + tables.CrToGreen[std::size_t(cr)], 0, 255));
            p[slot[2]] = std::uint8_t(std::clamp(yy + tables.CrToRed[std::size_t(cr)], 0, 255));
          }
        }
      // Copied after the colour conversion, so the repeated rows must not be converted again.
      if (equalSteps)
        for (int i = 1; i < rows; ++i)
          std::copy_n(image.constScanLine(y), std::size_t(width) * std::size_t(stride),
                      image.scanLine(y + i));
    }
  }

  if (stride >= 3 && !set.IccProfile.isEmpty()) {
    const QColorSpace space = QColorSpace::fromIccProfile(set.IccProfile);
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
      image.setColorSpace(space);
      image.convertToColorSpace(QColorSpace::SRgb);
      const QImage::Format wanted = stride == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB888;
      // The bitmap is labelled with the pixel format chosen above, so the image must return to it
      // if the colour conversion changed it.
      if (image.format() != wanted)
        image = image.convertToFormat(wanted);
    }
  }
  TBitmap bitmap(std::move(image), format);
  bitmap.Transparent = stride == 4;
  return bitmap;
}

TBitmap DecodeJP2Family(std::span<const std::uint8_t> data)
{
  // The set must outlive the mapping, because the components' Data pointers lead into storage it
  // owns.
  TJP2ComponentSet set;
  switch (SniffJP2Format(data)) {
  case TJP2Format::jfJP2:
    ReadOpenJpegComponents(data, TJP2Format::jfJP2, set);
    break;
  case TJP2Format::jfJ2K:
    ReadOpenJpegComponents(data, TJP2Format::jfJ2K, set);
    break;
  case TJP2Format::jfPNM:
    ReadPnmComponents(data, set);
    break;
  case TJP2Format::jfSunRaster:
    ReadSunRasterComponents(data, set);
    break;
  case TJP2Format::jfMIF:
    ReadMifComponents(data, set);
    break;
  case TJP2Format::jfPGX:
    ReadPgxComponents(data, set);
    break;
  case TJP2Format::jfUnknown:
    Invalid("unknown format");
  }
  return MapJP2Components(set);
}

void TJP2Image::LoadFromStream(QIODevice& stream)
{
  // Cleared first, so that a reason from an earlier load is not taken for this one's.
  FLoadFailure.clear();
  try {
    const QByteArray bytes = stream.readAll();
    TBitmap bitmap = DecodeJP2Family(std::span(
      reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
    // Reached only once the whole decode has succeeded; until then the old bitmap is untouched.
    FBitmap = std::move(bitmap);
  } catch (const EJP2ColourError&) {
    // This handler must stay ahead of the general one, which would turn the colour error into a
    // kept message.
    throw;
  } catch (const std::exception& e) {
    // Whatever else went wrong, the picture stays as it was.
    FLoadFailure = QString::fromUtf8(e.what());
  }
}
