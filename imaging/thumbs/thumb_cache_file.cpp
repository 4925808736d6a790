#include "imaging/thumbs/thumb_cache_file.h"

#include "core/files/regular_file.h"
#include "core/files/streams.h"
#include "core/text/text_codec.h"
#include "imaging/readers/decoders.h"
#include "imaging/jpeg/jpeg_image.h"

#include <QBuffer>
#include <QFuture>
#include <QFile>
#include <QVarLengthArray>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Directory record layout.
constexpr int kRecName = 0;
constexpr int kRecDate = 1024;
constexpr int kRecSize = 1032;
constexpr int kRecOrgWidth = 1040;
constexpr int kRecOrgHeight = 1044;
constexpr int kRecWidth = 1048;
constexpr int kRecHeight = 1052;
constexpr int kRecDataPos = 1056;
constexpr int kRecRedCross = 1060;
constexpr int kRecID = 1064;

// Header layout.
constexpr int kHdMagicField = 32;
constexpr int kHdVersion = 32;
constexpr int kHdHeaderSize = 34;
constexpr int kHdFileSize = 36;
constexpr int kHdFirstData = 40;
constexpr int kHdDirPos = 44;
constexpr int kHdDirCount = 48;

constexpr int kThumbQuality = 85;

std::atomic<std::uint64_t> gDirectoriesRead{0};
std::atomic<std::uint64_t> gThumbnailsDecoded{0};

std::uint32_t GetU32(const char* p)
{
  return qFromLittleEndian<std::uint32_t>(p);
}
void PutU32(char* p, std::uint32_t value)
{
  qToLittleEndian<std::uint32_t>(value, p);
}

bool DirectoryCountFits(std::uint32_t count, qint64 compressedBytes)
{
  return qint64(count) * kThumbCacheRecordSize <= compressedBytes * kDeflateMostPerByte;
}

bool ReadExactly(QIODevice& stream, char* data, qint64 size)
{
  while (size > 0) {
    const qint64 got = stream.read(data, size);
    if (got <= 0)
      return false;
    data += got;
    size -= got;
  }
  return true;
}

bool WriteExactly(QIODevice& stream, const char* data, qint64 size)
{
  return size == 0 || stream.write(data, size) == size;
}

// A data entry: its u32 length, then its bytes.
bool WriteDataEntry(QIODevice& stream, const QByteArray& data)
{
  char length[4];
  PutU32(length, std::uint32_t(data.size()));
  return WriteExactly(stream, length, 4) && WriteExactly(stream, data.constData(), data.size());
}

QByteArray EncodeThumbnail(const QImage& image)
{
  TJPEGImage jpg;
  jpg.SetCompressionQuality(kThumbQuality);
  jpg.SetProgressiveEncoding(true);
  jpg.Assign(image);
  jpg.Compress();
  return jpg.Data();
}

bool DecodeThumbnail(const QByteArray& bytes, TBitmap& bitmap)
{
  if (bytes.isEmpty())
    return false;
  gThumbnailsDecoded.fetch_add(1, std::memory_order_relaxed);
  TJPEGImage jpg;
  jpg.SetPerformance(TJPEGPerformance::jpBestQuality);
  jpg.LoadFromBytes(bytes);
  // A thumbnail is never larger than the largest thumbnail box; one whose
  // header says otherwise is damage, and decoding it (on the thread that
  // paints the grid) would take the time of a photo of that size.
  if (jpg.Width() > kMaxThumbnailSide || jpg.Height() > kMaxThumbnailSide)
    return false;
  const QImage& image = jpg.Image();
  if (image.isNull())
    return false;
  bitmap = TBitmap(image);
  return true;
}

}  // namespace

bool DecodeThumbnailData(const QByteArray& AData, TBitmap& ABitmap)
{
  return DecodeThumbnail(AData, ABitmap);
}

TThumbCacheCounts ThumbCacheCounts()
{
  return {gDirectoriesRead.load(std::memory_order_relaxed),
          gThumbnailsDecoded.load(std::memory_order_relaxed)};
}

namespace {

// A lookup key with A to Z lowered, in a buffer of the caller's: no
// allocation for names of the usual length.
using TLowered = QVarLengthArray<char16_t, 512>;
QStringView LowerAZInto(QStringView text, TLowered& buffer)
{
  buffer.resize(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    buffer[i] = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
  }
  return QStringView(buffer.constData(), buffer.size());
}

// The key of the name order, as views (the lowered parts live in the
// entries, or in the caller's strings for a lookup).
struct TNameKey {
  QStringView intPath;
  QStringView exactPath;
  QStringView intName;
  QStringView exactName;
};

TNameKey KeyOf(const TJPGEntry& entry)
{
  return {entry.IntPath(), entry.ExactPath(), entry.IntName(), entry.ExactName()};
}

// Compares the first `depth` parts of two keys.
int CompareKeys(const TNameKey& a, const TNameKey& b, int depth)
{
  int c = CompareOrdinal(a.intPath, b.intPath);
  if (c != 0 || depth == 1)
    return c;
  c = CompareOrdinal(a.exactPath, b.exactPath);
  if (c != 0 || depth == 2)
    return c;
  c = CompareOrdinal(a.intName, b.intName);
  if (c != 0 || depth == 3)
    return c;
  return CompareOrdinal(a.exactName, b.exactName);
}

// The first index in [lo, hi) for which `before` is false, where `before`
// holds for a prefix of the range.
template <class Pred>
int FirstNotBefore(int lo, int hi, Pred&& before)
{
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (before(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Takes the inflated directory: hands out the complete 2048-byte records in
// batches as they come (each batch's buffer goes with it), and refuses more
// once the header's count is reached, so neither a huge count nor a stream
// that inflates without end can keep the reader going. Flush hands out the
// last, partial batch. Whoever takes a batch may hand back a buffer of one
// that is done with, to be filled next: none need be made, nor cleared,
// for every batch.
class TRecordSink : public QIODevice {
public:
  using TOnBatch = std::function<std::vector<char>(std::vector<char>&& records, int count)>;
  TRecordSink(std::uint32_t limit, int batch, TOnBatch onBatch)
      : FLimit(limit), FBatchBytes(std::size_t(batch) * kThumbCacheRecordSize),
        FOnBatch(std::move(onBatch))
  {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }
  [[nodiscard]] bool Full() const { return FFull; }
  void Flush()
  {
    const int records = int(FFill / kThumbCacheRecordSize);
    if (records > 0)
      FRecords = FOnBatch(std::move(FRecords), records);
    FFill = 0;
  }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override
  {
    qint64 done = 0;
    while (done < size) {
      if (FCount >= FLimit) {
        FFull = true;
        return -1;
      }
      if (FRecords.size() < FBatchBytes)
        FRecords.resize(FBatchBytes);
      // Up to the end of the record at hand: the count holds per record.
      const std::size_t room = kThumbCacheRecordSize - FFill % kThumbCacheRecordSize;
      const qint64 take = std::min<qint64>(size - done, qint64(room));
      std::memcpy(FRecords.data() + FFill, data + done, std::size_t(take));
      FFill += std::size_t(take);
      done += take;
      if (FFill % kThumbCacheRecordSize == 0) {
        ++FCount;
        if (FFill == FBatchBytes)
          Flush();
      }
    }
    return size;
  }

private:
  std::uint32_t FLimit;
  std::size_t FBatchBytes;
  TOnBatch FOnBatch;
  std::vector<char> FRecords;
  std::size_t FFill = 0;
  std::uint32_t FCount = 0;
  bool FFull = false;
};

// Directory records handed out at a time, and the batches that may wait for
// a helper at a time: their records are what they hold meanwhile.
constexpr int kRecordsPerBatch = 256;
constexpr std::size_t kBatchesInFlight = 4;

// The directory's records, made as the compressor asks for them, so a large
// directory never sits in memory uncompressed.
class TRecordSource : public QIODevice {
public:
  explicit TRecordSource(const TJPGEntryList& list) : FList(list)
  {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }

protected:
  qint64 writeData(const char*, qint64) override { return -1; }
  qint64 readData(char* data, qint64 maxSize) override
  {
    qint64 done = 0;
    while (done < maxSize) {
      if (FOffset == kThumbCacheRecordSize) {
        if (FIndex >= FList.Count())
          break;
        Fill(*FList[FIndex++]);
        FOffset = 0;
      }
      const qint64 take = std::min<qint64>(maxSize - done, kThumbCacheRecordSize - FOffset);
      std::memcpy(data + done, FRecord + FOffset, size_t(take));
      FOffset += int(take);
      done += take;
    }
    return done;
  }

private:
  void Fill(const TJPGEntry& entry)
  {
    std::memset(FRecord, 0, sizeof FRecord);
    // Whole characters only: a cut never leaves half a UTF-8 sequence.
    EncodeUTF8ToBuffer(FRecord + kRecName, kThumbCacheNameBytes, entry.FileName());
    const double date = entry.FileDateUTC();
    std::uint64_t dateBits = 0;
    std::memcpy(&dateBits, &date, sizeof dateBits);
    qToLittleEndian<std::uint64_t>(dateBits, FRecord + kRecDate);
    qToLittleEndian<std::int64_t>(entry.FileSize(), FRecord + kRecSize);
    PutU32(FRecord + kRecOrgWidth, entry.OrgWidth());
    PutU32(FRecord + kRecOrgHeight, entry.OrgHeight());
    PutU32(FRecord + kRecWidth, entry.Width());
    PutU32(FRecord + kRecHeight, entry.Height());
    PutU32(FRecord + kRecDataPos, entry.DataPos());
    FRecord[kRecRedCross] = entry.RedCross() ? 1 : 0;
    PutU32(FRecord + kRecID, static_cast<std::uint32_t>(entry.ID()));
  }

  const TJPGEntryList& FList;
  char FRecord[kThumbCacheRecordSize] = {};
  int FOffset = kThumbCacheRecordSize;
  int FIndex = 0;
};

std::unique_ptr<QFile> OpenNoFollow(const QString& fileName, TJPGFileMode mode)
{
  // Unbuffered: a write error shows at the write, not at some later flush.
  if (mode == TJPGFileMode::jfmOpenRead) {
    // The folder may be anyone's: a link or a pipe planted at the cache's
    // name is refused, never opened.
    auto file = std::make_unique<TRegularFile>();
    QString reason;
    if (!file->OpenRead(fileName, TLinkRule::NoFollow, &reason, QIODevice::Unbuffered))
      throw EStreamError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason).toStdString());
    return file;
  }
  const QByteArray path = QFile::encodeName(fileName);
  // O_NONBLOCK keeps a pipe planted under the name from blocking the open;
  // anything but a regular file is refused right after.
  const int fd = ::open(path.constData(),
                        O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0)
    throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2")
                         .arg(fileName, qt_error_string(errno))
                         .toStdString());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EStreamError(
      QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(fileName).toStdString());
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0)
    ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  auto file = std::make_unique<QFile>();
  if (!file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw EStreamError(QStringLiteral("Cannot open file \"%1\".").arg(fileName).toStdString());
  }
  return file;
}

}  // namespace

// ---------------------------------------------------------------- names

QString LowerCaseAZ(QStringView text)
{
  QString result = text.toString();
  for (QChar& c : result) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
      c = QChar(char16_t(u + 32));
  }
  return result;
}

int CompareTextAZ(QStringView a, QStringView b)
{
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i].unicode();
    char16_t y = b[i].unicode();
    if (x >= u'A' && x <= u'Z')
      x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z')
      y = char16_t(y + 32);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareOrdinal(QStringView a, QStringView b)
{
  const int c = a.compare(b, Qt::CaseSensitive);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

qsizetype FileNameStart(QStringView path)
{
  // A plain scan from the end: the library's search costs more than the
  // path for a single character, and a fill asks for every file.
  const QChar* begin = path.data();
  for (const QChar* p = begin + path.size(); p != begin; --p)
    if (p[-1] == u'/')
      return p - begin;
  return 0;
}

bool IsSafeStoredName(const QString& name)
{
  if (name.isEmpty() || name == u"." || name == u"..")
    return false;
  for (const QChar c : name)
    if (c == u'/' || c == u'\\' || c.unicode() == 0)
      return false;
  return true;
}

// ---------------------------------------------------------------- TJPGEntry

TJPGEntry::TJPGEntry(const QString& AFileName, TDateTime AFileDateUTC, std::int64_t AFileSize,
                     std::uint32_t AOrgWidth, std::uint32_t AOrgHeight, bool ARedCross)
    : FFileDateUTC(AFileDateUTC),
      FFileSize(AFileSize),
      FOrgWidth(AOrgWidth),
      FOrgHeight(AOrgHeight),
      FRedCross(ARedCross)
{
  SetFileName(AFileName);
}

TJPGEntry::~TJPGEntry() = default;

void TJPGEntry::SetFileName(const QString& value)
{
  FFileName = value;
  const qsizetype start = FileNameStart(value);
  FIntPath = LowerCaseAZ(QStringView(value).left(start));
  FIntName = LowerCaseAZ(QStringView(value).mid(start));
}

void TJPGEntry::PutInFolder(const QString& AFolder, const QString& AIntFolder)
{
  if (!FIntPath.isEmpty()) {
    SetFileName(AFolder + FFileName);
    return;
  }
  FFileName.prepend(AFolder);
  FIntPath = AIntFolder;
}

std::unique_ptr<TJPGEntry> TJPGEntry::CreateAsCopyToOffsetStream(const TJPGEntry& AEntry,
                                                                 QIODevice& AStream)
{
  auto copy = std::make_unique<TJPGEntry>(AEntry.FFileName, AEntry.FFileDateUTC,
                                          AEntry.FFileSize, AEntry.FOrgWidth,
                                          AEntry.FOrgHeight, AEntry.FRedCross);
  copy->FWidth = AEntry.FWidth;
  copy->FHeight = AEntry.FHeight;
  copy->FModified = AEntry.FModified;
  copy->FImgCount = AEntry.FImgCount;
  if (!AEntry.HasData())
    return copy;

  const qint64 pos = AStream.pos();
  const QByteArray data = AEntry.JPGData();
  const std::uint64_t end = std::uint64_t(pos) + 4 + std::uint64_t(data.size());
  if (pos < 0 || data.size() != qsizetype(AEntry.FStreamSize) || end > kThumbCacheMaxOffset)
    return nullptr;
  // Reading a window onto AStream itself has moved it.
  if (AStream.pos() != pos && !AStream.seek(pos))
    return nullptr;
  if (!WriteDataEntry(AStream, data))
    return nullptr;

  auto window = std::make_unique<TOffsetStream>(&AStream, pos + 4, true, false);
  if (!window->SetSize(data.size()))
    return nullptr;
  copy->FJPGStream = std::move(window);
  copy->FStreamSize = AEntry.FStreamSize;
  copy->FDataPos = std::uint32_t(pos);
  return copy;
}

void TJPGEntry::SetMemoryData(QByteArray bytes)
{
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(std::move(bytes));
  buffer->open(QIODevice::ReadOnly);
  FStreamSize = std::uint32_t(buffer->size());
  FJPGStream = std::move(buffer);
}

QByteArray TJPGEntry::JPGData() const
{
  if (!FJPGStream || FStreamSize == 0)
    return QByteArray();
  if (auto* buffer = dynamic_cast<QBuffer*>(FJPGStream.get()))
    return buffer->data();
  QByteArray bytes(qsizetype(FStreamSize), Qt::Uninitialized);
  if (!FJPGStream->seek(0) || !ReadExactly(*FJPGStream, bytes.data(), bytes.size()))
    return QByteArray();
  return bytes;
}

bool TJPGEntry::SetBitmap(const QImage& ABitmap)
{
  ClearStream();
  if (ABitmap.isNull() || ABitmap.width() == 0 || ABitmap.height() == 0)
    return false;
  QByteArray bytes;
  try {
    bytes = EncodeThumbnail(ABitmap);
  } catch (const std::exception&) {
    return false;  // the codec's error: no thumbnail
  }
  if (bytes.isEmpty() || std::uint64_t(bytes.size()) > kThumbCacheMaxOffset)
    return false;
  FWidth = std::uint32_t(ABitmap.width());
  FHeight = std::uint32_t(ABitmap.height());
  SetMemoryData(std::move(bytes));
  return true;
}

bool TJPGEntry::GetJPGImage(TJPEGImage& AJPG) const
{
  const QByteArray bytes = JPGData();
  if (bytes.isEmpty())
    return false;
  try {
    AJPG.LoadFromBytes(bytes);
  } catch (const EInvalidGraphic&) {
    return false;
  }
  return true;
}

bool TJPGEntry::GetBitmap(TBitmap& ABitmap) const
{
  return DecodeThumbnail(JPGData(), ABitmap);
}

bool TJPGEntry::SaveToStream(std::uint32_t StartPos, QIODevice& AStream)
{
  if (!HasData())
    return false;
  const qint64 pos = AStream.pos();
  const QByteArray data = JPGData();
  bool ok = data.size() == qsizetype(FStreamSize) && (AStream.pos() == pos || AStream.seek(pos));
  ok = ok && WriteDataEntry(AStream, data);
  FDataPos = ok ? StartPos : 0;
  return ok;
}

bool TJPGEntry::LoadFromStream(QIODevice& AStream, std::int64_t AMaxLength)
{
  ClearStream();
  char length[4];
  if (!ReadExactly(AStream, length, 4))
    return false;
  const std::uint32_t n = GetU32(length);
  std::int64_t limit = AMaxLength;
  if (limit < 0)
    limit = AStream.isSequential() ? std::int64_t(n) : AStream.size() - AStream.pos();
  // A damaged length must not cost an allocation of what is not there.
  if (n == 0 || std::int64_t(n) > limit)
    return false;
  QByteArray bytes(qsizetype(n), Qt::Uninitialized);
  if (!ReadExactly(AStream, bytes.data(), bytes.size()))
    return false;
  SetMemoryData(std::move(bytes));
  return true;
}

void TJPGEntry::ClearStream()
{
  FJPGStream.reset();
  FStreamSize = 0;
  InternalClearBitmap();
}

void TJPGEntry::InternalClearBitmap()
{
  FBitmap.reset();
}

bool TJPGEntry::RebuildRecommended(int AThumbWidth, int AThumbHeight) const
{
  if (FRedCross)
    return true;
  if (std::int64_t(FWidth) > AThumbWidth || std::int64_t(FHeight) > AThumbHeight)
    return true;
  // Along the longer side the thumbnail either shows the whole source at
  // its own size or fills the box; anything else was made for another box.
  if (FWidth > FHeight)
    return !(FWidth == FOrgWidth || std::int64_t(FWidth) == AThumbWidth);
  return !(FHeight == FOrgHeight || std::int64_t(FHeight) == AThumbHeight);
}

// ---------------------------------------------------------------- TJPGEntryList

int TJPGEntryList::Add(std::unique_ptr<TJPGEntry> AEntry, bool IDValid)
{
  if (!IDValid || AEntry->ID() <= 0) {
    FLastID = FLastID == INT_MAX ? 1 : FLastID + 1;
    AEntry->SetID(FLastID);
  } else if (AEntry->ID() > FLastID) {
    FLastID = AEntry->ID();
  }
  FSort = TJpegListSort::jsNone;
  FChanged = true;
  return FItems.Add(std::move(AEntry));
}

void TJPGEntryList::Delete(int index)
{
  // Removing keeps whatever order the rest is in.
  FItems.Delete(index);
  FChanged = true;
}

std::unique_ptr<TJPGEntry> TJPGEntryList::Extract(int index)
{
  FChanged = true;
  return FItems.Extract(index);
}

std::vector<std::unique_ptr<TJPGEntry>> TJPGEntryList::TakeAll()
{
  std::vector<std::unique_ptr<TJPGEntry>> entries;
  entries.reserve(FItems.size());
  while (FItems.Count() > 0)
    entries.push_back(FItems.Extract(FItems.Count() - 1));
  std::reverse(entries.begin(), entries.end());
  FChanged = true;
  return entries;
}

void TJPGEntryList::Clear()
{
  FItems.Clear();
  FChanged = true;
}

int TJPGEntryList::CompareNames(const TJPGEntry& a, const TJPGEntry& b)
{
  return CompareKeys(KeyOf(a), KeyOf(b), 4);
}

void TJPGEntryList::ValidateSortFullName()
{
  if (FSort == TJpegListSort::jsName)
    return;
  // A cache file's directory comes in name order already: a look at each
  // pair costs less than a sort.
  bool ordered = true;
  for (int i = 1; i < FItems.Count() && ordered; ++i)
    ordered = CompareNames(*FItems[i - 1], *FItems[i]) <= 0;
  if (ordered) {
    FSort = TJpegListSort::jsName;
    return;
  }
  FItems.Sort([](const TJPGEntry* a, const TJPGEntry* b) { return CompareNames(*a, *b); });
  FSort = TJpegListSort::jsName;
}

void TJPGEntryList::ValidateSortID()
{
  if (FSort == TJpegListSort::jsID)
    return;
  FItems.Sort([](const TJPGEntry* a, const TJPGEntry* b) {
    return a->ID() < b->ID() ? -1 : (a->ID() > b->ID() ? 1 : 0);
  });
  FSort = TJpegListSort::jsID;
}

int TJPGEntryList::FindByName(const QString& AFileName) const
{
  const int count = Count();
  if (count == 0)
    return -1;
  const qsizetype start = FileNameStart(AFileName);
  // A fill looks up every file of a folder.
  TLowered lowered;
  const QStringView low = LowerAZInto(AFileName, lowered);
  const QStringView intPath = low.left(start);
  const QStringView intName = low.mid(start);
  const TNameKey key{intPath, QStringView(AFileName).left(start), intName,
                     QStringView(AFileName).mid(start)};
  const auto keyAt = [this](int i) { return KeyOf(*FItems[i]); };

  int index = -1;
  if (BinarySearchIndex(count, index, [&](int i) { return CompareKeys(keyAt(i), key, 4); }))
    return index;

  // No exact match: within the lower-cased folder, each spelling of the
  // folder is a run sorted by the lower-cased name.
  int lo = FirstNotBefore(0, count, [&](int i) { return CompareKeys(keyAt(i), key, 1) < 0; });
  const int hi = FirstNotBefore(lo, count, [&](int i) { return CompareKeys(keyAt(i), key, 1) == 0; });
  while (lo < hi) {
    const QStringView spelling = keyAt(lo).exactPath;
    const int runEnd =
      FirstNotBefore(lo, hi, [&](int i) { return CompareOrdinal(keyAt(i).exactPath, spelling) == 0; });
    const int at = FirstNotBefore(lo, runEnd, [&](int i) {
      return CompareOrdinal(keyAt(i).intName, key.intName) < 0;
    });
    if (at < runEnd && CompareOrdinal(keyAt(at).intName, key.intName) == 0)
      return at;
    lo = runEnd;
  }
  return -1;
}

// ---------------------------------------------------------------- TJPGNameIndex

std::size_t TJPGNameIndex::THash::operator()(const TKey& key) const
{
  return qHashMulti(0, key.Path, key.Name);
}

TJPGNameIndex::TJPGNameIndex(const TJPGEntryList& AList) : FNext(std::size_t(AList.Count()), -1)
{
  FEntries.reserve(std::size_t(AList.Count()));
  FChains.reserve(std::size_t(AList.Count()));
  for (int i = 0; i < AList.Count(); ++i) {
    FEntries.push_back(AList[i]);
    const TJPGEntry& entry = *AList[i];
    const auto [chain, added] =
      FChains.try_emplace(TKey{entry.IntPath(), entry.IntName()}, TChain{i, i});
    if (!added) {
      FNext[std::size_t(chain->second.Last)] = i;
      chain->second.Last = i;
    }
  }
}

TJPGEntry* TJPGNameIndex::Find(const QString& AFileName) const
{
  if (AFileName.isEmpty() || AFileName == u"<none>")
    return nullptr;
  const qsizetype start = FileNameStart(AFileName);
  TLowered lowered;
  const QStringView low = LowerAZInto(AFileName, lowered);
  const auto chain = FChains.find(TKey{low.left(start), low.mid(start)});
  if (chain == FChains.end())
    return nullptr;
  // One entry alone is the answer whichever case it has: its name is not
  // looked at (for the entries of another thread's read, that is memory
  // this one has not touched yet).
  if (FNext[std::size_t(chain->second.First)] < 0)
    return FEntries[std::size_t(chain->second.First)];
  for (int i = chain->second.First; i >= 0; i = FNext[std::size_t(i)])
    if (FEntries[std::size_t(i)]->FileName() == AFileName)
      return FEntries[std::size_t(i)];
  return FEntries[std::size_t(chain->second.First)];
}

// ---------------------------------------------------------------- TJPGStreamer

TJPGStreamer::TJPGStreamer(QIODevice* AStream) : FStream(AStream), FStreamOwner(false) {}

TJPGStreamer::TJPGStreamer(std::unique_ptr<QIODevice> AStream)
    : FOwnedStream(std::move(AStream)), FStream(FOwnedStream.get()), FStreamOwner(true)
{
}

std::unique_ptr<TJPGStreamer> TJPGStreamer::CreateAsFileStream(const QString& FileName,
                                                               TJPGFileMode Mode)
{
  return std::unique_ptr<TJPGStreamer>(new TJPGStreamer(OpenNoFollow(FileName, Mode)));
}

TJPGStreamer::~TJPGStreamer()
{
  // The entries' windows point into the stream: they go first.
  FDirectory.Clear();
}

bool TJPGStreamer::Load(bool FullLoad, const QString& AFolder)
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  if (!ReadHeader() || !ReadDirectory(AFolder))
    return false;
  bool ok = true;
  if (FullLoad)
    for (int i = 0; i < FDirectory.Count(); ++i)
      if (!FDirectory[i]->HasData() && !LoadEntryData(*FDirectory[i]))
        ok = false;
  return ok;
}

bool TJPGStreamer::ReadHeader()
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  char header[kThumbCacheHeaderSize];
  if (!FStream->seek(0) || !ReadExactly(*FStream, header, sizeof header))
    return false;
  const std::size_t magicLength = sizeof kThumbCacheMagic - 1;
  if (::strnlen(header, kHdMagicField) != magicLength ||
      std::memcmp(header, kThumbCacheMagic, magicLength) != 0)
    return false;
  if (qFromLittleEndian<std::uint16_t>(header + kHdVersion) != kThumbCacheVersion ||
      qFromLittleEndian<std::uint16_t>(header + kHdHeaderSize) != kThumbCacheHeaderSize)
    return false;
  FNextFreePos = GetU32(header + kHdDirPos);
  FHdDirCount = GetU32(header + kHdDirCount);
  return true;
}

void TJPGStreamer::MakeEntries(const char* ARecords, int ACount, const QString& AFolder,
                               const QString& AIntFolder,
                               std::vector<std::unique_ptr<TJPGEntry>>& AEntries)
{
  AEntries.reserve(std::size_t(ACount));
  for (int i = 0; i < ACount; ++i) {
    const char* record = ARecords + std::size_t(i) * kThumbCacheRecordSize;
    const int nameLength = int(::strnlen(record + kRecName, kThumbCacheNameBytes));
    const QString name = DecodeBytesText(record + kRecName, nameLength);
    // The name is joined to a folder path and decides where a cache file is
    // written: one that could leave its folder is dropped.
    if (!IsSafeStoredName(name))
      continue;
    std::uint64_t dateBits = qFromLittleEndian<std::uint64_t>(record + kRecDate);
    double date = 0;
    std::memcpy(&date, &dateBits, sizeof date);
    auto entry = std::make_unique<TJPGEntry>(
      QString(), date, qFromLittleEndian<std::int64_t>(record + kRecSize),
      GetU32(record + kRecOrgWidth), GetU32(record + kRecOrgHeight), record[kRecRedCross] != 0);
    // A safe name has no "/": the folder is its path. Made once at its
    // length, not joined to the folder afterwards, which would allocate and
    // copy each name a second time.
    entry->FFileName.reserve(AFolder.size() + name.size());
    entry->FFileName.append(AFolder).append(name);
    entry->FIntPath = AIntFolder;
    entry->FIntName = LowerCaseAZ(name);
    entry->FWidth = GetU32(record + kRecWidth);
    entry->FHeight = GetU32(record + kRecHeight);
    entry->FDataPos = GetU32(record + kRecDataPos);
    const std::uint32_t id = GetU32(record + kRecID);
    entry->FID = id <= std::uint32_t(INT_MAX) ? int(id) : 0;
    entry->FModified = false;
    AEntries.push_back(std::move(entry));
  }
}

bool TJPGStreamer::ReadDirectory(const QString& AFolder)
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  FDirectory.Clear();
  FDirValid = false;
  // The directory lies behind the header and has at least its zlib header.
  const qint64 size = FStream->size();
  if (FNextFreePos < kThumbCacheHeaderSize || qint64(FNextFreePos) >= size)
    return false;
  // A count the compressed bytes could not hold even at deflate's highest
  // ratio is damage: refused before anything is inflated, so a damaged
  // header never makes the reading run through a long stream for records
  // that cannot be there.
  if (!DirectoryCountFits(FHdDirCount, size - qint64(FNextFreePos)) || !FStream->seek(FNextFreePos))
    return false;

  // Every entry of the folder shares its lower-cased path.
  const QString intFolder = LowerCaseAZ(AFolder);
  // Making the entries costs about half of what inflating their records
  // does: each batch but the last is made by a helper of the pool meanwhile
  // (one no helper has begun by the time it is wanted is made by the
  // waiting reader itself), the last one here, and all are added in the
  // file's order, as if made one by one.
  struct TBatch {
    std::vector<char> Records;
    int Count = 0;
    std::vector<std::unique_ptr<TJPGEntry>> Entries;
  };
  std::deque<std::pair<std::shared_ptr<TBatch>, QFuture<void>>> inFlight;
  // The buffers of the batches made: the sink fills them again.
  std::vector<std::vector<char>> spare;
  const auto collectOldest = [&] {
    inFlight.front().second.waitForFinished();
    TBatch& batch = *inFlight.front().first;
    for (std::unique_ptr<TJPGEntry>& entry : batch.Entries)
      FDirectory.Add(std::move(entry), true);
    spare.push_back(std::move(batch.Records));
    inFlight.pop_front();
  };
  TBatch last;
  TRecordSink sink(FHdDirCount, kRecordsPerBatch, [&](std::vector<char>&& records, int count) {
    if (last.Count > 0) {
      if (inFlight.size() >= kBatchesInFlight)
        collectOldest();
      auto batch = std::make_shared<TBatch>(std::move(last));
      inFlight.emplace_back(batch, QtConcurrent::run([batch, AFolder, intFolder] {
                              MakeEntries(batch->Records.data(), batch->Count, AFolder, intFolder,
                                          batch->Entries);
                            }));
    }
    last = TBatch{std::move(records), count, {}};
    std::vector<char> next;
    if (!spare.empty()) {
      next = std::move(spare.back());
      spare.pop_back();
    }
    return next;
  });
  // Whatever the end, no helper is left at a batch.
  const auto finish = [&](bool keep) {
    while (!inFlight.empty())
      collectOldest();
    if (!keep) {
      FDirectory.Clear();
      return false;
    }
    MakeEntries(last.Records.data(), last.Count, AFolder, intFolder, last.Entries);
    for (std::unique_ptr<TJPGEntry>& entry : last.Entries)
      FDirectory.Add(std::move(entry), true);
    return true;
  };
  try {
    DecompressStream(*FStream, sink);
  } catch (const EStreamError&) {
    // The sink refusing more than the count is the normal end of a
    // directory followed by more records than its header names.
    if (!sink.Full())
      return finish(false);
  } catch (const EZLibError&) {
    return finish(false);
  }
  sink.Flush();
  finish(true);
  FDirectory.SetChanged(false);
  FDirValid = true;
  gDirectoriesRead.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool TJPGStreamer::LoadEntryData(TJPGEntry& AEntry)
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  const std::uint64_t pos = AEntry.FDataPos;
  if (pos < kThumbCacheHeaderSize || pos + 4 > FNextFreePos) {
    AEntry.ClearStream();
    return false;
  }
  if (!FStream->seek(qint64(pos))) {
    AEntry.ClearStream();
    return false;
  }
  return AEntry.LoadFromStream(*FStream, std::int64_t(FNextFreePos - pos - 4));
}

bool TJPGStreamer::Fits(const TJPGEntry& AEntry) const
{
  return std::uint64_t(FNextFreePos) + 4 + AEntry.FStreamSize <= kThumbCacheMaxOffset;
}

bool TJPGStreamer::WriteEntryData(TJPGEntry& AEntry)
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  if (!AEntry.HasData() || !Fits(AEntry) || !FStream->seek(FNextFreePos))
    return false;
  if (!AEntry.SaveToStream(FNextFreePos, *FStream))
    return false;
  FNextFreePos += 4 + AEntry.FStreamSize;
  FDirValid = false;
  return true;
}

bool TJPGStreamer::Add(std::unique_ptr<TJPGEntry> AEntry)
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  if (!AEntry || !WriteEntryData(*AEntry))
    return false;
  FDirectory.Add(std::move(AEntry), false);
  return true;
}

TJPGEntry* TJPGStreamer::AddCopyOf(const TJPGEntry& AEntry)
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  if (AEntry.HasData() && (!Fits(AEntry) || !FStream->seek(FNextFreePos)))
    return nullptr;
  std::unique_ptr<TJPGEntry> copy = TJPGEntry::CreateAsCopyToOffsetStream(AEntry, *FStream);
  if (!copy)
    return nullptr;
  if (copy->HasData()) {
    FNextFreePos += 4 + copy->FStreamSize;
    FDirValid = false;
  }
  TJPGEntry* result = copy.get();
  FDirectory.Add(std::move(copy), false);
  return result;
}

TJPGEntry* TJPGStreamer::AddPending(std::unique_ptr<TJPGEntry> AEntry)
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  // A decoded copy it brings stays: it is of the data still to come.
  AEntry->FJPGStream.reset();
  AEntry->FStreamSize = 0;
  AEntry->FDataPos = 0;
  TJPGEntry* result = AEntry.get();
  FDirectory.Add(std::move(AEntry), false);
  return result;
}

std::size_t TJPGStreamer::StoreEntriesData(const std::vector<TJPGEntry*>& AEntries,
                                           const std::vector<QByteArray>& AData)
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  std::size_t count = 0;
  std::uint64_t end = FNextFreePos;
  for (; count < AEntries.size() && count < AData.size(); ++count) {
    const std::uint64_t next = end + 4 + std::uint64_t(AData[count].size());
    if (AData[count].isEmpty() || next > kThumbCacheMaxOffset)
      break;
    end = next;
  }
  QByteArray block;
  block.reserve(qsizetype(end - FNextFreePos));
  for (std::size_t i = 0; i < count; ++i) {
    char length[4];
    PutU32(length, std::uint32_t(AData[i].size()));
    block.append(length, 4).append(AData[i]);
  }
  if (count == 0 || !FStream->seek(FNextFreePos) ||
      !WriteExactly(*FStream, block.constData(), block.size()))
    return 0;
  std::uint32_t pos = FNextFreePos;
  for (std::size_t i = 0; i < count; ++i) {
    TJPGEntry& entry = *AEntries[i];
    auto window = std::make_unique<TOffsetStream>(FStream, qint64(pos) + 4, true, false);
    if (!window->SetSize(AData[i].size()))
      return i;
    // A decoded copy it may hold is of this very data.
    entry.FJPGStream = std::move(window);
    entry.FStreamSize = std::uint32_t(AData[i].size());
    entry.FDataPos = pos;
    pos += 4 + std::uint32_t(AData[i].size());
    FNextFreePos = pos;
    FDirValid = false;
  }
  return count;
}

bool TJPGStreamer::ReadDataAt(std::uint32_t APos, QByteArray& AData)
{
  TJPGEntry probe(QString(), 0, 0, 0, 0, false);
  probe.FDataPos = APos;
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  if (!LoadEntryData(probe))
    return false;
  AData = probe.JPGData();
  return !AData.isEmpty();
}

bool TJPGStreamer::GetBitmap(TJPGEntry* AEntry, TBitmap& ABitmap)
{
  if (!AEntry)
    return false;
  QByteArray bytes;
  {
    std::lock_guard<QRecursiveMutex> guard(FLockSeek);
    if (!AEntry->HasData() && !LoadEntryData(*AEntry))
      return false;
    bytes = AEntry->JPGData();
  }
  return DecodeThumbnail(bytes, ABitmap);
}

bool TJPGStreamer::UpdateFile()
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  if (FDirValid)
    return true;
  return WriteDirectory();
}

bool TJPGStreamer::WriteDirectory()
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  if (!FStream->seek(FNextFreePos))
    return false;
  qint64 end = 0;
  try {
    // Through a window, so that the compressor's cut of its destination
    // never shortens a caller's stream; the owned file is cut below.
    TOffsetStream window(FStream, FNextFreePos, false, false);
    TRecordSource source(FDirectory);
    CompressStream(source, window, zcMax);
    end = qint64(FNextFreePos) + window.pos();
  } catch (const std::exception&) {
    return false;
  }
  if (FStreamOwner && !SetStreamSize(*FStream, end))
    return false;
  FDirValid = WriteHeader();
  if (FDirValid)
    FDirectory.SetChanged(false);
  return FDirValid;
}

bool TJPGStreamer::WriteHeader()
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  char header[kThumbCacheHeaderSize] = {};
  std::memcpy(header, kThumbCacheMagic, sizeof kThumbCacheMagic - 1);
  qToLittleEndian<std::uint16_t>(kThumbCacheVersion, header + kHdVersion);
  qToLittleEndian<std::uint16_t>(std::uint16_t(kThumbCacheHeaderSize), header + kHdHeaderSize);
  PutU32(header + kHdFileSize, std::uint32_t(std::uint64_t(FStream->size()) & 0xFFFFFFFFu));
  PutU32(header + kHdFirstData, kThumbCacheHeaderSize);
  PutU32(header + kHdDirPos, FNextFreePos);
  PutU32(header + kHdDirCount, std::uint32_t(FDirectory.Count()));
  return FStream->seek(0) && WriteExactly(*FStream, header, sizeof header);
}

TJPGEntry* TJPGStreamer::FastFindEntryByName(const QString& AFileName)
{
  if (AFileName.isEmpty() || AFileName == u"<none>")
    return nullptr;
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  if (FDirectory.Count() == 0)
    return nullptr;
  FDirectory.ValidateSortFullName();
  const int index = FDirectory.FindByName(AFileName);
  return index >= 0 ? FDirectory[index] : nullptr;
}

void TJPGStreamer::DeleteUnreferenced()
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  for (int i = FDirectory.Count() - 1; i >= 0; --i)
    if (!FDirectory[i]->Referenced())
      FDirectory.Delete(i);
}

void TJPGStreamer::DeleteEntry(TJPGEntry* AEntry)
{
  std::lock_guard<QRecursiveMutex> guard(FLockSeek);
  const int index = FDirectory.IndexOf(AEntry);
  if (index >= 0)
    FDirectory.Delete(index);
}
