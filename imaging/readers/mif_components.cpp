// The MIF reader of the JPEG 2000 family: "MIF" and a line feed, header
// lines up to "end" ("#" begins a comment, a backslash before the line feed
// joins the next line), one "component" line per component with key=value
// fields, then the samples of each component in turn as a portable any-map,
// Sun raster or PGX image of the component's size.
#include "imaging/graphic.h"
#include "imaging/readers/jp2_image.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace {

// Never returns, which is why callers may end a switch case or a function with it.
[[noreturn]] void Invalid(const char* why)
{
  throw EInvalidGraphic(
    QStringLiteral("Cannot load image. Invalid or unexpected MIF image format (%1).")
      .arg(QString::fromLatin1(why)));
}

// What one "component" line declares. The defaults stand for fields the line leaves out; the size
// has no usable default and must be given.
struct TMifComponent {
  int Width = 0;
  int Height = 0;
  int HStep = 1;
  int VStep = 1;
  int Precision = 8;
  bool Signed = false;
};

// The whole value must be a number within low..high, both included. It is parsed as 64 bits, so
// one too large for an int is refused instead of wrapping; an empty value fails too.
int Field(const QByteArray& value, int low, int high)
{
  bool ok = false;
  const qlonglong v = value.toLongLong(&ok);
  if (!ok || v < low || v > high)
    Invalid("a field is out of range");
  return int(v);
}

TMifComponent ParseComponent(const QList<QByteArray>& tokens)
{
  TMifComponent c;
  bool width = false, height = false;
  // Token 0 is the word "component" itself. A key given twice keeps its last value.
  for (qsizetype i = 1; i < tokens.size(); ++i) {
    const qsizetype eq = tokens[i].indexOf('=');
    // Refuses both a token without "=" (-1) and one with nothing before it (0).
    if (eq <= 0)
      Invalid("a field without a value");
    const QByteArray key = tokens[i].left(eq);
    const QByteArray value = tokens[i].mid(eq + 1);
    if (key == "data") {
      // A file name from the file: opening it would let a picture make the
      // program read any file, FIFO or device.
      Invalid("component data in another file");
    } else if (key == "tlx" || key == "tly") {
      // The position is checked but not kept: the component's place on the grid plays no part in
      // the result.
      Field(value, 0, 0x7FFFFFFF);
    } else if (key == "sampperx") {
      c.HStep = Field(value, 1, 0xFFFF);
    } else if (key == "samppery") {
      c.VStep = Field(value, 1, 0xFFFF);
    } else if (key == "width") {
      c.Width = Field(value, 1, kMaxImageSide);
      width = true;
    } else if (key == "height") {
      c.Height = Field(value, 1, kMaxImageSide);
      height = true;
    } else if (key == "prec") {
      c.Precision = Field(value, 1, 31);
    } else if (key == "sgnd") {
      c.Signed = Field(value, 0, 1) != 0;
    } else {
      Invalid("an unknown field");
    }
  }
  // Each side has passed its own limit by now; here the two are judged together.
  if (!width || !height || !IsImageSizeAllowed(c.Width, c.Height))
    Invalid("a component without its size");
  return c;
}

// The header's components; `end` is set behind the "end" line.
std::vector<TMifComponent> ParseHeader(std::span<const std::uint8_t> data, std::size_t& end)
{
  std::vector<TMifComponent> components;
  // Relies on the caller having checked the signature, as these 4 bytes are not looked at again.
  std::size_t pos = 4;  // "MIF\n"
  while (pos < data.size()) {
    QByteArray line;
    for (;;) {
      std::size_t lf = pos;
      while (lf < data.size() && data[lf] != '\n')
        ++lf;
      QByteArray part(reinterpret_cast<const char*>(data.data() + pos), qsizetype(lf - pos));
      // Steps over the line feed; the limit matters for a last line without one, where lf + 1
      // would lie past the end.
      pos = std::min(data.size(), lf + 1);
      // Removed before the backslash test, so that lines ending in CR LF can be joined as well.
      if (part.endsWith('\r'))
        part.chop(1);
      if (part.endsWith('\\') && lf < data.size()) {
        part.chop(1);
        line += part;
        continue;
      }
      line += part;
      break;
    }
    // Cut after joining, so a comment also swallows the lines joined to its own by a backslash.
    const qsizetype hash = line.indexOf('#');
    if (hash >= 0)
      line.truncate(hash);
    // White space is reduced to single blanks first, so split yields no empty tokens, except the
    // single one of a blank line, which is skipped.
    const QList<QByteArray> tokens = line.simplified().split(' ');
    if (tokens.isEmpty() || tokens.front().isEmpty())
      continue;
    if (tokens.front() == "end") {
      if (tokens.size() != 1)
        Invalid("text after end");
      // The first byte behind the line feed, where the samples begin.
      end = pos;
      return components;
    }
    if (tokens.front() != "component")
      Invalid("an unknown line");
    components.push_back(ParseComponent(tokens));
  }
  Invalid("no end line");
}

}  // namespace

std::int64_t ReadMifComponents(std::span<const std::uint8_t> data, TJP2ComponentSet& set)
{
  if (SniffJP2Format(data) != TJP2Format::jfMIF)
    Invalid("no MIF header");
  std::size_t pos = 0;
  const std::vector<TMifComponent> components = ParseHeader(data, pos);
  if (components.empty())
    Invalid("no components");

  // Filled apart from the caller's set, which therefore stays unchanged when a later component
  // fails.
  TJP2ComponentSet result;
  for (std::size_t k = 0; k < components.size(); ++k) {
    const TMifComponent& c = components[k];
    // White space between the images is skipped. If the data ends here, the empty rest is sniffed
    // as unknown and refused.
    while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t' || data[pos] == '\r' ||
                                 data[pos] == '\n'))
      ++pos;
    const std::span<const std::uint8_t> rest = data.subspan(pos);
    TJP2ComponentSet image;
    std::int64_t used = 0;
    switch (SniffJP2Format(rest)) {
    case TJP2Format::jfPNM:
      used = ReadPnmComponents(rest, image);
      break;
    case TJP2Format::jfSunRaster:
      used = ReadSunRasterComponents(rest, image);
      break;
    case TJP2Format::jfPGX:
      used = ReadPgxComponents(rest, image);
      break;
    case TJP2Format::jfJP2:
    case TJP2Format::jfJ2K:
      // Nothing in a code stream tells where it ends.
      Invalid("JPEG 2000 samples");
    case TJP2Format::jfMIF:
      Invalid("MIF inside MIF");
    case TJP2Format::jfUnknown:
      Invalid("samples of an unknown format");
    }
    // The next image is found only through the byte count the reader returns.
    pos += std::size_t(used);
    // Only the first component of the embedded image is used.
    const TJP2Component& samples = image.Components.front();
    if (samples.Width != c.Width || samples.Height != c.Height)
      Invalid("samples of another size");
    // The index becomes the type, so the first three components serve as colours 0, 1 and 2. The
    // family stays unspecified and is settled by the count when the set is mapped.
    TJP2Component& target = result.AddComponent(c.Width, c.Height, c.Precision, c.Signed, int(k));
    target.HStep = c.HStep;
    target.VStep = c.VStep;
    std::int32_t* out = result.SamplesOf(k);
    // Signed components are moved down by half their range: with 8 bits the shift is 128, so 0
    // becomes -128 and 255 becomes 127. MapJP2Components adds the same 128 back.
    const std::int64_t shift = c.Signed ? std::int64_t(1) << (c.Precision - 1) : 0;
    const std::size_t count = std::size_t(c.Width) * std::size_t(c.Height);
    for (std::size_t i = 0; i < count; ++i)
      out[i] = std::int32_t(std::int64_t(samples.Data[i]) - shift);
  }
  set = std::move(result);
  return std::int64_t(pos);
}
