/*
 * Checks the wording of the full-screen image info, the music panels and the thumbnail cache
 * progress, mostly through tables of named rows. Each table pairs an input with its exact text,
 * and one parameterised test per table makes the call. The US locale is passed in throughout, so
 * digit grouping, dates and clock times do not follow the machine's settings.
 */
#include "app/logic/status_texts.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

const QLocale kUs(QLocale::English, QLocale::UnitedStates);

TImageStatus Shown(const QString& fileName, int index, int count, float scale)
{
  TImageStatus status;
  status.FileName = fileName;
  status.Index = index;
  status.Count = count;
  status.ShownScale = scale;
  return status;
}

// An expected nullopt means that no info is to be shown at all, which is different from an empty
// text.
struct InfoRow {
  const char* name;
  TImageInfoRequest request;
  std::optional<QString> expected;
};
PICROVA_PRINT_ROW_BY_NAME(InfoRow)


class ImageInfoTextTest : public ::testing::TestWithParam<InfoRow> {};

TEST_P(ImageInfoTextTest, Text)
{
  const InfoRow& row = GetParam();
  EXPECT_EQ(ImageInfoText(row.request, kUs), row.expected);
}

TImageInfoRequest Request(bool show, bool fullScreen, TImageStatus status,
                          QDateTime modified = QDateTime())
{
  return TImageInfoRequest{show, fullScreen, std::move(status), std::move(modified)};
}

// Works on its own copy of the status, so the same plain status can serve rows with and without a
// bitmap.
TImageStatus WithBitmap(TImageStatus status, std::int64_t fileSize)
{
  status.BitmapValid = true;
  status.Width = 4000;
  status.Height = 3000;
  status.FileSize = fileSize;
  return status;
}

// The time is 14:05, which the US short format must show as 2:05 PM.
const QDateTime kNoon(QDate(2024, 3, 9), QTime(14, 5));

std::vector<InfoRow> InfoRows()
{
  // Both flags must be set for a text to appear. Without a valid bitmap the date is left out even
  // though the row passes one. With a bitmap, 2048 bytes read as 2 KB; the last row has index,
  // count and file size all 0, and then neither date nor size appears.
  const TImageStatus plain = Shown("/photos/trip/IMG_0001.JPG", 3, 1250, 0.5f);
  return {
      {"HiddenWithoutTheChoice", Request(false, true, plain), std::nullopt},
      {"HiddenOutsideFullScreen", Request(true, false, plain), std::nullopt},
      {"WithoutBitmap", Request(true, true, plain, kNoon),
       QString("IMG_0001.JPG, 3/1,250, Scale: 50.0%")},
      {"BitmapDateAndSize", Request(true, true, WithBitmap(plain, 2048), kNoon),
       QString("IMG_0001.JPG, 3/1,250, Scale: 50.0%, 4000 x 3000 pix., 3/9/24 2:05 PM, 2 KB")},
      {"NoEntryNoDate", Request(true, true, WithBitmap(Shown("/clip", 0, 0, 1), 0), kNoon),
       QString("clip, 0/0, Scale: 100.0%, 4000 x 3000 pix.")},
  };
}

INSTANTIATE_TEST_SUITE_P(Rows, ImageInfoTextTest, ::testing::ValuesIn(InfoRows()));

struct MusicRow {
  const char* name;
  TMusicStatus status;
  qreal maxNameWidth;
  std::array<QString, kMusicStatusPanels> expected;
};
PICROVA_PRINT_ROW_BY_NAME(MusicRow)


class MusicStatusTextsTest : public ::testing::TestWithParam<MusicRow> {};

TEST_P(MusicStatusTextsTest, Panels)
{
  const MusicRow& row = GetParam();
  const TFixedTextMetrics metrics;
  EXPECT_EQ(MusicStatusTexts(row.status, metrics, row.maxNameWidth, kUs), row.expected);
}

// Times are given in milliseconds: 3723000 is 3723 seconds, or 1 hour, 2 minutes and 3 seconds,
// shown as 01:02:03. 185000 is 185 seconds and stays below an hour, so it is shown as 3:05 without
// an hour part or a leading zero.
const MusicRow kMusicRows[] = {
    {"NoFolder", {}, 100, {"<none>", "Total: 0; Time: 0:00", "Playlist: 0; Time: 0:00"}},
    {"TotalsGroupedAndTimed",
     {"/music/jazz", 12345, 3723000, 7, 185000},
     100,
     {"/music/jazz", "Total: 12,345; Time: 01:02:03", "Playlist: 7; Time: 3:05"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, MusicStatusTextsTest, ::testing::ValuesIn(kMusicRows));

TEST(MusicStatusTexts, LongFolderIsShortenedToTheWidth)
{
  const TFixedTextMetrics metrics;
  TMusicStatus status;
  status.Folder = "/home/user/music/a/very/long/folder/name/of/albums";
  // Panel 0 holds the folder; its last part must survive the shortening, as that tells albums
  // apart.
  const QString shown = MusicStatusTexts(status, metrics, 20, kUs)[0];
  EXPECT_LE(shown.size(), 20);
  EXPECT_TRUE(shown.endsWith("albums")) << shown.toStdString();
}

struct ThumbCacheRow {
  const char* name;
  TThumbCacheWork work;
  int percent;
  const char* expected;
};
PICROVA_PRINT_ROW_BY_NAME(ThumbCacheRow)

class ThumbCacheProgressTextTest : public ::testing::TestWithParam<ThumbCacheRow> {};

TEST_P(ThumbCacheProgressTextTest, Text)
{
  const ThumbCacheRow& row = GetParam();
  EXPECT_EQ(ThumbCacheProgressText(row.work, row.percent, kUs), QString::fromUtf8(row.expected));
}

// The percentage is held between 0 and 100 before it is written: 250 reads as 100% and -3 as 0%.
const ThumbCacheRow kThumbCacheRows[] = {
    {"LoadingStarted", TThumbCacheWork::Load, 0, "Loading thumbnails (picrovai.dat) ... 0%"},
    {"SavingHalfway", TThumbCacheWork::Save, 45, "Saving thumbnails (picrovai.dat) ... 45%"},
    {"OverReportHeldAt100", TThumbCacheWork::Load, 250, "Loading thumbnails (picrovai.dat) ... 100%"},
    {"NegativeHeldAt0", TThumbCacheWork::Save, -3, "Saving thumbnails (picrovai.dat) ... 0%"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ThumbCacheProgressTextTest, ::testing::ValuesIn(kThumbCacheRows));

}  // namespace
