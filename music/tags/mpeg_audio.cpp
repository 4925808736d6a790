#include "music/tags/mpeg_audio.h"

#include "music/tags/file_window.h"
#include "music/tags/id3v2_frames.h"
#include "music/tags/tag_io.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// kbit/s by version row (MPEG 1, MPEG 2 and 2.5), layer and index.
constexpr std::array<std::array<std::array<int, 16>, 3>, 2> kBitRates = {{
  {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // III
  }},
  {{
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // II
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // III
  }},
}};

// Hz by version id (2.5, reserved, 2, 1) and index.
constexpr std::array<std::array<int, 4>, 4> kSampleRates = {{
  {11025, 12000, 8000, 0},
  {0, 0, 0, 0},
  {22050, 24000, 16000, 0},
  {44100, 48000, 32000, 0},
}};

constexpr std::array<const char*, 4> kVersionTexts = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
constexpr std::array<const char*, 4> kLayerTexts = {"Layer ?", "Layer III", "Layer II", "Layer I"};
constexpr std::array<const char*, 5> kModeTexts = {"Stereo", "Joint Stereo", "Dual Channel", "Mono",
                                                   "Unknown"};
constexpr std::array<const char*, 4> kEmphasisTexts = {"None", "50/15 ms", "Unknown", "CCIT J.17"};
constexpr std::array<const char*, 8> kEncoderNames = {"Unknown", "Xing", "FhG",  "LAME",
                                                      "Blade",   "GoGo", "Shine", "QDesign"};

constexpr int kModeStereo = 0;
constexpr int kModeDual = 2;
constexpr int kModeMono = 3;

int TableBitRate(const FrameData& f)
{
  if (f.VersionID == 1 || f.LayerID == 0 || f.LayerID > 3 || f.BitRateID > 15)
    return 0;
  const int row = f.VersionID == MPEG_VERSION_1 ? 0 : 1;
  const int layer = 3 - f.LayerID;  // I, II, III
  return kBitRates[static_cast<std::size_t>(row)][static_cast<std::size_t>(layer)][f.BitRateID];
}

int TableSampleRate(const FrameData& f)
{
  if (f.VersionID > 3 || f.SampleRateID > 3)
    return 0;
  return kSampleRates[f.VersionID][f.SampleRateID];
}

int CoefficientOf(const FrameData& f)
{
  if (f.VersionID == MPEG_VERSION_1)
    return f.LayerID == MPEG_LAYER_I ? 48 : 144;
  if (f.LayerID == MPEG_LAYER_I)
    return 24;
  return f.LayerID == MPEG_LAYER_II ? 144 : 72;
}

int PaddingOf(const FrameData& f)
{
  if (!f.PaddingBit)
    return 0;
  return f.LayerID == MPEG_LAYER_I ? 4 : 1;
}

std::uint32_t BigEndian32(const QByteArray& block, qsizetype at)
{
  if (at < 0 || at + 4 > block.size())
    return 0;
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(block[at + i]);
  return value;
}

std::uint8_t ByteAt(const QByteArray& block, qsizetype at)
{
  return at >= 0 && at < block.size() ? static_cast<std::uint8_t>(block[at]) : 0;
}

template <std::size_t N>
QString TextOf(const std::array<const char*, N>& table, std::size_t index)
{
  return index < N ? QString::fromLatin1(table[index]) : QString();
}

int RoundToInt(double value)
{
  const double r = std::nearbyint(value);
  if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
    return 0;
  return static_cast<int>(r);
}

}  // namespace

TMPEGaudio::TMPEGaudio()
{
  ResetData();
}

void TMPEGaudio::ResetData()
{
  FFileLength = 0;
  FAudioStart = 0;
  FVendorID.clear();
  FVBR = VBRData{};
  FFrame = FrameData{};
  FID3v1.ResetData();
  FID3v2.ResetData();
}

bool TMPEGaudio::IsFrameHeader(const char* b)
{
  const auto b0 = static_cast<unsigned char>(b[0]);
  const auto b1 = static_cast<unsigned char>(b[1]);
  const auto b2 = static_cast<unsigned char>(b[2]);
  const auto b3 = static_cast<unsigned char>(b[3]);
  return b0 == 0xFF && (b1 & 0xE0) == 0xE0 && ((b1 >> 3) & 3) != 1 && ((b1 >> 1) & 3) != 0 &&
         (b2 >> 4) != 0 && (b2 >> 4) != 15 && ((b2 >> 2) & 3) != 3 && (b3 & 3) != 2;
}

FrameData TMPEGaudio::DecodeHeader(const char* b)
{
  const auto b1 = static_cast<unsigned char>(b[1]);
  const auto b2 = static_cast<unsigned char>(b[2]);
  const auto b3 = static_cast<unsigned char>(b[3]);
  FrameData f;
  f.Data = QByteArray(b, 4);
  f.VersionID = (b1 >> 3) & 3;
  f.LayerID = (b1 >> 1) & 3;
  f.ProtectionBit = (b1 & 1) == 0;
  f.BitRateID = b2 >> 4;
  f.SampleRateID = (b2 >> 2) & 3;
  f.PaddingBit = (b2 & 2) != 0;
  f.PrivateBit = (b2 & 1) != 0;
  f.ModeID = b3 >> 6;
  f.ModeExtensionID = (b3 >> 4) & 3;
  f.CopyrightBit = (b3 & 8) != 0;
  f.OriginalBit = (b3 & 4) != 0;
  f.EmphasisID = b3 & 3;
  return f;
}

int TMPEGaudio::FrameLength(const FrameData& f)
{
  const int sampleRate = TableSampleRate(f);
  if (sampleRate == 0)
    return 0;
  return static_cast<int>(static_cast<qint64>(CoefficientOf(f)) * TableBitRate(f) * 1000 /
                          sampleRate) +
         PaddingOf(f);
}

void TMPEGaudio::FindFrame(const QByteArray& block)
{
  const qsizetype n = block.size();
  const char* p = block.constData();
  for (qsizetype i = 0; i <= kMaxFrameStart && i + 4 <= n; ++i) {
    if (!IsFrameHeader(p + i))
      continue;
    FrameData f = DecodeHeader(p + i);
    const int length = FrameLength(f);
    // The next header must follow within what was read.
    if (length <= 0 || i + length + 4 > n || !IsFrameHeader(p + i + length))
      continue;
    f.Found = true;
    f.Position = static_cast<std::int32_t>(i);
    f.Size = static_cast<std::uint16_t>(length);
    f.Xing = i + 10 <= n && std::all_of(p + i + 4, p + i + 10, [](char c) { return c == 0; });
    FFrame = f;

    const bool mono = f.ModeID == kModeMono;
    const int d = f.VersionID == MPEG_VERSION_1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    const qsizetype j = i + d;
    // Fields past the bytes read count as absent (zero).
    // LAME and the encoders after it write the same header into the first
    // frame of a constant-bit-rate file as "Info": its frames and bytes
    // give the length as a Xing header's do. The frame it stands in may
    // have a higher bit rate than the audio, to make room for it.
    const QByteArray id = j + 4 <= n ? block.mid(j, 4) : QByteArray();
    if (id == "Xing" || id == "Info") {
      FVBR.Found = true;
      FVBR.ID = id;
      FVBR.Frames = BigEndian32(block, j + 8);
      FVBR.Bytes = BigEndian32(block, j + 12);
      FVBR.Scale = ByteAt(block, j + 119);
      FVBR.VendorID = j + 120 < n ? QString::fromLatin1(block.mid(j + 120, 8)) : QString();
    } else if (id == "VBRI") {
      FVBR.Found = true;
      FVBR.ID = "VBRI";
      FVBR.Scale = ByteAt(block, j + 9);
      FVBR.Bytes = BigEndian32(block, j + 10);
      FVBR.Frames = BigEndian32(block, j + 14);
    }
    return;
  }
}

void TMPEGaudio::FindVendorID(const QByteArray& block)
{
  const int last = std::min(5 * static_cast<int>(FFrame.Size), 3450);
  // The window's starts run from `bottom` to `top`; the mark nearest to its
  // end wins. Every file of a folder's index passes here, so each mark is
  // found from the end with memrchr rather than byte by byte.
  const qsizetype bottom = 3450 - last;
  const qsizetype top = std::min<qsizetype>(3450, block.size() - 4);
  if (top < bottom)
    return;
  const char* data = block.constData();
  const auto lastStart = [&](const char* mark) {
    qsizetype end = top + 1;  // the starts below `end` are still to be looked at
    while (end > bottom) {
      const void* hit = ::memrchr(data + bottom, mark[0], std::size_t(end - bottom));
      if (!hit)
        break;
      const qsizetype at = static_cast<const char*>(hit) - data;
      if (std::memcmp(data + at, mark, 4) == 0)
        return at;
      end = at;
    }
    return qsizetype(-1);
  };
  const qsizetype lame = lastStart("LAME");
  const qsizetype gogo = lastStart("GOGO");
  if (lame > gogo)
    FVendorID = QString::fromLatin1(block.mid(lame, 8));
  else if (gogo >= 0)
    FVendorID = QStringLiteral("GOGO");
}

bool TMPEGaudio::ReadFromFile(const QString& fileName)
{
  ResetData();
  return ReadTagFile(fileName, [this](QIODevice& device) { return ReadFromDevice(device); });
}

bool TMPEGaudio::ReadFromDevice(QIODevice& device)
{
  ResetData();
  const auto fail = [this] {
    if (!FFrame.Found)
      ResetData();
    return false;
  };
  if (!FID3v2.ReadFromDevice(device) || !FID3v1.ReadFromDevice(device))
    return fail();
  FFileLength = device.size();

  // The audio begins after the tag at the start and after any that follow
  // right behind it (a second tag a writer put in front of the first).
  FAudioStart = FID3v2.Size();
  QByteArray header;
  while (FAudioStart < FFileLength) {
    if (!music_io::ReadBlock(device, FAudioStart, kID3v2HeaderSize, header))
      return fail();
    const qint64 next = ID3v2TotalSize(header, FFileLength - FAudioStart);
    if (next == 0)
      break;
    FAudioStart += next;
  }
  // The first frame: searched block by block from the audio's start to the
  // ID3v1 tag, past whatever comes first (damaged frames, junk, a tag
  // behind it). Each block holds every start of a frame that one search
  // can take, so that the blocks follow each other by that much. A frame
  // position beyond what the stream's fields hold is not looked for.
  const qint64 audioEnd =
      std::min(FFileLength - (FID3v1.Exists() ? TID3v1::kTagSize : 0),
               FAudioStart + std::numeric_limits<std::int32_t>::max() - kBlockSize);
  QByteArray block;
  for (qint64 at = FAudioStart; at < audioEnd && !FFrame.Found; at += kMaxFrameStart + 1) {
    if (!music_io::ReadBlock(device, at, std::min<qint64>(kBlockSize, audioEnd - at), block))
      return fail();
    FindFrame(block);
    if (FFrame.Found)
      FFrame.Position += static_cast<std::int32_t>(at - FAudioStart);
    else if (block.size() < kBlockSize)
      break;
  }
  if (FVBR.Found && !VBRFitsTheFile())
    FVBR = VBRData{};
  if (FFrame.Found && (!FVBR.Found || FVBR.ID == "Info")) {
    // Files shorter than the end block are searched from their start.
    const qint64 offset =
        std::max<qint64>(0, FFileLength - (FID3v1.Exists() ? kBlockSize + 128 : kBlockSize));
    if (!music_io::ReadBlock(device, offset, kBlockSize, block))
      return fail();
    FindVendorID(block);
  }
  if (!FFrame.Found)
    ResetData();
  return true;
}

// A header whose counts the file cannot hold is taken for no header: no
// frames, more bytes than the whole file, or more frames than those bytes
// hold at the stream's lowest bit rate. Its figures would be made up; the
// frame and the file's length give better ones.
bool TMPEGaudio::VBRFitsTheFile() const
{
  if (FVBR.Frames == 0 || FVBR.Bytes > FFileLength)
    return false;
  FrameData lowest = FFrame;
  lowest.BitRateID = 1;
  lowest.PaddingBit = false;
  const int shortest = FrameLength(lowest);
  return shortest > 0 && static_cast<qint64>(FVBR.Frames) * shortest <= FVBR.Bytes;
}

int TMPEGaudio::Coefficient() const
{
  return CoefficientOf(FFrame);
}

int TMPEGaudio::PaddingBytes() const
{
  return PaddingOf(FFrame);
}

qint64 TMPEGaudio::AudioLength() const
{
  return FFileLength - FAudioStart - (FID3v1.Exists() ? 128 : 0) - FFrame.Position;
}

QString TMPEGaudio::Version() const
{
  return TextOf(kVersionTexts, FFrame.VersionID);
}

QString TMPEGaudio::Layer() const
{
  return TextOf(kLayerTexts, FFrame.LayerID);
}

QString TMPEGaudio::ChannelMode() const
{
  return TextOf(kModeTexts, FFrame.ModeID);
}

QString TMPEGaudio::Emphasis() const
{
  return TextOf(kEmphasisTexts, FFrame.EmphasisID);
}

int TMPEGaudio::SampleRate() const
{
  return TableSampleRate(FFrame);
}

int TMPEGaudio::BitRate() const
{
  if (FVBR.Found && FVBR.Frames >= 1) {
    // An "Info" header's bytes count the frame it stands in, which holds no
    // audio and may be larger than the audio's frames: the constant bit
    // rate is that of the others.
    const double bytes = FVBR.ID == "Info"
                             ? std::max(0.0, static_cast<double>(FVBR.Bytes) - FFrame.Size)
                             : static_cast<double>(FVBR.Bytes);
    const double perFrame = bytes / FVBR.Frames - PaddingBytes();
    return RoundToInt(perFrame * SampleRate() / Coefficient() / 1000);
  }
  return TableBitRate(FFrame);
}

qint64 TMPEGaudio::Frames() const
{
  if (FVBR.Found)
    return FVBR.Frames;
  if (FFrame.Size == 0)
    return 0;
  return AudioLength() / FFrame.Size;
}

double TMPEGaudio::Duration() const
{
  if (!FFrame.Found)
    return 0;
  if (FVBR.Found && FVBR.Frames > 0) {
    const int sampleRate = SampleRate();
    return sampleRate == 0 ? 0.0
                           : static_cast<double>(Coefficient()) * FVBR.Frames * 8 / sampleRate;
  }
  const int bitRate = BitRate();
  if (bitRate == 0)
    return 0;
  return static_cast<double>(AudioLength()) / bitRate / 1000 * 8;
}

int TMPEGaudio::EncoderID() const
{
  if (!FFrame.Found)
    return MPEG_ENCODER_UNKNOWN;
  if (FVBR.Found) {
    if (FVBR.ID == "VBRI")
      return MPEG_ENCODER_FHG;
    if (FVBR.VendorID.startsWith(QLatin1String("LAME")))
      return MPEG_ENCODER_LAME;
    if (FVBR.VendorID.startsWith(QLatin1String("GOGO")) ||
        FVBR.VendorID.startsWith(QLatin1String("MPGE")))
      return MPEG_ENCODER_GOGO;
    if (FVBR.ID == "Xing")
      return MPEG_ENCODER_XING;
    // An "Info" header of another encoder says no more than that the file
    // has a constant bit rate: the guess of a file without one follows.
    if (FVBR.ID != "Info")
      return MPEG_ENCODER_UNKNOWN;
  }
  const FrameData& f = FFrame;
  int id = f.OriginalBit && f.ProtectionBit ? MPEG_ENCODER_LAME : MPEG_ENCODER_FHG;
  if (BitRate() <= 160 && f.ModeID == kModeStereo)
    id = MPEG_ENCODER_BLADE;
  if (f.CopyrightBit && f.OriginalBit && !f.ProtectionBit)
    id = MPEG_ENCODER_XING;
  if (f.Xing && f.OriginalBit)
    id = MPEG_ENCODER_XING;
  if (f.LayerID == MPEG_LAYER_II)
    id = MPEG_ENCODER_QDESIGN;
  if (f.ModeID == kModeDual && f.ProtectionBit)
    id = MPEG_ENCODER_SHINE;
  if (FVendorID.startsWith(QLatin1String("LAME")))
    id = MPEG_ENCODER_LAME;
  if (FVendorID.startsWith(QLatin1String("GOGO")))
    id = MPEG_ENCODER_GOGO;
  return id;
}

QString TMPEGaudio::Encoder() const
{
  const int id = EncoderID();
  QString name = TextOf(kEncoderNames, static_cast<std::size_t>(id));
  if (id != MPEG_ENCODER_LAME)
    return name;
  const QString vendor = FVendorID.isEmpty() ? FVBR.VendorID : FVendorID;
  const auto digit = [&](int i) { return vendor[i] >= u'0' && vendor[i] <= u'9'; };
  if (vendor.size() > 7 && digit(4) && vendor[5] == u'.' && digit(6) && digit(7))
    name += u' ' + vendor.mid(4, 4);
  return name;
}

bool TMPEGaudio::Valid() const
{
  const int bitRate = BitRate();
  return FFrame.Found && bitRate >= 8 && bitRate <= 448 && Duration() >= 0.1;
}
