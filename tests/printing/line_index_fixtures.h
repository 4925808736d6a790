#pragma once
// Index records and ".lox" bytes built in code for the index and reader tests.
#include "printing/stream_idx.h"

#include <QByteArray>

#include <vector>

inline TTextLineEntry MakeEntry(std::int64_t pos, std::int32_t color, std::uint16_t len)
{
  TTextLineEntry entry;
  entry.FilePos = pos;
  entry.Color = color;
  entry.Len = len;
  return entry;
}

inline QByteArray IndexBytes(const std::vector<TTextLineEntry>& entries)
{
  QByteArray bytes;
  for (const auto& entry : entries) {
    char record[kTextLineEntrySize];
    EncodeTextLineEntry(entry, record);
    bytes.append(record, kTextLineEntrySize);
  }
  return bytes;
}
