// The batch rename's mask over any text, name and date: the mask comes from
// the settings file and from pasted text. Whatever they are, a check that
// passes gives one new name per file, each in its file's own folder and
// ending in its extension.
#include "app/logic/rename_mask.h"
#include "fuzz/fuzz_target.h"

#include <QSet>

#include <cstdlib>
#include <cstring>

namespace {

// Bytes, taken off the front of the input as the fields need them.
struct TReader {
  QByteArray Bytes;
  qsizetype At = 0;

  template <class T>
  T Take()
  {
    T value{};
    if (At + qsizetype(sizeof(T)) <= Bytes.size())
      std::memcpy(&value, Bytes.constData() + At, sizeof(T));
    At += qsizetype(sizeof(T));
    return value;
  }
  // The text up to the next NUL byte (or the end).
  QString Text()
  {
    if (At >= Bytes.size())
      return {};
    const qsizetype end = Bytes.indexOf('\0', At);
    const qsizetype stop = end < 0 ? Bytes.size() : end;
    const QString text = QString::fromUtf8(Bytes.constData() + At, stop - At);
    At = stop + 1;
    return text;
  }
};

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  TReader in{bytes};
  const double exifDate = in.Take<double>();
  const double fileDate = in.Take<double>();
  const std::int32_t start = in.Take<std::int32_t>();
  const std::int32_t inc = in.Take<std::int32_t>();
  const bool useExif = in.Take<std::uint8_t>() & 1;
  const QString mask = in.Text();
  QStringList files;
  for (int i = 0; i < 3; ++i) {
    const QString name = in.Text();
    if (!name.isEmpty())
      files << (name.startsWith(u'/') ? name : QStringLiteral("/photos/") + name);
  }

  const TRenameMask split = SplitRenameMask(mask);
  const QString one = ExpandRenameMask(split, files.value(0, QStringLiteral("/a.jpg")), start,
                                       exifDate, QLocale::c());
  (void)one;

  const TRenameFileSystem disk{[&files](const QString& path) { return files.contains(path); },
                               [exifDate](const QString&) { return exifDate; },
                               [fileDate](const QString&) { return fileDate; }};
  const TRenameNames names =
      BuildDestNames({mask, start, inc, useExif}, files, disk, QLocale(QLocale::German));
  if (names.Result == TRenameCheck::RefusedChars) {
    if (!names.DestFiles.isEmpty())
      std::abort();
    return;
  }
  if (names.DestFiles.size() != files.size())
    std::abort();
  for (qsizetype i = 0; i < files.size(); ++i) {
    const TRenameFileParts source = SplitRenameFileName(files[i]);
    const QString& dest = names.DestFiles[i];
    // The new name never leaves the folder: no "/" comes from the mask or a
    // macro's text.
    if (!dest.startsWith(source.Folder) || dest.mid(source.Folder.size()).contains(u'/') ||
        !dest.endsWith(source.Extension))
      std::abort();
  }
  if (names.Result == TRenameCheck::Ok) {
    const QSet<QString> distinct(names.DestFiles.begin(), names.DestFiles.end());
    if (distinct.size() != names.DestFiles.size())
      std::abort();
    for (const QString& dest : names.DestFiles)
      if (files.contains(dest))
        std::abort();
  }
}
