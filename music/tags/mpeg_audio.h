#pragma once
// TMPEGaudio: the first MPEG audio frame of an MP3 file with its header
// fields, a Xing or VBRI header of a variable-bit-rate file (or the "Info"
// header of a constant-bit-rate one), a guess of the encoder, and the values
// derived from them (bit rate, frames, duration).
// Owns the file's ID3v1 and ID3v2 tags, read first: the ID3v2 size tells
// where the audio begins and the ID3v1 tag is not audio.
#include "music/tags/id3v1_tag.h"
#include "music/tags/id3v2_tag.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>

struct VBRData {
  bool Found = false;
  // "Xing" or "VBRI"; "Info" in a constant-bit-rate file, laid out as a
  // Xing header.
  QByteArray ID;
  std::uint32_t Frames = 0;
  std::uint32_t Bytes = 0;
  std::uint8_t Scale = 0;
  QString VendorID;
};

struct FrameData {
  bool Found = false;
  std::int32_t Position = 0;  // from the start of the audio, after the ID3v2 tags
  std::uint16_t Size = 0;
  bool Xing = false;  // the six bytes after the header are all zero
  QByteArray Data;    // the four header bytes
  std::uint8_t VersionID = 1;
  std::uint8_t LayerID = 0;
  bool ProtectionBit = false;  // a CRC follows
  std::uint16_t BitRateID = 0;
  std::uint16_t SampleRateID = 3;
  bool PaddingBit = false;
  bool PrivateBit = false;
  std::uint8_t ModeID = 4;
  std::uint8_t ModeExtensionID = 4;
  bool CopyrightBit = false;
  bool OriginalBit = false;
  std::uint8_t EmphasisID = 2;
};

// MPEG version and layer numbers of the header fields.
enum : std::uint8_t {
  MPEG_VERSION_2_5 = 0,
  MPEG_VERSION_2 = 2,
  MPEG_VERSION_1 = 3,
  MPEG_LAYER_III = 1,
  MPEG_LAYER_II = 2,
  MPEG_LAYER_I = 3,
};

// Encoder numbers of EncoderID.
enum : int {
  MPEG_ENCODER_UNKNOWN = 0,
  MPEG_ENCODER_XING = 1,
  MPEG_ENCODER_FHG = 2,
  MPEG_ENCODER_LAME = 3,
  MPEG_ENCODER_BLADE = 4,
  MPEG_ENCODER_GOGO = 5,
  MPEG_ENCODER_SHINE = 6,
  MPEG_ENCODER_QDESIGN = 7,
};

class TMPEGaudio {
public:
  // The searched block: twice the longest frame.
  static constexpr int kBlockSize = 3458;
  static constexpr int kMaxFrameStart = 1729;

  TMPEGaudio();

  // True when both tags could be read and no read failed while searching,
  // also when no frame was found. False at once for anything but a regular
  // file (a pipe is never waited on).
  bool ReadFromFile(const QString& fileName);
  bool ReadFromDevice(QIODevice& device);

  qint64 FileLength() const { return FFileLength; }
  const QString& VendorID() const { return FVendorID; }
  const VBRData& VBR() const { return FVBR; }
  const FrameData& Frame() const { return FFrame; }
  TID3v1& ID3v1() { return FID3v1; }
  const TID3v1& ID3v1() const { return FID3v1; }
  TID3v2& ID3v2() { return FID3v2; }
  const TID3v2& ID3v2() const { return FID3v2; }

  QString Version() const;
  QString Layer() const;
  int BitRate() const;     // kbit/s
  int SampleRate() const;  // Hz
  QString ChannelMode() const;
  QString Emphasis() const;
  qint64 Frames() const;
  double Duration() const;  // seconds
  int EncoderID() const;
  QString Encoder() const;
  bool Valid() const;

  // The header test and the frame length of a decoded header, for the search
  // and its tests.
  static bool IsFrameHeader(const char* bytes);
  static FrameData DecodeHeader(const char* bytes);
  static int FrameLength(const FrameData& frame);

private:
  void ResetData();
  void FindFrame(const QByteArray& block);
  void FindVendorID(const QByteArray& block);
  bool VBRFitsTheFile() const;
  int Coefficient() const;
  int PaddingBytes() const;
  qint64 AudioLength() const;

  qint64 FFileLength = 0;
  // Where the audio begins: after the ID3v2 tag at the start and any that
  // follow right behind it.
  qint64 FAudioStart = 0;
  QString FVendorID;
  VBRData FVBR;
  FrameData FFrame;
  TID3v1 FID3v1;
  TID3v2 FID3v2;
};
