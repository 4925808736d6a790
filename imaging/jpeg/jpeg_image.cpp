/*
 * Decodes JPEG bytes to a QImage and encodes a QImage to JPEG bytes through libjpeg, and keeps a
 * picture as compressed bytes (FData), pixels (FImage) or both. Pixels are made from the bytes
 * when first asked for, and a changed setting drops them so that the next request decodes again.
 * DecodeJpeg reads the header, sets the options, allocates the image and lets the library write
 * straight into its rows. Library steps that can fail run inside Guarded: an error jumps back
 * there, and RaiseFailure then throws the exception. TProgressState is shared by the library
 * callbacks and Decode, which reads from it how many rows a cancelled decoding left.
 */
#include "imaging/jpeg/jpeg_image.h"

#include "imaging/jpeg/eighth_scale_decoder.h"

#include <QElapsedTimer>
#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

// Format_RGB32 is 0xffRRGGBB in a 32-bit word: B, G, R, X in memory here.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the 32-bit pixel layout assumes little-endian");

namespace {

// libjpeg-turbo decodes each scan in turn; a progressive file of thousands of
// tiny scans makes that quadratic, so hostile files are stopped here.
constexpr int kMaxScans = 500;
// Working memory of the decoder (whole-image coefficient buffers of
// progressive and buffered decoding); beyond it the library reports an error.
constexpr long kMaxCodecMemory = 1536L * 1024 * 1024;
// 236 colours leave room for the 20 colours a system palette reserves.
constexpr int kQuantizedColors = 236;

// ---------------------------------------------------------------- progress

struct TProgressState {
  TGraphic* sender = nullptr;
  const TGraphicProgressEvent* event = nullptr;
  // The least time in milliseconds between two calls of the listener.
  int interval = 500;
  QElapsedTimer clock;
  // Starts at -1 so that a first report of 0 percent still counts as a change.
  int lastPercent = -1;
  bool decoding = false;
  int width = 0;
  int height = 0;
  // Set while rows are written into the image (not during prescans).
  bool inOutput = false;
  // The number of the pass being written; it is raised before the first row of each pass, which is
  // how ReportAt notices that a new one began. bandPass is the pass of the last report, -1 before
  // any.
  int outputPass = 0;
  int bandPass = -1;
  // The first row of the current pass that no reported band has covered yet.
  int bandTop = 0;
  // Rows of the current pass written when the listener was last called.
  int rowsWritten = 0;
  // Thrown by the listener; carried past the library's frames and rethrown.
  std::exception_ptr failure;
  // Set by ProgressMonitor before it jumps, because that jump leaves no library error code or text
  // for RaiseFailure to use.
  bool tooManyScans = false;

  // Returns false when the listener threw.
  bool Report(j_common_ptr cinfo) noexcept;
  // The same with the percentage done and the rows written known.
  bool ReportAt(int percent, int outputRow) noexcept;
};

bool TProgressState::Report(j_common_ptr cinfo) noexcept
{
  const jpeg_progress_mgr& p = *cinfo->progress;
  // pass_limit can be 0 before a pass is set up. With 50 of 200 steps done in the second of two
  // passes, the share is 0.25 and the result (0.25 + 1) * 100 / 2 = 62 percent.
  const double passShare = p.pass_limit > 0 ? double(p.pass_counter) / double(p.pass_limit) : 0.0;
  const int totalPasses = std::max(1, p.total_passes);
  // output_scanline exists in the decompressor's structure alone, so the cast is made just while
  // decoding; a compressor reports row 0.
  const int row = decoding && inOutput
                    ? int(reinterpret_cast<j_decompress_ptr>(cinfo)->output_scanline)
                    : 0;
  return ReportAt(int((passShare + p.completed_passes) * 100.0 / totalPasses), row);
}

bool TProgressState::ReportAt(int percentDone, int outputRow) noexcept
{
  if (!event || !*event)
    return true;
  if (!clock.isValid()) {
    clock.start();  // the first call only starts the clock
    return true;
  }
  // A call that comes too early returns before anything is changed, so its rows go into the band
  // of the next report.
  if (clock.elapsed() < interval)
    return true;
  const int percent = std::clamp(percentDone, 0, 100);
  if (percent == lastPercent)
    return true;
  lastPercent = percent;
  clock.restart();

  QRect band;
  bool redraw = false;
  if (decoding && inOutput) {
    const int row = std::min(outputRow, height);
    // Example with 1000 rows: pass 1 last reported up to row 700 and the next report comes at row
    // 200 of pass 2. The band is then rows 700 to 999, and bandTop goes back to 0, so that the
    // report after it covers pass 2 from the top.
    if (bandPass >= 0 && bandPass != outputPass) {
      // A new pass began: the rest of the previous one goes to the bottom.
      band = QRect(0, bandTop, width, height - bandTop);
      bandTop = 0;
    } else {
      band = QRect(0, bandTop, width, row - bandTop);
      bandTop = row;
    }
    bandPass = outputPass;
    // Stored before the listener is called: if it cancels by throwing, Decode takes this as the
    // number of rows to keep.
    rowsWritten = row;
    redraw = band.height() > 3;
  }
  // The exception is caught here because the caller may be a C frame of the library. The false
  // result makes ProgressMonitor jump out, and RaiseFailure throws the stored exception again.
  try {
    (*event)(*sender, TProgressStage::psRunning, percent, redraw, band, QString());
  } catch (...) {
    failure = std::current_exception();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- error road

// libjpeg's fatal errors must never unwind C++ through its frames: the
// handler jumps back to the guard of the current step, and the exception is
// thrown from there.
struct TErrorManager {
  // Must stay the first member: the library hands back a pointer to it, and ErrorExit casts that
  // to the whole structure.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int code = 0;
  // A fixed array, so that formatting an error needs no allocation, even when the error is a lack
  // of memory.
  char text[JMSG_LENGTH_MAX] = {};
};

// As in TErrorManager, pub comes first so that ProgressMonitor can cast the library's pointer to
// the whole.
struct TProgressManager {
  jpeg_progress_mgr pub;
  TProgressState* state = nullptr;
};

// Replaces the library's default handler, which would end the process. The message is formatted
// before the jump, while the library's state is still as the error left it; the jump makes setjmp
// in Guarded return 1.
[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
  auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
  err->code = err->pub.msg_code;
  (*err->pub.format_message)(cinfo, err->text);
  std::longjmp(err->jump, 1);
}

// Warnings (data recovered from a damaged file) are ignored.
void EmitMessage(j_common_ptr, int) {}
// The default would print to stderr.
void OutputMessage(j_common_ptr) {}

// The library calls this from inside its own loops. Scan 501 is the first one refused; both ways
// out use longjmp, since an exception must not cross the library's frames.
void ProgressMonitor(j_common_ptr cinfo)
{
  auto* mgr = reinterpret_cast<TProgressManager*>(cinfo->progress);
  auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    mgr->state->tooManyScans = true;
    std::longjmp(err->jump, 1);
  }
  if (!mgr->state->Report(cinfo))
    std::longjmp(err->jump, 1);
}

void InstallErrorManager(TErrorManager& err)
{
  // Fills in all the handlers, so it has to come before the three replacements; format_message
  // keeps the default that ErrorExit relies on.
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
}

// Runs one step of library calls. The step must hold no object with a
// destructor across them: a library error jumps straight back here.
template <class Step>
bool Guarded(TErrorManager& err, const Step& step)
{
  // The jump target is valid only until this function returns. A library call that can fail must
  // therefore run inside step: outside it, ErrorExit would jump into a frame that is gone.
  if (setjmp(err.jump) != 0)
    return false;
  step();
  return true;
}

QString LibraryText(const TErrorManager& err)
{
  return QString::fromLocal8Bit(err.text);
}

// Turns a failed step into an exception. The listener's own exception and the scan limit are
// tested first, because both jump without setting err.code. state is null where no progress is
// reported.
[[noreturn]] void RaiseFailure(const TErrorManager& err, const TProgressState* state)
{
  if (state && state->failure)
    std::rethrow_exception(state->failure);
  if (state && state->tooManyScans)
    throw EJPEGError(-1, QStringLiteral("JPEG error: the image has more than %1 scans")
                           .arg(kMaxScans));
  throw EJPEGError(err.code,
                   QStringLiteral("JPEG error #%1: %2").arg(err.code).arg(LibraryText(err)));
}

// Owns one libjpeg decompressor. cinfo points into err and progress, which lie in the same object,
// so it can be neither copied nor moved.
struct TDecompressor {
  jpeg_decompress_struct cinfo{};
  TErrorManager err{};
  TProgressManager progress{};
  bool created = false;

  TDecompressor()
  {
    InstallErrorManager(err);
    cinfo.err = &err.pub;
    progress.pub.progress_monitor = ProgressMonitor;
  }
  ~TDecompressor()
  {
    if (created)
      jpeg_destroy_decompress(&cinfo);
  }
  TDecompressor(const TDecompressor&) = delete;
  TDecompressor& operator=(const TDecompressor&) = delete;

  // Inside a guarded step.
  void Open(const QByteArray& data)
  {
    created = true;  // safe to destroy even when creation fails half-way
    // Creation clears the structure apart from the error manager and client_data, so the memory
    // limit, the progress manager and the source have to be set after it.
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxCodecMemory;
    if (progress.state)
      cinfo.progress = &progress.pub;
    // The library reads from data without copying it, so the array must outlive the decompressor.
    // Empty data is reported as a library error, which is one more reason to call this inside
    // Guarded.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
  }
};

// The library's destination with the array it fills; pub is first for the same cast as in
// TErrorManager.
struct TDestination {
  jpeg_destination_mgr pub;
  QByteArray* bytes = nullptr;
};

// Turns a failed allocation into false, since the callers are called by the library and must
// report through ERREXIT rather than throw.
bool ResizeBytes(QByteArray& bytes, qsizetype size) noexcept
{
  try {
    bytes.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The buffer doubles when full, so a large image is not copied over and over.
void InitDestination(j_compress_ptr cinfo)
{
  auto* dest = reinterpret_cast<TDestination*>(cinfo->dest);
  if (!ResizeBytes(*dest->bytes, 65536))
    ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->bytes->data());
  dest->pub.free_in_buffer = static_cast<size_t>(dest->bytes->size());
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
  auto* dest = reinterpret_cast<TDestination*>(cinfo->dest);
  // The library calls this when the whole buffer is full, so its size is the count of bytes
  // written. Example: 65536 bytes grow to 131072, and writing goes on at offset 65536 with 65536
  // free. The pointer is taken anew because resizing may move the bytes.
  const qsizetype used = dest->bytes->size();
  if (!ResizeBytes(*dest->bytes, used * 2))
    ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->bytes->data()) + used;
  dest->pub.free_in_buffer = static_cast<size_t>(dest->bytes->size() - used);
  return TRUE;
}

// Cuts off the unused tail when compression finishes: of 131072 bytes with 31072 still free,
// 100000 remain.
void TermDestination(j_compress_ptr cinfo)
{
  auto* dest = reinterpret_cast<TDestination*>(cinfo->dest);
  // Shrinking keeps the allocation: it cannot fail.
  dest->bytes->truncate(dest->bytes->size() - qsizetype(dest->pub.free_in_buffer));
}

struct TCompressor {
  jpeg_compress_struct cinfo{};
  TErrorManager err{};
  TProgressManager progress{};
  TDestination dest{};
  bool created = false;

  TCompressor()
  {
    InstallErrorManager(err);
    cinfo.err = &err.pub;
    progress.pub.progress_monitor = ProgressMonitor;
    dest.pub.init_destination = InitDestination;
    dest.pub.empty_output_buffer = EmptyOutputBuffer;
    dest.pub.term_destination = TermDestination;
  }
  ~TCompressor()
  {
    if (created)
      jpeg_destroy_compress(&cinfo);
  }
  TCompressor(const TCompressor&) = delete;
  TCompressor& operator=(const TCompressor&) = delete;
};

// ---------------------------------------------------------------- decoding

// A camera photo's bitmap is tens of megabytes of fresh memory; touching it
// page by page costs more than the decoding itself on many systems, so large
// bitmaps get anonymous memory marked for huge pages.
constexpr std::size_t kHugePageThreshold = 4u << 20;

// One anonymous mapping, unmapped by the destructor. AllocateImage holds it until the image has
// taken over, so a failure in between unmaps it too.
struct TMapping {
  void* address = nullptr;
  std::size_t size = 0;
  ~TMapping()
  {
    if (address)
      munmap(address, size);
  }
};

// QImage calls this with the mapping when its last copy goes; the unique_ptr deletes it, and its
// destructor unmaps the memory.
void ReleaseMapping(void* info)
{
  const std::unique_ptr<TMapping> owned(static_cast<TMapping*>(info));
}

QImage AllocateImage(int width, int height, QImage::Format format)
{
  const int depth = format == QImage::Format_RGB32 ? 32 : format == QImage::Format_Indexed8 ? 8 : 24;
  // Lines are padded to a multiple of 4 bytes, as QImage lays them out: a width of 5 at 24 bits is
  // 120 bits, and (120 + 31) / 32 * 4 gives 16 bytes for 15 bytes of pixels.
  const qsizetype bytesPerLine = (qsizetype(width) * depth + 31) / 32 * 4;
  const std::size_t size = std::size_t(bytesPerLine) * std::size_t(height);
  if (size >= kHugePageThreshold) {
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A refused mapping, like a null image below, falls through to an ordinary QImage. The pixels
    // of that one are not initialized, so rows no pass has written must be blanked before they are
    // shown.
    if (address != MAP_FAILED) {
      auto mapping = std::make_unique<TMapping>();
      mapping->address = address;
      mapping->size = size;
      madvise(address, size, MADV_HUGEPAGE);  // a hint; fine if refused
      QImage image(static_cast<uchar*>(address), width, height, bytesPerLine, format,
                   &ReleaseMapping, mapping.get());
      if (!image.isNull()) {
        mapping.release();  // the image's last copy unmaps it
        return image;
      }
    }
  }
  return QImage(width, height, format);
}

struct TDecodeSettings {
  // The picture is decoded at 1 / 2^scaleShift of its size: 0 is full size, 3 an eighth.
  int scaleShift = 0;
  bool fast = false;
  bool smoothing = true;
  bool eightBit = false;
  bool grayscale = false;
  bool progressiveDisplay = false;
  QList<QRgb> palette;
  bool autoCMYK = true;
};

struct TDecodeOutcome {
  QImage image;
  bool cmyk = false;
  int convertedRows = 0;   // CMYK rows already turned into RGB
  bool fullPassDone = false;  // every row holds pixels of some pass
};

// The stored inverted CMYK of Adobe files to RGB, in place. The fourth byte
// becomes opaque, since Format_RGB32 requires 0xFF there.
void ConvertCmykRows(JSAMPROW* rows, int first, int last, int width)
{
  for (int y = first; y < last; ++y) {
    std::uint8_t* p = rows[y];
    for (int x = 0; x < width; ++x, p += 4) {
      // All four bytes are read before the first is written, because red goes where yellow was and
      // blue where cyan was.
      const unsigned c = p[0], m = p[1], yellow = p[2], k = p[3];
      // The values are stored inverted, so 255 means no ink and a product gives the light left: c
      // = 200 with k = 128 gives 200 * 128 / 255 = 100. Converting a row twice would spoil it,
      // which is why convertedRows is kept.
      p[2] = std::uint8_t(c * k / 255);       // red
      p[1] = std::uint8_t(m * k / 255);       // green
      p[0] = std::uint8_t(yellow * k / 255);  // blue
      p[3] = 0xFF;
    }
  }
}

// Copies the library's colour map to an 8-bit image. It is called after the library has started
// the output, when the map exists; without quantizing it does nothing.
void TakeColormap(QImage& image, const jpeg_decompress_struct& cinfo)
{
  if (!cinfo.quantize_colors || !cinfo.colormap)
    return;
  QList<QRgb> table;
  const int n = std::clamp(cinfo.actual_number_of_colors, 0, 256);
  table.reserve(n);
  for (int i = 0; i < n; ++i) {
    // A grayscale map has one component, which is used for red, green and blue alike.
    if (cinfo.out_color_components >= 3)
      table.append(qRgb(cinfo.colormap[0][i], cinfo.colormap[1][i], cinfo.colormap[2][i]));
    else
      table.append(qRgb(cinfo.colormap[0][i], cinfo.colormap[0][i], cinfo.colormap[0][i]));
  }
  // Indices the map does not reach still need an entry.
  while (table.size() < 256)
    table.append(qRgb(0, 0, 0));
  image.setColorTable(table);
}

// Reads rows into the image in batches of a tenth of its height; inside a
// guarded step.
void ReadAllRows(jpeg_decompress_struct& cinfo, JSAMPROW* rows, TDecodeOutcome& out, bool convert,
                 TProgressState& progress)
{
  const JDIMENSION height = cinfo.output_height;
  // The added 1 keeps a batch from being empty: 1000 rows give batches of 101, and 5 rows give
  // batches of 1.
  const JDIMENSION batch = height / 10 + 1;
  // Each pass writes raw CMYK over the rows converted in the pass before, so the count starts
  // again.
  out.convertedRows = 0;
  progress.rowsWritten = 0;
  ++progress.outputPass;
  progress.inOutput = true;
  while (cinfo.output_scanline < height) {
    const JDIMENSION start = cinfo.output_scanline;
    const JDIMENSION end = std::min(height, start + batch);
    while (cinfo.output_scanline < end) {
      // The library may deliver fewer rows than asked for, hence the inner loop. No row at all is
      // made an error, as the loop would otherwise not end.
      if (jpeg_read_scanlines(&cinfo, rows + cinfo.output_scanline,
                              end - cinfo.output_scanline) == 0)
        ERREXIT(&cinfo, JERR_INPUT_EOF);
    }
    if (convert) {
      ConvertCmykRows(rows, int(start), int(cinfo.output_scanline), int(cinfo.output_width));
      // Lets a cancelled decoding convert just the rows that came after the last full batch.
      out.convertedRows = int(cinfo.output_scanline);
    }
  }
  // Not reached when an error or a cancel jumps out of the loop. Decode then finds inOutput still
  // set and knows that rowsWritten belongs to an unfinished pass.
  progress.inOutput = false;
}

// The common kind of file at an eighth, decoded without the library's
// general decoder; false leaves the whole image to it (a kind not decoded
// here, or damaged data the library recovers from as well as it can).
bool DecodeAtEighth(const jpeg_decompress_struct& cinfo, TDecodeOutcome& out,
                    TProgressState& progress)
{
  const TEighthScaleDecoder decoder(cinfo);
  // The image was allocated with the library's output size, so a decoder that would give another
  // size or layout must not write into it.
  if (!decoder.Usable() || decoder.Width() != out.image.width() ||
      decoder.Height() != out.image.height() || out.image.format() != QImage::Format_RGB888)
    return false;
  // Counted as a pass of its own. If this decoder gives up later, the library's pass gets the next
  // number, and ReportAt begins its bands at the top again.
  ++progress.outputPass;
  progress.rowsWritten = 0;
  progress.inOutput = true;
  const int height = out.image.height();
  // After the header has been read, the source points at the compressed data of the first scan.
  // The structure is const here, so the library can still start from the same place when this
  // returns false.
  const bool done = decoder.Decode(cinfo.src->next_input_byte, cinfo.src->bytes_in_buffer,
                                   out.image, [&](int rows) {
                                     if (!progress.ReportAt(rows * 100 / height, rows))
                                       std::rethrow_exception(progress.failure);
                                   });
  progress.inOutput = false;
  out.fullPassDone = done;
  return done;
}

// Decodes data into out. The outcome and the row pointers belong to the caller, because on a
// cancel this throws and Decode still needs both to finish the partial picture.
void DecodeJpeg(const QByteArray& data, const TDecodeSettings& s, TProgressState& progress,
                TDecodeOutcome& out, std::vector<JSAMPROW>& rows)
{
  TDecompressor d;
  d.progress.state = &progress;
  jpeg_decompress_struct& cinfo = d.cinfo;

  if (!Guarded(d.err, [&] {
        d.Open(data);
        jpeg_read_header(&cinfo, TRUE);
      }))
    RaiseFailure(d.err, &progress);

  // Checked on the header's full size, before the image and the library's large buffers are
  // allocated.
  if (!IsImageSizeAllowed(cinfo.image_width, cinfo.image_height))
    throw EImageSizeError(QStringLiteral("The JPEG image size %1 x %2 is too large")
                            .arg(cinfo.image_width)
                            .arg(cinfo.image_height)
                            .toStdString());

  out.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // CMYK pictures keep their four components, so the 8-bit and grayscale settings have no effect
  // on them.
  const bool quantize = !out.cmyk && (s.eightBit || s.grayscale);
  const bool externalMap = quantize && !s.grayscale && !s.palette.isEmpty();
  bool buffered = false;
  if (!Guarded(d.err, [&] {
        cinfo.scale_num = 1;
        cinfo.scale_denom = 1u << s.scaleShift;
        cinfo.do_block_smoothing = s.smoothing ? TRUE : FALSE;
        if (out.cmyk)
          cinfo.out_color_space = JCS_CMYK;
        else if (s.grayscale)
          cinfo.out_color_space = JCS_GRAYSCALE;
        else if (quantize)
          cinfo.out_color_space = JCS_RGB;
        else
          cinfo.out_color_space = JCS_EXT_RGB;
        if (s.fast) {
          cinfo.dct_method = JDCT_IFAST;
          cinfo.two_pass_quantize = FALSE;
          cinfo.dither_mode = JDITHER_ORDERED;
        }
        if (quantize) {
          cinfo.quantize_colors = TRUE;
          cinfo.desired_number_of_colors = kQuantizedColors;
          if (externalMap) {
            // An 8-bit pixel can index 256 colours, so further palette entries are dropped. The
            // map is allocated from the library's image pool and freed with it.
            const int n = int(std::min<qsizetype>(s.palette.size(), 256));
            cinfo.colormap = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                        JPOOL_IMAGE, JDIMENSION(n), 3);
            for (int i = 0; i < n; ++i) {
              cinfo.colormap[0][i] = JSAMPLE(qRed(s.palette[i]));
              cinfo.colormap[1][i] = JSAMPLE(qGreen(s.palette[i]));
              cinfo.colormap[2][i] = JSAMPLE(qBlue(s.palette[i]));
            }
            cinfo.actual_number_of_colors = n;
          }
        }
        // Progressive display needs several scans; a file with one scan is decoded in the ordinary
        // way even when the setting is on.
        buffered = s.progressiveDisplay && jpeg_has_multiple_scans(&cinfo);
        cinfo.buffered_image = buffered ? TRUE : FALSE;
        // Early passes of progressive display use the quick one-pass colour cube.
        if (buffered && quantize && !externalMap && cinfo.two_pass_quantize)
          cinfo.enable_1pass_quant = TRUE;
        // Gives the scaled output size before decompression starts, so the image can be allocated
        // first. Sizes are rounded up: a width of 1001 at an eighth becomes 126.
        jpeg_calc_output_dimensions(&cinfo);
      }))
    RaiseFailure(d.err, &progress);

  const int width = int(cinfo.output_width);
  const int height = int(cinfo.output_height);
  const QImage::Format format = out.cmyk  ? QImage::Format_RGB32
                                : quantize ? QImage::Format_Indexed8
                                           : QImage::Format_RGB888;
  const int components = out.cmyk ? 4 : quantize ? 1 : 3;
  // The rows are handed to the library as they are: their layout must be
  // exactly what it writes.
  if (cinfo.output_components != components)
    throw EJPEGError(-1, QStringLiteral("JPEG error: unexpected output layout"));
  out.image = AllocateImage(width, height, format);
  if (out.image.isNull())
    throw EImageSizeError(
      QStringLiteral("Not enough memory for a %1 x %2 image").arg(width).arg(height).toStdString());
  // The pointers hold as long as out.image is not shared: writing to a shared QImage would detach
  // it and move its pixels elsewhere.
  rows.resize(std::size_t(height));
  for (int y = 0; y < height; ++y)
    rows[std::size_t(y)] = out.image.scanLine(y);
  // From here on reports can carry a band, which needs the size of the output set below.
  progress.decoding = true;
  progress.width = width;
  progress.height = height;
  const bool convert = out.cmyk && s.autoCMYK;

  if (!buffered && s.scaleShift == 3 && !quantize && !out.cmyk &&
      DecodeAtEighth(cinfo, out, progress))
    return;
  if (!buffered) {
    if (!Guarded(d.err, [&] { jpeg_start_decompress(&cinfo); }))
      RaiseFailure(d.err, &progress);
    // With two-pass quantizing the start has already run the pass that chooses the colours, so the
    // map is final here.
    TakeColormap(out.image, cinfo);
    if (!Guarded(d.err, [&] {
          ReadAllRows(cinfo, rows.data(), out, convert, progress);
          jpeg_finish_decompress(&cinfo);
        }))
      RaiseFailure(d.err, &progress);
    out.fullPassDone = true;
    return;
  }

  // Buffered-image mode: one output pass per scan read, the last with the
  // requested settings and the earlier ones with the quick ones.
  const J_DCT_METHOD finalDct = cinfo.dct_method;
  // The loop below overwrites the DCT method and these two fields for the quick passes, so the
  // wanted values are saved for the last one.
  const boolean finalTwoPass = cinfo.two_pass_quantize;
  const J_DITHER_MODE finalDither = cinfo.dither_mode;
  bool finalPass = false;
  bool previousTwoPass = false;
  bool first = true;
  if (!Guarded(d.err, [&] { jpeg_start_decompress(&cinfo); }))
    RaiseFailure(d.err, &progress);
  while (!finalPass) {
    if (!Guarded(d.err, [&] {
          int status;
          do {
            status = jpeg_consume_input(&cinfo);
          } while (status != JPEG_REACHED_SOS && status != JPEG_REACHED_EOI &&
                   status != JPEG_SUSPENDED);
          // Reaching the next start of scan means that the scan before it has been read
          // completely. A suspended source is taken as the end of the input, so the loop cannot
          // wait for ever.
          finalPass = jpeg_input_complete(&cinfo) || status == JPEG_SUSPENDED;
          const bool twoPass = quantize && !externalMap && finalPass && finalTwoPass;
          cinfo.dct_method = finalPass ? finalDct : JDCT_IFAST;
          cinfo.do_fancy_upsampling = finalPass ? TRUE : FALSE;
          if (quantize && !externalMap) {
            cinfo.two_pass_quantize = twoPass ? TRUE : FALSE;
            // Ordered dithering stands in just where a two-pass result is still to come. When
            // one-pass quantizing was set from the start, the chosen dithering is used in all
            // passes.
            cinfo.dither_mode = twoPass || !finalTwoPass ? finalDither : JDITHER_ORDERED;
            // A new quantizer needs the old map dropped.
            if (!first && twoPass != previousTwoPass)
              cinfo.colormap = nullptr;
          }
          previousTwoPass = twoPass;
          // At a start of scan the number is that of the scan just begun, whose data is still
          // unread, so the one before it is shown: 3 gives 2. The last pass shows the last scan
          // read.
          int scan = cinfo.input_scan_number;
          if (!finalPass)
            scan = std::max(1, scan - 1);
          jpeg_start_output(&cinfo, scan);
        }))
      RaiseFailure(d.err, &progress);
    TakeColormap(out.image, cinfo);
    if (!Guarded(d.err, [&] {
          ReadAllRows(cinfo, rows.data(), out, convert, progress);
          jpeg_finish_output(&cinfo);
        }))
      RaiseFailure(d.err, &progress);
    // From now on a cancel leaves the rows of the previous pass below the new ones, so Decode need
    // not blank them.
    out.fullPassDone = true;
    first = false;
  }
  if (!Guarded(d.err, [&] { jpeg_finish_decompress(&cinfo); }))
    RaiseFailure(d.err, &progress);
}

// ---------------------------------------------------------------- encoding

QByteArray EncodeJpeg(const QImage& image, int quality, bool grayscale, bool progressive,
                      TProgressState& progress)
{
  // An image without pixels gives no bytes, not an error.
  if (image.isNull() || image.width() == 0 || image.height() == 0)
    return {};
  QImage source;
  J_COLOR_SPACE space = JCS_EXT_RGB;
  int components = 3;
  // These formats already lie in memory as B, G, R and a fourth byte that the library skips, so
  // they need no conversion; any alpha is lost.
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
    source = image;
    space = JCS_EXT_BGRX;
    components = 4;
  } else {
    source = image.convertToFormat(QImage::Format_RGB888);
  }
  // The cast below is needed as the library takes non-const rows, though compression only reads
  // them. source must stay alive and unchanged until the step has ended.
  std::vector<JSAMPROW> rows(std::size_t(source.height()));
  for (int y = 0; y < source.height(); ++y)
    rows[std::size_t(y)] = const_cast<JSAMPROW>(source.constScanLine(y));

  QByteArray bytes;
  TCompressor c;
  c.progress.state = &progress;
  c.dest.bytes = &bytes;
  jpeg_compress_struct& cinfo = c.cinfo;
  if (!Guarded(c.err, [&] {
        c.created = true;
        jpeg_create_compress(&cinfo);
        cinfo.mem->max_memory_to_use = kMaxCodecMemory;
        cinfo.dest = &c.dest.pub;
        cinfo.progress = &c.progress.pub;
        cinfo.image_width = JDIMENSION(source.width());
        cinfo.image_height = JDIMENSION(source.height());
        cinfo.input_components = components;
        cinfo.in_color_space = space;
        // Chooses the defaults from in_color_space, so that has to be set before, and the settings
        // below have to come after or they would be overwritten.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        if (grayscale)
          jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
        // The scan script depends on the number of components and the colour space, so it is built
        // after the change to grayscale.
        if (progressive)
          jpeg_simple_progression(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        // One call may take fewer rows than offered, so it is repeated from next_scanline.
        while (cinfo.next_scanline < cinfo.image_height)
          jpeg_write_scanlines(&cinfo, rows.data() + cinfo.next_scanline,
                               cinfo.image_height - cinfo.next_scanline);
        jpeg_finish_compress(&cinfo);
      }))
    RaiseFailure(c.err, &progress);
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------- public

EJPEGError::EJPEGError(int code, const QString& message) : EInvalidGraphic(message), FCode(code)
{
}

// Parses the markers up to the first scan and decodes no pixels. Bytes that are not a readable
// JPEG raise EJPEGError, which makes this SetData's test of new data as well.
TJpegHeader ReadJpegHeader(const QByteArray& jpeg)
{
  TDecompressor d;
  if (!Guarded(d.err, [&] {
        d.Open(jpeg);
        jpeg_read_header(&d.cinfo, TRUE);
      }))
    RaiseFailure(d.err, nullptr);
  TJpegHeader header;
  header.width = int(d.cinfo.image_width);
  header.height = int(d.cinfo.image_height);
  header.components = d.cinfo.num_components;
  header.cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
  header.progressive = d.cinfo.progressive_mode != 0;
  return header;
}

constinit const TGraphicClass TJPEGImage::Class{"TJPEGImage", &TGraphic::Class,
                                                &MakeGraphic<TJPEGImage>, nullptr};
constinit const TGraphicClass TJPEGImageEx::Class{"TJPEGImageEx", &TJPEGImage::Class,
                                                  &MakeGraphic<TJPEGImageEx>, nullptr};

void TJPEGImage::LoadFromStream(QIODevice& stream)
{
  LoadFromBytes(stream.readAll());
}

void TJPEGImage::LoadFromBytes(const QByteArray& bytes)
{
  SetData(bytes);
}

void TJPEGImage::SetData(QByteArray bytes)
{
  // Read first: if it throws, the picture keeps its old bytes, sizes and pixels.
  const TJpegHeader header = ReadJpegHeader(bytes);
  FData = std::move(bytes);
  FDataWidth = header.width;
  FDataHeight = header.height;
  FDataGrayscale = header.components == 1;
  FImage = QImage();
  FIsCMYK = false;
}

void TJPEGImage::SaveToStream(QIODevice& stream) const
{
  // Saving a picture that has pixels alone compresses it first. The cast is needed because the new
  // bytes stay in FData for later saves.
  if (FData.isEmpty() && !FImage.isNull())
    const_cast<TJPEGImage*>(this)->Compress();
  // Still empty when there were no pixels to compress either.
  if (FData.isEmpty())
    throw EInvalidGraphic(QStringLiteral("The JPEG picture holds no image to save."));
  if (stream.write(FData) != FData.size())
    throw EGraphicFileError(
      QStringLiteral("Cannot write the JPEG data. %1").arg(stream.errorString()));
}

int TJPEGImage::Width() const
{
  if (!FImage.isNull() || FData.isEmpty())
    return FImage.width();
  const int shift = int(FScale);
  // The size a decoding would give, found without decoding: 1001 at an eighth is (1001 + 7) >> 3 =
  // 126. It rounds up as the library does, so the answer is the same before and after the pixels
  // are made.
  return (FDataWidth + (1 << shift) - 1) >> shift;
}

int TJPEGImage::Height() const
{
  if (!FImage.isNull() || FData.isEmpty())
    return FImage.height();
  const int shift = int(FScale);
  return (FDataHeight + (1 << shift) - 1) >> shift;
}

bool TJPEGImage::Empty() const
{
  return FData.isEmpty() && FImage.isNull();
}

// A const call can therefore decode and change FImage. After a decoding cancelled at its start the
// image is still null, and the next call tries again.
const QImage& TJPEGImage::Image() const
{
  if (FImage.isNull() && !FData.isEmpty())
    Decode(true);
  return FImage;
}

void TJPEGImage::Assign(const QImage& image)
{
  // The old bytes no longer match the pixels; without them the next save compresses the new image.
  FData.clear();
  FDataWidth = FDataHeight = 0;
  FDataGrayscale = false;
  FImage = image;
  FIsCMYK = false;
}

void TJPEGImage::FreeImage()
{
  // Pixels that have no compressed bytes behind them are all there is.
  if (!FData.isEmpty())
    FImage = QImage();
}

// The settings act during decoding, so a changed one drops pixels that can be made again from the
// bytes. Setting the same value keeps them and saves a decoding.
template <class T>
void TJPEGImage::ChangeSetting(T& setting, T value)
{
  if (setting != value) {
    setting = value;
    FreeImage();
  }
}

void TJPEGImage::SetScale(TJPEGScale value) { ChangeSetting(FScale, value); }
void TJPEGImage::SetPerformance(TJPEGPerformance value) { ChangeSetting(FPerformance, value); }
void TJPEGImage::SetSmoothing(bool value) { ChangeSetting(FSmoothing, value); }
void TJPEGImage::SetPixelFormat(TJPEGPixelFormat value) { ChangeSetting(FPixelFormat, value); }
void TJPEGImage::SetGrayscale(bool value) { ChangeSetting(FGrayscale, value); }
void TJPEGImage::SetProgressiveDisplay(bool value) { ChangeSetting(FProgressiveDisplay, value); }

void TJPEGImage::SetPalette(const QList<QRgb>& palette)
{
  // The lists are not compared, so even the same palette leads to a new decoding.
  FPalette = palette;
  FreeImage();
}

void TJPEGImage::SetCompressionQuality(int value)
{
  // Used by the next compression; bytes and pixels already there stay as they are.
  FQuality = std::clamp(value, 1, 100);
}

void TJPEGImage::SendProgress(TProgressStage stage, int percent, bool redraw,
                              const QRect& rect) const
{
  // What the listener throws goes on to the caller, which is how a cancel at the start stops the
  // work; SendEnd treats it differently.
  if (OnProgress)
    OnProgress(const_cast<TJPEGImage&>(*this), stage, percent, redraw, rect, QString());
}

namespace {

// The end report after the work is over; a cancel asked for then changes
// nothing any more.
void SendEnd(const TJPEGImage& picture, const TGraphicProgressEvent& event, int percent)
{
  if (!event)
    return;
  // Only the cancel is swallowed; any other exception of the listener passes on.
  try {
    event(const_cast<TJPEGImage&>(picture), TProgressStage::psEnding, percent, false, QRect(),
          QString());
  } catch (const EGraphicAbort&) {
  }
}

}  // namespace

void TJPEGImage::Decode(bool autoCMYK) const
{
  if (FData.isEmpty())
    return;
  TDecodeSettings settings;
  // The scale's enumerators serve directly as the shift, as in Width and Height.
  settings.scaleShift = int(FScale);
  settings.fast = FPerformance == TJPEGPerformance::jpBestSpeed;
  settings.smoothing = FSmoothing;
  settings.eightBit = FPixelFormat == TJPEGPixelFormat::jf8Bit;
  settings.grayscale = FGrayscale;
  settings.progressiveDisplay = FProgressiveDisplay;
  settings.palette = FPalette;
  settings.autoCMYK = autoCMYK;

  TProgressState progress;
  progress.sender = const_cast<TJPEGImage*>(this);
  progress.event = &OnProgress;
  progress.interval = FProgressInterval;

  try {
    SendProgress(TProgressStage::psStarting, 0, false, QRect());
  } catch (const EGraphicAbort&) {
    // Cancelled before any work: the current pixels stay, and the listener still gets its end
    // report.
    SendEnd(*this, OnProgress, 0);
    return;
  }
  TDecodeOutcome out;
  // Declared outside the try block because the handler below needs the row pointers after
  // DecodeJpeg has thrown.
  std::vector<JSAMPROW> rows;
  try {
    DecodeJpeg(FData, settings, progress, out, rows);
  } catch (const EGraphicAbort&) {
    // Cancelled: keep the rows decoded so far and blank the rest.
    if (!out.image.isNull()) {
      const int height = out.image.height();
      // Outside a running pass no row is counted as new. In a first pass cancelled at row 300 of
      // 1000, rows 0 to 299 are kept and 300 to 999 are set to zero.
      const int written = progress.inOutput ? std::clamp(progress.rowsWritten, 0, height) : 0;
      // Conversion runs in batches, so the newest rows may still be CMYK: with 202 rows converted
      // and 260 written, rows 202 to 259 are converted here.
      if (out.cmyk && autoCMYK && written > out.convertedRows)
        ConvertCmykRows(rows.data(), out.convertedRows, written, out.image.width());
      if (!out.fullPassDone)
        for (int y = written; y < height; ++y)
          std::fill_n(out.image.scanLine(y), out.image.bytesPerLine(), 0);
    }
    // A cancel is no error for the caller: the partial picture becomes the image, or a null one if
    // none was allocated yet.
    FImage = std::move(out.image);
    FIsCMYK = out.cmyk;
    SendEnd(*this, OnProgress, 0);
    return;
  } catch (...) {
    // After any other failure FImage is left as it was, and the exception goes on once the end has
    // been reported.
    SendEnd(*this, OnProgress, 0);
    throw;
  }
  FImage = std::move(out.image);
  FIsCMYK = out.cmyk;
  SendEnd(*this, OnProgress, 100);
}

void TJPEGImage::Compress()
{
  // Decodes first when there are no pixels yet, so existing bytes are replaced by a new encoding
  // at the current settings. The shared copy keeps the pixels alive even if a listener drops
  // FImage.
  const QImage image = Image();
  if (image.isNull() || image.width() == 0 || image.height() == 0)
    return;
  TProgressState progress;
  progress.sender = this;
  progress.event = &OnProgress;
  progress.interval = FProgressInterval;
  // Outside the try block: a cancel here goes to the caller without an end report, and nothing has
  // changed.
  SendProgress(TProgressStage::psStarting, 0, false, QRect());
  QByteArray bytes;
  try {
    bytes = EncodeJpeg(image, FQuality, FGrayscale, FProgressiveEncoding, progress);
  } catch (...) {
    SendEnd(*this, OnProgress, 0);
    throw;
  }
  // Replaced after the encoding has succeeded, so a failure or cancel keeps the old bytes.
  FData = std::move(bytes);
  FDataWidth = image.width();
  FDataHeight = image.height();
  FDataGrayscale = FGrayscale;
  SendEnd(*this, OnProgress, 100);
}

// ---------------------------------------------------------------- TJPEGImageEx

void TJPEGImageEx::Decompress(bool autoCMYK)
{
  if (FData.isEmpty())
    return;
  // Dropped so that nothing of an earlier decoding remains if this one fails or is cancelled at
  // its start. Without bytes the method has already returned, as the pixels could not be made
  // again.
  FImage = QImage();
  Decode(autoCMYK);
}

// Replaces the bytes with what operation makes of them, without a decoding to pixels here. SetData
// takes the result only if its header can be read, so a failure leaves the old picture; on success
// the pixels are dropped and decoded anew when asked for.
void TJPEGImageEx::RunLossless(const std::function<QByteArray()>& operation)
{
  if (FData.isEmpty())
    return;
  SendProgress(TProgressStage::psStarting, 0, false, QRect());
  try {
    SetData(operation());
  } catch (...) {
    SendEnd(*this, OnProgress, 0);
    throw;
  }
  SendEnd(*this, OnProgress, 100);
}

void TJPEGImageEx::Transform(TJpegTransform operation, bool perfect)
{
  RunLossless([&] { return TransformJpegData(FData, operation, perfect); });
}

void TJPEGImageEx::Crop(int xoffs, int yoffs, int newwidth, int newheight, bool perfect)
{
  // Offsets are in pixels of the stored picture, not of the scaled one. On a width of 1000, -5
  // becomes 0 and 5000 becomes 999; the inner max keeps the upper bound from falling below 0 when
  // there is no data. The new width and height are passed on as given.
  const int x = std::clamp(xoffs, 0, std::max(0, FDataWidth - 1));
  const int y = std::clamp(yoffs, 0, std::max(0, FDataHeight - 1));
  RunLossless([&] { return CropJpegData(FData, x, y, newwidth, newheight, perfect); });
}

TBitmap TJPEGImageEx::Bitmap() const
{
  // Goes through Image, so this too may decode first.
  return TBitmap(Image());
}
