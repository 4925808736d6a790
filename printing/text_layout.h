#pragma once
// The rules of the text writer's lines without any file: the prefix of a
// line, trimming, splitting and word wrapping, the header and footer blocks,
// and where a long encoded line may be cut.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace textlayout {

// "%4d: ": the number right-aligned in four characters.
QString LineNumberText(int lineNumber);
// "yyyy-mm-dd " and "hh:mm:ss|" (24-hour clock).
QString DatePrefix(const QDateTime& now);
QString TimePrefix(const QDateTime& now);
// The system locale's long date, " - " and its short time.
QString DateTimeText(const QDateTime& now);

// Without trailing blanks and control characters.
QString TrimRight(const QString& text);
// The lines of a text broken by CR, LF or CR LF. A break at the very end adds
// no empty line; an empty text is one empty line.
QStringList SplitLines(const QString& text);
// SplitLines, then each line word-wrapped to `maxCol` columns: breaks come
// after a blank, a tab, "-" or "."; blanks at a break are dropped, and a
// word longer than a line stays whole. Quotes do not keep text together.
QStringList WrapLines(const QString& text, int maxCol);

// A delimiter line of `length` "-" characters.
QString DelimiterLine(int length);

struct THeaderInfo {
  QString productRelease;
  QString fileName;
  QDateTime now;
  bool appending = false;  // the file already had lines
  bool includeCmdLine = false;
  QStringList arguments;  // the program path first, as on the command line
  bool includeSysInfo = false;
  QString systemInfo;      // several lines
  QString additionalInfo;  // empty when none is registered
  int lineLength = 70;
};

// "Command line:", the program path, then "Option: \"<argument>\"" per argument.
QStringList CommandLineLines(const QStringList& arguments);
// The system report and, when there is one, the additional information.
QStringList SystemInfoLines(const QString& systemInfo, const QString& additionalInfo);

// The header written when a file is opened, one entry per plain line (the
// system information may hold line breaks of its own).
QStringList HeaderLines(const THeaderInfo& info);
// The footer written when a file is closed.
QStringList FooterLines(const QDateTime& now, int lineLength);

inline bool IsUtf8Continuation(std::uint8_t byte)
{
  return (byte & 0xC0) == 0x80;
}

// A cut position at or before `cut` (and after `lowest`) that does not fall
// inside a UTF-8 sequence; `cut` itself when the bytes before it do not form
// UTF-8 there. `byteAt(i)` gives the byte at position i.
template <class ByteAt>
std::int64_t Utf8SafeCut(const ByteAt& byteAt, std::int64_t cut, std::int64_t lowest)
{
  if (!IsUtf8Continuation(byteAt(cut)))
    return cut;
  for (std::int64_t lead = cut - 1; lead > lowest && lead >= cut - 3; --lead) {
    const std::uint8_t byte = byteAt(lead);
    if (IsUtf8Continuation(byte))
      continue;
    const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return lead + length > cut ? lead : cut;
  }
  return cut;
}

}  // namespace textlayout
