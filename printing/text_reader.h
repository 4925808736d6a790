#pragma once
// Reads a text file line by line number through its ".lox" index: the
// index beside the file when it fits the text, otherwise one built in a
// temporary file. Works on files that are still being written.
#include "core/controls/color.h"
#include "printing/stream_idx.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QFile;

// The line ends of a byte stream fed in chunks: a CR ends a line, with the
// LF right behind it when there is one (also across chunks); a lone LF does
// not. A line that would pass 65,535 bytes is cut before that, never
// between CR and LF nor inside a UTF-8 sequence.
class TLineScanner {
public:
  // Receives each line as [start, end); false stops the scan.
  using TEmit = std::function<bool(std::int64_t start, std::int64_t end)>;

  TLineScanner(std::int64_t startPos, TEmit receiver);

  // The next bytes of the stream; false when the receiver stopped.
  bool Feed(const char* data, std::int64_t size);
  // The end of the stream: what is left becomes a line without terminator.
  bool Finish();

  std::int64_t Position() const { return FPos; }

private:
  bool Emit(std::int64_t end);
  std::uint8_t ByteAt(std::int64_t pos) const;

  TEmit FEmit;
  std::int64_t FPos = 0;        // bytes seen so far, as a stream position
  std::int64_t FLineStart = 0;  // start of the open line
  bool FPrevCR = false;         // the last byte seen was a CR still open
  // The current chunk, and the last bytes before it (for cuts at its start).
  const char* FChunk = nullptr;
  std::int64_t FChunkStart = 0;
  static constexpr int kTail = 8;
  std::uint8_t FTail[kTail] = {};
  int FTailSize = 0;
};

class TTextReader {
public:
  static constexpr int kIndexChunk = 131072;
  static constexpr int kCheckedRecords = 25;

  TTextReader();
  ~TTextReader();
  TTextReader(const TTextReader&) = delete;
  TTextReader& operator=(const TTextReader&) = delete;

  // With AUseExternalIndex the ".lox" beside the text is used when it fits;
  // otherwise (or without) the index is built. The external index is never
  // written by an open.
  bool OpenFile(const QString& AFileName, bool AUseExternalIndex);
  bool ReOpenFile();
  bool IsFileOpen() const;
  void CloseFile();
  // Closes, then deletes the text and the ".lox" beside it.
  void CloseFileDelete();

  // Line AIndex (from 1) and the lines after it. False with an empty text
  // when the line does not exist or cannot be read.
  bool GetFirstLine(int AIndex, TColor& AColor, QString& AText);
  bool GetNextLine(TColor& AColor, QString& AText);

  // Indexes what the text has beyond the last indexed line (or all of it).
  bool UpdateIndexedStreamFile();
  // From any thread: the indexing loop stops at its next chunk.
  void StopIndexing();

  bool IsIndexing() const { return FIsIndexing.load(); }
  float IndexStatus() const { return FIndexStatus.load(); }
  const QString& FileName() const { return FFileName; }
  const QString& IndexFileName() const { return FFileNameIdx; }
  TStreamIdx* StreamIdx() const { return FStreamIdxR.get(); }
  int LineCount() const;
  int LineIndex() const;
  bool SetLineIndex(int Value);

private:
  bool IndexFitsText();
  bool BuildTemporaryIndex();

  std::unique_ptr<TStreamIdx> FStreamIdxR;
  std::unique_ptr<QFile> FTextIn;
  QString FFileName;
  QString FFileNameIdx;
  bool FUseExternalIndex = false;
  std::atomic<bool> FIsIndexing{false};
  std::atomic<float> FIndexStatus{0.0f};
  std::atomic<bool> FStopRequested{false};
  QByteArray FLineBuffer;
};
