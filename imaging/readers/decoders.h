#pragma once
// The decompressors of the image readers: one small object per packing
// scheme (run-length variants, GIF LZW, zlib deflate), all called the same way.
// Every member stops at the output room and at the end of the packed data it
// is handed, whatever the counts inside the data say.
#include <zlib.h>

#include <QString>

#include <cstdint>
#include <span>
#include <stdexcept>

// The most bytes packed data can unpack to, for the bounds that keep a
// reader from making more than its data could ever fill. Deflate: 1032 for
// each byte it stores (a longest match in two bits). Runs of a count and a
// byte: 128 for 2. LZW with a 4096-entry dictionary (GIF, TIFF): a code
// gives at most the dictionary's longest string, which grows by one entry
// per code while the codes widen to 12 bits, so no more than 4096 for
// each 12 bits.
inline constexpr std::int64_t kDeflateMostPerByte = 1032;
inline constexpr std::int64_t kRunsMostPerByte = 64;
// The fewest packed bytes from which runs of a count and a byte can make
// `unpacked` bytes: a run of 2 bytes makes at most 2 × kRunsMostPerByte, and
// a byte left over makes nothing.
constexpr std::int64_t RunsLeastPacked(std::int64_t unpacked)
{
  const std::int64_t runMost = 2 * kRunsMostPerByte;
  return (unpacked + runMost - 1) / runMost * 2;
}
constexpr std::int64_t LzwMostUnpacked(std::int64_t packedBytes)
{
  return (packedBytes * 8 / 12 + 1) * 4096;
}

// A decompression error (only the deflate member reports any).
class EGraphicCompression : public std::runtime_error {
public:
  explicit EGraphicCompression(const QString& message);
};

class TDecoder {
public:
  TDecoder() = default;
  virtual ~TDecoder() = default;
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  // Unpacks from `source` into `dest`. `unpackedSize` is the output to make and
  // `packedSize` the input to use, in the units each member names; the spans
  // bound both. Afterwards each span starts behind what was consumed or written.
  virtual void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
                      std::int64_t unpackedSize, std::int64_t packedSize) = 0;
  virtual void DecodeInit() {}
  virtual void DecodeEnd() {}
};

// Truevision Targa: unpackedSize in pixels; packedSize unused.
class TTargaRLEDecoder : public TDecoder {
public:
  explicit TTargaRLEDecoder(int colorDepth);
  void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
              std::int64_t unpackedSize, std::int64_t packedSize) override;

private:
  int FColorDepth;
};

// Photoshop PackBits: both sizes in bytes.
class TPackbitsRLEDecoder : public TDecoder {
public:
  void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
              std::int64_t unpackedSize, std::int64_t packedSize) override;
};

// ZSoft PCX: unpackedSize in bytes; packedSize unused.
class TPCXRLEDecoder : public TDecoder {
public:
  void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
              std::int64_t unpackedSize, std::int64_t packedSize) override;
};

// SGI: a row ends at a count of 0; unpackedSize in bytes bounds it, packedSize unused.
class TSGIRLEDecoder : public TDecoder {
public:
  explicit TSGIRLEDecoder(int sampleSize);
  void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
              std::int64_t unpackedSize, std::int64_t packedSize) override;

private:
  int FSampleSize;
};

// Dr. Halo: a row ends at a count of 0; unpackedSize in bytes bounds it, packedSize unused.
class TCUTRLEDecoder : public TDecoder {
public:
  void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
              std::int64_t unpackedSize, std::int64_t packedSize) override;
};

// Paint Shop Pro run-length: both sizes in bytes.
class TPSPRLEDecoder : public TDecoder {
public:
  void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
              std::int64_t unpackedSize, std::int64_t packedSize) override;
};

// GIF LZW with codes from the least significant bit on: both sizes in bytes.
class TGIFLZWDecoder : public TDecoder {
public:
  explicit TGIFLZWDecoder(std::uint8_t initialCodeSize);
  void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
              std::int64_t unpackedSize, std::int64_t packedSize) override;

private:
  std::uint8_t FInitialCodeSize;
};

// Alias/Wavefront RLA: both sizes in bytes.
class TRLADecoder : public TDecoder {
public:
  void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
              std::int64_t unpackedSize, std::int64_t packedSize) override;
};

// zlib inflate: both sizes in bytes. One inflate call per Decode.
class TLZ77Decoder : public TDecoder {
public:
  TLZ77Decoder(int flushMode, bool autoReset);
  ~TLZ77Decoder() override;
  void DecodeInit() override;
  void Decode(std::span<const std::uint8_t>& source, std::span<std::uint8_t>& dest,
              std::int64_t unpackedSize, std::int64_t packedSize) override;
  void DecodeEnd() override;

  // The result of the last zlib call (Z_OK while decoding may go on).
  int ZLibResult() const { return FZLibResult; }

private:
  z_stream FStream{};
  bool FInitialized = false;
  int FZLibResult = Z_OK;
  int FFlushMode;
  bool FAutoReset;
};
