#include "imaging/readers/cut_graphic.h"

#include "core/files/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

constinit const TGraphicClass TCUTGraphic::Class{"TCUTGraphic",
                                                 &TReaderGraphic::Class,
                                                 &MakeGraphic<TCUTGraphic>,
                                                 &TCUTGraphic::CanLoad};

namespace {

const QString kCUTName = QStringLiteral("CUT");

constexpr std::int64_t kHeaderSize = 6;

// Palette files: blocks of 512 bytes, the first starting with a 40-byte
// header; an entry (three 16-bit values) never straddles two blocks.
constexpr int kPaletteBlock = 512;
constexpr int kPaletteBlockEnd = 507;
constexpr int kPaletteHeader = 40;
constexpr int kPaletteEntry = 6;
// Enough for 256 entries and the header.
constexpr qint64 kPaletteFileMax = 4 * kPaletteBlock;

}  // namespace

bool TCUTGraphic::CanLoad(const std::uint8_t*, std::int64_t)
{
  return false;
}

QVector<QRgb> TCUTGraphic::ReadPaletteFile(const QByteArray& bytes)
{
  TByteCursor cursor(
    reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size(), kCUTName);
  QVector<QRgb> palette;
  if (!cursor.HasAt(0, kPaletteHeader))
    return palette;
  cursor.Seek(12);
  const int count = std::min(cursor.ReadWord() + 1, 256);
  std::int64_t block = 0;
  std::int64_t position = kPaletteHeader;
  while (palette.size() < count) {
    if (kPaletteBlockEnd - position < kPaletteEntry) {
      block += kPaletteBlock;
      position = 0;
    }
    if (!cursor.HasAt(block + position, kPaletteEntry))
      break;
    const std::span<const std::uint8_t> entry = cursor.At(block + position, kPaletteEntry);
    // The low byte of each 16-bit value is the colour.
    palette.append(qRgb(entry[0], entry[2], entry[4]));
    position += kPaletteEntry;
  }
  return palette;
}

void TCUTGraphic::LoadFromFile(const QString& fileName)
{
  // File names keep their case here: the lower-case name first, then the upper.
  const QFileInfo info(fileName);
  const QString base = info.path() + u'/' + info.completeBaseName();
  FPaletteFile.clear();
  for (const QString& name : {base + QStringLiteral(".pal"), base + QStringLiteral(".PAL")}) {
    if (QFileInfo(name).isFile()) {
      FPaletteFile = name;
      break;
    }
  }
  // Later loads from a stream have no palette file.
  const auto forget = qScopeGuard([this] { FPaletteFile.clear(); });
  TReaderGraphic::LoadFromFile(fileName);
}

bool TCUTGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  TByteCursor cursor(memory, size, kCUTName);
  if (!cursor.Has(kHeaderSize))
    return false;
  TImageProperties& p = FImageProperties;
  p.Width = cursor.ReadWord();
  p.Height = cursor.ReadWord();
  p.ColorScheme = TColorScheme::csIndexed;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 1;
  p.BitsPerPixel = 8;
  p.Compression = TCompressionType::ctRLE;
  return true;
}

void TCUTGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  if (!ReadImageProperties(memory, size, imageIndex))
    return;
  TLoadScope scope(*this);
  const int width = FImageProperties.Width;
  const int height = FImageProperties.Height;
  TByteCursor cursor(memory, size, kCUTName);
  cursor.Seek(kHeaderSize);

  // Every row takes at least its count, the runs that fill its width and its
  // closing 0: data too short for the rows leaves the image empty before it
  // is made.
  const std::int64_t leastRow = 3 + RunsLeastPacked(width);
  if (IsImageSizeAllowed(width, height) && cursor.Remaining() / leastRow < height) {
    scope.Finish();
    return;
  }

  StartProgressStage(kStageTransfering);
  SetIndexedLayout(8);
  CreateBitmap(width, height, kCUTName);

  QVector<QRgb> palette;
  if (!FPaletteFile.isEmpty()) {
    // A palette file that cannot be read counts as missing, which is no error.
    TRegularFile file;
    if (file.OpenRead(FPaletteFile))
      palette = ReadPaletteFile(file.read(kPaletteFileMax));
  }
  if (palette.isEmpty()) {
    for (int i = 0; i < 256; ++i)
      palette.append(qRgb(i, i, i));
  }
  SetBitmapPalette(palette);

  Decoder = std::make_unique<TCUTRLEDecoder>();
  for (int y = 0; y < height; ++y) {
    // Each row starts with the count of its packed bytes. The next row is
    // found by that count: a row that fills up stops the decoder before the
    // 0 that closes it.
    const std::int64_t count = cursor.Has(2) ? LEWord(cursor.Peek(2).data()) : -1;
    if (count < 0 || !cursor.Has(2 + count)) {
      FBitmap.SetImage(QImage());
      scope.Finish();
      return;
    }
    std::span<const std::uint8_t> source = cursor.Read(2 + count);
    std::span<std::uint8_t> row(FBitmap.ScanLine(y), std::size_t(width));
    Decoder->Decode(source, row, width, 0);
    RowProgress(y);
  }
  EndProgressStage();
  scope.Finish();
}
