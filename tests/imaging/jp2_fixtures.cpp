#include "tests/imaging/jp2_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace jp2fix {

namespace {

struct TSink {
  QByteArray data;
  qsizetype position = 0;
};

OPJ_SIZE_T WriteSink(void* buffer, OPJ_SIZE_T count, void* user)
{
  auto* sink = static_cast<TSink*>(user);
  const qsizetype end = sink->position + qsizetype(count);
  if (end > sink->data.size())
    sink->data.resize(end);
  std::memcpy(sink->data.data() + sink->position, buffer, count);
  sink->position = end;
  return count;
}

OPJ_OFF_T SkipSink(OPJ_OFF_T count, void* user)
{
  auto* sink = static_cast<TSink*>(user);
  sink->position += count;
  if (sink->position > sink->data.size())
    sink->data.resize(sink->position);
  return count;
}

OPJ_BOOL SeekSink(OPJ_OFF_T position, void* user)
{
  auto* sink = static_cast<TSink*>(user);
  sink->position = qsizetype(position);
  if (sink->position > sink->data.size())
    sink->data.resize(sink->position);
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

struct TBox {
  QByteArray type;
  QByteArray content;
};

std::vector<TBox> Boxes(const QByteArray& data)
{
  std::vector<TBox> boxes;
  qsizetype pos = 0;
  while (pos + 8 <= data.size()) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData() + pos);
    const std::uint32_t length = std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    const qsizetype size = length == 0 ? data.size() - pos : qsizetype(length);
    boxes.push_back({data.mid(pos + 4, 4), data.mid(pos + 8, size - 8)});
    pos += size;
  }
  return boxes;
}

QByteArray Join(const std::vector<TBox>& boxes)
{
  QByteArray out;
  for (const TBox& b : boxes)
    out += BE32(std::uint32_t(8 + b.content.size())) + b.type + b.content;
  return out;
}

}  // namespace

QByteArray BE16(std::uint32_t v)
{
  QByteArray b(2, '\0');
  b[0] = char(v >> 8);
  b[1] = char(v);
  return b;
}

QByteArray BE32(std::uint32_t v)
{
  return BE16(v >> 16) + BE16(v & 0xFFFF);
}

QByteArray Encode(const std::vector<TComponent>& components, const TEncodeOptions& options)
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
  if (!image) {
    ADD_FAILURE() << "opj_image_create";
    return {};
  }
  image->x0 = 0;
  image->y0 = 0;
  image->x1 = OPJ_UINT32(components[0].width * components[0].dx);
  image->y1 = OPJ_UINT32(components[0].height * components[0].dy);
  for (std::size_t i = 0; i < components.size(); ++i) {
    std::copy(components[i].samples.begin(), components[i].samples.end(), image->comps[i].data);
    image->comps[i].alpha = components[i].alpha ? 1 : 0;
  }

  opj_cparameters_t cp;
  opj_set_default_encoder_parameters(&cp);
  cp.tcp_numlayers = 1;
  cp.tcp_rates[0] = 0;
  cp.cp_disto_alloc = 1;
  cp.irreversible = 0;
  cp.tcp_mct = 0;
  int resolutions = 1;
  int tileSide = std::min(options.tileWidth ? options.tileWidth : smallest,
                          options.tileHeight ? options.tileHeight : smallest);
  tileSide = std::min(tileSide, smallest);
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
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  if (!opj_setup_encoder(codec.get(), &cp, image.get())) {
    ADD_FAILURE() << "opj_setup_encoder";
    return {};
  }
  TSink sink;
  std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(
    opj_stream_create(1 << 16, OPJ_FALSE), opj_stream_destroy);
  opj_stream_set_user_data(stream.get(), &sink, nullptr);
  opj_stream_set_write_function(stream.get(), WriteSink);
  opj_stream_set_skip_function(stream.get(), SkipSink);
  opj_stream_set_seek_function(stream.get(), SeekSink);
  if (!opj_start_compress(codec.get(), image.get(), stream.get()) ||
      !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get())) {
    ADD_FAILURE() << "encoding failed";
    return {};
  }
  return sink.data;
}

QByteArray ReplaceColourBox(const QByteArray& jp2, const QByteArray& colourBoxContent)
{
  std::vector<TBox> boxes = Boxes(jp2);
  for (TBox& box : boxes)
    if (box.type == "jp2h") {
      std::vector<TBox> inner = Boxes(box.content);
      for (TBox& b : inner)
        if (b.type == "colr")
          b.content = colourBoxContent;
      box.content = Join(inner);
    }
  return Join(boxes);
}

QByteArray EnumeratedColour(std::uint32_t space)
{
  return QByteArray("\x01\x00\x00", 3) + BE32(space);
}

QByteArray ProfileColour(const QByteArray& iccProfile)
{
  return QByteArray("\x02\x00\x00", 3) + iccProfile;
}

}  // namespace jp2fix
