#pragma once
// The shared body of the decompressor targets. The input's first bytes choose
// the output room, the two counts and the member's parameter; the rest is the
// packed data, handed over in a buffer of exactly its size. Output beyond the
// room or input beyond the data is a find (the sanitizers report it); so is a
// decoder that says it used more than it was given.
#include "imaging/readers/decoders.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace picrova::fuzz {

struct TDecoderInput {
  std::size_t room;
  std::int64_t unpackedSize;
  std::int64_t packedSize;
  std::uint8_t parameter;
  std::span<const std::uint8_t> packed;
};

inline bool SplitDecoderInput(const QByteArray& bytes, TDecoderInput& input)
{
  constexpr qsizetype kHeader = 7;
  if (bytes.size() < kHeader)
    return false;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  input.room = std::size_t(p[0] | p[1] << 8);
  // Counts may exceed the room and the data; a few are negative.
  input.unpackedSize = std::int16_t(p[2] | p[3] << 8) * 4;
  input.packedSize = std::int16_t(p[4] | p[5] << 8) * 4;
  input.parameter = p[6];
  input.packed = {p + kHeader, std::size_t(bytes.size() - kHeader)};
  return true;
}

inline void DecodeOnce(TDecoder& decoder, const TDecoderInput& input)
{
  std::vector<std::uint8_t> out(input.room);
  std::span<const std::uint8_t> source = input.packed;
  std::span<std::uint8_t> dest(out);
  decoder.Decode(source, dest, input.unpackedSize, input.packedSize);
  if (source.data() < input.packed.data() || source.size() > input.packed.size() ||
      dest.size() > out.size())
    std::abort();
}

inline void RunDecoderFuzz(const QByteArray& bytes,
                           const std::function<std::unique_ptr<TDecoder>(std::uint8_t)>& make)
{
  TDecoderInput input;
  if (!SplitDecoderInput(bytes, input))
    return;
  const auto decoder = make(input.parameter);
  decoder->DecodeInit();
  DecodeOnce(*decoder, input);
  DecodeOnce(*decoder, input);
  decoder->DecodeEnd();
}

}  // namespace picrova::fuzz
