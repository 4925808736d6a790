// JP2 files and J2K code streams through OpenJPEG, read from memory. The
// library's callbacks are plain functions that never throw; its messages are
// not shown.
#include "imaging/graphic.h"
#include "imaging/readers/jp2_image.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void Invalid(const char* why)
{
  throw EInvalidGraphic(QStringLiteral("Cannot load the JPEG 2000 image: %1")
                          .arg(QString::fromLatin1(why)));
}

struct TMemorySource {
  const std::uint8_t* Data;
  OPJ_OFF_T Size;
  OPJ_OFF_T Position;
};

// Copies what is left when less than count remains and reports OPJ_SIZE_T(-1), OpenJPEG's
// end-of-stream value, once nothing is left. With 10 bytes, Position 8 and a count of 4, it
// returns 2; the next call returns -1.
OPJ_SIZE_T ReadMemory(void* buffer, OPJ_SIZE_T count, void* user)
{
  auto* source = static_cast<TMemorySource*>(user);
  const OPJ_OFF_T left = source->Size - source->Position;
  if (left <= 0)
    return OPJ_SIZE_T(-1);
  const auto n = std::min<OPJ_SIZE_T>(count, OPJ_SIZE_T(left));
  std::memcpy(buffer, source->Data + source->Position, n);
  source->Position += OPJ_OFF_T(n);
  return n;
}

// The count may be negative. A skip that would leave the range 0 to Size is refused whole and
// Position stays put: with Size 100 and Position 40, counts from -40 to 60 are taken.
OPJ_OFF_T SkipMemory(OPJ_OFF_T count, void* user)
{
  auto* source = static_cast<TMemorySource*>(user);
  // Compares count with the room on either side rather than testing Position + count, a sum that a
  // huge count could overflow.
  if (count < -source->Position || count > source->Size - source->Position)
    return -1;
  source->Position += count;
  return count;
}

// Size itself is a valid target; the next ReadMemory then reports the end.
OPJ_BOOL SeekMemory(OPJ_OFF_T position, void* user)
{
  auto* source = static_cast<TMemorySource*>(user);
  if (position < 0 || position > source->Size)
    return OPJ_FALSE;
  source->Position = position;
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

struct TCodecDeleter {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct TStreamDeleter {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};

// The family tells the caller how to read the components. With an ICC profile the colour space
// stays unspecified, since the profile is handed over beside it.
TJP2Family FamilyOf(const opj_image_t& image)
{
  switch (image.color_space) {
  case OPJ_CLRSPC_SRGB:
    return TJP2Family::jfRGB;
  case OPJ_CLRSPC_GRAY:
    return TJP2Family::jfGrey;
  case OPJ_CLRSPC_SYCC:
    return TJP2Family::jfYCbCr;
  case OPJ_CLRSPC_CMYK:
    return TJP2Family::jfCMYK;
  case OPJ_CLRSPC_UNSPECIFIED:
    return TJP2Family::jfUnspecified;
  case OPJ_CLRSPC_UNKNOWN:
    // An ICC profile of the colour box; a buffer without length holds the
    // parameters of CIELab, which is not shown.
    if (image.icc_profile_buf && image.icc_profile_len > 0)
      return TJP2Family::jfUnspecified;
    return TJP2Family::jfOther;
  default:
    return TJP2Family::jfOther;
  }
}

}  // namespace

// Fills set only in its last statement, so an exception at any check leaves the caller's set as it
// was.
void ReadOpenJpegComponents(std::span<const std::uint8_t> data, TJP2Format format,
                            TJP2ComponentSet& set)
{
  if (format != TJP2Format::jfJP2 && format != TJP2Format::jfJ2K)
    Invalid("not a JPEG 2000 file");
  // The decoder's header alone can take gigabytes for a few bytes of
  // tiles and components: the size fields are checked first.
  TJ2KSize size;
  if (!ReadJ2KSize(data, format, size))
    Invalid("no valid image size");
  if (!IsJ2KSizeAllowed(size))
    Invalid("image size out of range");

  // Declared before the stream, so it is destroyed after it: the stream keeps a pointer to this
  // local.
  TMemorySource source{data.data(), OPJ_OFF_T(data.size()), 0};
  std::unique_ptr<opj_stream_t, TStreamDeleter> stream(
    opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  if (!stream)
    Invalid("out of memory");
  // No free function is given, because the library must not release a local variable.
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(data.size()));
  opj_stream_set_read_function(stream.get(), ReadMemory);
  opj_stream_set_skip_function(stream.get(), SkipMemory);
  opj_stream_set_seek_function(stream.get(), SeekMemory);

  std::unique_ptr<opj_codec_t, TCodecDeleter> codec(
    opj_create_decompress(format == TJP2Format::jfJP2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec)
    Invalid("out of memory");
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters))
    Invalid("decoder set-up failed");

  opj_image_t* raw = nullptr;
  // The image goes into its owner before the result is checked, so a header that fails halfway
  // leaks nothing. A shared_ptr calls its deleter for a null pointer too, hence the test in the
  // lambda.
  const bool header = opj_read_header(stream.get(), codec.get(), &raw);
  std::shared_ptr<opj_image_t> image(raw, [](opj_image_t* i) {
    if (i)
      opj_image_destroy(i);
  });
  if (!header || !image)
    Invalid("damaged header");
  // opj_end_decompress runs only after a successful opj_decode; a failure of either refuses the
  // image.
  if (!opj_decode(codec.get(), stream.get(), image.get()) ||
      !opj_end_decompress(codec.get(), stream.get()))
    Invalid("damaged data");

  if (image->numcomps == 0)
    Invalid("no components");
  TJP2ComponentSet result;
  result.Family = FamilyOf(*image);
  if (image->icc_profile_buf && image->icc_profile_len > 0)
    result.IccProfile = QByteArray(reinterpret_cast<const char*>(image->icc_profile_buf),
                                   qsizetype(image->icc_profile_len));
  // Numbers the colour components without counting opacity: colour, alpha, colour gives the types
  // 0, kJP2TypeOpacity, 1.
  int colour = 0;
  for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
    const opj_image_comp_t& c = image->comps[i];
    // Components can be subsampled, so each brings a size of its own that the check of the file's
    // size fields did not cover.
    if (!c.data || c.w == 0 || c.h == 0 || !IsImageSizeAllowed(c.w, c.h))
      Invalid("component size out of range");
    if (c.prec < 1 || c.prec > 31)
      Invalid("unsupported precision");
    TJP2Component component;
    component.Width = int(c.w);
    component.Height = int(c.h);
    // A step of 0 is raised to 1, so later code can divide or multiply by it.
    component.HStep = int(std::max<OPJ_UINT32>(c.dx, 1));
    component.VStep = int(std::max<OPJ_UINT32>(c.dy, 1));
    component.Precision = int(c.prec);
    component.Signed = c.sgnd != 0;
    component.Type = c.alpha ? kJP2TypeOpacity : colour++;
    // The samples are not copied: the pointer leads into the decoded image, which Owner below
    // keeps alive as long as the set.
    component.Data = c.data;
    result.Components.push_back(component);
  }
  result.Owner = image;
  set = std::move(result);
}
