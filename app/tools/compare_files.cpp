/*
 * Compares two files cheapest test first: both must open, then their sizes must agree, and only
 * then are blocks read and matched until one differs or fails. The shorter overload makes its own
 * TCompareBuffers and forwards to the other. Events are handled between steps, so Throughput,
 * refreshed during the loop, can be shown while the comparison runs.
 */
#include "app/tools/compare_files.h"

#include "core/text/bd_timer.h"
#include "core/files/posix_io.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t kUpdateMs = 250;

void ProcessMessages()
{
  if (QCoreApplication::instance())
    QCoreApplication::processEvents();
}

// The whole block, going on after short reads; false when the file ends
// early (it shrank meanwhile) or the read fails.
bool ReadBlock(int fd, char* buffer, std::size_t size)
{
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    // A signal arriving before any byte was read is no failure; the same read is tried again.
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += std::size_t(n);
  }
  return true;
}

double KiBPerMs(std::int64_t bytes, std::uint32_t ms)
{
  // 1048576 bytes in 4 ms give 256; zero milliseconds would divide by zero.
  return ms > 0 ? double(bytes) / (double(ms) * 1024.0) : 0.0;
}

}  // namespace

char* TCompareBuffers::First()
{
  // One allocation of 262144 bytes holds both blocks; the second starts at offset 131072.
  if (!FBlocks)
    FBlocks = std::make_unique_for_overwrite<char[]>(2 * std::size_t(kCompareBlockSize));
  return FBlocks.get();
}

int CompareFiles(const QString& FileName1, const QString& FileName2, double& Throughput,
                 std::int64_t& Size)
{
  TCompareBuffers buffers;
  return CompareFiles(FileName1, FileName2, Throughput, Size, buffers);
}

int CompareFiles(const QString& FileName1, const QString& FileName2, double& Throughput,
                 std::int64_t& Size, TCompareBuffers& Buffers)
{
  // Cleared before the first return. Size, however, keeps the caller's value unless the sizes turn
  // out equal.
  Throughput = 0;
  posixio::TUniqueFd file1(posixio::OpenRegularFile(FileName1, O_RDONLY | O_CLOEXEC));
  if (!file1.IsValid())
    return cfOpenError1;
  posixio::TUniqueFd file2(posixio::OpenRegularFile(FileName2, O_RDONLY | O_CLOEXEC));
  if (!file2.IsValid())
    return cfOpenError2;
  struct stat st1{};
  struct stat st2{};
  if (::fstat(file1.Get(), &st1) != 0)
    return cfReadError1;
  if (::fstat(file2.Get(), &st2) != 0)
    return cfReadError2;
  if (st1.st_size != st2.st_size)
    return cfSizeDiffers;
  Size = st1.st_size;
  if (Size == 0)
    return cfIdentical;

  const TBdTimer start(0);
  TBdTimer update(0);
  char* const buffer1 = Buffers.First();
  char* const buffer2 = Buffers.Second();
  std::int64_t compared = 0;
  int result = cfIdentical;
  while (compared < Size) {
    if (update.TimeOut()) {
      Throughput = KiBPerMs(compared, start.GetTimeDif());
      update.SetTime(kUpdateMs);
    }
    ProcessMessages();
    // The last block is only the remainder: 300000 bytes are read as 131072, 131072 and 37856.
    const std::size_t block = std::size_t(std::min<std::int64_t>(kCompareBlockSize, Size - compared));
    if (!ReadBlock(file1.Get(), buffer1, block)) {
      result = cfReadError1;
      break;
    }
    // Handlers run here while buffer1 already holds its block, so nothing they start may use the
    // same Buffers.
    ProcessMessages();
    if (!ReadBlock(file2.Get(), buffer2, block)) {
      result = cfReadError2;
      break;
    }
    ProcessMessages();
    if (std::memcmp(buffer1, buffer2, block) != 0) {
      result = cfContentDiffers;
      break;
    }
    // Counts matched blocks of one file, so a difference in the first block leaves the final
    // Throughput at 0.
    compared += std::int64_t(block);
  }
  Throughput = KiBPerMs(compared, start.GetTimeDif());
  return result;
}
