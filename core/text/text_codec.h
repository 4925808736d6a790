#pragma once
// Conversions between the program's UTF-16 strings and byte buffers: strict
// UTF-8, the ANSI code page (a setting, Windows-1252 unless changed, through
// iconv), the detection of UTF-8 against that code page for text read from
// fixed byte fields and text files, a locale comparison of ANSI strings, and
// the grey value of a colour. All functions are re-entrant.
#include "core/controls/color.h"

#include <QByteArray>
#include <QString>

// The ANSI code page: an iconv name such as "WINDOWS-1252" (the default),
// "WINDOWS-1250" or "KOI8-R". A name iconv does not know is refused (false)
// and the old setting stays.
bool SetAnsiCodePage(const QString& name);
QString GetAnsiCodePage();
inline constexpr const char* kDefaultAnsiCodePage = "WINDOWS-1252";

// Bytes in the ANSI code page to text and back. A byte the code page does
// not define reads as U+FFFD; a character it cannot hold is written as "?".
QString AnsiToString(const char* data, qsizetype size);
QString AnsiToString(const QByteArray& bytes);
QByteArray StringToAnsi(const QString& text);

// Compares two zero-terminated ANSI strings by the user's locale: -1, 0 or 1.
int CompareAnsiStrings(const char* S1, const char* S2);

// Grey level R*0.3 + G*0.59 + B*0.11 (nearest, halves to even) in all three
// colour bytes; the highest byte (the system-colour flag) stays.
TColor ColorToGrey(TColor Color);

// Writes Text as UTF-8 into Buffer, which holds MaxLen + 1 bytes and is
// zero-filled first. Returns the bytes written without the terminator. When
// the text does not fit, only whole characters are written, never part of a
// sequence.
int EncodeUTF8ToBuffer(char* Buffer, int MaxLen, const QString& Text);

// The length (1 to 4) of the well-formed UTF-8 sequence at s, of n bytes
// left; 0 for bytes that are none: a bad, overlong or cut sequence, an
// encoded surrogate, a value past U+10FFFF.
int Utf8SequenceLength(const unsigned char* s, qsizetype n);

// Strict UTF-8 to UTF-16: invalid input (bad, overlong or truncated
// sequences, encoded surrogates, values past U+10FFFF) gives 0. SourceBytes
// < 0 means up to and including the terminating zero. Without a destination
// the result is the number of UTF-16 units needed; with one the output ends
// with a zero unit: appended when there is room, else put in place of the
// last unit (and of both halves of a surrogate pair), and the result counts
// the units including that zero. 0 when the text needs more than DestChars.
int UTF8ToWideBuffer(char16_t* Dest, int DestChars, const char* Source, int SourceBytes);

// Text of bytes that are UTF-8 or ANSI: valid UTF-8 that encodes back to the
// same bytes is read as UTF-8, anything else in the ANSI code page. Length <
// 0 means up to the first zero byte; otherwise trailing zero bytes are
// dropped.
QString DecodeBytesText(const char* P, int Length);
// The same for a zero-terminated buffer of MaxLen + 1 bytes; the text ends
// at the first zero byte, at most MaxLen + 1 bytes in.
QString DecodeBufferText(const char* Data, int MaxLen);
// The same for all bytes of Bytes (trailing zero bytes ignored).
QString DecodeRawBytesText(const QByteArray& Bytes);
