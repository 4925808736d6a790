#pragma once
// The one template of every fuzz target: the input as bytes, handed to a
// parser. A parser may reject input with an exception (its clear error);
// anything else (a crash, a sanitizer report, a foreign exception) is a find.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace picrova::fuzz {

template <class Parse>
int RunOne(const std::uint8_t* data, std::size_t size, Parse&& parse)
{
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                   static_cast<qsizetype>(size));
  try {
    parse(bytes);
  } catch (const std::exception&) {
    // Rejected input: the parser's clear error is the expected outcome.
  }
  return 0;
}

}  // namespace picrova::fuzz

// PICROVA_FUZZ_TARGET(bytes) { ...parse bytes... }
#define PICROVA_FUZZ_TARGET(bytes)                                                    \
  static void PicrovaFuzzBody(const QByteArray& bytes);                              \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) \
  {                                                                                  \
    return picrova::fuzz::RunOne(data, size, PicrovaFuzzBody);                       \
  }                                                                                  \
  static void PicrovaFuzzBody(const QByteArray& bytes)
