#include "printing/text_reader.h"

#include "core/files/file_helpers.h"
#include "core/text/text_codec.h"
#include "printing/text_layout.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

// Whether a record's line lies inside a text of `size` bytes. Every value
// read from an index file passes here before any arithmetic is done with
// it: the file may be damaged or another program's.
bool LineWithin(const TTextLineEntry& entry, std::int64_t size)
{
  return entry.FilePos >= 0 && entry.FilePos <= size && entry.Len <= size - entry.FilePos;
}

}  // namespace

// ---------------------------------------------------------------------------
// TLineScanner

TLineScanner::TLineScanner(std::int64_t startPos, TEmit receiver)
    : FEmit(std::move(receiver)), FPos(startPos), FLineStart(startPos), FChunkStart(startPos)
{
}

bool TLineScanner::Emit(std::int64_t end)
{
  if (!FEmit(FLineStart, end))
    return false;
  FLineStart = end;
  return true;
}

std::uint8_t TLineScanner::ByteAt(std::int64_t pos) const
{
  if (FChunk && pos >= FChunkStart)
    return static_cast<std::uint8_t>(FChunk[pos - FChunkStart]);
  const std::int64_t i = pos - (FChunkStart - FTailSize);
  return i >= 0 && i < FTailSize ? FTail[i] : 0;
}

bool TLineScanner::Feed(const char* data, std::int64_t size)
{
  if (size <= 0)
    return true;
  FChunk = data;
  FChunkStart = FPos;
  const std::int64_t chunkEnd = FPos + size;
  const auto byteAt = [this](std::int64_t pos) { return ByteAt(pos); };

  // A line may end at CR LF one byte past the longest length; then the cut
  // goes before its last character, which keeps the pair together.
  const auto endAtCrLf = [&](std::int64_t cr) {
    const std::int64_t end = cr + 2;
    if (end - FLineStart > kMaxStoredLineLength &&
        !Emit(textlayout::Utf8SafeCut(byteAt, cr - 1, FLineStart)))
      return false;
    return Emit(end);
  };

  std::int64_t pos = FPos;
  if (FPrevCR) {
    FPrevCR = false;
    const std::int64_t cr = pos - 1;
    if (data[0] == '\n') {
      if (!endAtCrLf(cr))
        return false;
      pos = cr + 2;
    } else if (!Emit(cr + 1)) {
      return false;
    }
  }

  bool ok = true;
  while (ok && pos < chunkEnd) {
    const std::int64_t maxEnd = FLineStart + kMaxStoredLineLength;
    const std::int64_t searchEnd = std::min(chunkEnd, maxEnd);
    const void* hit = searchEnd > pos ? std::memchr(data + (pos - FChunkStart), '\r',
                                                    static_cast<std::size_t>(searchEnd - pos))
                                      : nullptr;
    if (hit) {
      const std::int64_t cr = FChunkStart + (static_cast<const char*>(hit) - data);
      if (cr + 1 >= chunkEnd) {
        FPrevCR = true;  // its LF, if any, comes with the next chunk
        pos = chunkEnd;
      } else if (data[cr + 1 - FChunkStart] == '\n') {
        ok = endAtCrLf(cr);
        pos = cr + 2;
      } else {
        ok = Emit(cr + 1);
        pos = cr + 1;
      }
    } else if (maxEnd < chunkEnd) {
      // As long as a line may be, and it goes on: close it at a character
      // boundary and let the rest start the next entry.
      ok = Emit(textlayout::Utf8SafeCut(byteAt, maxEnd, FLineStart));
      pos = maxEnd;
    } else {
      pos = chunkEnd;
    }
  }

  // Keep the last bytes for a cut that falls just before the next chunk.
  const std::int64_t keep = std::min<std::int64_t>(size, kTail);
  const int old = static_cast<int>(std::min<std::int64_t>(FTailSize, kTail - keep));
  std::memmove(FTail, FTail + FTailSize - old, static_cast<std::size_t>(old));
  std::memcpy(FTail + old, data + size - keep, static_cast<std::size_t>(keep));
  FTailSize = old + static_cast<int>(keep);
  FPos = chunkEnd;
  FChunk = nullptr;
  FChunkStart = FPos;
  return ok;
}

bool TLineScanner::Finish()
{
  if (FPrevCR) {
    FPrevCR = false;
    if (!Emit(FPos))
      return false;
  }
  return FPos > FLineStart ? Emit(FPos) : true;
}

// ---------------------------------------------------------------------------
// TTextReader

TTextReader::TTextReader() = default;

TTextReader::~TTextReader()
{
  CloseFile();
}

bool TTextReader::IsFileOpen() const
{
  return FTextIn != nullptr;
}

void TTextReader::CloseFile()
{
  FStreamIdxR.reset();
  FTextIn.reset();
}

void TTextReader::CloseFileDelete()
{
  CloseFile();
  if (!FFileName.isEmpty()) {
    ::unlink(QFile::encodeName(FFileName).constData());
    ::unlink(QFile::encodeName(IndexFileNameFor(FFileName)).constData());
  }
}

int TTextReader::LineCount() const
{
  if (!FStreamIdxR || !FStreamIdxR->IsOpen())
    return 0;
  return std::max(FStreamIdxR->SetsOnFile(), 0);
}

int TTextReader::LineIndex() const
{
  return FStreamIdxR && FStreamIdxR->IsOpen() ? FStreamIdxR->SetIndex() : 0;
}

bool TTextReader::SetLineIndex(int Value)
{
  return FStreamIdxR && FStreamIdxR->SetSetIndex(Value);
}

bool TTextReader::OpenFile(const QString& AFileName, bool AUseExternalIndex)
{
  CloseFile();
  FFileName = ExpandFileName(AFileName);
  FUseExternalIndex = AUseExternalIndex;
  FFileNameIdx = IndexFileNameFor(FFileName);
  // Where we cannot write, an index beside the text may be anyone's; look
  // in our private folder instead, where nothing is found and one is built.
  if (!CanWriteToFolder(FFileName))
    FFileNameIdx = GetTempFolder() + QFileInfo(FFileNameIdx).fileName();

  auto text = std::make_unique<QFile>(FFileName);
  // Unbuffered: every line is one seek and one read of its bytes, and a
  // file that another program is still writing is read as it is now.
  if (FFileName.isEmpty() || !text->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return false;
  FTextIn = std::move(text);
  FStreamIdxR = std::make_unique<TStreamIdx>(FFileNameIdx);

  if (AUseExternalIndex && QFileInfo::exists(FFileNameIdx) && FStreamIdxR->OpenRead() &&
      IndexFitsText())
    return true;
  if (BuildTemporaryIndex())
    return true;
  CloseFile();
  return false;
}

bool TTextReader::ReOpenFile()
{
  if (IsFileOpen())
    return true;
  return OpenFile(FFileName, FUseExternalIndex);
}

bool TTextReader::BuildTemporaryIndex()
{
  if (!FStreamIdxR->OpenWriteTempFile())
    return false;
  FStreamIdxR->CreateCacheWrapper();
  return UpdateIndexedStreamFile();
}

bool TTextReader::IndexFitsText()
{
  const int records = FStreamIdxR->SetsOnFile();
  if (records <= 0)
    return records == 0 && FTextIn->size() == 0;
  // A single record leaves nothing to compare; the index is built instead.
  const int n = std::min(records, kCheckedRecords);
  if (n <= 1)
    return false;
  for (int i = 1; i < n; ++i) {
    TTextLineEntry entry;
    if (!FStreamIdxR->SetSetIndex(i) || !FStreamIdxR->Read(entry) ||
        !LineWithin(entry, FTextIn->size()) || entry.FilePos < 2)
      return false;
    char pair[2];
    if (!FTextIn->seek(entry.FilePos - 2) || FTextIn->read(pair, 2) != 2 || pair[0] != '\r' ||
        pair[1] != '\n')
      return false;
  }
  return FStreamIdxR->SetSetIndex(0);
}

bool TTextReader::GetFirstLine(int AIndex, TColor& AColor, QString& AText)
{
  AText.clear();
  if (!FStreamIdxR || AIndex < 1 || !FStreamIdxR->SetSetIndex(AIndex - 1))
    return false;
  return GetNextLine(AColor, AText);
}

bool TTextReader::GetNextLine(TColor& AColor, QString& AText)
{
  AText.clear();
  TTextLineEntry entry;
  if (!FTextIn || !FStreamIdxR || !FStreamIdxR->Read(entry))
    return false;
  AColor = static_cast<TColor>(entry.Color);
  if (!LineWithin(entry, FTextIn->size()) || !FTextIn->seek(entry.FilePos) ||
      FTextIn->pos() != entry.FilePos)
    return false;
  FLineBuffer.resize(entry.Len);
  if (FTextIn->read(FLineBuffer.data(), entry.Len) != entry.Len)
    return false;
  AText = textlayout::TrimRight(DecodeBytesText(FLineBuffer.constData(), entry.Len));
  return true;
}

void TTextReader::StopIndexing()
{
  if (FIsIndexing.load())
    FStopRequested.store(true);
}

bool TTextReader::UpdateIndexedStreamFile()
{
  if (!FTextIn || !FStreamIdxR)
    return false;
  FIsIndexing.store(true);
  FIndexStatus.store(0.0f);
  FStopRequested.store(false);
  struct TEndIndexing {
    std::atomic<bool>& flag;
    ~TEndIndexing() { flag.store(false); }
  } endIndexing{FIsIndexing};

  TStreamIdx& index = *FStreamIdxR;
  QFile text(FFileName);
  if (!text.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return false;

  // Where to go on: behind the last indexed line. A last line that did not
  // end in CR LF may still be growing (its writer had not finished it), so
  // it is indexed again from its start.
  std::int64_t start = 0;
  bool fresh = true;
  const bool filling = index.StreamMode() == TStreamMode::smWrite && index.SetIndex() == 0;
  if (filling) {
    fresh = false;
  } else if (index.StreamMode() == TStreamMode::smRead && index.SetsOnFile() > 0) {
    const int records = index.SetsOnFile();
    TTextLineEntry last;
    if (index.SetSetIndex(records - 1) && index.Read(last) && LineWithin(last, text.size())) {
      const std::int64_t end = last.FilePos + last.Len;
      char pair[2];
      const bool closed = last.Len >= 2 && text.seek(end - 2) && text.read(pair, 2) == 2 &&
                          pair[0] == '\r' && pair[1] == '\n';
      start = closed ? end : last.FilePos;
      const int keep = closed ? records : records - 1;
      if (start > 0 && start <= text.size() && index.OpenAppend() && index.TruncateSets(keep))
        fresh = false;
    }
  }
  if (fresh) {
    start = 0;
    if (!index.OpenWriteTempFile())
      return false;
  }
  index.CreateCacheWrapper();
  if (!text.seek(start))
    return false;

  TLineScanner scanner(start, [&index](std::int64_t lineStart, std::int64_t lineEnd) {
    TTextLineEntry entry;
    entry.FilePos = lineStart;
    entry.Len = static_cast<std::uint16_t>(lineEnd - lineStart);
    return index.Write(entry);
  });
  QByteArray buffer(kIndexChunk, Qt::Uninitialized);
  bool ok = true;
  while (!FStopRequested.load()) {
    const qint64 got = text.read(buffer.data(), kIndexChunk);
    const qint64 size = text.size();
    FIndexStatus.store(size > 0 ? std::clamp(float(double(text.pos()) / double(size)), 0.0f, 1.0f)
                                : 1.0f);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) {
      ok = scanner.Finish();
      break;
    }
    if (!scanner.Feed(buffer.constData(), got)) {
      ok = false;
      break;
    }
  }
  const bool reopened = index.OpenRead();
  return ok && reopened;
}
