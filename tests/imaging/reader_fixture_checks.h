#pragma once
// Checks beside the fixture builders of reader_fixtures.h: that no shorter
// prefix of a fixture trips a reader, the progress events of a load, and that
// a reader's committed fuzz seeds are its fixtures.
#include "imaging/readers/reader_graphic.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace readerfix {

// A 64-bit float as its bytes, either byte order.
QByteArray DoubleLE(double v);
QByteArray DoubleBE(double v);

// The bytes, loaded through LoadFromMemory from a buffer of exactly their
// size (so that the sanitizer sees any read past the end).
void LoadExact(TReaderGraphic& reader, const QByteArray& bytes, int imageIndex);

// Loads every prefix shorter than the file (every `step`-th one, plus the
// last 16, when a step is given) into one reader: each must load, leave the
// image empty or end with the reader's error (EInvalidGraphic, a colour or
// decompression error). Returns the prefix lengths that ended otherwise.
std::vector<qsizetype> UnsafePrefixes(TReaderGraphic& reader, const QByteArray& file,
                                      int imageIndex, qsizetype step = 1);

// One progress event of a load.
struct TProgressRecord {
  TProgressStage stage;
  int percent;
  QString message;
};
// Appends every progress event of the picture to `records` (which must
// outlive the picture's loads).
void RecordProgress(TGraphic& graphic, std::vector<TProgressRecord>& records);

// A fuzz seed: its file name and bytes.
using TSeed = std::pair<QString, QByteArray>;
// The seed bytes of the reader fuzz targets: the page index byte, then the file.
QByteArray SeedBytes(int imageIndex, const QByteArray& file);
// Compares the seeds with fuzz/corpus/<target>/; with PICROVA_UPDATE_FUZZ_SEEDS
// set in the environment it writes them there instead.
void ExpectSeedsCommitted(const QString& target, const std::vector<TSeed>& seeds);

// A reader's named fixture files, at page 0: that no shorter prefix of any of
// them trips the reader, and that they are the seeds of its fuzz target.
void ExpectNoFixturePrefixTrips(TReaderGraphic& reader, const std::vector<TSeed>& fixtures);
void ExpectFixturesSeeded(const QString& target, const std::vector<TSeed>& fixtures);

}  // namespace readerfix
