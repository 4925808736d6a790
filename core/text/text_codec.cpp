/*
 * Turns bytes into UTF-16 text and back, by strict UTF-8 or by a configurable code page, and picks
 * between the two for bytes of unknown encoding. The three byte-reading entry points at the end
 * meet in DecodeBytes, which tries ASCII, then UTF-8, then AnsiToString. The code page name is one
 * process-wide setting behind a mutex. A generation number beside it tells each thread when to
 * reopen its own iconv descriptors, and a built-in Windows-1252 table steps in when a descriptor
 * cannot be opened.
 */
#include "core/text/text_codec.h"

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <utility>

// ---- strict UTF-8 ----

int Utf8SequenceLength(const unsigned char* s, qsizetype n)
{
  if (n <= 0)
    return 0;
  const unsigned char b = s[0];
  int length;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b < 0x80)
    return 1;
  // 80 to BF are continuation bytes, and C0 and C1 could lead only to overlong forms of ASCII, so
  // two-byte sequences start at C2.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0)
      lo = 0xA0;  // overlong below U+0800
    else if (b == 0xED)
      hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0)
      lo = 0x90;  // overlong below U+10000
    else if (b == 0xF4)
      hi = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // Checked before a continuation byte is read, so a sequence cut off by the end of the input is
  // refused without reading past it.
  if (n < length)
    return 0;
  for (int k = 1; k < length; ++k) {
    const unsigned char c = s[k];
    // The narrowed range holds for the second byte alone: ED A0 80 would be U+D800 and fails here,
    // because A0 is above 9F.
    if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF))
      return 0;
  }
  return length;
}

namespace {

// Decodes UTF-8 strictly; writes the UTF-16 units to `out` when given.
// Returns the number of units, or -1 for invalid input.
qsizetype DecodeUtf8Strict(const unsigned char* s, qsizetype n, char16_t* out)
{
  // Indexed by the sequence length, this keeps the payload bits of the lead byte. E2 82 AC has
  // length 3: E2 & 0F is 2, the next byte makes it 0x82, the last one 0x20AC.
  static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  qsizetype units = 0;
  qsizetype i = 0;
  // The size of `out` is not checked here, so callers first run with null to validate and count,
  // then again with room for that many units.
  while (i < n) {
    const int length = Utf8SequenceLength(s + i, n - i);
    if (length == 0)
      return -1;
    char32_t cp = s[i] & kLeadMask[length];
    for (int k = 1; k < length; ++k)
      cp = (cp << 6) | (s[i + k] & 0x3F);
    i += length;
    // Above U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper bits
    // 0x3D give D83D and whose low ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      if (out) {
        out[units] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out[units + 1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
      units += 2;
    } else {
      if (out)
        out[units] = static_cast<char16_t>(cp);
      units += 1;
    }
  }
  return units;
}

// ---- the ANSI code page ----

struct TCodePageSetting {
  // Guards `name`; `generation` is atomic, so a thread whose converters are current takes no lock.
  std::mutex lock;
  QByteArray name = kDefaultAnsiCodePage;
  std::atomic<int> generation{0};
};

TCodePageSetting& Setting()
{
  static TCodePageSetting setting;
  return setting;
}

// The byte order is spelled out because plain "UTF-16" lets iconv write or expect a byte order
// mark.
const char* Utf16Name()
{
  return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";
}

// Sole owner of one iconv descriptor. The -1 that a failed iconv_open returns doubles as the empty
// state, so a failed open needs no separate flag.
class TIconv {
public:
  TIconv() = default;
  TIconv(const char* to, const char* from) : fCd(iconv_open(to, from)) {}
  ~TIconv()
  {
    if (IsValid())
      iconv_close(fCd);
  }
  TIconv(TIconv&& other) noexcept : fCd(std::exchange(other.fCd, Invalid())) {}
  TIconv& operator=(TIconv&& other) noexcept
  {
    // The old descriptor passes to `other`; in Converters that is a temporary, which closes it at
    // the end of the statement.
    std::swap(fCd, other.fCd);
    return *this;
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  [[nodiscard]] bool IsValid() const { return fCd != Invalid(); }
  [[nodiscard]] iconv_t Get() const { return fCd; }

private:
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
  iconv_t fCd = Invalid();
};

// Each thread keeps its own converters (an iconv descriptor carries state
// and may not be shared), renewed when the setting changes.
struct TThreadConverters {
  // Differs from the setting's starting value 0, so the first use in a thread opens the
  // converters.
  int generation = -1;
  TIconv decode;  // code page -> UTF-16
  TIconv encode;  // UTF-16 -> code page
};

TThreadConverters& Converters()
{
  thread_local TThreadConverters conv;
  TCodePageSetting& setting = Setting();
  // If the setting changes just after this load, the newer name is stored with the older number,
  // and the next call merely reopens the converters.
  const int generation = setting.generation.load(std::memory_order_acquire);
  if (conv.generation != generation) {
    QByteArray name;
    {
      std::lock_guard guard(setting.lock);
      name = setting.name;
    }
    conv.decode = TIconv(Utf16Name(), name.constData());
    conv.encode = TIconv(name.constData(), Utf16Name());
    // Stored even when opening failed, so a failure is not retried at each call; callers test
    // IsValid and use the table instead.
    conv.generation = generation;
  }
  return conv;
}

// Windows-1252 without iconv (a system without its conversion modules).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QString Cp1252ToString(const char* data, qsizetype size)
{
  QString text(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(data[i]);
    // Only 80 to 9F differ from Latin-1: byte 80 becomes U+20AC, while E9 stays U+00E9.
    text[i] = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
  }
  return text;
}

QByteArray StringToCp1252(const QString& text)
{
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    char out = '?';
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out = static_cast<char>(u);
    } else {
      // U+FFFD marks the undefined places of the table and is left out of the search, so it is
      // written as "?" and not as one of those bytes.
      for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == u && u != 0xFFFD)
          out = static_cast<char>(0x80 + k);
      // Surrogates are not in the table, so `out` is still "?"; skipping the low half gives one
      // "?" for the whole pair.
      if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        ++i;
    }
    bytes.append(out);
  }
  return bytes;
}

}  // namespace

bool SetAnsiCodePage(const QString& name)
{
  const QByteArray encoded = name.trimmed().toLatin1();
  // Both directions are opened on trial, since a thread needs both; the temporaries close again at
  // once.
  if (encoded.isEmpty() || !TIconv(Utf16Name(), encoded.constData()).IsValid() ||
      !TIconv(encoded.constData(), Utf16Name()).IsValid())
    return false;
  TCodePageSetting& setting = Setting();
  std::lock_guard guard(setting.lock);
  setting.name = encoded;
  // Raised after the name is stored and still under the lock, so a thread that sees the new number
  // also gets the new name.
  setting.generation.fetch_add(1, std::memory_order_release);
  return true;
}

QString GetAnsiCodePage()
{
  TCodePageSetting& setting = Setting();
  std::lock_guard guard(setting.lock);
  return QString::fromLatin1(setting.name);
}

QString AnsiToString(const char* data, qsizetype size)
{
  if (!data || size <= 0)
    return QString();
  TThreadConverters& conv = Converters();
  if (!conv.decode.IsValid())
    return Cp1252ToString(data, size);
  const iconv_t cd = conv.decode.Get();
  // The descriptor is reused between calls; null buffers put it back to its initial state, free of
  // what an earlier text left behind.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  QString text;
  text.reserve(size);
  char16_t chunk[512];
  char* in = const_cast<char*>(data);
  size_t inLeft = static_cast<size_t>(size);
  // iconv itself advances `in` and `inLeft`, and the chunk is emptied each round, so E2BIG just
  // means another round.
  while (inLeft > 0) {
    char* out = reinterpret_cast<char*>(chunk);
    size_t outLeft = sizeof chunk;
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    // Saved at once, because the append below may allocate and change errno.
    const int err = errno;
    text.append(reinterpret_cast<const QChar*>(chunk),
                static_cast<qsizetype>((sizeof chunk - outLeft) / sizeof(char16_t)));
    if (rc != static_cast<size_t>(-1) || err == E2BIG)
      continue;
    // A byte the code page does not define, or a sequence cut off at the
    // end: one replacement character, and go on after it.
    text.append(QChar(QChar::ReplacementCharacter));
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // An incomplete sequence at the end has had its one replacement character. An undefined byte
    // is stepped over instead: where 81 is undefined, 41 81 42 reads as A, U+FFFD, B.
    if (err != EILSEQ)
      break;
    ++in;
    --inLeft;
  }
  return text;
}

QString AnsiToString(const QByteArray& bytes)
{
  return AnsiToString(bytes.constData(), bytes.size());
}

QByteArray StringToAnsi(const QString& text)
{
  if (text.isEmpty())
    return QByteArray();
  TThreadConverters& conv = Converters();
  if (!conv.encode.IsValid())
    return StringToCp1252(text);
  const iconv_t cd = conv.encode.Get();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  QByteArray bytes;
  bytes.reserve(text.size());
  char chunk[1024];
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.utf16()));
  size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
  bool flushed = false;
  // After the last input one more round runs, to fetch the bytes that bring a stateful encoding
  // back to its initial state.
  while (inLeft > 0 || !flushed) {
    char* out = chunk;
    size_t outLeft = sizeof chunk;
    size_t rc;
    int err = 0;
    if (inLeft > 0) {
      rc = iconv(cd, &in, &inLeft, &out, &outLeft);
      err = errno;
    } else {
      rc = iconv(cd, nullptr, nullptr, &out, &outLeft);  // end a shift state
      err = errno;
      flushed = rc != static_cast<size_t>(-1) || err != E2BIG;
    }
    bytes.append(chunk, static_cast<qsizetype>(sizeof chunk - outLeft));
    if (rc != static_cast<size_t>(-1) || err == E2BIG || inLeft == 0)
      continue;
    if (err == EINVAL) {
      // Input ends inside a character: a high surrogate without its pair.
      bytes.append('?');
      // Drops the unpaired half and leads on to the flushing round.
      inLeft = 0;
      continue;
    }
    if (err != EILSEQ)
      break;
    // A character the code page cannot hold (or a lone surrogate): "?".
    const char16_t u = *reinterpret_cast<const char16_t*>(in);
    // `in` stands at the refused character; a surrogate pair is passed over as four bytes, so it
    // too gives a single "?".
    size_t skip = sizeof(char16_t);
    if (QChar::isHighSurrogate(u) && inLeft >= 2 * sizeof(char16_t) &&
        QChar::isLowSurrogate(*reinterpret_cast<const char16_t*>(in + sizeof(char16_t))))
      skip *= 2;
    bytes.append('?');
    in += std::min(skip, inLeft);
    // Reduced last, because the step of `in` above is bounded by the old value.
    inLeft -= std::min(skip, inLeft);
  }
  return bytes;
}

int CompareAnsiStrings(const char* S1, const char* S2)
{
  // A null pointer compares like an empty string.
  const QString a = S1 ? AnsiToString(S1, static_cast<qsizetype>(std::strlen(S1))) : QString();
  const QString b = S2 ? AnsiToString(S2, static_cast<qsizetype>(std::strlen(S2))) : QString();
  const int c = QString::localeAwareCompare(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

TColor ColorToGrey(TColor Color)
{
  // Pure red gives 255 * 0.3 = 76.5, which becomes 76.
  const double g = color::Red(Color) * 0.3 + color::Green(Color) * 0.59 +
                   color::Blue(Color) * 0.11;
  // nearbyint rounds halves to even in the default rounding mode.
  const int level = std::clamp(static_cast<int>(std::nearbyint(g)), 0, 255);
  return (Color & 0xFF000000u) | color::RGB(level, level, level);
}

int EncodeUTF8ToBuffer(char* Buffer, int MaxLen, const QString& Text)
{
  if (!Buffer || MaxLen < 0)
    return 0;
  std::memset(Buffer, 0, static_cast<size_t>(MaxLen) + 1);
  if (Text.isEmpty())
    return 0;
  const QByteArray utf8 = Text.toUtf8();
  if (utf8.size() <= MaxLen) {
    std::memcpy(Buffer, utf8.constData(), static_cast<size_t>(utf8.size()));
    return static_cast<int>(utf8.size());
  }
  // Too long: stop before the character that would not fit whole, so a
  // reader never meets a cut sequence.
  qsizetype cut = MaxLen;
  // utf8[cut] is the first byte left out; a continuation byte there means the cut is inside a
  // character. With MaxLen 4 and 61 62 63 E2 82 AC, the cut moves from 82 back to E2 and three
  // bytes are written.
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
    --cut;
  std::memcpy(Buffer, utf8.constData(), static_cast<size_t>(cut));
  while (cut > 0 && Buffer[cut - 1] == 0)
    --cut;
  return static_cast<int>(cut);
}

int UTF8ToWideBuffer(char16_t* Dest, int DestChars, const char* Source, int SourceBytes)
{
  if (!Source)
    return 0;
  const qsizetype bytes =
      SourceBytes < 0 ? static_cast<qsizetype>(std::strlen(Source)) + 1 : SourceBytes;
  if (bytes == 0)
    return 0;
  const auto* src = reinterpret_cast<const unsigned char*>(Source);
  const qsizetype needed = DecodeUtf8Strict(src, bytes, nullptr);
  if (needed <= 0 || needed > INT32_MAX)
    return 0;
  // This count includes no added terminator, so a caller whose source has no zero needs one unit
  // more to keep the last character.
  if (!Dest || DestChars <= 0)
    return static_cast<int>(needed);
  if (needed > DestChars)
    return 0;
  DecodeUtf8Strict(src, bytes, Dest);
  qsizetype n = needed;
  // For "ab" with SourceBytes 2, DestChars 3 gives a, b, 0 and the result 3; DestChars 2 gives a,
  // 0 and the result 2.
  if (Dest[n - 1] != 0) {
    if (n < DestChars) {
      Dest[n] = 0;
      ++n;
    } else {
      // Full: the terminator takes the last place, and a pair is not split.
      if (n >= 2 && QChar::isLowSurrogate(Dest[n - 1]) && QChar::isHighSurrogate(Dest[n - 2]))
        --n;
      Dest[n - 1] = 0;
    }
  }
  return static_cast<int>(n);
}

namespace {

QString DecodeBytes(const char* P, qsizetype len)
{
  while (len > 0 && P[len - 1] == 0)
    --len;
  if (len == 0)
    return QString();
  const auto* src = reinterpret_cast<const unsigned char*>(P);
  // Plain ASCII, as most names are, reads the same in either encoding: one
  // allocation instead of a decode and an encode to compare.
  if (std::all_of(src, src + len, [](unsigned char b) { return b < 0x80; }))
    return QString::fromLatin1(P, len);
  const qsizetype units = DecodeUtf8Strict(src, len, nullptr);
  // Invalid UTF-8 gave -1 and goes to the code page: C3 A9 is read as UTF-8, a lone E9 is not.
  if (units > 0) {
    QString text(units, Qt::Uninitialized);
    DecodeUtf8Strict(src, len, reinterpret_cast<char16_t*>(text.data()));
    // Only bytes that are exactly what the text encodes to count as UTF-8.
    const QByteArray again = text.toUtf8();
    if (again.size() == len && std::memcmp(again.constData(), P, static_cast<size_t>(len)) == 0)
      return text;
  }
  return AnsiToString(P, len);
}

}  // namespace

QString DecodeBytesText(const char* P, int Length)
{
  if (!P)
    return QString();
  return DecodeBytes(P, Length < 0 ? static_cast<qsizetype>(std::strlen(P)) : Length);
}

QString DecodeBufferText(const char* Data, int MaxLen)
{
  if (!Data || MaxLen < 0)
    return QString();
  const void* zero = std::memchr(Data, 0, static_cast<size_t>(MaxLen) + 1);
  // Without a zero byte the whole buffer is text, including the place meant for the terminator.
  const qsizetype len = zero ? static_cast<const char*>(zero) - Data : qsizetype(MaxLen) + 1;
  return DecodeBytes(Data, len);
}

QString DecodeRawBytesText(const QByteArray& Bytes)
{
  return DecodeBytes(Bytes.constData(), Bytes.size());
}
