/*
 * Loads cut-off fixture files to see how a reader fails, records progress events and keeps the
 * fuzz seeds equal to the fixtures. The prefix checks all go through LoadExact, and the seed
 * checks build their bytes with SeedBytes before they compare or write files.
 */
#include "tests/imaging/reader_fixture_checks.h"

#include "imaging/readers/color_manager.h"
#include "imaging/readers/decoders.h"
#include "imaging/graphic.h"

#include "tests/support/test_env.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace readerfix {

QByteArray DoubleLE(double v)
{
  // Shifting the integer makes the result independent of the host's byte order: 1.0 gives six zero
  // bytes, then F0 3F.
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  QByteArray out(8, '\0');
  for (int i = 0; i < 8; ++i)
    out[i] = char((bits >> (8 * i)) & 0xFF);
  return out;
}

QByteArray DoubleBE(double v)
{
  QByteArray out = DoubleLE(v);
  std::reverse(out.begin(), out.end());
  return out;
}

void LoadExact(TReaderGraphic& reader, const QByteArray& bytes, int imageIndex)
{
  // A QByteArray keeps a zero byte after its data, which would hide a read one past the end; the
  // vector has none.
  const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
  reader.LoadFromMemory(exact.data(), std::int64_t(exact.size()), imageIndex);
  // As every way of loading does: what comes back can be drawn.
  reader.CheckBitmapPalette();
}

std::vector<qsizetype> UnsafePrefixes(TReaderGraphic& reader, const QByteArray& file,
                                      int imageIndex, qsizetype step)
{
  std::vector<qsizetype> unsafe;
  // Handlers are tried in order, so the reader's expected errors stand before std::exception. The
  // one reader serves all lengths, so each load also meets the state a failed one left behind.
  const auto tryPrefix = [&](qsizetype length) {
    try {
      LoadExact(reader, file.left(length), imageIndex);
    } catch (const EInvalidGraphic&) {
    } catch (const EColorConversionError&) {
    } catch (const EGraphicCompression&) {
    } catch (const std::exception&) {
      unsafe.push_back(length);
    }
  };
  // The step must be positive or the loop would not advance.
  for (qsizetype length = 0; length < file.size(); length += step)
    tryPrefix(length);
  // With 100 bytes and a step of 30 this adds 84 to 99; length 90 runs twice and could be listed
  // twice.
  if (step > 1)
    for (qsizetype length = std::max<qsizetype>(0, file.size() - 16); length < file.size();
         ++length)
      tryPrefix(length);
  return unsafe;
}

void RecordProgress(TGraphic& graphic, std::vector<TProgressRecord>& records)
{
  // This replaces any handler set before and holds a reference to the caller's vector.
  graphic.OnProgress = [&records](TGraphic&, TProgressStage stage, int percent, bool,
                                  const QRect&, const QString& message) {
    records.push_back({stage, percent, message});
  };
}

QByteArray SeedBytes(int imageIndex, const QByteArray& file)
{
  // Only the low eight bits of the index survive the cast.
  return QByteArray(1, char(imageIndex)) + file;
}

void ExpectSeedsCommitted(const QString& target, const std::vector<TSeed>& seeds)
{
  const QString folder = QDir::cleanPath(testenv::DataPath("../../fuzz/corpus/" + target));
  // Any non-empty value counts, even 0, and an updating run compares nothing.
  const bool update = !qEnvironmentVariableIsEmpty("PICROVA_UPDATE_FUZZ_SEEDS");
  for (const auto& [name, bytes] : seeds) {
    const QString path = folder + "/" + name;
    if (update)
      testenv::WriteFile(path, bytes);
    else
      EXPECT_TRUE(testenv::ReadFile(path) == bytes)
        << path.toStdString()
        << " differs from its fixture; run the test with PICROVA_UPDATE_FUZZ_SEEDS=1";
  }
}

void ExpectNoFixturePrefixTrips(TReaderGraphic& reader, const std::vector<TSeed>& fixtures)
{
  for (const auto& [name, file] : fixtures)
    EXPECT_EQ(UnsafePrefixes(reader, file, 0), std::vector<qsizetype>{}) << name.toStdString();
}

void ExpectFixturesSeeded(const QString& target, const std::vector<TSeed>& fixtures)
{
  std::vector<TSeed> seeds;
  for (const auto& [name, file] : fixtures)
    seeds.push_back({name, SeedBytes(0, file)});
  ExpectSeedsCommitted(target, seeds);
}

}  // namespace readerfix
