// A text file and its ".lox" index from arbitrary bytes (the input split in
// two by its first four bytes): opened with and without the index beside it,
// every line read, indexed again and read again. A built index must cover
// the text exactly, in entries that fit their 16-bit length.
#include "core/files/file_helpers.h"
#include "fuzz/fuzz_target.h"
#include "printing/text_reader.h"

#include <QFile>
#include <QtEndian>

#include <cstdlib>

namespace {

void Put(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    std::abort();
}

void ReadEveryLine(TTextReader& reader)
{
  TColor color = 0;
  QString text;
  const int count = reader.LineCount();
  for (int i = 1; i <= count; ++i)
    reader.GetFirstLine(i, color, text);
  if (reader.GetFirstLine(count + 1, color, text) || !text.isEmpty())
    std::abort();
}

void CheckBuiltIndex(TTextReader& reader, qint64 textSize)
{
  TStreamIdx* index = reader.StreamIdx();
  if (!index || !index->SetSetIndex(0))
    std::abort();
  TTextLineEntry entry;
  qint64 next = 0;
  while (index->Read(entry)) {
    if (entry.FilePos != next || entry.Len == 0 || entry.Color != 0)
      std::abort();
    next += entry.Len;
  }
  if (next != textSize)
    std::abort();
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  if (bytes.size() < 4)
    return;
  const QByteArray rest = bytes.mid(4);
  const qsizetype split =
      static_cast<qsizetype>(qFromLittleEndian<quint32>(bytes.constData()) %
                             static_cast<quint32>(rest.size() + 1));
  const QByteArray text = rest.left(split);
  const QByteArray lox = rest.mid(split);

  static const QString folder = GetTempFolder();
  if (folder.isEmpty())
    std::abort();
  const QString path = folder + QStringLiteral("fuzz.txt");
  Put(path, text);

  for (const bool external : {true, false}) {
    Put(folder + QStringLiteral("fuzz.lox"), lox);
    TTextReader reader;
    if (!reader.OpenFile(path, external))
      std::abort();  // a readable text always opens, with its index built if need be
    if (!external)
      CheckBuiltIndex(reader, text.size());
    ReadEveryLine(reader);
    reader.UpdateIndexedStreamFile();
    ReadEveryLine(reader);
    if (!external)
      CheckBuiltIndex(reader, text.size());
  }
}
