/*
 * Supplies what the image readers share: error raising, byte-order helpers, a bounds-checked
 * cursor over memory and the base class that turns decoded rows into a bitmap. The loading entry
 * points for files, streams and byte arrays all end in the virtual LoadFromMemory and afterwards
 * check that the palette covers the pixels. Inside a load, the colour manager must be configured
 * before CreateBitmap, which picks the pixel format from it, and ConvertRowToBitmap then fills
 * that bitmap. TLoadScope closes the load, clearing the progress stack and the decoder and
 * settling the final pixel format on success and failure alike.
 */
#include "imaging/readers/reader_graphic.h"

#include "imaging/readers/file_mapping.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

QString InvalidFormatText(const QString& formatName)
{
  return QStringLiteral("Cannot load image. Invalid or unexpected %1 image format.")
    .arg(formatName);
}

void RaiseInvalidFormat(const QString& formatName)
{
  throw EInvalidGraphic(InvalidFormatText(formatName));
}

void GraphicError(const QString& text)
{
  throw EInvalidGraphic(text);
}

void GraphicErrorFmt(const QString& format, std::initializer_list<QString> args)
{
  QString text;
  auto arg = args.begin();
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    // %s and %d are treated alike: each takes the next text argument. Once the arguments run out,
    // further placeholders stay in the message as written, and inserted text is not searched for
    // placeholders.
    if (c == u'%' && i + 1 < format.size() &&
        (format.at(i + 1) == u's' || format.at(i + 1) == u'd') && arg != args.end()) {
      text += *arg++;
      ++i;
    } else {
      text += c;
    }
  }
  throw EInvalidGraphic(text);
}

// No length is passed for `p`, so the caller must know that text.size() bytes can be read there.
bool TextAt(const std::uint8_t* p, std::string_view text, bool ignoreCase)
{
  const auto fold = [ignoreCase](unsigned char c) {
    // Folds ASCII letters only, independent of the locale; 'p' (112) becomes 'P' (80).
    return ignoreCase && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  };
  for (std::size_t i = 0; i < text.size(); ++i)
    if (fold(p[i]) != fold(static_cast<unsigned char>(text[i])))
      return false;
  return true;
}

void SwapShortArray(std::span<std::uint8_t> data)
{
  // Written as i + 1 < size so that an empty span cannot underflow; an odd last byte stays where
  // it is.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    std::swap(data[i], data[i + 1]);
}

void SwapLongArray(std::span<std::uint8_t> data)
{
  // One to three bytes left over at the end are not touched.
  for (std::size_t i = 0; i + 3 < data.size(); i += 4) {
    std::swap(data[i], data[i + 3]);
    std::swap(data[i + 1], data[i + 2]);
  }
}

std::uint32_t SwapLong(std::uint32_t value)
{
  // Each byte moves to its mirrored place: 0x11223344 becomes 0x44332211.
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Answers whether each index in the picture has an entry in the colour table. Formats without
// indexes, and a null image, count as covered.
bool PaletteCoversIndexes(const QImage& image)
{
  if (image.isNull())
    return true;
  switch (image.format()) {
  case QImage::Format_Mono:
  case QImage::Format_MonoLSB: {
    if (image.colorCount() >= 2)
      return true;
    if (image.colorCount() == 0)
      return false;
    // One colour: only index 0 may appear. The bits past the width of a
    // row are padding and are not looked at.
    const int width = image.width();
    const bool msbFirst = image.format() == QImage::Format_Mono;
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      for (int x = 0; x < width; ++x) {
        // For x = 10 the byte is row[1]; the pixel is bit 5 in Mono, where the leftmost pixel is
        // the top bit, and bit 2 in MonoLSB.
        const int bit = msbFirst ? 7 - (x & 7) : (x & 7);
        if ((row[x >> 3] >> bit) & 1)
          return false;
      }
    }
    return true;
  }
  case QImage::Format_Indexed8: {
    const int colors = image.colorCount();
    if (colors >= 256)
      return true;
    const int width = image.width();
    // The bits of all indexes together first: below the table's size, no
    // index can be past it; only otherwise is each one compared.
    unsigned bits = 0;
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      for (int x = 0; x < width; ++x)
        bits |= row[x];
    }
    // The OR of all indexes is at least as large as the largest of them. Indexes 5 and 10 give 15,
    // which passes at once with 16 colours; with 12 colours it proves nothing, and the loop below
    // finds both in range.
    if (int(bits) < colors)
      return true;
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      if (std::any_of(row, row + width, [colors](uchar index) { return index >= colors; }))
        return false;
    }
    return true;
  }
  default:
    return true;
  }
}

// ---- TByteCursor

TByteCursor::TByteCursor(const std::uint8_t* data, std::int64_t size, QString formatName)
    : FData(data), FSize(data && size > 0 ? size : 0), FFormatName(std::move(formatName))
{
}

// The cursor keeps a pointer into the data and no copy, so the bytes must outlive it and the spans
// it hands out.
TByteCursor::TByteCursor(std::span<const std::uint8_t> data, QString formatName)
    : TByteCursor(data.data(), std::int64_t(data.size()), std::move(formatName))
{
}

// The bounds check behind the sequential reads: it returns the current place without moving, so a
// reader advances only after the check has passed.
const std::uint8_t* TByteCursor::Need(std::int64_t count) const
{
  if (!Has(count))
    Fail();
  return FData + FPosition;
}

void TByteCursor::Seek(std::int64_t position)
{
  // A position equal to the size is allowed: it is the end of the data, where nothing remains to
  // be read.
  if (position < 0 || position > FSize)
    Fail();
  FPosition = position;
}

void TByteCursor::Skip(std::int64_t count)
{
  // Called for its check alone; the pointer is not needed.
  Need(count);
  FPosition += count;
}

std::span<const std::uint8_t> TByteCursor::Peek(std::int64_t count) const
{
  return {Need(count), std::size_t(count)};
}

std::span<const std::uint8_t> TByteCursor::Read(std::int64_t count)
{
  const auto span = Peek(count);
  FPosition += count;
  return span;
}

// Takes an offset from the start of the data, and leaves the reading position alone.
std::span<const std::uint8_t> TByteCursor::At(std::int64_t offset, std::int64_t count) const
{
  if (!HasAt(offset, count))
    Fail();
  return {FData + offset, std::size_t(count)};
}

std::span<const std::uint8_t> TByteCursor::Rest() const
{
  return {FData + FPosition, std::size_t(FSize - FPosition)};
}

// Takes up reading where other code left off, given the span it did not consume. That span must be
// a tail of this cursor's own data: with 100 bytes, a rest of 30 has to begin at offset 70.
void TByteCursor::MoveTo(std::span<const std::uint8_t> rest)
{
  const std::int64_t offset = rest.data() - FData;
  if (rest.data() < FData || offset > FSize || std::int64_t(rest.size()) != FSize - offset)
    Fail();
  FPosition = offset;
}

std::uint8_t TByteCursor::ReadByte()
{
  const std::uint8_t v = *Need(1);
  ++FPosition;
  return v;
}

std::uint16_t TByteCursor::ReadWord()
{
  const std::uint8_t* p = Need(2);
  FPosition += 2;
  return LEWord(p);
}

std::uint16_t TByteCursor::ReadWordBE()
{
  const std::uint8_t* p = Need(2);
  FPosition += 2;
  return BEWord(p);
}

std::uint32_t TByteCursor::ReadLong()
{
  const std::uint8_t* p = Need(4);
  FPosition += 4;
  return LELong(p);
}

std::uint32_t TByteCursor::ReadLongBE()
{
  const std::uint8_t* p = Need(4);
  FPosition += 4;
  return BELong(p);
}

double TByteCursor::ReadDouble()
{
  // The low half comes first in the file. The halves are joined as an integer and copied bit for
  // bit, which avoids reading the bytes through a mismatched or misaligned pointer.
  const std::uint64_t low = ReadLong();
  const std::uint64_t high = ReadLong();
  const std::uint64_t bits = high << 32 | low;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double TByteCursor::ReadDoubleBE()
{
  // Checks all eight bytes at once, so a value cut short fails before the first half has moved the
  // position.
  Need(8);
  const std::uint64_t high = ReadLongBE();
  const std::uint64_t low = ReadLongBE();
  const std::uint64_t bits = high << 32 | low;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

QString TByteCursor::ReadUnicodeStringBE(std::int64_t chars)
{
  // Dividing what remains, instead of doubling `chars`, keeps a huge count from overflowing. The
  // count is in 16-bit units, so a character outside the basic plane takes two.
  if (chars < 0 || chars > Remaining() / 2)
    Fail();
  const std::uint8_t* p = Need(chars * 2);
  QString text(qsizetype(chars), Qt::Uninitialized);
  // The high byte comes first: 0x20 0xAC gives U+20AC. Zero units are kept as part of the text.
  for (std::int64_t i = 0; i < chars; ++i)
    text[qsizetype(i)] = QChar(char16_t(p[2 * i] << 8 | p[2 * i + 1]));
  FPosition += chars * 2;
  return text;
}

QString TByteCursor::ReadUnicodeStringBE32()
{
  const std::int64_t start = FPosition;
  const std::uint32_t chars = ReadLongBE();
  // The length has been read by now, so the position is put back before failing and the cursor
  // stands where it did before the call.
  if (std::int64_t(chars) > Remaining() / 2) {
    FPosition = start;
    Fail();
  }
  return ReadUnicodeStringBE(chars);
}

// ---- TReaderGraphic

constinit const TGraphicClass TReaderGraphic::Class{"TReaderGraphic", &TBitmapPicture::Class,
                                                    &MakeGraphic<TReaderGraphic>,
                                                    &TReaderGraphic::CanLoad};

TReaderGraphic::TReaderGraphic() : FColorManager(std::make_unique<TColorManager>())
{
}

TReaderGraphic::~TReaderGraphic() = default;

void TReaderGraphic::Assign(const TGraphic& source)
{
  // The properties are copied only from another reader; with any other source this object keeps
  // the ones it had.
  if (const auto* reader = dynamic_cast<const TReaderGraphic*>(&source))
    FImageProperties = reader->FImageProperties;
  TBitmapGraphic::Assign(source);
}

void TReaderGraphic::LoadFromFileByIndex(const QString& fileName, int imageIndex)
{
  const TFileMapping mapping(fileName);
  // The mapping lasts only for this call, so a reader must not keep pointers into the memory it is
  // given.
  LoadFromMemory(mapping.Memory(), mapping.Size(), imageIndex);
  CheckBitmapPalette();
}

void TReaderGraphic::LoadFromStreamByIndex(QIODevice& stream, int imageIndex)
{
  LoadFromBytesByIndex(WholeStreamData(stream), imageIndex);
}

void TReaderGraphic::LoadFromBytesByIndex(const QByteArray& bytes, int imageIndex)
{
  LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size(),
                 imageIndex);
  CheckBitmapPalette();
}

void TReaderGraphic::CheckBitmapPalette() const
{
  // Drawing or scaling an indexed image reads its colour table at each
  // index: a missing entry is a read outside the table.
  if (!PaletteCoversIndexes(FBitmap.Image()))
    GraphicError(QStringLiteral("Cannot load image. Its colour table does not cover its pixels."));
}

bool TReaderGraphic::CanLoad(const std::uint8_t*, std::int64_t)
{
  // The base class recognises no data; each concrete reader brings its own test.
  return false;
}

void TReaderGraphic::LoadFromMemory(const std::uint8_t*, std::int64_t, int)
{
  // Clears what an earlier load left behind. Overrides call this first, so a failure right after
  // it leaves an empty picture.
  Decoder.reset();
  FBitmap.SetImage(QImage());
}

bool TReaderGraphic::ReadImageProperties(const std::uint8_t*, std::int64_t, int)
{
  // Starts from fresh values, so that fields a format does not set cannot carry over from the
  // previous file.
  FImageProperties = TImageProperties{};
  FImageProperties.FileGamma = 1.0f;
  return true;
}

// ---- progress

void TReaderGraphic::SendProgressEvent(TProgressStage stage, bool redraw, const QString& message)
{
  Progress(stage, int(std::nearbyint(FPercentDone * 100)), redraw, FProgressRect, message);
}

void TReaderGraphic::BeginProgress(int width, int height)
{
  // Replaces any stack still there, so a new load does not inherit open sections.
  FProgressStack.emplace();
  FProgressRect = QRect(0, 0, width, height);
  FPercentDone = 0;
}

void TReaderGraphic::PushProgressSection(float size, const QString& message)
{
  if (!FProgressStack)
    FProgressStack.emplace();
  TProgressSection section;
  section.Message = message;
  if (FProgressStack->empty()) {
    section.ParentSize = 1;
    section.TransformFactor = 1;
  } else {
    const TProgressSection& parent = FProgressStack->back();
    // A size of 0 takes all that is left of the parent. TransformFactor is the section's share of
    // the whole load: 40 percent inside a section worth half of it gives 0.4 * 0.5 = 0.2. The
    // outermost section stands for everything, whatever size was passed.
    section.ParentSize = size == 0 ? 1 - parent.Position : size / 100;
    section.TransformFactor = parent.TransformFactor * section.ParentSize;
  }
  FProgressStack->push_back(section);
  SendProgressEvent(FProgressStack->size() == 1 ? TProgressStage::psStarting
                                                : TProgressStage::psRunning,
                    false, message);
}

void TReaderGraphic::StepProgress(float amount, int offsetX, int offsetY, bool redraw)
{
  if (!FProgressStack || FProgressStack->empty())
    return;
  TProgressSection& section = FProgressStack->back();
  // A step never takes the section past its end, so the whole load never
  // passes the share the section stands for.
  const float step = std::clamp(amount / 100, 0.0f, 1 - section.Position);
  section.Position += step;
  FPercentDone += step * section.TransformFactor;
  FProgressRect.translate(offsetX, offsetY);
  SendProgressEvent(TProgressStage::psRunning, redraw, section.Message);
}

void TReaderGraphic::PopProgressSection(bool redraw)
{
  if (!FProgressStack || FProgressStack->empty())
    return;
  // Copied before pop_back destroys it, as its size and position are still needed below.
  const TProgressSection popped = FProgressStack->back();
  FProgressStack->pop_back();
  const bool last = FProgressStack->empty();
  if (last)
    FProgressStack.reset();
  else
    FProgressStack->back().Position =
      std::min(1.0f, FProgressStack->back().Position + popped.ParentSize);
  // Credits the part of the section that was never stepped through, so the total is right even if
  // a reader stops early: position 0.75 with factor 0.5 adds the missing 0.125.
  const float undone = 1 - popped.Position;
  if (undone > 0)
    FPercentDone += undone * popped.TransformFactor;
  SendProgressEvent(last ? TProgressStage::psEnding : TProgressStage::psRunning, redraw, QString());
}

void TReaderGraphic::StartProgressStage(const QString& stage)
{
  FStage = stage;
  // One row high, at the top of the bitmap. Before the bitmap exists the width is 0, so a stage
  // that reports rows has to start after CreateBitmap.
  FProgressRect = QRect(0, 0, FBitmap.Width(), 1);
  Progress(TProgressStage::psStarting, 0, false, FProgressRect, FStage);
}

void TReaderGraphic::RowProgress(int row)
{
  const int height = FBitmap.Height();
  const int percent = height > 0 ? int(std::nearbyint(row * 100.0 / height)) : 0;
  Progress(TProgressStage::psRunning, percent, true, FProgressRect, FStage);
  // The rectangle moves down by one on each call and does not depend on `row`, so this has to be
  // called once per row, from the top.
  FProgressRect.translate(0, 1);
}

void TReaderGraphic::EndProgressStage()
{
  Progress(TProgressStage::psEnding, 100, false, FProgressRect, FStage);
}

void TReaderGraphic::HandOverImageFormat(QImage& image) noexcept
{
  if (image.format() != QImage::Format_BGR888)
    return;
  // Same depth, so Qt swaps the bytes in place; should it still fail, an
  // empty picture is better than one in a format no caller expects.
  try {
    image.convertTo(QImage::Format_RGB888);
  } catch (...) {
    image = QImage();
  }
  if (image.format() != QImage::Format_RGB888)
    image = QImage();
}

void TReaderGraphic::HandOverBitmapFormat() noexcept
{
  // A reference to the bitmap's own image, so the conversion below takes effect in place.
  QImage& image = FBitmap.Image();
  if (image.format() != QImage::Format_BGR888)
    return;
  HandOverImageFormat(image);
  if (image.isNull())
    FBitmap.SetImage(QImage());
}

TReaderGraphic::TLoadScope::~TLoadScope()
{
  if (FFinished)
    return;
  // On the way out of a failed load: nothing that could raise a second error.
  // An aborted load keeps what it has, in the format every reader hands back.
  FReader.FProgressStack.reset();
  FReader.Decoder.reset();
  FReader.HandOverBitmapFormat();
}

void TReaderGraphic::TLoadScope::Finish()
{
  // Set before anything else, so the destructor does nothing more once Finish has begun.
  FFinished = true;
  FReader.HandOverBitmapFormat();
  // Popping each section, rather than dropping the stack, credits its unfinished share and sends
  // the ending event. Readers that report by stages alone have no stack, and the loop is passed
  // over.
  while (FReader.FProgressStack && !FReader.FProgressStack->empty())
    FReader.PopProgressSection(false);
  FReader.FProgressStack.reset();
  // The decoder is moved out first, so the member is already empty while DecodeEnd runs; the
  // object itself is destroyed when this statement ends.
  if (const std::unique_ptr<TDecoder> decoder = std::move(FReader.Decoder))
    decoder->DecodeEnd();
}

// ---- the bitmap

void TReaderGraphic::CreateBitmap(std::int64_t width, std::int64_t height,
                                  const QString& formatName)
{
  // Comes before the casts to int below, and before any memory is requested.
  if (!IsImageSizeAllowed(width, height))
    RaiseInvalidFormat(formatName);
  const TPixelFormat tag = FColorManager->TargetPixelFormat();
  const TColorScheme scheme = FColorManager->TargetColorScheme();
  QImage::Format format;
  switch (tag) {
  case TPixelFormat::pf1bit:
    format = QImage::Format_Mono;
    break;
  // Four-bit images also get a byte per pixel, while the tag stays pf4bit. ConvertRowToBitmap
  // recognises that pair and spreads the packed samples out.
  case TPixelFormat::pf4bit:
  case TPixelFormat::pf8bit:
    format = QImage::Format_Indexed8;
    break;
  case TPixelFormat::pf15bit:
    format = QImage::Format_RGB555;
    break;
  case TPixelFormat::pf24bit:
    // The colour manager writes blue, green, red.
    format = QImage::Format_BGR888;
    break;
  case TPixelFormat::pf32bit:
    format = scheme == TColorScheme::csBGRA || scheme == TColorScheme::csRGBA
               ? QImage::Format_ARGB32
               : QImage::Format_RGB32;
    break;
  default:
    RaiseInvalidFormat(formatName);
  }
  QImage image;
  try {
    image = QImage(int(width), int(height), format);
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported like a bad file, so callers have one kind of error to
    // handle; a null image, Qt's own sign of failure, is treated the same way.
    RaiseInvalidFormat(formatName);
  }
  if (image.isNull())
    RaiseInvalidFormat(formatName);
  // QImage leaves new memory uninitialised; the zeros give rows that are never written a defined
  // content.
  image.fill(0);
  FBitmap = TBitmap(std::move(image), tag);
}

void TReaderGraphic::SetBitmapPalette(const QVector<QRgb>& palette)
{
  // The table belongs to the current image, so this has to follow CreateBitmap, which puts a new
  // one in place.
  FBitmap.Image().setColorTable(palette);
}

// Gives source and target the same one-sample layout, so indexes are not mapped to colours. Call
// it before CreateBitmap, which reads the target settings.
void TReaderGraphic::SetIndexedLayout(int bits)
{
  TColorManager& cm = *FColorManager;
  cm.SetSourceColorScheme(TColorScheme::csIndexed);
  cm.SetTargetColorScheme(TColorScheme::csIndexed);
  cm.SetSourceSamplesPerPixel(1);
  cm.SetTargetSamplesPerPixel(1);
  cm.SetSourceBitsPerSample(bits);
  cm.SetTargetBitsPerSample(bits);
}

void TReaderGraphic::ConvertRowToBitmap(int y, std::span<const TColorManager::TRowSource> source,
                                        std::int64_t count)
{
  QImage& image = FBitmap.Image();
  // Checked before scanLine, as a row outside the image or a count wider than it would be written
  // past the pixels.
  if (y < 0 || y >= image.height() || count > image.width())
    GraphicError(QStringLiteral("Row outside the image."));
  // The span takes in the padding at the end of the scan line, so it can be longer than the pixels
  // need.
  const std::span<std::uint8_t> row(image.scanLine(y), std::size_t(image.bytesPerLine()));
  if (FBitmap.PixelFormat() == TPixelFormat::pf4bit && image.format() == QImage::Format_Indexed8) {
    // Indexed8 holds one index per byte: the packed samples are spread out.
    const int bits = FColorManager->TargetBitsPerSample();
    // Rounded up to whole bytes: 5 samples of 4 bits are 20 bits and take 3 bytes.
    std::vector<std::uint8_t> packed((std::size_t(count) * std::size_t(bits) + 7) / 8);
    FColorManager->ConvertRow(source, packed, count);
    const unsigned mask = (1u << bits) - 1;
    for (std::int64_t x = 0; x < count; ++x) {
      const std::size_t bit = std::size_t(x) * std::size_t(bits);
      // Joins two neighbouring bytes, so that the shift below works from 16 bits; behind the last
      // byte a zero stands in. For x = 1 with 4 bits, bit is 4 and the shift is 16 - 4 - 4 = 8, so
      // a first byte of 0xA7 gives 7; x = 0 shifts by 12 and gives 0xA.
      const unsigned pair = unsigned(packed[bit / 8]) << 8 |
                            (bit / 8 + 1 < packed.size() ? packed[bit / 8 + 1] : 0u);
      row[std::size_t(x)] = std::uint8_t((pair >> (16 - bits - bit % 8)) & mask);
    }
    return;
  }
  FColorManager->ConvertRow(source, row, count);
}
