/*
 * Fills libopenjp2's image and parameter structures from plain component arrays, then lets the
 * library write through callbacks into a growing byte array in memory. The write, skip and seek
 * callbacks share one sink with a current position, since the library does not write a JP2 file
 * strictly front to back. A step that fails gives an empty array, with the library's messages
 * swallowed.
 */
#pragma once
// A lossless JPEG 2000 encoder on libopenjp2 for the tests and the
// benchmarks: components with their sampling steps, precision and sign, an
// opacity flag, one tile or tiles of a given size. Header-only, so the
// benchmark program can use it without the test support.
#include <QByteArray>

#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace jp2enc {

struct TComponent {
  int width = 0;
  int height = 0;
  int dx = 1;
  int dy = 1;
  int precision = 8;
  bool isSigned = false;
  bool alpha = false;
  std::vector<std::int32_t> samples;  // width x height
};

struct TEncodeOptions {
  OPJ_CODEC_FORMAT codec = OPJ_CODEC_JP2;
  OPJ_COLOR_SPACE space = OPJ_CLRSPC_SRGB;
  // The width alone turns tiling on, so a tiled image needs both sides set.
  int tileWidth = 0;  // 0: one tile
  int tileHeight = 0;
};

namespace detail {

struct TSink {
  QByteArray data;
  qsizetype position = 0;
};

inline OPJ_SIZE_T WriteSink(void* buffer, OPJ_SIZE_T count, void* user)
{
  auto* sink = static_cast<TSink*>(user);
  // The position may lie before the end, as when the library goes back to fill in a length, so the
  // array grows only if the write passes its end: 4 bytes at 10 in a 100-byte array overwrite and
  // keep the size.
  const qsizetype end = sink->position + qsizetype(count);
  if (end > sink->data.size())
    sink->data.resize(end);
  std::memcpy(sink->data.data() + sink->position, buffer, count);
  sink->position = end;
  return count;
}

inline OPJ_OFF_T SkipSink(OPJ_OFF_T count, void* user)
{
  auto* sink = static_cast<TSink*>(user);
  sink->position += count;
  if (sink->position > sink->data.size())
    sink->data.resize(sink->position);
  return count;
}

inline OPJ_BOOL SeekSink(OPJ_OFF_T position, void* user)
{
  auto* sink = static_cast<TSink*>(user);
  sink->position = qsizetype(position);
  if (sink->position > sink->data.size())
    sink->data.resize(sink->position);
  return OPJ_TRUE;
}

inline void Quiet(const char*, void*) {}

}  // namespace detail

// Lossless encoding; the image size is that of the first component times
// its steps. Empty when the library refuses.
inline QByteArray EncodeLossless(const std::vector<TComponent>& components,
                                 const TEncodeOptions& options = {})
{
  std::vector<opj_image_cmptparm_t> parameters(components.size());
  int smallest = 1 << 30;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const TComponent& c = components[i];
    opj_image_cmptparm_t& p = parameters[i];
    std::memset(&p, 0, sizeof p);
    p.dx = OPJ_UINT32(c.dx);
    p.dy = OPJ_UINT32(c.dy);
    p.w = OPJ_UINT32(c.width);
    p.h = OPJ_UINT32(c.height);
    p.prec = OPJ_UINT32(c.precision);
    p.sgnd = c.isSigned ? 1 : 0;
    smallest = std::min({smallest, c.width, c.height});
  }
  std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(
    opj_image_create(OPJ_UINT32(components.size()), parameters.data(), options.space),
    opj_image_destroy);
  if (!image)
    return {};
  image->x0 = 0;
  image->y0 = 0;
  image->x1 = OPJ_UINT32(components[0].width * components[0].dx);
  image->y1 = OPJ_UINT32(components[0].height * components[0].dy);
  for (std::size_t i = 0; i < components.size(); ++i) {
    // The library sized this buffer from w and h, so samples must hold no more than width x height
    // values.
    std::copy(components[i].samples.begin(), components[i].samples.end(), image->comps[i].data);
    image->comps[i].alpha = components[i].alpha ? 1 : 0;
  }

  opj_cparameters_t cp;
  opj_set_default_encoder_parameters(&cp);
  cp.tcp_numlayers = 1;
  // Rate 0 sets no size limit, and with the reversible wavelet chosen below the samples come back
  // exact.
  cp.tcp_rates[0] = 0;
  cp.cp_disto_alloc = 1;
  cp.irreversible = 0;
  // No colour transform: it needs its three components to be the same size, which subsampled ones
  // are not.
  cp.tcp_mct = 0;
  int resolutions = 1;
  int tileSide = std::min(options.tileWidth ? options.tileWidth : smallest,
                          options.tileHeight ? options.tileHeight : smallest);
  tileSide = std::min(tileSide, smallest);
  // Each further resolution halves the sides, so the count is held to what the shortest side can
  // bear: a side of 5 gives 3 (2 and 4 fit, 8 does not), and 32 or more gives the cap of 6.
  while (resolutions < 6 && (1 << resolutions) <= tileSide)
    ++resolutions;
  cp.numresolution = resolutions;
  if (options.tileWidth > 0) {
    cp.tile_size_on = OPJ_TRUE;
    cp.cp_tdx = options.tileWidth;
    cp.cp_tdy = options.tileHeight;
  }

  std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_compress(options.codec),
                                                             opj_destroy_codec);
  opj_set_info_handler(codec.get(), detail::Quiet, nullptr);
  opj_set_warning_handler(codec.get(), detail::Quiet, nullptr);
  opj_set_error_handler(codec.get(), detail::Quiet, nullptr);
  if (!opj_setup_encoder(codec.get(), &cp, image.get()))
    return {};
  detail::TSink sink;
  std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(
    opj_stream_create(1 << 16, OPJ_FALSE), opj_stream_destroy);
  // The null free function leaves the sink to this function; it is declared before the stream and
  // so outlives it.
  opj_stream_set_user_data(stream.get(), &sink, nullptr);
  opj_stream_set_write_function(stream.get(), detail::WriteSink);
  opj_stream_set_skip_function(stream.get(), detail::SkipSink);
  opj_stream_set_seek_function(stream.get(), detail::SeekSink);
  if (!opj_start_compress(codec.get(), image.get(), stream.get()) ||
      !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()))
    return {};
  return sink.data;
}

}  // namespace jp2enc
