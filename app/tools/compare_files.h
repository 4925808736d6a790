#pragma once
// Whether two files have the same contents, read side by side in blocks of
// 128 KiB while the program stays responsive.
#include <QString>

#include <cstdint>
#include <memory>

// The results of CompareFiles.
enum TCompareResult : int {
  cfIdentical = 1,  // equal size and bytes (also two empty files)
  cfOpenError1 = 2,
  cfOpenError2 = 3,
  cfReadError1 = 4,
  cfReadError2 = 5,
  cfSizeDiffers = 6,
  cfContentDiffers = 7,
};

inline constexpr int kCompareBlockSize = 131072;

// The two blocks CompareFiles reads into, made at the first comparison
// that reads and kept for a run of many (a search). Blocks of this size made
// anew for every pair are mapped, faulted in and unmapped each time by the
// allocator, which costs more than comparing small files does. They are
// never cleared: only the bytes read are compared.
class TCompareBuffers {
 public:
  [[nodiscard]] char* First();
  [[nodiscard]] char* Second() { return First() + kCompareBlockSize; }

 private:
  std::unique_ptr<char[]> FBlocks;
};

// Opens both files read-only (only regular files: a folder, a pipe or a
// device counts as one that cannot be opened) and compares them block by
// block, handling pending events between the steps so that a wait window's
// Cancel can act. Size is the common size when the sizes are equal;
// Throughput the reading speed in KiB per millisecond, 0 until a
// millisecond has passed. Never raises for missing or unreadable files.
int CompareFiles(const QString& FileName1, const QString& FileName2, double& Throughput,
                 std::int64_t& Size);
// The same, reading into the caller's blocks.
int CompareFiles(const QString& FileName1, const QString& FileName2, double& Throughput,
                 std::int64_t& Size, TCompareBuffers& Buffers);
