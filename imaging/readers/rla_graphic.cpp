/*
 * Recognises and loads RLA pictures. ReadHeader decodes the fixed header, ReadImageProperties
 * turns it into the image record, and LoadFromMemory uses both to set up the colour manager, the
 * bitmap and then the rows. Behind the header lies a table with one big-endian 32-bit file offset
 * per row; a row holds its channels in turn, each a 16-bit packed length and its runs. Each
 * channel is unpacked into its own buffer, and the colour manager merges the buffers into one
 * bitmap row.
 */
#include "imaging/readers/rla_graphic.h"

#include <QLocale>

#include <cmath>
#include <vector>

constinit const TGraphicClass TRLAGraphic::Class{"TRLAGraphic",
                                                 &TReaderGraphic::Class,
                                                 &MakeGraphic<TRLAGraphic>,
                                                 &TRLAGraphic::CanLoad};

namespace {

const QString kRLAName = QStringLiteral("RLA");

constexpr std::int64_t kHeaderSize = 740;

struct TRLAHeader {
  std::int16_t ActiveLeft, ActiveRight, ActiveBottom, ActiveTop;
  std::int16_t ColorChannels;
  std::int16_t MatteChannels;
  QString Gamma;
  QString ChannelName;
  std::int16_t ColorChannelBits;
  std::int16_t MatteChannelBits;
};

// The text ends at the first zero byte, or at the field's end when there is none. Trimming lets a
// blank-padded "rgb" still equal the plain name.
QString HeaderText(std::span<const std::uint8_t> bytes)
{
  qsizetype length = 0;
  while (length < qsizetype(bytes.size()) && bytes[std::size_t(length)] != 0)
    ++length;
  return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), length).trimmed();
}

// The one size check covers all the fixed offsets below, the last of which ends at 664; shorter
// data raises the format error.
TRLAHeader ReadHeader(const std::uint8_t* memory, std::int64_t size)
{
  TByteCursor cursor(memory, size, kRLAName);
  if (!cursor.Has(kHeaderSize))
    cursor.Fail();
  TRLAHeader h;
  cursor.Seek(8);
  h.ActiveLeft = cursor.ReadSmallIntBE();
  h.ActiveRight = cursor.ReadSmallIntBE();
  h.ActiveBottom = cursor.ReadSmallIntBE();
  h.ActiveTop = cursor.ReadSmallIntBE();
  cursor.Seek(20);
  h.ColorChannels = cursor.ReadSmallIntBE();
  h.MatteChannels = cursor.ReadSmallIntBE();
  h.Gamma = HeaderText(cursor.At(28, 16));
  h.ChannelName = HeaderText(cursor.At(580, 32));
  cursor.Seek(658);
  h.ColorChannelBits = cursor.ReadSmallIntBE();
  cursor.Seek(662);
  h.MatteChannelBits = cursor.ReadSmallIntBE();
  return h;
}

}  // namespace

// The size test comes first because the others read fixed offsets. Only the first three letters of
// the channel name count here.
bool TRLAGraphic::CanLoad(const std::uint8_t* memory, std::int64_t size)
{
  return size > 740 && memory[26] == 0xFF && memory[27] == 0xFE &&
         (TextAt(memory + 580, "rgb", true) || TextAt(memory + 580, "xyz", true));
}

bool TRLAGraphic::ReadImageProperties(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::ReadImageProperties(memory, size, imageIndex);
  const TRLAHeader h = ReadHeader(memory, size);
  TImageProperties& p = FImageProperties;
  p.Options = TImageOption::ioBigEndian;
  // A matte channel counts only when there is exactly one: 3 colour channels and 1 matte give 4
  // samples, at 8 bits each 32 bits per pixel.
  p.SamplesPerPixel = std::uint8_t(h.ColorChannels + (h.MatteChannels == 1 ? 1 : 0));
  p.BitsPerSample = std::uint8_t(h.ColorChannelBits);
  p.BitsPerPixel = std::uint8_t(p.SamplesPerPixel * p.BitsPerSample);
  if (h.ChannelName.toLower() == QLatin1String("rgb"))
    p.ColorScheme = h.MatteChannels == 0 ? TColorScheme::csRGB : TColorScheme::csRGBA;
  else
    p.ColorScheme = TColorScheme::csUnknown;
  bool ok = false;
  const float gamma = QLocale().toFloat(h.Gamma, &ok);
  // Text that is no positive finite number falls back to 1.0, the value for which LoadFromMemory
  // leaves gamma correction off.
  p.FileGamma = ok && std::isfinite(gamma) && gamma > 0 ? gamma : 1.0f;
  p.Compression = TCompressionType::ctRLE;
  // Both edges belong to the picture: left 0 and right 639 give a width of 640. The height takes
  // the absolute distance because top may lie on either side of bottom.
  p.Width = int(h.ActiveRight) - int(h.ActiveLeft) + 1;
  p.Height = std::abs(int(h.ActiveTop) - int(h.ActiveBottom)) + 1;
  p.BottomUp = h.ActiveBottom < h.ActiveTop;
  return true;
}

void TRLAGraphic::LoadFromMemory(const std::uint8_t* memory, std::int64_t size, int imageIndex)
{
  TReaderGraphic::LoadFromMemory(memory, size, imageIndex);
  ReadImageProperties(memory, size, imageIndex);
  TLoadScope scope(*this);
  // The header is read again because the record narrows its counts to bytes, where 259 channels
  // would pass for 3; the layout test needs the full values.
  const TRLAHeader h = ReadHeader(memory, size);
  TImageProperties& p = FImageProperties;
  const int width = p.Width;
  const int height = p.Height;
  // Three colour channels of a byte each and at most one matte channel like
  // them: the only layout whose rows the reader puts together.
  if (h.ColorChannels != 3 || h.MatteChannels < 0 || h.MatteChannels > 1 ||
      h.ColorChannelBits != 8 || (h.MatteChannels == 1 && h.MatteChannelBits != 8) ||
      !IsImageSizeAllowed(width, height))
    RaiseInvalidFormat(kRLAName);
  const bool matte = h.MatteChannels == 1;

  StartProgressStage(kStageTransfering);
  TColorManager& cm = ColorManager();
  cm.SetSourceSamplesPerPixel(p.SamplesPerPixel);
  cm.SetTargetSamplesPerPixel(p.SamplesPerPixel);
  cm.SetSourceBitsPerSample(p.BitsPerSample);
  cm.SetTargetBitsPerSample(p.BitsPerSample);
  cm.SetSourceColorScheme(p.ColorScheme);
  cm.SetTargetColorScheme(p.ColorScheme == TColorScheme::csRGBA ? TColorScheme::csBGRA
                                                                : TColorScheme::csBGR);
  if (p.FileGamma != 1.0f) {
    cm.SetGamma(p.FileGamma, 2.2f);
    cm.SetTargetOptions(cm.TargetOptions() | TConvertOption::coApplyGamma);
    p.Options |= TImageOption::ioUseGamma;
  }
  TByteCursor cursor(memory, size, kRLAName);
  cursor.Seek(kHeaderSize);
  const std::span<const std::uint8_t> offsets = cursor.Read(std::int64_t(height) * 4);
  const int channels = matte ? 4 : 3;
  // Each row holds every channel's length and the runs that fill its width:
  // a size the bytes behind the table cannot give is refused before the
  // image is made, whatever the offsets point at.
  const std::int64_t leastRow = channels * (2 + RunsLeastPacked(width));
  // The division gives the whole rows that can fit: 100 bytes left and at least 30 per row make 3,
  // so a height of 4 is refused.
  if (cursor.Remaining() / leastRow < height)
    RaiseInvalidFormat(kRLAName);
  // Picks the bitmap's format from the target settings, so these must be made first.
  CreateBitmap(width, height, kRLAName);
  Decoder = std::make_unique<TRLADecoder>();
  std::vector<std::vector<std::uint8_t>> rows(
    static_cast<std::size_t>(channels), std::vector<std::uint8_t>(static_cast<std::size_t>(width)));
  std::vector<TColorManager::TRowSource> planes(static_cast<std::size_t>(channels));
  for (int y = 0; y < height; ++y) {
    cursor.Seek(BELong(offsets.data() + 4 * std::size_t(y)));
    for (int c = 0; c < channels; ++c) {
      const std::uint16_t length = cursor.ReadWordBE();
      // Reading the stated length puts the cursor on the next channel, however much of it the
      // decoder uses.
      std::span<const std::uint8_t> source = cursor.Read(length);
      std::vector<std::uint8_t>& row = rows[std::size_t(c)];
      // Runs that end early leave 0 in the rest of the row, not samples of the row before.
      std::fill(row.begin(), row.end(), 0);
      std::span<std::uint8_t> dest(row);
      Decoder->Decode(source, dest, width, length);
      planes[std::size_t(c)] = row;
    }
    // In a bottom-up file of 480 rows, file row 0 becomes bitmap row 479.
    ConvertRowToBitmap(p.BottomUp ? height - 1 - y : y, planes, width);
    RowProgress(y);
  }
  EndProgressStage();
  scope.Finish();
}
